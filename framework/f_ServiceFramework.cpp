#include "framework/f_ServiceFramework.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "framework/f_CommonIntf.h"
#include "rtl/Format.h"
#include "rtl/NoDestructor.h"
#include "winapi/Module.h"
#include "winapi/ProcessEnd.h"
#include "winapi/Rendezvous.h"

namespace framework {

namespace {

// Everything the framework keeps for its module. One function-local object, so that the
// registrations made by other units during static initialisation always find it constructed.
// Never destroyed: the process's end leaves it to the threads still inside a request; the
// module's unload ends it (EndAtUnload).
struct TFrameworkState {
    // Copied from the rendezvous record on the first successful lookup; looked up again only
    // after Finalize.
    svclib::FactoryRecord Record{nullptr, nullptr};
    // Set by BindServiceFactory: Record is the module's only source.
    bool Bound = false;
    rtl::Ref<svclib::INamedClassList> ClassList;
    std::vector<ServiceProc> InitProcs;
    std::vector<ServiceProc> FinalProcs;
    std::string ServiceDllPath;
    std::string ServiceDllFolder;
    intptr_t AppHandle = 0;
    intptr_t OldAppHandle = 0;

    void Finalize() {
        ClassList = nullptr;
        // The factory goes with the service library: a library loaded again is looked up anew.
        Record = {nullptr, nullptr};
        Bound = false;
        if (OldAppHandle != 0) AppHandle = OldAppHandle;
        OldAppHandle = 0;
        InitProcs.clear();
        FinalProcs.clear();
        ServiceDllPath.clear();
        ServiceDllFolder.clear();
    }
};

TFrameworkState& State() {
    static rtl::NoDestructor<TFrameworkState> state;
    return *state;
}

// The module's unload: the state stays usable (another unit's unload step may still ask it) but
// holds nothing on the heap any more.
// Priority 101: after the module's static destructors, which may still ask for it.
[[gnu::destructor(101)]] void EndAtUnload() {
    if (winapi::ProcessEnding()) return;
    auto& s = State();
    s.Finalize();
    std::vector<ServiceProc>().swap(s.InitProcs);
    std::vector<ServiceProc>().swap(s.FinalProcs);
    std::string().swap(s.ServiceDllPath);
    std::string().swap(s.ServiceDllFolder);
}

// Built at load time, before any export can be called.
[[maybe_unused]] const bool StateReady = (State(), true);

void AddProc(std::vector<ServiceProc>& list, ServiceProc proc) {
    if (proc && std::find(list.begin(), list.end(), proc) == list.end()) list.push_back(proc);
}

// One failing unit must not stop the others, but its failure is logged under the export's name.
void RunProcGuarded(ServiceProc proc, std::string_view exportName) {
    if (!proc) return;
    try {
        proc();
    } catch (const std::exception& e) {
        ReportGuardedError(nullptr, exportName, e.what());
    } catch (...) {
        ReportGuardedError(nullptr, exportName, "");
    }
}

}  // namespace

rtl::Ref<svclib::IServiceFactory> GetServiceFactory() {
    auto& s = State();
    svclib::IServiceFactory* factory = nullptr;
    if (s.Record.GetFactory) s.Record.GetFactory(&factory);
    if (!factory && !s.Bound) {
        // The record published now may be another's than the one kept (a factory that ended
        // while its procedures stayed loaded answers none).
        auto* record =
            static_cast<const svclib::FactoryRecord*>(WinLookupClass(svclib::FactoryClassName));
        if (!record || !record->GetFactory) return {};
        s.Record = *record;
        s.Record.GetFactory(&factory);
    }
    return rtl::Ref<svclib::IServiceFactory>::Adopt(factory);
}

void BindServiceFactory(const svclib::FactoryRecord* record) {
    auto& s = State();
    s.Bound = true;
    s.Record = record ? *record : svclib::FactoryRecord{nullptr, nullptr};
    // The class list belongs to the world the module leaves.
    s.ClassList = nullptr;
}

bool ServiceFactoryExists() { return static_cast<bool>(GetServiceFactory()); }

rtl::Ref<svclib::IListService> GetListService() {
    auto factory = GetServiceFactory();
    return factory ? factory->GetListService() : nullptr;
}

rtl::Ref<svclib::IDebugger> GetDebugger() {
    auto factory = GetServiceFactory();
    return factory ? factory->GetDebugger() : nullptr;
}

rtl::Ref<svclib::INamedClassList> GetServiceClassList() {
    auto& s = State();
    if (!s.ClassList) {
        if (auto lists = GetListService()) {
            s.ClassList = lists->GetNamedClassList(svclib::ServiceClassListId);
        }
    }
    return s.ClassList;
}

void RegisterServiceClassByName(std::string_view name, const svclib::ServiceClass* cls) {
    if (name.empty()) return;
    auto list = GetServiceClassList();
    if (!list) return;
    int32_t index = list->IndexOf(name);
    if (index < 0) {
        list->AddClass(name, cls);
    } else {
        list->SetClass(index, cls);
    }
}

void RegisterServiceClass(const rtl::Guid& iid, const svclib::ServiceClass* cls) {
    RegisterServiceClassByName(iid.ToString(), cls);
}

void UnRegisterServiceClassByName(std::string_view name) {
    try {
        auto list = GetServiceClassList();
        if (!list) return;
        int32_t index = list->IndexOf(name);
        if (index >= 0) list->Delete(index);
    } catch (...) {
    }
}

void UnRegisterServiceClass(const rtl::Guid& iid) { UnRegisterServiceClassByName(iid.ToString()); }

void RegisterServiceInitProc(ServiceProc proc) { AddProc(State().InitProcs, proc); }

void RegisterServiceFinalProc(ServiceProc proc) { AddProc(State().FinalProcs, proc); }

std::string GetServiceParam(std::string_view params, std::string_view name) {
    if (name.empty()) return {};
    const std::string key = std::string(name) + "=";
    size_t at = params.find(key);
    if (at == std::string_view::npos) return {};
    size_t from = at + key.size();
    size_t to = params.find(';', from);
    return std::string(params.substr(from, to == std::string_view::npos ? to : to - from));
}

std::string GetModulePath() {
    return winapi::ModulePathOf(reinterpret_cast<const void*>(&GetModulePath)).string();
}

std::string GetServiceDllPath() { return State().ServiceDllPath; }

std::string GetServiceDllFolder() { return State().ServiceDllFolder; }

intptr_t GetAppHandle() { return State().AppHandle; }

void ServicesInit(std::string_view params) {
    auto& s = State();
    try {
        s.ServiceDllPath = GetServiceParam(params, "SERVICEDLL");
        size_t slash = s.ServiceDllPath.rfind('/');
        s.ServiceDllFolder =
            slash == std::string::npos ? std::string() : s.ServiceDllPath.substr(0, slash + 1);
    } catch (...) {
    }
    // Index loop: an init procedure may register further procedures.
    for (size_t i = 0; i < s.InitProcs.size(); ++i) RunProcGuarded(s.InitProcs[i], "ServicesInit");
}

void ServicesFinal() {
    auto& s = State();
    for (size_t i = s.FinalProcs.size(); i > 0; --i)
        RunProcGuarded(s.FinalProcs[i - 1], "ServicesFinal");
}

const svclib::ServiceClass* GetServiceClass(std::string_view name, std::string& errMsg) {
    errMsg.clear();
    try {
        auto list = GetServiceClassList();
        int32_t index = list ? list->IndexOf(name) : -1;
        // Without a registry no library can have registered the class either.
        if (index < 0) {
            errMsg = rtl::Format("%s服务不存在或尚未注册！", {name});
            return nullptr;
        }
        return list->GetClass(index);
    } catch (const std::exception& e) {
        errMsg = e.what();
    } catch (...) {
        errMsg = rtl::Format("%s服务不存在或尚未注册！", {name});
    }
    return nullptr;
}

void SetAppHandle(intptr_t handle) {
    auto& s = State();
    s.OldAppHandle = s.AppHandle;
    s.AppHandle = handle;
}

void FinalizeServiceFramework() { State().Finalize(); }

}  // namespace framework
