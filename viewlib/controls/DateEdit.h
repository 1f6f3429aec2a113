#pragma once

#include <functional>

#include <QLineEdit>
#include <QWidget>

#include "viewlib/controls/DateRules.h"
#include "viewlib/controls/MonthCalendar.h"
#include "viewlib/controls/MsgHint.h"
#include "viewlib/draw/Draw.h"

// The date field of the views: a rounded box with a text field and a button at its right end
// that opens the month calendar or, while a date is being typed, clears the field. A typed text
// is reduced to its digits and read as a date when the field is left or Enter is pressed; a text
// that is no date keeps the field as it is and flags the error with the balloon. An empty field
// is no date and shows the grey placeholder.
namespace viewlib {

class TControlMsgHint;

class TktXPTolvikDateEdit : public QWidget {
public:
    explicit TktXPTolvikDateEdit(QWidget* parent = nullptr);
    ~TktXPTolvikDateEdit() override;

    // The date; null while the field is empty.
    QDate Date() const { return FDate; }
    void SetDate(const QDate& date);
    const QString& DateFmt() const { return FDateFmt; }
    void SetDateFmt(const QString& fmt);
    TCalendarMode CalendarMode() const { return FMode; }
    void SetCalendarMode(TCalendarMode mode);
    QString Text() const;
    void SetText(const QString& text);
    QString DisplayText() const;
    void SetDisplayText(const QString& text);
    bool ReadOnly() const;
    void SetReadOnly(bool on);
    QLineEdit* EditControl() const { return FEdit; }
    TktXPCalendarForm* CalendarForm() const { return FCalendar; }

    // Reads the typed text: true and the date (or no date for an empty text) when it is one,
    // false with the error hint set and nothing else changed when not.
    bool Normalize();
    // Whether the typed text reads as a date of the mode (an empty text does: no date).
    bool TextIsDate() const { return ParseText().Ok; }
    // Opens the calendar under the box (above it when there is no room below) on the field's date,
    // else on today. Only a day chosen there changes the field.
    void DropDown();
    // The clear or calendar button.
    QRect ButtonRect() const;
    bool ClearButtonShown() const;

    std::function<bool(const QDate&)> OnSelectDate;
    // Replaces the built-in reading of a typed text: true with the date when it is one.
    std::function<bool(const QString& text, QDate& date)> OnStrToDate;
    // May draw a calendar cell itself (setting the cell's Handled) or change how it is drawn.
    std::function<void(TktXPTolvikDateEdit* sender, QPainter& p, const QRect& rect,
                       TCalendarData& cell)>
        OnDrawDateCaption;
    std::function<void()> OnDateChanged;
    QString ExtraTag;

    THintType HintType = THintType::htErr;
    const QString& HintText() const { return FHintText; }
    void SetHintText(const QString& text);
    bool ErrorState() const { return HintType == THintType::htErr && !FHintText.isEmpty(); }
    TControlMsgHint* Balloon() const { return FBalloon.Get(); }
    QColor BorderColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CloseUp();
    // The field's text read as a date of the mode, by OnStrToDate when set.
    TNormalizedDate ParseText() const;
    void ShowBalloon();
    void ReleaseBalloon();
    void Store(const QDate& date);

    QLineEdit* FEdit = nullptr;
    TktXPCalendarForm* FCalendar = nullptr;
    QDate FDate;
    // The day clicked in the open calendar, written into the field when it closes.
    QDate FChosen;
    QString FDateFmt;
    TCalendarMode FMode = TCalendarMode::cmDays;
    bool FHover = false;
    bool FClosing = false;
    QString FHintText;
    TBalloonSlot FBalloon;
};

}  // namespace viewlib
