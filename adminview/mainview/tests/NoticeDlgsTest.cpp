// The certificate-expiry and lapsed-filing notices, driven as a user does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "adminview/mainview/NoticeDlgs.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/tests/QtTestApp.h"
#include "winapi/TempDir.h"

namespace adminview {
namespace {

QString T(const char* s) { return QString::fromUtf8(s); }

// Eight digits are split into year, month and day, so 20190531 becomes 2019年05月31日. Seven digits,
// or a letter O in place of a zero as in 2019O531, come back unchanged instead of being cut into a
// wrong date.
TEST(AdminNoticeDlgsTest, ExpiryDateWrittenInChinese) {
    struct TCase {
        const char* Date;
        const char* Text;
    } cases[] = {{"20190531", "2019年05月31日"}, {"2019053", "2019053"}, {"2019O531", "2019O531"}};
    for (const TCase& c : cases) EXPECT_EQ(ExpiryDateText(T(c.Date)), T(c.Text)) << c.Date;
}

// The ini text has no entry for the portal, so that link shows what an absent key gives: an empty
// string. A file that does not exist reads the same way.
TEST(AdminNoticeDlgsTest, VendorLinksComeFromTheConfiguration) {
    const std::filesystem::path folder = winapi::NewTempFolder("vendor");
    const std::filesystem::path file = folder / "SysConfig.ini";
    std::ofstream(file) << "[CAVendor]\nAssistantUrl=https://a.example/x.exe\nHotline=400-1\n";
    const TCAVendorLinks links = ReadCAVendorLinks(file);
    EXPECT_EQ(links.AssistantDownload.toStdString(), "https://a.example/x.exe");
    EXPECT_EQ(links.SelfServicePortal.toStdString(), "");
    EXPECT_EQ(links.Hotline.toStdString(), "400-1");
    EXPECT_EQ(ReadCAVendorLinks(folder / "missing.ini").Hotline.toStdString(), "");
    std::filesystem::remove_all(folder);
}

TEST(AdminNoticeDlgsTest, OverdueNoticeShowsTheDateAndClosesWithItsButton) {
    // The assistant gets an https address and the portal a javascript: one, so a single dialog
    // shows both outcomes.
    const TCAVendorLinks links{"https://ca.example/assistant.exe", "javascript:alert(1)",
                               "https://ca.example/windows", "400-000-0000"};
    Tfrm_SHCAOverdue dialog(T("20190531"), links);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.lblDate->text(), T("2019年05月31日"));
    EXPECT_EQ(dialog.windowTitle(), T("过期提醒"));
    // Only web addresses become links.
    EXPECT_TRUE(dialog.lblAssistant->text().contains("href"));
    EXPECT_FALSE(dialog.lblPortal->text().contains("href"));
    // The caption has to survive as plain text when its address is refused.
    EXPECT_TRUE(dialog.lblPortal->text().contains(T("证书自助服务门户")));
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // Accepted tells the button from the window's own close, which would end a QDialog as
    // Rejected.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(AdminNoticeDlgsTest, CancelHintClosesWithOK) {
    TFrmFBMBACancelHint dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), T("重要提醒"));
    // The texts of all labels are joined, so the check does not depend on which label carries the
    // sentence.
    QString all;
    for (auto* label : dialog.findChildren<QLabel*>()) all += label->text();
    EXPECT_TRUE(all.contains(T("“分部门申报功能”备案已失效"))) << all.toStdString();
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace adminview
