/*
 * Checks the step bar of the withholding main view: the functions that turn stored states into
 * step looks, the button that draws them, and the view that joins both. Schedule and declaration
 * states are reduced to a TStepStates, StepLook turns that into a style and an attention text for
 * each step, and the guide button places the texts. The view tests then follow showing, clicking,
 * the declaration period and the refresh message. They replace Today and States directly, so the
 * outcome depends neither on the calendar nor on stored data.
 */
#include <QTest>

#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "withholdview/calctax/f_FrmYKYJReportDeclare.h"
#include "withholdview/f_FrmYKYJMain.h"
#include "withholdview/f_GuideButton.h"
#include "withholdview/f_YKYJMainSteps.h"
#include "withholdview/tests/ViewTestEnv.h"

namespace withholdview {
namespace {

using testing::TViewTestEnv;

// States 2 and 4 let the search go on, and if it reaches the end the result is 4. The first other
// value, 0, 1 or 3, ends it with 3: {2, 3, 1, 1} asks two lists and leaves the last two alone.
TEST(MainSteps, ScheduleStateAsksUntilTheFirstListThatNeedsWork) {
    struct {
        std::vector<int> States;
        int Expected, Asked;
    } cases[] = {
        {{4, 4, 4, 4}, 4, 4}, {{2, 4, 2, 2}, 4, 4}, {{2, 3, 1, 1}, 3, 2},
        {{1, 2, 2, 2}, 3, 1}, {{2, 2, 2, 0}, 3, 4},
    };
    for (const auto& c : cases) {
        std::vector<std::function<int()>> lists;
        // The state is captured by value, since the loop variable is gone when ScheduleStateOf
        // calls the function.
        for (int s : c.States) lists.push_back([s] { return s; });
        int asked = 0;
        EXPECT_EQ(ScheduleStateOf(lists, &asked), c.Expected);
        EXPECT_EQ(asked, c.Asked);
    }
}

TEST(MainSteps, DeclareStateAndStepLooks) {
    // An SBFKBZ of 5 gives 1 whatever SBBZ holds. Otherwise the pair has to be 0 and 2; with 3 or
    // 4 in SBFKBZ an SBBZ of 2 no longer counts.
    struct {
        int SBFKBZ, SBBZ, Expected;
    } declare[] = {{5, 0, 1}, {5, 2, 1}, {0, 2, 1}, {0, 1, 0}, {3, 2, 0}, {4, 2, 0}};
    for (const auto& c : declare) EXPECT_EQ(DeclareStateOf(c.SBFKBZ, c.SBBZ), c.Expected);

    // Style 1 is the plain look and 0 the one with attention. In the first field 3 calls for
    // attention, while both 4 and 0 leave step 3 plain.
    const TStepStates none{4, 0, 0}, all{3, 1, 1};
    for (int step = 1; step <= 4; ++step) {
        EXPECT_EQ(StepLook(step, none).Style, 1);
        EXPECT_TRUE(StepLook(step, none).TextEx.isEmpty());
    }
    EXPECT_EQ(StepLook(1, all).Style, 1) << "step 1 never carries attention";
    EXPECT_EQ(StepLook(2, all).TextEx, QStringLiteral("(请重新计税)"));
    EXPECT_EQ(StepLook(3, all).TextEx, QStringLiteral("(有附表待完善)"));
    EXPECT_EQ(StepLook(4, all).TextEx, QStringLiteral("(请及时获取反馈)"));
    EXPECT_EQ(StepLook(4, all).Style, 0);
    EXPECT_EQ(StepLook(3, TStepStates{0, 0, 0}).Style, 1) << "not computed is no attention";
}

TEST(MainSteps, DeclarePeriodAndButtonWidth) {
    // The step opens once today's month is later than the period's month, and the day plays no
    // part. December 2025 is therefore open on 1 January 2026, across the change of year.
    const QDate today(2026, 12, 14);
    EXPECT_FALSE(DeclareStepOpen("202612", today));
    EXPECT_FALSE(DeclareStepOpen("202701", today));
    EXPECT_TRUE(DeclareStepOpen("202611", today));
    EXPECT_TRUE(DeclareStepOpen("202512", QDate(2026, 1, 1)));
    // (1000 - 20 - 20 - 102) / 4 is 214.5, cut to 214.
    EXPECT_EQ(StepButtonWidth(1000, 20, 20, 3 * 34), 214);
    // One pixel is left after the deductions, 143 - 142, and a quarter of it is cut to 0.
    EXPECT_EQ(StepButtonWidth(143, 20, 20, 102), 0);
}

TEST(GuideButton, StylesCopyOrKeepAndTextsFormOneCentredLine) {
    QWidget parent;
    TGuideButton b(&parent, "btnX");
    EXPECT_EQ(b.Text(), QStringLiteral("btnX")) << "the name is the first text";
    EXPECT_EQ(b.width(), 120);
    EXPECT_EQ(b.height(), 36);
    // Choosing a style copies its colours into the button, so a later SetColorNormal changes the
    // button's own copy. Index -1 copies nothing and leaves that change standing.
    b.SetGuideStyleIndex(0);
    EXPECT_EQ(b.ColorNormal(), QColor(0xEA, 0xF4, 0xFF));
    EXPECT_EQ(b.FontColorEx(), QColor(0xF8, 0x90, 0x4B));
    EXPECT_EQ(b.FontSize(), 12);
    EXPECT_EQ(b.FontSizeEx(), 10);
    EXPECT_EQ(b.FontName(), QStringLiteral("微软雅黑"));
    b.SetColorNormal(QColor(1, 2, 3));
    b.SetGuideStyleIndex(-1);
    EXPECT_EQ(b.ColorNormal(), QColor(1, 2, 3)) << "-1 keeps the colours";
    b.SetGuideStyleIndex(2);
    EXPECT_EQ(b.ColorDown(), QColor(0xF4, 0xF6, 0xF9));

    b.resize(300, 36);
    b.SetText(QStringLiteral("3 附表填写"));
    b.SetTextEx({});
    auto one = b.PlaceTexts();
    EXPECT_EQ(one.X, (300 - one.W1) / 2);
    EXPECT_EQ(one.W2, 0);
    b.SetTextEx(QStringLiteral("(有附表待完善)"));
    auto both = b.PlaceTexts();
    EXPECT_GT(both.W2, 0);
    // Both texts are centred as one block, so adding the second moves the first to the left. X2
    // follows with no gap.
    EXPECT_EQ(both.X, (300 - both.W1 - both.W2) / 2);
    EXPECT_LT(both.X, one.X);
    EXPECT_FALSE(both.TwoLines);
    EXPECT_EQ(both.X2, both.X + both.W1);

    // Too narrow for one line: the attention text goes under the main text, both whole.
    b.SetText(QStringLiteral("4 申报表报送"));
    b.SetTextEx(QStringLiteral("(请及时获取反馈)"));
    // At 400 pixels both texts fit on one line, which yields their widths W1 and W2 for the loop
    // below.
    b.resize(400, 36);
    const auto wide = b.PlaceTexts();
    EXPECT_FALSE(wide.TwoLines);
    // A width of exactly W1 + W2 already breaks into two lines, so a single line needs more room
    // than the bare texts.
    for (int width : {wide.W1 + wide.W2, 160}) {
        b.resize(width, 36);
        const auto two = b.PlaceTexts();
        ASSERT_TRUE(two.TwoLines) << width;
        EXPECT_GE(two.X, 0) << width;
        EXPECT_LE(two.X + two.W1, width);
        EXPECT_GE(two.X2, 0);
        EXPECT_LE(two.X2 + two.W2, width);
        EXPECT_LT(two.Y1, two.Y2) << "the attention text below";
    }
}

class MainView : public ::testing::Test {
protected:
    // Comes before view so that the environment outlives it.
    TViewTestEnv env;
    std::unique_ptr<Tfrm_YKYJView_Main> view = std::make_unique<Tfrm_YKYJView_Main>();
};

TEST_F(MainView, ShowSelectsStepOneAndOpensTheChooserCode) {
    view->resize(1000, 600);
    view->show();
    EXPECT_TRUE(view->btnTXBB->Down());
    EXPECT_FALSE(view->btnTaxCalc->Down());
    // 40 and 102 are the two 20s and the 3 * 34 from the StepButtonWidth case, taken from the
    // panel's actual width.
    EXPECT_EQ(view->btnTXBB->width(), (view->pnlMenu->width() - 40 - 102) / 4);
    EXPECT_TRUE(view->btnSBBBS->isVisible());
    EXPECT_EQ(view->btnTXBB->Text(), QStringLiteral("1 收入及减除填写"));
    EXPECT_EQ(view->btnSBBBS->Text(), QStringLiteral("4 申报表报送"));
    QTest::mouseClick(view->btnTXFB, Qt::LeftButton);
    EXPECT_TRUE(view->btnTXFB->Down());
    EXPECT_FALSE(view->btnTXBB->Down());
}

TEST_F(MainView, SubApplication22HidesTheDeclarationStep) {
    // The fixture has already built the view at this point, so the sub-application has to be
    // looked up on showing or later, not in the constructor.
    env.DB().Platform().AddSubApp("22", "其他", env.DB().Root());
    view->resize(1000, 600);
    view->show();
    EXPECT_FALSE(view->btnSBBBS->isVisible());
    EXPECT_FALSE(view->btnSplit3->isVisible());
    EXPECT_EQ(view->btnTXBB->width(), (view->pnlMenu->width() - 40 - 102) / 4)
        << "the width is still divided by four";
}

TEST_F(MainView, DeclarationStepWaitsForThePeriod) {
    framework::GlobalVarsSystemBusinessInfo()->SetSDYF("202612");
    view->show();
    // Drops whatever showing the view reported, because the message list is compared as a whole.
    env.UI().Clear();
    view->Today = [] { return QDate(2026, 12, 14); };
    view->btnSBBBSClick();
    EXPECT_EQ(env.Messages(), std::vector<std::string>{
                                  "今天还未到法定申报期，您无法提交申报表，请于法定申报期内办理申报。"});
    EXPECT_TRUE(view->btnTXBB->Down()) << "nothing changes";

    env.UI().Clear();
    // Same period, later date: January 2027 is past 202612, so the click now goes through.
    view->Today = [] { return QDate(2027, 1, 3); };
    view->btnSBBBSClick();
    EXPECT_TRUE(view->btnSBBBS->Down());
    ASSERT_NE(ReportDeclareInstance(), nullptr) << "the declaration view opens through the router";
    EXPECT_EQ(ReportDeclareInstance()->parentWidget(), view->pnlMain);
}

TEST_F(MainView, RefreshMessageRecomputesTheSteps) {
    const host::THandle h = WindowHandleOf(view.get());
    view->States = {3, 1, 1};
    // Draws the buttons from States as it stands, without recomputing, so the values set by hand
    // reach the button.
    view->RefreshStepButtons();
    EXPECT_EQ(view->btnTXFB->TextEx(), QStringLiteral("(有附表待完善)"));
    ASSERT_TRUE(PostRefreshMain(h));
    QCoreApplication::sendPostedEvents();
    // The log entry proves that the posted message arrived at the view's own handler.
    EXPECT_TRUE(env.DB().Logged("[Tfrm_YKYJView_Main.WndProc]: CONST_UI_MSG_RefreshMain"));
}

}  // namespace
}  // namespace withholdview
