// The report program (scripts/run --report) on the clerk's own installation: a company registered
// through the wizard of the real host against the embedded demo tax server, with the login
// password the wizard sets and again with it switched off. The demo server's rules ask for the
// real-name login, so the client wants its login window either way, which the report program
// has none of: it says so and what to do, prints what needs no login, and ends with the status
// the README gives.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "DemoHost.h"
#include "RoadDialogs.h"
#include "SettingsRoad.h"
#include "buildpaths/BuildPaths.h"
#include "dbgate/DBService.h"
#include "host/InstallLayout.h"
#include "testing/ProgramRun.h"
#include "winapi/TempDir.h"

namespace host {
namespace {

namespace fs = std::filesystem;

const char* const ReportCompanyNumber = "91440300MA5G8QK21X";
// What the program prints and ends with when the installation asks for its login window.
constexpr int LoginWantedStatus = 2;
constexpr const char* LoginWantedLine =
    "登录企业 / Logged in: 无 / none: 本安装要求在登录窗口中登录（实名登录或登录密码），"
    "报告程序不能显示登录窗口；请用 scripts/run 启动客户端登录。 / The installation asks for its "
    "login window (real-name login or the login password), which the report program cannot "
    "show; start the client with scripts/run to log in.";

// The operator's login password switch as the installation's database holds it; -1 when unread.
int StoredPasswordSwitch(const fs::path& root) {
    auto db = dbgate::MakeDBService()->OpenSQLite("check", (root / DatabaseEntry).string());
    if (!db) return -1;
    auto query = db->NewQuery();
    if (!query->OpenSQL("SELECT SFQY FROM CZYXXB") || query->Eof()) return -1;
    return static_cast<int>(query->GetRecord()->Field(0)->AsInteger());
}

// The clerk switches the login password off in the settings centre's 登录密码设置, confirming
// with the password the wizard set.
void SwitchPasswordOffInTheCentre(qttest::TDemoHost& host) {
    qttest::ExpectSettingsChoice(host.Dialogs, "登录密码设置");
    std::string params;
    host.App().PlatformManager()->OpenFunction(0, "01010-01-09", params);
    QWidget* page = nullptr;
    ASSERT_TRUE(qttest::WaitFor([&] {
        page = host.Shown();
        return page && page->objectName() == "Tfrm_LogPwdMgr";
    })) << (host.Shown() ? host.Shown()->objectName().toStdString() : "");
    auto* box = qttest::Child<QCheckBox>(page, "chkLogPwd");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isChecked());
    host.Dialogs.Expect("Tfrm_CancelLogSet", [](QWidget* d) {
        qttest::TypeAndLeave(qttest::Child<QLineEdit>(d, "edtPwd"), QStringLiteral("abc12345"));
        qttest::Click(d, "btnSave");
    });
    host.Boxes.clear();
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(qttest::WaitFor([&] { return host.Dialogs.ExpectedLeft().empty(); }));
    EXPECT_EQ(host.Boxes, std::vector<std::string>{"登录密码验证功能已取消，请注意系统使用安全！"});
    EXPECT_FALSE(box->isChecked());
}

TEST(ReportOnWizardInstall, SaysTheLoginItCannotShowAndPrintsWhatNeedsNone) {
    qttest::TDemoHost host("", "report_");
    ASSERT_NO_FATAL_FAILURE(host.Register(ReportCompanyNumber));
    ASSERT_TRUE(qttest::WaitFor([&] { return host.Dialogs.ExpectedLeft().empty(); }, 3000));
    const fs::path userData = std::getenv("ULV_USER_DATA_DIR");
    const fs::path output = winapi::NewTempFolder("report-output");
    const winapi::TRemoveGuard guard{output};
    // The wizard's password page switched the login password on.
    ASSERT_EQ(StoredPasswordSwitch(host.Root()), 1);

    const struct {
        const char* Name;
        bool PasswordOff;
    } cases[] = {{"with the login password", false},
                 {"after the login password was switched off", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.PasswordOff) {
            ASSERT_NO_FATAL_FAILURE(SwitchPasswordOffInTheCentre(host));
            ASSERT_EQ(StoredPasswordSwitch(host.Root()), 0);
        }
        const testsupport::TProgramRun report = testsupport::RunOnInstallation(
            buildpaths::BuildPath(ULV_CLIENT_PROGRAM), host.Root(), userData, output);
        EXPECT_EQ(report.Status, LoginWantedStatus) << report.Errors;
        // Nothing on the error stream: the report says it all.
        EXPECT_EQ(report.Errors, "");
        ASSERT_GE(report.Lines.size(), 7u) << ::testing::PrintToString(report.Lines);
        EXPECT_EQ(report.Lines[0],
                  "安装目录 / Installation: " + host.Root().string() + " (已有 / reused)");
        EXPECT_EQ(report.Lines[1], "启动类型 / Start type: 1");
        EXPECT_TRUE(report.Lines[2].starts_with("数据库级别 / Database level: "))
            << report.Lines[2];
        EXPECT_TRUE(report.Lines[3].starts_with("子应用 / Sub-application: 03 "))
            << report.Lines[3];
        EXPECT_EQ(report.Lines[4], "登记企业 / Registered companies: 1");
        EXPECT_EQ(report.Lines[5], std::string("  ") + ReportCompanyNumber + " 演示企业" +
                                       std::string(ReportCompanyNumber).substr(14));
        EXPECT_EQ(report.Lines[6], LoginWantedLine);
        EXPECT_EQ(report.Lines.size(), 7u) << ::testing::PrintToString(report.Lines);
    }
}

}  // namespace
}  // namespace host
