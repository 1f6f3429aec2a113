#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

// The balloon hints of the entry views: while switched on (UseCustomHint), every tool tip of the
// application is drawn as a pale balloon with a small arrow pointing at the mouse.
namespace shellview::forms {

// Whether the withholding client runs in tax-management mode (other fonts and colours); set by
// the start-up, off by default.
void SetHintTaxManagementMode(bool on);
bool HintTaxManagementMode();

// Bytes of the 8-bit (GBK) text per hint line.
inline constexpr int HintLineBytes = 54;
inline constexpr int HintTextLeft = 15;

// The lines of a hint, each as 8-bit text. A line feed ends a line; a longer line is cut every 54
// bytes, a character never split: one that would straddle the cut moves whole to the next piece.
std::vector<std::string> HintLines(std::string_view gbk);

// The measured hint: lines, size and line step. `zhWidth`, `zhHeight`: the size of "中"; `width`
// the width of an 8-bit text.
struct THintMetrics {
    std::vector<std::string> Lines;
    int Width = 0;
    int Height = 0;
    int LineStep = 0;
};
THintMetrics MeasureHint(std::string_view gbk, int zhWidth, int zhHeight,
                         const std::function<int(std::string_view)>& width);

// The text layout of a hint on a font.
class TDrawHint {
public:
    TDrawHint();
    QFont Font;
    QColor BackColor = Qt::white;
    // Takes the text (UTF-8) and measures it.
    void SetHint(const QString& text);
    const THintMetrics& Metrics() const { return FMetrics; }
    // Draws the lines at x, top; a failure is logged as "[TDrawHint.HintTextOut]" + the text.
    void HintTextOut(QPainter& p, int x, int top, bool taxManagement) const;

private:
    QString FText;
    THintMetrics FMetrics;
};

// The outline: 0 the arrow on the top edge (balloon below the point), 3 on the bottom edge.
inline constexpr int ArrowUp = 0;
inline constexpr int ArrowDown = 3;
inline constexpr int HintArrowWidth = 16;
inline constexpr int HintArrowHeight = 9;

struct TBalloonShape {
    QRect Body;
    // Base left, apex, base right.
    QPolygon Arrow;
};
TBalloonShape BalloonShape(const QRect& frame, int arrowStyle);

class TDrawFrame {
public:
    TDrawFrame();
    QRect Frame;
    int ArrowStyle = ArrowUp;
    QColor BorderColor, FillColor;
    void Draw(QPainter& p) const;
};

// Where a balloon of `size` goes for the mouse at `mouse` on `desktop`: centred under the point,
// or, when it would pass the desktop's bottom, above it with the arrow at the bottom.
struct THintPlacement {
    QRect Window;
    int ArrowStyle = ArrowUp;
    int TextTop = 24;
};
THintPlacement PlaceHint(QPoint mouse, QSize size, const QRect& desktop);

// The hint configuration: fonts, colours and the two pauses as texts.
class Tfrm_KTDKDJHint {
public:
    Tfrm_KTDKDJHint();
    QFont lbl_Font;
    QFont lbl_ng_Font;
    QColor lbl_ng_FontColor;
    QColor lbl_ng_BorderColor;
    QColor lbl_ng_BgkColor;
    QString edt_HHPause = QStringLiteral("600000");
    QString edt_HintPause = QStringLiteral("100");
    // The pauses in milliseconds: the texts as numbers, 60000 and 500 when they are none.
    int HintHidePause() const;
    int HintPause() const;
};

// The application's hint pauses while the balloons are on.
int ApplicationHintHidePause();
int ApplicationHintPause();

// The balloon window. With the custom-hint switch off it shows the plain tool tip instead.
class TCustomHint : public QWidget {
public:
    TCustomHint();
    ~TCustomHint() override;
    // Shows `text` for the mouse at `mouse` (screen coordinates).
    void ActivateHint(QPoint mouse, const QString& text);
    void HideHint();

    const Tfrm_KTDKDJHint& Config() const { return FConfig; }
    const TDrawFrame& Frame() const { return FFrame; }
    const TDrawHint& Text() const { return FDrawHint; }
    const QImage& Bitmap() const { return FBitmap; }
    int TextTop() const { return FTextTop; }
    // The desktop the balloon is placed on; the screen's by default.
    std::function<QRect()> Desktop;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Tfrm_KTDKDJHint FConfig;
    QImage FBitmap;
    TDrawFrame FFrame;
    TDrawHint FDrawHint;
    int FTextTop = 24;
    QString FShownText;
};

// The custom-hint switch: on, the application's tool tips become balloons of one TCustomHint;
// off, the plain tool tips come back.
void UseCustomHint(bool enable);
bool CustomHintOn();
// The balloon window while on; nullptr while off.
TCustomHint* ApplicationHint();

}  // namespace shellview::forms
