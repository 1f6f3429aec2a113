/*
 * Lays out and paints a strip of numbered rings joined by bars. LocateFlow guards Paint, which
 * asks FlowGeometry for all rectangles and near or current marks, then only chooses colours and
 * draws. Positions therefore change in FlowGeometry alone, except for the captions, which Paint
 * places from the measured text.
 */
#include "shellview/registration/ProcedureFlow.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <exception>

#include "framework/f_Debug.h"

namespace shellview::registration {

// Walks x from left to right, each part starting where the last one ended. For 3 steps, current 2
// and width 600, the total is 2*100 + 3*60 + 2*50 = 480 and X is 60; the rings start at 110, 270
// and 430, and the trailing bar runs from 490 to 540.
TFlowGeometry FlowGeometry(int count, int current, double width) {
    TFlowGeometry g;
    if (count <= 0) return g;
    g.Current = current < 1 ? 1 : (current > count ? count : current);
    const int c = g.Current;
    g.TotalWidth = (count - 1) * FlowConnector + count * 2 * FlowRing + 2 * FlowEndBar;
    // Negative when the target is narrower than the strip, which then overhangs equally on both
    // sides.
    g.X = (width - g.TotalWidth) / 2;
    // The common centre line of bars and rings, 40 + 3 = 43.
    const double cy = FlowTop + FlowThickness / 2;
    // The end bars are near only when the first or the last step is current.
    g.Leading = {QRectF(g.X, FlowTop, FlowEndBar, FlowThickness), c == 1};
    double x = g.X + FlowEndBar;
    for (int i = 0; i < count; ++i) {
        TFlowStep step;
        step.Ring = QRectF(x, cy - FlowRing, 2 * FlowRing, 2 * FlowRing);
        step.Hole = QRectF(x + FlowRing - FlowInner, cy - FlowInner, 2 * FlowInner, 2 * FlowInner);
        // i counts from 0 but Current from 1.
        step.Current = i == c - 1;
        g.Steps.push_back(step);
        x += 2 * FlowRing;
        if (i < count - 1) {
            // The two connectors that touch the current step are near.
            g.Connectors.push_back({QRectF(x, cy - FlowThickness / 2, FlowConnector, FlowThickness),
                                    i == c - 1 || i == c - 2});
            x += FlowConnector;
        }
    }
    g.Trailing = {QRectF(x, cy - FlowThickness / 2, FlowEndBar, FlowThickness), c == count};
    return g;
}

TProcedureFlow::TProcedureFlow(uint8_t count, std::optional<QStringList> captions)
    : FCount(count), FCaptions(std::move(captions)) {}

void TProcedureFlow::LocateFlow(QPainter& painter, int current, QSize size) {
    framework::TDebugScope trace("TProcedureFlow.LocateFlow");
    try {
        Paint(painter, current, size);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TProcedureFlow.LocateFlow]") + e.what());
    }
}

void TProcedureFlow::Paint(QPainter& painter, int current, QSize size) {
    // With no steps the geometry is empty, and only the white background gets painted.
    const TFlowGeometry g = FlowGeometry(FCount, current, size.width());
    // Paired with the restore at the end, so the caller's pen, font and render hints come back.
    painter.save();
    // Must come first, as it covers the whole size and the ring holes are never filled later.
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    auto bar = [&](const TFlowBar& b) {
        painter.fillRect(b.Rect, b.Near ? FlowNearColor : FlowFarColor);
    };
    bar(g.Leading);
    QFont numberFont("微软雅黑");
    QFont captionFont("微软雅黑");
    // The design's point sizes are GDI+ world units on a 96-dpi canvas: pixels here.
    numberFont.setPixelSize(36);
    captionFont.setPixelSize(16);
    const double cy = FlowTop + FlowThickness / 2;
    for (size_t i = 0; i < g.Steps.size(); ++i) {
        const TFlowStep& step = g.Steps[i];
        const QColor colour = step.Current ? FlowCurrentColor : FlowOtherColor;
        QPainterPath ring;
        // The area inside both ellipses counts twice and stays unfilled, leaving a band of 30 - 25
        // = 5 pixels.
        ring.setFillRule(Qt::OddEvenFill);
        ring.addEllipse(step.Ring);
        ring.addEllipse(step.Hole);
        painter.fillPath(ring, colour);

        // This pen colours both the number and the caption.
        painter.setPen(colour);
        painter.setFont(numberFont);
        painter.drawText(step.Ring, Qt::AlignCenter, QString::number(i + 1));
        // The list may be shorter than the steps; those beyond its end show only their number.
        if (FCaptions && static_cast<qsizetype>(i) < FCaptions->size()) {
            const QString caption = FCaptions->at(static_cast<qsizetype>(i));
            painter.setFont(captionFont);
            const QFontMetricsF m(captionFont);
            const double w = m.horizontalAdvance(caption), h = m.height();
            const double centre = step.Ring.center().x();
            // The box is 5 pixels larger than the measured text, which leaves room against
            // clipping. Starting 2.5 to the left keeps it centred under the ring; vertically it is
            // placed around 43 + 30 + 20 = 93.
            painter.drawText(QRectF(centre - w / 2 - 2.5, cy + FlowRing + 20 - h / 2, w + 5, h + 5),
                             Qt::AlignCenter, caption);
        }
        painter.setPen(Qt::NoPen);
    }
    for (const TFlowBar& c : g.Connectors) bar(c);
    bar(g.Trailing);
    painter.restore();
}

}  // namespace shellview::registration
