/*
 * Fills a table of hooks through which the administrator's settings pages reach the platform, the
 * company manager, the declaration services and the user's configuration file. The common hooks
 * are copied in first, and those of this layout are set on top of them. Nearly all hooks look
 * their service up when called, so building the table does not fix a service or a path in advance.
 * One shared table is built on first use, and a caller can replace it as a whole.
 */
#include "adminview/settings/AdminSettingsEnv.h"

#include <QStandardPaths>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "adminview/mainview/NoticeDlgs.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_VarConstIntf.h"
#include "host/IPlatformManager.h"
#include "outside/zedur/IDeclareInfo.h"
#include "outside/zedur/IDudiSystemInfo.h"
#include "outside/zedur/IZedurServices.h"
#include "rtl/IniFile.h"
#include "rtl/PluginOwned.h"
#include "viewlib/controls/ViewHelpers.h"

namespace adminview::settings {

namespace {

// The result can be null when the manager cannot be had, so each hook that uses it tests the
// reference before calling through it.
rtl::Ref<admincore::IDKDJCompanyManager> Companies(
    const shellview::settings::TServiceWorld& world) {
    return world.Guarded<admincore::IDKDJCompanyManager>("创建代扣代缴系统管理接口失败！",
                                                         "[DUDICompanyManager]");
}

}  // namespace

TAdminSettingsEnv DefaultAdminSettingsEnv(const shellview::settings::TServiceWorld& world) {
    TAdminSettingsEnv env;
    // This assigns only the base part of the table. It has to come before the hooks below, because
    // it would overwrite any of them that belongs to that part.
    static_cast<shellview::settings::TSettingsEnv&>(env) =
        shellview::settings::CommonSettingsEnv(world);
    // The world is captured by value here and in the hooks that follow, since they outlive the
    // reference passed to this function.
    env.SubAppCode = [world] { return world.Platform()->GetCurrentSubAppCode(); };
    // The path is worked out on every call, so reading and writing follow a change of the current
    // sub-application instead of staying with the file of the first one.
    auto userFile = [world] {
        auto platform = world.Platform();
        return platform->GetSubAppUserConfigFile(platform->GetCurrentSubAppCode());
    };
    env.ReadUser = [userFile](const std::string& section, const std::string& key,
                              const std::string& def) {
        return rtl::TIniFile(userFile()).ReadString(section, key, def);
    };
    env.WriteUser = [userFile](const std::string& section, const std::string& key,
                               const std::string& value) {
        rtl::TIniFile ini(userFile());
        ini.WriteString(section, key, value);
        // ReadUser opens the file anew each time, so the value has to be written out here for the
        // next read to find it.
        ini.UpdateFile();
    };
    env.Companies = [world]() -> rtl::Ref<framework::IKjywrInfos> {
        auto companies = Companies(world);
        // A missing manager gives a null list, not an empty one, and the caller has to tell the
        // two apart.
        return companies ? companies->GetValidCompanies() : nullptr;
    };
    // The period information keeps no department lock of its own yet: the number stays open.
    env.DeptLocked = [] { return false; };
    env.ShowCompanyText = [world](framework::IKjywrInfo* agent, const std::string&) {
        // The company manager builds the same caption for the host's frame.
        if (auto companies = Companies(world)) companies->RefreshCustomedFrameInfo(agent);
    };
    env.DesktopFolder = [] {
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
    };
    env.InstallRoot = [world] { return world.Platform()->GetInstallRoot(); };
    // The lapsed department filing: the layout's own notice.
    env.ShowLapsedNotice = [] { adminview::ShowFBMBACancelHint(); };
    env.PeriodCount = []() -> int32_t {
        auto info = framework::AccessService<zedur::ISBInfo, framework::TAccessorKind::Plain>(
            "创建属期信息接口失败！");
        return info->CountValue();
    };
    env.RefreshFillModes = [] {
        framework::AccessService<zedur::IReportFillModeManager, framework::TAccessorKind::Plain>(
            "创建报表填写方式接口失败！")
            ->Refresh();
    };
    // The layout's manager keeps no tax-office list of its own: it finds none, with nothing to
    // show.
    env.FetchTaxOffices = [](int32_t, const std::string&, framework::IErrorInfo& result) {
        result.SetErrorCode(0);
        result.SetErrorMsg("");
        return int32_t{0};
    };
    env.ShowResult = [](const std::string& title, framework::IErrorInfo* result,
                        const std::string& button) {
        viewlib::ShowResultInfo(QString::fromStdString(title), result,
                                QString::fromStdString(button));
    };
    env.OwnSkin = [world] {
        auto info = world.Guarded<zedur::IDudiSystemInfo>("创建全局访问接口失败！",
                                                          "[DudiSystemInfo]");
        // If the service cannot be had, the answer is false, the same as for a system without a
        // skin of its own.
        return info && info->SFNSGLRJ();
    };
    env.ImagesPath = [world] { return world.Vars()->GetDUDIAppInfo()->GetImagesPath(); };
    env.SystemCode = [world] { return world.Platform()->GetCurrentSystemCode(); };
    return env;
}

TAdminSettingsEnv& AdminSettingsEnv() {
    // Its hooks are code of the plug-in: they end with its free.
    static rtl::TPluginOwned<TAdminSettingsEnv> env;
    // The defaults are built by the first call that needs them; later calls get the same table by
    // reference.
    return env.Get([] { return DefaultAdminSettingsEnv(); });
}

// The new table is moved into the shared one, so references already handed out see the new hooks.
// On a first use this builds the defaults and then replaces them.
void SetAdminSettingsEnv(TAdminSettingsEnv env) { AdminSettingsEnv() = std::move(env); }

}  // namespace adminview::settings
