#include <gtest/gtest.h>

#include <QPainter>
#include <QRegularExpression>
#include <QTest>

#include "viewlib/controls/DateEdit.h"
#include "viewlib/controls/DateRules.h"
#include "viewlib/controls/MonthCalendar.h"
#include "viewlib/controls/MsgHint.h"
#include "viewlib/controls/tests/ControlsTestEnv.h"

namespace viewlib {
namespace {

using M = TCalendarMode;

// A failed check of dates shows the dates, not their bytes.
TEST(DateRules, ADatePrintsAsItsText) {
    EXPECT_EQ(::testing::PrintToString(QDate(2019, 2, 28)), "2019-02-28");
    EXPECT_EQ(::testing::PrintToString(QDate()), "(invalid date)");
}

TEST(DateRules, TypedTextsByMode) {
    struct Row {
        const char* typed;
        M mode;
        bool ok;
        const char* shown;  // the field's text afterwards when ok
    };
    const Row rows[] = {
        {"2018年10月1日", M::cmDays, true, "2018.10.1"},
        {"2018-10-01", M::cmDays, true, "2018.10.1"},
        {"2018.10.1", M::cmDays, true, "2018.10.1"},
        {"2018/2/28", M::cmDays, true, "2018.2.28"},
        {"2020-02-29", M::cmDays, true, "2020.2.29"},
        {"2019-02-30", M::cmDays, false, ""},
        {"2019-02-29", M::cmDays, false, ""},
        {"2019-13-01", M::cmDays, false, ""},
        {"2019-00-10", M::cmDays, false, ""},
        {"20190230", M::cmDays, false, ""},
        {"19-1-1", M::cmDays, false, ""},
        {"abc", M::cmDays, false, ""},
        {"", M::cmDays, true, ""},
        {"   ", M::cmDays, true, ""},
        {"2018.7", M::cmMonths, true, "2018.7"},
        {"2018年7月", M::cmMonths, true, "2018.7"},
        {"2018.13", M::cmMonths, false, ""},
        {"2018", M::cmYears, true, "2018"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.typed);
        const auto n =
            NormalizeDateText(QString::fromUtf8(r.typed), r.mode, DateFmtForMode(r.mode));
        EXPECT_EQ(n.Ok, r.ok);
        if (r.ok) {
            EXPECT_EQ(n.Text, QString::fromUtf8(r.shown));
        }
    }
    EXPECT_EQ(ExtractDateDigits(QString::fromUtf8("2018年10月1日"), 2),
              QStringLiteral("2018-10-1"));
    EXPECT_EQ(GetIsoText(QStringLiteral("2018.7"), M::cmMonths), QStringLiteral("2018-7-01"));
    EXPECT_EQ(GetIsoText(QStringLiteral("2018"), M::cmYears), QStringLiteral("2018-01-01"));
}

TEST(MonthCalendar, DaysMonthsAndYears) {
    TCalendarInfo c;
    c.Today = QDate(2018, 7, 15);
    c.SetDate(QDate(2018, 7, 15));
    // July 2018 starts on a Sunday: the first row is the whole week before.
    const auto& cells = c.Cells();
    ASSERT_EQ(cells.size(), 42u);
    EXPECT_EQ(cells[0].Date, QDate(2018, 6, 24));
    EXPECT_FALSE(cells[6].Active);
    EXPECT_EQ(cells[7].Date, QDate(2018, 7, 1));
    EXPECT_TRUE(cells[7].Active);
    EXPECT_EQ(cells[0].FontColor, QColor(0xCC, 0xCC, 0xCC));
    int today = 0;
    for (const auto& cell : cells) today += cell.Today;
    EXPECT_EQ(today, 1) << "only today's own cell";

    // From 31 January the next month is the last day of February.
    c.SetDate(QDate(2019, 1, 31));
    c.NextMonth();
    EXPECT_EQ(c.Date(), QDate(2019, 2, 28));

    c.SetViewMode(M::cmYears);
    EXPECT_EQ(c.YearText(), QStringLiteral("2010年－2019年"));
    c.NextYear();
    EXPECT_EQ(c.Date().year(), 2029);
    EXPECT_EQ(c.Cells().size(), 12u);
    EXPECT_FALSE(c.Cells()[10].Active) << "the two cells after the decade are empty";

    // Months mode: a click on a year drills down, a click on a month chooses it.
    TCalendarInfo m;
    m.SetDate(QDate(2018, 3, 10));
    m.SetCalendarMode(M::cmMonths);
    m.SetViewMode(M::cmYears);
    EXPECT_FALSE(ClickCalendarCell(m, 5, nullptr));  // 2015
    EXPECT_EQ(m.ViewMode(), M::cmMonths);
    EXPECT_EQ(m.Date().year(), 2015);
    EXPECT_TRUE(ClickCalendarCell(m, 6, nullptr));  // July
    EXPECT_EQ(m.Date(), QDate(2015, 7, 10));

    // A select hook that refuses keeps the date; an inactive day does nothing.
    TCalendarInfo d;
    d.SetDate(QDate(2018, 7, 15));
    EXPECT_FALSE(ClickCalendarCell(d, 27, [](const QDate&) { return false; }));
    EXPECT_EQ(d.Date(), QDate(2018, 7, 15));
    EXPECT_FALSE(ClickCalendarCell(d, 0, nullptr));
    EXPECT_EQ(d.Date(), QDate(2018, 7, 15));
    EXPECT_TRUE(ClickCalendarCell(d, 27, nullptr));
    EXPECT_EQ(d.Date(), QDate(2018, 7, 21));
}

TEST(DateEditWidget, TypedPickedRefusedAndCleared) {
    TestForm form;
    auto* date = new TktXPTolvikDateEdit(&form);
    auto* other = new QLineEdit(&form);
    form.Add(date);
    form.Add(other);
    form.ShowActive();

    // Typed and Enter.
    date->EditControl()->setFocus();
    QCoreApplication::processEvents();
    date->EditControl()->selectAll();
    TypeText(date->EditControl(), QString::fromUtf8("2018年10月1日"));
    QTest::keyClick(date->EditControl(), Qt::Key_Return);
    EXPECT_EQ(date->Text(), QStringLiteral("2018.10.1"));
    EXPECT_EQ(date->Date(), QDate(2018, 10, 1));

    // Refused: the text stays, the date stays, the frame turns red with the balloon.
    date->EditControl()->selectAll();
    QTest::keyClicks(date->EditControl(), QStringLiteral("2019-02-30"));
    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(date->Text(), QStringLiteral("2019-02-30"));
    EXPECT_EQ(date->Date(), QDate(2018, 10, 1));
    EXPECT_TRUE(date->ErrorState());
    EXPECT_EQ(date->BorderColor(), ControlFrameColors[cfcErrorLine]);
    date->EditControl()->setFocus();
    QCoreApplication::processEvents();
    ASSERT_NE(date->Balloon(), nullptr);
    EXPECT_TRUE(date->Balloon()->isVisible());

    // Picked in the calendar: a click on a day chooses it.
    date->SetDate(QDate(2018, 7, 15));
    date->DropDown();
    auto* cal = date->CalendarForm();
    ASSERT_TRUE(cal->isVisible());
    EXPECT_FALSE(date->ErrorState());
    const QPoint at = cal->CellRect(27).center();  // 21 July 2018
    QTest::mouseClick(cal, Qt::LeftButton, {}, at);
    EXPECT_FALSE(cal->isVisible());
    EXPECT_EQ(date->Date(), QDate(2018, 7, 21));
    EXPECT_EQ(date->Text(), QStringLiteral("2018.7.21"));

    // Paged to the next month and closed without a choice: the field keeps its day.
    date->DropDown();
    QTest::mouseClick(cal, Qt::LeftButton, {}, cal->NextMonthRect().center());
    EXPECT_EQ(cal->Calendar().Date(), QDate(2018, 8, 21));
    QTest::keyClick(cal, Qt::Key_Escape);
    EXPECT_FALSE(cal->isVisible());
    EXPECT_EQ(date->Date(), QDate(2018, 7, 21));
    EXPECT_EQ(date->Text(), QStringLiteral("2018.7.21"));

    // A hook that refuses keeps the calendar open.
    date->OnSelectDate = [](const QDate&) { return false; };
    date->DropDown();
    QTest::mouseClick(cal, Qt::LeftButton, {}, cal->CellRect(27).center());
    EXPECT_TRUE(cal->isVisible());
    cal->hide();
    date->OnSelectDate = nullptr;

    // Cleared: the clear icon shows while the field has the focus and a text.
    form.ShowActive();
    date->EditControl()->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(date->ClearButtonShown());
    QTest::mouseClick(date, Qt::LeftButton, {}, date->ButtonRect().center());
    EXPECT_EQ(date->Text(), QString());
    EXPECT_FALSE(date->Date().isValid());
    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(date->ErrorState()) << "leaving an empty field is no error";
    EXPECT_EQ(date->DisplayText(), QStringLiteral("请选择日期"));

    date->SetCalendarMode(M::cmYears);
    EXPECT_EQ(date->DateFmt(), QStringLiteral("yyyy"));
}

// The calendar of an empty field opens on today and writes nothing until a day is chosen: Escape
// and a click elsewhere leave the field empty, also after paging.
TEST(DateEditWidget, ACalendarClosedWithoutAChoiceLeavesTheField) {
    TestForm form;
    auto* date = new TktXPTolvikDateEdit(&form);
    auto* other = new QLineEdit(&form);
    form.Add(date);
    form.Add(other);
    form.ShowActive();
    TktXPCalendarForm* cal = date->CalendarForm();

    struct Case {
        const char* name;
        bool escape;  // closed by Escape, else by a click beside the calendar
    };
    const Case cases[] = {{"Escape", true}, {"click elsewhere", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        date->SetDate(QDate());
        other->setFocus();
        QCoreApplication::processEvents();
        ASSERT_FALSE(date->ClearButtonShown());
        QTest::mouseClick(date, Qt::LeftButton, {}, date->ButtonRect().center());
        ASSERT_TRUE(cal->isVisible());
        EXPECT_EQ(cal->Calendar().Date(), QDate::currentDate()) << "the calendar shows today";
        EXPECT_EQ(date->Text(), QString()) << "opening writes nothing";
        QTest::mouseClick(cal, Qt::LeftButton, {}, cal->NextMonthRect().center());
        if (c.escape)
            QTest::keyClick(cal, Qt::Key_Escape);
        else
            QTest::mouseClick(cal, Qt::LeftButton, {}, QPoint(cal->width() + 20, 5));
        QCoreApplication::processEvents();
        EXPECT_FALSE(cal->isVisible());
        EXPECT_EQ(date->Text(), QString());
        EXPECT_FALSE(date->Date().isValid());
        EXPECT_FALSE(date->ErrorState());
    }

    // A day chosen after paging is written, also into an empty field.
    date->SetDate(QDate());
    QTest::mouseClick(date, Qt::LeftButton, {}, date->ButtonRect().center());
    ASSERT_TRUE(cal->isVisible());
    QTest::mouseClick(cal, Qt::LeftButton, {}, cal->PrevMonthRect().center());
    const int index = 20;
    const QDate day = cal->Calendar().Cells()[index].Date;
    QTest::mouseClick(cal, Qt::LeftButton, {}, cal->CellRect(index).center());
    EXPECT_FALSE(cal->isVisible());
    EXPECT_EQ(date->Date(), day);
    EXPECT_EQ(date->Text(), FormatDate(day, date->DateFmt()));
}

TEST(DateEditWidget, AViewsOwnReadingAndCellDrawing) {
    TestForm form;
    auto* date = new TktXPTolvikDateEdit(&form);
    form.Add(date);
    form.ShowActive();

    // The view reads "第N天" as the N-th day of 2020 and nothing else.
    QStringList asked;
    date->OnStrToDate = [&](const QString& text, QDate& d) {
        asked << text;
        static const QRegularExpression day(QString::fromUtf8("^第(\\d+)天$"));
        const auto m = day.match(text);
        if (!m.hasMatch()) return false;
        d = QDate(2020, 1, 1).addDays(m.captured(1).toInt() - 1);
        return true;
    };
    struct Case {
        const char* typed;
        bool ok;
        QDate date;
        const char* shown;
    };
    const Case cases[] = {{"第32天", true, QDate(2020, 2, 1), "2020.2.1"},
                          {"2020-03-01", false, QDate(2020, 2, 1), "2020-03-01"},
                          {"", true, QDate(), ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        date->EditControl()->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(date->Normalize(), c.ok);
        EXPECT_EQ(date->Date(), c.date);
        EXPECT_EQ(date->Text(), QString::fromUtf8(c.shown));
    }
    EXPECT_EQ(asked, (QStringList{QString::fromUtf8("第32天"), "2020-03-01"}))
        << "an empty field is no date without asking";

    // Opening the calendar reads the text the same way: it shows the view's day, else today.
    date->EditControl()->setText(QString::fromUtf8("第60天"));
    date->DropDown();
    EXPECT_EQ(date->CalendarForm()->Calendar().Date(), QDate(2020, 2, 29));
    date->CalendarForm()->hide();

    // The cell-drawing hook: sees every cell of the month with the date edit as sender, may
    // change what is drawn, or draw a cell itself.
    int cells = 0;
    TktXPTolvikDateEdit* sender = nullptr;
    date->OnDrawDateCaption = [&](TktXPTolvikDateEdit* s, QPainter& p, const QRect& r,
                                  TCalendarData& cell) {
        sender = s;
        ++cells;
        if (cell.Date == QDate(2020, 2, 10)) {
            p.fillRect(r, Qt::green);
            cell.Handled = true;
        }
        if (cell.Date == QDate(2020, 2, 11)) cell.Caption.clear();
    };
    date->EditControl()->setText(QString::fromUtf8("第41天"));
    date->DropDown();
    TktXPCalendarForm* cal = date->CalendarForm();
    const QImage shot = cal->grab().toImage();
    EXPECT_EQ(cells, 42);
    EXPECT_EQ(sender, date);
    auto cellOf = [&](const QDate& d) {
        const auto& all = cal->Calendar().Cells();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].Date == d) return cal->CellRect(int(i));
        return QRect();
    };
    ASSERT_TRUE(cellOf(QDate(2020, 2, 10)).isValid());
    ASSERT_TRUE(cellOf(QDate(2020, 2, 11)).isValid());
    EXPECT_EQ(QColor(shot.pixel(cellOf(QDate(2020, 2, 10)).center())), QColor(Qt::green))
        << "drawn by the hook";
    const QRect eleventh = cellOf(QDate(2020, 2, 11));
    bool blank = true;
    for (int x = eleventh.left(); x <= eleventh.right(); ++x)
        for (int y = eleventh.top(); y <= eleventh.bottom(); ++y)
            blank &= QColor(shot.pixel(x, y)) == cal->Calendar().BackColor;
    EXPECT_TRUE(blank) << "the hook's copy is drawn: no caption";
    EXPECT_EQ(cal->Calendar().Cells()[0].Caption.isEmpty(), false) << "the stored cells are unchanged";
    cal->hide();
    // The hooks use this test's locals; the form outlives them.
    date->OnStrToDate = nullptr;
    date->OnDrawDateCaption = nullptr;
}

}  // namespace
}  // namespace viewlib
