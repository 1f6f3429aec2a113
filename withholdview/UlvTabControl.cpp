/*
 * Draws a centred caption with a line under it, and switches off the other active tabs of a group
 * when one is turned on.
 */
#include "withholdview/UlvTabControl.h"

#include <QFontMetrics>
#include <QPainter>

#include "viewlib/draw/Draw.h"

namespace withholdview {

TUlvTabControl::TUlvTabControl(QWidget* parent) : TClickableControl(parent) {
    QFont f = font();
    viewlib::SetDefaultControlFont(f);
    setFont(f);
    // This is a copy, so a later setFont changes only the inactive caption.
    FActiveFont = f;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // paintEvent fills no background itself; without this the white set above would not show.
    setAutoFillBackground(true);
    resize(70, 31);
    setCursor(Qt::PointingHandCursor);
}

void TUlvTabControl::SetActiveColor(const QColor& value) { Store(FActiveColor, value); }

void TUlvTabControl::SetActive(bool value) {
    FActive = value;
    // Switching off touches no other tab, so a group can have none active.
    if (value && FGroup > 0 && parentWidget()) {
        for (QObject* o : parentWidget()->children()) {
            auto* other = qobject_cast<TUlvTabControl*>(o);
            if (other && other != this && other->FGroup == FGroup && other->FActive) {
                other->FActive = false;
                other->update();
            }
        }
    }
    update();
}

void TUlvTabControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(FActive ? FActiveFont : font());
    const QFontMetrics m(p.font());
    const int w = m.horizontalAdvance(FCaption), h = m.height();
    // A caption 28 wide and 16 high in a 70 by 31 tab gives x 21 and y 5; the line lies at y 27,
    // from 15 to 55.
    const int x = (width() - w) / 2, y = (height() - h) / 2 - 2;
    p.setClipRect(rect());
    p.setPen(FActive ? FActiveColor : viewlib::DefaultControlFontColor());
    p.drawText(x, y + m.ascent(), FCaption);
    p.setPen(QPen(FActive ? FActiveColor : QColor(0xD1, 0xD3, 0xD8), FLineSize));
    const int lineY = y + h + FLineOffsetVert;
    p.drawLine(x - FLineOffsetHorz, lineY, x + w + FLineOffsetHorz, lineY);
}


}  // namespace withholdview
