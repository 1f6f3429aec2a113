// Renders the host after the switch to the earlier layout into <build>/screens/ (scripts/screens
// runs these): the frame with adminview's main window.
#include <gtest/gtest.h>

#include "QtShellApp.h"
#include "LoggedInHost.h"
#include "RoadDialogs.h"

#include "host/install/DefaultInstall.h"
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

}  // namespace
}  // namespace host
