#pragma once

#include <QColor>
#include <QString>

#include "withholdview/f_ClickableControl.h"

namespace withholdview {

// The colours, border flag and fonts of one predefined look of a step button.
struct TGuideStyleData {
    QColor ColorNormal, ColorDown;
    bool HasBorder;
    QColor BorderColor, BorderDownColor;
    QColor FontColor, FontDownColor, FontColorEx, FontDownColorEx;
    int FontSize, FontSizeEx;
    const char* FontName;
};

// 0 attention, 1 normal, 2 flat; -1 keeps the current look.
using TGuideStyleIndex = int;
const TGuideStyleData& GuideStyleData(int index);

// A step button: a main text and a smaller attention text drawn as one centred line (two when
// the button is too narrow) in a rounded frame, with a down state and three predefined looks.
class TGuideButton : public TClickableControl {
    Q_OBJECT
    // For what reads the window (accessibility, tests driving the host) rather than its pixels.
    Q_PROPERTY(QString text READ Text)
    Q_PROPERTY(QString textEx READ TextEx)
public:
    explicit TGuideButton(QWidget* parent = nullptr, const QString& name = {});

    bool Down() const { return FDown; }
    void SetDown(bool value);
    QString Text() const { return FText; }
    void SetText(const QString& value);
    QString TextEx() const { return FTextEx; }
    void SetTextEx(const QString& value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value) { FTransparent = value; }
    TGuideStyleIndex GuideStyleIndex() const { return FStyleIndex; }
    void SetGuideStyleIndex(TGuideStyleIndex value);

    QColor ColorNormal() const { return FColorNormal; }
    void SetColorNormal(const QColor& c) { Store(FColorNormal, c); }
    QColor ColorDown() const { return FColorDown; }
    void SetColorDown(const QColor& c) { Store(FColorDown, c); }
    bool HasBorder() const { return FHasBorder; }
    void SetHasBorder(bool v) { Store(FHasBorder, v); }
    QColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(const QColor& c) { Store(FBorderColor, c); }
    QColor BorderDownColor() const { return FBorderDownColor; }
    void SetBorderDownColor(const QColor& c) { Store(FBorderDownColor, c); }
    QColor FontColor() const { return FFontColor; }
    void SetFontColor(const QColor& c) { Store(FFontColor, c); }
    QColor FontDownColor() const { return FFontDownColor; }
    void SetFontDownColor(const QColor& c) { Store(FFontDownColor, c); }
    QColor FontColorEx() const { return FFontColorEx; }
    void SetFontColorEx(const QColor& c) { Store(FFontColorEx, c); }
    QColor FontDownColorEx() const { return FFontDownColorEx; }
    void SetFontDownColorEx(const QColor& c) { Store(FFontDownColorEx, c); }
    int FontSize() const { return FFontSize; }
    void SetFontSize(int v) { Store(FFontSize, v); }
    int FontSizeEx() const { return FFontSizeEx; }
    void SetFontSizeEx(int v) { Store(FFontSizeEx, v); }
    QString FontName() const { return FFontName; }
    void SetFontName(const QString& v) { Store(FFontName, v); }

    // Where the texts go: the left edges and tops of both texts. On one line when both fit
    // side by side, else the attention text centred under the main text.
    struct TTextPlace {
        int X = 0, Y1 = 0, Y2 = 0, W1 = 0, W2 = 0, X2 = 0;
        bool TwoLines = false;
    };
    TTextPlace PlaceTexts() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    template <class T>
    void Store(T& field, const T& value) {
        if (field == value) return;
        field = value;
        Repaint();
    }
    void ApplyStyle(int index);
    void Repaint();
    QFont TextFont(int pointSize) const;

    bool FDown = false;
    QString FText, FTextEx;
    bool FTransparent = false;
    TGuideStyleIndex FStyleIndex = -1;
    QColor FColorNormal{0xF4, 0xF6, 0xF9}, FColorDown{0x42, 0x85, 0xF4};
    bool FHasBorder = true;
    QColor FBorderColor{0xED, 0xEF, 0xF2}, FBorderDownColor{0x42, 0x85, 0xF4};
    QColor FFontColor{0x33, 0x33, 0x33}, FFontDownColor{Qt::white};
    QColor FFontColorEx{0x33, 0x33, 0x33}, FFontDownColorEx{Qt::white};
    int FFontSize = 11, FFontSizeEx = 9;
    QString FFontName;
    bool FUpdating = false;
};

}  // namespace withholdview
