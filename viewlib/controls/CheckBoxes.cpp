/*
 * Paints a check box or radio button by hand and keeps the hover and press state that the look
 * depends on. The event handlers set FHot and FPressed, Frame() reduces them with the enabled and
 * focus state to one TChoiceFrame, and paintEvent hands that frame to PaintChoice, which draws the
 * mark and the caption. Clicks reach OnClick through Qt's clicked signal, and SetChecked calls it
 * directly. Both button kinds share one template, whose bodies are instantiated at the end.
 */
#include "viewlib/controls/CheckBoxes.h"

#include <QKeyEvent>
#include <QPainter>
#include <type_traits>

#include "viewlib/draw/Draw.h"

namespace viewlib {

namespace {

// Frame colours: border and fill of the box by frame, and the mark.
struct FrameColors {
    QColor Border, Fill;
};
// Indexed by TChoiceFrame, so the rows must keep the order of its values, 0 to 4.
const FrameColors Frames[5] = {
    {{0xC4, 0xC6, 0xCF}, Qt::white},           // normal
    {{0x42, 0x85, 0xF4}, Qt::white},           // focused
    {{0x42, 0x85, 0xF4}, {0xEA, 0xF4, 0xFF}},  // hot
    {{0x35, 0x74, 0xDB}, {0xD2, 0xE7, 0xFB}},  // pressed
    {{0xE3, 0xE4, 0xE8}, {0xF0, 0xF2, 0xF5}},  // disabled
};
const QColor MarkColor(0x42, 0x85, 0xF4);
const QColor DisabledText(0x80, 0x80, 0x80);

struct TChoiceLook {
    int IconSpace;
    int ThumbWidth;
};

void PaintChoice(QWidget* w, const TChoiceLook& look, TChoiceFrame frame, bool checked,
                 bool radio) {
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    // A 20 pixel high control gets a side of 16, one of 14 gets 12. With a ThumbWidth of 18 the 16
    // pixel box starts at x = 1, and the added half pixel centres the one pixel border on the
    // pixel grid.
    const int side = std::min(16, w->height() - 2);
    const int boxLeft = (look.ThumbWidth - side) / 2;
    const QRectF box(boxLeft + 0.5, (w->height() - side) / 2 + 0.5, side - 1, side - 1);
    const FrameColors& c = Frames[frame];
    const bool disabled = frame == cfDisabled;
    p.setPen(c.Border);
    // Only a checked, enabled check box is filled with the mark colour; a radio button keeps its
    // frame's fill and shows its state by the inner dot.
    p.setBrush(checked && !radio && !disabled ? MarkColor : c.Fill);
    if (radio)
        p.drawEllipse(box);
    else
        p.drawRoundedRect(box, 2, 2);
    if (checked) {
        if (radio) {
            p.setPen(Qt::NoPen);
            p.setBrush(disabled ? DisabledText : MarkColor);
            p.drawEllipse(box.center(), side / 4.0, side / 4.0);
        } else {
            // The tick.
            p.setPen(QPen(disabled ? DisabledText : QColor(Qt::white), 2));
            const QPointF o = box.topLeft();
            // The points are fractions of the side, so the tick scales with the box: at 16 they
            // lie near (3.5, 8), (6.7, 11.2) and (12.5, 4.8).
            p.drawPolyline(QPolygonF{o + QPointF(side * 0.22, side * 0.5),
                                     o + QPointF(side * 0.42, side * 0.7),
                                     o + QPointF(side * 0.78, side * 0.3)});
        }
    }
    p.setPen(disabled ? DisabledText : DefaultControlFontColor());
    p.setFont(w->font());
    const int x = look.ThumbWidth + look.IconSpace;
    const auto* b = static_cast<QAbstractButton*>(w);
    p.drawText(QRect(x, 0, w->width() - x, w->height()), Qt::AlignLeft | Qt::AlignVCenter,
               b->text());
}

}  // namespace

TChoiceFrame ChoiceFrame(bool enabledInParents, bool pressed, bool hot, bool focused) {
    if (!enabledInParents) return cfDisabled;
    if (pressed) return cfPressed;
    if (hot) return cfHot;
    if (focused) return cfFocused;
    return cfNormal;
}

bool IsEnabledInParents(const QWidget* w) {
    for (; w; w = w->parentWidget())
        if (!w->isEnabled()) return false;
    return true;
}

template <class Base>
TChoiceButton<Base>::TChoiceButton(QWidget* parent) : Base(parent) {
    QFont f = this->font();
    SetDefaultControlFont(f);
    this->setFont(f);
    this->setAttribute(Qt::WA_Hover);
    // Qt emits clicked for the user's clicks and for click(), but not for setChecked(), which is
    // why SetChecked has to run OnClick itself.
    QObject::connect(this, &QAbstractButton::clicked, this, [this] {
        if (OnClick) OnClick();
    });
}

// OnClick runs even when `on` equals the present state, so a handler must not take the call as
// proof of a change.
template <class Base>
void TChoiceButton<Base>::SetChecked(bool on) {
    this->setChecked(on);
    if (OnClick) OnClick();
}

template <class Base>
TChoiceFrame TChoiceButton<Base>::Frame() const {
    return ChoiceFrame(IsEnabledInParents(this), FPressed, FHot, this->hasFocus());
}

template <class Base>
void TChoiceButton<Base>::paintEvent(QPaintEvent*) {
    TChoiceLook look{IconSpace, ThumbWidth};
    PaintChoice(this, look, Frame(), this->isChecked(), std::is_same_v<Base, QRadioButton>);
}

template <class Base>
void TChoiceButton<Base>::enterEvent(QEnterEvent* event) {
    FHot = true;
    Base::enterEvent(event);
    this->update();
}

template <class Base>
void TChoiceButton<Base>::leaveEvent(QEvent* event) {
    FHot = false;
    Base::leaveEvent(event);
    this->update();
}

// The focus makes the box hot; leaving it with the mouse shows the focused frame.
template <class Base>
void TChoiceButton<Base>::focusInEvent(QFocusEvent* event) {
    FHot = true;
    Base::focusInEvent(event);
}

// The hot look that came with the focus ends here unless the mouse is still over the control.
template <class Base>
void TChoiceButton<Base>::focusOutEvent(QFocusEvent* event) {
    FHot = this->underMouse();
    Base::focusOutEvent(event);
}

template <class Base>
void TChoiceButton<Base>::mousePressEvent(QMouseEvent* event) {
    FPressed = true;
    Base::mousePressEvent(event);
}

template <class Base>
void TChoiceButton<Base>::mouseReleaseEvent(QMouseEvent* event) {
    // Cleared before the base class handles the release, because that is where clicked is emitted:
    // OnClick then already finds the control out of its pressed frame.
    FPressed = false;
    Base::mouseReleaseEvent(event);
}

template <class Base>
void TChoiceButton<Base>::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // For a radio button TabOnEnter decides; otherwise Enter goes to the base class like other
    // keys.
    if (enter && (TabOnEnter || std::is_same_v<Base, QCheckBox>)) {
        this->focusNextChild();
        return;
    }
    Base::keyPressEvent(event);
}

// The header declares these two instantiations extern, so a further Base needs a line both there
// and here.
template class TChoiceButton<QCheckBox>;
template class TChoiceButton<QRadioButton>;

}  // namespace viewlib
