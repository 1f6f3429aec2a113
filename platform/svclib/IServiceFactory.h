#pragma once

#include <string>
#include <string_view>

#include "rtl/Interface.h"
#include "svclib/IDebugger.h"
#include "svclib/IListService.h"

namespace svclib {

// The process's service factory: holds the services by GUID (and name), creates instances of
// the classes that the loaded libraries register, and keeps the accessors' cache variables. The
// same object answers IServiceConfig (svclib/IServiceConfig.h): configuration and profiles.
struct IServiceFactory : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{E1D0C3B2-A594-4F87-9E6D-5C4B3A291807}")
    // The shared named list of request parameters.
    virtual rtl::Ref<INamedStringList> GetParams() = 0;
    virtual rtl::Ref<IListService> GetListService() = 0;
    virtual rtl::Ref<IDebugger> GetDebugger() = 0;
    virtual std::string GetProfileName() = 0;
    // The service held under the GUID (the default name), empty when none is held.
    virtual rtl::Ref<rtl::IInterface> GetService(const rtl::Guid& iid) = 0;
    virtual rtl::Ref<rtl::IInterface> GetNamedService(const rtl::Guid& iid,
                                                      std::string_view name) = 0;
    virtual void RegisterService(const rtl::Guid& iid, rtl::Ref<rtl::IInterface> service) = 0;
    virtual void RegisterNamedService(const rtl::Guid& iid, std::string_view name,
                                      rtl::Ref<rtl::IInterface> service) = 0;
    // Remembers the address of an accessor's cache variable (a raw interface pointer); the
    // factory sets it to nullptr, without releasing, when it drops its services.
    virtual void AddServiceVar(void** var) = 0;
    virtual bool HasServiceVar(void** var) = 0;
    // Creates an instance of the class that a loaded library registers under `guidText`; `out`
    // receives it as IInterface (ask it for `iid` with Query). False with LastError() when no
    // library knows the class or the instance lacks `iid`.
    virtual bool CreateService(std::string_view guidText, const rtl::Guid& iid,
                               rtl::Ref<rtl::IInterface>& out) = 0;
    virtual bool CreateNamedService(std::string_view guidText, const rtl::Guid& iid,
                                    rtl::Ref<rtl::IInterface>& out, std::string_view name) = 0;
    // Address of an export of a loaded library (the first that has it), nullptr when none.
    virtual void* GetExportProc(std::string_view name) = 0;
    virtual std::string GetLastError() = 0;

protected:
    ~IServiceFactory() = default;
};

// The record behind the rendezvous name: the factory's getter and releaser.
struct FactoryRecord {
    // Fills *factory with a counted reference (nullptr when the factory is gone).
    void (*GetFactory)(IServiceFactory** factory);
    void (*ReleaseFactory)();
};

// The rendezvous name under which the service library publishes its FactoryRecord.
constexpr const char* FactoryClassName = "_com.kelmora.servcie.ulv.svclibclass";
// The name of the earlier layout's service world: its plug-in registers the record of the copy of
// this library that it loaded itself (exports ServiceFactory and FreeServiceFactory).
constexpr const char* EarlierFactoryClassName = "_com.kelmora.servcie.svclibclass";

}  // namespace svclib
