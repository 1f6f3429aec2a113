// The main window's period bar driven through its widgets as a user does: the date button opens
// the picker, a month click chooses the month, the current-month link goes back.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "FakeMainViewWorld.h"
#include "adminview/mainview/f_MainViewer.h"
#include "viewlib/controls/ImageButton.h"
#include "viewlib/tests/QtTestApp.h"
#include "viewlib/views/FrmRQ.h"

namespace adminview {
namespace {

class MainViewerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        World.Sys["ShowTDHY"] = "1";
        World.Declare("201809", "SB0603", 2, 3);
        World.Declare("201809", "SB0611", 2, 1);
        World.Declare("201805", "SB0603", 0, 0);
        Viewer.resize(900, 400);
        Viewer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Viewer));
        Date = Viewer.findChild<QPushButton*>("dtSDYF");
        ASSERT_NE(Date, nullptr);
    }
    QString State(const char* kind) {
        auto* label = Viewer.findChild<QLabel*>(QString("lblState%1").arg(kind));
        return label && label->isVisible() ? label->text() : QString("<hidden>");
    }
    void OpenPicker() {
        QTest::mouseClick(Date, Qt::LeftButton);
        ASSERT_TRUE(Viewer.Picker()->Shown());
    }

    testworld::TFakeMainViewWorld World;
    Tfrm_MainViewer Viewer{nullptr, &World};
    QPushButton* Date = nullptr;
};

TEST_F(MainViewerWindowTest, ShowsTheLayoutsMonthAndTheStateOfEachShownKind) {
    EXPECT_TRUE(Date->isVisible());
    EXPECT_EQ(Date->text(), "2018年09月");
    EXPECT_EQ(State("SB0603"), "扣缴所得税报告表：已报送");
    EXPECT_EQ(State("SB0636"), "<hidden>");
    EXPECT_EQ(State("SB0611"), "特定行业工资薪金报告表：处理中");
}

TEST_F(MainViewerWindowTest, AMonthClickInThePickerChoosesTheMonth) {
    OpenPicker();
    QTest::mouseClick(Viewer.Picker()->MonthLabel(5), Qt::LeftButton);
    EXPECT_EQ(Date->text(), "2018年05月");
    EXPECT_FALSE(Viewer.Picker()->Shown());
    EXPECT_EQ(World.Info->CurrentSDYF(), "201805");
    EXPECT_EQ(State("SB0603"), "扣缴所得税报告表：未报送");
    EXPECT_EQ(State("SB0611"), "特定行业工资薪金报告表：未报送");
    QCoreApplication::processEvents();
    EXPECT_EQ(Viewer.CountRefreshes(), 1);

    // The link to the current month goes back to the month before today.
    OpenPicker();
    QTest::mouseClick(Viewer.Picker()->lblDQSJ, Qt::LeftButton);
    EXPECT_EQ(Date->text(), "2018年09月");
    EXPECT_FALSE(Viewer.Picker()->Shown());
}

// A month without a declaration opens the add dialog: the picker is gone from the page before
// the dialog opens, not left drawn under it until the dialog is done.
TEST_F(MainViewerWindowTest, TheAddDialogOfAChosenMonthOpensWithThePickerClosed) {
    int opened = 0;
    World.OnAddDialog = [&] {
        ++opened;
        auto* panel = Viewer.findChild<QWidget*>("pnlSDYFSelect");
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->isVisible()) << "the picker is closed before the dialog opens";
        EXPECT_FALSE(Viewer.Picker()->Shown());
    };
    OpenPicker();
    ASSERT_TRUE(Viewer.findChild<QWidget*>("pnlSDYFSelect")->isVisible());
    QTest::mouseClick(Viewer.Picker()->MonthLabel(3), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(World.AddDialogs, std::vector<std::string>{"201803"});
    EXPECT_EQ(Date->text(), "2018年03月");
    EXPECT_FALSE(Viewer.Picker()->Shown());
}

TEST_F(MainViewerWindowTest, AMonthBelowTheMinimumIsRefusedWithItsMessage) {
    World.Sys["XTZXKYYF"] = "201801";
    OpenPicker();
    QTest::mouseClick(Viewer.Picker()->btnPagePre, Qt::LeftButton);
    EXPECT_EQ(Viewer.Picker()->lblNF->text(), "2017");
    QTest::mouseClick(Viewer.Picker()->MonthLabel(12), Qt::LeftButton);
    EXPECT_EQ(World.Messages,
              std::vector<std::string>{"您选择的所得月份[2017年12月]小于系统最小可用月份，请重新选择。"});
    EXPECT_EQ(Date->text(), "2018年09月");
    EXPECT_EQ(World.Info->CurrentSDYF(), "201809");
    QCoreApplication::processEvents();
    EXPECT_EQ(Viewer.CountRefreshes(), 0);
}

// A month from 2019 on is declared in the current layout's store: this layout shows no state of
// its own for it (it said 未报送 of a month declared there), and the states of its own months
// again once one is chosen.
TEST(MainViewerMonthTest, AMonthOfTheCurrentLayoutShowsNoStateOfThisLayouts) {
    testworld::TFakeMainViewWorld world;
    world.SystemMonthText = "202612";
    world.TodayDate = QDate(2026, 12, 18);
    world.SetCurrentSDYF("202611");
    world.Declare("202611", "SB0603", 0, 0);
    world.Declare("201809", "SB0603", 2, 3);
    Tfrm_MainViewer viewer{nullptr, &world};
    viewer.resize(900, 400);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    auto* date = viewer.findChild<QPushButton*>("dtSDYF");
    ASSERT_NE(date, nullptr);
    ASSERT_EQ(date->text(), "2026年11月");
    auto* state = viewer.findChild<QLabel*>("lblStateSB0603");
    ASSERT_NE(state, nullptr);
    EXPECT_FALSE(state->isVisible()) << state->text().toStdString();

    QTest::mouseClick(date, Qt::LeftButton);
    ASSERT_TRUE(viewer.Picker()->Shown());
    while (viewer.Picker()->lblNF->text() != "2018")
        QTest::mouseClick(viewer.Picker()->btnPagePre, Qt::LeftButton);
    QTest::mouseClick(viewer.Picker()->MonthLabel(9), Qt::LeftButton);
    ASSERT_EQ(date->text(), "2018年09月");
    EXPECT_TRUE(state->isVisible());
    EXPECT_EQ(state->text(), "扣缴所得税报告表：已报送");
}

}  // namespace
}  // namespace adminview
