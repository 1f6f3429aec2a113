/*
 * Exercises the edit box from its bare rules up to its windows. TEditRules is driven first without
 * a widget, through tables of keys, pastes, values and shapes. Then TUlvEdit boxes on a TestForm
 * get simulated keys, clipboard texts, drops and focus changes, and must show the same filtering,
 * shaping and error balloon. The last tests check where the balloon is placed, how it follows,
 * hides or is cut to shape, and when the form's shadow shows. The widget tests share the
 * application's clipboard and focus, so they activate their form first and let events run before
 * checking the effect of a focus change.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <iostream>
#include <string_view>

#include "viewlib/controls/Compositing.h"
#include "viewlib/controls/EditRules.h"
#include "viewlib/controls/MsgHint.h"
#include "viewlib/controls/Panels.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/tests/ControlsTestEnv.h"
#include "viewlib/tests/PastedLines.h"

namespace viewlib {
namespace {

using S = TInputStyle;

// One row of the typing table. The style, decimals and negative flag go straight into the rules,
// so a row can pair a style with settings that it ignores: "number decimals not cut" has decimals
// 2 and still keeps 1.23456.
struct TypedCase {
    const char* name;
    S style;
    int decimals;
    bool negative;
    const char* keys;      // typed one by one into an empty box
    const char* expected;  // the box's text afterwards
};

// Offers the keys one at a time, each judged against the text accepted so far. A refused key is
// skipped and the rest carry on: "1.2.3" loses its second point at "1.2" and the last 3 gives
// "1.23". The percent bound works the same way: "100." is still 100 and passes, then the 5 would
// make 100.5 and is dropped.
TEST(EditRules, TypedKeysByStyle) {
    const TypedCase cases[] = {
        {"number digits", S::ISNumber, 2, false, "12.5", "12.5"},
        {"number second point refused", S::ISNumber, 2, false, "1.2.3", "1.23"},
        {"number letters refused", S::ISNumber, 2, false, "1a2b", "12"},
        // Taken as typed: the field's check refuses it with its message (AmountError).
        {"number minus kept for non-negative field", S::ISNumber, 2, false, "-5", "-5"},
        {"number minus taken for negative field", S::ISNumber, 2, true, "-5", "-5"},
        {"minus only in front", S::ISNumber, 2, true, "5-", "5"},
        {"second minus refused", S::ISNumber, 2, true, "--5", "-5"},
        {"money keeps four decimals", S::IsCurrency, 4, false, "1234.56789", "1234.5678"},
        {"number decimals not cut", S::ISNumber, 2, false, "1.23456", "1.23456"},
        {"money yuan sign refused", S::IsCurrency, 4, false,
         "\xef\xbf\xa5"
         "3",
         "3"},
        {"money comma refused", S::IsCurrency, 2, false, "1,000", "1000"},
        {"percent within bounds", S::ISPercent, 2, false, "99.5", "99.5"},
        {"percent at bound", S::ISPercent, 2, false, "100", "100"},
        {"percent above bound refused", S::ISPercent, 2, false, "101", "10"},
        {"percent above bound by decimals", S::ISPercent, 2, false, "100.5", "100."},
        {"percent sign refused", S::ISPercent, 2, false, "5%", "5"},
        {"percent negative bound", S::ISPercent, 2, true, "-100", "-100"},
        {"percent below negative bound", S::ISPercent, 2, true, "-101", "-10"},
        {"text takes anything", S::ISText, 0, false, "a-1.%", "a-1.%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh rules for each row keep one row's settings from leaking into the next.
        TEditRules r;
        r.Style = c.style;
        r.DecimalLength = c.decimals;
        r.AllowNegative = c.negative;
        QString text;
        for (QChar ch : QString::fromUtf8(c.keys)) {
            const int at = static_cast<int>(text.size());
            // The key is offered at the end of the text and inserted only when accepted. Input
            // into the middle or over a selection is covered by the paste table instead.
            if (r.AcceptsKey(text, at, 0, ch)) text.insert(at, ch);
        }
        EXPECT_EQ(text, QString::fromUtf8(c.expected));
    }
}

// One row of the paste table. A null expected text stands for a refusal, which keeps it apart from
// a paste that leaves an empty text. A maxLength of 0 sets no limit, as the accepted rows with 0
// show.
struct PasteCase {
    const char* name;
    S style;
    bool negative;
    int maxLength;
    const char* before;
    int selStart, selLength;
    const char* pasted;
    const char* expected;  // nullptr: refused
};

// A paste is judged as a whole on the text it would produce. With "123" and the 2 selected, "9.5"
// gives "1" + "9.5" + "3" = "19.53"; ".2" after "1.5" would make a second point, so all of it is
// refused. This differs from typing, where a fifth money decimal is dropped alone: pasting
// "1.23456" takes nothing. Signs, thousands commas, blanks and an end break are stripped before
// that check.
TEST(EditRules, PastedTexts) {
    const PasteCase cases[] = {
        {"money with sign and thousands", S::IsCurrency, false, 0, "", 0, 0,
         "\xef\xbf\xa5"
         "1,234.5678",
         "1234.5678"},
        {"money with blanks", S::IsCurrency, false, 0, "", 0, 0, " 12 .5 ", "12.5"},
        {"money fifth decimal refused", S::IsCurrency, false, 0, "", 0, 0, "1.23456", nullptr},
        {"money letters refused", S::IsCurrency, false, 0, "7", 1, 0, "12abc", nullptr},
        {"money negative kept as pasted", S::IsCurrency, false, 0, "", 0, 0, "-12", "-12"},
        {"money negative taken", S::IsCurrency, true, 0, "", 0, 0, "-12.3456", "-12.3456"},
        {"paste into the middle", S::ISNumber, false, 0, "19", 1, 0, "00", "1009"},
        {"paste over selection", S::ISNumber, false, 0, "123", 1, 1, "9.5", "19.53"},
        {"second point by paste refused", S::ISNumber, false, 0, "1.5", 3, 0, ".2", nullptr},
        {"percent with sign", S::ISPercent, false, 0, "", 0, 0, "12.5%", "12.5"},
        {"percent above bound refused", S::ISPercent, false, 0, "", 0, 0, "120", nullptr},
        {"percent negative refused", S::ISPercent, false, 0, "", 0, 0, "-3", nullptr},
        {"text of two lines refused", S::ISText, false, 0, "ab", 2, 0, "c\r\nd", nullptr},
        {"names of three lines refused", S::ISText, false, 0, "", 0, 0, "王强\n李四\n张三",
         nullptr},
        {"text with a line separator refused", S::ISText, false, 0, "", 0, 0, "王强\u2028李四",
         nullptr},
        {"text with a paragraph separator refused", S::ISText, false, 0, "", 0, 0, "王强\u2029李四",
         nullptr},
        {"a copied cell's end break dropped", S::ISText, false, 0, "", 0, 0, "王强\r\n", "王强"},
        {"money of two lines refused", S::IsCurrency, false, 0, "", 0, 0, "1\n2", nullptr},
        {"money with an end break", S::IsCurrency, false, 0, "", 0, 0, "12.5\r\n", "12.5"},
        {"text over its length refused", S::ISText, false, 4, "abc", 3, 0, "de", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TEditRules r;
        r.Style = c.style;
        r.AllowNegative = c.negative;
        r.MaxLength = c.maxLength;
        // DecimalLength is left at its default here, and four decimals must pass under it. The
        // result is the box's complete new text, not just the inserted part.
        const auto got = r.Paste(QString::fromUtf8(c.before), c.selStart, c.selLength,
                                 QString::fromUtf8(c.pasted));
        if (!c.expected) {
            EXPECT_FALSE(got.has_value());
        } else {
            // Must be an ASSERT: dereferencing an empty optional on the next line would be
            // undefined. The price is that the first wrongly refused row ends the test and the
            // later rows don't run.
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(*got, QString::fromUtf8(c.expected));
        }
    }
}

// Follows a text through ValueOf into a double and back through Shape in both focus states. Money
// gets its sign and percent its % only when unfocused; the focused shape is bare for editing. An
// empty text and a lone point both read as 0, and decimals are padded to DecimalLength.
TEST(EditRules, ValuesAndShapes) {
    struct Row {
        S style;
        int decimals;
        const char* text;
        double value;
        const char* unfocused;
        const char* focused;
    };
    const Row rows[] = {
        {S::ISNumber, 2, "12.5", 12.5, "12.50", "12.50"},
        {S::ISNumber, 2, "", 0, "0.00", "0.00"},
        {S::ISNumber, 2, ".", 0, "0.00", "0.00"},
        {S::IsCurrency, 4,
         "\xef\xbf\xa5"
         "1234.5678",
         1234.5678,
         "\xef\xbf\xa5"
         "1234.5678",
         "1234.5678"},
        {S::IsCurrency, 2, "", 0,
         "\xef\xbf\xa5"
         "0.00",
         "0.00"},
        {S::ISPercent, 2, "45%", 45, "45.00%", "45.00"},
        {S::ISNumber, 0, "-7", -7, "-7", "-7"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        TEditRules rules;
        rules.Style = r.style;
        rules.DecimalLength = r.decimals;
        // Both shapes below are built from this value, not from the row's text, so a wrong reading
        // shows up in them too.
        const double v = rules.ValueOf(QString::fromUtf8(r.text));
        EXPECT_DOUBLE_EQ(v, r.value);
        EXPECT_EQ(rules.Shape(v, false), QString::fromUtf8(r.unfocused));
        EXPECT_EQ(rules.Shape(v, true), QString::fromUtf8(r.focused));
    }
}

// What was typed is shaped exactly and checked as typed: the sign and the digits stay.
TEST(EditRules, TypedTextsShapedAndChecked) {
    // These rows go through ShapeText, which works on the text itself. Passing through a double
    // would change 99999999999999999 to 100000000000000000, since doubles of that size are 16
    // apart. DecimalLength 2 is a minimum here: "5000" is padded to "5000.00", "12.345" keeps its
    // third decimal and "12.3400" loses only the zeros beyond the second place.
    const struct {
        S style;
        const char* text;
        const char* unfocused;
        const char* error;  // AmountError for a field that may not be negative
    } rows[] = {
        {S::ISNumber, "5000", "5000.00", ""},
        {S::ISNumber, "-5000", "-5000.00", "项目[本期收入]不能小于零！"},
        {S::ISNumber, "99999999999999999", "99999999999999999.00",
         "项目[本期收入]数据超过了最大范围，请检查！"},
        {S::ISNumber, "12.345", "12.345", ""},
        {S::ISNumber, "12.3400", "12.34", ""},
        {S::ISNumber, "", "0.00", ""},
        {S::IsCurrency,
         "\xef\xbf\xa5"
         "-3",
         "\xef\xbf\xa5"
         "-3.00",
         "项目[本期收入]不能小于零！"},
        {S::ISPercent, "45%", "45.00%", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        TEditRules rules;
        rules.Style = r.style;
        rules.DecimalLength = 2;
        EXPECT_EQ(rules.ShapeText(QString::fromUtf8(r.text), false),
                  QString::fromUtf8(r.unfocused));
        // The error check takes the same raw text as the shaping, including a money or percent
        // sign. An empty result means the amount is accepted, and shaping goes ahead whether or
        // not there is an error.
        EXPECT_EQ(
            TEditRules::AmountError(QStringLiteral("本期收入"), QString::fromUtf8(r.text), false),
            QString::fromUtf8(r.error));
    }
    // With the last argument true the sign is accepted. Qt compares a null and an empty QString as
    // equal, so either one would pass as "no error".
    EXPECT_EQ(TEditRules::AmountError(QStringLiteral("x"), QStringLiteral("-3"), true), QString());
    // A field of two decimals refuses more, but not trailing zeros.
    for (const char* text : {"12.345", "0.0015"})
        EXPECT_EQ(TEditRules::AmountError(QStringLiteral("本期收入"), QString::fromLatin1(text),
                                          false, 2),
                  QStringLiteral("项目[本期收入]不是正确的金额！"))
            << text;
    EXPECT_EQ(
        TEditRules::AmountError(QStringLiteral("本期收入"), QStringLiteral("12.3400"), false, 2),
        QString());
}

// The widget over the rules: typed keys, a paste through the clipboard, the shapes on focus
// change, Enter as Tab and the error frame with its balloon.
TEST(UlvEditWidget, TypingPastingAndFocus) {
    // The form is on the stack and the boxes are its children, so Qt deletes them when the form
    // goes out of scope.
    TestForm form;
    auto* money = new TUlvEdit(&form);
    auto* next = new TUlvEdit(&form);
    form.Add(money);
    form.Add(next);
    money->SetInputStyle(S::IsCurrency);
    money->SetDecimalLength(4);
    // The second argument says whether the field may be negative; it is switched to true and back
    // further down.
    money->BindField(QStringLiteral("SRE"), false);
    form.ShowActive();

    money->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(money->hasFocus());
    // The empty money box shows zero with its four decimals and, having the focus, no money sign.
    EXPECT_EQ(money->text(), QStringLiteral("0.0000"));
    // Selecting everything makes the first key replace the "0.0000". The a and the second point
    // are then refused, leaving 12.34.
    money->selectAll();
    QTest::keyClicks(money, QStringLiteral("12a.3.4"));
    EXPECT_EQ(money->text(), QStringLiteral("12.34"));
    EXPECT_DOUBLE_EQ(money->Value(), 12.34);

    QApplication::clipboard()->setText(
        QString::fromUtf8("\xef\xbf\xa5"
                          "9,876.5432"));
    money->selectAll();
    QTest::keySequence(money, QKeySequence::Paste);
    EXPECT_EQ(money->text(), QStringLiteral("9876.5432"));
    // The raw money amount counts ten-thousandths, so 9876.5432 is 98765432. Comparing it this way
    // is exact, unlike comparing doubles.
    EXPECT_EQ(money->CurrencyValue(), rtl::Currency::FromRaw(98765432));
    QApplication::clipboard()->setText(QStringLiteral("x1"));
    // The 1 would be fine as a typed key, but a paste is taken whole or not at all.
    QTest::keySequence(money, QKeySequence::Paste);
    EXPECT_EQ(money->text(), QStringLiteral("9876.5432")) << "a refused paste changes nothing";

    // An input method's committed text is filtered as a paste.
    QInputMethodEvent ime;
    ime.setCommitString(QString::fromUtf8("元"));
    QCoreApplication::sendEvent(money, &ime);
    EXPECT_EQ(money->text(), QStringLiteral("9876.5432"));

    // Enter moves on and inserts nothing; leaving shows the money shape.
    QTest::keyClick(money, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(money->text(), QString::fromUtf8("\xef\xbf\xa5"
                                               "9876.5432"));
    EXPECT_DOUBLE_EQ(money->Value(), 9876.5432);
    EXPECT_EQ(money->CurrencyValue(), rtl::Currency::FromRaw(98765432)) << "with its sign";

    // A field that may be negative takes the sign.
    money->BindField(QStringLiteral("SRE"), true);
    money->setFocus();
    QCoreApplication::processEvents();
    // The old text must be selected, or the minus would not land in front and would be refused.
    money->selectAll();
    QTest::keyClicks(money, QStringLiteral("-3"));
    next->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(money->text(), QString::fromUtf8("\xef\xbf\xa5"
                                               "-3.0000"));

    // A field that may not be negative keeps a typed sign and a number beyond the money range
    // keeps its digits: nothing is changed without a word.
    money->BindField(QStringLiteral("SRE"), false);
    // From here on two decimals are shown, hence the ".00" expected in the loop.
    money->SetDecimalLength(2);
    // Each pass types over the previous text and then leaves the box, because the money shape
    // appears on losing the focus. The long number proves that the widget shapes the typed text
    // and not a rounded double.
    for (const char* typed : {"-5000", "99999999999999999"}) {
        money->setFocus();
        QCoreApplication::processEvents();
        money->selectAll();
        QTest::keyClicks(money, QString::fromLatin1(typed));
        next->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(money->text(), QString::fromUtf8("\xef\xbf\xa5") + QString::fromLatin1(typed) +
                                     QStringLiteral(".00"));
    }

    // With TabOnEnter off Enter stays in the box.
    money->TabOnEnter = false;
    money->setFocus();
    QTest::keyClick(money, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(money->hasFocus());
}

// A text of several lines is refused by every way it comes into a one-line box, with the
// balloon saying why; one line with its end break is taken without the break.
TEST(UlvEditWidget, SeveralLinesRefusedByEveryWay) {
    TestForm form;
    auto* name = new TUlvEdit(&form);
    auto* next = new TUlvEdit(&form);
    form.Add(name);
    form.Add(next);
    form.ShowActive();
    QClipboard* clipboard = QApplication::clipboard();
    const QString lines = QString::fromUtf8("王强\n李四\n张三");
    const QString cell = QString::fromUtf8("王强\r\n");

    using TWay = std::function<void(const QString&)>;
    const auto drop = [&](const QString& text) {
        // What the platform delivers for a text dragged in from another program.
        QMimeData data;
        data.setText(text);
        const QPoint at(name->width() / 2, name->height() / 2);
        // The order enter, move, drop matters: Qt passes the move and the drop on to the widget
        // that accepted the enter. Each event is delivered before sendEvent returns, so the mime
        // data can live on the stack.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(name, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(name, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(name, &drop);
    };
    // Each way takes a text and brings it into the box by its own route, which lets the loop below
    // run identical checks on all of them.
    const std::pair<const char*, TWay> ways[] = {
        {"paste key",
         [&](const QString& text) {
             clipboard->setText(text);
             QTest::keySequence(name, QKeySequence::Paste);
         }},
        {"context menu",
         [&](const QString& text) {
             clipboard->setText(text);
             testsupport::PasteByMenu(name);
         }},
        {"middle button",
         [&](const QString& text) {
             // The middle button pastes the selection, a separate clipboard buffer that not every
             // platform has. Without it this does nothing, and the loop skips the row before its
             // checks.
             if (!clipboard->supportsSelection()) return;
             clipboard->setText(text, QClipboard::Selection);
             QTest::mouseClick(name, Qt::MiddleButton, {}, QPoint(5, name->height() / 2));
         }},
        {"drop", drop},
    };
    for (const auto& [way, run] : ways) {
        SCOPED_TRACE(way);
        // The name is a plain char pointer, so it is wrapped in a string_view to compare
        // characters and not addresses.
        if (std::string_view(way) == "middle button" && !clipboard->supportsSelection()) {
            std::cout << "no selection on this platform: the middle button is not tried\n";
            continue;
        }
        // Text and hint are cleared first so that a leftover from the previous way can neither
        // hide nor fake this one's refusal.
        name->setText(QString());
        name->SetCustomedHintText(QString());
        name->setFocus();
        QCoreApplication::processEvents();
        run(lines);
        QCoreApplication::processEvents();
        EXPECT_EQ(name->text(), QString()) << "nothing of the lines is taken";
        EXPECT_TRUE(name->ErrorState());
        EXPECT_EQ(name->CustomedHintText(), TEditRules::MultiLineRefusal());
        // The balloon stands while the box has the focus (the offscreen platform leaves no
        // window active after a menu: the form is made active again first).
        form.ShowActive();
        QTest::mouseClick(name, Qt::LeftButton);
        QCoreApplication::processEvents();
        // An ASSERT, because the balloon is dereferenced right after.
        ASSERT_NE(name->Balloon(), nullptr);
        EXPECT_TRUE(name->Balloon()->isVisible());
        EXPECT_EQ(name->Balloon()->Text(), TEditRules::MultiLineRefusal());

        // The box is still empty after the refusal, so the result must be exactly the cell's text.
        // This also shows that a standing error does not block the next paste.
        run(cell);
        QCoreApplication::processEvents();
        EXPECT_EQ(name->text(), QString::fromUtf8("王强"));
    }
}

// Walks one box through its error states in order. The hint alone colours the frame, the focus
// brings the balloon, losing the focus takes the balloon away but not the error, and clearing the
// hint restores the frame.
TEST(UlvEditWidget, ErrorFrameAndBalloon) {
    TestForm form;
    auto* edit = new TUlvEdit(&form);
    auto* other = new TUlvEdit(&form);
    form.Add(edit);
    form.Add(other);
    form.ShowActive();
    other->setFocus();
    QCoreApplication::processEvents();
    const auto normal = edit->FrameColors();
    EXPECT_EQ(normal.first, ControlFrameColors[cfcNormalLine]);

    edit->SetCustomedHintText(QStringLiteral("证件号码不正确"));
    EXPECT_EQ(edit->FrameColors().first, ControlFrameColors[cfcErrorLine]);
    EXPECT_EQ(edit->Balloon(), nullptr) << "the balloon waits for the focus";
    edit->setFocus();
    QCoreApplication::processEvents();
    ASSERT_NE(edit->Balloon(), nullptr);
    EXPECT_TRUE(edit->Balloon()->isVisible());
    EXPECT_FALSE(edit->Balloon()->Layout().Above) << "room below: the balloon goes below";
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 below: a box at 100 with
    // height 32 has bottom 131, and the balloon starts at 132.
    const QRect anchor(edit->mapToGlobal(QPoint(0, 0)), edit->size());
    EXPECT_EQ(edit->Balloon()->geometry().top(), anchor.bottom() + 1);
    EXPECT_EQ(edit->Balloon()->geometry().left(), anchor.left());
    EXPECT_TRUE(edit->hasFocus()) << "the balloon takes no focus";

    // The balloon follows its control.
    form.move(form.pos() + QPoint(30, 20));
    QCoreApplication::processEvents();
    // Measured again after the move, since the earlier anchor holds the old screen position.
    const QRect moved(edit->mapToGlobal(QPoint(0, 0)), edit->size());
    EXPECT_EQ(edit->Balloon()->geometry().topLeft(), QPoint(moved.left(), moved.bottom() + 1));

    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->Balloon(), nullptr) << "leaving releases the balloon";
    edit->SetCustomedHintText(QString());
    EXPECT_EQ(edit->FrameColors().first, ControlFrameColors[cfcNormalLine]);
    edit->setEnabled(false);
    EXPECT_EQ(edit->FrameColors().first, ControlFrameColors[cfcReadOnlyLine]);
}

// The value survives a change between numeric styles and is only reshaped: 3.5 goes from "3.50" to
// "3.50%". Going to text drops it, and SetValue has no effect from then on. The box never has the
// focus, so the unfocused shapes appear.
TEST(UlvEditWidget, StyleChangesRewriteTheText) {
    TUlvEdit edit;
    edit.SetInputStyle(S::ISNumber);
    edit.SetDecimalLength(2);
    edit.SetValue(3.5);
    EXPECT_EQ(edit.text(), QStringLiteral("3.50"));
    edit.SetInputStyle(S::ISPercent);
    EXPECT_EQ(edit.text(), QStringLiteral("3.50%"));
    edit.SetInputStyle(S::ISText);
    EXPECT_EQ(edit.text(), QString()) << "back to text empties the box";
    edit.SetValue(9);
    EXPECT_EQ(edit.text(), QString()) << "a text box has no value";
}

// One placement row. The above flag is what the caller asks for and expectAbove what the layout
// decides; they differ when there is no room below.
struct BalloonCase {
    const char* name;
    QRect anchor;
    bool above;
    bool expectAbove;
};

// LayoutBalloon gets the screen, the font metrics and the offsets as arguments, so the result does
// not depend on the desktop. The anchor at 1040 with height 32 ends at 1072 and leaves 8 rows, all
// used up by the gap of 8, so that balloon must go above.
TEST(Balloon, PlacementAndLines) {
    const QRect screen(0, 0, 1920, 1080);
    QFont f = QApplication::font();
    f.setPixelSize(14);
    const QFontMetrics fm(f);
    const BalloonCase cases[] = {
        {"room below", QRect(100, 100, 120, 32), false, false},
        {"asked above", QRect(100, 100, 120, 32), true, true},
        {"no room below", QRect(100, 1040, 120, 32), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto l =
            LayoutBalloon(c.anchor, screen, QStringLiteral("错误"), fm, 292, 8, 2, c.above);
        EXPECT_EQ(l.Above, c.expectAbove);
        EXPECT_EQ(l.Lines.size(), 1);
        // A single line adds 12 to the font height, and the window is 7 higher than the body.
        EXPECT_EQ(l.BodyHeight, fm.height() + 12);
        EXPECT_EQ(l.Window.height(), l.BodyHeight + 7);
        EXPECT_EQ(l.Window.left(), c.anchor.left() - 2);
        // The gap of 8 is counted from the facing edges. An anchor with top 100 and height 32 puts
        // a balloon below it at 140, and one above it ends on row 91.
        if (c.expectAbove)
            EXPECT_EQ(l.Window.bottom() + 1 + 8, c.anchor.top());
        else
            EXPECT_EQ(l.Window.top(), c.anchor.bottom() + 1 + 8);
    }
    // A long message wraps within width - 24 and grows by a line and the spacing.
    const QString longText(60, QChar(0x9519));
    const auto l = LayoutBalloon(QRect(0, 0, 100, 30), screen, longText, fm, 292, 0, 0, false);
    ASSERT_GT(l.Lines.size(), 1);
    for (const auto& line : l.Lines) EXPECT_LE(fm.horizontalAdvance(line), 292 - 24);
    // Joining the lines without a separator must give back the message, so wrapping may neither
    // lose nor add a character.
    EXPECT_EQ(l.Lines.join(QString()), longText);
    const int n = static_cast<int>(l.Lines.size());
    // The spacing of 4 lies only between lines: three lines take three font heights + 12 + 8.
    EXPECT_EQ(l.BodyHeight, n * fm.height() + 12 + (n - 1) * 4);
}

}  // namespace
}  // namespace viewlib

namespace viewlib {
namespace {

TEST(Balloon, FollowsItsControlUnlessDisabled) {
    TestForm form;
    auto* control = new QWidget(&form);
    control->setFixedSize(120, 32);
    form.Add(control);
    form.ShowActive();
    auto* balloon = new TControlMsgHint(control);
    // The arguments after the text are the gap, the shift to the left and the wish to stand above,
    // which explains the position expected further down.
    balloon->ShowHint(QStringLiteral("x"), 0, 2, true);
    const QPoint start = balloon->pos();
    control->setEnabled(false);
    // Moving while disabled must leave the balloon behind, so its old position is the one to
    // compare with.
    form.move(form.pos() + QPoint(40, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(balloon->pos(), start) << "a disabled control's balloon stays";
    control->setEnabled(true);
    form.move(form.pos() + QPoint(10, 0));
    QCoreApplication::processEvents();
    // The balloon is placed from the control's current position and not shifted by the last move:
    // after moves of 40 and 10 it stands 50 further right, with nothing left over from the time it
    // was disabled.
    EXPECT_EQ(balloon->pos(), control->mapToGlobal(QPoint(0, 0)) - QPoint(2, balloon->height()));
    EXPECT_TRUE(balloon->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    control->hide();
    EXPECT_FALSE(balloon->isVisible()) << "hidden with its control";
}

}  // namespace
}  // namespace viewlib

namespace viewlib {
namespace {

// Turns the mouse wheel over a scrolled pane by `notches` (negative: down).
void TurnWheelOverPane(QAbstractScrollArea* area, int notches) {
    // The event is aimed at the middle of the viewport, the widget that receives a scroll area's
    // wheel events.
    const QPointF at(area->viewport()->width() / 2.0, area->viewport()->height() / 2.0);
    // Qt counts wheel angles in eighths of a degree, so the usual notch of 15 degrees is 120.
    QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &wheel);
    QCoreApplication::processEvents();
}

// A field near the bottom of a scrolled pane with the buttons under it: its balloon never lies
// over the buttons (nor takes a click), and while the field is scrolled out of view it is gone.
TEST(Balloon, StaysInItsPaneOffTheButtonsAndHidesWhenScrolledAway) {
    TestForm form;
    auto* area = new QScrollArea(&form);
    area->setFixedHeight(160);
    auto* content = new QWidget;
    content->setFixedSize(360, 900);
    auto* edit = new TUlvEdit(content);
    // The field ends at 118 + 32 = 150 in a pane at most 160 high. The 10 rows left are too few
    // for a balloon, which below the field would reach over the button; above it there is room.
    edit->setGeometry(10, 118, 200, 32);
    area->setWidget(content);
    form.Add(area);
    auto* save = new QPushButton(QStringLiteral("保存"), &form);
    form.Add(save);
    form.ShowActive();

    edit->SetCustomedHintText(QStringLiteral("项目[个人投资额]不是正确的金额！"));
    QTest::mouseClick(edit, Qt::LeftButton);
    QCoreApplication::processEvents();
    TControlMsgHint* balloon = edit->Balloon();
    ASSERT_NE(balloon, nullptr);
    // The balloon is a window with screen coordinates, so the widgets' rectangles are mapped to
    // the screen before they are compared.
    const auto screenRect = [](QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    const auto shownInThePane = [&] {
        EXPECT_TRUE(balloon->isVisible());
        EXPECT_FALSE(balloon->geometry().intersects(screenRect(save))) << "over the button";
        EXPECT_TRUE(screenRect(area->viewport()).contains(balloon->geometry()));
    };
    shownInThePane();
    EXPECT_TRUE(balloon->Layout().Above) << "no room below inside the pane";
    // The widget attribute lets mouse events pass within the application, the window flag asks the
    // window system to do the same.
    EXPECT_TRUE(balloon->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(balloon->windowFlags() & Qt::WindowTransparentForInput);

    TurnWheelOverPane(area, -5);
    // The field ends at 150 in the content, so it is fully out of view only beyond that scroll
    // position. Without this check the next expectations could fail for the wrong reason.
    ASSERT_GT(area->verticalScrollBar()->value(), 150);
    // The focus stays in the field, so it is the scrolling that hides the balloon. The same
    // balloon object must come back when the pane is scrolled up.
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_FALSE(balloon->isVisible()) << "the field is out of view";
    TurnWheelOverPane(area, 5);
    ASSERT_EQ(area->verticalScrollBar()->value(), 0);
    shownInThePane();

    // Gone for good once the field is left, also when scrolled back.
    TurnWheelOverPane(area, -5);
    save->setFocus();
    TurnWheelOverPane(area, 5);
    // The balloon is fetched anew because leaving the field may have released it, so the earlier
    // pointer must not be used here.
    EXPECT_TRUE(edit->Balloon() == nullptr || !edit->Balloon()->isVisible());
}

// An X desktop without a compositor draws a translucent window's transparent parts black: the
// dialog's shadow stays away and the balloon is cut to its shape there.
TEST(Balloon, NoBlackShadowOrCornersWithoutACompositor) {
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        EXPECT_FALSE(TranslucentWindowsShown()) << "the window tests' X desktop composites nothing";
    // Decides both halves of the test: with translucency the shadow shows and the balloon needs no
    // mask, without it the shadow stays hidden and the balloon must have one.
    const bool shown = TranslucentWindowsShown();

    TestForm form;
    auto* control = new QWidget(&form);
    control->setFixedSize(120, 32);
    form.Add(control);
    form.ShowActive();
    TFormShadow shadow(&form);
    // The shadow is asked for explicitly and the form is then moved, so neither the request nor
    // the following move may bring it up where translucency is lacking.
    shadow.SetShadowVisible(true);
    form.move(form.pos() + QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(shadow.isVisible(), shown);

    auto* balloon = new TControlMsgHint(control);
    balloon->ShowHint(QStringLiteral("人员[任职受雇日期]未填写。"), 0, 2, true);
    // A real X server paints the balloon once it is exposed, which a loaded machine delays.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(balloon));
    // Waits up to 100 times 50 ms, about five seconds, and only where a mask is expected; it stops
    // as soon as there is one.
    for (int i = 0; i < 100 && !shown && balloon->mask().isEmpty(); ++i) QTest::qWait(50);
    if (shown) {
        EXPECT_TRUE(balloon->mask().isEmpty());
    } else {
        const QRegion mask = balloon->mask();
        EXPECT_FALSE(mask.contains(QPoint(0, 0))) << "a rounded corner is cut away";
        EXPECT_FALSE(mask.contains(QPoint(balloon->width() - 1, balloon->height() - 1)))
            << "beside the arrow nothing is drawn";
        // A point inside the body. An empty region contains no point and would pass the two checks
        // above, so this one proves that a mask was really set.
        EXPECT_TRUE(mask.contains(QPoint(balloon->width() / 2, balloon->height() / 3)));
    }
    delete balloon;
}

}  // namespace
}  // namespace viewlib
