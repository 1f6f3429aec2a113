/*
 * Checks the small parts the withholding views share: the message built from a JSON check result,
 * the tab control, the panel with a pointer, and the persons of the view fixture. The message
 * tests read the boxes recorded by the test environment, while the two control tests look at
 * state, geometry and single pixels.
 */
#include <QLabel>
#include <QStandardItemModel>
#include <QTreeView>
#include <set>
#include <QScrollBar>
#include <QTest>

#include "viewlib/controls/CheckBoxes.h"
#include "testing/ViewFixture.h"
#include "viewlib/controls/UlvEdit.h"
#include "withholdview/UlvPanelBorderEx.h"
#include "withholdview/UlvTabControl.h"
#include "viewlib/views/f_YKYJViewPublic.h"
#include "withholdview/tests/ViewTestEnv.h"

namespace withholdview {
namespace {

TEST(ErrorTexts, ShowJSONResultMessageShowsErrorsOnly) {
    testing::TViewTestEnv env;
    // An empty result counts as a failure, -1, just as a real error does; a list holding only
    // hints gives 0. A caller must not read -1 as proof that a box was shown.
    EXPECT_EQ(ShowJSONResultMessage("收入额", ""), -1);
    EXPECT_EQ(ShowJSONResultMessage("收入额", R"([{"ErrorMsg":"偏高","Type":"Hint"}])"), 0);
    EXPECT_TRUE(env.Messages().empty()) << "hints alone show no box";
    EXPECT_EQ(ShowJSONResultMessage("收入额", R"([{"ErrorMsg":"不能为负","Type":"Error"}])"), -1);
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"【收入额】编辑错误:不能为负"});
}

// An income change that pushes a cumulative deduction over its cap names the deduction's column;
// an entry on a property without a column keeps the edited one.
TEST(ErrorTexts, ShowJSONResultMessageNamesTheFailingColumn) {
    testing::TViewTestEnv env;
    // An empty caption means the property has no column, and the message then falls back to the
    // caption given as first argument.
    const auto captionOf = [](const std::string& prop) {
        return prop == "LJZXFJKC.SYLRZC" ? QStringLiteral("累计赡养老人") : QString();
    };
    EXPECT_EQ(ShowJSONResultMessage(
                  "收入额",
                  R"([{"PropName":"LJZXFJKC.SYLRZC","ErrorMsg":"超限","Type":"Error"},)"
                  R"({"PropName":"XX","ErrorMsg":"其他","Type":"Error"}])",
                  captionOf),
              -1);
    // Both errors share one box, one line each in the order of the list, and each line resolves
    // its own caption.
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"【累计赡养老人】编辑错误:超限\n"
                                                       "【收入额】编辑错误:其他"});
}

TEST(TabControl, ActivatingATabDeactivatesOnlyItsGroup) {
    QWidget panel;
    TUlvTabControl a(&panel), b(&panel), c(&panel), d(&panel), e(&panel);
    a.SetGroup(1);
    b.SetGroup(1);
    c.SetGroup(2);
    // a and b share group 1, c is in group 2, and d and e stay in the default group 0. Activating
    // b last may therefore switch off only a.
    a.SetActive(true);
    c.SetActive(true);
    d.SetActive(true);
    e.SetActive(true);
    b.SetActive(true);
    EXPECT_FALSE(a.Active());
    EXPECT_TRUE(b.Active());
    EXPECT_TRUE(c.Active()) << "another group";
    EXPECT_TRUE(d.Active());
    EXPECT_TRUE(e.Active()) << "group 0 tabs never deactivate others";
    EXPECT_EQ(a.size(), QSize(70, 31));
    EXPECT_EQ(a.ActiveColor(), QColor(0x42, 0x85, 0xF4));
}

TEST(PointerPanel, DefaultsAndThePointersTip) {
    TUlvPanelBorderEx panel;
    EXPECT_EQ(panel.size(), QSize(200, 180));
    EXPECT_EQ(panel.SharpCornersSides(), TSharpCornersSides::scsRight);
    // The pointer sits 86 pixels from the chosen side: 200 - 86 = 114 on the right, 86 on the
    // left.
    EXPECT_EQ(panel.PointerX(), 200 - 86);
    EXPECT_EQ(panel.Color(), QColor(0xF9, 0xFA, 0xFD));
    panel.SetSharpCornersSides(TSharpCornersSides::scsLeft);
    EXPECT_EQ(panel.PointerX(), 86);
    const QImage img = panel.grab().toImage();
    const QColor border(0xDE, 0xE0, 0xE4), body(0xF9, 0xFA, 0xFD);
    // The pixels follow the outline from the tip down. At y = 10 the top edge is drawn at x = 40
    // but left open at x = 86, where the pointer joins the body.
    EXPECT_EQ(img.pixelColor(86, 0), border) << "the tip";
    EXPECT_EQ(img.pixelColor(40, 0), QColor(Qt::white)) << "outside the pointer";
    EXPECT_EQ(img.pixelColor(86, 10), body) << "the pointer opens into the body";
    EXPECT_EQ(img.pixelColor(40, 10), border) << "the top edge";
    EXPECT_EQ(img.pixelColor(100, 100), body);
    EXPECT_EQ(panel.HorzScrollBar()->width(), 200);
    // QRect::bottom is top + height - 1, so 179 is the last row of the 180-pixel panel.
    EXPECT_EQ(panel.HorzScrollBar()->geometry().bottom(), 179);
}

// The shared view fixture's persons carry valid resident ids: the check character agrees with the
// one the common functions compute when they widen the 15-digit form of the same number.
TEST(ViewFixture, TwentyPersonsWithValidUniqueIds) {
    // Provides the common functions used for the check below.
    testing::TViewTestEnv env;
    const auto& persons = testsupport::TViewFixture::Persons();
    ASSERT_EQ(persons.size(), 20u);
    std::set<std::string> ids;
    int withCents = 0;
    for (const auto& p : persons) {
        ASSERT_EQ(p.Id.size(), 18u) << p.Name;
        // Leaves out the two century digits at positions 6 and 7 and the final check character: 6
        // + 9 = 15.
        const std::string short15 = p.Id.substr(0, 6) + p.Id.substr(8, 9);
        EXPECT_EQ(framework::GlobalVarsBaseFuncs()->SFZ15To18(short15), p.Id) << p.Name;
        ids.insert(p.Id);
        // Counts wages that are not whole yuan: 800050 counts, 800000 does not.
        withCents += p.WageCents % 100 != 0 ? 1 : 0;
    }
    EXPECT_EQ(ids.size(), 20u);
    EXPECT_GT(withCents, 10) << "wages carry cents";
}

}  // namespace
}  // namespace withholdview
