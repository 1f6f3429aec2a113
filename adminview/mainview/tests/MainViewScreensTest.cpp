// Renders the main window's period bar into <build>/screens/ (scripts/screens runs these): the
// three kinds' states and the open picker.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "FakeMainViewWorld.h"
#include "adminview/mainview/f_MainViewer.h"
#include "testing/Screenshot.h"
#include "viewlib/tests/QtTestApp.h"
#include "viewlib/views/FrmRQ.h"

namespace adminview {
namespace {

TEST(MainViewScreensTest, PeriodBarWithTheThreeKindsStates) {
    testworld::TFakeMainViewWorld world;
    world.Sys = {{"ShowXSG", "1"}, {"ShowTDHY", "1"}};
    world.TodayDate = QDate(2018, 10, 14);
    world.Declare("201809", "SB0603", 2, 3);
    world.Declare("201809", "SB0636", 2, 1);
    world.Declare("201809", "SB0611", 0, 0);
    Tfrm_MainViewer viewer(nullptr, &world);
    viewer.SetCompany("上海明远信息科技有限公司", "91310115MA1H7XQ25K");
    viewer.resize(1000, 320);
    testsupport::SaveScreenshot(viewer, "adminview-period-bar.png");
    QTest::mouseClick(viewer.findChild<QPushButton*>("dtSDYF"), Qt::LeftButton);
    ASSERT_TRUE(viewer.Picker()->Shown());
    testsupport::SaveScreenshot(viewer, "adminview-period-picker.png");
}

}  // namespace
}  // namespace adminview
