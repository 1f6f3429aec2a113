/*
 * Paints a flat button by hand and turns mouse, key and focus events into two flags, FDown and
 * FHot, which the next repaint reads. The face colours and the glyph cell are worked out from
 * those flags by two free functions that keep no state. Mouse presses go through SetDown, which
 * also keeps a group exclusive, while the key handlers write FDown themselves. Opening the menu is
 * left to the mouse release, after the base class has handled the click.
 */
#include "viewlib/controls/SpeedButton.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include "viewlib/draw/Draw.h"
#include "viewlib/controls/WindowPlace.h"

namespace viewlib {

// Being disabled outranks kind and hover. Only the cancel, close and next kinds have a hot
// variant; the others fall to the default, a solid blue that ignores `hot`.
TButtonFace SpeedButtonFace(TModalButtonKind kind, bool enabled, bool hot) {
    using K = TModalButtonKind;
    if (!enabled) return {{240, 242, 245}, {227, 228, 232}, {153, 153, 153}, {248, 248, 249}};
    const QColor hotCorner(187, 211, 251), plainCorner(248, 248, 249);
    switch (kind) {
        case K::mbkCancel:
            return {hot ? QColor(234, 244, 255) : QColor(Qt::white),
                    {66, 133, 244},
                    {66, 133, 244},
                    hot ? hotCorner : plainCorner};
        case K::mbkClose:
            return {hot ? QColor(244, 246, 249) : QColor(Qt::white),
                    hot ? QColor(209, 211, 216) : QColor(217, 217, 217),
                    {51, 51, 51},
                    hot ? hotCorner : plainCorner};
        case K::mbkNext:
            return {hot ? QColor(255, 240, 230) : QColor(Qt::white),
                    {255, 107, 8},
                    {255, 107, 8},
                    hot ? hotCorner : plainCorner};
        default:
            return {{53, 116, 219}, {53, 116, 219}, Qt::white, {66, 133, 244}};
    }
}

// The tests run in order of rank: disabled, down, hot. A state without its own cell falls through,
// so a two-cell strip pressed shows cell 0, while a four-cell strip both pressed and hot shows
// cell 2.
int GlyphCell(int numGlyphs, bool enabled, bool hot, bool down) {
    if (!enabled && numGlyphs >= 2) return 1;
    if (down && numGlyphs > 2) return 2;
    if (hot && numGlyphs > 3) return 3;
    return 0;
}

TUlvSpeedButton::TUlvSpeedButton(QWidget* parent) : QAbstractButton(parent) {
    resize(60, 32);
    setFocusPolicy(Qt::StrongFocus);
    QFont f = font();
    SetDefaultControlFont(f);
    setFont(f);
}

void TUlvSpeedButton::SetButtonKind(TModalButtonKind kind) {
    FKind = kind;
    update();
}

// The widths set here must be the ones resizeEvent knows; with one it does not know, the resize
// would turn the new class straight back into bsCustom.
void TUlvSpeedButton::SetButtonSize(TUlvSpeedButtonSize size) {
    if (size == FSize) return;
    FSize = size;
    switch (size) {
        case TUlvSpeedButtonSize::bsSmall:
            resize(60, height());
            break;
        case TUlvSpeedButtonSize::bsMedium:
            resize(88, height());
            break;
        case TUlvSpeedButtonSize::bsLarge:
            resize(144, height());
            break;
        default:
            break;
    }
    update();
}

// A width given from outside, say 100 by a layout, ends the size class.
void TUlvSpeedButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    const int w = width();
    if (FSize != TUlvSpeedButtonSize::bsCustom && w != 60 && w != 88 && w != 144)
        FSize = TUlvSpeedButtonSize::bsCustom;
}

void TUlvSpeedButton::SetDown(bool down) {
    if (down == FDown) return;
    // Raising a sibling passes false, so the nested call skips this block and the recursion stops
    // after one level. Group 0 means ungrouped.
    if (GroupIndex != 0 && down && parentWidget()) {
        for (auto* sibling :
             parentWidget()->findChildren<TUlvSpeedButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (sibling != this && sibling->GroupIndex == GroupIndex) sibling->SetDown(false);
    }
    FDown = down;
    update();
}

// Cells are taken as square: a 64 by 16 strip counts as 4 cells, and a null pixmap as 0. A strip
// with other cells needs SetNumGlyphs after this call, since the count is overwritten here.
void TUlvSpeedButton::SetGlyph(const QPixmap& strip) {
    FGlyph = strip;
    FNumGlyphs = strip.height() > 0 ? strip.width() / strip.height() : 0;
    update();
}

void TUlvSpeedButton::OpenMenu() {
    if (QMenu* m = Menu()) m->popup(PointOnScreen(this, QPoint(0, height())));
}

void TUlvSpeedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool enabled = isEnabled();
    const bool down = enabled && FDown;
    const int press = down ? 1 : 0;
    const TButtonFace face = Face();
    const QRect r = rect();
    if (!Transparent) {
        p.setPen(face.Border);
        p.setBrush(face.Fill);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setBrush(Qt::NoBrush);
    }
    DrawButtonCorners(p, r, face.Border, face.Corner, static_cast<int>(FKind), enabled);
    QString t = text();
    const bool glyph = !FGlyph.isNull() && FNumGlyphs > 0;
    // The space keeps caption and glyph apart. With no caption only the space remains, and it is
    // dropped below so that the glyph is centred alone.
    if (!FGlyph.isNull())
        t = Layout == TUlvSpeedButtonLayout::blGlyphLeft ? QLatin1Char(' ') + t
                                                         : t + QLatin1Char(' ');
    if (t == QStringLiteral(" ")) t.clear();
    p.setFont(font());
    const QFontMetrics fm(font());
    const int tw = fm.horizontalAdvance(t), th = fm.height();
    const int cw = glyph ? FGlyph.width() / FNumGlyphs : 0;
    const int gh = glyph ? FGlyph.height() : 0;
    int tx = 0, ty = 0, gx = 0, gy = 0;
    const int W = width(), H = height();
    switch (Layout) {
        // Glyph and text are centred as one block: with W 88, tw 30 and cw 16 the glyph starts at
        // 21 and the text at 37, each one pixel further when down.
        case TUlvSpeedButtonLayout::blGlyphLeft: {
            const int i = (W - tw - cw) / 2;
            tx = i + cw + press, gx = i + press;
            ty = (H - th) / 2 + press, gy = (H - gh) / 2 + press;
            break;
        }
        case TUlvSpeedButtonLayout::blGlyphRight: {
            const int j = (W - tw - cw) / 2;
            tx = j + press, gx = j + tw + press;
            ty = (H - th) / 2 + press, gy = (H - gh) / 2 + press;
            break;
        }
        case TUlvSpeedButtonLayout::blGlyphTop:
        case TUlvSpeedButtonLayout::blGlyphBottom: {
            const int i = (H - th - gh) / 2;
            const bool top = Layout == TUlvSpeedButtonLayout::blGlyphTop;
            gy = (top ? i : i + th) + press, ty = (top ? i + gh : i) + press;
            tx = (W - tw) / 2 + press, gx = (W - cw) / 2 + press;
            break;
        }
    }
    p.setPen(face.Text);
    p.drawText(QRect(tx, ty, tw, th), Qt::AlignCenter, t);
    if (glyph) {
        const int cell = GlyphCell(FNumGlyphs, enabled, FHot, down);
        p.drawPixmap(QPoint(gx, gy), FGlyph, QRect(cell * cw, 0, cw, gh));
    }
    if (Menu()) DrawDropDownArrow(p, QPoint(W - 10, H / 2 + 2), false, face.Text);
}

void TUlvSpeedButton::enterEvent(QEnterEvent* event) {
    if (isEnabled()) FHot = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TUlvSpeedButton::leaveEvent(QEvent* event) {
    if (isEnabled() && !hasFocus()) FHot = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// A focused button looks hot.
void TUlvSpeedButton::focusInEvent(QFocusEvent* event) {
    FHot = isEnabled();
    QAbstractButton::focusInEvent(event);
}

void TUlvSpeedButton::focusOutEvent(QFocusEvent* event) {
    FHot = false;
    QAbstractButton::focusOutEvent(event);
}

void TUlvSpeedButton::mousePressEvent(QMouseEvent* event) {
    QAbstractButton::mousePressEvent(event);
    // A grouped button that is already down rises only with AllowAllUp; otherwise SetDown(true)
    // changes nothing and the group keeps its choice.
    if (GroupIndex != 0 && FDown)
        SetDown(!AllowAllUp);
    else
        SetDown(true);
}

void TUlvSpeedButton::mouseReleaseEvent(QMouseEvent* event) {
    QAbstractButton::mouseReleaseEvent(event);
    if (GroupIndex == 0) SetDown(false);
    if (rect().contains(event->position().toPoint()) && event->button() == Qt::LeftButton)
        OpenMenu();
}

void TUlvSpeedButton::keyPressEvent(QKeyEvent* event) {
    const int k = event->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) {
        // Repeats of a held key are swallowed, so holding it clicks once.
        if (!event->isAutoRepeat()) {
            FDown = true;
            click();
            update();
        }
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void TUlvSpeedButton::keyReleaseEvent(QKeyEvent* event) {
    const int k = event->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) {
        FDown = false;
        update();
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

}  // namespace viewlib
