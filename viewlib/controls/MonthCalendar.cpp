/*
 * Draws a drop-down calendar and turns clicks into a chosen date. The info object holds the date
 * and the view, rebuilds its list of cells when either changes, and then fires OnChange, at which
 * the form resizes and repaints. A mouse release is mapped from a point to a cell index, and
 * ClickCalendarCell then opens a finer view, refuses, or stores the date and lets the form hide.
 * Hover marks live in those same cells, so a rebuild drops them until the mouse moves again.
 */
#include "viewlib/controls/MonthCalendar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "viewlib/controls/Compositing.h"
#include "viewlib/draw/StdFont.h"

namespace viewlib {

namespace {

const QColor ActiveDayColor(0x37, 0x37, 0x37);
const QColor OtherDayColor(0xCC, 0xCC, 0xCC);
const QColor FrameColor(0xE4, 0xE5, 0xE8);
const QColor WeekTextColor(0x72, 0x72, 0x72);
constexpr int WeekRowHeight = 30;

// Compares at the precision of a view: 3 May and 20 May 2024 count as the same date in the months
// view but as two in the days view.
bool SameAtView(const QDate& a, const QDate& b, TCalendarMode view) {
    switch (view) {
        case TCalendarMode::cmMonths:
            return a.year() == b.year() && a.month() == b.month();
        case TCalendarMode::cmYears:
            return a.year() == b.year();
        default:
            return a == b;
    }
}

// Cuts the day to the length of the target month: 31 January moved to February 2023 becomes the
// 28th. With the day left at 31 the QDate would be invalid and SetDate would ignore it. `month`
// must be 1 to 12.
QDate WithMonth(const QDate& d, int year, int month) {
    const int day = std::min(d.day(), QDate(year, month, 1).daysInMonth());
    return QDate(year, month, day);
}

}  // namespace

TCalendarInfo::TCalendarInfo() : Today(QDate::currentDate()), FDate(QDate::currentDate()) {
    FillCells();
}

void TCalendarInfo::SetDate(const QDate& date) {
    // Refusing invalid dates keeps FDate valid, which FillCells relies on when it builds dates
    // from its year and month.
    if (!date.isValid() || SameAtView(date, FDate, FView)) return;
    FDate = date;
    Changed();
}

// Also brings the view to the new mode. Setting the mode it already has leaves a coarser view open
// as it is.
void TCalendarInfo::SetCalendarMode(TCalendarMode mode) {
    if (mode == FMode) return;
    FMode = mode;
    SetViewMode(mode);
}

void TCalendarInfo::SetViewMode(TCalendarMode view) {
    if (view == FView) return;
    FView = view;
    Changed();
}

// The cells are refilled before the hook runs, so a listener finds them in step with the date and
// the view.
void TCalendarInfo::Changed() {
    FillCells();
    if (OnChange) OnChange();
}

void TCalendarInfo::FillCells() {
    FCells.clear();
    if (FView == TCalendarMode::cmDays) {
        const QDate first(FDate.year(), FDate.month(), 1);
        // Back to the Monday of its week, then to the Sunday before: a month that starts on a
        // Sunday shows a whole week of the month before.
        QDate d = first.addDays(-(first.dayOfWeek() - 1)).addDays(-1);
        // Six weeks hold any month: at most 7 leading days and 31 of its own make 38 of the 42
        // cells. A month starting on a Wednesday goes back 2 days and then 1, which puts the 1st
        // at index 3, under the Wednesday heading.
        for (int i = 0; i < 42; ++i, d = d.addDays(1)) {
            TCalendarData c;
            c.Caption = QString::number(d.day());
            c.Date = d;
            c.Selected = d == FDate;
            // Days of the neighbouring months are shown but stay inactive: they take no hover
            // mark, and ClickCalendarCell ignores them.
            c.Active = d.month() == FDate.month() && d.year() == FDate.year();
            c.Weekend = d.dayOfWeek() >= 6;
            c.FontColor = c.Active ? ActiveDayColor : OtherDayColor;
            c.Today = c.Active && d == Today;
            FCells.push_back(c);
        }
    } else if (FView == TCalendarMode::cmMonths) {
        for (int m = 1; m <= 12; ++m) {
            TCalendarData c;
            c.Caption = QStringLiteral("%1月").arg(m);
            c.Date = WithMonth(FDate, FDate.year(), m);
            c.Selected = m == FDate.month();
            c.Active = true;
            c.FontColor = ActiveDayColor;
            c.Today = FDate.year() == Today.year() && m == Today.month();
            FCells.push_back(c);
        }
    } else {
        // Integer division finds the start of the decade: 2024 / 10 * 10 is 2020, so the cells run
        // from 2020 to 2029.
        const int first = FDate.year() / 10 * 10;
        for (int i = 0; i < 12; ++i) {
            TCalendarData c;
            // The last two of the 4 by 3 cells stay blank and inactive, with an invalid date, but
            // keep their places so that indexes match the grid.
            if (i < 10) {
                const int y = first + i;
                c.Caption = QString::number(y);
                c.Date = WithMonth(FDate, y, FDate.month());
                c.Selected = y == FDate.year();
                c.Active = true;
                c.FontColor = ActiveDayColor;
                c.Today = y == Today.year();
            }
            FCells.push_back(c);
        }
    }
}

QString TCalendarInfo::YearText() const {
    if (FView == TCalendarMode::cmYears) {
        const int first = FDate.year() / 10 * 10;
        return QStringLiteral("%1年－%2年").arg(first).arg(first + 9);
    }
    return QStringLiteral("%1年").arg(FDate.year());
}

QString TCalendarInfo::MonthText() const { return FDate.toString(MonthFmt); }

// An index of -1, as CellAt gives for a miss, is accepted and does nothing.
bool ClickCalendarCell(TCalendarInfo& info, int index,
                       const std::function<bool(const QDate&)>& canSelect) {
    const auto& cells = info.Cells();
    if (index < 0 || index >= static_cast<int>(cells.size())) return false;
    // A copy, because SetViewMode and SetDate refill the vector and would leave a reference
    // dangling.
    const TCalendarData cell = cells[index];
    if (!cell.Active) return false;
    // Relies on the modes being numbered from days through months to years. With a days calendar
    // in the years view, a click on 2023 opens its months, and a click there opens the days. These
    // steps move the date without asking the hook, and answer false so that the form stays open.
    if (info.CalendarMode() < info.ViewMode()) {
        // Drill down one step towards the calendar's own mode.
        info.SetViewMode(static_cast<TCalendarMode>(static_cast<int>(info.ViewMode()) - 1));
        info.SetDate(cell.Date);
        return false;
    }
    // The hook is asked before the date is stored, so Date() still gives the old one while it
    // runs. Choosing the date already set also answers true and closes the form.
    if (canSelect && !canSelect(cell.Date)) return false;
    info.SetDate(cell.Date);
    return true;
}

TktXPCalendarForm::TktXPCalendarForm(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("CalendarForm"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, moves would arrive only with a button held down, and cells would not light
    // up under the pointer.
    setMouseTracking(true);
    QFont f = StdFont();
    f.setPixelSize(12);
    setFont(f);
    // Assigning another OnChange through Calendar() replaces this handler and with it the resizing
    // and repainting.
    FInfo.OnChange = [this] {
        Arrange();
        update();
    };
    // FInfo filled its cells before the handler was set, so the first size has to be set here.
    Arrange();
}

void TktXPCalendarForm::Arrange() {
    // The months and years views have no week row and are smaller by it.
    const int h = FInfo.ViewMode() == TCalendarMode::cmDays ? 271 : 271 - WeekRowHeight - 5;
    resize(317, h);
}

// The area comes out 175 high in both layouts: 271 - 80 - 16 in the days view, 236 - 45 - 16 in
// the others.
QRect TktXPCalendarForm::DayArea() const {
    const int top = FInfo.ViewMode() == TCalendarMode::cmDays ? 80 : 45;
    return {27, top, 263, height() - top - 16};
}

// Multiplying before dividing makes neighbouring cells share their edges and spreads the
// remainder. With 7 columns over 263 pixels the offsets are 0, 37, 75 and so on, so widths are 37
// or 38 and the last cell ends exactly at the area's edge.
QRect TktXPCalendarForm::CellRect(int index) const {
    const QRect area = DayArea();
    const int cols = FInfo.Columns(), rows = FInfo.Rows();
    const int col = index % cols, row = index / cols;
    const int x0 = area.left() + area.width() * col / cols;
    const int x1 = area.left() + area.width() * (col + 1) / cols;
    const int y0 = area.top() + area.height() * row / rows;
    const int y1 = area.top() + area.height() * (row + 1) / rows;
    return {x0, y0, x1 - x0, y1 - y0};
}

int TktXPCalendarForm::CellAt(const QPoint& pos) const {
    if (!DayArea().contains(pos)) return -1;
    const int n = FInfo.Columns() * FInfo.Rows();
    for (int i = 0; i < n; ++i)
        if (CellRect(i).contains(pos)) return i;
    return -1;
}

void TktXPCalendarForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(FrameColor, 2));
    p.setBrush(FInfo.BackColor);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(0, 0, width(), height()), 11, 11);
    ShapeTranslucentWindow(this, frame);
    p.drawRoundedRect(QRectF(1, 1, width() - 3, height() - 3), 10, 10);
    p.drawLine(1, 41, width() - 3, 41);
    p.setPen(ActiveDayColor);
    p.setFont(font());
    const bool days = FInfo.ViewMode() == TCalendarMode::cmDays;
    p.drawText(PrevYearRect(), Qt::AlignCenter, QStringLiteral("«"));
    p.drawText(NextYearRect(), Qt::AlignCenter, QStringLiteral("»"));
    if (days) {
        p.drawText(PrevMonthRect(), Qt::AlignCenter, QStringLiteral("‹"));
        p.drawText(NextMonthRect(), Qt::AlignCenter, QStringLiteral("›"));
        p.drawText(YearLabelRect(), Qt::AlignRight | Qt::AlignVCenter, FInfo.YearText());
        p.drawText(MonthLabelRect(), Qt::AlignCenter, FInfo.MonthText());
        const QRect week(22, 45, 273, WeekRowHeight);
        p.fillRect(week, FInfo.WeekBackColor);
        p.setPen(WeekTextColor);
        static const char* names[] = {"日", "一", "二", "三", "四", "五", "六"};
        for (int i = 0; i < 7; ++i) {
            // The same left edges as the columns of CellRect, Sunday first as in FillCells; a
            // change to one must be made in the others.
            const QRect r(27 + 263 * i / 7, 45, 263 / 7, WeekRowHeight);
            p.drawText(r, Qt::AlignCenter, QString::fromUtf8(names[i]));
        }
    } else {
        p.drawText(QRect(53, 12, width() - 106, 28), Qt::AlignCenter, FInfo.YearText());
    }
    const auto& cells = FInfo.Cells();
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
        const QRect r = CellRect(i);
        // The hook works on this copy, so what it changes lasts for one painting and does not
        // reach the stored cells.
        TCalendarData c = cells[i];
        c.Handled = false;
        if (OnDrawCell) {
            p.save();
            OnDrawCell(p, r, c);
            p.restore();
            if (c.Handled) continue;
        }
        if (c.Caption.isEmpty()) continue;
        QColor text = c.FontColor;
        // Hover wins over selection, and selection over today. Today alone gets a ring in its text
        // colour around its own fill.
        if (c.Hot || c.Selected || c.Today) {
            QColor fill = c.Hot        ? FInfo.HoverBackColor
                          : c.Selected ? FInfo.SelectBackColor
                                       : FInfo.TodayBackColor;
            QColor pen = c.Hot        ? FInfo.HoverBackColor
                         : c.Selected ? FInfo.SelectBackColor
                                      : FInfo.TodayTextColor;
            text = c.Hot        ? FInfo.HoverTextColor
                   : c.Selected ? FInfo.SelectTextColor
                                : FInfo.TodayTextColor;
            // A circle 6 pixels wider than the view's widest caption, within the cell.
            const char* widest = FInfo.ViewMode() == TCalendarMode::cmDays     ? "29日"
                                 : FInfo.ViewMode() == TCalendarMode::cmMonths ? "12月"
                                                                               : "9999";
            const int room = p.fontMetrics().horizontalAdvance(QString::fromUtf8(widest)) + 12;
            // The cell limits the circle too: a days row 29 pixels high allows 27.
            const int side = std::min(std::min(r.width(), r.height()) - 2, room);
            const QRect circle(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
            p.setPen(pen);
            p.setBrush(fill);
            p.drawEllipse(circle);
        }
        p.setPen(text);
        p.drawText(r, Qt::AlignCenter, c.Caption);
    }
}

void TktXPCalendarForm::mouseMoveEvent(QMouseEvent* event) {
    const int at = CellAt(event->position().toPoint());
    auto& cells = FInfo.Cells();
    // Setting the flag on each cell also clears the one lit before.
    for (int i = 0; i < static_cast<int>(cells.size()); ++i)
        cells[i].Hot = i == at && cells[i].Active;
    update();
}

void TktXPCalendarForm::leaveEvent(QEvent*) {
    for (auto& c : FInfo.Cells()) c.Hot = false;
    update();
}

void TktXPCalendarForm::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // An open popup also receives the mouse events outside its bounds; a release there closes it
    // without a choice.
    if (!rect().contains(pos)) {
        hide();
        return;
    }
    const bool days = FInfo.ViewMode() == TCalendarMode::cmDays;
    if (PrevYearRect().contains(pos)) {
        FInfo.PrevYear();
    } else if (NextYearRect().contains(pos)) {
        FInfo.NextYear();
    } else if (days && PrevMonthRect().contains(pos)) {
        // The month arrows and both labels are tested just in the days view, since the other views
        // do not draw them.
        FInfo.PrevMonth();
    } else if (days && NextMonthRect().contains(pos)) {
        FInfo.NextMonth();
    } else if (days && MonthLabelRect().contains(pos)) {
        FInfo.SetViewMode(TCalendarMode::cmMonths);
    } else if (days && YearLabelRect().contains(pos)) {
        FInfo.SetViewMode(TCalendarMode::cmYears);
    } else if (ClickCalendarCell(FInfo, CellAt(pos), OnSelectDate)) {
        // Reached for a miss as well, where the index is -1. A date refused by OnSelectDate leaves
        // the form open.
        hide();
    }
}

void TktXPCalendarForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // After a choice OnSelectDate has already run and the date is stored, so this hook can read
    // the final date.
    if (OnCloseUp) OnCloseUp();
}

}  // namespace viewlib
