#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QTimer>

#include "viewlib/forms/DlgBase.h"

class QLabel;

namespace framework {
struct INetManager;
}
namespace viewlib {
class TUlvSpeedButton;
}

// The offer to download and install the new client when it is missing, and the report of the
// companies that move to it (request J117).
namespace adminview {

// Present in the withholding client's folder once the new client is installed.
inline constexpr const char* NewClientMarker = "AppComs/Main/UlvKHDAppComs.app";
inline constexpr const char* UpgradeFunction = "93100-04-15-00-00";
inline constexpr const char* TextUpgradeImpossible = "由于异常原因，软件升级失败，请联系服务商解决。";
inline constexpr const char* TextUpgradeFailed =
    "升级失败，系统将在重新打开时再次重试，或自行从当地税务局相关网站下载进行手工升级。";

struct TCompanyKey {
    std::string Djxh;
    std::string Nsrsbh;
};

struct IUpgradeWorld {
    // The withholding client's folder, ending with "/".
    virtual std::string DUDIPath() = 0;
    virtual bool FileExists(const std::string& path) = 0;
    virtual std::string PlatformVersion() = 0;
    virtual void ShowMessage(std::string_view text) = 0;
    // Shows the upgrade dialog modally.
    virtual void ShowUpgradeDialog() = 0;
    virtual void PlatformStatus(std::string_view text) = 0;
    // The channel switch of the frame: the sub-application, the menu caption and the mode.
    virtual void SwitchChannel(std::string_view appCode, std::string_view caption,
                               std::string_view switchMode) = 0;
    virtual std::vector<std::string> MacAddresses() = 0;
    virtual std::vector<TCompanyKey> ValidCompanies() = 0;
    // A JSON request through the network manager; false when it failed.
    virtual bool SendJson(std::string_view action, std::string_view netParams,
                          std::string_view body) = 0;
    virtual void OpenFunction(std::string_view code) = 0;
    virtual void Log(std::string_view text) = 0;
    virtual void LogError(std::string_view text) = 0;

protected:
    ~IUpgradeWorld() = default;
};

// {"qyxxList":[{"djxh":…,"nsrsbh":…},…]}
std::string QyxxListJson(const std::vector<TCompanyKey>& companies);

// A JSON request through a network manager: the network layer takes `netParams`, then the body
// is posted. False with the manager's reason in `error`.
bool SendJsonRequest(framework::INetManager& net, std::string_view action,
                     std::string_view netParams, std::string_view body, std::string& error);

class TUpgradeYKYJ {
public:
    explicit TUpgradeYKYJ(IUpgradeWorld& world) : FWorld(world) {}

    bool NewClientInstalled();
    // Nothing when the new client is there; the dialog for a 3.1 platform, else the failure text.
    void CheckUpgradeYKYJ();
    // The download: the switch to the new client's channel and the report; true when the new
    // client is installed afterwards. Otherwise the failure text is shown, `hide` runs and the
    // channel switches back.
    bool Upgrade(const std::function<void()>& hide);
    // Failures are logged and otherwise ignored.
    void SendJ117();

private:
    IUpgradeWorld& FWorld;
};

class TfrmUpgradeYKYJ : public viewlib::Tfrm_CustomedDlg {
public:
    explicit TfrmUpgradeYKYJ(TUpgradeYKYJ& upgrade, QWidget* parent = nullptr);

    QLabel* lblText;
    viewlib::TUlvSpeedButton* btnUpgrade;
    QTimer Timer;

    // One tick of the busy caption: "下载中" with one to three dots.
    void TimerTick();

private:
    void btnUpgradeClick();

    TUpgradeYKYJ& FUpgrade;
    int FDots = 1;
};

}  // namespace adminview
