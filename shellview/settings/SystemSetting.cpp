/*
 * Opens the host's settings centre with a parameter string naming the menus to hide, and hands
 * finished settings pages to the host for embedding. Errors raised while opening end up in the log
 * and do not reach the caller.
 */
#include "shellview/settings/SystemSetting.h"

#include <QWidget>
#include <exception>

#include "framework/f_Debug.h"
#include "hostlib/HostLib.h"
#include "hostlib/ParamString.h"

namespace shellview::settings {

std::string NoVisibleMenus(const TSettingsEnv& env) {
    std::string list;
    if (env.HasTokenStart()) list += std::string(TokenLoginMenu) + "|";
    if (!env.IsShowYHDDYSZ()) list += env.MenuCode(BankPrintSettingGroups) + "|";
    return list;
}

void ShowSystemSetting(const TSettingsEnv& env) {
    constexpr const char* Name = "ShowSystemSetting";
    framework::DebugEnter(Name);
    try {
        env.AnnounceSettings();
        std::string params = "FunTitle=系统设置;";
        params = SetParamValue(params, "NoVisibleMenus", NoVisibleMenus(env));
        params = SetParamValue(params, "curSubApp", env.CurrentSubApp());
        env.OpenFunction(SettingsCentreCode, params);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + Name + "]" + e.what());
    } catch (...) {
        framework::DebugLogError(std::string("[") + Name + "]");
    }
    // Reached after a failure too, because both handlers swallow it, so enter and leave stay
    // paired.
    framework::DebugLeave(Name);
}

bool EmbedSettingsPage(intptr_t container, QWidget* page) {
    if (!page) return false;
    if (hostlib::ModuleFormShowProc(static_cast<hostlib::THandle>(container), page, "")) return true;
    // The host did not take the page, so it is still ours to free. After a success it must not be
    // touched here.
    delete page;
    return false;
}

}  // namespace shellview::settings
