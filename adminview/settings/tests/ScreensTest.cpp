// Renders the earlier layout's settings pages into <build>/screens/adminview_settings_*.png
// (scripts/screens): the department page switched on and off, the application-mode, payment-mode
// company information, tax clerk
// and login password pages and the dialog that switches the password off, and the tax-office
// information page after an update.
#include <gtest/gtest.h>

#include <QTest>

#include "FakeAdminSettings.h"
#include "TaxInfoWorld.h"
#include "adminview/settings/f_TaxInfoMgr.h"
#include "adminview/settings/f_DeclareSecuritySet.h"
#include "adminview/settings/f_FrmSZSBMM.h"
#include "adminview/settings/f_AppModeSet.h"
#include "adminview/settings/f_CompanyInfo.h"
#include "adminview/settings/f_DeptSet.h"
#include "adminview/settings/f_LogPwdMgr.h"
#include "adminview/settings/f_TaxDeclarerInfoMgr.h"
#include "testing/Screenshot.h"
#include "viewlib/settings/tests/FakeSettings.h"
#include "viewlib/tests/QtTestApp.h"

namespace adminview::settings {
namespace {

using testing::TFakeAdminSettings;

TEST(AdminSettingsScreens, DeptPage) {
    // Both pages share this fake. The first is destroyed before the agent changes, and a second is
    // built afterwards because nothing here asks an existing page to reload.
    TFakeAdminSettings f;
    {
        TFrmDeptSet page(f.Env);
        page.resize(900, 560);
        testsupport::SaveScreenshot(page, "adminview_settings_dept_off.png");
    }
    f.Agent->SetFBMSBSFQY(true);
    f.Agent->SetBMBH("101");
    f.Agent->SetBMMC("华东销售部");
    TFrmDeptSet page(f.Env);
    page.resize(900, 560);
    testsupport::SaveScreenshot(page, "adminview_settings_dept_on.png");
}

TEST(AdminSettingsScreens, AppModePage) {
    TFakeAdminSettings f;
    // Seeded before the page is built, under the joined section and key that the fake's ReadUser
    // looks up. SelectMode runs later, so the picture shows the page after a choice and not as it
    // was first loaded.
    f.UserValues["SysConfig|AppMode"] = "1";
    TfrmAppModeSet page(f.Env);
    page.resize(900, 560);
    page.SelectMode(false);
    testsupport::SaveScreenshot(page, "adminview_settings_appmode.png");
}

// The declaration pages and dialog over the shared settings in memory.
struct TDeclareScreens {
    // Only the TSettingsEnv part is assigned; the callbacks that TAdminSettingsEnv adds keep their
    // defaults. The tests change F after this copy, so they count on the copied callbacks reading
    // F when called. F has to be declared before Env, since it must outlive the callbacks that
    // refer to it.
    TDeclareScreens() { static_cast<shellview::settings::TSettingsEnv&>(Env) = F.Env; }
    shellview::settings::testing::TFakeSettings F;
    TAdminSettingsEnv Env;
};

TEST(AdminSettingsScreens, DeclareSecurityPage) {
    TDeclareScreens s;
    s.F.CryptType = "0006";
    s.F.CheckSBMM = true;
    {
        Tfrm_DeclareSecuritySet page(s.Env);
        page.resize(900, 560);
        page.show();
        testsupport::SaveScreenshot(page, "adminview_settings_security.png");
    }
    // Locked: the wait kept from a page left a minute ago.
    s.F.ServerHasPassword = true;
    // The five rounds below enter Wrong123 in edtYMM, which differs from this password, while the
    // two other fields agree with each other.
    s.F.ServerPassword = "Good1234";
    s.F.SFSZSBMM = true;
    Tfrm_DeclareSecuritySet page(s.Env);
    page.resize(900, 560);
    page.show();
    // The fields are filled again in each round, so a save does not depend on what the one before
    // left in them.
    for (int i = 0; i < 5; ++i) {
        page.edtYMM->setText(QStringLiteral("Wrong123"));
        page.edtXMM->setText(QStringLiteral("Abc12345"));
        page.edtQRMM->setText(QStringLiteral("Abc12345"));
        QTest::mouseClick(page.btnSave, Qt::LeftButton);
    }
    page.chkShowSBMM->setChecked(true);
    testsupport::SaveScreenshot(page, "adminview_settings_security_locked.png");
}

TEST(AdminSettingsScreens, DeclareModePage) {
    TDeclareScreens s;
    // Region and agent are set before the page is built, so whatever it reads at creation already
    // has these values.
    s.F.Region = "3100";
    s.F.Agent->SetSBMS(1);
    Tfrm_DeclareModeSet page(s.Env);
    page.resize(900, 560);
    page.show();
    testsupport::SaveScreenshot(page, "adminview_settings_mode.png");
}

TEST(AdminSettingsScreens, SbmmDialog) {
    TDeclareScreens s;
    s.F.CheckSBMM = true;
    // Region is not set for this first dialog, so the picture named 4401 rests on the default in
    // TFakeSettings. A changed default would change the picture but not its name.
    TfrmSZSBMM dialog(s.Env);
    dialog.show();
    testsupport::SaveScreenshot(dialog, "adminview_settings_sbmm_4401.png");
    s.F.Region = "4403";
    // A second dialog is built after the region changes, because the first was created under the
    // earlier one.
    TfrmSZSBMM other(s.Env);
    other.show();
    other.edtSbmm1->setText(QStringLiteral("Abc12345"));
    other.chkShowSBMM->setChecked(true);
    testsupport::SaveScreenshot(other, "adminview_settings_sbmm_4403.png");
}

TEST(AdminSettingsScreens, PayTaxModePage) {
    TFakeAdminSettings f;
    Tfrm_PayTaxModelSet page(f.Env);
    page.resize(900, 560);
    // The page is never shown by this test, so FormShow is called by hand. It comes before the
    // click handler, which then works on a page that is already filled.
    page.FormShow();
    page.rbYHDClick();
    testsupport::SaveScreenshot(page, "adminview_settings_paytaxmode.png");
}

TEST(AdminSettingsScreens, CompanyInfoPage) {
    TFakeAdminSettings f;
    f.Agent->SetZGSWJGMC("国家税务总局上海市浦东新区税务局");
    f.Agent->SetCWFZR("周海燕");
    f.Agent->SetFRDB("陈立新");
    f.Agent->SetHYMC("通用设备制造业");
    f.Agent->SetJJLXMC("有限责任公司");
    f.Agent->SetLXDZ("上海市浦东新区张江路88号");
    f.Agent->SetYZBM("201203");
    f.Agent->SetLXDH("021-55501234");
    f.Agent->SetDZXX("hr@chengchuan.cn");
    f.Agent->SetSFSS(true);
    f.Agent->SetGSGBZE(rtl::Currency::FromDouble(50000000));
    Tfrm_CompanyInfo page(f.Env);
    page.resize(900, 720);
    // The agent's fields must be set before this call; the test asks for the load itself and does
    // not rely on the page being shown.
    page.LoadCompany();
    testsupport::SaveScreenshot(page, "adminview_settings_companyinfo.png");
}

TEST(AdminSettingsScreens, TaxClerkPage) {
    TFakeAdminSettings f;
    Tfrm_TaxDeclarerInfoMgr page(f.Env);
    page.resize(900, 560);
    // The fake returns no operator manager, so the fields start empty and the picture needs typed
    // text.
    page.edtName->setText(QStringLiteral("周海燕"));
    page.edtMobilePhone->setText(QStringLiteral("13900218888"));
    page.edtAddress->setText(QStringLiteral("上海市浦东新区张江路88号"));
    testsupport::SaveScreenshot(page, "adminview_settings_taxclerk.png");
}

TEST(AdminSettingsScreens, LogPwdPageAndCancelDialog) {
    TFakeAdminSettings f;
    Tfrm_LogPwdMgr page(f.Env);
    page.resize(900, 560);
    testsupport::SaveScreenshot(page, "adminview_settings_logpwd.png");
    // No parent is passed, so the test owns the dialog and deletes it after the picture is taken.
    auto* dialog = new Tfrm_CancelLogSet(f.Env);
    testsupport::SaveScreenshot(*dialog, "adminview_settings_cancellog.png");
    delete dialog;
}

TEST(AdminSettingsScreens, TaxInfoPage) {
    testing::TTaxInfoWorld w;
    Tfrm_TaxInfoMgr page(w.F.Env);
    page.resize(900, 560);
    // The world accepts a refresh by default, since Refused is empty. The handler is called
    // directly, and the picture shows the grid as it stands after that accepted update.
    page.btnDownLoadClick();
    testsupport::SaveScreenshot(page, "adminview_settings_taxinfo.png");
}

}  // namespace
}  // namespace adminview::settings
