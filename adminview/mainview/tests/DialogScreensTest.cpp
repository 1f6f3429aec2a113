// Renders the earlier layout's notices into <build>/screens/ (scripts/screens runs these).
#include <gtest/gtest.h>

#include "adminview/mainview/NoticeDlgs.h"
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

}  // namespace
}  // namespace adminview
