// Renders the settings pages and dialogs into <build>/screens/shellview_settings_*.png
// (scripts/screens): the security page with and without the password panel and during a lock,
// the mode page, the download page, the first setting of the declaration password in both
// region forms and the lapsed-filing notice.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "viewlib/settings/tests/FakeSettings.h"
#include "viewlib/settings/f_DeclareModeSet.h"
#include "viewlib/settings/f_DeclareSecuritySet.h"
#include "viewlib/settings/f_FrmSZSBMM.h"
#include "viewlib/settings/f_FrmSbmm.h"
#include "shellview/settings/f_ZXFJKCDownload.h"
#include "testing/Screenshot.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/panel/VornPanel.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::settings {
namespace {

using testing::TFakeSettings;

// Brings a settings page or dialog into a chosen state over a TFakeSettings in memory and saves
// the picture. The fake is filled before the page is built over its Env, and texts, clicks and
// timer ticks then finish the state. The pictures are the result; the one assertion guards the
// lock panel before the locked page is saved.
TEST(ScreensTest, SecurityPage) {
    TFakeSettings f;
    f.CheckSBMM = true;
    f.CryptType = "0011";
    f.UserValues[std::string(testing::TaxNumber) + "|cryptType"] = "0011";
    {
        // This page lives in its own block, so it is gone before the stored values change for the
        // second picture.
        Tfrm_DeclareSecuritySet page(f.Env);
        page.resize(900, 560);
        testsupport::SaveScreenshot(page, "shellview_settings_security_cert.png");
    }
    // The type stored for the taxpayer moves to 0006 while f.CryptType stays 0011; the page built
    // next opens with the password panel.
    f.UserValues[std::string(testing::TaxNumber) + "|cryptType"] = "0006";
    f.UserValues[std::string(testing::TaxNumber) + "|qzaqyz"] = "1";
    Tfrm_DeclareSecuritySet page(f.Env);
    page.resize(900, 560);
    page.show();
    page.edtYMM->setText("Old12345");
    page.edtXMM->setText("New12345");
    testsupport::SaveScreenshot(page, "shellview_settings_security_password.png");
}

TEST(ScreensTest, SecurityPageLocked) {
    TFakeSettings f;
    f.CryptType = "0006";
    f.UserValues[std::string(testing::TaxNumber) + "|cryptType"] = "0006";
    f.SFSZSBMM = true;
    f.ServerPassword = "Good1234";
    Tfrm_DeclareSecuritySet page(f.Env);
    page.resize(900, 560);
    page.show();
    // Five wrong old passwords use up the tries. The new password and its confirmation agree, so
    // the old one is what fails.
    for (int i = 0; i < 5; ++i) {
        page.edtYMM->setText("Wrong123");
        page.edtXMM->setText("Abc12345");
        page.edtQRMM->setText("Abc12345");
        page.btnSaveClick();
    }
    // Ticks are called directly instead of waiting: 300 seconds less 75 leaves 225 on the picture.
    for (int i = 0; i < 75; ++i) page.tmrSBMMTimer();
    ASSERT_TRUE(page.pnlTime->isVisible());
    testsupport::SaveScreenshot(page, "shellview_settings_security_locked.png");
}

TEST(ScreensTest, ModePage) {
    TFakeSettings f;
    f.Region = "3100";
    f.Agent->SetSBMS(1);
    Tfrm_DeclareModeSet page(f.Env);
    page.resize(900, 560);
    page.show();
    // The click lands 6 pixels from the left edge, not at the centre QTest would take by default.
    QTest::mouseClick(page.rbNetDeclare, Qt::LeftButton, {}, QPoint(6, page.rbNetDeclare->height() / 2));
    testsupport::SaveScreenshot(page, "shellview_settings_mode.png");
}

TEST(ScreensTest, DownloadPage) {
    TFakeSettings f;
    TFrm_ZXFJKCDownload page(f.Env);
    page.resize(900, 560);
    page.show();
    QTest::mouseClick(page.chkEnter, Qt::LeftButton, {}, QPoint(6, page.chkEnter->height() / 2));
    testsupport::SaveScreenshot(page, "shellview_settings_download.png");
}

TEST(ScreensTest, FirstPasswordDialog) {
    for (const char* region : {"4401", "3100"}) {
        TFakeSettings f;
        f.Region = region;
        // 4401 is drawn with the old password row and the plain hint, 3100 without the row and
        // with the rule hint.
        f.CheckSBMM = std::string(region) == "3100";
        TfrmSZSBMM dialog(f.Env);
        dialog.show();
        // The first password field stays empty so that its placeholder can be seen in the picture.
        dialog.edtSbmm2->setText("Abc12345");
        testsupport::SaveScreenshot(
            dialog, (std::string("shellview_settings_sbmm_") + region + ".png").c_str());
    }
}

TEST(ScreensTest, PasswordAtSealingDialog) {
    TFakeSettings f;
    f.UsePasswordType("Good#1234");
    TfrmSbmm dialog(f.Env);
    dialog.show();
    testsupport::SaveScreenshot(dialog, "shellview_settings_sbmm_token_empty.png");
    dialog.edtSbmm->setText("Abc12345");
    testsupport::SaveScreenshot(dialog, "shellview_settings_sbmm_token.png");
}

TEST(ScreensTest, CancelDepHint) {
    Tfrm_CancelDepHint dialog;
    testsupport::SaveScreenshot(dialog, "shellview_settings_cancel_dep_hint.png");
}

}  // namespace
}  // namespace shellview::settings
