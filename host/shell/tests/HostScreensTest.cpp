// Renders the host's windows offscreen into <build>/screens/ (scripts/screens runs these).
#include <gtest/gtest.h>

#include "QtShellApp.h"
#include "LoggedInHost.h"

#include <QLineEdit>
#include <filesystem>

#include "../MainFrame.h"
#include "../NetConfig.h"
#include "../Splash.h"
#include "testing/FixtureInstall.h"
#include "testing/Screenshot.h"

namespace host {
namespace {

using testsupport::SaveScreenshot;

TEST(HostScreensTest, Frame) {
    THostWindows windows;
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
    dialog.findChild<QLineEdit*>("ServerUrl")->setText("tax.example");
    dialog.Save();
    SaveScreenshot(dialog, "network-dialog.png");
}

// The logged-in host with "综合所得申报" opened: the withholding main view in the page container.
TEST(HostScreensTest, WithholdingMainView) {
    qttest::TLoggedInHost host;
    ASSERT_EQ(host.StartCode, -1);
    host.App().Frame().SetCaption("UlvKHD — " + std::string(DefaultCompanyName));
    std::string params;
    ASSERT_TRUE(host.App().PlatformManager()->OpenFunction(0, "M9101-02-01-00-00", params));
    SaveScreenshot(host.App().Frame(), "frame-withholding.png");
}

}  // namespace
}  // namespace host
