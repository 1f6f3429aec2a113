/*
 * Holds a date beside the text that shows it and keeps the two in step. A date arrives from code
 * through SetDate, from typing through Normalize (on Enter or when the focus leaves), or from the
 * calendar, whose chosen day waits in FChosen until CloseUp passes it to SetDate. All of them, and
 * the clear button, end in Store, the one place that changes FDate and runs OnDateChanged. The
 * error state is the hint text: SetHintText sets or clears it, and the border and balloon follow.
 */
#include "viewlib/controls/DateEdit.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include "viewlib/controls/MonthCalendar.h"
#include "viewlib/controls/MsgHint.h"
#include "viewlib/controls/WindowPlace.h"

namespace viewlib {

namespace {

const QColor FocusBorder(0x42, 0x85, 0xFA);
const QColor UnFocusBorder(0xE4, 0xE5, 0xE8);
const QColor DisableBorder(0x6D, 0x6D, 0x6D);
constexpr int IconSize = 12;

}  // namespace

TktXPTolvikDateEdit::TktXPTolvikDateEdit(QWidget* parent)
    : QWidget(parent), FDateFmt(DateFmtForMode(TCalendarMode::cmDays)) {
    resize(130, 30);
    setFocusPolicy(Qt::StrongFocus);
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("EditControl"));
    FEdit->setFrame(false);
    QFont f = font();
    SetDefaultControlFont(f);
    setFont(f);
    FEdit->setFont(f);
    FEdit->setPlaceholderText(QStringLiteral("请选择日期"));
    FEdit->setAttribute(Qt::WA_TranslucentBackground);
    // The filter is how this widget sees Enter and the focus changes, which go to the inner line
    // edit and not to the box around it.
    FEdit->installEventFilter(this);
    setFocusProxy(FEdit);
    connect(FEdit, &QLineEdit::textChanged, this, [this] { update(); });
    FCalendar = new TktXPCalendarForm(this);
    // A false from the view's OnSelectDate refuses the day: FChosen stays as it was, and the
    // calendar is told by the false returned here.
    FCalendar->OnSelectDate = [this](const QDate& d) {
        if (OnSelectDate && !OnSelectDate(d)) return false;
        FChosen = d;
        return true;
    };
    FCalendar->OnCloseUp = [this] { CloseUp(); };
    FCalendar->OnDrawCell = [this](QPainter& p, const QRect& r, TCalendarData& cell) {
        if (OnDrawDateCaption) OnDrawDateCaption(this, p, r, cell);
    };
    SetDate(QDate::currentDate());
}

TktXPTolvikDateEdit::~TktXPTolvikDateEdit() {
    // The calendar is not deleted in this body, so its callback is cut first; a later close would
    // otherwise call CloseUp on an object already being destroyed.
    FCalendar->OnCloseUp = nullptr;
    ReleaseBalloon();
}

// OnDateChanged runs only on a real change, and at once: SetDate and Normalize call this before
// they rewrite the text, so a handler finds the new Date() but may still read the old Text().
void TktXPTolvikDateEdit::Store(const QDate& date) {
    const bool changed = date != FDate;
    FDate = date;
    if (changed && OnDateChanged) OnDateChanged();
}

void TktXPTolvikDateEdit::SetDate(const QDate& date) {
    // An invalid date is stored as the null date, so FDate is either valid or null.
    Store(date.isValid() ? date : QDate());
    if (!FHintText.isEmpty()) SetHintText(QString());
    if (FDate.isValid()) FCalendar->Calendar().SetDate(FDate);
    FEdit->setText(FormatDate(FDate, FDateFmt));
    FEdit->setModified(false);
    update();
}

void TktXPTolvikDateEdit::SetDateFmt(const QString& fmt) {
    if (fmt == FDateFmt) return;
    FDateFmt = fmt;
    // The text is written anew from FDate, so anything typed but not yet read by Normalize is
    // replaced.
    FEdit->setText(FormatDate(FDate, FDateFmt));
}

void TktXPTolvikDateEdit::SetCalendarMode(TCalendarMode mode) {
    if (mode == FMode) return;
    FMode = mode;
    FCalendar->Calendar().SetCalendarMode(mode);
    // This replaces a format set earlier with SetDateFmt, so a custom format has to be set after
    // the mode.
    SetDateFmt(DateFmtForMode(mode));
}

QString TktXPTolvikDateEdit::Text() const { return FEdit->text(); }

void TktXPTolvikDateEdit::SetText(const QString& text) {
    FEdit->setText(text);
    // QLineEdit::setText resets the modified flag, so the flag is set afterwards to mark the text
    // as typed. FDate keeps its old value until Normalize reads the text.
    FEdit->setModified(true);
}

QString TktXPTolvikDateEdit::DisplayText() const { return FEdit->placeholderText(); }
void TktXPTolvikDateEdit::SetDisplayText(const QString& text) { FEdit->setPlaceholderText(text); }
bool TktXPTolvikDateEdit::ReadOnly() const { return FEdit->isReadOnly(); }

void TktXPTolvikDateEdit::SetReadOnly(bool on) {
    FEdit->setReadOnly(on);
    update();
}

void TktXPTolvikDateEdit::SetHintText(const QString& text) {
    if (text == FHintText) return;
    FHintText = text;
    // The old balloon goes first, since it still shows the former text. A new one appears only
    // while the field has the focus; otherwise FocusIn brings it up later.
    ReleaseBalloon();
    if (ErrorState() && FEdit->hasFocus()) ShowBalloon();
    update();
}

// Ok with a null Date means an empty field, while Ok false means text that is no date; callers
// must check both before using the date.
TNormalizedDate TktXPTolvikDateEdit::ParseText() const {
    if (!OnStrToDate) return NormalizeDateText(FEdit->text(), FMode, FDateFmt);
    // The view's own reading replaces ours; an empty field stays no date.
    TNormalizedDate n;
    if (FEdit->text().trimmed().isEmpty()) {
        n.Ok = true;
        return n;
    }
    QDate date;
    n.Ok = OnStrToDate(FEdit->text(), date) && date.isValid();
    if (n.Ok) n.Date = date, n.Text = FormatDate(date, FDateFmt);
    return n;
}

bool TktXPTolvikDateEdit::Normalize() {
    const auto n = ParseText();
    if (!n.Ok) {
        // Returns before Store, so FDate and the typed text survive and the user can correct the
        // entry.
        SetHintText(QStringLiteral("“%1”不是有效的日期").arg(FEdit->text().trimmed()));
        return false;
    }
    if (!FHintText.isEmpty()) SetHintText(QString());
    Store(n.Date);
    if (n.Date.isValid()) FCalendar->Calendar().SetDate(n.Date);
    FEdit->setText(n.Text);
    FEdit->setModified(false);
    update();
    return true;
}

// In the initial 130 by 30 box this gives x = 112, y = 8 and a size of 12 by 12.
QRect TktXPTolvikDateEdit::ButtonRect() const {
    return {width() - IconSize - 6, (height() - IconSize) / 2 - 1, IconSize, IconSize};
}

bool TktXPTolvikDateEdit::ClearButtonShown() const {
    return FEdit->hasFocus() && !FEdit->text().isEmpty();
}

void TktXPTolvikDateEdit::DropDown() {
    ReleaseBalloon();
    const auto n = ParseText();
    // The calendar opens on the field's date, else on today; the field keeps what it shows until
    // a day is chosen.
    const QDate date = n.Ok && n.Date.isValid() ? n.Date : QDate::currentDate();
    // Forgets a day from an earlier opening, which CloseUp would otherwise write into the field.
    FChosen = QDate();
    auto& cal = FCalendar->Calendar();
    cal.SetDate(date);
    cal.SetViewMode(FMode);
    FCalendar->Arrange();
    const QRect screen =
        this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    const QPoint topLeft = PointOnScreen(this, QPoint(0, 0));
    int left = topLeft.x();
    // QRect::right() is the last pixel inside, hence the + 1 for the edge. On a 1920 wide screen a
    // calendar 250 wide under a field at x = 1800 moves left to 1670.
    if (left + FCalendar->width() > screen.right() + 1)
        left = screen.right() + 1 - FCalendar->width();
    else if (left < screen.left())
        left = screen.left();
    int top = topLeft.y() + height() + 1;
    // On a screen 1080 high, a field at y = 1000 with height 30 puts the top at 1031; a calendar
    // 280 high would end at 1311, so it goes above the field, at 719.
    if (screen.bottom() + 1 < top + FCalendar->height())
        top = topLeft.y() - FCalendar->height() - 1;
    FCalendar->move(left, top);
    FCalendar->show();
    update();
}

void TktXPTolvikDateEdit::CloseUp() {
    // Only a chosen day goes into the field: a calendar closed by Escape or a click elsewhere
    // leaves it as it was, also after paging to another month.
    if (FClosing) return;
    // SetDate below runs OnDateChanged, and the flag makes a second close arriving during that
    // call return at once.
    FClosing = true;
    const QDate chosen = FChosen;
    FChosen = QDate();
    if (chosen.isValid()) SetDate(chosen);
    FClosing = false;
    update();
}

// The order sets the priority: disabled hides an error, and an error hides the hover and
// open-calendar colour.
QColor TktXPTolvikDateEdit::BorderColor() const {
    if (!isEnabled()) return DisableBorder;
    if (ErrorState()) return ControlFrameColors[cfcErrorLine];
    return FHover || FCalendar->isVisible() ? FocusBorder : UnFocusBorder;
}

void TktXPTolvikDateEdit::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(BorderColor());
    p.setBrush(isEnabled() ? QColor(Qt::white) : DisabledControlFace());
    p.drawRoundedRect(QRectF(0.5, 0.5, width() - 2, height() - 2), 2.5, 2.5);
    const QRect b = ButtonRect();
    p.setRenderHint(QPainter::Antialiasing, true);
    if (ClearButtonShown()) {
        // The clear icon: a grey circle with a cross.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xBB, 0xBB, 0xBB));
        p.drawEllipse(b);
        p.setPen(QPen(Qt::white, 1.5));
        p.drawLine(b.topLeft() + QPoint(4, 4), b.bottomRight() - QPoint(3, 3));
        p.drawLine(QPoint(b.right() - 3, b.top() + 4), QPoint(b.left() + 4, b.bottom() - 3));
    } else {
        // The calendar icon: a page with a header band.
        p.setPen(QColor(0x99, 0x99, 0x99));
        p.setBrush(Qt::NoBrush);
        p.drawRect(b.adjusted(0, 1, -1, -1));
        p.fillRect(QRect(b.left(), b.top() + 1, b.width(), 3), QColor(0x99, 0x99, 0x99));
    }
    // changeEvent hides the line edit while the control is disabled, so its text is painted here
    // in grey at the same place.
    if (!isEnabled()) {
        p.setPen(QColor(0x99, 0x99, 0x99));
        p.drawText(FEdit->geometry(), Qt::AlignLeft | Qt::AlignVCenter, FEdit->text());
    }
}

void TktXPTolvikDateEdit::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int h = FEdit->sizeHint().height();
    // The 24 pixels are 4 on the left and 20 on the right, which keeps the text clear of the
    // button that starts 18 pixels from the right edge.
    FEdit->setGeometry(4, (height() - h) / 2, width() - 24, h);
}

void TktXPTolvikDateEdit::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // The clickable area is 2 pixels larger than the icon on each side, and in a read-only field
    // the button does nothing.
    if (ReadOnly() || !ButtonRect().adjusted(-2, -2, 2, 2).contains(event->position().toPoint()))
        return;
    if (ClearButtonShown()) {
        FEdit->clear();
        // Clearing does not wait for Normalize: the date becomes null at once, and OnDateChanged
        // runs if there was one.
        Store(QDate());
        SetHintText(QString());
        FEdit->setFocus();
        update();
    } else {
        DropDown();
    }
}

void TktXPTolvikDateEdit::enterEvent(QEnterEvent* event) {
    FHover = isEnabled();
    update();
    QWidget::enterEvent(event);
}

void TktXPTolvikDateEdit::leaveEvent(QEvent* event) {
    FHover = false;
    update();
    QWidget::leaveEvent(event);
}

void TktXPTolvikDateEdit::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        FEdit->setVisible(isEnabled());
        update();
    }
}

bool TktXPTolvikDateEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FEdit) {
        switch (event->type()) {
            case QEvent::KeyPress: {
                auto* k = static_cast<QKeyEvent*>(event);
                if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !ReadOnly()) {
                    Normalize();
                    // Enter is consumed even when the text was refused, so neither the line edit
                    // nor a parent acts on it. In a read-only field it passes through.
                    return true;
                }
                break;
            }
            case QEvent::FocusIn:
                if (ErrorState()) ShowBalloon();
                update();
                break;
            case QEvent::FocusOut:
                // While the calendar is open the typed text is left unread, so an unfinished entry
                // raises no error before a day is chosen.
                if (!ReadOnly() && !FCalendar->isVisible()) Normalize();
                if (!FEdit->hasFocus()) ReleaseBalloon();
                update();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TktXPTolvikDateEdit::ShowBalloon() { FBalloon.Show(this, FHintText, 8, 2, true); }

void TktXPTolvikDateEdit::ReleaseBalloon() { FBalloon.Release(); }

}  // namespace viewlib
