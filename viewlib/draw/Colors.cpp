/*
 * Converts colours to and from whole-number hue, saturation and lightness, and paints frame edges,
 * panel borders and gradients with QPainter. The edge routines share a convention: Right and
 * Bottom lie just outside the rectangle, the sides asked for are drawn inside it, and what remains
 * is returned, so that calls can be nested from the outside in. DrawPanelBorders chains them in
 * this way into an outer edge, a border and an inner edge. Gradients compute one run of colours,
 * spread it over an image and draw that image in one go.
 */
#include "viewlib/draw/Colors.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace viewlib {

namespace sys {
// These are fixed values and are not read from the desktop, so frames look the same under any
// theme.
QColor Window() { return QColor(255, 255, 255); }
QColor WindowText() { return QColor(0, 0, 0); }
QColor BtnFace() { return QColor(240, 240, 240); }
QColor BtnShadow() { return QColor(160, 160, 160); }
QColor BtnHighlight() { return QColor(255, 255, 255); }
QColor BtnText() { return QColor(0, 0, 0); }
QColor Dk3DShadow() { return QColor(105, 105, 105); }
QColor Light3D() { return QColor(227, 227, 227); }
QColor ActiveCaption() { return QColor(153, 180, 209); }
QColor InactiveCaption() { return QColor(191, 205, 219); }
QColor CaptionText() { return QColor(0, 0, 0); }
QColor InactiveCaptionText() { return QColor(0, 0, 0); }
}  // namespace sys

namespace {
// In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }
}  // namespace

// Each part of the result runs from 0 to 240. Pure red gives hue 0, saturation 240, lightness 120;
// a grey has hue and saturation 0.
THsl HslFromColor(const QColor& c) {
    const double r = c.red() / 255.0, g = c.green() / 255.0, b = c.blue() / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2;
    double h = 0, s = 0;
    // Without this test a grey would divide by zero, as its largest and smallest channels are
    // equal.
    if (mx != mn) {
        const double d = mx - mn;
        s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
        // Picks the third of the circle by the largest channel, red first on a tie. Yellow, with
        // red and green equal, gets 1 here, and so hue 40 of 240.
        if (r == mx)
            h = (g - b) / d;
        else if (g != mx)
            h = 4 + (r - g) / d;
        else
            h = 2 + (b - r) / d;
        h /= 6;
        // Red with more blue than green comes out negative. Magenta gives -1, then -1/6, and is
        // turned to 5/6, which is hue 200.
        if (h < 0) h += 1;
    }
    return {RoundHalfEven(h * 240), RoundHalfEven(s * 240), RoundHalfEven(l * 240)};
}

QColor ColorFromHsl(int h, int s, int l) {
    // Dividing by 239 closes the circle at hue 239: it gives 6 sixths, which the lookup below
    // takes as the first sixth again. Hue 240, which HslFromColor can return for a red with a
    // trace of blue, lands there too.
    double hue = h / 239.0;
    const double sat = s / 240.0, lum = l / 240.0;
    // The value of the largest channel; m below is the smallest, placed so that the two average to
    // the lightness.
    const double v = lum < 0.5 ? lum * (1 + sat) : lum + sat - lum * sat;
    double r = 0, g = 0, b = 0;
    // Black has v at 0, and the division by v below must not run for it; the channels then stay 0.
    if (v > 0) {
        const double m = 2 * lum - v;
        const double sv = (v - m) / v;
        hue *= 6;
        const int sextant = static_cast<int>(hue);
        const double fract = hue - sextant;
        // The way from m to v covered so far in this sixth; the rising channel adds it to m and
        // the falling one takes it from v.
        const double vsf = v * sv * fract;
        const double levels[] = {v, m, m + vsf, v - vsf};
        // Which level each of red, green and blue takes in each sixth of the hue circle; a hue
        // at or past the full circle counts as the first sixth.
        enum { Top, Bottom, Rising, Falling };
        static constexpr int Sextants[6][3] = {{Top, Rising, Bottom}, {Falling, Top, Bottom},
                                               {Bottom, Top, Rising}, {Bottom, Falling, Top},
                                               {Rising, Bottom, Top}, {Top, Bottom, Falling}};
        const int* pick = Sextants[sextant >= 1 && sextant <= 5 ? sextant : 0];
        r = levels[pick[0]], g = levels[pick[1]], b = levels[pick[2]];
    }
    // A lightness above 240 gives channels above 1, which are cut to 255 here, so the result is
    // plain white.
    auto ch = [](double x) { return std::clamp(RoundHalfEven(std::min(x, 1.0) * 255), 0, 255); };
    return QColor(ch(r), ch(g), ch(b));
}

// Works on the lightness scale of 240 and stops at 0. White has lightness 240; darkened by 60 it
// gets 180, or 0.75, which gives 191 in each channel.
QColor DarkenColor(const QColor& c, uint8_t amount) {
    const THsl hsl = HslFromColor(c);
    return ColorFromHsl(hsl.H, hsl.S, std::max(hsl.L - amount, 0));
}

QColor LightenColor(const QColor& c, uint8_t amount) {
    const THsl hsl = HslFromColor(c);
    // The cap is 255 although white is reached at 240; ColorFromHsl turns everything from there on
    // into white.
    return ColorFromHsl(hsl.H, hsl.S, std::min(hsl.L + amount, 255));
}

// A negative adjustment darkens and a positive one lightens. The size is passed on in eight bits,
// so callers must stay within -255 to 255. Zero returns the colour itself, with its alpha and
// without the rounding of a trip through whole-number lightness; the other two ways give an opaque
// colour.
QColor ShiftLightness(const QColor& c, int adjustment) {
    if (adjustment < 0) return DarkenColor(c, static_cast<uint8_t>(-adjustment));
    if (adjustment == 0) return c;
    return LightenColor(c, static_cast<uint8_t>(adjustment));
}

namespace {

// A line that leaves out its end point, as window line drawing does; axis-parallel only.
void LineTo(QPainter& p, int x1, int y1, int x2, int y2) {
    // Nothing to draw when start and end coincide. Otherwise the end is pulled back by one towards
    // the start, because drawLine includes both ends: from 0 to 10 covers 0 to 9, and from 10 to 0
    // covers 10 to 1.
    if (x1 == x2 && y1 == y2) return;
    if (x1 == x2)
        y2 += y2 > y1 ? -1 : 1;
    else
        x2 += x2 > x1 ? -1 : 1;
    p.drawLine(x1, y1, x2, y2);
}

void Dot(QPainter& p, int x, int y, const QColor& c) {
    p.setPen(c);
    p.drawPoint(x, y);
}

}  // namespace

// Draws one pixel per requested side, left and top in ul, right and bottom in lr. The second pair
// comes later and so owns the top right and bottom left corners where both meet.
TRectI DrawSideLines(QPainter& p, const TRectI& r, const QColor& ul, TSides sides,
                     const QColor& lr) {
    // Keeps the lines sharp on single pixels. The setting is not put back, so it stays off for
    // what the caller draws next.
    p.setRenderHint(QPainter::Antialiasing, false);
    // An invalid colour means that its two sides are left unpainted; they still count in the
    // returned rectangle.
    if (ul.isValid()) {
        // A pen of width 0 stays one pixel wide under any scaling of the painter.
        p.setPen(QPen(ul, 0));
        if (sides & sdLeft) LineTo(p, r.Left, r.Top, r.Left, r.Bottom);
        if (sides & sdTop) LineTo(p, r.Left, r.Top, r.Right, r.Top);
    }
    if (lr.isValid()) {
        p.setPen(QPen(lr, 0));
        if (sides & sdRight) LineTo(p, r.Right - 1, r.Top, r.Right - 1, r.Bottom);
        if (sides & sdBottom) LineTo(p, r.Left, r.Bottom - 1, r.Right, r.Bottom - 1);
    }
    // Shrinks by the requested sides alone: 0, 0, 10, 10 with the left and top sides becomes 1, 1,
    // 10, 10.
    TRectI out = r;
    if (sides & sdLeft) ++out.Left;
    if (sides & sdTop) ++out.Top;
    if (sides & sdRight) --out.Right;
    if (sides & sdBottom) --out.Bottom;
    return out;
}

// Nests count rings, each inside the rectangle left by the one before. A count of 0 or less draws
// nothing and returns r unchanged.
TRectI DrawSideRings(QPainter& p, const TRectI& r, const QColor& ul, TSides sides, int count,
                     const QColor& lr) {
    TRectI out = r;
    for (int i = 0; i < count; ++i) out = DrawSideLines(p, out, ul, sides, lr);
    return out;
}

namespace {

struct TwoColors {
    QColor ul, lr;
};

TwoColors StyledColors(TFrameStyleEx s) {
    using F = TFrameStyleEx;
    switch (s) {
        case F::fsFlat:
            return {sys::Dk3DShadow(), sys::Dk3DShadow()};
        case F::fsGroove:
        case F::fsLowered:
        case F::fsStatus:
            return {sys::BtnShadow(), sys::BtnHighlight()};
        case F::fsBump:
        case F::fsPopup:
            return {sys::BtnHighlight(), sys::BtnShadow()};
        case F::fsRaised:
            return {sys::Dk3DShadow(), sys::BtnFace()};
        case F::fsFlatBold:
            return {sys::BtnShadow(), sys::BtnShadow()};
        case F::fsButtonDown:
        case F::fsButtonUp:
            // Invalid colours, which DrawSideLines would take as nothing to paint; DrawStyledSides
            // names the colours of the button styles itself.
            return {QColor(), QColor()};
        default:
            return {sys::Window(), sys::Window()};
    }
}

}  // namespace

// Draws a style in the fixed system colours. DrawPanelBorders handles the flat, popup and status
// styles with the panel's own colours and passes the remaining ones here.
TRectI DrawStyledSides(QPainter& p, const TRectI& b, TFrameStyleEx style, TSides sides) {
    using F = TFrameStyleEx;
    const TwoColors c = StyledColors(style);
    switch (style) {
        case F::fsNone:
        case F::fsFlatRounded:
            // Nothing is drawn or taken off; the rounded style has its own routine,
            // DrawRoundFlatSides.
            return b;
        case F::fsFlat:
        case F::fsStatus:
        case F::fsPopup:
            return DrawSideLines(p, b, c.ul, sides, c.lr);
        case F::fsFlatBold:
            return DrawSideRings(p, b, c.ul, sides, 2, c.lr);
        case F::fsRaised: {
            // Two rings, the second drawn inside the rectangle that the first returns, so the
            // order of the two calls decides which lies outside.
            TRectI r = DrawSideLines(p, b, sys::Light3D(), sides, sys::Dk3DShadow());
            return DrawSideLines(p, r, sys::BtnHighlight(), sides, sys::BtnShadow());
        }
        case F::fsLowered: {
            TRectI r = DrawSideLines(p, b, sys::BtnShadow(), sides, sys::BtnHighlight());
            return DrawSideLines(p, r, sys::Dk3DShadow(), sides, sys::Light3D());
        }
        case F::fsButtonUp: {
            TRectI r = DrawSideLines(p, b, sys::BtnHighlight(), sides, sys::Dk3DShadow());
            return DrawSideLines(p, r, sys::Light3D(), sides, sys::BtnShadow());
        }
        case F::fsButtonDown: {
            TRectI r = DrawSideLines(p, b, sys::BtnText(), sides, sys::BtnText());
            return DrawSideLines(p, r, sys::BtnShadow(), sides, sys::BtnShadow());
        }
        case F::fsGroove:
        case F::fsBump: {
            const bool L = sides & sdLeft, T = sides & sdTop, R = sides & sdRight,
                       B = sides & sdBottom;
            // These dots fill pixels that the two shifted frames below miss. For 0, 0, 10, 10 the
            // frames have their edges at 1 and 9, and at 0 and 8, so neither touches the corners
            // 9, 0 and 0, 9. The conditional dots further down lengthen a line to the edge where
            // the adjoining side is absent.
            if (R) Dot(p, b.Right - 1, b.Top, c.lr);
            if (T && !R) Dot(p, b.Right - 1, b.Top, c.ul);
            if (B) Dot(p, b.Left, b.Bottom - 1, c.lr);
            if (L && !B) Dot(p, b.Left, b.Bottom - 1, c.ul);
            if (T && !L) Dot(p, b.Left, b.Top + 1, c.lr);
            if (L && !T) Dot(p, b.Left + 1, b.Top, c.lr);
            if (B && !R) Dot(p, b.Right - 1, b.Bottom - 2, c.ul);
            if (R && !B) Dot(p, b.Right - 2, b.Bottom - 1, c.ul);
            // The etched look is one frame drawn twice, shifted by a pixel. The one in ul comes
            // second and so covers the other where they cross.
            TRectI inner{b.Left + 1, b.Top + 1, b.Right, b.Bottom};
            DrawSideLines(p, inner, c.lr, sides, c.lr);
            TRectI outer{inner.Left - 1, inner.Top - 1, inner.Right - 1, inner.Bottom - 1};
            DrawSideLines(p, outer, c.ul, sides, c.ul);
            // Worked out from b and not from the two calls, whose results each count one of the
            // two pixels per side.
            TRectI out = b;
            if (L) out.Left += 2;
            if (T) out.Top += 2;
            if (R) out.Right -= 2;
            if (B) out.Bottom -= 2;
            return out;
        }
    }
    // Reached when the value is none of the listed styles.
    return b;
}

TRectI DrawRoundFlatSides(QPainter& p, const TRectI& b, const QColor& c, TSides sides) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(c, 0));
    const bool L = sides & sdLeft, T = sides & sdTop, R = sides & sdRight, B = sides & sdBottom;
    // A line stops two pixels short of a corner when the adjoining side is drawn as well, and runs
    // to the edge when it is not.
    const int t = T ? 2 : 0, bo = B ? 2 : 0, l = L ? 2 : 0, r = R ? 2 : 0;
    if (L) LineTo(p, b.Left, b.Top + t, b.Left, b.Bottom - bo);
    if (T) LineTo(p, b.Left + l, b.Top, b.Right - r, b.Top);
    if (R) LineTo(p, b.Right - 1, b.Top + t, b.Right - 1, b.Bottom - bo);
    if (B) LineTo(p, b.Left + l, b.Bottom - 1, b.Right - r, b.Bottom - 1);
    // One pixel set in diagonally joins the shortened lines. With 0, 0, 10, 10 the top runs from 2
    // to 7, the left likewise, and the dot sits at 1, 1.
    if (L && T) p.drawPoint(b.Left + 1, b.Top + 1);
    if (R && T) p.drawPoint(b.Right - 2, b.Top + 1);
    if (R && B) p.drawPoint(b.Right - 2, b.Bottom - 2);
    if (L && B) p.drawPoint(b.Left + 1, b.Bottom - 2);
    // Takes two pixels per drawn side although the line is one wide, because the corner dots lie
    // in the second.
    return {b.Left + l, b.Top + t, b.Right - r, b.Bottom - bo};
}

// The thickness that DrawPanelBorders takes off per drawn side for a style. The two must be
// changed together, or contents placed by this width will not meet the frame.
int FrameStyleWidth(TFrameStyleEx style, int bevelWidth) {
    using F = TFrameStyleEx;
    switch (style) {
        case F::fsNone:
            return 0;
        case F::fsFlat:
            return 1;
        case F::fsStatus:
        case F::fsPopup:
            return bevelWidth;
        default:
            return 2;
    }
}

// Each stage works on the rectangle left by the one before, and the last is returned. With all
// sides drawn, a raised outer edge, a border of 3 and a flat inner edge take 2 + 3 + 1, so 0, 0,
// 100, 50 becomes 6, 6, 94, 44.
TRectI DrawPanelBorders(QPainter& p, const TRectI& bounds, const TPanelBorder& b) {
    using F = TFrameStyleEx;
    TRectI r = bounds;
    const QColor flat = ShiftLightness(b.FlatColor, b.FlatColorAdjustment);
    // Tells whether a border or an inner edge follows, and with it which colour must show just
    // inside a rounded outer edge.
    const bool ringed = b.BorderWidth > 0 || b.Inner != F::fsNone;
    switch (b.Outer) {
        case F::fsFlat:
            r = DrawSideLines(p, r, flat, b.Sides, flat);
            break;
        case F::fsFlatBold:
            r = DrawSideRings(p, r, flat, b.Sides, 2, flat);
            break;
        case F::fsFlatRounded:
            if (!b.Transparent) {
                // The rounded line leaves pixels open at the corners, so both rings beneath it are
                // painted first: the outermost in the parent's colour, the next in that of
                // whatever follows inside. Drawn after the line, they would cover it.
                TRectI in = DrawSideLines(p, r, b.ParentColor, b.Sides, b.ParentColor);
                const QColor c = ringed ? b.BorderColor : b.ControlColor;
                DrawSideLines(p, in, c, b.Sides, c);
            } else if (ringed) {
                // A transparent panel leaves the outermost ring alone, so the background stays
                // visible at the corners.
                DrawSideLines(p, {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, b.BorderColor,
                              b.Sides, b.BorderColor);
            }
            r = DrawRoundFlatSides(p, r, flat, b.Sides);
            break;
        case F::fsPopup:
            // Uses as many rings as BevelWidth says, in the panel's own highlight and shadow; the
            // status style below swaps the two.
            r = DrawSideRings(p, r, b.Highlight, b.Sides, b.BevelWidth, b.Shadow);
            break;
        case F::fsStatus:
            r = DrawSideRings(p, r, b.Shadow, b.Sides, b.BevelWidth, b.Highlight);
            break;
        default:
            r = DrawStyledSides(p, r, b.Outer, b.Sides);
            break;
    }
    if (b.BorderWidth > 0)
        r = DrawSideRings(p, r, b.BorderColor, b.Sides, b.BorderWidth, b.BorderColor);
    switch (b.Inner) {
        case F::fsFlat:
            // The soft form leaves the four corner pixels open. It draws all four lines and takes
            // a pixel from all four sides whatever Sides says.
            if (b.SoftInnerFlat) {
                p.setPen(QPen(flat, 0));
                LineTo(p, r.Left, r.Top + 1, r.Left, r.Bottom - 1);
                LineTo(p, r.Left + 1, r.Top, r.Right - 1, r.Top);
                LineTo(p, r.Right - 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
                LineTo(p, r.Left + 1, r.Bottom - 1, r.Right - 1, r.Bottom - 1);
                return {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
            }
            return DrawSideLines(p, r, flat, b.Sides, flat);
        case F::fsFlatBold:
            return DrawSideRings(p, r, flat, b.Sides, 2, flat);
        case F::fsFlatRounded:
            if (!b.Transparent) {
                // Here the border surrounds the edge, so its colour fills the outer ring and the
                // control's own colour the next, again before the rounded line.
                TRectI in = DrawSideLines(p, r, b.BorderColor, b.Sides, b.BorderColor);
                DrawSideLines(p, in, b.ControlColor, b.Sides, b.ControlColor);
            } else {
                DrawSideLines(p, r, b.BorderColor, b.Sides, b.BorderColor);
            }
            return DrawRoundFlatSides(p, r, flat, b.Sides);
        case F::fsStatus:
            return DrawSideRings(p, r, b.Shadow, b.Sides, b.BevelWidth, b.Highlight);
        case F::fsPopup:
            return DrawSideRings(p, r, b.Highlight, b.Sides, b.BevelWidth, b.Shadow);
        default:
            return DrawStyledSides(p, r, b.Inner, b.Sides);
    }
}

namespace {

// Colours of a run of n pixels from `from` to `to` in 16.16 fixed point, gathered into bands of at
// least minBand pixels; each band keeps the colour it began with.
std::vector<QRgb> Run(const QColor& from, const QColor& to, int n, int minBand) {
    // A negative n must not reach the vector's size, where it would turn into a huge count; an
    // empty run is returned instead.
    std::vector<QRgb> out(std::max(n, 0));
    if (n <= 0) return out;
    // Dividing by n + 1 makes the run begin at the first colour and stop one step short of the
    // second: from 0 to 100 over 4 pixels the values are 0, 20, 40, 60.
    const int64_t inc[3] = {(int64_t(to.red() - from.red()) * 65536) / (n + 1),
                            (int64_t(to.green() - from.green()) * 65536) / (n + 1),
                            (int64_t(to.blue() - from.blue()) * 65536) / (n + 1)};
    int64_t acc[3] = {int64_t(from.red()) << 16, int64_t(from.green()) << 16,
                      int64_t(from.blue()) << 16};
    QRgb band = qRgb(from.red(), from.green(), from.blue());
    int inBand = 0;
    for (int i = 0; i < n; ++i) {
        const QRgb c = qRgb(int(acc[0] >> 16), int(acc[1] >> 16), int(acc[2] >> 16));
        // A new band starts when the colour differs and the current band is long enough. With
        // minBand 2 the values 0, 20, 40, 60 become 0, 0, 40, 40. The last band may be shorter.
        if (c != band && inBand >= minBand) {
            band = c;
            inBand = 0;
        }
        out[i] = band;
        ++inBand;
        for (int k = 0; k < 3; ++k) acc[k] += inc[k];
    }
    return out;
}

// A centred run: both ends carry `edge`, the middle `mid`.
std::vector<QRgb> CentredRun(const QColor& edge, const QColor& mid, int n, int minBand) {
    // With an odd n the second half gets the extra pixel: 5 is split into 2 and 3.
    const int half = n / 2;
    std::vector<QRgb> out = Run(edge, mid, half, minBand);
    std::vector<QRgb> back = Run(edge, mid, n - half, minBand);
    // Built from the edge and then turned round, so that the last pixel carries the exact edge
    // colour like the first. Edge 0 and middle 100 over 5 pixels give 0, 33, 50, 25, 0.
    std::reverse(back.begin(), back.end());
    out.insert(out.end(), back.begin(), back.end());
    return out;
}

}  // namespace

void FillGradient(QPainter& p, const QRect& bounds, TGradientDirection dir, const QColor& start,
                  const QColor& stop, int steps) {
    using D = TGradientDirection;
    // A rectangle with negative extents is accepted and filled at its absolute size.
    const int w = std::abs(bounds.width()), h = std::abs(bounds.height());
    if (w == 0 || h == 0) return;
    // Up to 8, steps is itself the least band width in pixels, with 1 as the floor, which also
    // keeps 0 out of the division. Above that more steps mean narrower bands: 64 gives 4 and 256
    // gives 1.
    const int minBand = steps <= 8 ? std::max(steps, 1) : 255 / steps + 1;
    // In this format a pixel is one QRgb, which the casts of scanLine below depend on.
    QImage img(w, h, QImage::Format_RGB32);
    switch (dir) {
        case D::gdHorizontalEnd:
        case D::gdHorizontalCenter: {
            // The horizontal kinds have level bands: the colour changes from top to bottom, and
            // each line is filled with a single value.
            const auto col = dir == D::gdHorizontalEnd ? Run(start, stop, h, minBand)
                                                       : CentredRun(start, stop, h, minBand);
            for (int y = 0; y < h; ++y)
                std::fill_n(reinterpret_cast<QRgb*>(img.scanLine(y)), w, col[y]);
            break;
        }
        case D::gdVerticalEnd:
        case D::gdVerticalCenter: {
            // The vertical kinds change from left to right, so one row is worked out and copied
            // into each line.
            const auto row = dir == D::gdVerticalEnd ? Run(start, stop, w, minBand)
                                                     : CentredRun(start, stop, w, minBand);
            for (int y = 0; y < h; ++y)
                std::copy(row.begin(), row.end(), reinterpret_cast<QRgb*>(img.scanLine(y)));
            break;
        }
        case D::gdDiagonalUp:
        case D::gdDiagonalDown: {
            // One colour per diagonal. An image of 4 by 3 has 6 of them, and the far corner has
            // index 3 + 2 = 5, the last one. Downwards the run starts at the top left, upwards at
            // the bottom left.
            const auto diag = Run(start, stop, w + h - 1, minBand);
            for (int y = 0; y < h; ++y) {
                auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < w; ++x)
                    line[x] = dir == D::gdDiagonalDown ? diag[x + y] : diag[x + (h - 1 - y)];
            }
            break;
        }
        default: {
            // Boxes: the colour follows the distance from the nearest edge, with the insets of
            // the four box kinds.
            int insetV = 0, insetH = 0;
            // An inset shortens the ramp so that the stop colour fills a larger middle: a width of
            // 80 has a ramp of 40 pixels from each side, or 20 with the inset.
            if (dir == D::gdHorizontalBox) insetH = w / 4;
            if (dir == D::gdVerticalBox) insetV = h / 4;
            if (dir == D::gdBigSquareBox) insetV = h / 4, insetH = w / 4;
            const int hw = std::max((w + 1) / 2 - insetH, 1),
                      hh = std::max((h + 1) / 2 - insetV, 1);
            // The longer of the two ramps sets the number of colours, so neither direction has to
            // skip any for want of entries.
            const int n = std::max(hw, hh);
            const auto ramp = Run(start, stop, n, minBand);
            for (int y = 0; y < h; ++y) {
                auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
                const int dy = std::min(y, h - 1 - y);
                for (int x = 0; x < w; ++x) {
                    const int dx = std::min(x, w - 1 - x);
                    // The distance from the nearer side as a share of that direction's ramp, held
                    // at 1 past its end.
                    const double fx = std::min(1.0, double(dx) / hw),
                                 fy = std::min(1.0, double(dy) / hh);
                    // The smaller share wins, which gives the nested frames. At 80 by 40 without
                    // insets the ramps are 40 and 20 long, so pixel 10, 10 has shares 0.25 and 0.5
                    // and takes entry 9, from 0.25 * 39.
                    const int k = std::clamp(int(std::min(fx, fy) * (n - 1)), 0, n - 1);
                    line[x] = ramp[k];
                }
            }
            break;
        }
    }
    // Taking the smaller edge finds the top left corner for rectangles with negative extents as
    // well.
    p.drawImage(
        QPoint(std::min(bounds.left(), bounds.right()), std::min(bounds.top(), bounds.bottom())),
        img);
}

}  // namespace viewlib
