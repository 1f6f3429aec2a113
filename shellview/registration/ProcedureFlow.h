#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "rtl/Interface.h"

// The step strip above the registration wizard's pages: circles joined by bars, the current
// step in orange. The geometry is a pure function so that it is checked without pixels.
namespace shellview::registration {

inline constexpr double FlowEndBar = 50;
inline constexpr double FlowConnector = 100;
inline constexpr double FlowThickness = 6;
inline constexpr double FlowRing = 30;
inline constexpr double FlowInner = 25;
inline constexpr double FlowTop = FlowRing + 10;  // 40

inline const QColor FlowNearColor{255, 232, 207};
inline const QColor FlowFarColor{207, 207, 207};
inline const QColor FlowCurrentColor{255, 132, 0};
inline const QColor FlowOtherColor{225, 225, 225};

// One bar: where it lies and whether it touches the current step.
struct TFlowBar {
    QRectF Rect;
    bool Near = false;
};

struct TFlowStep {
    QRectF Ring;  // outer circle
    QRectF Hole;  // inner circle, left white
    bool Current = false;
};

struct TFlowGeometry {
    int Current = 1;  // clamped, 1-based
    double X = 0;     // left end of the leading bar
    double TotalWidth = 0;
    TFlowBar Leading;
    std::vector<TFlowStep> Steps;
    std::vector<TFlowBar> Connectors;
    TFlowBar Trailing;
};

// The strip of `count` steps with `current` (1-based; 0 counts as 1, above the count as the
// last) centred on a target `width` pixels wide. No steps: an empty geometry.
TFlowGeometry FlowGeometry(int count, int current, double width);

struct IProcedureFlow : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{6F0E4B8A-2C1D-4E53-9A7B-3D8C5E1F2A64}")
    virtual void Nothing() = 0;
    virtual double GetEndBarLength() = 0;
    virtual double GetConnectorLength() = 0;
    virtual double GetRingRadius() = 0;
    virtual double GetInnerRadius() = 0;
    virtual QColor GetNearColor() = 0;
    virtual QColor GetFarColor() = 0;
    virtual QColor GetCurrentColor() = 0;
    virtual QColor GetOtherColor() = 0;
    // Paints the whole strip (white background) with `current` on `painter`; only the width of
    // `size` is used. A failure is logged; what was painted stays.
    virtual void LocateFlow(QPainter& painter, int current, QSize size) = 0;

protected:
    ~IProcedureFlow() = default;
};

class TProcedureFlow : public rtl::TInterfacedObject<IProcedureFlow> {
public:
    // `captions` may be absent: the steps then carry numbers only.
    TProcedureFlow(uint8_t count, std::optional<QStringList> captions);
    std::string ClassName() const override { return "TProcedureFlow"; }

    void Nothing() override {}
    double GetEndBarLength() override { return FlowEndBar; }
    double GetConnectorLength() override { return FlowConnector; }
    double GetRingRadius() override { return FlowRing; }
    double GetInnerRadius() override { return FlowInner; }
    QColor GetNearColor() override { return FlowNearColor; }
    QColor GetFarColor() override { return FlowFarColor; }
    QColor GetCurrentColor() override { return FlowCurrentColor; }
    QColor GetOtherColor() override { return FlowOtherColor; }
    void LocateFlow(QPainter& painter, int current, QSize size) override;

private:
    void Paint(QPainter& painter, int current, QSize size);

    uint8_t FCount;
    std::optional<QStringList> FCaptions;
};

}  // namespace shellview::registration
