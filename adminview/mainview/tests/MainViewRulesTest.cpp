// The main window's rules without the window, over the layout's stand-in on a fixture database:
// the choice of the income month, the feedback download with its payment, and the data guards.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <fstream>

#include "FakeMainViewWorld.h"
#include "adminview/mainview/MainViewRules.h"

namespace adminview {
namespace {

using testworld::TFakeMainViewWorld;

// The format needs a day, so the first is appended: "201805" gives 2018-05-01. The rules hold
// months as such first days, which lets the tests compare whole dates.
QDate Month(const char* yyyymm) { return QDate::fromString(QString(yyyymm) + "01", "yyyyMMdd"); }

class MainViewRulesTest : public ::testing::Test {
protected:
    // The callback is set before InitSDYF, so a message posted from then on lands in Posted.
    // InitSDYF gives the picker its starting month, 201809 with the fixture's defaults.
    void SetUp() override {
        Rules.SetPostMessage([this](int msg) { Posted.push_back(msg); });
        Rules.InitSDYF();
    }
    // Chooses the month in the picker and closes it.
    std::string Choose(const char* yyyymm) {
        // SetSDYF changes just the picker; the checks run in dtSDYFCloseUp. The month is read back
        // afterwards, so a refused choice returns the month that was put back and not the one
        // passed in.
        Rules.SetSDYF(Month(yyyymm));
        Rules.dtSDYFCloseUp();
        return Rules.SDYF().toString("yyyyMM").toStdString();
    }
    // Members are built in the order of declaration, and Rules takes World in its initializer, so
    // World must stay above it.
    TFakeMainViewWorld World;
    TMainViewerRules Rules{World};
    std::vector<int> Posted;
};

TEST_F(MainViewRulesTest, RegionalAndConfiguredMinimumsRejectEarlierMonths) {
    // System month 201810: the current income month is 201809.
    const char* rejectText = "您选择的所得月份[2015年11月]小于系统最小可用月份，请重新选择。";
    // With office 310229 the month 201512 passes and 201511 does not; another Shanghai office
    // starts at 201601. Mode "0" lifts the regional limit, and region 110000 has none. A
    // configured minimum counts there too and is itself allowed: 201701 passes, 201612 is refused.
    const struct {
        const char* Name;
        const char* Region;
        const char* Office;
        const char* Mode;
        const char* Configured;
        const char* Chosen;
        bool Accepted;
    } cases[] = {
        {"Shanghai network, office 310229", "310000", "13102290000", "1", "", "201512", true},
        {"Shanghai network, office 310229, too early", "310000", "13102290000", "1", "", "201511",
         false},
        {"Shanghai network, other office", "310000", "13101010000", "1", "", "201512", false},
        {"Shanghai network, other office, 201601", "310000", "13101010000", "1", "", "201601",
         true},
        {"Shanghai media", "310000", "13101010000", "0", "", "201512", true},
        {"other region", "110000", "13101010000", "1", "", "201401", true},
        {"configured minimum", "110000", "13101010000", "1", "201701", "201612", false},
        {"configured minimum reached", "110000", "13101010000", "1", "201701", "201701", true},
    };
    for (const auto& c : cases) {
        // An accepted case leaves its month behind, so each case starts again from 201809, the
        // month a refusal must return to.
        World.SetCurrentSDYF("201809");
        Rules.InitSDYF();
        World.Messages.clear();
        // Region, office, mode and minimum are set after InitSDYF and still decide the result, so
        // the rules have to read them when the picker closes and not keep them from the start.
        World.Region = c.Region;
        World.Exec(std::string("UPDATE KJYWRXX SET ZGSWJGDM = '") + c.Office + "'");
        World.SetCompanySetting("SBMS", c.Mode);
        World.Sys["XTZXKYYF"] = c.Configured;
        const std::string shown = Choose(c.Chosen);
        EXPECT_EQ(shown, c.Accepted ? c.Chosen : "201809") << c.Name;
        // The picker and the layout each hold a month. A refusal must leave both at 201809, and an
        // accepted choice must reach both.
        EXPECT_EQ(World.Info->CurrentSDYF(), c.Accepted ? c.Chosen : "201809") << c.Name;
        if (!c.Accepted) {
            ASSERT_EQ(World.Messages.size(), 1u) << c.Name;
            // The text names the chosen month, so it fits the 201511 case alone; the other
            // refusals are checked by the number of messages.
            if (std::string(c.Chosen) == "201511") EXPECT_EQ(World.Messages[0], rejectText);
        }
    }
}

TEST_F(MainViewRulesTest, MonthsFrom2019AskToSwitchUnlessTheSystemMonthReachedThem) {
    World.SystemMonthText = "201812";
    World.SetCurrentSDYF("201811");
    Rules.InitSDYF();
    // The picker is opened first, so that finding it closed further down shows the refusal closed
    // it.
    Rules.SetPickerVisible(true);

    // Answering no puts the month back and closes the picker.
    EXPECT_EQ(Choose("201901"), "201811");
    EXPECT_EQ(World.Questions,
              std::vector<std::string>{"当前版面只用于办理2018年及之前的业务，是否需要切换到新版面？"});
    EXPECT_FALSE(Rules.PickerVisible());
    EXPECT_EQ(Rules.YearLabel(), "2018");
    EXPECT_TRUE(World.Switched.empty());

    // With yes as the answer the layout is asked to switch to "M9". What the picker shows
    // afterwards is not checked.
    World.AskAnswer = true;
    Choose("201902");
    EXPECT_EQ(World.Switched, std::vector<std::string>{"M9"});

    // Without the new layout there is nothing to switch to, so a message takes the place of the
    // question and the month goes back to 201811.
    World.NewLayout = false;
    EXPECT_EQ(Choose("201901"), "201811");
    EXPECT_EQ(World.Messages.back(), "抱歉，系统尚不支持计算该属期税款。");

    // With SelectNextSDYF the month after the system month counts: 201901 passes.
    World.Sys["SelectNextSDYF"] = "1";
    // The system month is 201812, so 201901 is the month directly after it. It is now accepted
    // without a switch, and a notice about the current month is the first message.
    World.Sys["CanDeclareCurrentSDYF"] = "1";
    World.Messages.clear();
    EXPECT_EQ(Choose("201901"), "201901");
    // substr counts bytes and not characters, and a Chinese character takes three bytes in UTF-8.
    // Both sides are cut at the same byte, and what follows is not compared.
    EXPECT_EQ(World.Messages.front().substr(0, 30), std::string(TextCurrentMonthStopped).substr(0, 30));
}

// The menus at the show: the fill modes reread, the menu state set (a refusal only logged), the
// reduction schedule's menu by the code flag and the month's records, the agent's own menu by its
// flag.
TEST_F(MainViewRulesTest, InitMenusSetsTheStateAndShowsTheMenusByTheirFlags) {
    // The first menu needs the code flag and fewer than two records in the month: one record shows
    // it, two hide it. The second follows the agent flag alone. In the last case the state is
    // refused with -1, and both menus are still shown.
    const struct {
        const char* Name;
        bool CodeFlag;
        int Records;
        bool AgentFlag;
        int MenusState;
        bool Shown0115, Shown0502;
    } cases[] = {
        {"no flags", false, 1, false, 0, false, false},
        {"code flag, one record", true, 1, false, 0, true, false},
        {"code flag, two records", true, 2, false, 0, false, false},
        {"agent flag", false, 0, true, 0, false, true},
        {"menus refused", true, 0, true, -1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A world of its own for each case, so the recorded calls start empty and the counts below
        // belong to one InitMenus.
        TFakeMainViewWorld world;
        // Two flags share the name CDBZ: the code flag is a row of the table DMCS, the agent flag
        // a company setting. Setting one does not touch the other.
        world.Exec(std::string("INSERT INTO DMCS (CSMC, CSZ) VALUES ('CDBZ', '") +
                   (c.CodeFlag ? "1" : "0") + "')");
        world.SetCompanySetting("CDBZ", c.AgentFlag ? "1" : "0");
        // Records picks the first entries of this list, so a case can have two records at most.
        const char* kinds[] = {"SB0603", "SB0611"};
        for (int i = 0; i < c.Records; ++i) world.Declare("201809", kinds[i], 2, 3);
        world.MenusStateAnswer = c.MenusState;
        TMainViewerRules rules(world);
        rules.InitMenus();
        EXPECT_EQ(world.FillModeRefreshes, 1);
        // The world records each value passed, so a list of one element also proves that the menu
        // was set once and not switched back and forth.
        EXPECT_EQ(world.Menu, std::vector<bool>{c.Shown0115});
        EXPECT_EQ(world.Menu0502, std::vector<bool>{c.Shown0502});
        EXPECT_EQ(world.Logged("初始化菜单失败！"), c.MenusState != 0);
    }
}

TEST_F(MainViewRulesTest, AMonthWithoutDataOpensTheAddDialogThenRefreshes) {
    // Gives 201807 its data, so that 201806 is a month without any and 201807 can serve further
    // down as the month that opens no dialog.
    World.Declare("201807", "SB0603", 2, 3);
    World.Exec("INSERT INTO DMCS (CSMC, CSZ) VALUES ('CDBZ', '1')");

    EXPECT_EQ(Choose("201806"), "201806");
    EXPECT_EQ(World.AddDialogs, std::vector<std::string>{"201806"});
    EXPECT_EQ(World.Hints, (std::vector<bool>{false, true}));
    // 0x414 is 1044, the message on which TMainViewStart::Message runs RefreshCounts, so a new
    // month also renews the counts.
    EXPECT_EQ(Posted, std::vector<int>{0x414});
    EXPECT_EQ(World.Menu, std::vector<bool>{true});  // one record of the month: the menu shows
    EXPECT_TRUE(Rules.Business().GetDeclareInfo("SB0603"));

    // A month with data: no dialog.
    EXPECT_EQ(Choose("201807"), "201807");
    EXPECT_EQ(World.AddDialogs.size(), 1u);
    // Posted keeps growing through the test: the second entry comes from the month with data,
    // which posts the refresh just as the added one did.
    EXPECT_EQ(Posted.size(), 2u);

    // A cancelled dialog shows the month the layout holds and posts nothing.
    World.AddAnswer = false;
    Rules.SetPickerVisible(true);
    Choose("201805");
    // Still two entries, so the cancelled dialog added none. If it posted, the counts would be
    // refreshed for a month that was not taken up.
    EXPECT_EQ(Posted.size(), 2u);
    EXPECT_FALSE(Rules.PickerVisible());
    // The expected month is read from the layout and not written out, because the rule is that the
    // picker and the layout agree again after a cancel.
    EXPECT_EQ(Rules.SDYF(), Month(World.Info->CurrentSDYF().c_str()));
}

TEST_F(MainViewRulesTest, HistoryMonthNoticesForNetworkDeclaration) {
    World.Sys["ShowSDYFChangeMessage"] = "1";
    // A null Text means that no message may appear. Jiangsu, region 320100, has its own wording,
    // and mode "0" gets no notice for the same month that brings one in mode "1".
    const struct {
        const char* Region;
        const char* Mode;
        const char* Chosen;
        const char* Text;
    } cases[] = {{"320100", "1", "201807", TextHistoryMonthsJiangsu},
                 {"110000", "1", "201807", TextHistoryMonths},
                 {"110000", "0", "201807", nullptr},
                 // 201809 is the calendar month before today (2018-10-12): no notice.
                 {"110000", "1", "201809", nullptr}};
    for (const auto& c : cases) {
        // Starts at 201808, between the two months used below, so that both 201807 and 201809 are
        // real changes of the month.
        World.SetCurrentSDYF("201808");
        Rules.InitSDYF();
        World.Messages.clear();
        World.Region = c.Region;
        World.SetCompanySetting("SBMS", c.Mode);
        Choose(c.Chosen);
        if (c.Text)
            EXPECT_EQ(World.Messages, std::vector<std::string>{c.Text}) << c.Region << c.Mode;
        else
            EXPECT_TRUE(World.Messages.empty()) << c.Region << c.Mode << c.Chosen;
    }
}

TEST_F(MainViewRulesTest, PickerEventsSetTheMonthAndTheYearLabel) {
    // With data in 201805 the choice goes through without the add dialog.
    World.Declare("201805", "SB0603", 2, 3);
    Rules.SetPickerVisible(true);
    // Year and month come as texts, and blanks around them are ignored: " 2018 " and " 5 " give
    // 2018-05-01. Having both parts makes this a choice of a month, which closes the picker and
    // reaches the layout.
    Rules.SDYFSelected(QString(" 2018 "), QString(" 5 "));
    EXPECT_EQ(Rules.SDYF(), QDate(2018, 5, 1));
    EXPECT_FALSE(Rules.PickerVisible());
    EXPECT_EQ(World.Info->CurrentSDYF(), "201805");

    // A later year than today's is written back as today's year.
    World.NewLayout = false;
    Rules.SDYFSelected(QString("2020"), QString("3"));
    EXPECT_EQ(Rules.YearLabel(), "2018");
    // Neither part of the refused choice stays: the picker is back at May 2018, not at March of
    // the corrected year.
    EXPECT_EQ(Rules.SDYF(), QDate(2018, 5, 1));

    // A year change keeps the month and is not checked.
    Rules.SDYFSelected(QString("2016"), std::nullopt);
    EXPECT_EQ(Rules.SDYF(), QDate(2016, 5, 1));
    // The picker now shows 2016-05 while the layout still holds 201805. The two may differ like
    // this after a change of the year alone.
    EXPECT_EQ(World.Info->CurrentSDYF(), "201805");

    // The current-month link takes the calendar month before today.
    Rules.SetPickerVisible(true);
    // Both parts empty stand for the link. Today is 2018-10-12, so the result is 2018-09-01,
    // although the picker stood at 2016-05 just before.
    Rules.SDYFSelected(std::nullopt, std::nullopt);
    EXPECT_EQ(Rules.SDYF(), QDate(2018, 9, 1));
    EXPECT_FALSE(Rules.PickerVisible());
}

TEST_F(MainViewRulesTest, AFailingServiceIsLoggedAndTheMonthPutBack) {
    // Makes the manager service fail while the picker closes. The error has to be caught inside
    // the rules: Choose still returns, with the starting month 201809, and neither a dialog nor a
    // message follows.
    World.FailManager = true;
    EXPECT_EQ(Choose("201803"), "201809");
    EXPECT_TRUE(World.Logged("[Tfrm_MainViewer.dtSDYFCloseUp]创建打扣代缴系统管理接口失败！"));
    EXPECT_TRUE(World.AddDialogs.empty());
    EXPECT_TRUE(Posted.empty());
    // The same failure reached through the picker's event instead of through dtSDYFCloseUp; the
    // month must go back on this path as well.
    Rules.SDYFSelected(QString("2018"), QString("3"));
    EXPECT_EQ(Rules.SDYF(), QDate(2018, 9, 1));
}

// --- feedback and payment

class FeedbackPayTest : public MainViewRulesTest {
protected:
    void SetUp() override {
        // The base set-up comes first, so Rules has its month and its message callback before the
        // feedback data is added.
        MainViewRulesTest::SetUp();
        // Without this registration number CollectFeedbackInfos returns an empty list, and
        // Download would have nothing to fetch.
        World.SetCompanySetting("DJXH", "10013101000012345678");
        ResultFile = (World.Root / "feedback.txt").string();
        World.Data->Feedback_->File = ResultFile;
        WriteResultFile();
    }
    // The stream is a temporary, so the file is flushed and closed at the end of the statement and
    // can be read or deleted at once. An existing file is overwritten.
    void WriteResultFile() { std::ofstream(ResultFile) << "SB0603 201809 申报成功"; }
    // The month's declarations awaiting feedback, fetched.
    void Download() {
        // The list must live until DownLoadFeedback returns, since that call gets a bare pointer
        // to it.
        auto list = Rules.CollectFeedbackInfos(true);
        Rules.DownLoadFeedback(list.Get(), nullptr);
    }
    std::string ResultFile;
};

TEST_F(FeedbackPayTest, PaymentOfferAndFunctionFollowTaxPayTypeAndModel) {
    const std::string handle = "|4242";
    // Payment is offered for a tax above 1.00 with a PayType other than "0". With an empty model,
    // PayType 1 opens 93104-01-01-00-00, 2 opens 93104-04-03-00-00 and 3 opens 93104-04-01-00-00.
    // A model goes before PayType: SFXY with PayType 2 opens 93104-04-01-00-00. Without an offer,
    // or when it is declined, 93104-04-04-00-00 opens if ShowSwitchSKJN is "1".
    const struct {
        const char* Name;
        const char* Kind;
        const char* Tax;
        const char* PayType;
        const char* Model;
        const char* SwitchSKJN;
        int Answer;
        std::string Title;
        std::vector<std::string> Opened;
    } cases[] = {
        {"tax 0.50 offers no payment", "SB0603", "0.50", "2", "", "1", 1, "上次网络反馈结果",
         {"93104-04-04-00-00|4242"}},
        {"exactly 1.00 is no tax to pay", "SB0603", "1.00", "2", "", "0", 1, "上次网络反馈结果", {}},
        {"PayType 0 never offers", "SB0603", "350.00", "0", "", "0", 1, "上次网络反馈结果", {}},
        {"empty model, PayType 2", "SB0603", "350.00", "2", "", "1", 1, "网络反馈结果",
         {"93104-04-03-00-00|4242"}},
        {"empty model, PayType 1", "SB0611", "350.00", "1", "", "0", 1, "网络反馈结果",
         {"93104-01-01-00-00|4242"}},
        {"empty model, PayType 3", "SB0603", "350.00", "3", "", "0", 1, "网络反馈结果",
         {"93104-04-01-00-00|4242"}},
        {"SFXY", "SB0603", "350.00", "2", "SFXY", "0", 1, "网络反馈结果",
         {"93104-04-01-00-00|4242"}},
        {"other model", "SB0603", "350.00", "3", "YHD", "0", 1, "网络反馈结果",
         {"93104-04-03-00-00|4242"}},
        {"payment declined, main unpaid", "SB0603", "350.00", "3", "", "1", 2, "网络反馈结果",
         {"93104-04-04-00-00|4242"}},
    };
    for (const auto& c : cases) {
        // The cases share one world, and the display of a last result deletes the file, so the
        // file is written anew along with the emptied tables and records.
        WriteResultFile();
        World.Exec("DELETE FROM SBCB");
        World.Exec("DELETE FROM SBZB");
        World.Opened.clear();
        World.Results.clear();
        World.Deleted.clear();
        // The whole map is replaced, so no setting of the case before stays in force.
        World.Sys = {{"PayType", c.PayType}, {"ShowSwitchSKJN", c.SwitchSKJN}};
        World.User = {{"91310115MA1H7XQ25K/PayTaxModel", c.Model}};
        World.ResultAnswer = c.Answer;
        World.Declare("201809", c.Kind, 2, 3, 0, c.Tax, 1);
        // Collecting works from the state read here, so it has to follow Declare and come before
        // Download.
        Rules.RefreshDeclareState();
        Download();
        ASSERT_EQ(World.Results.size(), 1u) << c.Name;
        // A result is recorded as title, buttons and text with '|' between them. The title alone
        // tells whether payment was offered.
        EXPECT_EQ(World.Results[0].substr(0, World.Results[0].find('|')), c.Title) << c.Name;
        EXPECT_EQ(World.Opened, c.Opened) << c.Name;
        // Answer 1 means payment only under the payment title: the first three cases also answer 1
        // and must delete nothing.
        const bool paid = c.Title == std::string(PayTitle) && c.Answer == 1;
        EXPECT_EQ(World.Deleted.size(), paid ? 1u : 0u) << c.Name;
        // The last result's display shows the file's text and deletes the file.
        if (c.Title == std::string(LastResultTitle)) {
            EXPECT_EQ(World.Results[0], "上次网络反馈结果|关闭|SB0603 201809 申报成功") << c.Name;
            EXPECT_FALSE(std::filesystem::exists(ResultFile)) << c.Name;
        }
    }
}

// A text result of the last feedback goes to a message box, not to the result window.
TEST_F(FeedbackPayTest, ALastResultTextIsShownInAMessageBox) {
    World.Data->Feedback_->File.clear();
    // PayType "0" rules out the payment offer, which leads to the last result even with a tax of
    // 350.00.
    World.Sys = {{"PayType", "0"}};
    World.Declare("201809", "SB0603", 2, 3, 0, "350.00", 1);
    Rules.RefreshDeclareState();
    Download();
    // The expected text is asked from the service itself. It must not be empty, or the comparison
    // below would say nothing about the text shown.
    const std::string text = World.Data->Feedback()->LastResult();
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(World.Results.empty());
    EXPECT_EQ(World.Messages, std::vector<std::string>{text});
}

TEST_F(FeedbackPayTest, InvalidatedAndUnansweredRecordsOfferNothing) {
    World.Sys = {{"PayType", "2"}, {"ShowSwitchSKJN", "1"}};
    World.Declare("201809", "SB0603", 2, 3, 0, "350.00", 1);
    // Adds a ZFXX row with state 2 for each declaration. The tax and PayType would otherwise bring
    // the payment offer, as in the case with an empty model and PayType 2.
    World.Exec("INSERT INTO ZFXX (SBID, ZFZT) SELECT SBID, 2 FROM SBZB");
    Rules.RefreshDeclareState();
    Download();
    EXPECT_EQ(World.Results.size(), 1u);
    EXPECT_NE(World.Results[0].find("上次网络反馈结果|关闭"), std::string::npos);
    EXPECT_TRUE(World.Opened.empty());

    // A failing fetch ends silently.
    World.Exec("DELETE FROM ZFXX");
    World.Exec("UPDATE SBZB SET DDFK = 1");
    World.Results.clear();
    // The service now answers with code 7 and an error text. Neither a result window nor a
    // function may follow, not even 93104-04-04-00-00, which ShowSwitchSKJN "1" would allow.
    World.Data->Inner().SetAnswer(7, "网络不通");
    Download();
    EXPECT_TRUE(World.Results.empty());
    EXPECT_TRUE(World.Opened.empty());

    // No list at all is logged.
    Rules.DownLoadFeedback(nullptr, nullptr);
    EXPECT_TRUE(World.Logged("Tfrm_MainViewer.DownLoadFeedback函数传入的参数ADeclareInfos为nil"));
}

TEST_F(FeedbackPayTest, CollectingNeedsARegistrationNumberAndAStateToFollow) {
    World.Declare("201809", "SB0603", 2, 1, 0, "0.00", 1);
    Rules.RefreshDeclareState();
    EXPECT_EQ(Rules.CollectFeedbackInfos(false)->Count(), 1);
    // Blanks alone count as no registration number, so the list is empty although the declaration
    // is still there.
    World.SetCompanySetting("DJXH", "  ");
    EXPECT_EQ(Rules.CollectFeedbackInfos(false)->Count(), 0);
    World.SetCompanySetting("DJXH", "10013101000012345678");
    World.SetCompanySetting("SBMS", "0");
    // The number is back, so the empty list comes from mode "0" together with SimpleDeclareMode.
    World.Sys["SimpleDeclareMode"] = "1";
    EXPECT_EQ(Rules.CollectFeedbackInfos(false)->Count(), 0);
    // Nothing sent this month: state 0, nothing to follow.
    World.Sys.clear();
    World.Exec("UPDATE SBZB SET SBBZ = 0");
    // The table was changed behind the rules' back, so the state is read again before the list is
    // collected.
    Rules.RefreshDeclareState();
    EXPECT_EQ(Rules.CollectFeedbackInfos(false)->Count(), 0);
}

TEST_F(FeedbackPayTest, ATextResultIsShownAsAMessage) {
    // The last argument pairs a flag with a text: false means the text is the result itself, true
    // means it is the path of a file. An empty path shows nothing, yet the call still returns
    // true.
    EXPECT_TRUE(Rules.ShowFeedbackAndPay(PayButtons, PayTitle, {false, "SB0603 201809 申报成功"}));
    EXPECT_EQ(World.Messages, std::vector<std::string>{"SB0603 201809 申报成功"});
    EXPECT_TRUE(Rules.ShowFeedbackAndPay(PayButtons, PayTitle, {true, ""}));
    EXPECT_TRUE(World.Results.empty());
    // The host's refusal of the payment function is shown.
    World.Sys["PayType"] = "1";
    World.ResultAnswer = 1;
    // Answer 1 leads on to the payment function. Its refusal ends in a message, and the call
    // returns true all the same.
    EXPECT_TRUE(Rules.ShowFeedbackAndPay(PayButtons, PayTitle, {true, ResultFile}));
    EXPECT_EQ(World.Messages.back(), "该功能暂未提供。");
}

// --- guards

TEST_F(MainViewRulesTest, MixedUpNumberGuardReportsADeclarationOfAnotherAgent) {
    std::string error;
    const int64_t other = World.Store->EnterCompany("91110000OTHER00001", "另一单位", error);
    // Goes back to the agent's own number, so the other company exists in the store without being
    // the last one entered.
    World.Store->EnterCompany("91310115MA1H7XQ25K", "", error);
    World.Declare("201809", "SB0603", 2, 3, 0, "0.00", 0, 1, 0, "1234567ABC_201809_1");

    // The current declaration belongs to the agent: nothing is reported.
    Rules.ChuanHaoProtection(true);
    EXPECT_TRUE(World.MixUps.empty());
    EXPECT_TRUE(World.HotSpotRecorder->Events().empty());
    EXPECT_TRUE(World.HotSpotRecorder->Data().empty());
    EXPECT_TRUE(World.Logged("调用[CJErrorData]完成"));
    EXPECT_TRUE(World.Logged("调用[ChuanHaoCheck]完成"));

    // The agent record names another id than the one the declaration is stored under; two ids
    // carry the same agent code in their declaration numbers.
    World.Declare("201808", "SB0603", 2, 3, 0, "0.00", 0, 1, other, "7654321ABC_201808_9");
    World.AgentId = other;
    // Emptied so that the log checks below cannot be met by lines of the first run.
    World.Logs.clear();
    Rules.ChuanHaoProtection(false);
    EXPECT_EQ(World.MixUps, std::vector<std::string>{"1234567ABC_201809_1"});
    EXPECT_EQ(World.HotSpotRecorder->Events(), std::vector<std::string>{"0100000002 串号保护机制"});
    // The argument decides on the message box alone: with false the mix-up is recorded, reported
    // and logged without a word to the user, with true the message appears as well.
    EXPECT_TRUE(World.Messages.empty());
    EXPECT_TRUE(World.Logged(
        "系统[上海明远信息科技有限公司(91310115MA1H7XQ25K)]出现串号[1234567ABC_201809_1]。"));
    EXPECT_TRUE(World.Logged("调用[ChuanHaoCheck]完成"));
    ASSERT_EQ(World.HotSpotRecorder->Data().size(), 1u);
    const QJsonObject sent =
        QJsonDocument::fromJson(QByteArray::fromStdString(World.HotSpotRecorder->Data()[0]))
            .object();
    EXPECT_EQ(sent.keys(), QStringList{"KJYWRBM0"});
    // The code is cut from the declaration number: 1234567ABC_201809_1 gives ABC. Two declarations
    // share it, and it is sent once, under one key.
    EXPECT_EQ(sent.value("KJYWRBM0").toString(), "ABC");

    Rules.ChuanHaoProtection(true);
    EXPECT_EQ(World.Messages, std::vector<std::string>{"系统异常，请重启软件后重试"});
    // The count rises from one to two, so a mix-up already reported is reported again on the next
    // check.
    EXPECT_EQ(World.MixUps.size(), 2u);
}

TEST_F(MainViewRulesTest, DeductionRecalculationMovesOnlyTheOldStandardAmounts) {
    // System month 201811: the current income month 201810 falls under the new deduction.
    World.SystemMonthText = "201811";
    World.Exec("INSERT INTO NSRXX (KJYWRID, XM) VALUES (" + std::to_string(World.Company) + ", '张三')");
    // Adds one income row of 201810 for the person with the highest NSRID, the one just inserted.
    // Just the item code and the deduction differ between rows.
    auto row = [&](const char* item, const char* jcfy) {
        World.Exec("INSERT INTO SRMX (KJYWRID, NSRID, SDYF, SDXM, SRE, JCFY) SELECT " +
                   std::to_string(World.Company) + ", max(NSRID), '201810', '" + item +
                   "', '9000.00', '" + jcfy + "' FROM NSRXX");
    };
    // Of the salary rows, 3500.00 and 4800.00 become 5000.00, while 3500.01 is one cent off the
    // old standard and stays. The last row has the right amount but another item, so it stays too.
    row("0101", "3500.01");
    row("0101", "4800.00");
    row("0101", "3500.00");
    row("0400", "3500.00");  // not a salary item
    // The flag is kept per company id, so one company's finished recalculation does not stop that
    // of another.
    const std::string flag = "HasCheckJcfy_" + std::to_string(World.Company) + "/HasCheckJcfy";
    auto deductions = [&] {
        std::vector<std::string> values;
        auto query = World.Store->DB()->NewQuery();
        query->OpenSQL("SELECT JCFY FROM SRMX ORDER BY SRID");
        // Parsed and printed with two decimals, so the comparison depends on the amount and not on
        // how the column stores it.
        for (; !query->Eof(); query->Next())
            values.push_back(rtl::Currency::Parse(query->GetRecord()->Field(0)->AsString()).ToString(2));
        return values;
    };

    // A failing save keeps the flag at "0" and the rows as they were.
    World.Exec("CREATE TRIGGER locked BEFORE UPDATE ON SRMX BEGIN SELECT RAISE(ABORT, '数据被锁定'); END");
    Rules.CheckJCFY();
    EXPECT_EQ(World.UserConfig("HasCheckJcfy_" + std::to_string(World.Company), "HasCheckJcfy", "0"), "0");
    EXPECT_EQ(World.Messages.front(), TextNewDeduction);
    EXPECT_EQ(World.Messages.size(), 2u);
    // The progress window must be hidden after a failure too; its caption shows that it was in
    // use.
    EXPECT_FALSE(World.Progress->Visible);
    EXPECT_EQ(World.Progress->Caption, TextRecalculating);
    EXPECT_EQ(deductions(), (std::vector<std::string>{"3500.01", "4800.00", "3500.00", "3500.00"}));

    World.Exec("DROP TRIGGER locked");
    World.Reports->Reset();
    // The flag was still "0" after the failure, so the same call now does the whole work and then
    // sets it to "1".
    Rules.CheckJCFY();
    EXPECT_EQ(World.User[flag], "1");
    EXPECT_EQ(deductions(), (std::vector<std::string>{"3500.01", "5000.00", "5000.00", "3500.00"}));

    // Once done, never again.
    World.Messages.clear();
    // Puts an old standard amount back, so that a second recalculation would have something to
    // change and would announce itself with a message.
    World.Exec("UPDATE SRMX SET JCFY = '4800.00'");
    Rules.CheckJCFY();
    EXPECT_TRUE(World.Messages.empty());

    // A month before the new rule reads no flag at all.
    World.User.clear();
    // System month 201810 means income month 201809, one month before the new deduction applies.
    // The check ends before it touches the flag, so the emptied settings stay empty.
    World.SystemMonthText = "201810";
    Rules.CheckJCFY();
    EXPECT_TRUE(World.User.empty());
    EXPECT_TRUE(World.Messages.empty());
}

}  // namespace
}  // namespace adminview
