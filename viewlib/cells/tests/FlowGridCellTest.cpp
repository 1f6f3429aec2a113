/*
 * Drives a real TFlowGridCell with synthetic mouse, enter and leave events and checks where clicks
 * go, which sub-item is hot, which cursor shows and what gets painted. The sub-items' click
 * handlers write into the fixture's counters, and painted results are read back from a grab of the
 * cell. Positions come from HitRects, which are filled in by painting, so Build has to run before
 * a test asks for an item's centre. The width test is the exception: it makes its own cells and
 * needs no HitRects.
 */
#include "viewlib/cells/f_FlowGridCell.h"

#include <QGuiApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include "viewlib/cells/f_MainViewData.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::home {
namespace {

// A shown 200 x 100 cell in a parent of the given width, with two vertical sub-items that count
// their clicks.
class FlowGridCellTest : public ::testing::Test {
protected:
    // Must stay void, because ASSERT_TRUE leaves the function with a plain return.
    void Build(int parentWidth = 400) {
        parent.resize(parentWidth, 300);
        // The parent widget owns the cell and deletes it with the fixture, so the raw pointer
        // needs no delete.
        cell = new TFlowGridCell(&parent);
        cell->setGeometry(0, 0, 200, 100);
        for (int i = 0; i < 2; ++i) {
            rtl::Ref<ISubElement> item = rtl::MakeRef<TSubElement>();
            item->SetCaption(QString::fromUtf8(i == 0 ? "人员信息采集" : "综合所得申报"));
            item->SetColor(0x000000);
            // The index is captured by value, so each handler keeps its own counter after the loop
            // has moved on.
            item->SetOnClick([this, i](QObject* sender) {
                ++itemClicks[i];
                lastSender = sender;
            });
            cell->FlowCell()->GetSubList()->Add(item);
        }
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        cell->grab();  // paints once: the sub-items get their HitRects
    }
    rtl::Ref<ISubElement> Item(int i) { return cell->FlowCell()->GetSubList()->GetItem(i); }
    QPoint CentreOf(int i) { return Item(i)->GetHitRect().ToQRect().center(); }
    // Dark pixels on the row just above the item's HitRect (where the dotted frame runs).
    int FramePixels(int i) {
        // Each grab paints the cell again, so the count reflects the hot state at the time of the
        // call.
        const QImage img = cell->grab().toImage();
        const TRectI r = Item(i)->GetHitRect();
        int dark = 0;
        // Scans one pixel outside the rectangle: a HitRect of {10, 20, 70, 38} is read along row
        // 19 from x = 9 to x = 70. A grey value below 128 of 255 counts as dark.
        for (int x = r.Left - 1; x <= r.Right; ++x)
            if (qGray(img.pixel(x, r.Top - 1)) < 128) ++dark;
        return dark;
    }

    QWidget parent;
    TFlowGridCell* cell = nullptr;
    int itemClicks[2] = {0, 0};
    QObject* lastSender = nullptr;
};

TEST_F(FlowGridCellTest, ClickGoesToTheFirstHitSubItem) {
    Build();
    const TRectI r = Item(1)->GetHitRect();
    // An empty rectangle would mean the item was never laid out, and a click on its centre would
    // prove nothing.
    ASSERT_GT(r.Right, r.Left);
    QTest::mouseClick(cell, Qt::LeftButton, {}, CentreOf(1));
    EXPECT_EQ(itemClicks[0], 0);
    EXPECT_EQ(itemClicks[1], 1);
    EXPECT_EQ(lastSender, cell);
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(190, 90));  // outside every caption
    // A right click on a caption must not count as a click, so item 0 stays at zero.
    QTest::mouseClick(cell, Qt::RightButton, {}, CentreOf(0));
    EXPECT_EQ(itemClicks[0], 0);
    EXPECT_EQ(itemClicks[1], 1);
}

TEST_F(FlowGridCellTest, CellClickWinsOverSubItems) {
    Build();
    int cellClicks = 0;
    // With a handler on the cell itself, a click on a caption and one beside the captions both end
    // here, which makes two, and the sub-item's own handler is not called.
    cell->FlowCell()->SetOnClick([&](QObject* sender) {
        ++cellClicks;
        EXPECT_EQ(sender, cell);
    });
    QTest::mouseClick(cell, Qt::LeftButton, {}, CentreOf(0));
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(190, 90));
    EXPECT_EQ(cellClicks, 2);
    EXPECT_EQ(itemClicks[0], 0);
}

TEST_F(FlowGridCellTest, WideFollowsTheParentsWidth) {
    // A hidden control gets its resize when shown.
    parent.show();
    // The two widths sit on either side of the limit: 1001 is wide, exactly 1000 is not.
    for (int width : {1001, 1000}) {
        parent.resize(width, 300);
        TFlowGridCell c(&parent);
        c.resize(200, 100);
        c.show();
        EXPECT_EQ(c.Wide(), width > 1000) << width;
    }
    // Without a parent the cell is not wide even at 2000 pixels, so its own width plays no part.
    TFlowGridCell orphan;
    orphan.resize(2000, 100);
    orphan.show();
    EXPECT_FALSE(orphan.Wide());
}

TEST_F(FlowGridCellTest, HoverFrameDrawnOnceAndCleared) {
    Build();
    // Item 1 keeps its caption and click handler but opts out of the frame, which also keeps it
    // from becoming hot further down.
    Item(1)->SetHoverFrame(false);
    EXPECT_EQ(FramePixels(0), 0);
    QTest::mouseMove(cell, CentreOf(0));
    EXPECT_TRUE(Item(0)->GetHot());
    EXPECT_GT(FramePixels(0), 0);
    QTest::mouseMove(cell, CentreOf(0) + QPoint(1, 0));  // still inside: stays drawn
    EXPECT_TRUE(Item(0)->GetHot());
    EXPECT_GT(FramePixels(0), 0);
    // Leaving item 0 has to clear its frame even though the item now under the mouse takes none.
    QTest::mouseMove(cell, CentreOf(1));  // no frame for this one
    EXPECT_FALSE(Item(0)->GetHot());
    EXPECT_FALSE(Item(1)->GetHot());
    EXPECT_EQ(FramePixels(0), 0);
    EXPECT_EQ(FramePixels(1), 0);
}

TEST_F(FlowGridCellTest, EnterAndLeave) {
    Build();
    // The three points are the local, scene and global positions. sendEvent delivers at once, so
    // the effect can be checked on the next line.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(cell, &enter);
    EXPECT_TRUE(cell->Hovered());
    // The admin build shows the hand through the application's override cursor, the other build
    // through the widget's own cursor. overrideCursor() is null when none is set, hence the check
    // before shape().
    const auto handShown = [&] {
        return AdminViewBuild
                   ? QGuiApplication::overrideCursor() &&
                         QGuiApplication::overrideCursor()->shape() == Qt::PointingHandCursor
                   : cell->cursor().shape() == Qt::PointingHandCursor;
    };
    EXPECT_TRUE(handShown());
    // Set by hand, so that the leave event has something to clear without a mouse move first.
    Item(0)->SetHot(true);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(cell, &leave);
    EXPECT_FALSE(cell->Hovered());
    EXPECT_FALSE(Item(0)->GetHot());
    EXPECT_FALSE(handShown());
    // The override cursor belongs to the whole application; one left behind would carry over into
    // later tests.
    EXPECT_FALSE(AdminViewBuild && QGuiApplication::overrideCursor());

    // Without the cell's hand cursor only a framed sub-item shows the hand.
    cell->FlowCell()->SetHandCursor(false);
    QCoreApplication::sendEvent(cell, &enter);
    EXPECT_FALSE(handShown());
    QTest::mouseMove(cell, CentreOf(0));
    EXPECT_TRUE(handShown());
    QTest::mouseMove(cell, QPoint(190, 90));
    EXPECT_FALSE(handShown());
    QCoreApplication::sendEvent(cell, &leave);
}

TEST_F(FlowGridCellTest, FrameColourFollowsTheHover) {
    Build();
    // Samples a point halfway across the 200 pixel wide cell, close to its top edge.
    const auto frameAt = [&] { return cell->grab().toImage().pixelColor(100, 4); };
    // A leave event first gives a known idle state, wherever the pointer was when the window
    // appeared.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(cell, &leave);
    EXPECT_EQ(frameAt(), QColor(0xF6, 0xF7, 0xF8));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(cell, &enter);
    EXPECT_EQ(frameAt(), QColor(0x42, 0x85, 0xF4));
}

}  // namespace
}  // namespace shellview::home
