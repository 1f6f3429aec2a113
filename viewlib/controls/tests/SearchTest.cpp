/*
 * Checks the name search from its matching up to the working control. The first tests ask the list
 * of choices directly which entries a typed text finds, by the text itself or by pinyin initials.
 * The next gives the placing function plain rectangles, so it needs no window. The last two open
 * the real popup by mouse or by call and drive it with keys: typing narrows the list, and Enter on
 * a highlighted row hands its text and data back to the search box.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/tests/ControlsTestEnv.h"

namespace viewlib {
namespace {

// Filter gives indexes into the choices; turning them into texts lets a failure show names, and
// keeps their order in the comparison.
QStringList Found(const TSearchChoices& c, const char* typed, int max = 1000) {
    QStringList out;
    for (int i : c.Filter(QString::fromUtf8(typed), max)) out << c.Text(i);
    return out;
}

TEST(SearchChoices, TextAndPinyinInitials) {
    TSearchChoices c;
    c.Add(QString::fromUtf8("张三[110101199001011234]"), 1);
    c.Add(QString::fromUtf8("长乐"), 2);
    c.Add(QString::fromUtf8("李四"), 3);
    c.Add(QStringLiteral("Bank of Shanghai"), 4);
    c.Add(QStringLiteral("   "), 5);
    ASSERT_EQ(c.Count(), 4) << "a blank entry is left out";

    struct Row {
        const char* typed;
        QStringList expected;
    };
    const QString zs = QString::fromUtf8("张三[110101199001011234]");
    const QString cl = QString::fromUtf8("长乐");
    const QString ls = QString::fromUtf8("李四");
    const QString bank = QStringLiteral("Bank of Shanghai");
    // Both characters of 长乐 have two readings, z or c and l or y, so "cl", "zy", "cy" and "zl" all
    // find it. "cz" would use two readings of the one character and finds nothing. "s" shows that
    // a match may start inside the initials or the text. Blanks around the typed text do not
    // count, and blank text finds every entry.
    const Row rows[] = {
        {"zs", {zs}},
        {"ZS", {zs}},
        {"cl", {cl}},
        {"zy", {cl}},
        {"cy", {cl}},
        {"zl", {cl}},
        {"cz", {}},
        {"ls", {ls}},
        {"s", {zs, ls, bank}},
        {"19900101", {zs}},
        {"张", {zs}},
        {"乐", {cl}},
        {"shang", {bank}},
        {"SHANG", {bank}},
        {"  zs  ", {zs}},
        {"", {zs, cl, ls, bank}},
        {"   ", {zs, cl, ls, bank}},
        {"xyz", {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.typed);
        EXPECT_EQ(Found(c, r.typed), r.expected);
    }
    EXPECT_EQ(Found(c, "", 2), (QStringList{zs, cl})) << "at most the count, in the order added";

    // A caller's own pinyin text is searched as it is.
    c.AddWithPinyin(QString::fromUtf8("王五"), QStringLiteral("ww,wwu"), 6);
    // The given pinyin is in small letters, so capitals typed by the user must match it too.
    EXPECT_EQ(Found(c, "WW"), (QStringList{QString::fromUtf8("王五")}));
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
}

TEST(SearchChoices, LongListsKeepPinyinMatching) {
    TSearchChoices c;
    for (int i = 0; i < 1200; ++i) c.Add(QStringLiteral("P%1").arg(i), i);
    c.Add(QString::fromUtf8("张三"), 1200);
    // The name is entry 1201 while the limit is 1000, so the limit has to count the matches and
    // not the entries looked through.
    EXPECT_EQ(Found(c, "zs"), (QStringList{QString::fromUtf8("张三")}));
}

TEST(SearchPopup, Placement) {
    struct Row {
        const char* name;
        QRect control;
        QRect expected;
        // The work area of a row that names none: its right edge is at 1920 and its lower one at
        // 1040.
        QRect work = QRect(0, 0, 1920, 1040);
    };
    // The popup is as wide as the box and wants a height of 164. A box at 844 ends at 876, and 876
    // + 164 is exactly 1040, so it still fits below. At 1000 only 8 pixels are left below, so it
    // goes up to 1000 - 164 = 836. Where neither side has 164, the roomier one is used and the
    // height cut: in the area from 20 to 170, the box at 120 leaves 18 below and 100 above, so the
    // popup gets 100.
    const Row rows[] = {
        {"under the box", QRect(100, 100, 200, 32), QRect(100, 132, 200, 164)},
        {"kept inside on the right", QRect(1800, 100, 200, 32), QRect(1720, 132, 200, 164)},
        {"kept inside on the left", QRect(-50, 100, 200, 32), QRect(0, 132, 200, 164)},
        {"just fits under the box", QRect(100, 844, 200, 32), QRect(100, 876, 200, 164)},
        {"above near the bottom", QRect(100, 1000, 200, 32), QRect(100, 836, 200, 164)},
        {"cut under the box when below has more room", QRect(100, 50, 200, 32),
         QRect(100, 82, 200, 118), QRect(0, 0, 1920, 200)},
        {"cut above the box at the top of the work area", QRect(100, 120, 200, 32),
         QRect(100, 20, 200, 100), QRect(0, 20, 1920, 150)},
        {"a work area off the origin", QRect(2100, 700, 200, 32), QRect(2100, 536, 200, 164),
         QRect(1920, 0, 1920, 800)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const QRect placed = PlaceSearchPopup(r.control, 164, r.work);
        EXPECT_EQ(placed, r.expected);
        EXPECT_FALSE(placed.intersects(r.control)) << "the popup covers its box";
        EXPECT_TRUE(r.work.contains(placed));
    }
}

// A box inside a scrolled area of a dialog away from the screen's corner, opened by a click: its
// list opens right under it, or right above it near the screen's bottom, never over it.
TEST(SearchPopup, OpensBesideItsBoxInAScrolledDialog) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // Without a frame, the place given to move() is also that of the dialog's contents, and its
    // 300 pixels of height end right at the work area's bottom in the second case.
    QDialog dialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    dialog.resize(420, 300);
    auto* scroller = new QScrollArea(&dialog);
    scroller->setGeometry(10, 10, 400, 280);
    // Made without a parent; setWidget() below hands it to the scroll area, which then deletes it.
    auto* content = new QWidget;
    content->resize(380, 900);
    auto* search = new TIntelligentSearch(content);
    search->setGeometry(40, 400, 200, 30);
    search->AddItem(QString::fromUtf8("李建国"), 1);
    search->AddItem(QString::fromUtf8("王芳"), 2);
    scroller->setWidget(content);
    struct Case {
        const char* Name;
        QPoint At;  // the dialog's place, from the work area's corner
        bool Below;
    } cases[] = {{"room below", QPoint(120, 60), true},
                 {"at the screen's bottom", QPoint(120, work.height() - 300), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Shown anew at its place: a window manager places a moved window late.
        dialog.hide();
        dialog.move(work.topLeft() + c.At);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        scroller->ensureWidgetVisible(search, 0, 120);
        QApplication::processEvents();
        // Taken only after the scrolling, since that moves the box on the screen.
        const QRect box(search->mapToGlobal(QPoint(0, 0)), search->size());
        ASSERT_NE(scroller->verticalScrollBar()->value(), 0) << "the area is scrolled";
        QTest::mouseClick(search, Qt::LeftButton, {}, QPoint(10, 15));
        auto* pop = search->Popup();
        ASSERT_TRUE(pop->isVisible());
        const QRect popup = pop->frameGeometry();
        EXPECT_FALSE(popup.intersects(box)) << "the list covers its box";
        EXPECT_EQ(popup.left(), box.left());
        // bottom() of a QRect is the last row inside it. A box at 200 that is 30 high has its
        // bottom at 229, so a list touching it starts at 230 below it or ends at 199 above it.
        if (c.Below)
            EXPECT_EQ(popup.top(), box.bottom() + 1);
        else
            EXPECT_EQ(popup.bottom(), box.top() - 1);
        EXPECT_EQ(pop->List()->count(), 2);
        QTest::keyClick(pop->Edit(), Qt::Key_Escape);
        EXPECT_FALSE(pop->isVisible());
    }
}

TEST(SearchPopup, KeysSelectAndEscape) {
    TestForm form;
    auto* search = new TIntelligentSearch(&form);
    form.Add(search);
    search->AddItem(QString::fromUtf8("张三"), 11);
    search->AddItem(QString::fromUtf8("长乐"), 22);
    search->AddItem(QString::fromUtf8("周勇"), 33);
    QVariant chosen;
    // Counted so that a choice reported twice is noticed, as well as one reported on Enter without
    // a highlight or on Escape.
    int calls = 0;
    search->OnCompleteSelect = [&](TIntelligentSearch*, const QVariant& d) {
        chosen = d;
        ++calls;
    };
    form.ShowActive();
    search->ShowPopup();
    auto* pop = search->Popup();
    ASSERT_TRUE(pop->isVisible());
    EXPECT_EQ(pop->List()->count(), 3);

    QTest::keyClicks(pop->Edit(), QStringLiteral("zy"));
    ASSERT_EQ(pop->List()->count(), 2) << "长乐 (zhang yue) and 周勇";
    // Enter with nothing highlighted keeps the popup open.
    QTest::keyClick(pop->Edit(), Qt::Key_Return);
    EXPECT_TRUE(pop->isVisible());
    EXPECT_EQ(calls, 0);
    // Down moves to the list, down again highlights and copies without narrowing.
    QTest::keyClick(pop->Edit(), Qt::Key_Down);
    QTest::keyClick(pop->List(), Qt::Key_Down);
    QTest::keyClick(pop->List(), Qt::Key_Down);
    EXPECT_EQ(pop->Edit()->text(), QString::fromUtf8("周勇"));
    // Had the copied name been used as a filter, only 周勇 would be left in the list.
    EXPECT_EQ(pop->List()->count(), 2);
    QTest::keyClick(pop->List(), Qt::Key_Return);
    EXPECT_FALSE(pop->isVisible());
    EXPECT_EQ(search->Text(), QString::fromUtf8("周勇"));
    EXPECT_EQ(chosen.toInt(), 33);
    EXPECT_EQ(calls, 1);

    // Escape closes without changing the text.
    search->ShowPopup();
    EXPECT_EQ(pop->Edit()->text(), QString::fromUtf8("周勇")) << "the popup starts from the text";
    // The typed letters have to replace the name the popup starts with; added to it, they would
    // find nothing.
    pop->Edit()->selectAll();
    QTest::keyClicks(pop->Edit(), QStringLiteral("zs"));
    EXPECT_EQ(pop->List()->count(), 1);
    QTest::keyClick(pop->Edit(), Qt::Key_Escape);
    EXPECT_FALSE(pop->isVisible());
    EXPECT_EQ(search->Text(), QString::fromUtf8("周勇"));
    EXPECT_EQ(calls, 1);

    // The error state paints both frames red and shows the balloon over the popup.
    search->SetCustomedHintText(QStringLiteral("请选择人员"));
    EXPECT_EQ(search->FrameColor(), ControlFrameColors[cfcErrorLine]);
    search->ShowPopup();
    ASSERT_NE(pop->Balloon(), nullptr);
    EXPECT_TRUE(pop->Balloon()->Layout().Above);
    pop->hide();
    // An empty hint takes the error back, and the frame returns to the control's own border
    // colour.
    search->SetCustomedHintText(QString());
    EXPECT_EQ(search->FrameColor(), search->BorderColor);
}

}  // namespace
}  // namespace viewlib
