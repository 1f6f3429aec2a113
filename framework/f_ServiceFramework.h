#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/Guid.h"
#include "rtl/Interface.h"
#include "svclib/IListService.h"
#include "svclib/IServiceFactory.h"
#include "svclib/ServiceClass.h"

// The service framework every plug-in carries: finding the factory through the rendezvous, the
// shared class registry, and the init/final procedure lists driven by the framework exports.
// Each plug-in has its own copy of this state (hidden visibility); nothing here is locked: it
// runs on the user-interface thread.
namespace framework {

using ServiceProc = void (*)();

// The factory, or empty when the service library has not published it (a later call tries again).
rtl::Ref<svclib::IServiceFactory> GetServiceFactory();
bool ServiceFactoryExists();
// Binds this module to one service world: from now on the factory comes from `record` alone and
// the rendezvous is never looked up; nullptr leaves the module without a factory. For a module
// that runs a service world of its own beside the host's. The record must outlive the binding.
void BindServiceFactory(const svclib::FactoryRecord* record);
// Empty when no factory is reachable.
rtl::Ref<svclib::IListService> GetListService();
rtl::Ref<svclib::IDebugger> GetDebugger();
// The shared named-class list 389, cached on first success.
rtl::Ref<svclib::INamedClassList> GetServiceClassList();

// An empty name or an unavailable registry is ignored; the last registration of a name wins.
void RegisterServiceClassByName(std::string_view name, const svclib::ServiceClass* cls);
// Registers under the GUID text (upper case, braces).
void RegisterServiceClass(const rtl::Guid& iid, const svclib::ServiceClass* cls);
// Never fails: an absent name or an unavailable registry does nothing.
void UnRegisterServiceClassByName(std::string_view name);
void UnRegisterServiceClass(const rtl::Guid& iid);

// Appends the procedure unless it is null or already listed.
void RegisterServiceInitProc(ServiceProc proc);
void RegisterServiceFinalProc(ServiceProc proc);

// Value after the first "Name=" in Params up to the next ";" (case-sensitive, no unescaping).
std::string GetServiceParam(std::string_view params, std::string_view name);
// Full path of the module this framework copy runs in (the program when linked into one).
std::string GetModulePath();
// Path and folder kept from "SERVICEDLL" by ServicesInit.
std::string GetServiceDllPath();
std::string GetServiceDllFolder();

// The application handle this module's windows belong to (an id of the host's main window).
intptr_t GetAppHandle();

// --- what the five exports of a plug-in do (see f_Exports.h); none of them throws.
// Keeps "SERVICEDLL" and runs the init procedures in order, each in its own catch-all that logs
// the failure as "[ServicesInit]" + its text and goes on with the next.
void ServicesInit(std::string_view params);
// Runs the final procedures from the last to the first, each in its own catch-all that logs as
// "[ServicesFinal]".
void ServicesFinal();
// The class registered under `name`, or nullptr with the reason in `errMsg`.
const svclib::ServiceClass* GetServiceClass(std::string_view name, std::string& errMsg);
// Takes the host's handle and keeps the one this module had before (restored at unload).
void SetAppHandle(intptr_t handle);

// The unload step of the framework: releases the cached registry, gives the application back
// the handle kept by SetAppHandle, empties the procedure lists and forgets the kept path. Runs
// by itself when the module unloads; calling it earlier does the same once.
void FinalizeServiceFramework();

// Declares a service class for registration: ULV_SERVICE_CLASS(TErrorInfo) defines
// `TErrorInfo_Class`, a svclib::ServiceClass whose Create makes a new TErrorInfo.
#define ULV_SERVICE_CLASS(Cls)                                                \
    inline const ::svclib::ServiceClass Cls##_Class {                         \
#Cls, []() -> ::rtl::Ref<::rtl::IInterface> {                               \
            auto obj = ::rtl::MakeRef<Cls>();                                         \
            return ::rtl::Query<::rtl::IInterface>(obj.Get());                       \
        } \
    }

// Adds a unit's init and final procedures at load time, as the unit initialization did.
struct TUnitRegistration {
    TUnitRegistration(ServiceProc init, ServiceProc final) {
        RegisterServiceInitProc(init);
        RegisterServiceFinalProc(final);
    }
};

}  // namespace framework
