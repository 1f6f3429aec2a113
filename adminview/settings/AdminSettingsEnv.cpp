#include "adminview/settings/AdminSettingsEnv.h"

#include <QStandardPaths>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_GlobalVarsGetters.h"
#include "outside/zedur/IDudiSystemInfo.h"

namespace adminview::settings {

namespace {

rtl::Ref<admincore::IDKDJCompanyManager> Companies() {
    return framework::AccessService<admincore::IDKDJCompanyManager,
                                    framework::TAccessorKind::Guarded>(
        "创建代扣代缴系统管理接口失败！", "[DUDICompanyManager]");
}

}  // namespace

TAdminSettingsEnv DefaultAdminSettingsEnv() {
    TAdminSettingsEnv env;
    static_cast<shellview::settings::TSettingsEnv&>(env) = shellview::settings::CommonSettingsEnv();
    env.Companies = []() -> rtl::Ref<framework::IKjywrInfos> {
        auto companies = Companies();
        return companies ? companies->GetValidCompanies() : nullptr;
    };
    // The period information keeps no department lock of its own yet: the number stays open.
    env.DeptLocked = [] { return false; };
    env.ShowCompanyText = [](framework::IKjywrInfo* agent, const std::string&) {
        // The company manager builds the same caption for the host's frame.
        if (auto companies = Companies()) companies->RefreshCustomedFrameInfo(agent);
    };
    env.DesktopFolder = [] {
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
    };
    env.InstallRoot = []() -> std::string {
        auto platform = framework::GlobalVarsPlatformManager();
        return platform ? platform->GetInstallRoot() : std::string();
    };
    env.OwnSkin = [] {
        auto info = framework::AccessService<zedur::IDudiSystemInfo,
                                             framework::TAccessorKind::Guarded>(
            "创建全局访问接口失败！", "[DudiSystemInfo]");
        return info && info->SFNSGLRJ();
    };
    env.ImagesPath = []() -> std::string {
        auto info = framework::GlobalVarsSubAppInfo();
        return info ? info->GetImagesPath() : std::string();
    };
    env.SystemCode = []() -> std::string {
        auto platform = framework::GlobalVarsPlatformManager();
        return platform ? platform->GetCurrentSystemCode() : std::string();
    };
    return env;
}

TAdminSettingsEnv& AdminSettingsEnv() {
    static TAdminSettingsEnv env = DefaultAdminSettingsEnv();
    return env;
}

void SetAdminSettingsEnv(TAdminSettingsEnv env) { AdminSettingsEnv() = std::move(env); }

}  // namespace adminview::settings
