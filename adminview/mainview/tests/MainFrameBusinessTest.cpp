// The declaration state of the month per report kind over the layout's stand-in on a fixture
// database, with today injected.
#include <gtest/gtest.h>

#include "FakeMainViewWorld.h"
#include "adminview/mainview/MainFrameBusiness.h"

namespace adminview {
namespace {

using testworld::TFakeMainViewWorld;

// The system month is 201810 (current income month 201809); deadlines fall on 2018-10-15.
class MainFrameBusinessTest : public ::testing::Test {
protected:
    std::string StateOf(const char* kind) {
        TMainFrameBusiness business(World);
        business.LoadDeclareInfos();
        return business.GetDeclareStateText(kind);
    }
    std::vector<std::string> Pending() {
        TMainFrameBusiness business(World);
        rtl::Ref<zedur::IDeclareInfos> list;
        business.AcquirePreUnFeedBackInfos(list, true);
        std::vector<std::string> months;
        for (int32_t i = 0; list && i < list->Count(); ++i)
            months.push_back(list->Item(i)->SDYF() + list->Item(i)->Kind());
        return months;
    }
    TFakeMainViewWorld World;
};

TEST_F(MainFrameBusinessTest, StateTextOfAKindFollowsSubmissionProcessingAndDeadline) {
    EXPECT_EQ(StateOf(zedur::KindWithholding), "未报送");

    // Submitted: processing 0, 1 and 5 are in process; 3 and any other value count as sent.
    const struct {
        int State;
        const char* Text;
    } submitted[] = {{0, "处理中"}, {1, "处理中"}, {5, "处理中"}, {3, "已报送"}, {4, "已报送"}};
    for (const auto& c : submitted) {
        World.Exec("DELETE FROM SBCB");
        World.Exec("DELETE FROM SBZB");
        World.Declare("201809", zedur::KindWithholding, 2, c.State);
        EXPECT_EQ(StateOf(zedur::KindWithholding), c.Text) << c.State;
    }

    // Not submitted: by the days left until the deadline.
    World.Exec("UPDATE SBZB SET SBBZ = 0");
    const struct {
        QDate Today;
        int Days;
        const char* Text;
    } unsent[] = {{QDate(2018, 10, 12), 3, "未报送"},
                  {QDate(2018, 10, 13), 2, "将逾期"},
                  {QDate(2018, 10, 15), 0, "将逾期"},
                  {QDate(2018, 10, 16), -1, "已逾期"}};
    for (const auto& c : unsent) {
        World.TodayDate = c.Today;
        TMainFrameBusiness business(World);
        EXPECT_EQ(business.GetDeadlineDays(zedur::KindWithholding), c.Days);
        EXPECT_EQ(StateOf(zedur::KindWithholding), c.Text) << c.Days;
    }
    World.Exec("INSERT INTO DMCS (CSMC, CSZ) VALUES ('SBQX_SB0603_201810', '')");
    EXPECT_EQ(TMainFrameBusiness(World).GetDeadlineDays(zedur::KindWithholding), NoDeadline);
    EXPECT_EQ(StateOf(zedur::KindWithholding), "未报送");
}

TEST_F(MainFrameBusinessTest, TotalStateCountsTheShownKindsOnly) {
    World.Sys["ShowXSG"] = "1";
    World.Sys["ShowTDHY"] = "1";
    struct Row {
        const char* Kind;
        int Mark, State, Details;
    };
    const struct {
        const char* Name;
        std::vector<Row> Rows;
        std::map<std::string, std::string> Sys;
        int Total;
    } cases[] = {
        {"nothing", {}, {}, 4},
        {"records without details", {{"SB0603", 2, 3, 0}}, {}, 4},
        {"none sent", {{"SB0603", 0, 0, 1}, {"SB0611", 0, 0, 1}}, {}, 0},
        {"some sent", {{"SB0603", 2, 3, 1}, {"SB0611", 0, 0, 1}}, {}, 1},
        {"all sent or in process", {{"SB0603", 2, 3, 1}, {"SB0636", 2, 1, 1}}, {}, 2},
        // The unsent specific-industry report is not shown without ShowTDHY.
        {"hidden kind", {{"SB0603", 2, 3, 1}, {"SB0611", 0, 0, 1}}, {{"ShowTDHY", "0"}}, 2},
    };
    for (const auto& c : cases) {
        World.Exec("DELETE FROM SBCB");
        World.Exec("DELETE FROM SBZB");
        World.Sys["ShowTDHY"] = "1";
        for (const auto& [key, value] : c.Sys) World.Sys[key] = value;
        for (const Row& r : c.Rows) World.Declare("201809", r.Kind, r.Mark, r.State, 0, "0.00", 0,
                                                  r.Details);
        TMainFrameBusiness business(World);
        business.LoadDeclareInfos();
        EXPECT_EQ(business.GetTotalDeclareState(), c.Total) << c.Name;
    }
    TMainFrameBusiness business(World);
    EXPECT_FALSE(business.GetDeclareInfo("SB9999"));
}

TEST_F(MainFrameBusinessTest, PendingFeedbackWalkTakesThePreviousAndOneEarlierMonth) {
    // Current income month 201809: the previous month is 201808.
    World.Declare("201809", "SB0603", 2, 3);  // later than the previous month: passed over
    World.Declare("201808", "SB0603", 2, 3);
    World.Declare("201808", "SB0611", 2, 5, 3);
    World.Declare("201808", "SB0636", 2, 3, 1);  // paid
    World.Declare("201806", "SB0603", 0, 0);     // not submitted: skipped before a month is taken
    World.Declare("201805", "SB0603", 2, 5);     // the latest earlier month with a pending one
    World.Declare("201805", "SB0611", 2, 3, 0);
    World.Declare("201804", "SB0603", 0, 0);  // a still earlier month ends the walk
    World.Declare("201803", "SB0603", 2, 3);
    EXPECT_EQ(Pending(), (std::vector<std::string>{"201808SB0603", "201808SB0611", "201805SB0603",
                                                   "201805SB0611"}));

    // A qualifying record of a still earlier month ends the walk as well.
    World.Exec("UPDATE SBZB SET SBBZ = 2, CLZT = 3 WHERE SDYF = '201804'");
    EXPECT_EQ(Pending().size(), 4u);
}

TEST_F(MainFrameBusinessTest, FeedbackStateLooksBackOnlyWhenNothingOfTheMonthWasSent) {
    World.Declare("201809", "SB0603", 0, 0);
    World.Declare("201808", "SB0603", 2, 3);
    TMainFrameBusiness business(World);
    business.LoadDeclareInfos();
    EXPECT_EQ(business.GetFeedbackState(true), 0);  // isNeedPreMonthFeedBack off
    World.Sys["isNeedPreMonthFeedBack"] = "1";
    EXPECT_EQ(business.GetFeedbackState(false), 0);
    EXPECT_EQ(business.GetFeedbackState(true), 2);
    World.Exec("UPDATE SBZB SET SBBZ = 0 WHERE SDYF = '201808'");
    EXPECT_EQ(business.GetFeedbackState(true), 4);  // nothing pending
}

}  // namespace
}  // namespace adminview
