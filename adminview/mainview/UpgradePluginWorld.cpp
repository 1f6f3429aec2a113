/*
 * Connects the upgrade logic to the running host. The entry function builds a world object whose
 * member runs the check; that logic calls back into the world for files, messages, channel
 * switches and network requests. The upgrade dialog is opened from inside this call chain and uses
 * the same logic object, so everything lives on the stack until the dialog is closed.
 */
#include "adminview/mainview/UpgradePluginWorld.h"

#include <filesystem>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "adminview/mainview/UpgradeYKYJ.h"
#include "adminview/startup/AdminWorld.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_VarConstIntf.h"
#include "framework/net/f_NetIntf.h"
#include "host/IPlatformManager.h"
#include "hostlib/HostLib.h"
#include "hostlib/ParamString.h"

namespace adminview {

namespace {

class TUpgradePluginWorld : public IUpgradeWorld {
public:
    // Takes a reference to the world still under construction, which works because the constructor
    // only stores it. A copy of this class would keep pointing at the original world.
    TUpgradeYKYJ Upgrade{*this};

    std::string DUDIPath() override { return HostPlatform()->GetInstallRoot(); }
    bool FileExists(const std::string& path) override {
        // The error_code overload turns an unreadable path into false instead of an exception; a
        // folder of that name is also false.
        std::error_code ec;
        return std::filesystem::is_regular_file(path, ec);
    }
    std::string PlatformVersion() override { return HostPlatform()->GetHostVersion(); }
    void ShowMessage(std::string_view text) override {
        HostUIService()->ShowMessage(text, "", svclib::mkInfo);
    }
    void ShowUpgradeDialog() override {
        // The dialog keeps a reference to Upgrade, which outlives it because ShowModal returns
        // before this function ends.
        TfrmUpgradeYKYJ dialog(Upgrade);
        dialog.ShowModal();
    }
    void PlatformStatus(std::string_view text) override { hostlib::SplashStatus(text); }
    void SwitchChannel(std::string_view appCode, std::string_view caption,
                       std::string_view switchMode) override {
        // The frame's channel switch, as a click on the channel asks for it.
        std::string params;
        // SetParamValue returns the extended text, so each result has to be fed into the next
        // call.
        params = shellview::SetParamValue(params, "AppCode", appCode);
        params = shellview::SetParamValue(params, "isshowview", "1");
        params = shellview::SetParamValue(params, "MenuCaption", caption);
        params = shellview::SetParamValue(params, "emView", "1");
        params = shellview::SetParamValue(params, "switchmode", switchMode);
        params = shellview::SetParamValue(params, "MenuSelect", "1");
        HostPlatform()->OpenFunction(0, appCode, params);
    }
    std::vector<std::string> MacAddresses() override { return HostPlatform()->GetMacAddresses(); }
    // An unavailable manager or list gives an empty result, and null entries are skipped, so
    // callers need no null handling.
    std::vector<TCompanyKey> ValidCompanies() override {
        std::vector<TCompanyKey> keys;
        auto manager = rtl::Query<admincore::IDKDJCompanyManager>(
            HostWorldService(admincore::IDKDJCompanyManager::IID).Get());
        auto companies = manager ? manager->GetValidCompanies() : nullptr;
        const int32_t count = companies ? companies->GetCount() : 0;
        for (int32_t i = 0; i < count; ++i)
            if (auto company = companies->GetInfo(i))
                keys.push_back({company->GetDJXH(), company->GetKJYWRBM()});
        return keys;
    }
    bool SendJson(std::string_view action, std::string_view netParams,
                  std::string_view body) override {
        auto vars =
            rtl::Query<framework::IGlobalVars>(HostWorldService(framework::IGlobalVars::IID).Get());
        auto net = vars ? vars->GetNetManagerJson() : nullptr;
        // Preset for the case that no network manager is available; SendJsonRequest replaces it
        // with its own reason when it fails.
        std::string error = "创建网络请求失败。";
        if (net && SendJsonRequest(*net, action, netParams, body, error)) return true;
        LogError("[SendJ117]" + error);
        return false;
    }
    void OpenFunction(std::string_view code) override {
        std::string params;
        HostPlatform()->OpenFunction(0, code, params);
    }
    void Log(std::string_view text) override { framework::DebugWriteLog(text); }
    void LogError(std::string_view text) override { framework::DebugLogError(text); }
};

}  // namespace

// Standard exceptions stop here and are logged, so a failing upgrade check does not reach the
// caller.
void CheckUpgradeYKYJInLayout() {
    try {
        TUpgradePluginWorld world;
        world.Upgrade.CheckUpgradeYKYJ();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[CheckUpgradeYKYJ]") + e.what());
    }
}

}  // namespace adminview
