/*
 * Paints a step button with a main text and an optional second text, in one of three colour styles
 * and in a normal or down look. ApplyStyle copies a style into the button's own fields, and
 * paintEvent draws from those fields alone. PlaceTexts decides for each painting whether the two
 * texts stand side by side or stacked. FUpdating blocks painting while the fields are being
 * replaced.
 */
#include "withholdview/f_GuideButton.h"

#include <QFontMetrics>
#include <QPainter>

#include "viewlib/draw/Draw.h"

namespace withholdview {

// An index outside 0 to 2, such as -1 or 7, gets style 1. The table is static, so the returned
// reference stays valid.
const TGuideStyleData& GuideStyleData(int index) {
    static const TGuideStyleData styles[3] = {
        {QColor(0xEA, 0xF4, 0xFF), QColor(0x42, 0x85, 0xF4), true, QColor(0xD6, 0xE9, 0xFC),
         QColor(0x42, 0x85, 0xF4), QColor(0x56, 0x92, 0xF5), QColor(0xFF, 0xFF, 0xFF),
         QColor(0xF8, 0x90, 0x4B), QColor(0xFF, 0xFF, 0xFF), 12, 10, "微软雅黑"},
        {QColor(0xF4, 0xF6, 0xF9), QColor(0x42, 0x85, 0xF4), true, QColor(0xED, 0xEF, 0xF2),
         QColor(0x42, 0x85, 0xF4), QColor(0x60, 0x64, 0x71), QColor(0xFF, 0xFF, 0xFF),
         QColor(0x60, 0x64, 0x71), QColor(0xFF, 0xFF, 0xFF), 12, 10, "微软雅黑"},
        {QColor(0xF4, 0xF6, 0xF9), QColor(0xF4, 0xF6, 0xF9), true, QColor(0xED, 0xEF, 0xF2),
         QColor(0xED, 0xEF, 0xF2), QColor(0x60, 0x64, 0x71), QColor(0xFF, 0xFF, 0xFF),
         QColor(0x60, 0x64, 0x71), QColor(0xFF, 0xFF, 0xFF), 12, 10, "微软雅黑"},
    };
    return styles[index < 0 || index > 2 ? 1 : index];
}

// pointSize() is -1 for a font sized in pixels; then 11 is used, which makes the second text 9.
// The object name serves as the text until SetText is called.
TGuideButton::TGuideButton(QWidget* parent, const QString& name) : TClickableControl(parent) {
    setObjectName(name);
    resize(120, 36);
    setFocusPolicy(Qt::TabFocus);
    QFont f = font();
    viewlib::SetDefaultControlFont(f);
    setFont(f);
    FFontName = f.family();
    FFontSize = f.pointSize() > 0 ? f.pointSize() : 11;
    FFontSizeEx = FFontSize - 2;
    FText = name;
}

void TGuideButton::SetDown(bool value) { Store(FDown, value); }
void TGuideButton::SetText(const QString& value) { Store(FText, value); }
void TGuideButton::SetTextEx(const QString& value) { Store(FTextEx, value); }

void TGuideButton::SetGuideStyleIndex(TGuideStyleIndex value) {
    if (value == FStyleIndex) return;
    FStyleIndex = value;
    ApplyStyle(value);
}

// An index outside the table leaves the current look as it is, without the fallback of
// GuideStyleData.
void TGuideButton::ApplyStyle(int index) {
    if (index < 0 || index > 2) return;
    const TGuideStyleData& s = GuideStyleData(index);
    FUpdating = true;
    FColorNormal = s.ColorNormal;
    FColorDown = s.ColorDown;
    FHasBorder = s.HasBorder;
    FBorderColor = s.BorderColor;
    FBorderDownColor = s.BorderDownColor;
    FFontColor = s.FontColor;
    FFontDownColor = s.FontDownColor;
    FFontColorEx = s.FontColorEx;
    FFontDownColorEx = s.FontDownColorEx;
    FFontSize = s.FontSize;
    FFontSizeEx = s.FontSizeEx;
    FFontName = QString::fromUtf8(s.FontName);
    FUpdating = false;
    if (parentWidget()) Repaint();
}

// A transparent button uses update(), which queues the painting in Qt's event loop; the others
// repaint at once, unless the button is itself a top-level window.
void TGuideButton::Repaint() {
    if (FUpdating) return;
    if (FTransparent)
        update();
    else if (window() != this)
        repaint();
}

// The widget's own family follows as a fallback where the style's font is not installed. A size of
// 0 or less keeps the widget's size.
QFont TGuideButton::TextFont(int pointSize) const {
    QFont f = font();
    f.setFamilies({FFontName, font().family()});
    if (pointSize > 0) f.setPointSize(pointSize);
    return f;
}

// At a width of 120 there is room for 108. Texts of 70 and 30 fit, so they start at 10 and 80;
// texts of 90 and 40 do not, so they are stacked, each centred, at 15 and 40.
TGuideButton::TTextPlace TGuideButton::PlaceTexts() const {
    TTextPlace p;
    int h1 = 0, h2 = 0;
    if (!FText.isEmpty()) {
        QFontMetrics m(TextFont(FFontSize));
        p.W1 = m.horizontalAdvance(FText);
        h1 = m.height();
    }
    if (!FTextEx.isEmpty()) {
        QFontMetrics m(TextFont(FFontSizeEx));
        p.W2 = m.horizontalAdvance(FTextEx);
        h2 = m.height();
    }
    p.X = (width() - (p.W1 + p.W2)) / 2;
    p.X2 = p.X + p.W1;
    p.Y1 = (height() - h1) / 2;
    p.Y2 = (height() - h2) / 2;
    constexpr int Inset = 6, Gap = 2;
    // A single text stays on one line however wide it is, since there is nothing to stack.
    if (p.W1 == 0 || p.W2 == 0 || p.W1 + p.W2 <= width() - 2 * Inset) return p;
    // Stacked by the inked heights: the font's line heights would not fit the button's height.
    const QFontMetrics m1(TextFont(FFontSize)), m2(TextFont(FFontSizeEx));
    const QRect ink1 = m1.tightBoundingRect(FText), ink2 = m2.tightBoundingRect(FTextEx);
    const int top = (height() - (ink1.height() + Gap + ink2.height())) / 2;
    p.TwoLines = true;
    p.X = (width() - p.W1) / 2;
    p.X2 = (width() - p.W2) / 2;
    // Y1 and Y2 are tops of line boxes, and paintEvent adds the ascent to reach the baseline, so
    // it is subtracted here. With a height of 36 and inked heights of 12 and 9, top is 6 and the
    // second text's ink starts at 20.
    p.Y1 = top - ink1.top() - m1.ascent();
    p.Y2 = top + ink1.height() + Gap - ink2.top() - m2.ascent();
    return p;
}

void TGuideButton::paintEvent(QPaintEvent*) {
    // A disabled button draws nothing, so only the background behind it is seen.
    if (!isEnabled() || FUpdating) return;
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, FDown ? FColorDown : FColorNormal);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(FDown ? FBorderDownColor : FBorderColor);
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the one-pixel pen on pixel centres, which keeps the antialiased
    // straight edges sharp.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The fill is square, so its corner pixels would stick out beyond the rounded border. White
    // matches the menu panel; a parent of another colour would show four dots.
    p.setPen(Qt::white);
    p.drawPoint(0, 0);
    p.drawPoint(r.right(), 0);
    p.drawPoint(0, r.bottom());
    p.drawPoint(r.right(), r.bottom());
    const TTextPlace place = PlaceTexts();
    if (!FText.isEmpty()) {
        const QFont f = TextFont(FFontSize);
        p.setFont(f);
        p.setPen(FDown ? FFontDownColor : FFontColor);
        // drawText takes the baseline and not the top, hence the added ascent.
        p.drawText(place.X, place.Y1 + QFontMetrics(f).ascent(), FText);
    }
    if (!FTextEx.isEmpty()) {
        const QFont f = TextFont(FFontSizeEx);
        p.setFont(f);
        p.setPen(FDown ? FFontDownColorEx : FFontColorEx);
        p.drawText(place.X2, place.Y2 + QFontMetrics(f).ascent(), FTextEx);
    }
}


}  // namespace withholdview
