// The new client's upgrade offer: its rules over a recording world and its dialog driven by a click.
#include <gtest/gtest.h>

#include <QTest>
#include <set>

#include "adminview/mainview/UpgradeYKYJ.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/tests/QtTestApp.h"

namespace adminview {
namespace {

// Keeps everything in memory and writes each outward call into Calls as one string, so a test can
// compare a whole run, order included. InstallsOnSwitch and SendWorks choose the outcome of the
// two steps that can fail.
class TUpgradeWorld : public IUpgradeWorld {
public:
    std::set<std::string> Files;
    std::string Version = "V3.1.0";
    bool InstallsOnSwitch = false;
    bool SendWorks = true;
    std::vector<std::string> Calls;
    std::function<void()> OnSwitch;

    std::string DUDIPath() override { return "/opt/dudi/"; }
    bool FileExists(const std::string& path) override { return Files.count(path) > 0; }
    std::string PlatformVersion() override { return Version; }
    void ShowMessage(std::string_view text) override { Calls.push_back("msg:" + std::string(text)); }
    void ShowUpgradeDialog() override { Calls.push_back("dialog"); }
    void PlatformStatus(std::string_view text) override {
        Calls.push_back("status:" + std::string(text));
    }
    void SwitchChannel(std::string_view app, std::string_view caption,
                       std::string_view mode) override {
        Calls.push_back("switch:" + std::string(app) + ":" + std::string(caption) + ":" +
                        std::string(mode));
        // The hook runs before the marker appears, so it sees the moment when the installation is
        // still under way. The marker is added after it, and only if the test asked for a
        // successful installation.
        if (OnSwitch) OnSwitch();
        if (InstallsOnSwitch) Files.insert(DUDIPath() + NewClientMarker);
    }
    // There are two addresses so that the tests can show that only the first one goes into the mac
    // parameter.
    std::vector<std::string> MacAddresses() override { return {"00:11:22:33:44:55", "66:77"}; }
    std::vector<TCompanyKey> ValidCompanies() override {
        return {{"10013101000000000001", "91310101MA1FL0001X"}, {"10013101000000000003", "310101000000002"}};
    }
    bool SendJson(std::string_view action, std::string_view params, std::string_view body) override {
        Calls.push_back("send:" + std::string(action) + ":" + std::string(params) + ":" +
                        std::string(body));
        return SendWorks;
    }
    void OpenFunction(std::string_view code) override { Calls.push_back("open:" + std::string(code)); }
    void Log(std::string_view) override {}
    void LogError(std::string_view text) override { Calls.push_back("error:" + std::string(text)); }
};

// SendJson records the body as it comes, so this text must match to the character, including the
// order of keys and the absence of spaces.
const std::string Body =
    R"({"qyxxList":[{"djxh":"10013101000000000001","nsrsbh":"91310101MA1FL0001X"},)"
    R"({"djxh":"10013101000000000003","nsrsbh":"310101000000002"}]})";

TEST(AdminUpgradeYKYJTest, CheckShowsTheOfferOnlyToA31PlatformWithoutTheNewClient) {
    struct TCase {
        const char* Version;
        bool Installed;
        std::vector<std::string> Calls;
    } cases[] = {
        {"V3.1.2", false, {"dialog"}},
        {"v3.1", false, {"dialog"}},
        {"V3.0.9", false, {std::string("msg:") + TextUpgradeImpossible}},
        {"V3", false, {std::string("msg:") + TextUpgradeImpossible}},
        {"V3.0.9", true, {}},
        {"V3.1.2", true, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Version);
        TUpgradeWorld w;
        w.Version = c.Version;
        if (c.Installed) w.Files.insert(std::string("/opt/dudi/") + NewClientMarker);
        TUpgradeYKYJ(w).CheckUpgradeYKYJ();
        EXPECT_EQ(w.Calls, c.Calls);
    }
}

TEST(AdminUpgradeYKYJTest, UpgradeReportsTheCompaniesAndOpensTheNewClient) {
    TUpgradeWorld w;
    w.InstallsOnSwitch = true;
    bool hidden = false;
    // The callback hides the offer only on failure, so after a success it must not have run. The
    // status text comes before the switch, so the user sees it while the installation is running.
    EXPECT_TRUE(TUpgradeYKYJ(w).Upgrade([&] { hidden = true; }));
    EXPECT_FALSE(hidden);
    const std::vector<std::string> calls{"status:正在安装Tavrel", "switch:M9:Tavrel:1",
                                         "send:J117:mac=00:11:22:33:44:55:" + Body,
                                         std::string("open:") + UpgradeFunction};
    EXPECT_EQ(w.Calls, calls);
}

TEST(AdminUpgradeYKYJTest, FailedInstallationSwitchesBackEvenWhenTheReportFails) {
    TUpgradeWorld w;
    w.SendWorks = false;
    bool hidden = false;
    // No marker appears after the switch, so the upgrade returns false. The companies are reported
    // all the same, and the refused report is only logged. Then come the failure message and the
    // switch back to channel 93, which returns the user to the old client.
    EXPECT_FALSE(TUpgradeYKYJ(w).Upgrade([&] { hidden = true; }));
    EXPECT_TRUE(hidden);
    const std::vector<std::string> calls{"status:正在安装Tavrel", "switch:M9:Tavrel:1",
                                         "send:J117:mac=00:11:22:33:44:55:" + Body,
                                         "error:[SendJ117]请求失败",
                                         std::string("msg:") + TextUpgradeFailed,
                                         "switch:93:Tavrel:1"};
    EXPECT_EQ(w.Calls, calls);
}

TEST(AdminUpgradeYKYJTest, DialogShowsDownloadingWhileItWorksAndClosesAfterwards) {
    TUpgradeWorld w;
    w.InstallsOnSwitch = true;
    TUpgradeYKYJ upgrade(w);
    TfrmUpgradeYKYJ dialog(upgrade);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("通 知 说 明"));
    // The starting values are the opposite of what is expected, so if the hook never ran, the
    // checks on them would fail.
    std::string during;
    bool enabled = true, ticking = false;
    w.OnSwitch = [&] {
        during = dialog.btnUpgrade->text().toStdString();
        enabled = dialog.btnUpgrade->isEnabled();
        ticking = dialog.Timer.isActive();
    };
    // The click runs the whole upgrade before it returns, so the hook is the only place from which
    // the busy state can be observed.
    QTest::mouseClick(dialog.btnUpgrade, Qt::LeftButton);
    EXPECT_EQ(during, "下载中");
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(ticking);
    EXPECT_FALSE(dialog.isVisible());
    // Closing also undoes the busy state: the timer stops and the button gets its caption back, so
    // a dialog shown again would start afresh.
    EXPECT_FALSE(dialog.Timer.isActive());
    EXPECT_EQ(dialog.btnUpgrade->text().toStdString(), "下载升级");
}

TEST(AdminUpgradeYKYJTest, BusyCaptionCountsThreeDotsThenStartsAgain) {
    TUpgradeWorld w;
    TUpgradeYKYJ upgrade(w);
    TfrmUpgradeYKYJ dialog(upgrade);
    // The tick works on the caption the button already has, so the busy text is set first; a new
    // dialog still carries its idle caption.
    dialog.btnUpgrade->setText(QString::fromUtf8("下载中"));
    std::vector<std::string> captions;
    for (int i = 0; i < 5; ++i) {
        dialog.TimerTick();
        captions.push_back(dialog.btnUpgrade->text().toStdString());
    }
    // The cycle has four steps: one, two and three dots, then none. The fifth tick is there to
    // show that it begins again with one dot and does not stay bare.
    EXPECT_EQ(captions, (std::vector<std::string>{"下载中.", "下载中..", "下载中...", "下载中",
                                                  "下载中."}));
}

}  // namespace
}  // namespace adminview
