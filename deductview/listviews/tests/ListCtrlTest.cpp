// The list view's rules without a window, over the view fixture and the real managers: the first
// load's error list, the operation cell, the compare, the edit selection and the delete checks.
#include <gtest/gtest.h>

#include "DeductViewEnv.h"

namespace deductview {
namespace {

using deductcore::IUlv_ZXFJKC_SBZB;

// Each test gets its own environment and control, so messages, records and the first-load mark
// never carry over from one test to the next.
class ListCtrlTest : public ::testing::Test {
protected:
    ListCtrlTest() : Ctrl(TZXFJKCKind::JXJY) { Ctrl.FormCreate(); }
    // Records come from the control's own manager and are changed only through setters. The
    // defaults give an editable record without feedback, so a test names just the values it
    // depends on.
    rtl::Ref<IUlv_ZXFJKC_SBZB> Record(int32_t state, int32_t browseOnly = 0,
                                      const char* feedback = "") {
        rtl::Ref<IUlv_ZXFJKC_SBZB> r = Ctrl.Manager->NewSBZB();
        r->SetSBZT(state);
        r->SetSFZDLL(browseOnly);
        r->SetFKXX(feedback);
        return r;
    }

    // Must stay declared before Ctrl: members are built in this order and destroyed in reverse, so
    // the environment exists before FormCreate runs and outlives the control.
    testenv::TDeductViewEnv Env;
    TZXFJKCListCtrl Ctrl;
};

TEST_F(ListCtrlTest, OnlyTheFirstLoadWithLeaversHandsThemOn) {
    EXPECT_EQ(Ctrl.Year, "2019");
    rtl::Ref<deductcore::IUlv_ZXFJKC_SBZBs> errors;
    // Before the view is shown the mark is not set.
    ASSERT_TRUE(Ctrl.LoadData(errors));
    EXPECT_EQ(errors, nullptr);
    Ctrl.FirstLoad = true;
    ASSERT_TRUE(Ctrl.LoadData(errors));
    ASSERT_NE(errors, nullptr);
    ASSERT_EQ(errors->GetCount(), 1);
    EXPECT_EQ(errors->GetSBZB(0)->GetNSRID(), "V20");
    // The load itself clears the mark. The next call reuses the filled errors reference, so its
    // null result also shows that LoadData resets the output instead of leaving the old list in
    // it.
    EXPECT_FALSE(Ctrl.FirstLoad);
    ASSERT_TRUE(Ctrl.LoadData(errors));
    EXPECT_EQ(errors, nullptr);
    EXPECT_EQ(Ctrl.Records->GetCount(), 19);
}

TEST_F(ListCtrlTest, OperationCellImagesAndClicks) {
    using A = TZXFJKCCellAction;
    // Edit and View say which images are drawn; OverFeedback and OverEdit give the action for a
    // click on each spot. The two are independent: state 3 with BrowseOnly 1 draws neither image,
    // yet a click still yields ShowFeedback or Edit. State 2 with text draws the feedback image,
    // but a click on it does nothing.
    struct TCase {
        int32_t State, BrowseOnly;
        const char* Feedback;
        bool Edit, View;
        A OverFeedback, OverEdit;
    } cases[] = {
        {0, 0, "", true, false, A::None, A::Edit},
        {1, 0, "已受理", true, false, A::None, A::Edit},
        {2, 0, "成功", true, true, A::None, A::Edit},
        {2, 0, "", true, false, A::None, A::Edit},
        {3, 0, "证件号码有误", true, true, A::ShowFeedback, A::Edit},
        {4, 0, "已作废", true, true, A::None, A::Edit},
        {-1, 0, "x", false, false, A::None, A::Edit},
        {3, 1, "x", false, false, A::ShowFeedback, A::Edit},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.State) + "/" + std::to_string(c.BrowseOnly) + c.Feedback);
        rtl::Ref<IUlv_ZXFJKC_SBZB> r = Record(c.State, c.BrowseOnly, c.Feedback);
        EXPECT_EQ(TZXFJKCListCtrl::ShowsEditImage(r.Get()), c.Edit);
        EXPECT_EQ(TZXFJKCListCtrl::ShowsFeedbackImage(r.Get()), c.View);
        EXPECT_EQ(TZXFJKCListCtrl::ClickAction(r.Get(), false, true), c.OverFeedback);
        EXPECT_EQ(TZXFJKCListCtrl::ClickAction(r.Get(), true, false), c.OverEdit);
        EXPECT_EQ(TZXFJKCListCtrl::ClickAction(r.Get(), false, false), A::None);
    }
    EXPECT_EQ(TZXFJKCListCtrl::ClickAction(nullptr, true, false), A::None);
    EXPECT_FALSE(TZXFJKCListCtrl::ShowsEditImage(nullptr));
}

TEST_F(ListCtrlTest, CompareTakesWorkNumbersByTheirDigitsAndQuantitiesByValue) {
    struct TCase {
        const char* A;
        const char* B;
        const char* Prop;
        // Compared for equality, so the result must be exactly -1, 0 or 1. As plain text "E10"
        // sorts before "E2" and "10" before "9"; by number 2 < 10 and 9 < 10, hence -1. Under XM
        // the differing values still give 0.
        int Sign;
    } cases[] = {{"E2", "E10", "GH", -1}, {"E10", "E2", "GH", 1}, {"E7", "E7", "GH", 0},
                 {"9", "10", "SL", -1},   {"2.5", "2.5", "SL", 0}, {"E2", "E10", "XM", 0}};
    for (const TCase& c : cases)
        EXPECT_EQ(TZXFJKCListCtrl::Compare(c.A, c.B, c.Prop), c.Sign) << c.A << " " << c.B;
}

TEST_F(ListCtrlTest, EditNeedsExactlyOneRow) {
    EXPECT_FALSE(Ctrl.CheckEditSelection(0));
    EXPECT_FALSE(Ctrl.CheckEditSelection(2));
    EXPECT_TRUE(Ctrl.CheckEditSelection(1));
    // One message per refused call, in call order; the accepted single row adds none.
    EXPECT_EQ(Env.Messages(), (std::vector<std::string>{
                                  "没有选择修改的数据！",
                                  "同时只能对一位人员进行修改，您选择了多位，请重新选择。"}));
}

TEST_F(ListCtrlTest, DeleteChecksWithProgressAboveFiveHundredRows) {
    auto progress = Env.Env.UI().GetProgressView();
    // Both sides of the limit: 500 rows leave the progress view untouched, 501 start it.
    for (size_t count : {500u, 501u}) {
        SCOPED_TRACE(count);
        // Blanks the caption and title, so whatever is read after Delete was set by that call.
        progress->Start("", 0, "");
        // Holds the references that keep the records alive while selected passes bare pointers to
        // Delete.
        std::vector<rtl::Ref<IUlv_ZXFJKC_SBZB>> records;
        std::vector<IUlv_ZXFJKC_SBZB*> selected;
        for (size_t i = 0; i < count; ++i) {
            records.push_back(Record(0));
            selected.push_back(records.back().Get());
        }
        // Declined: nothing is deleted.
        EXPECT_FALSE(Ctrl.Delete(selected));
        const bool shown = count > 500;
        EXPECT_EQ(progress->GetCaption(), shown ? "正在检查待删除数据" : "");
        EXPECT_EQ(progress->GetTitle(), shown ? "进度" : "");
        EXPECT_EQ(Env.Env.UI().Records().back().Text,
                  "确认删除这【" + std::to_string(count) + "】条数据？");
    }
}

TEST_F(ListCtrlTest, DeleteRefusesAnEmptyChoice) {
    // A record in state 1 is not deletable, so this non-empty choice shrinks to nothing and gets a
    // different message from the empty one.
    rtl::Ref<IUlv_ZXFJKC_SBZB> awaiting = Record(1);
    EXPECT_FALSE(Ctrl.Delete({}));
    EXPECT_FALSE(Ctrl.Delete({awaiting.Get()}));
    EXPECT_EQ(Env.Messages(),
              (std::vector<std::string>{"请先选择待删除数据！", "当前无可删除的记录。"}));
}

}  // namespace
}  // namespace deductview
