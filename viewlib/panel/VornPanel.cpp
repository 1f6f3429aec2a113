/*
 * Draws a container panel and docks its child panels inside its borders. Appearance setters store
 * a value, then either repaint or, for border settings, go through BordersChanged, which turns the
 * border thickness into contents margins and lays the children out again. AlignControls works from
 * those margins; resize, child and show events also lead to it, and a docked child calls it on its
 * parent when its alignment or size changes. Painting reads the same fields and goes from
 * background to picture, grid, caption and borders, so later layers lie over earlier ones.
 */
#include "viewlib/panel/VornPanel.h"

#include <QChildEvent>
#include <QPainter>

#include "viewlib/draw/StdFont.h"
#include "viewlib/panel/FrameController.h"

namespace viewlib {

TVornPanel::TVornPanel(QWidget* parent) : QWidget(parent) {
    FBorder.Sides = AllSides;
    setAttribute(Qt::WA_StyledBackground, false);
    setFont(StdFont());
}

TVornPanel::~TVornPanel() {
    // FController is a QPointer, so it is already null if the controller was destroyed first.
    if (FController) FController->LeaveControl(this);
}

void TVornPanel::SetAlign(TAlign a) {
    if (a == FAlign) return;
    FAlign = a;
    // The parent owns the layout, so it has to run again. After a change to alNone this panel
    // keeps its last geometry while its siblings take up the space.
    if (auto* p = qobject_cast<TVornPanel*>(parentWidget())) p->AlignControls();
}

// Climbs through parent panels until one has its own colour; a parent of another widget type ends
// the climb with its window colour. Without a parent, FColor applies even when FParentColor is
// set.
QColor TVornPanel::EffectiveColor() const {
    if (FParentColor && parentWidget()) {
        if (auto* p = qobject_cast<const TVornPanel*>(parentWidget())) return p->EffectiveColor();
        return parentWidget()->palette().color(QPalette::Window);
    }
    return FColor;
}

void TVornPanel::SetColor(const QColor& c) {
    // Setting the same colour still matters while the parent's colour is in use, because this call
    // also turns that off.
    if (c == FColor && !FParentColor) return;
    FColor = c;
    FParentColor = false;
    FBorder.ControlColor = c;
    update();
}

void TVornPanel::SetParentColor(bool on) {
    if (on == FParentColor) return;
    FParentColor = on;
    update();
}

void TVornPanel::BordersChanged() {
    // Measures the borders on a sample square and reads the margins off it. With 3 pixels on each
    // side the inner rectangle runs from 3 to 996, so the right margin is 1000 - 996 - 1 = 3; the
    // extra 1 is there because QRect::right() is the last pixel inside.
    const QRect inner = ShrinkByBorders(QRect(0, 0, 1000, 1000), true);
    setContentsMargins(inner.left(), inner.top(), 1000 - inner.right() - 1,
                       1000 - inner.bottom() - 1);
    AlignControls();
    update();
}

// Each generated setter ignores an unchanged value and otherwise goes through BordersChanged, so
// colours take the same path as widths and also run the layout.
#define ULV_PANEL_BORDER_SETTER(Name, Type, Field) \
    void TVornPanel::Set##Name(Type v) {           \
        if (v == Field) return;                    \
        Field = v;                                 \
        BordersChanged();                          \
    }
ULV_PANEL_BORDER_SETTER(BorderColor, const QColor&, FBorder.BorderColor)
ULV_PANEL_BORDER_SETTER(BorderWidth, int, FBorder.BorderWidth)
ULV_PANEL_BORDER_SETTER(BorderOuter, TFrameStyleEx, FBorder.Outer)
ULV_PANEL_BORDER_SETTER(BorderInner, TFrameStyleEx, FBorder.Inner)
ULV_PANEL_BORDER_SETTER(BorderHighlight, const QColor&, FBorder.Highlight)
ULV_PANEL_BORDER_SETTER(BorderShadow, const QColor&, FBorder.Shadow)
ULV_PANEL_BORDER_SETTER(FlatColor, const QColor&, FBorder.FlatColor)
ULV_PANEL_BORDER_SETTER(FlatColorAdjustment, int, FBorder.FlatColorAdjustment)
#undef ULV_PANEL_BORDER_SETTER

void TVornPanel::SetBorderSides(int sides) {
    if (sides == FBorder.Sides) return;
    FBorder.Sides = static_cast<TSides>(sides & AllSides);
    BordersChanged();
}

void TVornPanel::SetBevelWidth(int w) {
    // Clamped before the comparison, so passing 0 when the width is already 1 changes nothing.
    w = std::max(w, 1);
    if (w == FBorder.BevelWidth) return;
    FBorder.BevelWidth = w;
    BordersChanged();
}

void TVornPanel::SetTransparent(bool on) {
    if (on == FTransparent) return;
    FTransparent = on;
    update();
}

void TVornPanel::SetBackgroundPicture(const QPixmap& p) {
    FPicture = p;
    update();
}

bool TVornPanel::LoadBackgroundPicture(const QString& file) {
    QPixmap p;
    // Loads into a local pixmap first, so a failed load leaves the current picture in place.
    if (file.isEmpty() || !p.load(file)) return false;
    SetBackgroundPicture(p);
    return true;
}

void TVornPanel::SetStretchPicture(bool on) {
    FStretch = on;
    update();
}

void TVornPanel::SetUseGradients(bool on) {
    FUseGradients = on;
    update();
}

void TVornPanel::SetGradient(const QColor& start, const QColor& stop, TGradientDirection dir) {
    FGradStart = start, FGradStop = stop, FGradDir = dir;
    update();
}

void TVornPanel::SetShowGrid(bool on) {
    FShowGrid = on;
    update();
}

void TVornPanel::SetGridStyle(TVornGridStyle s) {
    FGridStyle = s;
    update();
}

void TVornPanel::SetGridSize(int x, int y) {
    // A size of 0 draws no grid steps in that direction; with the dots style, 0 in either
    // direction means no dots at all.
    FGridX = std::max(x, 0), FGridY = std::max(y, 0);
    update();
}

void TVornPanel::SetGridColor(const QColor& c) {
    FGridColor = c;
    update();
}

void TVornPanel::SetCaption(const QString& c) {
    FCaption = c;
    update();
}

void TVornPanel::SetCaptionAlignment(Qt::Alignment horizontal, TAlignmentVertical vertical) {
    FCaptionH = horizontal, FCaptionV = vertical;
    update();
}

TVornFrameController* TVornPanel::FrameController() const { return FController.data(); }

void TVornPanel::SetFrameController(TVornFrameController* c) {
    if (c == FController) return;
    // The old controller has to be left before FController is overwritten, as nothing else here
    // still points to it. Passing null only detaches: the frame and colours taken earlier stay.
    if (FController) FController->LeaveControl(this);
    FController = c;
    if (c) {
        c->JoinControl(this);
        TakeControllerFrame();
    }
}

void TVornPanel::TakeControllerFrame() {
    // A controller without a visible frame leaves the panel's own borders and colours untouched.
    if (!FController || !FController->FrameVisible()) return;
    FBorder.Outer = FController->FrameStyle();
    FBorder.Sides = FController->FrameSides();
    FBorder.FlatColor = FController->FrameColor();
    FBorder.FlatColorAdjustment = 0;
    // Written to the fields directly, because SetColor would clear FParentColor. FColor must be
    // set before the highlight and shadow below, which are derived from it.
    FColor = FController->Color();
    FParentColor = FController->ParentColor();
    FBorder.Highlight = LightenColor(FColor, 100);
    FBorder.Shadow = DarkenColor(FColor, 50);
    BordersChanged();
}

QRect TVornPanel::ShrinkByBorders(QRect r, bool withBorderWidth) const {
    // Moves only the edges whose side is switched on. With border width 2, an outer style 1 wide
    // and an inner style 2 wide, a left edge at 0 ends at 5. Nothing is clamped, so a rectangle
    // smaller than its borders comes out invalid.
    auto shrink = [&](int w) {
        if (FBorder.Sides & sdLeft) r.setLeft(r.left() + w);
        if (FBorder.Sides & sdTop) r.setTop(r.top() + w);
        if (FBorder.Sides & sdRight) r.setRight(r.right() - w);
        if (FBorder.Sides & sdBottom) r.setBottom(r.bottom() - w);
    };
    if (withBorderWidth) shrink(FBorder.BorderWidth);
    shrink(FrameStyleWidth(FBorder.Outer, FBorder.BevelWidth));
    shrink(FrameStyleWidth(FBorder.Inner, FBorder.BevelWidth));
    return r;
}

void TVornPanel::AlignControls() {
    // Resizing a child below can make its resizeEvent call back into this method; the flag stops
    // that recursion.
    if (FAligning) return;
    FAligning = true;
    QRect r = contentsRect();
    // Indexed by the TAlign value, so the array needs one slot per enumerator. Within a slot the
    // order of children() decides who docks first. The isHidden test, unlike one for visibility,
    // lets the layout work before this panel itself is shown.
    std::vector<TVornPanel*> byAlign[6];
    for (QObject* o : children())
        if (auto* w = qobject_cast<TVornPanel*>(o);
            w && !w->isHidden() && w->FAlign != TAlign::alNone)
            byAlign[static_cast<int>(w->FAlign)].push_back(w);
    // Each docked panel cuts its strip off r, and the next gets what is left. In a 100 by 100
    // area, a top panel 20 high, a bottom one 10 high and a left one 30 wide leave the client
    // panel 70 by 70 at (30, 20).
    for (TVornPanel* w : byAlign[int(TAlign::alTop)]) {
        w->setGeometry(r.left(), r.top(), r.width(), w->height());
        r.setTop(r.top() + w->height());
    }
    for (TVornPanel* w : byAlign[int(TAlign::alBottom)]) {
        // A growing bottom panel keeps its bottom edge.
        w->setGeometry(r.left(), r.bottom() + 1 - w->height(), r.width(), w->height());
        r.setBottom(r.bottom() - w->height());
    }
    for (TVornPanel* w : byAlign[int(TAlign::alLeft)]) {
        w->setGeometry(r.left(), r.top(), w->width(), r.height());
        r.setLeft(r.left() + w->width());
    }
    for (TVornPanel* w : byAlign[int(TAlign::alRight)]) {
        w->setGeometry(r.right() + 1 - w->width(), r.top(), w->width(), r.height());
        r.setRight(r.right() - w->width());
    }
    for (TVornPanel* w : byAlign[int(TAlign::alClient)]) w->setGeometry(r);
    FAligning = false;
}

void TVornPanel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Re-docks this panel's own children. The parent is left alone for a client-aligned panel,
    // which takes no space from its siblings.
    AlignControls();
    // Aligned panels that change size re-dock their siblings.
    if (FAlign != TAlign::alNone && FAlign != TAlign::alClient)
        if (auto* p = qobject_cast<TVornPanel*>(parentWidget())) p->AlignControls();
}

bool TVornPanel::event(QEvent* e) {
    // The base class handles the event first. A child added from its own constructor is not yet a
    // TVornPanel to qobject_cast, so the layout skips it until its SetAlign call.
    const bool done = QWidget::event(e);
    if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved ||
        e->type() == QEvent::ShowToParent)
        AlignControls();
    return done;
}

void TVornPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect whole = rect();
    const QRect client = ShrinkByBorders(whole, true);
    if (!FTransparent) {
        if (FUseGradients)
            FillGradient(p, client, FGradDir, FGradStart, FGradStop, 1);
        else if (FPicture.isNull())
            p.fillRect(whole, EffectiveColor());
    }
    // Transparent panels leave their background to the parent: Qt paints the parent first.
    if (!FPicture.isNull()) {
        if (FStretch)
            p.drawPixmap(client, FPicture);
        else {
            // An unstretched picture may not cover the panel, so white goes under it, hiding any
            // gradient drawn above.
            if (!FTransparent) p.fillRect(whole, Qt::white);
            p.drawPixmap(client.topLeft(), FPicture);
        }
    }
    if (FShowGrid) PaintGrid(p, client);
    PaintCaption(p, client);
    // Works on a copy, so the colours resolved for this paint never reach the stored border
    // settings.
    TPanelBorder b = FBorder;
    b.ControlColor = EffectiveColor();
    b.ParentColor =
        parentWidget() ? parentWidget()->palette().color(QPalette::Window) : sys::BtnFace();
    b.Transparent = FTransparent || !FPicture.isNull();
    DrawPanelBorders(p, TRectI::From(whole), b);
}

void TVornPanel::PaintGrid(QPainter& p, const QRect& r) const {
    // Whole cells only, and the zero test avoids a division by zero. A width of 100 with a step of
    // 8 gives 12 columns, the first at left + 7 and the last at left + 95.
    const int cols = FGridX > 0 ? r.width() / FGridX : 0;
    const int rows = FGridY > 0 ? r.height() / FGridY : 0;
    p.save();
    p.setPen(QPen(FGridColor, 0));
    if (FGridStyle == TVornGridStyle::gsDots) {
        for (int i = 1; i <= cols; ++i)
            for (int j = 1; j <= rows; ++j)
                p.drawPoint(r.left() + i * FGridX - 1, r.top() + j * FGridY - 1);
    } else {
        const bool dotted = FGridStyle == TVornGridStyle::gsDottedLines;
        for (int i = 1; i <= cols; ++i) {
            const int x = r.left() + i * FGridX - 1;
            if (dotted)
                for (int y = r.top() + 1; y <= r.bottom(); y += 2) p.drawPoint(x, y);
            else
                p.drawLine(x, r.top(), x, r.bottom());
        }
        for (int j = 1; j <= rows; ++j) {
            const int y = r.top() + j * FGridY - 1;
            if (dotted)
                for (int x = r.left() + 1; x <= r.right(); x += 2) p.drawPoint(x, y);
            else
                p.drawLine(r.left(), y, r.right(), y);
        }
    }
    p.restore();
}

void TVornPanel::PaintCaption(QPainter& p, const QRect& r) const {
    if (FCaption.isEmpty()) return;
    QRect box = r.adjusted(1, 0, 0, 0);
    // No vertical flag is passed: the box itself is moved to the wrapped text's height and
    // position.
    const int flags = int(FCaptionH) | Qt::TextWordWrap | Qt::TextExpandTabs;
    const QRect need = p.fontMetrics().boundingRect(box, flags | Qt::AlignVCenter, FCaption);
    const int h = need.height();
    switch (FCaptionV) {
        case TAlignmentVertical::avCenter:
            // For a box from 0 to 99 and text 20 high the top becomes (0 + 99 + 1 - 20) / 2 = 40.
            // Text taller than the box sticks out at both ends.
            box.setTop((box.top() + box.bottom() + 1 - h) / 2);
            break;
        case TAlignmentVertical::avBottom:
            // Leaves one free pixel row below the text.
            box.setTop(box.bottom() + 1 - h - 1);
            break;
        case TAlignmentVertical::avTop:
            break;
    }
    // Must follow the switch, since setTop moves the top edge and so changes the height.
    box.setHeight(h);
    p.save();
    p.setFont(font());
    if (!isEnabled()) {
        // Disabled text looks engraved: a highlight copy one pixel down and right, then the
        // shadow-coloured text over it.
        p.setPen(sys::BtnHighlight());
        p.drawText(box.translated(1, 1), flags, FCaption);
        p.setPen(sys::BtnShadow());
    } else {
        p.setPen(palette().color(QPalette::WindowText));
    }
    p.drawText(box, flags, FCaption);
    p.restore();
}

}  // namespace viewlib
