/*
 * Checks the two chooser lists of the withholding main view, first as plain functions for states,
 * cell texts and colours, then as live widgets. The fixture shows a main view, which opens the
 * step 1 chooser by itself; tests put their own entries in Rows, call RefreshUI and click cells. A
 * click travels from the tree to the host, and the test environment keeps the function code and
 * parameter text in Opened. The last test takes the host's route instead, from InternalViewCenter
 * through EmbedView to the same chooser.
 */
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include "framework/f_GlobalVarsGetters.h"
#include "withholdview/f_FrmYKYJMain.h"
#include "withholdview/f_FrmYKYJSelect.h"
#include "withholdview/f_GuideButton.h"
#include "withholdview/tests/ViewTestEnv.h"

namespace withholdview {
namespace {

using testing::TViewTestEnv;

TEST(FillStates, TextsAndRowStates) {
    // Only 1 to 4 have a text of their own; values on both sides of that range, 0 and 5, fall back
    // to the text for "all".
    const std::pair<int, const char*> texts[] = {
        {1, "未填写"}, {2, "已填写"}, {3, "待完善"}, {4, "无需填写"}, {0, "全部"}, {5, "全部"}};
    for (const auto& [state, text] : texts)
        EXPECT_EQ(GetFillStateText(state), QString::fromUtf8(text)) << state;

    // 4 is neutral beside 2, so (2, 4) and (4, 2) count as filled, and only (4, 4) needs no
    // filling. A single 1 or 3 outweighs the other value, as in (4, 1).
    struct {
        int Reduction, Exemption;
        const char* State;
    } reduction[] = {{4, 4, "无需填写"}, {2, 4, "已填写"}, {4, 2, "已填写"}, {2, 2, "已填写"},
                     {3, 4, "待完善"},   {4, 1, "待完善"}};
    for (const auto& c : reduction)
        EXPECT_EQ(ReductionRowState(c.Reduction, c.Exemption), QString::fromUtf8(c.State));
    EXPECT_EQ(InsuranceRowState(0, 4), QStringLiteral("无需填写"));
    EXPECT_EQ(InsuranceRowState(2, 2), QStringLiteral("已填写"));
    // Equal arguments are not enough for the filled state: (2, 2) gives it, while (1, 1) does not.
    EXPECT_EQ(InsuranceRowState(2, 3), QStringLiteral("待完善"));
    EXPECT_EQ(InsuranceRowState(1, 1), QStringLiteral("待完善"));
}

TEST(FillStates, CellTextsAndColours) {
    TShowItem item{"0101", "工资、薪金所得", 0, rtl::Currency(), "未填写", "06-02-01-00"};
    const char* texts[] = {"工资、薪金所得", "0", "0.00", "未填写", "填写"};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(ChooserCellText(item, c), QString::fromUtf8(texts[c]));
    // An exact half in the third decimal tells the rounding modes apart: half away from zero gives
    // .79, half to even would give .78.
    item.Amount = rtl::Currency::Parse("123456.785");
    EXPECT_EQ(ChooserCellText(item, 2), QStringLiteral("123456.79"));

    // An expected colour of {} is an invalid QColor, meaning the cell gets no colour of its own.
    // The same state can differ by kind: 待完善 is red for FuB and uncoloured for SDXM.
    const QColor link(0x42, 0x85, 0xF4), red(0xFC, 0x55, 0x41), green(0x31, 0xC3, 0x7C);
    struct {
        TChooserKind Kind;
        const char* State;
        int Column;
        QColor Colour;
    } colours[] = {
        {TChooserKind::SDXM, "未填写", 0, link},  {TChooserKind::SDXM, "未填写", 4, link},
        {TChooserKind::SDXM, "未填写", 3, red},   {TChooserKind::SDXM, "已填写", 3, green},
        {TChooserKind::SDXM, "待完善", 3, {}},    {TChooserKind::FuB, "待完善", 3, red},
        {TChooserKind::FuB, "无需填写", 3, {}},   {TChooserKind::FuB, "已填写", 1, {}},
        {TChooserKind::FuB, "已填写", 2, {}},
    };
    for (const auto& c : colours) {
        item.State = QString::fromUtf8(c.State);
        EXPECT_EQ(ChooserCellColor(c.Kind, item, c.Column), c.Colour) << c.State << c.Column;
    }
}

class ChooserInMainView : public ::testing::Test {
protected:
    // Showing the view is what opens the step 1 chooser, so each test body starts with it in
    // place. The click positions below also need a laid-out tree.
    void SetUp() override {
        main->resize(1100, 640);
        main->show();
    }
    // Clicks the cell of the chooser's row in column `column`.
    void Click(Tfrm_SelectBase& chooser, int row, int column) {
        QTreeWidget* tree = chooser.VSTMain;
        const QRect r = tree->visualItemRect(tree->topLevelItem(row));
        // Both positions are in viewport coordinates, which is what a click sent to the viewport
        // expects. The 5 pixels move the point off the section's left edge into the cell. The row
        // must exist, since topLevelItem gives null otherwise.
        const int x = tree->header()->sectionViewportPosition(column) + 5;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(x, r.center().y()));
    }
    std::string Param(const std::string& params, const char* name) {
        return framework::GlobalVarsBaseFuncs()->GetParamValue(params, name);
    }

    // Declared before main so that it is built first and destroyed last; the view lives wholly
    // within the environment.
    TViewTestEnv env;
    std::unique_ptr<Tfrm_YKYJView_Main> main = std::make_unique<Tfrm_YKYJView_Main>();
};

TEST_F(ChooserInMainView, StepOneOpensTheIncomeItemChooserOnce) {
    Tfrm_SelectSDXM* chooser = SelectSDXMInstance();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->parentWidget(), main->pnlMain);
    EXPECT_TRUE(main->btnTXBB->Down());
    EXPECT_EQ(chooser->lblBBInfo->text(), QStringLiteral("综合所得预扣预缴表"));
    EXPECT_EQ(chooser->VSTMain->headerItem()->text(2), QStringLiteral("收入额合计"));
    // A QPointer turns null when its widget is deleted, so the old chooser can be checked after
    // the click without touching freed memory. No events run in between, so the deletion has to
    // happen within the click itself.
    QPointer<Tfrm_SelectSDXM> first = chooser;
    main->btnTXBBClick();
    EXPECT_TRUE(first.isNull()) << "the router frees the first chooser";
    EXPECT_NE(SelectSDXMInstance(), nullptr);
    EXPECT_EQ(main->pnlMain->findChildren<Tfrm_SelectSDXM*>().size(), 1);
    main.reset();
    EXPECT_EQ(SelectSDXMInstance(), nullptr) << "the chooser goes with the main view";
}

TEST_F(ChooserInMainView, ClickOnNameOrFillHandsTheItemToTheHost) {
    Tfrm_SelectSDXM* chooser = SelectSDXMInstance();
    ASSERT_NE(chooser, nullptr);
    chooser->Rows = {{"0101", "工资、薪金所得", 2, rtl::Currency::Parse("8000.5"), "已填写",
                      "06-02-01-00"},
                     {"0110", "年金领取", 0, rtl::Currency(), "未填写", "06-02-01-02"}};
    chooser->RefreshUI();
    EXPECT_EQ(chooser->VSTMain->topLevelItem(0)->text(2), QStringLiteral("8000.50"));

    Click(*chooser, 1, 0);
    ASSERT_EQ(env.Opened.size(), 1u);
    // Only the end of the code is compared. It is "300-" followed by the row's own last field,
    // here 06-02-01-02.
    const std::string code = env.Opened[0].FuncCode;
    EXPECT_TRUE(code.ends_with("300-06-02-01-02")) << code;
    const std::string params = env.Opened[0].Params;
    EXPECT_EQ(Param(params, "SDXM"), "0110");
    // Code stays 06-02-01-00 although the clicked row carries 06-02-01-02; the row's value travels
    // in NbFuncCode.
    EXPECT_EQ(Param(params, "Code"), "06-02-01-00");
    EXPECT_EQ(Param(params, "NbFuncCode"), "06-02-01-02");
    EXPECT_EQ(Param(params, "FYKYJMainForm"), std::to_string(WindowHandleOf(main.get())));

    Click(*chooser, 0, 2);
    EXPECT_EQ(env.Opened.size(), 1u) << "column 2 opens nothing";
    Click(*chooser, 0, 4);
    ASSERT_EQ(env.Opened.size(), 2u);
    EXPECT_EQ(Param(env.Opened[1].Params, "SDXM"), "0101");

    // With the host refusing, its reply must reach the user as the one message. The box records
    // are cleared first because the whole list is compared.
    env.HostAnswer = false;
    env.HostReply = "报表填写功能未授权";
    env.UI().Clear();
    Click(*chooser, 0, 0);
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"报表填写功能未授权"});
}

TEST_F(ChooserInMainView, ScheduleChooserHandsItsCodeToTheHost) {
    main->btnTXFBClick();
    Tfrm_SelectFuB* chooser = SelectFuBInstance();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->lblBBInfo->text(), QStringLiteral("其他附表"));
    EXPECT_EQ(chooser->lbl1->text(),
              QStringLiteral("1、综合所得申报表中填写了“减免税额“的需填写减免事项附表。"));
    chooser->Rows = {{"06-03-02-00", "商业健康保险附表", 1, rtl::Currency::Parse("200"),
                      "待完善", {}}};
    chooser->RefreshUI();
    Click(*chooser, 0, 4);
    ASSERT_EQ(env.Opened.size(), 1u);
    // For a schedule the row's first field serves both as the end of the function code and as the
    // Code parameter.
    EXPECT_TRUE(env.Opened[0].FuncCode.ends_with("300-06-03-02-00"));
    EXPECT_EQ(Param(env.Opened[0].Params, "Code"), "06-03-02-00");
    EXPECT_EQ(Param(env.Opened[0].Params, "FYKYJMainForm"),
              std::to_string(WindowHandleOf(main.get())));
}

TEST_F(ChooserInMainView, RefreshMessageRebuildsTheOpenChooser) {
    Tfrm_SelectSDXM* chooser = SelectSDXMInstance();
    ASSERT_NE(chooser, nullptr);
    // A made-up row goes in first, so the tree is known to show something other than loaded data
    // before the refresh.
    chooser->Rows = {{"0101", "x", 1, {}, "已填写", "06-02-01-00"}};
    chooser->RefreshUI();
    ASSERT_TRUE(PostRefreshMain(WindowHandleOf(main.get())));
    // The refresh is posted, not run at once; without this call nothing would have happened by the
    // time of the checks.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(env.DB().Logged("Tfrm_SelectSDXM.InitNodeItems"));
    EXPECT_EQ(chooser->VSTMain->topLevelItemCount(), static_cast<int>(chooser->Rows.size()));
}

// The host's path: the entry creates the main view hidden and parentless, the host embeds it
// with the attach message, and the view selects step 1 with the chooser in its work panel.
TEST(HostEmbedding, MainViewAttachedSelectsStepOne) {
    // The fixture is not used here because the view has to come from InternalViewCenter, not from
    // the test.
    TViewTestEnv env;
    host::THostMainWindow hostWindow(env.Windows);
    hostWindow.resize(1100, 640);
    hostWindow.show();
    const int32_t h = InternalViewCenter(9, "06-01-00-00", "");
    ASSERT_GT(h, 0);
    auto* main = qobject_cast<Tfrm_YKYJView_Main*>(env.Windows.FindWindow(h));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(SelectSDXMInstance(), nullptr) << "nothing opens before the view is shown";
    ASSERT_TRUE(hostWindow.EmbedView(h));
    EXPECT_EQ(main->parentWidget(), hostWindow.ViewContainer());
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->btnTXBB->Down());
    ASSERT_NE(SelectSDXMInstance(), nullptr);
    EXPECT_EQ(SelectSDXMInstance()->parentWidget(), main->pnlMain);
    // The 9 given to InternalViewCenter arrives at the chooser unchanged.
    EXPECT_EQ(SelectSDXMInstance()->HostValue, 9);
    hostWindow.CloseView();
    // Deferred deletions need this explicit call when no event loop runs. It lets them happen
    // while env and the host window still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace withholdview
