/*
 * Paints a flat panel with a triangular pointer on its top edge and keeps a horizontal scroll bar
 * laid along the bottom. Painting reads the fields as they stand, and later layers cover earlier
 * ones: background, strip, border lines, pointer.
 */
#include "withholdview/UlvPanelBorderEx.h"

#include <QPainter>
#include <QPolygon>
#include <QScrollBar>

#include "viewlib/draw/Draw.h"

namespace withholdview {

TUlvPanelBorderEx::TUlvPanelBorderEx(QWidget* parent) : QWidget(parent) {
    QFont f = font();
    viewlib::SetDefaultControlFont(f);
    setFont(f);
    FScrollBar = new QScrollBar(Qt::Horizontal, this);
    FScrollBar->setObjectName("HorzScrollBar");
    FScrollBar->hide();  // shown only when the contents are wider than the panel
    resize(200, 180);
}

int TUlvPanelBorderEx::PointerX() const {
    // A panel 200 wide with offset 86 puts the tip at 86 for scsLeft and at 114 otherwise.
    return FSides == TSharpCornersSides::scsLeft ? FOffset : width() - FOffset;
}

void TUlvPanelBorderEx::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const int h = FScrollBar->sizeHint().height();
    FScrollBar->setGeometry(0, height() - h, width(), h);
}

void TUlvPanelBorderEx::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int W = width(), H = height(), h = FHeight;
    p.fillRect(rect(), FColor);
    if (FSides == TSharpCornersSides::scsNone) return;
    // The strip above the body, rows 0 to h - 1.
    p.fillRect(QRect(0, 0, W, h), FOutside);
    p.fillRect(QRect(QPoint(0, h), QPoint(W, H - 1)), FColor);
    p.setPen(FBorderColor);
    p.drawLine(0, h, W, h);
    if (FBorderSides & bsLeft) p.drawLine(0, h, 0, H - h - 1);
    if (FBorderSides & bsRight) p.drawLine(W, h, W, H - h - 1);
    if (FBorderSides & bsBottom) p.drawLine(0, H - h - 1, W, H - h - 1);
    const int x = PointerX(), half = FLen / 2;
    const QPolygon tip({QPoint(x, 0), QPoint(x - half, h), QPoint(x + half, h)});
    p.setBrush(FColor);
    p.drawPolygon(tip);
    // Wipes the pointer's base line except its end points, so that the tip opens into the body:
    // with the tip at 114 and length 26 the base spans 101 to 127, and 102 to 126 is overdrawn.
    p.setPen(FColor);
    p.drawLine(x - half + 1, h, x + half - 1, h);
}

}  // namespace withholdview
