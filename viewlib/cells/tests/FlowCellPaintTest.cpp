/*
 * Checks wrapping, layout, painting, hover and hit testing of cells without a window. Most tests
 * build a cell, paint it onto a canvas that records frames, texts and focus rectangles, and
 * compare the records or the hit rectangles that painting left in the sub-items. The hover and
 * click tests set those rectangles by hand and need no paint. Expected coordinates follow from the
 * recording canvas's fixed character size: as wide as the font size and twice as high.
 */
#include "viewlib/cells/FlowCellPaint.h"

#include <gtest/gtest.h>

#include "viewlib/cells/f_MainViewData.h"
#include "viewlib/cells/tests/RecordingCanvas.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::home {
namespace {

using testing::TRecordingCanvas;

QString U(const char* s) { return QString::fromUtf8(s); }

TEST(FlowCellPaintTest, WrapText) {
    // Each character 10 pixels wide.
    const struct {
        const char* Text;
        int Width;
        QStringList Lines;
    } cases[] = {
        {"ABCDE", 50, {"ABCDE"}},
        {"ABCDE", 40, {"ABCD", "E"}},  // the last character is measured as well
        {"ABCDE", 30, {"ABC", "DE"}},
        {"ABCDEFG", 20, {"AB", "CD", "EF", "G"}},
        {"ABCDE", 9, {}},  // the first character is too wide
        {"ABCDE", 0, {}},
        {"A", 10, {"A"}},
        {"A", 5, {}},
        {"A", 0, {}},
        {"", 50, {}},
        {"人实名认证未通过", 30, {"人实名", "认证未", "通过"}},
        // A surrogate pair is one character, two units wide.
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80X", 25, {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "X"}},
        {"\xF0\x9F\x98\x80X", 30, {"\xF0\x9F\x98\x80X"}},
    };
    TRecordingCanvas canvas;
    // Size 10 gives the 10-pixel characters that the widths in the table assume.
    canvas.Font.Size = 10;
    for (const auto& c : cases) {
        QStringList want;
        for (const QString& l : c.Lines) want << U(l.toUtf8().constData());
        EXPECT_EQ(WrapText(canvas, U(c.Text), c.Width), want) << c.Text << " " << c.Width;
    }
}

// Short entries such as {"AB"} leave both flags false.
struct TItemSpec {
    const char* Caption;
    bool Icon = false;
    bool IconAfterText = false;
};

struct TLayoutCase {
    const char* Name;
    int Width, Height;
    const char* Title;
    bool Horizontal, RightAligned;
    std::vector<TItemSpec> Items;
    // Compared by index and may be shorter than Items; entries without an expectation are not
    // checked.
    std::vector<TRectI> HitRects;
    // The complete list in drawing order, so an extra icon fails the case too.
    std::vector<TRectI> Icons;
};

// Sub-items at 9 points (9 x 18 per character), 11 in a horizontal list; title 12 (12 x 24).
// A bordered 200 x 100 cell has the content rectangle (16, 8, 192, 92) once the picture gap is
// taken.
TEST(FlowCellPaintTest, SubItemLayout) {
    // Vertical rows: "AB" is 2 x 9 = 18 wide and 18 high, so it fills 16..34 by 8..26, and the
    // next row starts one pixel lower at 27. An icon in front takes 16 pixels plus a gap of 4,
    // which moves the text to 36. Right aligned, the text starts at 192 - 18 = 174. Under the
    // title, the horizontal row starts at 8 + 15 + 24 + 4 = 51, and its second item at 38 + 4 =
    // 42.
    const TLayoutCase cases[] = {
        {"vertical",
         200,
         100,
         "",
         false,
         false,
         {{"AB"}, {"CD"}},
         {{16, 8, 34, 26}, {16, 27, 34, 45}},
         {}},
        {"vertical icons",
         200,
         100,
         "",
         false,
         false,
         {{"AB", true}, {"CD", true}},
         {{36, 8, 54, 26}, {36, 27, 54, 45}},
         {{16, 8, 32, 26}, {16, 27, 32, 45}}},
        {"right aligned",
         200,
         100,
         "",
         false,
         true,
         {{"AB"}, {"CD"}},
         {{174, 8, 192, 26}, {174, 27, 192, 45}},
         {}},
        {"icon after text",
         200,
         100,
         "",
         false,
         false,
         {{"AB", true, true}, {"CD"}},
         {{16, 8, 34, 26}, {16, 27, 34, 45}},
         {{38, 8, 54, 26}}},
        // The title is centred: H = 24 + 22 + 8, inset 15 from 84.
        {"horizontal under a title",
         200,
         100,
         "T",
         true,
         false,
         {{"AB"}, {"CD"}},
         {{16, 51, 38, 73}, {42, 51, 64, 73}},
         {}},
        // Inline: flush right, the hit area reaching the right edge, the icon at the left.
        {"inline",
         200,
         100,
         "",
         true,
         false,
         {{"AB", true}},
         {{170, 8, 192, 30}},
         {{16, 8, 32, 30}}},
        // Content bottom 64: the third icon would end exactly there.
        {"no room for the third",
         200,
         72,
         "",
         false,
         false,
         {{"AB", true}, {"CD", true}, {"EF", true}, {"GH"}},
         {{36, 8, 54, 26}, {36, 27, 54, 45}, {}, {5, 5, 6, 6}},
         {{16, 8, 32, 26}, {16, 27, 32, 45}}},
        {"room for the third",
         200,
         73,
         "",
         false,
         false,
         {{"AB", true}, {"CD", true}, {"EF", true}},
         {{36, 8, 54, 26}, {36, 27, 54, 45}, {36, 46, 54, 64}},
         {{16, 8, 32, 26}, {16, 27, 32, 45}, {16, 46, 32, 64}}},
    };
    for (const TLayoutCase& c : cases) {
        SCOPED_TRACE(c.Name);
        rtl::Ref<IFlowCell> cell = rtl::MakeRef<TFlowCell>();
        cell->SetTitle(U(c.Title));
        cell->GetSubList()->SetHorizontal(c.Horizontal);
        cell->GetSubList()->SetRightAligned(c.RightAligned);
        std::vector<TRectI> icons;
        for (const TItemSpec& s : c.Items) {
            rtl::Ref<ISubElement> item = rtl::MakeRef<TSubElement>();
            item->SetCaption(U(s.Caption));
            item->SetIconAfterText(s.IconAfterText);
            // Left from an earlier paint: a row without room must empty it, the rows after it
            // keep it.
            item->SetHitRect({5, 5, 6, 6});
            // Having a handler is what reserves room for an icon; the icon index stays 0 in these
            // cases.
            if (s.Icon)
                item->SetOnDrawIcon(
                    [&icons](QPainter&, uint8_t, TRectI& r) { icons.push_back(r); });
            cell->GetSubList()->Add(item);
        }
        TRecordingCanvas canvas;
        // Painting writes the hit rectangles into the sub-items, so they are read only afterwards.
        PaintFlowCell(*cell, canvas, {0, 0, c.Width, c.Height}, {});
        for (size_t i = 0; i < c.HitRects.size(); ++i)
            EXPECT_EQ(cell->GetSubList()->GetItem(int(i))->GetHitRect(), c.HitRects[i]) << i;
        EXPECT_EQ(icons, c.Icons);
    }
}

// A cell with default settings, no title and a single sub-item, which makes the sub-item's text
// the only one recorded.
rtl::Ref<IFlowCell> OneLineCell(const char* caption) {
    rtl::Ref<IFlowCell> cell = rtl::MakeRef<TFlowCell>();
    rtl::Ref<ISubElement> item = rtl::MakeRef<TSubElement>();
    item->SetCaption(U(caption));
    cell->GetSubList()->Add(item);
    return cell;
}

// The frame lies 4 pixels inside the control, so 200 x 100 gives (4, 4, 196, 96). Hovering changes
// its colour and not the position of the content.
TEST(FlowCellPaintTest, FrameAndMargins) {
    const struct {
        bool Bordered, Hovered;
        std::vector<std::pair<TRectI, TColor>> Frames;
        int X, Y;
    } cases[] = {
        {true, false, {{{4, 4, 196, 96}, 0xF8F7F6}}, 16, 8},
        {true, true, {{{4, 4, 196, 96}, 0xF48542}}, 16, 8},
        // No frame; the content starts 4 pixels higher, the left margin stays.
        {false, true, {}, 16, 4},
    };
    for (const auto& c : cases) {
        rtl::Ref<IFlowCell> cell = OneLineCell("AB");
        cell->SetBordered(c.Bordered);
        TRecordingCanvas canvas;
        PaintFlowCell(*cell, canvas, {0, 0, 200, 100}, {c.Hovered, false});
        EXPECT_EQ(canvas.Frames, c.Frames);
        // Stops the test here if nothing was drawn, because the next lines index the first text.
        ASSERT_EQ(canvas.Texts.size(), 1u);
        EXPECT_EQ(canvas.Texts[0].X, c.X);
        EXPECT_EQ(canvas.Texts[0].Y, c.Y);
        EXPECT_EQ(canvas.Texts[0].Font.Name, U("微软雅黑"));
    }
}

// With a height of 72, bordered content ends at 64 and the third row spans 46..64, which is
// refused because it touches the end. Unbordered, the third row spans 42..60 and the content ends
// at 68, so it fits.
TEST(FlowCellPaintTest, UnborderedContentReachesLower) {
    // Bordered, the third icon would end at 64 where the content ends; unbordered the rows start
    // 4 pixels higher and the content ends 4 lower.
    for (bool bordered : {true, false}) {
        rtl::Ref<IFlowCell> cell = rtl::MakeRef<TFlowCell>();
        cell->SetBordered(bordered);
        int drawn = 0;
        for (const char* c : {"AB", "CD", "EF"}) {
            rtl::Ref<ISubElement> item = rtl::MakeRef<TSubElement>();
            item->SetCaption(U(c));
            // Icons are counted instead of texts, since the check for room shows in whether the
            // handler is called.
            item->SetOnDrawIcon([&drawn](QPainter&, uint8_t, TRectI&) { ++drawn; });
            cell->GetSubList()->Add(item);
        }
        TRecordingCanvas canvas;
        PaintFlowCell(*cell, canvas, {0, 0, 200, 72}, {});
        EXPECT_EQ(drawn, bordered ? 2 : 3) << bordered;
    }
}

TEST(FlowCellPaintTest, CellPictureTakesItsFinalWidth) {
    // The text starts at 8 + the picture's final width + 8: 64 when the handler leaves the 48
    // pixels alone, 46 for a width of 30, and 16 for a width of 0.
    const struct {
        int NewWidth;  // -1: the event leaves the rectangle
        int TextX;
    } cases[] = {{-1, 8 + 48 + 8}, {30, 8 + 30 + 8}, {0, 16}};
    for (const auto& c : cases) {
        rtl::Ref<IFlowCell> cell = OneLineCell("AB");
        cell->SetIconKey(U("rsxx"));
        QString key;
        TRectI given;
        cell->SetOnDrawIcon([&, c](QPainter&, const QString& k, TRectI& r) {
            key = k;
            // Copied before the handler narrows the rectangle, so the check below sees what the
            // painter offered.
            given = r;
            if (c.NewWidth >= 0) r.Right = r.Left + c.NewWidth;
        });
        TRecordingCanvas canvas;
        PaintFlowCell(*cell, canvas, {0, 0, 200, 100}, {});
        EXPECT_EQ(key, U("rsxx"));
        EXPECT_EQ(given, (TRectI{8, 8, 56, 92}));
        ASSERT_EQ(canvas.Texts.size(), 1u);
        EXPECT_EQ(canvas.Texts[0].X, c.TextX);
    }
}

TEST(FlowCellPaintTest, NothingLeftOfTheContentEndsPainting) {
    // Content 8..16 wide 8: the 8-pixel gap leaves nothing.
    rtl::Ref<IFlowCell> cell = OneLineCell("AB");
    cell->SetTitle(U("T"));
    TRecordingCanvas canvas;
    // At a width of 24 the content runs from 8 to 16, and the 8-pixel gap uses it up. The frame is
    // already drawn by then, but neither the title nor the sub-item follows.
    PaintFlowCell(*cell, canvas, {0, 0, 24, 100}, {});
    EXPECT_TRUE(canvas.Texts.empty());
    EXPECT_EQ(canvas.Frames.size(), 1u);
}

TEST(FlowCellPaintTest, FontSizes) {
    // A horizontal list draws at 11 whatever the item asks for, shown with 14 and with 9. In a
    // vertical list the item's 14 is kept in a narrow parent and becomes 10 in a wide one. Kind 1
    // underlines, kind 2 is bold, and 0 and 3 are plain.
    const struct {
        bool Horizontal, Wide;
        uint8_t FontSize, Kind;
        int Size;
        bool Underline, Bold;
    } cases[] = {
        {false, false, 14, 0, 14, false, false},
        {false, true, 14, 1, 10, true, false},
        {true, false, 14, 2, 11, false, true},
        {true, true, 9, 3, 11, false, false},
    };
    for (const auto& c : cases) {
        rtl::Ref<IFlowCell> cell = OneLineCell("AB");
        cell->SetTitle(U("T"));
        cell->SetTitleColor(0x0000FF);
        cell->GetSubList()->SetHorizontal(c.Horizontal);
        rtl::Ref<ISubElement> item = cell->GetSubList()->GetItem(0);
        item->SetFontSize(c.FontSize);
        item->SetFontStyleKind(c.Kind);
        item->SetColor(0x00FF00);
        TRecordingCanvas canvas;
        PaintFlowCell(*cell, canvas, {0, 0, 300, 120}, {false, c.Wide});
        ASSERT_EQ(canvas.Texts.size(), 2u);
        // The title is drawn before the sub-items, so it is the first text recorded.
        const TCellFont& title = canvas.Texts[0].Font;
        EXPECT_EQ(title.Size, 12);
        // The cell's own title colour is used only in the admin-view build; the other build paints
        // titles in 0x333333 regardless.
        EXPECT_EQ(title.Color, AdminViewBuild ? 0x0000FFu : 0x333333u);
        const TCellFont& sub = canvas.Texts[1].Font;
        EXPECT_EQ(sub.Size, c.Size);
        EXPECT_EQ(sub.Color, 0x00FF00u);
        EXPECT_EQ(sub.Underline, c.Underline);
        EXPECT_EQ(sub.Bold, c.Bold);
    }
}

TEST(FlowCellPaintTest, TitleIsCentredWithItsSubItems) {
    // Vertical list of two one-line captions plus a hidden one: H = 24 + 18 + 18 + 2 x 4 + 8 =
    // 76 in 84: inset 4. The hidden one is not drawn but counts in the gaps.
    rtl::Ref<IFlowCell> cell = rtl::MakeRef<TFlowCell>();
    cell->SetTitle(U("T"));
    for (const char* c : {"AB", "CD", "EF"}) {
        rtl::Ref<ISubElement> item = rtl::MakeRef<TSubElement>();
        item->SetCaption(U(c));
        // Hides the middle item, so that the gap it still counts for shows in the title's
        // position.
        item->SetVisible(QString(c) != "CD");
        cell->GetSubList()->Add(item);
    }
    TRecordingCanvas canvas;
    PaintFlowCell(*cell, canvas, {0, 0, 200, 100}, {});
    ASSERT_EQ(canvas.Texts.size(), 3u);
    // The content starts at 8 and the inset is (84 - 76) / 2 = 4, which puts the title at 12.
    EXPECT_EQ(canvas.Texts[0].Y, 12);
    EXPECT_EQ(canvas.Texts[1].Y, 12 + 24 + 4);
    EXPECT_EQ(canvas.Texts[1].Text, U("AB"));
    // The second visible row follows the first directly, with the usual one-pixel gap; the hidden
    // row takes no place of its own.
    EXPECT_EQ(canvas.Texts[2].Y, 40 + 18 + 1);
    EXPECT_EQ(canvas.Texts[2].Text, U("EF"));
}

TEST(FlowCellPaintTest, HoverTracksTheGrownHitRect) {
    rtl::Ref<IFlowCell> cell = rtl::MakeRef<TFlowCell>();
    rtl::Ref<ISubElement> framed = rtl::MakeRef<TSubElement>();
    // Hit rectangles exclude their right and bottom edges. Grown by one pixel, 10..20 becomes
    // 9..21, so 9 and 20 are inside and 21 is outside.
    framed->SetHitRect({10, 10, 20, 20});
    rtl::Ref<ISubElement> plain = rtl::MakeRef<TSubElement>();
    plain->SetHitRect({30, 10, 40, 20});
    plain->SetHoverFrame(false);
    cell->GetSubList()->Add(framed);
    cell->GetSubList()->Add(plain);
    // The steps share one cell and must stay in order: Changed is true only where the hot state
    // differs from the step before. The last point lies on the item without a hover frame, which
    // neither turns hot nor counts as over.
    const struct {
        QPoint Pt;
        bool Changed, Over, Hot;
    } steps[] = {
        {{5, 5}, false, false, false},  {{9, 9}, true, true, true},  // the grown pixel
        {{15, 15}, false, true, true},  {{20, 20}, false, true, true},
        {{21, 15}, true, false, false}, {{35, 15}, false, false, false},
    };
    for (const auto& s : steps) {
        // Starts as true so that a call which fails to write false is noticed.
        bool over = true;
        EXPECT_EQ(TrackSubItemHover(*cell, s.Pt, &over), s.Changed) << s.Pt.x();
        EXPECT_EQ(over, s.Over) << s.Pt.x();
        EXPECT_EQ(framed->GetHot(), s.Hot) << s.Pt.x();
        EXPECT_FALSE(plain->GetHot());
    }
    // The steps above end with nothing hot, so the state is set by hand. The first clear reports a
    // change and the second, with nothing left to clear, does not.
    framed->SetHot(true);
    EXPECT_TRUE(ClearSubItemHover(*cell));
    EXPECT_FALSE(framed->GetHot());
    EXPECT_FALSE(ClearSubItemHover(*cell));
}

TEST(FlowCellPaintTest, HotFrameDrawnAroundHotItemsOnly) {
    rtl::Ref<IFlowCell> cell = OneLineCell("AB");
    rtl::Ref<ISubElement> item = cell->GetSubList()->GetItem(0);
    // Each paint gets a canvas of its own, so the recordings do not mix.
    TRecordingCanvas cold;
    PaintFlowCell(*cell, cold, {0, 0, 200, 100}, {});
    EXPECT_TRUE(cold.Focus.empty());
    item->SetHot(true);
    TRecordingCanvas hot;
    PaintFlowCell(*cell, hot, {0, 0, 200, 100}, {});
    // The text's hit rectangle (16, 8, 34, 26) grown by one pixel on each side.
    EXPECT_EQ(hot.Focus, (std::vector<TRectI>{{15, 7, 35, 27}}));
    // The item is still hot here; switching off its hover frame alone must suppress the drawing.
    item->SetHoverFrame(false);
    TRecordingCanvas off;
    PaintFlowCell(*cell, off, {0, 0, 200, 100}, {});
    EXPECT_TRUE(off.Focus.empty());
}

// The two rectangles overlap from 20 to 30, so x = 25 lies in both and goes to the item added
// first. Clicks use the exact rectangle: x = 40 misses here, although the hover test's extra pixel
// would take it in.
TEST(FlowCellPaintTest, FirstHitItemTakesTheClick) {
    rtl::Ref<IFlowCell> cell = rtl::MakeRef<TFlowCell>();
    rtl::Ref<ISubElement> a = rtl::MakeRef<TSubElement>();
    a->SetHitRect({10, 10, 30, 20});
    rtl::Ref<ISubElement> b = rtl::MakeRef<TSubElement>();
    b->SetHitRect({20, 10, 40, 20});
    cell->GetSubList()->Add(a);
    cell->GetSubList()->Add(b);
    EXPECT_EQ(SubItemAt(*cell, {25, 15}), a);
    EXPECT_EQ(SubItemAt(*cell, {35, 15}), b);
    EXPECT_FALSE(SubItemAt(*cell, {40, 15}));  // right edge is outside
    EXPECT_FALSE(SubItemAt(*cell, {5, 5}));
    // A cell may have no list at all, and the lookup must then answer null.
    cell->SetSubList(nullptr);
    EXPECT_FALSE(SubItemAt(*cell, {25, 15}));
}

}  // namespace
}  // namespace shellview::home
