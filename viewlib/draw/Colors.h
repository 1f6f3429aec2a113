#pragma once

#include <QColor>
#include <QRect>
#include <cstdint>

class QPainter;

namespace viewlib {

// The system colours the painters use. Fixed values, so that the views look the same on every
// desktop theme.
namespace sys {
QColor Window();
QColor WindowText();
QColor BtnFace();
QColor BtnShadow();
QColor BtnHighlight();
QColor BtnText();
QColor Dk3DShadow();
QColor Light3D();
QColor ActiveCaption();
QColor InactiveCaption();
QColor CaptionText();
QColor InactiveCaptionText();
}  // namespace sys

// Border styles of panels and frames.
enum class TFrameStyleEx : uint8_t {
    fsNone,
    fsFlat,
    fsGroove,
    fsBump,
    fsLowered,
    fsButtonDown,
    fsRaised,
    fsButtonUp,
    fsStatus,
    fsPopup,
    fsFlatBold,
    fsFlatRounded,
};

enum TSide : uint8_t { sdLeft = 1, sdTop = 2, sdRight = 4, sdBottom = 8 };
using TSides = uint8_t;
constexpr TSides AllSides = sdLeft | sdTop | sdRight | sdBottom;

enum class TGradientDirection : uint8_t {
    gdDiagonalUp,
    gdDiagonalDown,
    gdHorizontalEnd,
    gdHorizontalCenter,
    gdHorizontalBox,
    gdVerticalEnd,
    gdVerticalCenter,
    gdVerticalBox,
    gdSquareBox,
    gdBigSquareBox,
};

// Hue 0..239, saturation and lightness 0..240.
struct THsl {
    int H = 0, S = 0, L = 0;
};
THsl HslFromColor(const QColor& c);
QColor ColorFromHsl(int h, int s, int l);
QColor DarkenColor(const QColor& c, uint8_t amount);
QColor LightenColor(const QColor& c, uint8_t amount);
// Negative darkens, positive lightens; the amount is taken as a byte.
QColor ShiftLightness(const QColor& c, int adjustment);

// Rectangles of the border painters: right and bottom exclusive, as in window rectangles. An
// invalid colour (QColor()) stands for "no colour": its lines are skipped.
struct TRectI {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    static TRectI From(const QRect& r) {
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    friend bool operator==(const TRectI&, const TRectI&) = default;
};

// One ring: left and top in ul, right and bottom in lr; the result is r moved in by one pixel on
// every chosen side, drawn or not.
TRectI DrawSideLines(QPainter& p, const TRectI& r, const QColor& ul, TSides sides,
                     const QColor& lr);
TRectI DrawSideRings(QPainter& p, const TRectI& r, const QColor& ul, TSides sides, int count,
                     const QColor& lr);
TRectI DrawStyledSides(QPainter& p, const TRectI& bounds, TFrameStyleEx style, TSides sides);
TRectI DrawRoundFlatSides(QPainter& p, const TRectI& bounds, const QColor& c, TSides sides);

struct TPanelBorder {
    TFrameStyleEx Outer = TFrameStyleEx::fsNone;
    TFrameStyleEx Inner = TFrameStyleEx::fsNone;
    int BorderWidth = 0;
    TSides Sides = AllSides;
    int BevelWidth = 1;
    QColor BorderColor{142, 142, 142};
    QColor Highlight = sys::BtnHighlight();
    QColor Shadow = sys::BtnShadow();
    QColor FlatColor = sys::BtnShadow();
    int FlatColorAdjustment = 30;
    QColor ControlColor = sys::BtnFace();
    QColor ParentColor = sys::BtnFace();
    bool Transparent = false;
    bool SoftInnerFlat = false;
};
// The width one style takes on each chosen side.
int FrameStyleWidth(TFrameStyleEx style, int bevelWidth);
// Outer border, border-width ring, inner border; returns the rectangle left inside.
TRectI DrawPanelBorders(QPainter& p, const TRectI& bounds, const TPanelBorder& b);

// Fills bounds with a gradient from start (edges) to stop; steps sets the minimum band length.
void FillGradient(QPainter& p, const QRect& bounds, TGradientDirection dir, const QColor& start,
                  const QColor& stop, int steps);

}  // namespace viewlib
