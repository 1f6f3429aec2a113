/*
 * Checks the drawing helpers by their pixels. A test paints on a small canvas of one known colour,
 * then reads single pixels back or compares whole images. The painter usually lives in an inner
 * block, so painting has ended before the image is read. The font and colour helpers are checked
 * by their return values alone.
 */
#include <QImage>
#include <QPainter>

#include "viewlib/draw/Colors.h"
#include "viewlib/draw/Draw.h"
#include "viewlib/draw/StdFont.h"
#include "viewlib/tests/QtTestApp.h"

namespace viewlib {
namespace {

// Differs from every colour the tests paint with, so an untouched pixel can be recognised. The
// alpha is full to match what At returns.
constexpr QRgb kBackground = 0xFF102030;

// A new QImage has undefined contents, so it is filled before use.
QImage Canvas(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kBackground);
    return img;
}

// Forces full alpha, because qRgb sets it too and the comparison covers all 32 bits.
QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y) | 0xFF000000; }
QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b); }

TEST(DrawEditBorder, RingsAndRoundedCornersOfA20By10Rectangle) {
    QImage img = Canvas(20, 10);
    const QColor line(1, 2, 3), halo(200, 201, 202);
    {
        QPainter p(&img);
        DrawEditBorder(p, QRect(0, 0, 20, 10), line, halo);
    }
    struct Case {
        int x, y;
        QRgb expected;
    };
    // The rows go from the outside in: halo on the outermost ring, line on the ring one pixel
    // further in, white at the cut corners, then the pixels where the curve turns. The far corner
    // mirrors the near one: (17, 8) lies 2 and 1 from the last column 19 and row 9, so it matches
    // (2, 1).
    const Case cases[] = {
        {5, 0, halo.rgb()},  {19, 5, halo.rgb()}, {5, 9, halo.rgb()},  {0, 5, halo.rgb()},
        {5, 1, line.rgb()},  {1, 5, line.rgb()},  {18, 5, line.rgb()}, {5, 8, line.rgb()},
        {0, 0, 0xFFFFFFFF},  {1, 0, 0xFFFFFFFF},  {0, 2, 0xFFFFFFFF},  {1, 1, 0xFFFFFFFF},
        {19, 0, 0xFFFFFFFF}, {0, 9, 0xFFFFFFFF},  {19, 9, 0xFFFFFFFF}, {17, 8, halo.rgb()},
        {2, 2, line.rgb()},  {17, 7, line.rgb()}, {2, 1, halo.rgb()},  {3, 2, halo.rgb()},
        {5, 5, kBackground},  // the inside is left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(At(img, c.x, c.y), c.expected | 0xFF000000);
    }
}

// Enabled, the result must equal the edit frame pixel for pixel. Disabled, the border colour
// passed in decides what is painted, so the cases below differ mainly in that colour.
TEST(DrawButtonCorners, EnabledIsTheEditFrameDisabledFollowsTheFaceTables) {
    const QRect r(0, 0, 24, 16);
    QImage edit = Canvas(24, 16), enabled = Canvas(24, 16);
    {
        QPainter p1(&edit), p2(&enabled);
        DrawEditBorder(p1, r, QColor(9, 9, 9), QColor(99, 99, 99));
        DrawButtonCorners(p2, r, QColor(9, 9, 9), QColor(99, 99, 99), 0, true);
    }
    EXPECT_EQ(edit, enabled);

    QImage other = Canvas(24, 16);
    {
        QPainter p(&other);
        DrawButtonCorners(p, r, QColor(9, 9, 9), QColor(99, 99, 99), 0, false);
    }
    EXPECT_EQ(other, Canvas(24, 16)) << "another border colour paints nothing when disabled";

    QImage grey = Canvas(24, 16);
    // The canvas takes the button's face colour, so the blended corner pixels are seen against the
    // face they are meant for.
    grey.fill(Rgb(240, 242, 245));
    {
        QPainter p(&grey);
        DrawButtonCorners(p, r, QColor(227, 228, 232), Qt::white, 0, false);
    }
    EXPECT_EQ(At(grey, 0, 0), 0xFFFFFFFF);
    EXPECT_EQ(At(grey, 1, 0), Rgb(249, 249, 251));
    EXPECT_EQ(At(grey, 23, 15), 0xFFFFFFFF);
    EXPECT_EQ(At(grey, 21, 15), Rgb(228, 229, 233));
    // The four points lie two pixels in from each corner (23 - 2 = 21, 15 - 2 = 13) and must still
    // show the face.
    for (auto [x, y] : {std::pair{2, 2}, {21, 2}, {2, 13}, {21, 13}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(At(grey, x, y), Rgb(240, 242, 245));
    }

    // This canvas keeps the background, which shows what is painted at all: (3, 3) gets the border
    // colour while the middle stays as it was.
    QImage blue = Canvas(24, 16);
    {
        QPainter p(&blue);
        DrawButtonCorners(p, r, QColor(53, 116, 219), Qt::white, 0, false);
    }
    EXPECT_EQ(At(blue, 0, 0), 0xFFFFFFFF);
    EXPECT_EQ(At(blue, 3, 3), Rgb(53, 116, 219));
    EXPECT_EQ(At(blue, 22, 15), Rgb(181, 204, 241));
    EXPECT_EQ(At(blue, 0, 13), Rgb(91, 142, 226));
    EXPECT_EQ(At(blue, 10, 8), kBackground);
}

TEST(DrawDropDownArrow, ChevronPixelsUpAndDown) {
    for (bool up : {true, false}) {
        SCOPED_TRACE(up);
        QImage img = Canvas(21, 21);
        {
            QPainter p(&img);
            DrawDropDownArrow(p, QPoint(10, 10), up, Qt::red);
        }
        // The tip stays at the given point and the arms run down for up and up for down. The arm
        // end (6, 4) is thus checked at y = 14 and at y = 6.
        const int d = up ? 1 : -1;
        int painted = 0;
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 21; ++x) painted += At(img, x, y) != kBackground;
        // One tip and four pixels on each arm make 9. Counting the whole canvas also catches a
        // stray pixel that the single checks would miss.
        EXPECT_EQ(painted, 9);
        for (auto [x, dy] : {std::pair{10, 0}, {9, 1}, {11, 1}, {6, 4}, {14, 4}})
            EXPECT_EQ(At(img, x, 10 + d * dy), 0xFFFF0000) << x << "," << dy;
    }
}

TEST(StdFont, ControlFontIs14PixelsWhateverSizeWasGiven) {
    QFont f;
    // A size in points makes pixelSize() return -1, so the 14 below shows that the helper replaced
    // it.
    f.setPointSize(30);
    SetDefaultControlFont(f);
    EXPECT_EQ(f.pixelSize(), 14);
    EXPECT_EQ(DefaultControlFontColor(), QColor(51, 51, 51));
    EXPECT_EQ(StdFont().families().value(0), QString::fromLatin1(StdFontFamily()));
}

TEST(Hsl, ConversionAndLightnessShifts) {
    struct Case {
        QColor c;
        THsl hsl;
    };
    // Saturation and lightness run to 240, not 255: grey 128 has lightness 128 / 255 * 240, about
    // 120, the same as pure red.
    const Case cases[] = {
        {QColor(255, 0, 0), {0, 240, 120}},   {QColor(0, 255, 0), {80, 240, 120}},
        {QColor(0, 0, 255), {160, 240, 120}}, {QColor(128, 128, 128), {0, 0, 120}},
        {QColor(255, 255, 255), {0, 0, 240}}, {QColor(0, 0, 0), {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c.name().toStdString());
        const THsl h = HslFromColor(c.c);
        EXPECT_EQ(h.H, c.hsl.H);
        EXPECT_EQ(h.S, c.hsl.S);
        EXPECT_EQ(h.L, c.hsl.L);
        const QColor back = ColorFromHsl(h.H, h.S, h.L);
        EXPECT_NEAR(back.red(), c.c.red(), 5);  // the hue scale of 239 shifts a little
        EXPECT_NEAR(back.green(), c.c.green(), 5);
        EXPECT_NEAR(back.blue(), c.c.blue(), 5);
    }
    // A shift of 0 must give the exact colour, without the small losses the round trip above
    // allows for.
    EXPECT_EQ(ShiftLightness(QColor(10, 20, 30), 0), QColor(10, 20, 30));
    EXPECT_EQ(DarkenColor(QColor(255, 0, 0), 200), QColor(0, 0, 0)) << "lightness stops at 0";
    // Above 240 the channels reach their limit: white.
    EXPECT_EQ(LightenColor(QColor(128, 128, 128), 200), QColor(255, 255, 255));
    // Only the direction is checked, not the exact channel values.
    EXPECT_LT(ShiftLightness(QColor(128, 128, 128), -20).red(), 128);
    EXPECT_GT(ShiftLightness(QColor(128, 128, 128), 20).red(), 128);
}

TEST(PanelBorders, WidthsOfStylesAndSidesTaken) {
    struct Case {
        TPanelBorder b;
        TRectI inside;
    };
    auto border = [](TFrameStyleEx outer, TFrameStyleEx inner, int width, TSides sides, int bevel) {
        TPanelBorder b;
        b.Outer = outer, b.Inner = inner, b.BorderWidth = width, b.Sides = sides,
        b.BevelWidth = bevel;
        b.BorderColor = QColor(1, 2, 3);
        return b;
    };
    using F = TFrameStyleEx;
    // The expected rectangle is left, top, right, bottom of what remains of 40 by 30. In the
    // fourth case the outer frame takes 1, the border 1 and the inner frame 2, so left and top
    // move to 4 while the sides not taken stay at 40 and 30. The second and third cases share a
    // bevel of 3, but only the first of them uses it.
    const Case cases[] = {
        {border(F::fsNone, F::fsNone, 1, sdBottom, 1), {0, 0, 40, 29}},
        {border(F::fsStatus, F::fsNone, 0, AllSides, 3), {3, 3, 37, 27}},
        {border(F::fsFlatRounded, F::fsNone, 0, AllSides, 3), {2, 2, 38, 28}},
        {border(F::fsFlat, F::fsFlatBold, 1, sdLeft | sdTop, 1), {4, 4, 40, 30}},
        {border(F::fsGroove, F::fsRaised, 0, AllSides, 1), {4, 4, 36, 26}},
        {border(F::fsNone, F::fsFlat, 0, AllSides, 1), {1, 1, 39, 29}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        QImage img = Canvas(40, 30);
        // The painter may stay open here, since only the returned rectangle is checked and not the
        // image.
        QPainter p(&img);
        EXPECT_EQ(DrawPanelBorders(p, {0, 0, 40, 30}, cases[i].b), cases[i].inside);
    }
    // A bottom border of width 1 is one line in the border colour along the bottom only.
    QImage img = Canvas(40, 30);
    {
        QPainter p(&img);
        DrawPanelBorders(p, {0, 0, 40, 30}, cases[0].b);
    }
    // ASSERT stops at the first wrong pixel instead of reporting up to 40 of them.
    for (int x = 0; x < 40; ++x) ASSERT_EQ(At(img, x, 29), Rgb(1, 2, 3)) << x;
    EXPECT_EQ(At(img, 0, 0), kBackground);
    EXPECT_EQ(At(img, 39, 28), kBackground);
}

TEST(Gradient, EndsCarryStartAndStopColours) {
    struct Case {
        TGradientDirection dir;
        QPoint startAt, stopAt;
    };
    using D = TGradientDirection;
    // The two centre directions are sampled from the far edge, 63, inwards to 32, so the second
    // half must mirror the first. The square box runs from the corner to the middle.
    const Case cases[] = {
        {D::gdHorizontalEnd, {5, 0}, {5, 63}},     {D::gdVerticalEnd, {0, 5}, {63, 5}},
        {D::gdHorizontalCenter, {5, 63}, {5, 32}}, {D::gdVerticalCenter, {0, 5}, {32, 5}},
        {D::gdSquareBox, {0, 0}, {32, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.dir));
        QImage img = Canvas(64, 64);
        {
            QPainter p(&img);
            FillGradient(p, QRect(0, 0, 64, 64), c.dir, QColor(0, 0, 0), QColor(250, 250, 250), 1);
        }
        EXPECT_EQ(At(img, c.startAt.x(), c.startAt.y()), Rgb(0, 0, 0));
        // A bound is used instead of the exact 250, so the test does not depend on how the steps
        // round near the stop colour.
        EXPECT_GT(qRed(At(img, c.stopAt.x(), c.stopAt.y())), 200);
    }
}

}  // namespace
}  // namespace viewlib
