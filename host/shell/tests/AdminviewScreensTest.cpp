// Renders the host after the switch to the earlier layout into <build>/screens/ (scripts/screens
// runs these): the frame with adminview's main window and with its tax-office information page.
#include <gtest/gtest.h>

#include "QtShellApp.h"
#include "LoggedInHost.h"
#include "RoadDialogs.h"
#include "SettingsRoad.h"

#include "../FunctionTable.h"
#include "host/install/DefaultInstall.h"
#include "testing/Screenshot.h"

namespace host {
namespace {

TEST(AdminviewScreensTest, EarlierLayoutMainWindow) {
    qttest::TLoggedInHost host;
    ASSERT_EQ(host.StartCode, -1);
    // True only means the switch was accepted: it runs later from the event loop, so the test has
    // to wait for the window below.
    ASSERT_TRUE(host.App().PlatformManager()->SwitchSubApp(EarlierLayoutCode, DefaultCompanyCode));
    // Shown() is tested for null before its name is read, as the condition may run while no view
    // is shown. The wait allows 20 seconds.
    ASSERT_TRUE(qttest::WaitFor(
        [&] { return host.Shown() && host.Shown()->objectName() == "Tfrm_MainViewer"; }, 20000));
    host.App().Frame().SetCaption("UlvKHD — " + std::string(DefaultCompanyName));
    // The first picture takes the whole frame, the second only the view shown in it.
    testsupport::SaveScreenshot(host.App().Frame(), "adminview-frame-main.png");
    testsupport::SaveScreenshot(*host.Shown(), "adminview-main-window.png");
}

TEST(AdminviewScreensTest, EarlierLayoutTaxInfoPage) {
    qttest::TLoggedInHost host;
    ASSERT_EQ(host.StartCode, -1);
    ASSERT_TRUE(host.App().PlatformManager()->SwitchSubApp(EarlierLayoutCode, DefaultCompanyCode));
    ASSERT_TRUE(qttest::WaitFor(
        [&] { return host.Shown() && host.Shown()->objectName() == "Tfrm_MainViewer"; }, 20000));
    qttest::TDialogWatch watch("adminview-");
    // The choice is registered before the settings centre opens, so the watch can answer the
    // dialog when it appears.
    qttest::ExpectSettingsChoice(watch, "税务信息");
    std::string params;
    // The result is not checked here; the wait for the tax information window decides whether the
    // page opened.
    host.App().PlatformManager()->OpenFunction(0, SettingsCentreCode, params);
    ASSERT_TRUE(qttest::WaitFor(
        [&] { return host.Shown() && host.Shown()->objectName() == "Tfrm_TaxInfoMgr"; }));
    host.App().Frame().SetCaption("UlvKHD — " + std::string(DefaultCompanyName));
    testsupport::SaveScreenshot(host.App().Frame(), "adminview-frame-taxinfo.png");
}

}  // namespace
}  // namespace host
