// The gateway library: the framework's exports, the two exports that publish the manager's
// record in the rendezvous and withdraw it, the record itself and the release of reply texts.
#include <cstring>
#include <mutex>

#include "framework/f_Exports.h"
#include "rtl/NoDestructor.h"
#include "rtl/PluginOwned.h"
#include "svcloader/core/f_OptionWithNoDataBase.h"
#include "svcloader/core/f_UlvKHD_ManagerImpl.h"
#include "svcloader/core/f_publicfunc.h"
#include "svcloader/include/ulvkhd_gateway.h"
#include "winapi/ProcessEnd.h"
#include "winapi/Rendezvous.h"
#include "winapi/UserFolders.h"

ULV_FRAMEWORK_EXPORTS()

namespace {

void GetManagerProc(IUlv_KHD_Manager** manager);
void ReleaseManagerProc();

// The record published under the class name; it lives as long as the library.
const TKHDManagerProcs Procs = {&GetManagerProc, &ReleaseManagerProc};

struct TModuleState {
    std::mutex Lock;
    // Whether the record is published by this library now.
    bool Registered = false;
    rtl::Ref<svcloader::TUlv_KHD_Manager> Manager;
};

// Never destroyed by the program's end: another thread may be inside a request. The library's
// unload ends it (EndAtUnload).
TModuleState& State() {
    static rtl::NoDestructor<TModuleState> state;
    return *state;
}

// The installation the gateway lies in, published for the process's log folder: a program that
// names no installation in its environment finds the client's log in the installation's log
// folder, not in its user's. Plain data, kept until the unload.
char InstallationRoot[4096];

[[gnu::constructor]] void PublishInstallation() {
    try {
        const std::string root = svcloader::InstallRootOf(svcloader::GetDllPath()).string();
        if (root.empty() || root.size() >= sizeof InstallationRoot) return;
        std::memcpy(InstallationRoot, root.c_str(), root.size() + 1);
        winapi::PublishInstallationInUse(InstallationRoot, InstallationRoot);
    } catch (...) {
    }
}

// After the services' end (EndAtUnload), which still logs; at the program's end the threads
// still inside requests keep writing their log.
[[gnu::destructor(101)]] void WithdrawInstallation() {
    if (!winapi::ProcessEnding()) winapi::WithdrawInstallationInUse(InstallationRoot);
}

// The library's unload by its caller ends the services; the program's end leaves everything to
// the threads still inside requests. Priority 102: after the library's static destructors, before
// the framework's own unload steps (101), which the services' end still uses.
[[gnu::destructor(102)]] void EndAtUnload() {
    if (winapi::ProcessEnding() || !svcloader::CloseForUnload()) return;
    rtl::Ref<svcloader::TUlv_KHD_Manager> last;
    {
        TModuleState& state = State();
        std::lock_guard lock(state.Lock);
        // At unload nothing may point into the library any more.
        if (state.Registered) WinUnregisterClass(ULVKHD_GATEWAY_CLASS_NAME, &Procs);
        state.Registered = false;
        last = std::move(state.Manager);
    }
    // The manager's end (the environment's final step) before the factory stops.
    last = nullptr;
    svcloader::StopServiceLibraryAtUnload();
    // Last, what the gateway's own code made to hold until its unload: the services, which may
    // have used it, are gone; whatever the unmapped library pointed at would be lost.
    rtl::EndPluginOwned();
}

void GetManagerProc(IUlv_KHD_Manager** manager) {
    if (!manager) return;
    *manager = nullptr;
    try {
        TModuleState& state = State();
        std::lock_guard lock(state.Lock);
        if (!state.Manager) state.Manager = rtl::MakeRef<svcloader::TUlv_KHD_Manager>();
        svcloader::IUlv_KHD_Manager* intf = state.Manager.Get();
        intf->AddRef();
        // The exit handlers of outside libraries the manager's making used go after the end's.
        svcloader::KeepEndHandlerFirst();
        // The interface's table is the one the C header describes.
        *manager = reinterpret_cast<IUlv_KHD_Manager*>(intf);
    } catch (...) {
    }
}

void ReleaseManagerProc() {
    rtl::Ref<svcloader::TUlv_KHD_Manager> last;
    {
        TModuleState& state = State();
        std::lock_guard lock(state.Lock);
        last = std::move(state.Manager);
    }
    // Released outside the lock: the manager's end may take a while.
}

}  // namespace

ULV_EXPORT bool InitServiceFactory(void) {
    try {
        TModuleState& state = State();
        {
            std::lock_guard lock(state.Lock);
            if (state.Registered) return true;
            // A name another module published stays as it is.
            if (!WinLookupClass(ULVKHD_GATEWAY_CLASS_NAME) &&
                !WinRegisterClass(ULVKHD_GATEWAY_CLASS_NAME, &Procs, &Procs))
                return false;
        }
        IUlv_KHD_Manager* manager = nullptr;
        GetManagerProc(&manager);
        if (!manager) {
            // Withdrawn again, so that a later call starts afresh.
            std::lock_guard lock(State().Lock);
            WinUnregisterClass(ULVKHD_GATEWAY_CLASS_NAME, &Procs);
            return false;
        }
        manager->lpVtbl->Release(manager);
        std::lock_guard lock(state.Lock);
        state.Registered = true;
        return true;
    } catch (...) {
        return false;
    }
}

ULV_EXPORT bool UnServiceFactory(void) {
    try {
        TModuleState& state = State();
        std::lock_guard lock(state.Lock);
        if (!state.Registered) return true;
        if (!WinUnregisterClass(ULVKHD_GATEWAY_CLASS_NAME, &Procs)) return false;
        state.Registered = false;
        return true;
    } catch (...) {
        return false;
    }
}

ULV_EXPORT const TKHDManagerProcs* GetKHDManagerProcs(void) { return &Procs; }

ULV_EXPORT void UlvKHD_FreeText(char* text) { svcloader::FreeReplyText(text); }
