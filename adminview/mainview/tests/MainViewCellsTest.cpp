// The main window's cells and notices: which cells there are, their pictures, the notice list
// and the count refresh of the person cell, on the window itself.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "FakeMainViewWorld.h"
#include "adminview/mainview/MainViewCells.h"
#include "adminview/mainview/f_MainViewer.h"
#include "viewlib/cells/f_MainViewCell.h"
#include "viewlib/tests/QtTestApp.h"

namespace adminview {
namespace {

using shellview::home::TCellEnv;
using shellview::home::TFlowGridCell;

// What the callbacks of UseMenus answer from: Visible holds full menu codes, the two numbers are
// the counters of the person cell. A test may change them after UseMenus, and the next query sees
// the new values.
struct TMenus {
    std::vector<std::string> Visible;
    int RealNameFailed = 0, NotSubmitted = 0;
};

// The callbacks keep a reference to menus, so it must live as long as they are in use. The
// environment stays set after this returns, which is why the tests that call this end with
// SetCellEnv({}).
void UseMenus(TMenus& menus) {
    TCellEnv env;
    env.SubAppCode = [] { return std::string("93"); };
    // Puts "93" before the groups: "106-01-00-00-00" becomes "93106-01-00-00-00", the form of the
    // codes in Visible.
    env.MenuFuncCode = [](const std::string& groups) { return "93" + groups; };
    env.MenuListHas = [&menus](const std::string& code) {
        return std::find(menus.Visible.begin(), menus.Visible.end(), code) != menus.Visible.end();
    };
    env.RealNameFailedCount = [&menus] { return menus.RealNameFailed; };
    env.NotSubmittedCount = [&menus] { return menus.NotSubmitted; };
    shellview::home::SetCellEnv(std::move(env));
}

QStringList Names(const std::vector<TFlowGridCell*>& cells) {
    QStringList names;
    // A cell without an object name adds an empty string, so the list keeps one entry per cell in
    // the order given.
    for (TFlowGridCell* cell : cells) names << cell->objectName();
    return names;
}

TEST(MainViewCellsTest, WhichCellsShowFollowsTheMenusAndTheNewLayout) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Visible;
        bool NewLayout;
        QStringList Cells;
    };
    // The seven cells expected in every case, whatever the menus; the first three have no object
    // name.
    const QStringList head = {"", "", "", "Clerk", "IncomeFill", "Suffix", "Declare"};
    // PayTax needs either 93300-07-01-00-00 or 93104-04-03-00-00 in the menus. The last place goes
    // to SwitchVersion with the new layout, and without it to IncomeQuery when 93106-01-00-00-00
    // is there.
    const TCase cases[] = {
        {"new layout: switch, never the query", {"93106-01-00-00-00"}, true,
         head + QStringList{"SwitchVersion"}},
        {"pay by the menu's code", {"93300-07-01-00-00"}, true,
         head + QStringList{"PayTax", "SwitchVersion"}},
        {"pay by the voucher function", {"93104-04-03-00-00", "93106-01-00-00-00"}, false,
         head + QStringList{"PayTax", "IncomeQuery"}},
        {"neither pay menu: the query moves up", {"93106-01-00-00-00"}, false,
         head + QStringList{"IncomeQuery"}},
        {"no menus", {}, false, head},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMenus menus{c.Visible};
        UseMenus(menus);
        QWidget viewers, news;
        TMainViewCells cells(&viewers, &news);
        cells.InitFunctionCells(c.NewLayout);
        EXPECT_EQ(Names(cells.Cells()), c.Cells);
        // The one refreshed cell is the person cell.
        ASSERT_EQ(cells.RefreshList().size(), 1u);
        EXPECT_EQ(cells.RefreshList()[0]->objectName(), "Clerk");
    }
    // The last case's menus has gone out of scope, so the callbacks that refer to it are dropped
    // here.
    shellview::home::SetCellEnv({});
}

TEST(MainViewCellsTest, OfTheHostsFunctionsTheLayoutOpensThePersonRegisterOnly) {
    // Both the 93 and the M9 prefix pass for 300-02-01-00-00, while the same code without a prefix
    // does not.
    const struct {
        const char* Code;
        bool Offered;
    } cases[] = {
        {"93300-02-01-00-00", true},  {"M9300-02-01-00-00", true},
        {"93101-02-01-00-00", false}, {"93101-02-01-16-00", false},
        {"93103-02-00-00-00", false}, {"93104-04-03-00-00", false},
        {"93300-07-01-00-00", false}, {"93106-01-00-00-00", false},
        {"300-02-01-00-00", false},   {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(EarlierLayoutOffers(c.Code), c.Offered) << c.Code;
}

TEST(MainViewCellsTest, APictureIsTheFirstWhoseNameHoldsTheCellsName) {
    QWidget viewers, news;
    TMainViewCells cells(&viewers, &news);
    // The result points into imgContainer itself, so addresses are compared. An empty name is part
    // of any text, so the null result for it needs a check of its own.
    EXPECT_EQ(cells.FindCellImage("Clerk"), &cells.imgContainer[3].second);
    EXPECT_EQ(cells.FindCellImage("Income"), &cells.imgContainer[1].second);
    EXPECT_EQ(cells.FindCellImage("Nothing"), nullptr);
    EXPECT_EQ(cells.FindCellImage(""), nullptr);
}

TEST(MainViewCellsTest, TheNoticesWithTheirMarksDatesAndLinks) {
    QWidget viewers, news;
    TMainViewCells cells(&viewers, &news);
    std::vector<int> opened;
    cells.InitNotices([&](int index) { opened.push_back(index); });
    ASSERT_EQ(cells.Notices().size(), 10u);
    EXPECT_EQ(cells.Notices()[0]->FlowCell()->GetTitle(), "税务通知");
    // Two cells come before the pairs and each notice takes two: notice 2 has its text in cell 6
    // and its date in cell 7.
    for (size_t i = 0; i < TaxNotices.size(); ++i) {
        auto entry = cells.Notices()[2 + 2 * i]->FlowCell()->GetSubList()->GetItem(0);
        auto date = cells.Notices()[3 + 2 * i]->FlowCell()->GetSubList()->GetItem(0);
        EXPECT_EQ(entry->GetCaption(), QString::fromUtf8(TaxNotices[i].Text));
        EXPECT_TRUE(entry->GetIconAfterText());
        EXPECT_EQ(static_cast<bool>(entry->GetOnDrawIcon()), TaxNotices[i].New);
        EXPECT_EQ(date->GetCaption(), QString::fromLatin1(TaxNotices[i].Date));
        EXPECT_EQ(date->GetColor(), NoticeDateColor);
        EXPECT_FALSE(date->GetHoverFrame());
        EXPECT_TRUE(cells.Notices()[3 + 2 * i]->FlowCell()->GetSubList()->GetRightAligned());
    }
    // A click on a notice's line opens it.
    news.resize(900, 300);
    news.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&news));
    // Cell 6 is 2 + 2 * 2, the text cell of notice 2, so the click must report index 2 and not the
    // cell's own number.
    TFlowGridCell* third = cells.Notices()[6];
    const auto hit = third->FlowCell()->GetSubList()->GetItem(0)->GetHitRect();
    const QPoint at((hit.Left + hit.Right) / 2, (hit.Top + hit.Bottom) / 2);
    QTest::mouseMove(third, at);
    QTest::mouseClick(third, Qt::LeftButton, {}, at);
    EXPECT_EQ(opened, std::vector<int>{2});
}

TEST(MainViewCellsTest, TheCountRefreshOnTheWindowSwapsTheDescriptionAndTheCounters) {
    // Declared before the window, so it is destroyed after it and the callbacks stay valid while
    // the window lives.
    TMenus menus;
    menus.RealNameFailed = 2;
    menus.NotSubmitted = 1;
    UseMenus(menus);
    testworld::TFakeMainViewWorld world;
    world.NewLayout = false;
    Tfrm_MainViewer viewer(nullptr, &world);
    viewer.resize(1100, 640);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    TFlowGridCell* person = viewer.findChild<TFlowGridCell*>("Clerk");
    ASSERT_NE(person, nullptr);
    auto line = [&](int i) { return person->FlowCell()->GetSubList()->GetItem(i); };
    auto refresh = [&] {
        // The event queue takes ownership of the event, so it is made with new. processEvents
        // delivers it before refresh returns, and the checks that follow see the finished update.
        QCoreApplication::postEvent(&viewer,
                                    new QEvent(static_cast<QEvent::Type>(QEvent::User + 0x414)));
        QCoreApplication::processEvents();
    };
    refresh();
    EXPECT_EQ(line(1)->GetCaption(), "2人实名认证未通过");
    EXPECT_EQ(line(2)->GetCaption(), "1人未报送");
    EXPECT_FALSE(line(0)->GetVisible());
    EXPECT_TRUE(line(1)->GetVisible());
    // The callbacks read menus by reference, so the new counts need no second UseMenus, just
    // another refresh.
    menus.RealNameFailed = 0;
    menus.NotSubmitted = 0;
    refresh();
    EXPECT_TRUE(line(0)->GetVisible());
    EXPECT_FALSE(line(1)->GetVisible());
    EXPECT_FALSE(line(2)->GetVisible());
    // A cell that no longer refreshes leaves the list.
    person->FlowCell()->SetAutoRefresh(false);
    // The list is read after one more refresh; the test does not claim that it shrinks at
    // SetAutoRefresh itself.
    refresh();
    EXPECT_TRUE(viewer.Cells()->RefreshList().empty());
    shellview::home::SetCellEnv({});
}

}  // namespace
}  // namespace adminview
