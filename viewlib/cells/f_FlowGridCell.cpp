/*
 * Draws one function cell and turns its mouse events into hover state and clicks. The cell's data
 * sits in the object made by the constructor; the event handlers change it or the control's own
 * flags and ask for a repaint, and paintEvent hands both to the shared painter. Hover and click
 * lookups go by the sub-items' hit rectangles, which painting stores in that same data, so they
 * match what was last painted.
 */
#include "viewlib/cells/f_FlowGridCell.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>

#include "viewlib/cells/FlowCellPaint.h"
#include "viewlib/cells/f_MainViewData.h"

namespace shellview::home {

TFlowGridCell::TFlowGridCell(QWidget* parent)
    : QWidget(parent), FFlowCell(rtl::MakeRef<TFlowCell>()) {
    // Without tracking, Qt sends move events only while a button is held, and hover would not
    // work.
    setMouseTracking(true);
}

void TFlowGridCell::paintEvent(QPaintEvent*) {
    // Screen readers read what the cell shows: its title and its visible lines.
    QStringList shown;
    if (!FFlowCell->GetTitle().isEmpty()) shown << FFlowCell->GetTitle();
    ISubList& list = *FFlowCell->GetSubList();
    for (int k = 0; k < list.GetCount(); ++k)
        if (const rtl::Ref<ISubElement> item = list.GetItem(k); item && item->GetVisible())
            shown << item->GetCaption();
    const QString text = shown.join(QLatin1Char('\n'));
    // Setting the name only on a change keeps ordinary repaints from announcing it again.
    if (text != accessibleName()) setAccessibleName(text);
    QPainter painter(this);
    TPainterCanvas canvas(painter);
    PaintFlowCell(*FFlowCell, canvas, TRectI::From(rect()), {FHovered, FWide});
}

void TFlowGridCell::mouseMoveEvent(QMouseEvent* event) {
    bool over = false;
    // Hover feedback repaints the hot frames rather than drawing over the canvas.
    if (TrackSubItemHover(*FFlowCell, event->position().toPoint(), &over)) update();
    ShowCursor(over || FFlowCell->GetHandCursor());
}

void TFlowGridCell::mousePressEvent(QMouseEvent* event) {
    FPressed = event->button() == Qt::LeftButton;
}

void TFlowGridCell::mouseReleaseEvent(QMouseEvent* event) {
    // Press and release must both be the left button and the release must fall inside the control,
    // so dragging out cancels the click.
    const bool click = FPressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    FPressed = false;
    if (!click) return;
    // The cell's own handler wins; sub-items are looked up only when it has none.
    if (const TNotifyEvent onClick = FFlowCell->GetOnClick()) {
        onClick(this);
        return;
    }
    if (const rtl::Ref<ISubElement> item = SubItemAt(*FFlowCell, event->position().toPoint())) {
        if (const TNotifyEvent onClick = item->GetOnClick()) onClick(this);
    }
}

void TFlowGridCell::enterEvent(QEnterEvent*) {
    FHovered = true;
    update();
    if (FFlowCell->GetHandCursor()) ShowCursor(true);
}

void TFlowGridCell::leaveEvent(QEvent*) {
    FHovered = false;
    // The pointer is gone, so no sub-item stays hot.
    ClearSubItemHover(*FFlowCell);
    update();
    ShowCursor(false);
}

void TFlowGridCell::resizeEvent(QResizeEvent*) {
    // Read only on a resize of this control; without a parent the cell counts as narrow.
    FWide = parentWidget() && parentWidget()->width() > WideParentWidth;
    update();
}

void TFlowGridCell::ShowCursor(bool hand) {
    if constexpr (AdminViewBuild) {
        if (hand) {
            // Changes the top override instead of pushing one per mouse move, which would grow
            // Qt's cursor stack.
            if (QGuiApplication::overrideCursor())
                QGuiApplication::changeOverrideCursor(Qt::PointingHandCursor);
            else
                QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
        } else {
            while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
        }
    } else {
        if (hand)
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
}

}  // namespace shellview::home
