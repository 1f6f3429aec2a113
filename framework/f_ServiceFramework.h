#pragma once

#include <string>
#include <string_view>

#include "rtl/Guid.h"
#include "rtl/Interface.h"
#include "svclib/IListService.h"
#include "svclib/IServiceFactory.h"
#include "svclib/ServiceClass.h"

// The service framework every plug-in carries: finding the factory through the rendezvous, the
// shared class registry, and the init/final procedure lists driven by the framework exports.
namespace framework {

using ServiceProc = void (*)();

// The factory, or empty when the service library has not published it (a later call tries again).
rtl::Ref<svclib::IServiceFactory> GetServiceFactory();
bool ServiceFactoryExists();
rtl::Ref<svclib::IListService> GetListService();
rtl::Ref<svclib::IDebugger> GetDebugger();
// The shared named-class list 389, cached on first success.
rtl::Ref<svclib::INamedClassList> GetServiceClassList();

void RegisterServiceClassByName(std::string_view name, const svclib::ServiceClass* cls);
void RegisterServiceClass(const rtl::Guid& iid, const svclib::ServiceClass* cls);
void UnRegisterServiceClassByName(std::string_view name);
void UnRegisterServiceClass(const rtl::Guid& iid);

void RegisterServiceInitProc(ServiceProc proc);
void RegisterServiceFinalProc(ServiceProc proc);

// Value after the first "Name=" in Params up to the next ";" (case-sensitive, no unescaping).
std::string GetServiceParam(std::string_view params, std::string_view name);
// Full path of the module this framework copy runs in.
std::string GetModulePath();
// Path and folder kept from "SERVICEDLL" by ServicesInit.
std::string GetServiceDllPath();
std::string GetServiceDllFolder();

// Declares a service class for registration: ULV_SERVICE_CLASS(TErrorInfo) defines
// `TErrorInfo_Class`, a svclib::ServiceClass whose Create makes a new TErrorInfo.
#define ULV_SERVICE_CLASS(Cls)                                                        \
    inline const ::svclib::ServiceClass Cls##_Class{                                  \
        #Cls, []() -> ::rtl::Ref<::rtl::IInterface> {                               \
            auto obj = ::rtl::MakeRef<Cls>();                                         \
            return ::rtl::Query<::rtl::IInterface>(obj.Get());                       \
        }}

// Adds a unit's init and final procedures at load time, as the unit initialization did.
struct TUnitRegistration {
    TUnitRegistration(ServiceProc init, ServiceProc final) {
        RegisterServiceInitProc(init);
        RegisterServiceFinalProc(final);
    }
};

}  // namespace framework
