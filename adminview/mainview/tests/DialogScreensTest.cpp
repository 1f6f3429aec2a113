// Renders the earlier layout's notices into <build>/screens/ (scripts/screens runs these).
#include <gtest/gtest.h>

#include <QTest>

#include "adminview/mainview/NoticeDlgs.h"
#include "adminview/mainview/UpgradeYKYJ.h"
#include "viewlib/controls/SpeedButton.h"
#include "testing/Screenshot.h"
#include "viewlib/tests/QtTestApp.h"

namespace adminview {
namespace {

TEST(AdminDialogsScreensTest, Notices) {
    const TCAVendorLinks links{"https://ca.example/assistant.exe", "https://ca.example/portal",
                               "https://ca.example/windows", "400-000-0000"};
    Tfrm_SHCAOverdue overdue(QString::fromUtf8("20190531"), links);
    testsupport::SaveScreenshot(overdue, "adminview-ca-overdue.png");
    TFrmFBMBACancelHint hint;
    testsupport::SaveScreenshot(hint, "adminview-fbmba-cancel-hint.png");
}

// Installs nothing; the picture is taken while the download runs.
class TShotWorld : public IUpgradeWorld {
public:
    std::function<void()> OnSwitch;
    std::string DUDIPath() override { return "/nonexistent/"; }
    bool FileExists(const std::string&) override { return false; }
    std::string PlatformVersion() override { return "V3.1"; }
    void ShowMessage(std::string_view) override {}
    void ShowUpgradeDialog() override {}
    void PlatformStatus(std::string_view) override {}
    void SwitchChannel(std::string_view, std::string_view, std::string_view) override {
        if (OnSwitch) OnSwitch();
        OnSwitch = nullptr;
    }
    std::vector<std::string> MacAddresses() override { return {}; }
    std::vector<TCompanyKey> ValidCompanies() override { return {}; }
    bool SendJson(std::string_view, std::string_view, std::string_view) override { return true; }
    void OpenFunction(std::string_view) override {}
    void Log(std::string_view) override {}
    void LogError(std::string_view) override {}
};

TEST(AdminDialogsScreensTest, UpgradeOfferWhileDownloading) {
    TShotWorld world;
    TUpgradeYKYJ upgrade(world);
    TfrmUpgradeYKYJ dialog(upgrade);
    testsupport::SaveScreenshot(dialog, "adminview-upgrade-offer.png");
    world.OnSwitch = [&] {
        dialog.TimerTick();
        testsupport::SaveScreenshot(dialog, "adminview-upgrade-downloading.png");
    };
    QTest::mouseClick(dialog.btnUpgrade, Qt::LeftButton);
}

}  // namespace
}  // namespace adminview
