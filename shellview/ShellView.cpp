// The entry plug-in libshellview.so: the framework exports and the start-up exports the host
// calls. No exception reaches the host; replies go back into the caller's 4096-byte buffer.
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>

#include "framework/f_Debug.h"
#include "framework/f_Exports.h"
#include "framework/f_ServiceFramework.h"
#include "hostlib/HostLib.h"
#include "rtl/PluginOwned.h"
#include "shellview/home/HomeWorld.h"
#include "shellview/home/f_Ulv_HomePage.h"
#include "shellview/settings/SystemSetting.h"
#include "viewlib/settings/f_DeclareModeSet.h"
#include "viewlib/settings/f_DeclareSecuritySet.h"
#include "shellview/settings/f_ZXFJKCDownload.h"
#include "shellview/settings/f_CompanyInfo.h"
#include "shellview/settings/f_LogPwdMgr.h"
#include "shellview/settings/f_TaxDeclarerInfoMgr.h"
#include "shellview/settings/f_TaxInfoMgr.h"
#include "shellview/startup/FrameActions.h"
#include "shellview/startup/PluginWorld.h"
#include "shellview/startup/Startup.h"
#include "viewlib/forms/ViewEmbedding.h"

ULV_FRAMEWORK_EXPORTS()

namespace {

// What the exports keep between the host's calls. Made by the first of them (InitSubApp), so
// it is ended after everything this plug-in made later: by the plug-in's free (ServicesFinal,
// once the host destroyed the pages), the members last first. The start-up world goes last,
// and with it the service library it loaded: after the frame world, whose chosen company is a
// service.
struct TPluginParts {
    TPluginParts() = default;
    TPluginParts(const TPluginParts&) = delete;
    TPluginParts& operator=(const TPluginParts&) = delete;

    shellview::TPluginWorld World;
    shellview::TStartup Startup{World};
    shellview::TPluginFrameWorld FrameWorld;
    shellview::TFrameActions FrameActions{FrameWorld};
};

TPluginParts& Parts() {
    static rtl::TPluginOwned<TPluginParts> parts;
    return parts.Get();
}

shellview::TPluginWorld& World() { return Parts().World; }
shellview::TStartup& Startup() { return Parts().Startup; }
shellview::TFrameActions& FrameActions() { return Parts().FrameActions; }

// Traces the export by name and logs what it raises as "[name]" + text; nothing reaches the host.
template <class F>
void Guarded(const char* name, F&& body) {
    framework::DebugEnter(name);
    try {
        body();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + name + "]" + e.what());
    } catch (...) {
        framework::DebugLogError(std::string("[") + name + "]");
    }
    framework::DebugLeave(name);
}

// A channel query: the caller's parameter string in, the reply written back into its buffer
// only at the end.
template <class F>
void ChannelQuery(const char* name, char** buffer, F&& query) {
    Guarded(name, [&] {
        char* text = buffer ? *buffer : nullptr;
        std::string params =
            text ? std::string(text, strnlen(text, shellview::StartBufferSize)) : std::string();
        query(params);
        if (text) framework::CopyToBuffer(params, text, shellview::StartBufferSize);
    });
}

// A settings export: the page made on the GUI thread and shown in the host's container (the
// handle of its window registry). The first argument is not read: the host passes 0.
template <class Page>
bool ShowSettingsPage(const char* name, intptr_t container) {
    bool shown = false;
    Guarded(name, [&] {
        Page* page = shellview::forms::CreateForm<Page>(shellview::settings::SettingsEnv());
        shown = shellview::settings::EmbedSettingsPage(container, page);
    });
    return shown;
}

}  // namespace

ULV_EXPORT bool InitSubApp(intptr_t, intptr_t) {
    try {
        // The host hands its window registry over as the application handle: pages announce
        // themselves and their end by handles of that registry.
        if (const intptr_t app = framework::GetAppHandle())
            viewlib::SetHostWindows(reinterpret_cast<host::IHostWindows*>(app));
        return Startup().InitSubApp();
    } catch (...) {
        return false;
    }
}

ULV_EXPORT void ExtraInit(intptr_t, intptr_t, char** buffer) {
    try {
        Startup().ExtraInit(buffer ? *buffer : nullptr, shellview::StartBufferSize);
    } catch (...) {
    }
}

ULV_EXPORT void AirInit(intptr_t, intptr_t, char**) {}

ULV_EXPORT bool FreeDLLProc(intptr_t, intptr_t) {
    try {
        World().ReleaseViews();
        return Startup().FreeDLLProc();
    } catch (...) {
        return true;
    }
}

// One home page for the life of the process, embedded by hostlib.
ULV_EXPORT bool ShowFrmView(intptr_t, intptr_t parent, char** buffer) {
    bool shown = false;
    Guarded("ShowFrmView", [&] {
        static shellview::home::THomeWorld world;
        shellview::home::BindCellEnv();
        const char* text = buffer ? *buffer : nullptr;
        const std::string params =
            text ? std::string(text, strnlen(text, shellview::StartBufferSize)) : std::string();
        shown = shellview::home::ShowHomePage(world, [&](QWidget* page) {
            return hostlib::ModuleFormShowProc(static_cast<hostlib::THandle>(parent), page, params);
        });
    });
    return shown;
}

ULV_EXPORT void ShowSCJY_CL(intptr_t, intptr_t, char** buffer) {
    ChannelQuery("ShowSCJY_CL", buffer, [](std::string& p) { FrameActions().ShowSCJY_CL(p); });
}

ULV_EXPORT void IsShowWrenox_CL(intptr_t, intptr_t, char** buffer) {
    ChannelQuery("IsShowWrenox_CL", buffer,
                 [](std::string& p) { FrameActions().IsShowWrenox_CL(p); });
}

ULV_EXPORT void DoWrenoxClick(intptr_t, intptr_t, char**) {
    Guarded("DoWrenoxClick", [] { FrameActions().DoWrenoxClick(); });
}

ULV_EXPORT void ShowMutilCompanyViewer(intptr_t, intptr_t, char**) {
    Guarded("ShowMutilCompanyViewer", [] { FrameActions().ShowMutilCompanyViewer(); });
}

ULV_EXPORT void OperationClick(intptr_t, intptr_t, char**) {
    Guarded("OperationClick", [] { FrameActions().OperationClick(); });
}

ULV_EXPORT void CanSwitchVersionVisible(intptr_t, intptr_t, char** buffer) {
    ChannelQuery("CanSwitchVersionVisible", buffer,
                 [](std::string& p) { FrameActions().CanSwitchVersionVisible(p); });
}

ULV_EXPORT void SwitchVersion(intptr_t, intptr_t, char**) {
    Guarded("SwitchVersion", [] { FrameActions().SwitchVersion(); });
}

ULV_EXPORT void IsShowMutiCompany(intptr_t, intptr_t, char** buffer) {
    ChannelQuery("IsShowMutiCompany", buffer,
                 [](std::string& p) { FrameActions().IsShowMutiCompany(p); });
}

// The company manager's logged-in callback, also offered by name.
ULV_EXPORT int32_t OnLoginedEvent(void*) {
    try {
        return Startup().OnLoginedEvent();
    } catch (...) {
        return -1;
    }
}

// --- the settings centre and the settings pages

ULV_EXPORT void ShowSystemSetting(intptr_t, intptr_t, intptr_t) {
    try {
        shellview::settings::ShowSystemSetting(shellview::settings::SettingsEnv());
    } catch (...) {
    }
}

ULV_EXPORT bool ShowDeclareSecuritySet(intptr_t, intptr_t container, char**) {
    return ShowSettingsPage<shellview::settings::Tfrm_DeclareSecuritySet>("ShowDeclareSecuritySet",
                                                                           container);
}

ULV_EXPORT bool ShowDeclareModeSet(intptr_t, intptr_t container, char**) {
    return ShowSettingsPage<shellview::settings::Tfrm_DeclareModeSet>("ShowDeclareModeSet",
                                                                       container);
}

ULV_EXPORT bool ShowDownLoadZXFJKC(intptr_t, intptr_t container, char**) {
    return ShowSettingsPage<shellview::settings::TFrm_ZXFJKCDownload>("ShowDownLoadZXFJKC",
                                                                       container);
}

ULV_EXPORT bool ShowTaxInfoMgr(intptr_t, intptr_t container, char**) {
    return ShowSettingsPage<shellview::settings::Tfrm_TaxInfoMgr>("ShowTaxInfoMgr", container);
}

ULV_EXPORT bool ShowTaxorInfo(intptr_t, intptr_t container, char**) {
    return ShowSettingsPage<shellview::settings::Tfrm_TaxDeclarerInfoMgr>("ShowTaxorInfo",
                                                                          container);
}

ULV_EXPORT bool ShowLogPwdMgr(intptr_t, intptr_t container, char**) {
    return ShowSettingsPage<shellview::settings::Tfrm_LogPwdMgr>("ShowLogPwdMgr", container);
}

ULV_EXPORT bool ShowPayTaxModeSet(intptr_t, intptr_t container, char**) {
    return ShowSettingsPage<shellview::settings::Tfrm_PayTaxModelSet>("ShowPayTaxModeSet",
                                                                      container);
}

ULV_EXPORT bool ShowCompanyInfo(intptr_t, intptr_t container, char**) {
    return ShowSettingsPage<shellview::settings::Tfrm_CompanyInfo>("ShowCompanyInfo", container);
}
