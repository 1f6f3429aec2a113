/*
 * Tests the home page in two layers. The rules object runs alone against a fake world, and the
 * real page widget is shown and driven by window messages, clicks and direct calls to its timer
 * handlers. The fake world carries both sides of a test: fields set beforehand decide what it
 * answers, and its recorded calls, messages, logs and opened functions are compared afterwards.
 * News comes from a worker thread, so tests join that worker before they poll its flag. The cell
 * environment is shared by the whole process and is emptied again after each page test.
 */
#include "shellview/home/f_Ulv_HomePage.h"

#include <sys/stat.h>

#include <fstream>
#include <future>

#include <QCoreApplication>
#include <QDateEdit>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "rtl/IniFile.h"
#include "framework/cipher/f_VornDESCryptFile.h"
#include "viewlib/views/FrmRQ.h"
#include "viewlib/cells/FlowCellPaint.h"
#include "viewlib/cells/f_FlowGridCell.h"
#include "viewlib/cells/f_MainViewCell.h"
#include "viewlib/cells/f_MainViewData.h"
#include "shellview/home/tests/FakeHomeWorld.h"
#include "svclib/BaseFuncs.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::home {
namespace {

namespace fs = std::filesystem;

// The literals and text constants are UTF-8 bytes while widgets return QString, so expected texts
// pass through here before a comparison.
QString U(const char* s) { return QString::fromUtf8(s); }

// --- the month change

struct MonthCase {
    const char* name;
    QDate picked;
    bool earlierLayout = false;
    bool answerYes = false;
    // Six digits, year then month, as in "201902"; empty means no lower limit, which is how the
    // history cases can pick January 2019.
    std::string minimum;
    bool changeFlag = false;
    int sbms = 0;
    std::string region = "31011500";
    bool switchResult = true;
    // A page refuses to close.
    bool pageStays = false;
    // expected
    QDate picker;
    // In the table only the failed switch expects true.
    bool hideRQ = false;
    bool switched = false;
    // Compared as a whole, so an extra, missing or reordered call fails the case.
    std::vector<std::string> calls;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
};

// The table shows the order of the checks. A month in 2018 ends in the question or the message
// about the earlier layout, and a month below the minimum ends in a message; neither closes a
// page. Only then are the other pages closed, and only if all of them close is the month switched.
// Whenever the switch does not happen, the picker goes back to March.
TEST(HomePageRulesTest, MonthChange) {
    const QDate march(2019, 3, 1), dec2018(2018, 12, 1), jan(2019, 1, 1), feb(2019, 2, 1);
    // Names the month that was picked, January 2019, and not the minimum of 201902.
    const std::string minimumText =
        "您选择的所得月份[2019年01月]小于系统最小可用月份，请重新选择。";
    // Fields a case leaves out keep their defaults, and for the expected vectors this means "must
    // stay empty". "Same month" therefore checks that nothing is called, shown or asked.
    const MonthCase cases[] = {
        {.name = "same month", .picked = march, .picker = march},
        {.name = "2018 with earlier layout, no",
         .picked = dec2018,
         .earlierLayout = true,
         .answerYes = false,
         .picker = march,
         .questions = {TextAskSwitchLayout}},
        {.name = "2018 with earlier layout, yes",
         .picked = dec2018,
         .earlierLayout = true,
         .answerYes = true,
         .picker = march,
         .calls = {"SwitchSubApp 93 91310115MA1H7XQ25K"},
         .questions = {TextAskSwitchLayout}},
        {.name = "2018 without earlier layout",
         .picked = dec2018,
         .picker = march,
         .messages = {TextNoEarlierLayout}},
        {.name = "below the minimum",
         .picked = jan,
         .minimum = "201902",
         .picker = march,
         .messages = {minimumText}},
        {.name = "the minimum itself",
         .picked = feb,
         .minimum = "201902",
         .picker = feb,
         .switched = true,
         .calls = {"CloseAllOtherForms", "SwitchSDYF 201902"}},
        {.name = "history, region 32",
         .picked = jan,
         .changeFlag = true,
         .sbms = 1,
         .region = "32010000",
         .picker = jan,
         .switched = true,
         .calls = {"CloseAllOtherForms", "SwitchSDYF 201901"},
         .messages = {TextHistoryMonth32}},
        {.name = "history, other region",
         .picked = jan,
         .changeFlag = true,
         .sbms = 1,
         .picker = jan,
         .switched = true,
         .calls = {"CloseAllOtherForms", "SwitchSDYF 201901"},
         .messages = {TextHistoryMonth}},
        {.name = "history, media declaration",
         .picked = jan,
         .changeFlag = true,
         .sbms = 0,
         .picker = jan,
         .switched = true,
         .calls = {"CloseAllOtherForms", "SwitchSDYF 201901"}},
        {.name = "history, flag off",
         .picked = jan,
         .changeFlag = false,
         .sbms = 1,
         .picker = jan,
         .switched = true,
         .calls = {"CloseAllOtherForms", "SwitchSDYF 201901"}},
        {.name = "a page stays open",
         .picked = feb,
         .pageStays = true,
         .picker = march,
         .calls = {"CloseAllOtherForms"}},
        {.name = "switch fails",
         .picked = feb,
         .switchResult = false,
         .picker = march,
         .hideRQ = true,
         .calls = {"CloseAllOtherForms", "SwitchSDYF 201902"}},
    };
    // Each case gets its own world and rules, so no recorded call or folder carries over from the
    // case before.
    for (const MonthCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFakeHomeWorld world;
        // The host lays the earlier layout into its own folder of the installation.
        if (c.earlierLayout) fs::create_directories(world.Root / "AppModules/ZEDUR");
        world.AnswerYes = c.answerYes;
        world.MinimumMonth = c.minimum;
        world.ChangeMessageFlag = c.changeFlag;
        world.Sbms = c.sbms;
        world.Region = c.region;
        world.SwitchResult = c.switchResult;
        // The table says that a page stays; the world wants the result of closing, hence the
        // negation.
        world.CloseResult = !c.pageStays;
        THomePageRules rules(world);
        const TMonthOutcome outcome = rules.MonthChosen(c.picked);
        EXPECT_EQ(outcome.Picker, c.picker);
        EXPECT_EQ(outcome.HideRQ, c.hideRQ);
        EXPECT_EQ(outcome.Switched, c.switched);
        EXPECT_EQ(world.Calls, c.calls);
        EXPECT_EQ(world.Messages, c.messages);
        EXPECT_EQ(world.Questions, c.questions);
    }
}

// Without an income month the first show yields an invalid date and one message. The month before
// today does not depend on it: from 15 April 2019 it is still March 2019.
TEST(HomePageRulesTest, EmptyIncomeMonthIsReported) {
    TFakeHomeWorld world;
    world.Sdyf = "";
    THomePageRules rules(world);
    EXPECT_FALSE(rules.FirstShowMonth().isValid());
    EXPECT_EQ(world.Messages, std::vector<std::string>{TextMonthInitFailed});
    EXPECT_EQ(rules.PriorMonthOfToday(), QDate(2019, 3, 1));
}

// --- the page

class HomePageTest : public ::testing::Test {
protected:
    // The callbacks read the fixture's fields when they are called, so a test only changes a
    // counter and sends a refresh; the environment need not be set again.
    void SetUp() override {
        TCellEnv env;
        env.SubAppCode = [] { return std::string("M9"); };
        env.OpenFunction = [this](const std::string& code) {
            // The cells pass only a code, while the world's function also takes a parameter
            // string.
            std::string params;
            return world.OpenFunction(code, params);
        };
        env.RealNameFailedCount = [this] { return realNameFailed; };
        env.NotSubmittedCount = [this] { return notSubmitted; };
        SetCellEnv(env);
    }
    // The callbacks capture this fixture, so they must be gone before it is. The page goes first,
    // so no cell is left alive with an empty environment.
    void TearDown() override {
        page.reset();
        SetCellEnv({});
    }
    // Builds and shows the page with today fixed at 15 April 2019. It returns once the page is
    // active, its news worker has ended and its hand-over call is recorded, so that this delayed
    // call can't land among the calls a test checks later.
    void Show(int width = 1200) {
        page = std::make_unique<Tfrm_UlvHomePage>(world, rtl::MakeRef<svclib::TBaseFuncs>(),
                                                  [] { return QDate(2019, 4, 15); });
        page->resize(width, 640);
        page->show();
        // After the join the worker's flag is already written, so a test can call the timer
        // handler itself instead of waiting for news.
        page->Rules().JoinNewsWorker();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        QCoreApplication::processEvents();
        // The page hands itself over 100 ms after it is shown; a test's own calls come after.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Count("SetMainViewHandle") == 1; }, 5000));
    }
    // Delivers a window message as the host does.
    void Send(uint32_t msg) {
        // sendEvent runs the handler before it returns. Only what the handler posts or leaves to a
        // timer still needs the event loop.
        host::TWindowMessageEvent e(msg, 0, 0);
        QCoreApplication::sendEvent(page.get(), &e);
    }
    // Matches the complete text with its arguments: "HideMenu" alone would not count "HideMenu
    // M9300-07-03-00-00".
    int Count(const std::string& call) {
        return int(std::count(world.Calls.begin(), world.Calls.end(), call));
    }

    TFakeHomeWorld world;
    int realNameFailed = 0, notSubmitted = 0;
    // Declared after the world it works on, so it is also destroyed before it.
    std::unique_ptr<Tfrm_UlvHomePage> page;
};

// Covers what a first show sets off. The first four calls are compared in order; later ones come
// through messages and a timer and are only counted.
TEST_F(HomePageTest, FirstShowRunsItsStepsInOrder) {
    world.SetNotices(0);
    Show();
    EXPECT_TRUE(page->dtSDYF->isVisible());
    EXPECT_EQ(page->dtSDYF->text(), U("2019年03月"));
    const std::vector<std::string> first(world.Calls.begin(), world.Calls.begin() + 4);
    EXPECT_EQ(first,
              (std::vector<std::string>{"CheckCertTypeSetting", "SetMenusState",
                                        "HideMenu M9300-07-03-00-00", "WarmAddressDictionary"}));
    // Asserted, not just expected, since the lines below index into the list.
    ASSERT_EQ(page->Cells().size(), 9u);
    EXPECT_EQ(page->Cells()[0]->FlowCell()->GetTitle(), U("常用功能"));
    EXPECT_EQ(page->Cells()[5]->FlowCell()->GetTitle(), U("综合所得申报"));
    EXPECT_EQ(page->Cells()[6]->FlowCell()->GetTitle(), U("分类所得申报"));
    EXPECT_EQ(page->Cells()[7]->FlowCell()->GetTitle(), U("非居民所得申报"));
    EXPECT_EQ(page->Cells()[3]->FlowCell()->GetIconKey(), QStringLiteral("Clerk"));
    EXPECT_TRUE(page->Cells()[2]->FlowCell()->GetSubList()->GetHorizontal());
    // One cell asks for refreshes, so the refresh message has a single cell to update.
    EXPECT_EQ(page->RefreshList().size(), 1u);
    EXPECT_TRUE(page->pnlNewCent->isVisible());
    EXPECT_EQ(page->pnlNewCent->text(), U(TextNoPending));
    EXPECT_EQ(page->labNum->text(), QStringLiteral("(0)"));
    EXPECT_FALSE(page->labMore->isVisible());
    // 1042 after the show: the run event, the install notice once, the process id.
    EXPECT_EQ(Count("SetEvent Quorn30_DUDI_RUN"), 1);
    // Stops the test here if nothing was started, because the next line reads the first entry.
    ASSERT_EQ(world.Started.size(), 1u);
    EXPECT_EQ(world.Started[0], world.ClientPath() + "Startup/Wrenox/installNotice.exe " +
                                    "Areacode=3101;Action=notice;nsrsbh=91310115MA1H7XQ25K");
    // The mark that keeps the notice from starting again; the next test sets it beforehand.
    EXPECT_EQ(world.Config["IsShowSBFNotice"], "1");
    // The page runs inside the test process, so the stored id must be the test's own.
    EXPECT_EQ(rtl::TIniFile(world.DkdjInfoFile()).ReadString("info", "pid", ""),
              std::to_string(::getpid()));
    EXPECT_EQ(Count("ShowSetBMBH"), 0);
    // 1041 stores the page as the main view after its short wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Count("SetMainViewHandle") == 1; }, 2000));
    // Several steps may refresh the frame, so only a lower bound holds.
    EXPECT_EQ(Count("RefreshFrameInfo") >= 1, true);
}

// Turns round the conditions of the first show: the notice is marked as shown, the menu flag is
// on, the BMBH dialog is needed and the menu setup returns -1. So nothing is started, the menu
// stays, the dialog is asked for once and the failure goes to the log.
TEST_F(HomePageTest, TheInstallNoticeRunsOnlyOnceAndTheMenuFollowsItsFlag) {
    world.Config["IsShowSBFNotice"] = "1";
    world.ShowYHDDYSZ = true;
    world.NeedsBMBH = true;
    world.MenusResult = -1;
    Show();
    EXPECT_TRUE(world.Started.empty());
    EXPECT_EQ(Count("HideMenu M9300-07-03-00-00"), 0);
    EXPECT_EQ(Count("ShowSetBMBH"), 1);
    EXPECT_NE(std::find(world.Logs.begin(), world.Logs.end(), TextMenuInitFailed),
              world.Logs.end());
}

// Item 0 is the description, items 1 and 2 are the counter lines. With 2 and 3 the counters
// replace the description; with 0 and 3 both counter lines stay, the first reading 0; with 0 and 0
// the description returns.
TEST_F(HomePageTest, PersonCountersShowTheDescriptionOnlyWhenBothAreZero) {
    Show();
    ISubList& list = *page->Cells()[3]->FlowCell()->GetSubList();
    // After the first refresh: both zero.
    EXPECT_TRUE(list.GetItem(0)->GetVisible());
    EXPECT_FALSE(list.GetItem(1)->GetVisible());
    EXPECT_FALSE(list.GetItem(2)->GetVisible());
    realNameFailed = 2;
    notSubmitted = 3;
    // The new numbers reach the captions only through a refresh.
    Send(MsgRefresh);
    EXPECT_FALSE(list.GetItem(0)->GetVisible());
    EXPECT_EQ(list.GetItem(1)->GetCaption(), U("2人实名认证未通过"));
    EXPECT_EQ(list.GetItem(2)->GetCaption(), U("3人未报送"));
    EXPECT_TRUE(list.GetItem(1)->GetVisible());
    EXPECT_TRUE(list.GetItem(2)->GetVisible());
    // One counter back to zero: still the counter lines.
    realNameFailed = 0;
    Send(MsgRefresh);
    EXPECT_EQ(list.GetItem(1)->GetCaption(), U("0人实名认证未通过"));
    EXPECT_FALSE(list.GetItem(0)->GetVisible());
    EXPECT_TRUE(list.GetItem(1)->GetVisible());
    notSubmitted = 0;
    Send(MsgRefresh);
    EXPECT_TRUE(list.GetItem(0)->GetVisible());
    EXPECT_FALSE(list.GetItem(2)->GetVisible());
    // A cell that stops refreshing leaves the list.
    page->Cells()[3]->FlowCell()->SetAutoRefresh(false);
    // The cell is dropped while the refresh message is handled, not when its flag changes, so the
    // message has to be sent before the list is empty.
    Send(MsgRefresh);
    EXPECT_TRUE(page->RefreshList().empty());
}

// The three counts stand for none, fewer than the rows and more than the rows. With 7 the number
// and the icon message still say 7 while five rows show.
TEST_F(HomePageTest, PendingItemsShowAtMostFiveAndOpenTheirFunction) {
    for (int n : {0, 3, 7}) {
        SCOPED_TRACE(n);
        // The world outlives the loop's pages, so without this the check of the first opened
        // function would read an entry from an earlier round.
        world.Opened.clear();
        world.SetNotices(n);
        Show();
        // The news arrives: the worker has written its flag.
        ASSERT_TRUE(page->TimerDisMess->isActive());
        // Called directly, so the test doesn't depend on the timer's interval.
        page->TimerDisMessTimer();
        EXPECT_FALSE(page->TimerDisMess->isActive());
        EXPECT_EQ(world.FrameMessages.back(), std::make_pair(FrameMsgNoticeIcon, int64_t(n)));
        EXPECT_EQ(world.Opened.at(0), "M9300-12-01-01-00|");
        EXPECT_EQ(page->labNum->text(), QStringLiteral("(%1)").arg(n));
        EXPECT_EQ(page->pnlNewCent->isVisible(), n == 0);
        EXPECT_EQ(page->labMore->isVisible(), n > 0);
        // For 3 the rows 0 to 2 are visible and 3 and 4 hidden; for 7 all five are visible.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(page->labMess[i]->isVisible(), i < n);
        // The clicks below need at least two rows, which 3 and 7 provide.
        if (n == 0) continue;
        EXPECT_EQ(page->labMess[0]->text(), U("【争议申诉】张伟2019年3月工资薪金所得申诉"));
        EXPECT_EQ(page->labdate[0]->text(), QStringLiteral("2019-04-01"));
        // Row 1 is the second notice, so its own title, date and id must appear in the parameters,
        // not those of the first.
        QTest::mouseClick(page->labMess[1], Qt::LeftButton);
        EXPECT_EQ(world.Opened.back(),
                  "M9300-12-01-04-00|bt=李娜劳务报酬所得争议;sj=2019-04-02;"
                  "ywkzzd=ywlx&eq%GZXJ;id=1001;");
        QTest::mouseClick(page->labMore, Qt::LeftButton);
        EXPECT_EQ(world.Opened.back(), "M9300-12-01-02-00|xxlx=ZYSS;");
    }
}

// A refused function leaves a log line that begins with the class and method that asked for it.
// Once the world has no notice manager, the panel shows its empty text although two notices were
// set.
TEST_F(HomePageTest, RefusedFunctionsAreLoggedAndNoManagerKeepsThePanelEmpty) {
    world.SetNotices(2);
    world.OpenResult = false;
    Show();
    page->TimerDisMessTimer();
    page->labMoreClick();
    EXPECT_NE(std::find(world.Logs.begin(), world.Logs.end(),
                        "[Tfrm_UlvHomePage.ShowAllMessages]该功能暂未提供。"),
              world.Logs.end());
    world.HasNotices = false;
    page->ShowPending(page->Rules().GetMessages(true));
    EXPECT_EQ(page->pnlNewCent->text(), U(TextNoPending));
}

// The year is read from the year label and the month from the label passed in. Two labels choose a
// month, a null month label changes only the year, and two nulls ask for the current period.
TEST_F(HomePageTest, MonthChangeThroughThePicker) {
    Show();
    // Success posts 1044: the counters and the frame refresh.
    world.Calls.clear();
    page->imgSDYFClick();
    EXPECT_TRUE(page->pnlSDYFSelect->isVisible());
    page->FrmRQ->lblNF->setText(QStringLiteral("2019"));
    page->PeriodSelected(page->FrmRQ->lblNF, page->FrmRQ->MonthLabel(2));
    EXPECT_FALSE(page->pnlSDYFSelect->isVisible());
    // The refresh after a successful switch is posted, so it is recorded only once the events are
    // processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(world.Calls, (std::vector<std::string>{"CloseAllOtherForms", "SwitchSDYF 201902",
                                                 "RefreshFrameInfo"}));
    EXPECT_EQ(page->dtSDYF->text(), U("2019年02月"));
    // Failure puts the old month back.
    world.SwitchResult = false;
    world.Calls.clear();
    page->PeriodSelected(page->FrmRQ->lblNF, page->FrmRQ->MonthLabel(1));
    QCoreApplication::processEvents();
    // No frame refresh follows a failed switch.
    EXPECT_EQ(world.Calls, (std::vector<std::string>{"CloseAllOtherForms", "SwitchSDYF 201901"}));
    EXPECT_EQ(page->dtSDYF->text(), U("2019年02月"));
    // The same month: nothing.
    page->PeriodSelected(page->FrmRQ->lblNF, page->FrmRQ->MonthLabel(2));
    QCoreApplication::processEvents();
    // Still the two calls of the failed attempt.
    EXPECT_EQ(world.Calls.size(), 2u);
    // Only the year: the picker moves, nothing else happens.
    page->FrmRQ->lblNF->setText(QStringLiteral("2020"));
    // Moves the picker from February 2019 to February 2020 without closing pages or switching.
    page->PeriodSelected(page->FrmRQ->lblNF, nullptr);
    EXPECT_EQ(page->dtSDYF->text(), U("2020年02月"));
    EXPECT_EQ(world.Calls.size(), 2u);
    // The current period: the month before today.
    world.SwitchResult = true;
    page->PeriodSelected(nullptr, nullptr);
    EXPECT_EQ(page->dtSDYF->text(), U("2019年03月"));
    // The events are not processed here, so the posted refresh has not arrived and the switch is
    // still the last call.
    EXPECT_EQ(world.Calls.back(), "SwitchSDYF 201903");
}

// A company switch starts a short timer whose handler stops it again and leaves the news timer
// running. A change of persons reloads them and closes the other pages.
TEST_F(HomePageTest, CompanySwitchAndPersonChangeMessages) {
    Show();
    Send(MsgCompanySwitched);
    EXPECT_TRUE(page->MsgTimer->isActive());
    page->MsgTimerTimer();
    EXPECT_FALSE(page->MsgTimer->isActive());
    EXPECT_TRUE(page->TimerDisMess->isActive());
    Send(MsgPersonsChanged);
    EXPECT_EQ(Count("ReinitPersons"), 1);
    EXPECT_EQ(Count("CloseAllOtherForms"), 1);
}

// The page is reused while it lives. The host may delete it, and the next call must notice that
// and build another instead of handing out the old pointer.
TEST_F(HomePageTest, TheHostGetsTheSamePageAgain) {
    std::vector<QWidget*> shown;
    // Takes the place of the host: records the page and reports that it was shown.
    auto show = [&](QWidget* p) {
        shown.push_back(p);
        return true;
    };
    const auto funcs = rtl::MakeRef<svclib::TBaseFuncs>();
    ASSERT_TRUE(ShowHomePage(world, show, funcs));
    ASSERT_TRUE(ShowHomePage(world, show, funcs));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_EQ(shown[0]->objectName(), QStringLiteral("Tfrm_UlvHomePage"));
    // Released by the host: the next call makes a new one.
    delete shown[0];
    ASSERT_TRUE(ShowHomePage(world, show, funcs));
    // A new page can land at the address of the deleted one, so comparing the two pointers would
    // prove nothing.
    EXPECT_NE(shown[2], nullptr);
    delete shown[2];
}

// Records where each piece of text lands, measured with the font the painter draws it in: its
// advance and its ink.
class TMeasuringCanvas : public TPainterCanvas {
public:
    using TPainterCanvas::TPainterCanvas;
    // Joins two rectangles, because a glyph's ink can reach past its advance. The ink rectangle is
    // relative to the baseline while y is the top of the line, so the ascent is added: with y 20
    // and ascent 12, ink starting at -11 begins at 21.
    void TextOut(int x, int y, const QString& text) override {
        const QFontMetrics fm = Painter().fontMetrics();
        QRect drawn(x, y, fm.horizontalAdvance(text), fm.height());
        drawn |= fm.boundingRect(text).translated(x, y + fm.ascent());
        Drawn.push_back({drawn, text});
        TPainterCanvas::TextOut(x, y, text);
    }
    std::vector<std::pair<QRect, QString>> Drawn;
};

// The function cells' titles and grey lines wrap inside their frames at every page width: from
// the narrowest the page lays out to a wide screen, through the page beside the host's 180 pixel
// navigation in its 1340 pixel frame, at the page height that frame leaves. Nothing is cut off.
TEST_F(HomePageTest, CellTextsStayInsideTheirCellsAtEveryWidth) {
    Show();
    std::vector<int> widths{1340 - 180};
    // Steps of 4 pixels up to 1920, starting at the smallest width the layout allows.
    for (int w = page->minimumSizeHint().width(); w <= 1920; w += 4) widths.push_back(w);
    // The person cell with its description line, then with its two counter lines and their icons.
    for (const int counted : {0, 1}) {
        // Gives 0 and 0, which shows the description, then 1234 and 1234, which shows both counter
        // lines with four digits.
        realNameFailed = notSubmitted = counted * 1234;
        Send(MsgRefresh);
        for (const int width : widths) {
            page->resize(width, 620);
            QCoreApplication::processEvents();
            // A layout that refuses the width would otherwise have the wrong size measured.
            ASSERT_EQ(page->width(), width);
            for (TFlowGridCell* cell : page->Cells()) {
                IFlowCell& flow = *cell->FlowCell();
                // Collects the title and the visible captions in drawing order; hidden items must
                // not be drawn.
                QString shown = flow.GetTitle();
                ISubList& list = *flow.GetSubList();
                for (int i = 0; i < list.GetCount(); ++i)
                    if (list.GetItem(i)->GetVisible()) shown += list.GetItem(i)->GetCaption();
                // The cell is painted a second time into an image of its own size, with the same
                // hover and wide state, so the recorded positions are those of the widget.
                QImage image(cell->size(), QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&image);
                TMeasuringCanvas canvas(painter);
                PaintFlowCell(flow, canvas, TRectI::From(cell->rect()),
                              {cell->Hovered(), cell->Wide()});
                // The frame the cell draws (or would draw, unbordered).
                const QRect frame = cell->rect().adjusted(4, 4, -4, -4);
                QString drawn;
                for (const auto& [rect, text] : canvas.Drawn) {
                    EXPECT_TRUE(frame.contains(rect))
                        << "page " << width << ": \"" << text.toStdString() << "\" at " << rect.x()
                        << "," << rect.y() << " " << rect.width() << "x" << rect.height()
                        << " outside " << frame.x() << "," << frame.y() << " " << frame.width()
                        << "x" << frame.height();
                    drawn += text;
                }
                // Wrapped pieces joined again must give the full text. A caption drawn as "ab" and
                // "cd" passes as "abcd"; a shortened or dropped piece does not.
                EXPECT_EQ(drawn.toStdString(), shown.toStdString())
                    << "page " << width << ", counters " << counted;
            }
            // Stops at the first bad width, as hundreds of neighbouring widths would repeat the
            // same failure.
            if (HasFailure()) return;
        }
    }
}

// --- the news worker

// A notice manager whose fetch waits until the test lets it go.
class TGatedNotices : public notice::TNoticeManager {
public:
    // The exchange lets only the first fetch report and wait; later ones pass straight through. It
    // also keeps the promise from being set twice, which would throw.
    int32_t FetchNotices(rtl::IInterface* reserved) override {
        if (first.exchange(false)) {
            entered.set_value();
            opened.wait();
        }
        return TNoticeManager::FetchNotices(reserved);
    }
    std::atomic<bool> first{true};
    std::promise<void> entered, gate;
    // Initialised from the gate, so it must stay declared after it.
    std::shared_future<void> opened = gate.get_future().share();
};

// Holds the first fetch open, asks for a second start and counts fetches: the running worker does
// both, and the flag appears only after the second.
TEST(HomePageRulesTest, OneNewsWorkerAtATime) {
    TFakeHomeWorld world;
    auto gated = rtl::MakeRef<TGatedNotices>();
    world.Notices = gated;
    THomePageRules rules(world);
    rules.StartNewsThread();
    // Waits until the worker is inside the fetch, so the second start surely meets a running one.
    gated->entered.get_future().wait();
    // A start while the worker runs: no second thread; the flag waits for one more fetch.
    rules.StartNewsThread();
    EXPECT_FALSE(rules.PollFlag());
    // Must come before the join, which would otherwise wait forever for the blocked worker.
    gated->gate.set_value();
    rules.JoinNewsWorker();
    EXPECT_EQ(gated->FetchCount(), 2);
    // Polling uses up the flag: the first poll finds it and removes the file, so the second
    // returns false.
    EXPECT_TRUE(rules.PollFlag());
    EXPECT_FALSE(fs::exists(rules.FlagFile()));
    EXPECT_FALSE(rules.PollFlag());
}

// --- forced security and the token hand-over

TEST(HomePageRulesTest, ForcedSecurity) {
    // The check runs when the setting is "1", with or without a ticket, except for the company
    // switch ticket. With "0" it doesn't run.
    struct {
        const char* qzaqyz;
        std::string ticket;
        bool checks;
    } cases[] = {{"1", "", true},
                 {"1", "TICKET-123", true},
                 {"1", admincore::CompanySwitchTicket, false},
                 {"0", "", false}};
    for (const auto& c : cases) {
        TFakeHomeWorld world;
        world.Config["qzaqyz"] = c.qzaqyz;
        world.StartParams["ticket"] = c.ticket;
        THomePageRules(world).CheckForcedSecurity();
        const std::vector<std::string> expected =
            c.checks ? std::vector<std::string>{"PlatformNotify", "CheckToken"}
                     : std::vector<std::string>{};
        EXPECT_EQ(world.Calls, expected);
    }
}

// Only a start with funcId 22 hands the token over; without it the call returns false and nothing
// ends. With it the token is checked, encrypted, written as Base64 to a dated file and announced
// by an event, and the program is told to exit with -1.
TEST(HomePageRulesTest, TokenHandOver) {
    TFakeHomeWorld world;
    THomePageRules rules(world);
    EXPECT_FALSE(rules.HandOverToken());
    EXPECT_TRUE(world.ExitCodes.empty());
    world.StartParams["funcId"] = "22";
    ASSERT_TRUE(rules.HandOverToken());
    const fs::path file = world.TempFolder() / "TOKEN_20190415.ini";
    ASSERT_TRUE(fs::exists(file));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits; what remains is read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string value = rtl::TIniFile(file).ReadString("TOKEN", "VALUE", "");
    EXPECT_EQ(value.find("token"), std::string::npos);
    const std::string cipher =
        QByteArray::fromBase64(QByteArray::fromStdString(value)).toStdString();
    // Reverses the stored value: Base64 off first, then the cipher, which must give the world's
    // token again.
    EXPECT_EQ(DESCipherBytes(cipher, world.ConfigFileKey(), false), world.Token);
    // The same bytes as the file route: the token in a file, encrypted with the file cipher.
    const fs::path json = world.Root / "token.json", dat = world.Root / "token.dat";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is encrypted.
    std::ofstream(json, std::ios::binary) << world.Token;
    ASSERT_TRUE(DESEncryptFileEx(json.string(), dat.string(), world.ConfigFileKey(), false));
    std::string fileBytes;
    ASSERT_TRUE(ReadFileToString(dat.string(), fileBytes));
    EXPECT_EQ(fileBytes, cipher);
    EXPECT_EQ(world.Calls, (std::vector<std::string>{"CheckToken", "SetEvent HARVK_TOKEN"}));
    EXPECT_EQ(world.ExitCodes, std::vector<int>{-1});
}

// A failed check still counts as handled: the call returns true and the exit is requested, only
// the file is left out.
TEST(HomePageRulesTest, FailedTokenCheckWritesNoFileButStillEnds) {
    TFakeHomeWorld world;
    world.StartParams["funcId"] = "22";
    world.TokenResult = false;
    THomePageRules rules(world);
    ASSERT_TRUE(rules.HandOverToken());
    EXPECT_FALSE(fs::exists(rules.TokenFile()));
    EXPECT_EQ(world.ExitCodes, std::vector<int>{-1});
}

}  // namespace
}  // namespace shellview::home
