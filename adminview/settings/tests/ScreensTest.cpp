// Renders the earlier layout's settings pages into <build>/screens/adminview_settings_*.png
// (scripts/screens): the department page switched on and off, the application-mode page and the
// tax-office information page after an update.
#include <gtest/gtest.h>

#include <QTest>

#include "FakeAdminSettings.h"
#include "TaxInfoWorld.h"
#include "adminview/settings/f_TaxInfoMgr.h"
#include "adminview/settings/f_AppModeSet.h"
#include "adminview/settings/f_DeptSet.h"
#include "testing/Screenshot.h"
#include "viewlib/tests/QtTestApp.h"

namespace adminview::settings {
namespace {

using testing::TFakeAdminSettings;

TEST(AdminSettingsScreens, DeptPage) {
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
    f.UserValues["SysConfig|AppMode"] = "1";
    TfrmAppModeSet page(f.Env);
    page.resize(900, 560);
    page.SelectMode(false);
    testsupport::SaveScreenshot(page, "adminview_settings_appmode.png");
}

TEST(AdminSettingsScreens, TaxInfoPage) {
    testing::TTaxInfoWorld w;
    Tfrm_TaxInfoMgr page(w.F.Env);
    page.resize(900, 560);
    page.btnDownLoadClick();
    testsupport::SaveScreenshot(page, "adminview_settings_taxinfo.png");
}

}  // namespace
}  // namespace adminview::settings
