#pragma once

#include <functional>
#include <vector>

#include <QColor>
#include <QDate>
#include <QWidget>

class QPainter;

#include "viewlib/controls/DateRules.h"

// The drop-down calendar of the date edit: the days of a month, the months of a year or the
// years of a decade; TCalendarInfo holds the date, the views and the cells, the form draws them
// and takes the clicks.
namespace viewlib {

struct TCalendarData {
    QString Caption;
    QDate Date;
    bool Selected = false;
    bool Hot = false;
    bool Active = false;
    bool Today = false;
    bool Weekend = false;
    // Set by a drawing hook that drew the cell itself.
    bool Handled = false;
    QColor FontColor;
};

class TCalendarInfo {
public:
    TCalendarInfo();

    QDate Date() const { return FDate; }
    // Stores the date when it differs at the precision of the displayed view.
    void SetDate(const QDate& date);
    TCalendarMode CalendarMode() const { return FMode; }
    void SetCalendarMode(TCalendarMode mode);
    TCalendarMode ViewMode() const { return FView; }
    void SetViewMode(TCalendarMode view);
    void NextMonth() { SetDate(FDate.addMonths(1)); }
    void PrevMonth() { SetDate(FDate.addMonths(-1)); }
    // A year, or ten in the years view.
    void NextYear() { SetDate(FDate.addYears(FView == TCalendarMode::cmYears ? 10 : 1)); }
    void PrevYear() { SetDate(FDate.addYears(FView == TCalendarMode::cmYears ? -10 : -1)); }

    int Columns() const { return FView == TCalendarMode::cmDays ? 7 : 4; }
    int Rows() const { return FView == TCalendarMode::cmDays ? 6 : 3; }
    const std::vector<TCalendarData>& Cells() const { return FCells; }
    std::vector<TCalendarData>& Cells() { return FCells; }
    QString YearText() const;
    QString MonthText() const;
    // Today as the calendar sees it (tests set it).
    QDate Today;

    QString MonthFmt = QStringLiteral("M月");
    QColor BackColor{0xFF, 0xFF, 0xFF};
    QColor WeekBackColor{0xF5, 0xF5, 0xF5};
    QColor SelectBackColor{0x42, 0x85, 0xFA};
    QColor HoverBackColor{0xB4, 0xD4, 0xFA};
    QColor TodayTextColor{0x42, 0x85, 0xFA};
    QColor SelectTextColor{0xFF, 0xFF, 0xFF};
    QColor HoverTextColor{0xFF, 0xFF, 0xFF};
    QColor TodayBackColor{0xFF, 0xFF, 0xFF};

    std::function<void()> OnChange;

private:
    void Changed();
    void FillCells();

    QDate FDate;
    TCalendarMode FMode = TCalendarMode::cmDays;
    TCalendarMode FView = TCalendarMode::cmDays;
    std::vector<TCalendarData> FCells;
};

// What a click on a cell does: drill down, choose (through the select hook, which may refuse) or
// nothing. Answers true when a date was chosen.
bool ClickCalendarCell(TCalendarInfo& info, int index,
                       const std::function<bool(const QDate&)>& canSelect);

class TktXPCalendarForm : public QWidget {
public:
    explicit TktXPCalendarForm(QWidget* parent = nullptr);

    TCalendarInfo& Calendar() { return FInfo; }
    // Called with a chosen date; answer false to refuse it (the calendar stays open).
    std::function<bool(const QDate&)> OnSelectDate;
    // Called whenever the calendar hides.
    std::function<void()> OnCloseUp;
    // Called before a cell is drawn with a copy of it: the hook may change what is drawn or draw
    // the cell itself and set Handled.
    std::function<void(QPainter& p, const QRect& rect, TCalendarData& cell)> OnDrawCell;

    // The cell at a point of the day area, -1 for none.
    int CellAt(const QPoint& pos) const;
    QRect CellRect(int index) const;
    QRect PrevMonthRect() const { return {33, 12, 20, 28}; }
    QRect PrevYearRect() const { return {13, 12, 20, 28}; }
    QRect NextMonthRect() const { return {width() - 53, 12, 20, 28}; }
    QRect NextYearRect() const { return {width() - 33, 12, 20, 28}; }
    QRect YearLabelRect() const { return {90, 12, 70, 28}; }
    QRect MonthLabelRect() const { return {160, 12, 69, 28}; }
    void Arrange();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QRect DayArea() const;
    TCalendarInfo FInfo;
};

}  // namespace viewlib
