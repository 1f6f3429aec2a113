/*
 * Keeps four pictures and an icon and paints whichever picture fits the current state and the
 * enabled flag. A new picture passes through PictureChanged, which may grow the control, asks for
 * a repaint and tells the listener. FStateIndex holds the last state accepted, FCurrent the one in
 * use, and the two can differ after a picture is emptied. Mouse events are passed to callbacks,
 * with a click put together from a press and a release.
 */
#include "viewlib/baseforms/PngImageState.h"

#include <QBrush>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include "viewlib/controls/ImageButton.h"

namespace shellview::forms {

TPNGImageState::TPNGImageState(QWidget* parent) : QWidget(parent) {
    resize(50, 50);
    // Without tracking, OnMouseMove would fire only while a button is held.
    setMouseTracking(true);
}

// The slot is zero-based and not checked here; callers pass 0 to 2.
void TPNGImageState::SetState(int slot, const QImage& img) {
    FPng[slot] = img;
    PictureChanged(slot);
}

void TPNGImageState::SetStateDisabled(const QImage& img) {
    FPng[3] = img;
    PictureChanged(3);
}

bool TPNGImageState::LoadPngState(int state, const QString& fileName) {
    QImage img;
    // The image is loaded into a local first, so a failed load keeps the old picture. State 2 goes
    // to slot 1.
    if (state < 1 || state > 3 || !img.load(fileName, "PNG")) return false;
    SetState(state - 1, img);
    return true;
}

void TPNGImageState::SetIcon(const QImage& img) {
    FIcon = img;
    update();
}

// Any of the four pictures changed: an empty one leaves no current state (painting falls back to
// state 1); a loaded one grows the control to hold it.
void TPNGImageState::PictureChanged(int slot) {
    const QImage& img = FPng[slot];
    if (!HasWidth(img)) {
        FCurrent = 0;
    } else if (AutoSize && (width() < img.width() || height() < img.height())) {
        // Each side grows but never shrinks: a 50x50 control given an 80x30 picture becomes 80x50.
        resize(std::max(width(), img.width()), std::max(height(), img.height()));
    }
    update();
    // The listener runs last, so it sees the new picture and size.
    if (OnPictureChange) OnPictureChange();
}

void TPNGImageState::SetStateIndex(int index) {
    const int state = index == 2 || index == 3 ? index : 1;
    if (!HasWidth(FPng[state - 1])) return;
    // Set even when FCurrent already matches, since the fall-back in CurrentState moves FCurrent
    // alone.
    FStateIndex = state;
    if (FCurrent != state) {
        FCurrent = state;
        update();
    }
}

int TPNGImageState::CurrentState() {
    // The fall-back is stored and not just returned, which is why this method and those built on
    // it are not const.
    if (FCurrent == 0 && HasWidth(FPng[0])) FCurrent = 1;
    return FCurrent;
}

const QImage* TPNGImageState::ShownPicture() {
    const int state = CurrentState();
    const QImage* pic = state == 0 ? nullptr : &FPng[state - 1];
    // A disabled control without a disabled picture goes on showing its state picture.
    if (!isEnabled() && HasWidth(FPng[3])) pic = &FPng[3];
    return pic && HasWidth(*pic) ? pic : nullptr;
}

QRect TPNGImageState::PictureRect() {
    const QImage* pic = ShownPicture();
    if (!pic) return {};
    return FStretch ? rect() : viewlib::CentredPictureRect(size(), pic->size());
}

QPoint TPNGImageState::IconPos() const {
    // For a width of 50, an icon 20 wide and an offset of 3, x is 15 + 3 = 18.
    return {(width() - FIcon.width()) / 2 + FIconOffsetX,
            (height() - FIcon.height()) / 2 + FIconOffsetY};
}

// The widget is not opaque, so the parent's background is already under the picture and shows
// through its transparent parts.
void TPNGImageState::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage* pic = ShownPicture();
    if (!pic) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        // The rectangle is one pixel smaller because the pen's right and bottom lines would
        // otherwise fall outside the widget. The icon is not drawn in this case.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        return;
    }
    // Tiling wins when both flags are set.
    if (FTile) {
        p.fillRect(rect(), QBrush(*pic));
    } else if (FStretch) {
        p.drawImage(0, 0,
                    viewlib::StretchWithFixedBorders(*pic, size(), FFixedWidth, FFixedHeight));
    } else {
        const QRect r = PictureRect();
        p.drawImage(r.topLeft(), *pic, QRect(QPoint(0, 0), r.size()));
    }
    if (HasWidth(FIcon)) p.drawImage(IconPos(), FIcon);
}

void TPNGImageState::mousePressEvent(QMouseEvent* event) {
    // Pressing another button while the left one is held cancels the pending click.
    FPressed = event->button() == Qt::LeftButton;
    if (OnMouseDown) OnMouseDown(event);
}

void TPNGImageState::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = FPressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    FPressed = false;
    if (OnMouseUp) OnMouseUp(event);
    // The enabled state is read after OnMouseUp, so a handler that disables the control there also
    // suppresses the click.
    if (click && isEnabled() && OnClick) OnClick();
}

void TPNGImageState::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends this in place of the second press. FPressed stays false, so the release that
    // follows gives no second OnClick.
    if (event->button() == Qt::LeftButton && isEnabled() && OnDblClick) OnDblClick();
}

void TPNGImageState::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove) OnMouseMove(event);
}

void TPNGImageState::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (OnMouseEnter) OnMouseEnter();
}

void TPNGImageState::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (OnMouseLeave) OnMouseLeave();
}

}  // namespace shellview::forms
