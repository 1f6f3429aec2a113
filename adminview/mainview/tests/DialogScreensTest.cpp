// Renders the earlier layout's notices into <build>/screens/ (scripts/screens runs these).
#include <gtest/gtest.h>

#include <QTest>

#include "adminview/mainview/AddWSBDlgs.h"
#include "adminview/mainview/NoticeDlgs.h"
#include "adminview/mainview/UpgradeYKYJ.h"
#include "viewlib/controls/SpeedButton.h"
#include "testing/Screenshot.h"
#include "viewlib/tests/QtTestApp.h"

namespace adminview {
namespace {

// The result of this test is the pictures; it makes no assertions of its own. The links and the
// day only fill the dialog with text of a realistic length.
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
    // Runs inside SwitchChannel, which is the one moment at which the dialog can be caught in the
    // middle of its upgrade.
    std::function<void()> OnSwitch;
    std::string DUDIPath() override { return "/nonexistent/"; }
    bool FileExists(const std::string&) override { return false; }
    std::string PlatformVersion() override { return "V3.1"; }
    void ShowMessage(std::string_view) override {}
    void ShowUpgradeDialog() override {}
    void PlatformStatus(std::string_view) override {}
    // The hook is dropped once it has returned, so later channel switches of the same upgrade do
    // not overwrite the picture. An empty hook is skipped, which lets the world serve before one
    // is set.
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

// The world comes first and the dialog last, since each is built on the one before and must be
// destroyed ahead of it. The offer is pictured before the hook is set and the button clicked.
TEST(AdminDialogsScreensTest, UpgradeOfferWhileDownloading) {
    TShotWorld world;
    TUpgradeYKYJ upgrade(world);
    TfrmUpgradeYKYJ dialog(upgrade);
    testsupport::SaveScreenshot(dialog, "adminview-upgrade-offer.png");
    // TimerTick is called by hand so that the picture does not depend on when a timer would fire.
    // The captured dialog and world both outlive the click that leads here.
    world.OnSwitch = [&] {
        dialog.TimerTick();
        testsupport::SaveScreenshot(dialog, "adminview-upgrade-downloading.png");
    };
    QTest::mouseClick(dialog.btnUpgrade, Qt::LeftButton);
}

// Refuses every operation, as the dialog is only drawn. Bims is the one answer that varies, and it
// is what makes the two pictures of the dialog differ.
class TStillAddWorld : public IAddWSBWorld {
public:
    bool Bims = false;
    bool ConnectBIMS() override { return Bims; }
    bool HasSBRecord(std::string_view, std::string_view) override { return false; }
    bool StartTransaction() override { return false; }
    bool Commit() override { return false; }
    void Rollback() override {}
    int32_t ChangeBLSDYF(std::string_view) override { return -1; }
    int32_t CreateDeclare(std::string_view, std::string_view, int32_t) override { return -1; }
    int32_t SaveNewDeclare(std::string_view, std::string_view) override { return -1; }
    int32_t MonthCheck(std::string_view, std::string_view) override { return -1; }
    void ShowProgress(bool) override {}
    void ShowMessage(const QString&) override {}
};

// The current and the agent's DZBSZH are the same text, so the dialog is drawn for an account that
// matches. Verification and confirmation answer no, and nothing is stored.
class TStillEditWorld : public IEditWSBSWorld {
public:
    std::string CurrentDZBSZH() override { return "310101000000001-01"; }
    std::string AgentKJYWRBM() override { return "91310101MA1FL0001X"; }
    std::string AgentDZBSZH() override { return "310101000000001-01"; }
    void SetAgentDZBSZH(std::string_view) override {}
    bool VerifyAgent() override { return false; }
    void ShowVerifyFailure() override {}
    void SetSHCAFlag() override {}
    void ShowMessage(const QString&) override {}
    bool Confirm(const QString&) override { return false; }
};

// Each dialog gets its own world because the first one is still alive when the second is built;
// changing Bims on a shared world would alter the answers under the first.
TEST(AdminDialogsScreensTest, AddDeclarationDataAndOnlineAccount) {
    TStillAddWorld plain;
    Tfrm_AddWSB without(plain, "201903");
    testsupport::SaveScreenshot(without, "adminview-add-wsb.png");
    TStillAddWorld bims;
    bims.Bims = true;
    Tfrm_AddWSB with(bims, "201903");
    testsupport::SaveScreenshot(with, "adminview-add-wsb-type.png");
    TStillEditWorld edit;
    TfrmEditWSBS account(edit);
    testsupport::SaveScreenshot(account, "adminview-edit-wsbs.png");
}

}  // namespace
}  // namespace adminview
