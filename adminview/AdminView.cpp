// The entry plug-in of the earlier layout, libadminview.so: the framework exports and the
// start-up and frame-action exports the host calls, each with shellview's signature (the values
// an export does not read are still the handle, a number and the buffer). It runs in a service
// world of its own (the copy of the service library in its folder). No exception reaches the host;
// replies go back into the caller's 4096-byte buffer.
#include <cstdint>
#include <cstring>
#include <string>

#include <QCoreApplication>

#include "adminview/startup/AdminExportWorlds.h"
#include "adminview/startup/AdminStartup.h"
#include "adminview/startup/AdminWorld.h"
#include "adminview/startup/ServiceLibGlue.h"
#include "adminview/settings/AdminSettingsEnv.h"
#include "adminview/settings/SettingsPages.h"
#include "framework/f_Exports.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "hostlib/HostLib.h"
#include "rtl/PluginOwned.h"
#include "viewlib/views/KTDKDJHint.h"

ULV_FRAMEWORK_EXPORTS()

namespace {

// The layout's service world. Made at load, it is the last object the plug-in's free ends: the
// service world goes after its users.
adminview::TServiceLibGlue& Glue() {
    static rtl::TPluginOwned<adminview::TServiceLibGlue> glue;
    return glue.Get([] {
        return adminview::TServiceLibGlue([](std::string_view text) {
            hostlib::InfoMsgBox(text, 0);
            hostlib::requestExit(1);
        });
    });
}

// Taken at load: another module may have started the earlier layout's world already.
[[maybe_unused]] const bool Attached = (Glue().AttachServiceFactoryModule(), true);

// The balloon hints' event filter is code of this library: it must not outlive it.
void BalloonHintsOff() {
    if (QCoreApplication::instance()) shellview::forms::UseCustomHint(false);
}

// The plug-in's end, a final procedure of its ServicesFinal (which the host calls once the pages
// are gone): it runs before the objects the plug-in holds are ended, and the hints' filter goes
// before the library is unloaded.
void EndPlugin() {
    adminview::EndMainWindow();
    BalloonHintsOff();
}

[[maybe_unused]] const bool EndRegistered = (framework::RegisterServiceFinalProc(&EndPlugin), true);

// The start-up and the world it runs in, over the service world.
struct TPlugin {
    explicit TPlugin(adminview::TServiceLibGlue& glue) : World(glue), Startup(World) {}
    adminview::TAdminPluginWorld World;
    adminview::TAdminStartup Startup;
};

adminview::TAdminStartup& Startup() {
    static rtl::TPluginOwned<TPlugin> plugin;
    return plugin.Get([] { return TPlugin(Glue()); }).Startup;
}

std::string Params(char** buffer) {
    const char* text = buffer ? *buffer : nullptr;
    return text ? std::string(text, strnlen(text, adminview::StartBufferSize)) : std::string();
}

// A channel query: the caller's parameter string in, the reply copied back into its buffer.
template <class F>
void ChannelQuery(char** buffer, F&& query) {
    try {
        std::string params = Params(buffer);
        query(params);
        if (buffer && *buffer) framework::CopyToBuffer(params, *buffer, adminview::StartBufferSize);
    } catch (...) {
    }
}

}  // namespace

ULV_EXPORT bool InitSubApp(intptr_t, intptr_t) {
    try {
        return Startup().InitSubApp();
    } catch (...) {
        return false;
    }
}

ULV_EXPORT bool ShowFrmView(intptr_t, intptr_t parent, char** buffer) {
    try {
        return Startup().ShowFrmView(parent, Params(buffer));
    } catch (...) {
        return false;
    }
}

ULV_EXPORT int32_t ShowOnlineHelps(intptr_t, intptr_t, char** buffer) {
    try {
        return Startup().ShowOnlineHelps(Params(buffer));
    } catch (...) {
        return 0;
    }
}

ULV_EXPORT bool DudiInitByOtherSubApp(intptr_t, intptr_t, char**) { return true; }

ULV_EXPORT bool DudiInitSCJY(intptr_t, intptr_t, char** buffer) {
    try {
        return Startup().DudiInitSCJY(Params(buffer));
    } catch (...) {
        return false;
    }
}

ULV_EXPORT bool FreeDLLProc(intptr_t, intptr_t) {
    try {
        BalloonHintsOff();
        return Startup().FreeDLLProc();
    } catch (...) {
        return false;
    }
}

ULV_EXPORT bool LeftBottomImageClick(intptr_t, intptr_t, char**) {
    try {
        return Startup().LeftBottomImageClick();
    } catch (...) {
        return false;
    }
}

ULV_EXPORT void ShowSCJY_CL(intptr_t, intptr_t, char** buffer) {
    ChannelQuery(buffer, [](std::string& p) { Startup().ShowSCJY_CL(p); });
}

ULV_EXPORT void OperationClick(intptr_t, intptr_t, char**) {
    try {
        Startup().OperationClick();
    } catch (...) {
    }
}

ULV_EXPORT void CanSwitchVersionVisible(intptr_t, intptr_t, char** buffer) {
    ChannelQuery(buffer, [](std::string& p) { Startup().CanSwitchVersionVisible(p); });
}

ULV_EXPORT void SwitchVersion(intptr_t, intptr_t, char**) {
    try {
        Startup().SwitchVersion();
    } catch (...) {
    }
}

// The settings centre of the earlier layout (three 32-bit values; only the first is read).
ULV_EXPORT void ShowConfigInfoMgr(intptr_t appHandle, intptr_t, intptr_t) {
    try {
        adminview::TAdminExportWorld world;
        adminview::ShowConfigInfoMgr(world, appHandle);
    } catch (...) {
    }
}

// The settings pages run in the layout's own service world, which holds none of the framework's
// services: every service they reach is the host's.
namespace {

void UseHostForSettings() {
    static const bool bound = [] {
        adminview::settings::SetAdminSettingsEnv(adminview::settings::DefaultAdminSettingsEnv(
            shellview::settings::TServiceWorld(&adminview::HostServiceFactory)));
        return true;
    }();
    (void)bound;
}

}  // namespace

// The settings centre's department, application-mode, payment-mode, company, tax-clerk and
// login-password pages (the first value is not read: the
// host passes 0).
ULV_EXPORT bool ShowDeptSet(intptr_t, intptr_t container, char**) {
    UseHostForSettings();
    return adminview::settings::ShowDeptSet(container);
}

ULV_EXPORT bool ShowAppModeSet(intptr_t, intptr_t container, char**) {
    UseHostForSettings();
    return adminview::settings::ShowAppModeSet(container);
}

// The settings centre's declaration security and declaration mode pages.
ULV_EXPORT bool ShowDeclareSecuritySet(intptr_t, intptr_t container, char**) {
    UseHostForSettings();
    return adminview::settings::ShowDeclareSecuritySet(container);
}

ULV_EXPORT bool ShowDeclareModeSet(intptr_t, intptr_t container, char**) {
    UseHostForSettings();
    return adminview::settings::ShowDeclareModeSet(container);
}

ULV_EXPORT bool ShowPayTaxModeSet(intptr_t, intptr_t container, char**) {
    UseHostForSettings();
    return adminview::settings::ShowPayTaxModeSet(container);
}

ULV_EXPORT bool ShowCompanyInfo(intptr_t, intptr_t container, char**) {
    UseHostForSettings();
    return adminview::settings::ShowCompanyInfo(container);
}

ULV_EXPORT bool ShowTaxorInfo(intptr_t, intptr_t container, char**) {
    UseHostForSettings();
    return adminview::settings::ShowTaxorInfo(container);
}

ULV_EXPORT bool ShowLogPwdMgr(intptr_t, intptr_t container, char**) {
    UseHostForSettings();
    return adminview::settings::ShowLogPwdMgr(container);
}

ULV_EXPORT bool ShowTaxInfoMgr(intptr_t, intptr_t container, char**) {
    UseHostForSettings();
    return adminview::settings::ShowTaxInfoMgr(container);
}

// The cloud backup asks whether the plug-in is ready.
ULV_EXPORT bool InitKelCloudBackup(intptr_t, intptr_t, intptr_t, intptr_t) { return true; }

// The months of a span that hold declarations, into the caller's buffer of `size` bytes.
ULV_EXPORT bool GetDataBusinessMonths(intptr_t, intptr_t, int32_t span, char* buffer,
                                      int32_t size) {
    try {
        adminview::TAdminExportWorld world;
        return size > 0 &&
               adminview::GetDataBusinessMonths(world, span, buffer, static_cast<size_t>(size));
    } catch (...) {
        return false;
    }
}
