// The state image control: state choice, the disabled picture, sizes, the stretch bands and the
// overlay icon, and its events.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTest>

#include "viewlib/baseforms/PngImageState.h"
#include "viewlib/controls/ImageButton.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::forms {
namespace {

// A picture of one opaque colour, so a single pixel is enough to tell which picture was drawn.
QImage Picture(int w, int h, QColor colour = Qt::red) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

TEST(PngImageStateTest, Defaults) {
    TPNGImageState c;
    EXPECT_EQ(c.size(), QSize(50, 50));
    EXPECT_TRUE(c.AutoSize);
    // StateIndex and CurrentState differ on purpose: the index starts at 1, while a current state
    // of 0 means that there is no picture to show.
    EXPECT_EQ(c.StateIndex(), 1);
    EXPECT_EQ(c.CurrentState(), 0);
    EXPECT_EQ(c.ShownPicture(), nullptr);
    EXPECT_FALSE(c.Stretch());
    EXPECT_FALSE(c.Tile());
}

TEST(PngImageStateTest, StateIndexPicksLoadedStatesOnly) {
    TPNGImageState c;
    // State 2 stays empty, which makes it the gap in the table below.
    c.SetPngState1(Picture(10, 10, Qt::red));
    c.SetPngState3(Picture(10, 10, Qt::blue));
    struct Case {
        int set, index, current;
    };
    // Empty state 2 keeps the state before; out-of-range values mean state 1.
    for (const Case k : {Case{3, 3, 3}, Case{2, 3, 3}, Case{7, 1, 1}, Case{3, 3, 3}, Case{0, 1, 1},
                         Case{-1, 1, 1}}) {
        // All rows run on one control, so their order matters. Asking for the empty state 2 gives
        // 3 only because the row before had set 3, and 3 is set again before the 0 so that the
        // change to 1 can be seen.
        c.SetStateIndex(k.set);
        EXPECT_EQ(c.StateIndex(), k.index) << k.set;
        EXPECT_EQ(c.CurrentState(), k.current) << k.set;
        // Addresses are compared, not pixels: ShownPicture points at the image held by the
        // control, the same one that the getters return by reference.
        EXPECT_EQ(c.ShownPicture(), &(k.current == 3 ? c.PngState3() : c.PngState1())) << k.set;
    }
}

TEST(PngImageStateTest, NothingLoadedIgnoresEveryState) {
    TPNGImageState c;
    c.SetStateIndex(2);
    // With no picture at all the request is dropped and not remembered: the index stays at 1.
    EXPECT_EQ(c.StateIndex(), 1);
    EXPECT_EQ(c.CurrentState(), 0);
}

TEST(PngImageStateTest, DisabledShowsTheDisabledPictureWhenThereIsOne) {
    TPNGImageState c;
    c.SetPngState1(Picture(10, 10));
    c.SetPngState2(Picture(10, 10, Qt::green));
    c.SetStateIndex(2);
    c.setEnabled(false);
    EXPECT_EQ(c.ShownPicture(), &c.PngState2()) << "no disabled picture: the current state";
    // Set while the control is already disabled, and it takes effect at once.
    c.SetStateDisabled(Picture(10, 10, Qt::gray));
    EXPECT_EQ(c.ShownPicture(), &c.StateDisabled());
    // Disabling only covers the chosen state. State 2 is still current and comes back when the
    // control is enabled.
    c.setEnabled(true);
    EXPECT_EQ(c.ShownPicture(), &c.PngState2());
}

TEST(PngImageStateTest, EmptyPictureClearsTheCurrentState) {
    TPNGImageState c;
    c.SetPngState1(Picture(10, 10));
    c.SetPngState2(Picture(10, 10, Qt::green));
    c.SetStateIndex(2);
    // State 2 still has its picture here. The empty image goes to the disabled slot, yet it resets
    // the current state, so code that clears a picture should choose the state again afterwards.
    c.SetStateDisabled(QImage());  // any of the four pictures clears it
    EXPECT_EQ(c.CurrentState(), 1) << "falls back to state 1";
    c.SetPngState1(QImage());
    // The fallback looks at state 1 alone. State 2 is still loaded, but the control ends up with
    // no current state.
    EXPECT_EQ(c.CurrentState(), 0);
    EXPECT_EQ(c.ShownPicture(), nullptr) << "the dashed frame";
}

TEST(PngImageStateTest, PictureChangeEvent) {
    TPNGImageState c;
    int changes = 0;
    c.OnPictureChange = [&] { ++changes; };
    c.SetPngState1(Picture(5, 5));
    // An empty picture raises the event too: four setter calls give four events, whatever was
    // passed.
    c.SetPngState2(QImage());
    c.SetPngState3(Picture(5, 5));
    c.SetStateDisabled(Picture(5, 5));
    EXPECT_EQ(changes, 4);
    c.SetIcon(Picture(3, 3));
    EXPECT_EQ(changes, 4) << "the icon is not one of the four pictures";
}

TEST(PngImageStateTest, AutoSizeOnlyGrows) {
    TPNGImageState c;
    c.SetPngState1(Picture(80, 20));
    // Width and height grow separately. From 50 by 50, an 80 by 20 picture widens the control
    // only, and the 30 by 60 one that follows raises only the height.
    EXPECT_EQ(c.size(), QSize(80, 50));
    c.SetPngState2(Picture(30, 60));
    EXPECT_EQ(c.size(), QSize(80, 60));
    c.SetPngState3(Picture(10, 10));
    EXPECT_EQ(c.size(), QSize(80, 60));
    // AutoSize is a plain field that takes effect when a picture is set; changing it does not
    // resize the control by itself.
    c.AutoSize = false;
    c.SetPngState3(Picture(100, 100));
    EXPECT_EQ(c.size(), QSize(80, 60));
}

TEST(PngImageStateTest, FocusControlForgetsADestroyedControl) {
    TPNGImageState c;
    auto* edit = new QWidget;
    c.FocusControl = edit;
    // The pointer turns null when its target is deleted. The control does not own the target, and
    // with a raw pointer the comparison below would read a stale address.
    delete edit;
    EXPECT_EQ(c.FocusControl, nullptr);
}

TEST(PngImageStateTest, FixedSizesNeverNegative) {
    TPNGImageState c;
    // A negative size is stored as 0, and 0 means no unscaled band in that direction.
    c.SetFixedWidth(-3);
    c.SetFixedHeight(-1);
    EXPECT_EQ(c.FixedWidth(), 0);
    EXPECT_EQ(c.FixedHeight(), 0);
    c.SetFixedHeight(8);
    EXPECT_EQ(c.FixedHeight(), 8);
}

TEST(PngImageStateTest, CentredRect) {
    using viewlib::CentredPictureRect;
    struct Case {
        QSize control, picture;
        QRect rect;
    };
    for (const Case& k : {
             // The offset is (control - picture + 1) div 2. For an even difference the added 1 is
             // lost in the division: 31 div 2 is 15 across and 41 div 2 is 20 down.
             Case{{50, 50}, {20, 10}, QRect(15, 20, 20, 10)},
             Case{{51, 51}, {20, 10}, QRect(16, 21, 20, 10)},  // (51 - 20 + 1) div 2
             Case{{50, 50}, {50, 50}, QRect(0, 0, 50, 50)},
             Case{{30, 20}, {50, 40}, QRect(0, 0, 30, 20)},  // larger picture: cut, top left
         })
        EXPECT_EQ(CentredPictureRect(k.control, k.picture), k.rect) << k.control.width();
}

TEST(PngImageStateTest, StretchBands) {
    using viewlib::StretchBands;
    using B = viewlib::TStretchBand;
    // A 20-high picture stretched to 100 with FixedHeight 8: top and bottom 8 rows unscaled.
    EXPECT_EQ(StretchBands({10, 20}, QRect(0, 0, 40, 100), 0, 8),
              (std::vector<B>{{QRect(0, 0, 10, 8), QRect(0, 0, 40, 8)},
                              {QRect(0, 8, 10, 4), QRect(0, 8, 40, 84)},
                              {QRect(0, 12, 10, 8), QRect(0, 92, 40, 8)}}));
    // FixedHeight 50 on 100 pixels: 2 x 50 is not less than 100, scaled as a whole.
    EXPECT_EQ(StretchBands({10, 200}, QRect(0, 0, 40, 100), 0, 50),
              (std::vector<B>{{QRect(0, 0, 10, 200), QRect(0, 0, 40, 100)}}));
    // A picture too small for its bands is scaled as a whole rather than left with a hole.
    EXPECT_EQ(StretchBands({10, 12}, QRect(0, 0, 40, 100), 0, 8),
              (std::vector<B>{{QRect(0, 0, 10, 12), QRect(0, 0, 40, 100)}}));
    // Both directions: nine pieces, corners unscaled.
    const auto nine = StretchBands({30, 30}, QRect(0, 0, 90, 60), 10, 5);
    // The pieces are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(nine.size(), 9u);
    EXPECT_EQ(nine[0], (B{QRect(0, 0, 10, 5), QRect(0, 0, 10, 5)}));
    // Pieces run row by row, so index 4 is the centre. Its source is 30 - 2 x 10 = 10 wide and 30
    // - 2 x 5 = 20 high, stretched to 90 - 20 = 70 by 60 - 10 = 50. The last piece is the bottom
    // right corner, moved to (80, 55) at its own size.
    EXPECT_EQ(nine[4], (B{QRect(10, 5, 10, 20), QRect(10, 5, 70, 50)}));
    EXPECT_EQ(nine[8], (B{QRect(20, 25, 10, 5), QRect(80, 55, 10, 5)}));
    // Width bands only.
    EXPECT_EQ(StretchBands({30, 10}, QRect(0, 0, 90, 40), 10, 0).size(), 3u);
    // An empty picture gives an empty list, even though bands were asked for.
    EXPECT_TRUE(StretchBands({0, 0}, QRect(0, 0, 90, 40), 10, 0).empty());
}

TEST(PngImageStateTest, PaintedStretchKeepsBandsUnscaled) {
    QImage pic(10, 20, QImage::Format_ARGB32);
    pic.fill(Qt::blue);
    // Paints the top 8 rows red and, mirrored by 19 - y, the bottom 8 green. Rows 8 to 11 stay
    // blue, and they are the only part that should be stretched.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            pic.setPixelColor(x, y, Qt::red);
            pic.setPixelColor(x, 19 - y, Qt::green);
        }
    TPNGImageState c;
    c.AutoSize = false;
    c.resize(10, 100);
    c.SetPngState1(pic);
    c.SetStretch(true);
    c.SetFixedHeight(8);
    const QImage shot = c.grab().toImage();
    // With bands of 8 on a height of 100, row 7 is the last of the top band and row 92 the first
    // of the bottom one. The four blue rows fill the 84 rows between them.
    EXPECT_EQ(shot.pixelColor(5, 7), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(5, 50), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(5, 92), QColor(Qt::green));
}

TEST(PngImageStateTest, PictureRectAndIconOffsets) {
    TPNGImageState c;
    c.AutoSize = false;
    c.resize(60, 40);
    c.SetPngState1(Picture(20, 10));
    // Centred by the same rule as in CentredRect: 41 div 2 = 20 and 31 div 2 = 15. With Stretch
    // on, the rectangle is the whole control.
    EXPECT_EQ(c.PictureRect(), QRect(20, 15, 20, 10));
    c.SetStretch(true);
    EXPECT_EQ(c.PictureRect(), QRect(0, 0, 60, 40));
    c.SetIcon(Picture(16, 16));
    // The icon is centred first, 45 div 2 = 22 and 25 div 2 = 12, and the offsets are then added:
    // 22 + 5 = 27 and 12 - 4 = 8. A negative offset moves it up.
    EXPECT_EQ(c.IconPos(), QPoint(22, 12));
    c.SetIconOffsetX(5);
    c.SetIconOffsetY(-4);
    EXPECT_EQ(c.IconPos(), QPoint(27, 8));
    // Replacing the icon keeps the offsets. Column 27 is its first, so column 26 still shows the
    // stretched red picture.
    c.SetIcon(Picture(16, 16, Qt::yellow));
    const QImage shot = c.grab().toImage();
    EXPECT_EQ(shot.pixelColor(27, 8), QColor(Qt::yellow));
    EXPECT_EQ(shot.pixelColor(26, 8), QColor(Qt::red));
}

TEST(PngImageStateTest, TileRepeatsFromTheCorner) {
    QImage pic(4, 4, QImage::Format_ARGB32);
    pic.fill(Qt::blue);
    pic.setPixelColor(0, 0, Qt::red);
    TPNGImageState c;
    c.AutoSize = false;
    c.resize(10, 10);
    c.SetPngState1(pic);
    c.SetStretch(true);
    c.SetTile(true);  // wins over Stretch
    const QImage shot = c.grab().toImage();
    // The tiles are 4 pixels wide and start at (0, 0), so (4, 8) is the red corner of a later tile
    // and (5, 8) is its blue neighbour. Stretching to 10 by 10 would have put blue at (4, 8).
    EXPECT_EQ(shot.pixelColor(4, 8), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(5, 8), QColor(Qt::blue));
}

TEST(PngImageStateTest, EmptyDrawsTheDashedFrame) {
    TPNGImageState c;
    QImage shot(c.size(), QImage::Format_ARGB32);
    // Filled with white first, because a new QImage holds undefined pixels.
    shot.fill(Qt::white);
    c.render(&shot);
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_NE(shot.pixelColor(25, 25), QColor(Qt::black));
}

TEST(PngImageStateTest, ClicksOnlyWhileEnabled) {
    QWidget host;
    // The host owns the control, so the test does not delete it.
    auto* c = new TPNGImageState(&host);
    c->SetPngState1(Picture(20, 20));
    host.show();
    int clicks = 0, dbl = 0, downs = 0;
    c->OnClick = [&] { ++clicks; };
    c->OnDblClick = [&] { ++dbl; };
    c->OnMouseDown = [&](QMouseEvent*) { ++downs; };
    QTest::mouseClick(c, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 1);
    QTest::mouseDClick(c, Qt::LeftButton);
    EXPECT_EQ(dbl, 1);
    // Pressed inside, released outside: no click.
    const int before = clicks;
    QTest::mousePress(c, Qt::LeftButton, {}, QPoint(5, 5));
    // The control is 50 by 50, as the 20 by 20 picture did not make it grow, so (70, 70) lies
    // outside although the press began inside.
    QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(70, 70));
    // Compared with the count read after the double click, since that may raise clicks of its own.
    EXPECT_EQ(clicks, before);
    // Qt delivers no mouse events to a disabled widget, so neither count may move.
    c->setEnabled(false);
    QTest::mouseClick(c, Qt::LeftButton);
    QTest::mouseDClick(c, Qt::LeftButton);
    EXPECT_EQ(clicks, before);
    EXPECT_EQ(dbl, 1);
}

TEST(PngImageStateTest, LoadsStatesFromFiles) {
    const QString file = QDir::tempPath() + "/png_state_test.png";
    // An assertion, because the loads below prove nothing if the file was not written.
    ASSERT_TRUE(Picture(12, 7).save(file, "PNG"));
    TPNGImageState c;
    EXPECT_TRUE(c.LoadPngState(2, file));
    EXPECT_EQ(c.PngState2().size(), QSize(12, 7));
    // The file is readable, so this fails on the state number alone: 4 is out of range. The next
    // call has a valid state and fails on the file.
    EXPECT_FALSE(c.LoadPngState(4, file));
    EXPECT_FALSE(c.LoadPngState(1, file + ".missing"));
    QFile::remove(file);
}

}  // namespace
}  // namespace shellview::forms
