// Renders the host's windows offscreen into <build>/screens/ (scripts/screens runs these).
#include <gtest/gtest.h>

#include "QtShellApp.h"
#include "LoggedInHost.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "../MainFrame.h"
#include "../NetConfig.h"
#include "../Splash.h"
#include "testing/FixtureInstall.h"
#include "testing/Screenshot.h"
#include "rtl/IniFile.h"
#include "../ShellPlatformManager.h"
#include "../FunctionTable.h"
#include "../HostUIService.h"
#include "winapi/TempDir.h"

namespace host {
namespace {

using testsupport::SaveScreenshot;

TEST(HostScreensTest, Frame) {
    THostWindows windows;
    // No handlers are passed and no host application runs, so the picture depends only on the
    // caption and the three entries set below.
    TMainFrame frame(windows, {});
    frame.SetCaption("UlvKHD — 演示企业");
    frame.SetNavigation({{"M9300-02-01-00-00", "人员信息采集"},
                         {"M9101-02-01-00-00", "综合所得申报"},
                         {"01010-01-09", "系统设置"}});
    SaveScreenshot(frame, "frame.png");
}

TEST(HostScreensTest, Splash) {
    TSplash splash;
    splash.SetStatus("正在初始化，请稍后...");
    SaveScreenshot(splash, "splash.png");
}

TEST(HostScreensTest, NetworkDialog) {
    testsupport::TFixtureInstall install;
    std::filesystem::create_directories(install.Root() / "Common");
    TNetConfigDialog dialog(install.Root());
    // The address has no scheme, so Save refuses it and sets the dialog's error text; the picture
    // is therefore of the dialog after a refused save, and the result is left unchecked.
    dialog.findChild<QLineEdit*>("ServerUrl")->setText("tax.example");
    dialog.Save();
    SaveScreenshot(dialog, "network-dialog.png");
}

// The logged-in host with "综合所得申报" opened: the withholding main view in the page container.
TEST(HostScreensTest, WithholdingMainView) {
    qttest::TLoggedInHost host;
    // A start code of -1 means the host started and runs on; 0 or above is an exit code, and there
    // would be no logged-in frame to draw.
    ASSERT_EQ(host.StartCode, -1);
    host.App().Frame().SetCaption("UlvKHD — " + std::string(DefaultCompanyName));
    std::string params;
    // The function table maps this code to view 06-01-00-00 of the withholding plug-in. A refusal
    // returns false and leaves its reason in params under ExecuteMsg.
    ASSERT_TRUE(host.App().PlatformManager()->OpenFunction(0, "M9101-02-01-00-00", params));
    SaveScreenshot(host.App().Frame(), "frame-withholding.png");
}

// Multi-company mode: the frame's 系统 menu opened, then 多企业管理 clicked, showing the company
// manager over the logged-in host.
TEST(HostScreensTest, CompanyManagerFromTheFrameMenu) {
    qttest::TLoggedInHost host;
    ASSERT_EQ(host.StartCode, -1);
    auto* manager = host.App().PlatformManager();
    {
        // AppMode "2" is multi-company mode. It has to be in the file before the menu is opened,
        // because the menu decides at each opening whether to offer the company manager; the
        // running host needs no restart.
        rtl::TIniFile ini(manager->GetSubAppUserConfigFile(manager->GetCurrentSubAppCode()));
        ini.WriteString("SysConfig", "AppMode", "2");
        ini.UpdateFile();
    }
    QMainWindow& frame = host.App().Frame();
    QMenu* menu = frame.findChild<QMenu*>("FrameActions");
    ASSERT_NE(menu, nullptr);
    QMenuBar* bar = frame.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
    SaveScreenshot(*menu, "frame-menu.png");
    QAction* manage = menu->findChild<QAction*>("ShowMutilCompanyViewer");
    ASSERT_NE(manage, nullptr);
    bool shown = false;
    QObject guard;
    // The click that opens the manager returns only once that modal dialog has closed, so the shot
    // is armed beforehand and runs inside the dialog's own event loop. It looks again every 30 ms
    // until the window is visible. The timers are bound to guard, so none can fire after the test
    // has ended and call a destroyed function.
    std::function<void()> shoot = [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != "TFrmCompanyMgrView" || !w->isVisible()) continue;
            shown = true;
            SaveScreenshot(*w, "host_company_manager.png");
            // Rejecting ends the modal loop and lets the click below return; the return after it
            // stops the polling.
            static_cast<QDialog*>(w)->reject();
            return;
        }
        QTimer::singleShot(30, &guard, shoot);
    };
    QTimer::singleShot(30, &guard, shoot);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(manage).center());
    EXPECT_TRUE(shown);
}

// The home page after login, with the navigation's way back to it and to 系统设置.
TEST(HostScreensTest, HomePageAfterLogin) {
    qttest::TLoggedInHost host;
    ASSERT_EQ(host.StartCode, -1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return host.Shown() && host.Shown()->objectName() == "Tfrm_UlvHomePage"; }, 5000));
    EXPECT_TRUE(host.App().Frame().MenuVisible(SettingsCentreCode));
    SaveScreenshot(host.App().Frame(), "host_home_after_login.png");
}

// The host's open dialog for a workbook over a folder of both kinds of workbook and a text file.
TEST(HostScreensTest, OpenDialogListsTheWorkbooks) {
    winapi::TRemoveGuard folder{winapi::NewTempFolder("screens")};
    for (const char* name : {"工资表.xls", "工资表.xlsx", "说明.txt"})
        std::ofstream(folder.Path() / name) << "x";
    ASSERT_TRUE(InstallChineseQtTexts());
    THostUIService ui{[](const std::string&) {}};
    int listed = 0;
    QObject guard;
    std::function<void()> shoot = [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* list = dialog ? dialog->findChild<QListView*>("listView") : nullptr;
        // The file dialog fills its list in the background, so the shot waits for two rows. Rows
        // are counted under the root index, which is the folder shown, not the top of the model.
        if (!list || list->model()->rowCount(list->rootIndex()) < 2) {
            QTimer::singleShot(30, &guard, shoot);
            return;
        }
        listed = list->model()->rowCount(list->rootIndex());
        SaveScreenshot(*dialog, "host_open_dialog_workbooks.png");
        dialog->reject();
    };
    QTimer::singleShot(30, &guard, shoot);
    ui.SelectOpenFile("导入Excel文件", "Excel文件|*.xls;*.xlsx", folder.Path().string());
    // Of the three files the filter passes 工资表.xls and 工资表.xlsx and hides 说明.txt, which leaves 2.
    EXPECT_EQ(listed, 2);
}

}  // namespace
}  // namespace host
