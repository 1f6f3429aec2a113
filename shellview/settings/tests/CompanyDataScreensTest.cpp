// Renders the company-data pages into <build>/screens/shellview_settings_*.png (scripts/screens):
// the tax-office information after a download, the tax clerk, the login password in both
// layouts with the cancel dialog, the payment mode and the company information.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "CompanyData.h"
#include "shellview/settings/f_CompanyInfo.h"
#include "shellview/settings/f_LogPwdMgr.h"
#include "shellview/settings/f_TaxDeclarerInfoMgr.h"
#include "shellview/settings/f_TaxInfoMgr.h"
#include "testing/Screenshot.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::settings {
namespace {

using testing::TCompanyData;

TEST(CompanyDataScreens, TaxInfoAfterDownload) {
    TCompanyData d;
    // An older time than the one the refresh brings, so the picture shows two different times in
    // each row.
    d.F.Agent->SetGXSJ(rtl::EncodeDateTime(2026, 12, 1, 8, 0, 0));
    Tfrm_TaxInfoMgr page(d.F.Env);
    page.resize(900, 560);
    page.show();
    page.btnDownLoadClick();
    testsupport::SaveScreenshot(page, "shellview_settings_taxinfo.png");
}

TEST(CompanyDataScreens, TaxClerk) {
    TCompanyData d;
    d.StoreClerk("欧阳明远");
    // Changed on the manager's record after the clerk was stored and not saved. It is set before
    // the page is built so that the page can show a landline, which StoreClerk leaves empty.
    d.Op->SetGDDH("020-87654321");
    Tfrm_TaxDeclarerInfoMgr page(d.F.Env);
    page.resize(900, 560);
    page.show();
    testsupport::SaveScreenshot(page, "shellview_settings_taxclerk.png");
}

TEST(CompanyDataScreens, LoginPasswordLayouts) {
    {
        // The first layout needs a database without a password, so this block has its own data and
        // frees page and data before the second layout gets a new set.
        TCompanyData d;
        Tfrm_LogPwdMgr page(d.F.Env);
        page.resize(900, 560);
        page.show();
        testsupport::SaveScreenshot(page, "shellview_settings_logpwd_first.png");
    }
    TCompanyData d;
    // With a stored password that is switched on, the page comes up with the row for the old
    // password, which is filled in below.
    d.StorePassword("Abc12345");
    Tfrm_LogPwdMgr page(d.F.Env);
    page.resize(900, 560);
    page.show();
    page.edtYMM->setText("Abc12345");
    testsupport::SaveScreenshot(page, "shellview_settings_logpwd_change.png");
    Tfrm_CancelLogSet dialog(d.F.Env);
    // show is used instead of ShowModal: a modal loop would wait for a click and the picture would
    // never be taken.
    dialog.show();
    // Half a password is enough, because the dialog is only drawn here and never confirmed.
    dialog.edtPwd->setText("Abc1");
    testsupport::SaveScreenshot(dialog, "shellview_settings_logpwd_cancel.png");
}

TEST(CompanyDataScreens, PayModeAndCompany) {
    TCompanyData d;
    {
        // The page is closed before the agent's data is filled in for the second page. The click
        // handler is called directly to draw the page with the other payment mode chosen.
        Tfrm_PayTaxModelSet page(d.F.Env);
        page.resize(900, 600);
        page.show();
        page.rbYHDClick();
        testsupport::SaveScreenshot(page, "shellview_settings_paymode.png");
    }
    // A long company name shows whether the text still fits the 360 pixel field.
    d.F.Agent->SetKJYWRMC("广州市明远信息科技股份有限公司第一分公司");
    d.F.Agent->SetZGSWJGMC("国家税务总局广州市天河区税务局");
    d.F.Agent->SetCWFZR("李娜");
    d.F.Agent->SetFRDB("王小明");
    d.F.Agent->SetHYMC("软件和信息技术服务业");
    d.F.Agent->SetJJLXMC("有限责任公司");
    d.F.Agent->SetLXDZ("广州市天河区体育西路1号");
    d.F.Agent->SetYZBM("510620");
    d.F.Agent->SetGSGBZE(rtl::Currency::FromDouble(1234567.5));
    // The value 1 makes the department row and the save button appear; without it the number set
    // next would not be in the picture.
    d.F.Agent->SetFBMSBBABZ(1);
    d.F.Agent->SetBMBH("101");
    Tfrm_CompanyInfo page(d.F.Env);
    page.resize(900, 640);
    page.show();
    testsupport::SaveScreenshot(page, "shellview_settings_company.png");
}

}  // namespace
}  // namespace shellview::settings
