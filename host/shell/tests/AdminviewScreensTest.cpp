// Renders the host after the switch to the earlier layout into <build>/screens/ (scripts/screens
// runs these): the frame with adminview's main window.
#include <gtest/gtest.h>

#include "QtShellApp.h"
#include "LoggedInHost.h"
#include "RoadDialogs.h"

#include <QPushButton>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "../HostUIService.h"
#include "dbgate/DBService.h"
#include "dbgate/IDBCommand.h"
#include "host/install/DefaultInstall.h"
#include "rtl/IniFile.h"
#include "testing/Screenshot.h"

namespace host {
namespace {

TEST(AdminviewScreensTest, EarlierLayoutMainWindow) {
    qttest::TLoggedInHost host;
    ASSERT_EQ(host.StartCode, -1);
    ASSERT_TRUE(host.App().PlatformManager()->SwitchSubApp(EarlierLayoutCode, DefaultCompanyCode));
    ASSERT_TRUE(qttest::WaitFor(
        [&] { return host.Shown() && host.Shown()->objectName() == "Tfrm_MainViewer"; }, 20000));
    host.App().Frame().SetCaption("UlvKHD — " + std::string(DefaultCompanyName));
    testsupport::SaveScreenshot(host.App().Frame(), "adminview-frame-main.png");
    testsupport::SaveScreenshot(*host.Shown(), "adminview-main-window.png");
}

// The main window's period bar with a declaration of each kind in the month the layout holds,
// shown again after the data changed; then the feedback result as the host shows it when there is
// tax to pay.
TEST(AdminviewScreensTest, PeriodBarAndFeedbackResult) {
    qttest::TLoggedInHost host;
    ASSERT_EQ(host.StartCode, -1);
    ASSERT_TRUE(host.App().PlatformManager()->SwitchSubApp(EarlierLayoutCode, DefaultCompanyCode));
    ASSERT_TRUE(qttest::WaitFor(
        [&] { return host.Shown() && host.Shown()->objectName() == "Tfrm_MainViewer"; }, 20000));
    QWidget* viewer = host.Shown();
    auto* month = viewer->findChild<QPushButton*>("dtSDYF");
    ASSERT_NE(month, nullptr);
    ASSERT_TRUE(month->isVisible());
    const QString sdyf = QString(month->text()).remove("年").remove("月");

    const std::filesystem::path layout = host.Root() / EarlierLayoutEntry;
    rtl::TIniFile config((layout / "SysConfig.ini").string());
    config.WriteString("SysConfig", "ShowXSG", "1");
    config.WriteString("SysConfig", "ShowTDHY", "1");
    config.UpdateFile();
    {
        auto db = dbgate::MakeDBService()->OpenSQLite("Probe", (layout / "Data/ZEDUR.db").string());
        ASSERT_TRUE(db);
        const std::string rows[] = {"'SB0603', 2, 3", "'SB0636', 2, 1", "'SB0611', 0, 0"};
        for (const std::string& row : rows) {
            auto command = db->NewCommand();
            ASSERT_TRUE(command->ExecuteSQL(
                "INSERT INTO SBZB (KJYWRID, SDYF, BBLX, SBBZ, CLZT) SELECT KJYWRID, '" +
                sdyf.toStdString() + "', " + row + " FROM KJYWRXX"))
                << command->GetLastError();
            ASSERT_TRUE(command->ExecuteSQL(
                "INSERT INTO SBCB (SBID, SDXM) SELECT max(SBID), '0101' FROM SBZB"));
        }
    }
    viewer->hide();
    viewer->show();
    EXPECT_EQ(viewer->findChild<QWidget*>("lblStateSB0603")->property("text").toString(),
              "扣缴所得税报告表：已报送");
    EXPECT_EQ(viewer->findChild<QWidget*>("lblStateSB0636")->property("text").toString(),
              "限售股转让所得报告表：处理中");
    testsupport::SaveScreenshot(*viewer, "adminview-main-period-bar.png");

    const std::filesystem::path result = host.Root() / "feedback.txt";
    std::ofstream(result) << "所得月份：" << sdyf.toStdString()
                          << "\n扣缴所得税报告表：申报成功\n应补（退）税额：      12,345.60\n"
                             "限售股转让所得报告表：申报成功\n应补（退）税额：           0.00\n";
    qttest::TDialogWatch watch("adminview-feedback-");
    watch.Expect("网络反馈结果", [](QWidget* w) {
        for (auto* button : w->findChildren<QPushButton*>())
            if (button->text() == "取消") button->click();
    });
    THostUIService ui([](const std::string&) {});
    EXPECT_EQ(ui.ShowResultWindow(result.string(), "立即缴款;取消", "网络反馈结果"), 2);
    EXPECT_TRUE(watch.ExpectedLeft().empty());
}

}  // namespace
}  // namespace host
