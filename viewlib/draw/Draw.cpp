/*
 * Paints the frames, corners and arrow of the input controls pixel by pixel, and supplies their
 * default font and colours. Edit boxes, combo boxes and enabled buttons share one frame,
 * TwoToneFrame, while a disabled button gets ready-blended corner pixels chosen by its border
 * colour. Setting a pixel changes the painter's pen, so the drawing is wrapped in save and
 * restore, with antialiasing off to keep points from smearing over their neighbours.
 */
#include "viewlib/draw/Draw.h"

#include <QPainter>

#include "viewlib/draw/StdFont.h"

namespace viewlib {

// Indexed by TControlFrameColor, so the order must follow that enum: each line colour has an even
// index and its halo comes next. cfcFocusLine is 2 and gives RGB(66,133,244).
const std::array<QColor, 8> ControlFrameColors = {
    QColor(227, 228, 232), QColor(248, 248, 249), QColor(66, 133, 244), QColor(187, 211, 251),
    QColor(227, 228, 232), QColor(248, 248, 249), QColor(252, 85, 65),  QColor(254, 166, 156),
};

namespace {

void Pixel(QPainter& p, int x, int y, const QColor& c) {
    p.setPen(c);
    p.drawPoint(x, y);
}

// Sets the pixel (dx, dy) counted inward from each of the four corners.
void CornerPixels(QPainter& p, const QRect& r, int dx, int dy, const QColor& c) {
    // right() and bottom() already name the last pixel inside, so mirroring needs no extra minus
    // one. In a 100 x 30 rectangle at (0,0), offset (2,1) sets (2,1), (97,1), (2,28) and (97,28).
    const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    Pixel(p, l + dx, t + dy, c);
    Pixel(p, rr - dx, t + dy, c);
    Pixel(p, l + dx, b - dy, c);
    Pixel(p, rr - dx, b - dy, c);
}

// Later strokes cover earlier ones, so both square rings must come before the corner pixels. From
// the left edge, the top left corner ends as white, white, white, halo in row 0; white, white,
// halo, line in row 1; white, halo, line, halo in row 2.
void TwoToneFrame(QPainter& p, const QRect& r, const QColor& line, const QColor& halo) {
    const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(halo);
    p.drawLine(l, t, rr, t);
    p.drawLine(l, t, l, b);
    p.drawLine(rr, b, l, b);
    p.drawLine(rr, b, rr, t);
    p.setPen(line);
    p.drawLine(l + 1, t + 1, rr - 1, t + 1);
    p.drawLine(l + 1, t + 1, l + 1, b - 1);
    p.drawLine(l + 1, b - 1, rr - 1, b - 1);
    p.drawLine(rr - 1, t + 1, rr - 1, b - 1);
    static const int white[][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}};
    for (const auto& w : white) CornerPixels(p, r, w[0], w[1], Qt::white);
    static const int haloPts[][2] = {{2, 1}, {1, 2}, {2, 3}, {3, 2}};
    for (const auto& h : haloPts) CornerPixels(p, r, h[0], h[1], halo);
    CornerPixels(p, r, 2, 2, line);
    p.restore();
    // restore() has also brought back the caller's pen, so the line colour is set again to stay
    // current afterwards.
    p.setPen(line);
}

struct CornerPixel {
    int dx, dy;  // from the corner's column and row, counted inward
    QRgb color;
};

// The disabled grey face: 3 x 3 at each corner, by rows from the top, columns from the left.
void GreyCorners(QPainter& p, const QRect& r) {
    static const QRgb tl[3][3] = {{0xFFFFFF, 0xF9F9FB, 0xE7E8EB},
                                  {0xF9F9FB, 0xE4E6E9, 0xEBECF0},
                                  {0xE7E8EB, 0xEBECF0, 0xF0F2F5}};
    static const QRgb tr[3][3] = {{0xE6E7EB, 0xF6F8F8, 0xFFFFFF},
                                  {0xECEDF1, 0xE4E6EB, 0xF6F8F8},
                                  {0xF0F2F5, 0xEDEFF2, 0xE4E6E9}};
    static const QRgb bl[3][3] = {{0xE5E6EA, 0xEDEEF2, 0xF0F2F5},
                                  {0xF3F3F5, 0xE5E7EA, 0xEEF0F4},
                                  {0xFFFFFF, 0xF1F1F3, 0xE4E5E8}};
    static const QRgb br[3][3] = {{0xF0F2F5, 0xEEF1F3, 0xE4E5E9},
                                  {0xEFF1F5, 0xE6E8EC, 0xF0F0F3},
                                  {0xE4E5E9, 0xEEEEF2, 0xFFFFFF}};
    const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // The tables are not mirrored: for the right corners column 0 falls on rr - 2, so
            // tr[0][2], white, lands on the outermost pixel.
            Pixel(p, l + col, t + row, QColor(tl[row][col]));
            Pixel(p, rr - 2 + col, t + row, QColor(tr[row][col]));
            Pixel(p, l + col, b - 2 + row, QColor(bl[row][col]));
            Pixel(p, rr - 2 + col, b - 2 + row, QColor(br[row][col]));
        }
    }
}

// The disabled blue face: 4 x 4 at each corner in the face colour, then the blended pixels.
void BlueCorners(QPainter& p, const QRect& r) {
    const QColor face(53, 116, 219);
    const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    // This base must go down before pts, which replaces only some of it; (l + 3, t + 3), for one,
    // keeps the face colour.
    for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx) CornerPixels(p, r, dx, dy, face);
    struct P {
        int x, y;
        QRgb c;
    };
    const P pts[] = {
        {l, t, 0xFFFFFF},          {l + 1, t, 0xECF2FC},      {l, t + 1, 0xECF2FC},
        {l + 2, t, 0x709CE6},      {l, t + 2, 0x709CE6},      {l + 3, t, 0x447FDE},
        {l, t + 3, 0x3C79DC},      {l + 1, t + 1, 0x437EDE},  {l + 2, t + 1, 0x3574DA},
        {l + 1, t + 2, 0x3574DA},  {rr, t, 0xFFFFFF},         {rr - 1, t, 0xDFE9F9},
        {rr, t + 1, 0xDFE9F9},     {rr - 2, t, 0x6898E5},     {rr - 3, t, 0x447FDE},
        {rr, t + 2, 0x548AE1},     {rr - 1, t + 1, 0x467FDE}, {rr - 2, t + 1, 0x3574DA},
        {l, b, 0xFFFFFF},          {l, b - 1, 0xCCDCF6},      {l + 1, b, 0xC6D8F5},
        {l, b - 2, 0x5B8EE2},      {l, b - 3, 0x3876DB},      {l + 2, b, 0x407CDD},
        {l + 1, b - 1, 0x417DDD},  {rr, b, 0xFFFFFF},         {rr, b - 1, 0xBCD0F2},
        {rr - 1, b, 0xB5CCF1},     {rr, b - 2, 0x447FDE},     {rr - 2, b, 0x3C79DC},
        {rr - 1, b - 1, 0x417DDD},
    };
    for (const P& pt : pts) Pixel(p, pt.x, pt.y, QColor(pt.c));
}

}  // namespace

void DrawEditBorder(QPainter& p, const QRect& r, const QColor& line, const QColor& halo) {
    TwoToneFrame(p, r, line, halo);
}

void DrawComboBoxBorder(QPainter& p, const QRect& r, const QColor& line, const QColor& halo) {
    TwoToneFrame(p, r, line, halo);
}

void DrawButtonCorners(QPainter& p, const QRect& r, const QColor& border, const QColor& corner,
                       int /*kind*/, bool enabled) {
    if (enabled) {
        TwoToneFrame(p, r, border, corner);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // Comparing rgb() values leaves alpha out, so only the red, green and blue of the border
    // select the face.
    if (border.rgb() == QColor(227, 228, 232).rgb())
        GreyCorners(p, r);
    else if (border.rgb() == QColor(53, 116, 219).rgb())
        BlueCorners(p, r);
    p.restore();
}

void DrawDropDownArrow(QPainter& p, QPoint tip, bool up, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(color);
    // y grows downward, so the arms of an upward arrow run down from the tip: tip (10,5) ends at
    // (6,9) and (14,9).
    const int dir = up ? 1 : -1;
    for (int i = 0; i <= 4; ++i) {
        p.drawPoint(tip.x() - i, tip.y() + dir * i);
        p.drawPoint(tip.x() + i, tip.y() + dir * i);
    }
    p.restore();
}

void SetDefaultControlFont(QFont& font) {
    // Only the family list is taken from StdFont; setPixelSize replaces any point size, and the
    // font's weight and style stay as they were.
    font.setFamilies(StdFont().families());
    font.setPixelSize(14);
}

QColor DefaultControlFontColor() { return QColor(51, 51, 51); }
QColor DisabledControlFace() { return QColor(0xF0, 0xF2, 0xF5); }
QColor GreyControlText() { return QColor(0x99, 0x99, 0x99); }

}  // namespace viewlib
