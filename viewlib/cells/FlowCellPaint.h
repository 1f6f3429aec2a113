#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include "viewlib/cells/f_MainViewIntf.h"

class QPainter;

// Painting, hover and click rules of a function cell, apart from the widget so that they run on
// any canvas: the widget hands in a QPainter, tests a recorder with fixed text metrics.
namespace shellview::home {

struct TCellFont {
    QString Name;
    int Size = 9;
    TColor Color = 0;
    bool Underline = false;
    bool Bold = false;
};

// What the rules draw with. Rectangles have exclusive right and bottom edges.
class TCellCanvas {
public:
    virtual ~TCellCanvas() = default;
    virtual void SetFont(const TCellFont& font) = 0;
    virtual int TextWidth(const QString& text) = 0;
    virtual int TextHeight(const QString& text) = 0;
    // Draws text with its top-left corner at (x, y).
    virtual void TextOut(int x, int y, const QString& text) = 0;
    // A rounded frame with a 10 x 10 corner ellipse, not filled.
    virtual void RoundRect(const TRectI& r, TColor pen) = 0;
    // The dotted frame around a hot sub-item.
    virtual void FocusRect(const TRectI& r) = 0;
    // Handed to the icon events.
    virtual QPainter& Painter() = 0;
};

// The canvas of a widget.
class TPainterCanvas : public TCellCanvas {
public:
    explicit TPainterCanvas(QPainter& painter) : FPainter(painter) {}
    void SetFont(const TCellFont& font) override;
    int TextWidth(const QString& text) override;
    int TextHeight(const QString& text) override;
    void TextOut(int x, int y, const QString& text) override;
    void RoundRect(const TRectI& r, TColor pen) override;
    void FocusRect(const TRectI& r) override;
    QPainter& Painter() override { return FPainter; }

private:
    QPainter& FPainter;
    TColor FColor = 0;
};

QColor ToQColor(TColor c);

inline constexpr int TitleFontSize = 12;
inline constexpr TColor TitleFontColor = 0x333333;
inline constexpr TColor FrameHotColor = 0xF48542;
inline constexpr TColor FrameColor = 0xF8F7F6;
// A parent wider than this makes vertical lists 10 points.
inline constexpr int WideParentWidth = 1000;

// The lines of text for width w: each the longest prefix no wider than w, by whole characters.
// A line that comes out empty (its first character alone is wider than w) ends the text.
QStringList WrapText(TCellCanvas& canvas, const QString& text, int w);

struct TCellPaintState {
    bool Hovered = false;
    bool Wide = false;
};

// Paints the cell into client and sets each sub-item's HitRect (empty for the one that no
// longer fits); draws the dotted frame around every hot sub-item that has a HitRect.
void PaintFlowCell(IFlowCell& cell, TCellCanvas& canvas, const TRectI& client,
                   const TCellPaintState& state);

// Pointer moved to pt: inverts Hot of each sub-item with HoverFrame whose HitRect grown by one
// pixel holds pt differently than before. Returns whether any Hot changed; *overItem tells
// whether pt is inside such a frame.
bool TrackSubItemHover(IFlowCell& cell, QPoint pt, bool* overItem);

// Clears Hot of every sub-item (the pointer left the cell); true when one was hot.
bool ClearSubItemHover(IFlowCell& cell);

// The sub-item a click at pt goes to: the first whose HitRect holds pt, nil for none.
rtl::Ref<ISubElement> SubItemAt(IFlowCell& cell, QPoint pt);

}  // namespace shellview::home
