#pragma once

// A canvas with fixed metrics (each UTF-16 unit as wide as the font's size, lines twice as high)
// that records what the cell rules draw.
#include <vector>

#include <QImage>
#include <QPainter>

#include "viewlib/cells/FlowCellPaint.h"

namespace shellview::home::testing {

struct TTextOut {
    int X, Y;
    QString Text;
    TCellFont Font;
};

class TRecordingCanvas : public TCellCanvas {
public:
    TRecordingCanvas() : FImage(1, 1, QImage::Format_ARGB32), FPainter(&FImage) {}
    void SetFont(const TCellFont& font) override { Font = font; }
    int TextWidth(const QString& text) override { return int(text.size()) * Font.Size; }
    int TextHeight(const QString&) override { return Font.Size * 2; }
    void TextOut(int x, int y, const QString& text) override {
        Texts.push_back({x, y, text, Font});
    }
    void RoundRect(const TRectI& r, TColor pen) override { Frames.push_back({r, pen}); }
    void FocusRect(const TRectI& r) override { Focus.push_back(r); }
    QPainter& Painter() override { return FPainter; }

    TCellFont Font;
    std::vector<TTextOut> Texts;
    std::vector<std::pair<TRectI, TColor>> Frames;
    std::vector<TRectI> Focus;

private:
    QImage FImage;
    QPainter FPainter;
};

}  // namespace shellview::home::testing
