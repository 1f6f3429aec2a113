/*
 * Checks for the new client, offers the upgrade and carries it out through the world interface.
 * The check opens the dialog, whose button runs Upgrade: it switches channel, sends the company
 * report and then looks for the marker file again. That file alone decides success; the outcome of
 * the report does not. The dialog adds the busy caption around the call.
 */
#include "adminview/mainview/UpgradeYKYJ.h"

#include <exception>

#include <QLabel>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

#include "framework/f_CommonIntf.h"
#include "framework/net/f_NetIntf.h"
#include "rtl/Text.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/panel/VornPanel.h"

namespace adminview {

namespace {

QString UpgradeText(const char* s) { return QString::fromUtf8(s); }

constexpr const char* NewClientCode = "M9";
constexpr const char* LayoutCode = "93";
constexpr const char* NewClientCaption = "Tavrel";
constexpr const char* SwitchMode = "1";
constexpr const char* Busy = "下载中";
constexpr const char* Caption = "下载升级";

}  // namespace

// ordered_json keeps "djxh" ahead of "nsrsbh" as inserted, where the plain json type would sort
// the keys. No companies give {"qyxxList":[]}. dump throws on text that is not valid UTF-8, which
// SendJ117 catches.
std::string QyxxListJson(const std::vector<TCompanyKey>& companies) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const TCompanyKey& c : companies)
        list.push_back({{"djxh", c.Djxh}, {"nsrsbh", c.Nsrsbh}});
    return nlohmann::ordered_json{{"qyxxList", std::move(list)}}.dump();
}

// Init has to succeed before a request is created, and zero means success for both Init and
// HttpPost. `error` is left untouched on success.
bool SendJsonRequest(framework::INetManager& net, std::string_view action,
                     std::string_view netParams, std::string_view body, std::string& error) {
    auto reason = [&net] {
        auto info = net.GetErrorInfo();
        return info ? info->GetErrorMsg() : std::string();
    };
    if (net.Init(netParams) != 0) {
        error = reason();
        return false;
    }
    auto request = net.NewNetInfo(action);
    if (!request) {
        error = "创建网络请求失败。";
        return false;
    }
    request->SetRequestText(body);
    if (net.HttpPost(request.Get()) != 0) {
        error = reason();
        return false;
    }
    return true;
}

bool TUpgradeYKYJ::NewClientInstalled() {
    // The marker is appended directly, so the folder must end with its separator.
    return FWorld.FileExists(FWorld.DUDIPath() + NewClientMarker);
}

void TUpgradeYKYJ::CheckUpgradeYKYJ() {
    if (NewClientInstalled()) return;
    // Compares just the first four characters, ignoring case: "v3.1.020" passes, "V3.2" does not.
    // A shorter version text simply fails to match.
    if (rtl::UpperCase(FWorld.PlatformVersion().substr(0, 4)) != "V3.1") {
        FWorld.ShowMessage(TextUpgradeImpossible);
        return;
    }
    FWorld.ShowUpgradeDialog();
}

bool TUpgradeYKYJ::Upgrade(const std::function<void()>& hide) {
    FWorld.PlatformStatus("正在安装Tavrel");
    FWorld.SwitchChannel(NewClientCode, NewClientCaption, SwitchMode);
    SendJ117();
    // Checked only after the switch and the report, since the client is expected to appear during
    // those steps.
    if (NewClientInstalled()) {
        FWorld.OpenFunction(UpgradeFunction);
        return true;
    }
    FWorld.ShowMessage(TextUpgradeFailed);
    // The dialog goes away before the old channel comes back; an empty `hide` is allowed.
    if (hide) hide();
    FWorld.SwitchChannel(LayoutCode, NewClientCaption, SwitchMode);
    return false;
}

void TUpgradeYKYJ::SendJ117() {
    try {
        const std::vector<std::string> macs = FWorld.MacAddresses();
        // Only the first address is sent; with none the parameter stays as "mac=".
        const std::string params = "mac=" + (macs.empty() ? std::string() : macs.front());
        const std::string body = QyxxListJson(FWorld.ValidCompanies());
        FWorld.Log("J117：" + body);
        // Gathering data may throw and sending may return false; both end in the log, so Upgrade
        // carries on to its check.
        if (!FWorld.SendJson("J117", params, body)) FWorld.LogError("[SendJ117]请求失败");
    } catch (const std::exception& e) {
        FWorld.LogError(std::string("[SendJ117]") + e.what());
    }
}

TfrmUpgradeYKYJ::TfrmUpgradeYKYJ(TUpgradeYKYJ& upgrade, QWidget* parent)
    : Tfrm_CustomedDlg(parent), FUpgrade(upgrade) {
    setObjectName("TfrmUpgradeYKYJ");
    SetTitle(UpgradeText("通 知 说 明"));
    resize(520, 300);
    auto* layout = new QVBoxLayout(pnlBody);
    layout->setContentsMargins(24, 16, 24, 16);
    lblText = new QLabel(
        UpgradeText(
            "为方便纳税人及时享受专项附加扣除优惠政策，便于扣缴义务人代扣个人所得税，Tavrel先行发布"
            "人员信息、专项附加扣除信息的采集功能，以及申报表的填写和计税功能。"),
        pnlBody);
    lblText->setObjectName("lblText");
    lblText->setWordWrap(true);
    layout->addWidget(lblText);
    layout->addStretch();
    btnUpgrade = new viewlib::TUlvSpeedButton(pnl_Bottom);
    btnUpgrade->setObjectName("btnUpgrade");
    btnUpgrade->setText(UpgradeText(Caption));
    btnUpgrade->setGeometry((width() - 100) / 2, 11, 100, 32);
    connect(btnUpgrade, &QAbstractButton::clicked, this, [this] { btnUpgradeClick(); });
    Timer.setInterval(1000);
    connect(&Timer, &QTimer::timeout, this, [this] { TimerTick(); });
}

// After a click the caption gains a dot on each of three ticks while FDots goes from 1 to 4; the
// fourth tick clears the dots and starts over.
void TfrmUpgradeYKYJ::TimerTick() {
    if (FDots > 3) {
        FDots = 1;
        btnUpgrade->setText(UpgradeText(Busy));
        return;
    }
    btnUpgrade->setText(btnUpgrade->text() + ".");
    ++FDots;
}

void TfrmUpgradeYKYJ::btnUpgradeClick() {
    // Disabled first, so a second click cannot start another upgrade if events are processed while
    // Upgrade runs.
    btnUpgrade->setEnabled(false);
    btnUpgrade->setText(UpgradeText(Busy));
    FDots = 1;
    Timer.start();
    // Runs synchronously on this thread, so the caption advances only while something inside it
    // processes events.
    FUpgrade.Upgrade([this] { hide(); });
    Timer.stop();
    btnUpgrade->setText(UpgradeText(Caption));
    btnUpgrade->setEnabled(true);
    // Closes the dialog after success and failure alike; Upgrade has already shown any failure
    // text.
    accept();
}

}  // namespace adminview
