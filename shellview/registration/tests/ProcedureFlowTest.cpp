// The step strip: its geometry without pixels, and a painted strip read back at a few points.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "shellview/registration/ProcedureFlow.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::registration {
namespace {

TEST(ProcedureFlowTest, CentresTheStripOnTheImage) {
    struct TCase {
        int Count;
        // A strip is 160 wide per step: 50 for each of the two end bars, 60 for each ring, 100 for
        // each connector. Five steps give 100 + 300 + 400 = 800, and X = (862 - 800) / 2 = 31.
        double Total, X;
    } cases[] = {{5, 800, 31}, {4, 640, 111}, {1, 160, 351}};
    for (const auto& c : cases) {
        const TFlowGeometry g = FlowGeometry(c.Count, 1, 862);
        EXPECT_DOUBLE_EQ(g.TotalWidth, c.Total) << c.Count;
        EXPECT_DOUBLE_EQ(g.X, c.X) << c.Count;
        EXPECT_EQ(g.Steps.size(), static_cast<size_t>(c.Count));
        EXPECT_EQ(g.Connectors.size(), static_cast<size_t>(c.Count - 1));
        // The trailing bar ends where the strip does.
        EXPECT_DOUBLE_EQ(g.Trailing.Rect.right(), c.X + c.Total) << c.Count;
    }
    const TFlowGeometry five = FlowGeometry(5, 1, 862);
    EXPECT_EQ(five.Leading.Rect, QRectF(31, 40, 50, 6));
    // The ring starts where the leading bar ends, 31 + 50 = 81. The hole lies 5 inside it on each
    // side, and bar and ring share the centre line y = 43.
    EXPECT_EQ(five.Steps[0].Ring, QRectF(81, 13, 60, 60));
    EXPECT_EQ(five.Steps[0].Hole, QRectF(86, 18, 50, 50));
    EXPECT_EQ(five.Connectors[0].Rect, QRectF(141, 40, 100, 6));
    // 141 + 100: the next ring begins at the connector's right end.
    EXPECT_EQ(five.Steps[1].Ring.left(), 241);
}

TEST(ProcedureFlowTest, ClampsTheStepAndColoursTheBarsThatTouchIt) {
    struct TCase {
        // A step outside 1..Count is pulled to the nearest end: 0 becomes 1, and 6 of 5 becomes 5.
        int Count, Current, Clamped;
        bool Leading;
        // Connector i joins steps i + 1 and i + 2. At step 3 the near ones are therefore 1 and 2,
        // the bars on either side of its ring.
        std::vector<bool> Connectors;
        bool Trailing;
    } cases[] = {
        {5, 0, 1, true, {true, false, false, false}, false},
        {5, 1, 1, true, {true, false, false, false}, false},
        {5, 3, 3, false, {false, true, true, false}, false},
        {5, 6, 5, false, {false, false, false, true}, true},
        // Two steps at step 2: the leading bar is far, the connector and trailing bar near.
        {2, 2, 2, false, {true}, true},
    };
    for (const auto& c : cases) {
        const TFlowGeometry g = FlowGeometry(c.Count, c.Current, 862);
        EXPECT_EQ(g.Current, c.Clamped) << c.Count << "/" << c.Current;
        EXPECT_EQ(g.Leading.Near, c.Leading) << c.Count << "/" << c.Current;
        std::vector<bool> connectors;
        for (const auto& bar : g.Connectors) connectors.push_back(bar.Near);
        EXPECT_EQ(connectors, c.Connectors) << c.Count << "/" << c.Current;
        EXPECT_EQ(g.Trailing.Near, c.Trailing) << c.Count << "/" << c.Current;
        for (int i = 0; i < c.Count; ++i)
            EXPECT_EQ(g.Steps[static_cast<size_t>(i)].Current, i == c.Clamped - 1);
    }
    // No steps is a permitted input and gives an empty strip.
    EXPECT_TRUE(FlowGeometry(0, 1, 862).Steps.empty());
}

TEST(ProcedureFlowTest, PaintsTheCurrentRingOrangeAndLeavesTheHoleWhite) {
    auto flow = rtl::MakeRef<TProcedureFlow>(
        5, QStringList{"录入单位信息", "获取办税信息", "备案办税人员信息", "启用登录密码",
                       "设置数据自动备份"});
    QImage image(862, 104, QImage::Format_ARGB32);
    // Black beforehand, so the white found at (5, 5) below must have been painted.
    image.fill(Qt::black);
    {
        // The inner block ends the painter before any pixel is read back.
        QPainter painter(&image);
        flow->LocateFlow(painter, 2, image.size());
    }
    const TFlowGeometry g = FlowGeometry(5, 2, 862);
    auto at = [&](QPointF p) { return image.pixelColor(p.toPoint()); };
    // The ring's band between the outer and inner circle, left of centre.
    const QRectF ring = g.Steps[1].Ring;
    // The band is 5 wide, so 2.5 from the ring's left edge is its middle, away from the smoothed
    // borders.
    EXPECT_EQ(at({ring.left() + 2.5, ring.center().y()}), FlowCurrentColor);
    EXPECT_EQ(at({g.Steps[0].Ring.left() + 2.5, ring.center().y()}), FlowOtherColor);
    EXPECT_EQ(at({g.Connectors[0].Rect.center().x(), g.Connectors[0].Rect.center().y()}),
              FlowNearColor);
    // Connector 2 joins steps 3 and 4 and does not touch step 2, hence the far colour.
    EXPECT_EQ(at({g.Connectors[2].Rect.center().x(), g.Connectors[2].Rect.center().y()}),
              FlowFarColor);
    EXPECT_EQ(at({5, 5}), QColor(Qt::white));
    EXPECT_EQ(flow->GetRingRadius(), 30);
}

}  // namespace
}  // namespace shellview::registration
