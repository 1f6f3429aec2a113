#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <array>
#include <cstdint>

class QPainter;

namespace viewlib {

// Whether an input control shows its error frame and balloon for a non-empty hint.
enum class THintType : uint8_t { htNull = 0, htErr = 1 };

// The eight frame colours of the input controls: normal line and halo, focus line and halo,
// read-only line and halo, error line and halo.
enum TControlFrameColor : int {
    cfcNormalLine = 0,
    cfcNormalHalo,
    cfcFocusLine,
    cfcFocusHalo,
    cfcReadOnlyLine,
    cfcReadOnlyHalo,
    cfcErrorLine,
    cfcErrorHalo,
};
extern const std::array<QColor, 8> ControlFrameColors;

// The painters take rectangles as QRect (right() and bottom() are the last pixel inside) and draw
// single pixels with an unantialiased pen; they leave the painter's pen at the last colour used.

// The two-tone rounded frame of an edit box: outer ring in the halo colour, inner ring in the
// line colour, corners rounded off in white.
void DrawEditBorder(QPainter& p, const QRect& r, const QColor& line, const QColor& halo);
// The same frame for the combo box.
void DrawComboBoxBorder(QPainter& p, const QRect& r, const QColor& line, const QColor& halo);

// The corners of a button face already filled and outlined by the caller: the two-tone frame
// when enabled; the blended corners of the grey or blue face when not (other border colours
// draw nothing). `kind` does not change the drawing.
void DrawButtonCorners(QPainter& p, const QRect& r, const QColor& border, const QColor& corner,
                       int kind, bool enabled);

// A chevron 9 pixels wide and 5 rows high with its tip at `tip`, pointing up when `up`.
void DrawDropDownArrow(QPainter& p, QPoint tip, bool up, const QColor& color);

// The standard look of a control's font: the CJK face at 14 pixels in RGB(51,51,51). The colour
// goes into the returned palette colour, since QFont carries none.
void SetDefaultControlFont(QFont& font);
QColor DefaultControlFontColor();
// The face of a disabled edit box and the grey of its placeholder and idle texts.
QColor DisabledControlFace();
QColor GreyControlText();

}  // namespace viewlib
