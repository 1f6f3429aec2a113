/*
 * Paints a button and the popup list beneath it, and turns a click on a row into a callback. A
 * left click on the button runs OnCustomClick if set, otherwise DropDown sizes and shows the list.
 * The list holds no entries of its own: it asks the button for ShownItems at each paint, and
 * ClickRow looks the row up in the same sequence, so row numbers count shown entries, not
 * positions in FItems.
 */
#include "viewlib/controls/PopControl.h"

#include <QMouseEvent>
#include <QPainter>

#include "viewlib/controls/SpeedButton.h"
#include "viewlib/draw/Draw.h"
#include "viewlib/controls/WindowPlace.h"

namespace viewlib {

namespace {

// The list under the button: one row per shown entry, disabled ones in grey.
class TPopList : public QWidget {
public:
    explicit TPopList(TPopControl* owner)
        : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), FOwner(owner) {
        // Without tracking, move events come only while a button is held, and the row under the
        // pointer would not light up.
        setMouseTracking(true);
        setObjectName(QStringLiteral("FrmPopMenuControl"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(QColor(0xE3, 0xE4, 0xE8));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setFont(FOwner->font());
        const auto items = FOwner->ShownItems();
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            // The 1 is the frame line, so with a height of 26 row 2 starts at y = 53. The mouse
            // handlers invert this: y = 60 gives 59 / 26 = 2.
            const QRect r(1, 1 + i * FOwner->ItemHeight, width() - 2, FOwner->ItemHeight);
            if (i == FHot && items[i]->ItemEnabled) p.fillRect(r, QColor(0xEA, 0xF4, 0xFF));
            p.setPen(items[i]->ItemEnabled ? DefaultControlFontColor() : QColor(0x99, 0x99, 0x99));
            p.drawText(r.adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       items[i]->ItemCaption);
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        FHot = (e->position().toPoint().y() - 1) / FOwner->ItemHeight;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A popup also receives releases outside its own area; those close the list and choose
        // nothing.
        if (!rect().contains(e->position().toPoint())) {
            hide();
            return;
        }
        FOwner->ClickRow((e->position().toPoint().y() - 1) / FOwner->ItemHeight);
    }

private:
    TPopControl* FOwner;
    int FHot = -1;
};

}  // namespace

TPopControl::TPopControl(QWidget* parent) : QWidget(parent) {
    resize(88, 32);
    QFont f = font();
    SetDefaultControlFont(f);
    setFont(f);
    FList = new TPopList(this);
}

// The pointers lead into FItems and go stale as soon as AddItem or ClearItems changes it, so use
// them at once and do not store them. Hidden entries do not count towards ShowMaxCount.
std::vector<const TPopRec*> TPopControl::ShownItems() const {
    std::vector<const TPopRec*> out;
    for (const auto& rec : FItems)
        if (rec.ItemVisible && static_cast<int>(out.size()) < ShowMaxCount) out.push_back(&rec);
    return out;
}

void TPopControl::ClearItems() {
    FItems.clear();
    FList->hide();
}

void TPopControl::DropDown() {
    const int rows = static_cast<int>(ShownItems().size());
    // The 2 extra pixels are the frame's top and bottom lines: three rows of 26 need 80.
    FList->setGeometry(
        QRect(PointOnScreen(this, QPoint(0, height())), QSize(width(), rows * ItemHeight + 2)));
    FList->show();
}

void TPopControl::ClickRow(int row) {
    const auto items = ShownItems();
    // Rows past the end do occur, as the bottom frame line of a three-row list (y = 79) computes
    // to row 3. A disabled entry leaves the list open.
    if (row < 0 || row >= static_cast<int>(items.size()) || !items[row]->ItemEnabled) return;
    // Copied, because the handler may clear or refill the entries and so invalidate the pointer.
    // The list is hidden first, so the handler runs with the popup closed.
    const TPopRec rec = *items[row];
    FList->hide();
    if (OnPopSelect) OnPopSelect(this, rec);
}

void TPopControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The usual face is the blue command face; the unusual one white with a blue outline.
    const TButtonFace face =
        SpeedButtonFace(ButtonKind == TPopButtonKind::bkUsually ? TModalButtonKind::mbkNormal
                                                                : TModalButtonKind::mbkCancel,
                        isEnabled(), FHot);
    p.setPen(ButtonKind == TPopButtonKind::bkUnUsually && isEnabled() ? BorderColor : face.Border);
    p.setBrush(face.Fill);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    DrawButtonCorners(p, rect(), face.Border, face.Corner, 0, isEnabled());
    p.setFont(font());
    p.setPen(Text.isEmpty() ? QColor(0x99, 0x99, 0x99) : face.Text);
    // The 14 pixels on the right are kept free for the arrow; an empty Text shows DefaultText in
    // grey.
    p.drawText(rect().adjusted(0, 0, -14, 0), Qt::AlignCenter, Text.isEmpty() ? DefaultText : Text);
    DrawDropDownArrow(p, QPoint(width() - 14, height() / 2 + 2), false, face.Text);
}

void TPopControl::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !isEnabled()) return;
    if (OnCustomClick)
        OnCustomClick(this);
    else
        DropDown();
}

void TPopControl::enterEvent(QEnterEvent* event) {
    // FHot selects the face in paintEvent, so each change needs a repaint.
    FHot = true;
    update();
    QWidget::enterEvent(event);
}

void TPopControl::leaveEvent(QEvent* event) {
    FHot = false;
    update();
    QWidget::leaveEvent(event);
}

}  // namespace viewlib
