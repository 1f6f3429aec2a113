// The balloon hints: line layout, outline, placement, configuration and the switch.
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QTest>

#include "rtl/Text.h"
#include "viewlib/views/KTDKDJHint.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::forms {
namespace {

// "中" 14 wide and 20 high; an 8-bit text 7 pixels a byte.
constexpr int ZW = 14, ZH = 20, Step = 22;
// Replaces the font by fixed numbers: seven pixels a byte make a two-byte Chinese character 14
// wide, the same as ZW, so the expected sizes do not depend on installed fonts.
THintMetrics Measure(const std::string& gbk) {
    return MeasureHint(gbk, ZW, ZH, [](std::string_view s) { return int(s.size()) * 7; });
}
// Line limits count GBK bytes while the source texts are UTF-8, in which a Chinese character takes
// three bytes; without the conversion the cuts would fall elsewhere.
std::string Gbk(const char* utf8) { return rtl::ToGbk(utf8); }

TEST(DrawHintTest, Layout) {
    struct Case {
        const char* name;
        std::string gbk;
        std::vector<std::string> lines;
        int width, height;
    };
    // The limit is 54 bytes. A text of 53 keeps its own width, 53 * 7 = 371, and height 20. One of
    // 60 splits into 54 and 6, takes the wide measure 27 * 14 + 7 = 385 and is 2 * 22 = 44 high.
    // With a line feed the width is 27 * 14 = 378.
    const std::string ascii53(53, 'x'), ascii60(60, 'y');
    // Thirty characters are 60 bytes, so the first line takes 27 of them.
    const std::string zh30 = Gbk("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十");
    const Case cases[] = {
        {"53 bytes: one line at its own width", ascii53, {ascii53}, 53 * 7, ZH},
        {"60 bytes: two lines 27.5 wide",
         ascii60,
         {std::string(54, 'y'), "yyyyyy"},
         27 * ZW + 7,
         2 * Step},
        {"54 bytes: one line, the wide measure",
         std::string(54, 'z'),
         {std::string(54, 'z')},
         27 * ZW + 7,
         Step},
        {"a character across byte 54 moves whole",
         std::string(53, 'a') + Gbk("中文"),
         {std::string(53, 'a'), Gbk("中文")},
         27 * ZW + 7,
         2 * Step},
        {"30 Chinese characters: 27 and 3",
         zh30,
         {zh30.substr(0, 54), zh30.substr(54)},
         27 * ZW + 7,
         2 * Step},
        {"a line feed breaks",
         Gbk("第一行\n第二行"),
         {Gbk("第一行"), Gbk("第二行")},
         27 * ZW,
         2 * Step},
        {"a line feed first", "\nBC", {"", "BC"}, 27 * ZW, 2 * Step},
        {"CR-LF breaks once", "ab\r\ncd", {"ab", "cd"}, 27 * ZW, 2 * Step},
        {"CA stays whole", Gbk("请插入CA证书"), {Gbk("请插入CA证书")}, 12 * 7, ZH},
        {"ABC is one line", "ABC", {"ABC"}, 21, ZH},
        {"a long line after a line feed is cut too",
         "t\n" + ascii60,
         {"t", std::string(54, 'y'), "yyyyyy"},
         27 * ZW,
         3 * Step},
    };
    for (const Case& c : cases) {
        const THintMetrics m = Measure(c.gbk);
        EXPECT_EQ(m.Lines, c.lines) << c.name;
        EXPECT_EQ(m.Width, c.width) << c.name;
        EXPECT_EQ(m.Height, c.height) << c.name;
        // The step is 22 even for a single line whose height is only 20.
        EXPECT_EQ(m.LineStep, Step) << c.name;
    }
}

TEST(DrawFrameTest, ArrowOnTopOrBottom) {
    const QRect frame(0, 0, 100, 60);
    // The arrow is centred on x 49, reaches 8 to each side and is 9 high, from its base on the
    // body's top edge at 11 to the tip at 2.
    const TBalloonShape up = BalloonShape(frame, ArrowUp);
    EXPECT_EQ(up.Body, QRect(2, 11, 94, 47));
    EXPECT_EQ(up.Arrow, QPolygon({QPoint(41, 11), QPoint(49, 2), QPoint(57, 11)}));
    const TBalloonShape down = BalloonShape(frame, ArrowDown);
    // Mirrored: the body starts at 0, the arrow's base lies at 47 and its tip at 56.
    EXPECT_EQ(down.Body, QRect(2, 0, 94, 47));
    EXPECT_EQ(down.Arrow, QPolygon({QPoint(41, 47), QPoint(49, 56), QPoint(57, 47)}));
}

TEST(DrawFrameTest, PlacementFlipsAboveNearTheDesktopBottom) {
    const QRect desktop(0, 0, 1024, 768);
    // The window is centred on the point, 500 - 200 / 2 = 400, and its top lies on the point
    // itself.
    const THintPlacement below = PlaceHint(QPoint(500, 300), QSize(200, 80), desktop);
    EXPECT_EQ(below.Window, QRect(400, 300, 200, 80));
    EXPECT_EQ(below.ArrowStyle, ArrowUp);
    EXPECT_EQ(below.TextTop, 24);
    // Just fits: still below.
    EXPECT_EQ(PlaceHint(QPoint(500, 688), QSize(200, 80), desktop).ArrowStyle, ArrowUp);
    // 700 + 80 = 780 passes the desktop's 768, while 688 + 80 = 768 just above still fits. The
    // flipped window ends 15 above the point, so its top is 605.
    const THintPlacement above = PlaceHint(QPoint(500, 700), QSize(200, 80), desktop);
    EXPECT_EQ(above.Window, QRect(400, 700 - 15 - 80, 200, 80));
    EXPECT_EQ(above.ArrowStyle, ArrowDown);
    EXPECT_EQ(above.TextTop, 15);
}

TEST(HintConfigTest, PausesFromTheTextsWithFallBacks) {
    Tfrm_KTDKDJHint config;
    EXPECT_EQ(config.HintHidePause(), 600000);
    EXPECT_EQ(config.HintPause(), 100);
    EXPECT_EQ(ApplicationHintHidePause(), 600000);
    EXPECT_EQ(ApplicationHintPause(), 100);
    // A text that is not a number and an empty one both fall back, to 60000 and 500; these differ
    // from the 600000 and 100 that a new configuration starts with.
    config.edt_HHPause = "六十秒";
    config.edt_HintPause = "";
    EXPECT_EQ(config.HintHidePause(), 60000);
    EXPECT_EQ(config.HintPause(), 500);
}

TEST(CustomHintTest, BalloonAboveNearTheBottomAndTheSwitch) {
    UseCustomHint(true);
    ASSERT_TRUE(CustomHintOn());
    TCustomHint* hint = ApplicationHint();
    ASSERT_NE(hint, nullptr);
    // A fixed desktop makes the placement independent of the real screen. The window is at least
    // 39 high, so from 580 it would pass 600 and must flip.
    hint->Desktop = [] { return QRect(0, 0, 800, 600); };
    hint->ActivateHint(QPoint(400, 580), QStringLiteral("本月尚未申报，请在15日前完成申报。"));
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->Frame().ArrowStyle, ArrowDown);
    EXPECT_EQ(hint->TextTop(), 15);
    const THintMetrics& m = hint->Text().Metrics();
    EXPECT_EQ(hint->Bitmap().size(), QSize(m.Width + 30, m.Height + 39));
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge, 565.
    EXPECT_EQ(hint->geometry().bottom() + 1, 580 - 15);
    EXPECT_EQ(hint->Frame().BorderColor, QColor(227, 228, 232));

    // A widget's tool tip becomes the balloon.
    QWidget w;
    w.setToolTip(QStringLiteral("纳税人识别号"));
    w.show();
    // The first point is relative to the widget, the second is the screen position; the balloon's
    // top follows the second.
    QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), QPoint(300, 200));
    QCoreApplication::sendEvent(&w, &tip);
    EXPECT_EQ(hint->Frame().ArrowStyle, ArrowUp);
    EXPECT_EQ(hint->geometry().top(), 200);

    // ApplicationHint answers null from here on, so the pointer taken above must not be used any
    // more.
    UseCustomHint(false);
    EXPECT_FALSE(CustomHintOn());
    EXPECT_EQ(ApplicationHint(), nullptr);
}

TEST(CustomHintTest, TaxManagementColours) {
    // The mode is shared by the whole process and is set before the objects below are built.
    SetHintTaxManagementMode(true);
    TDrawFrame frame;
    EXPECT_EQ(frame.BorderColor, QColor(195, 209, 176));
    EXPECT_EQ(frame.FillColor, QColor(224, 242, 202));
    {
        // The balloon has its own border and a white fill in this mode, unlike the bare frame
        // above. The inner scope ends its life before the mode is switched back.
        TCustomHint hint;
        hint.Desktop = [] { return QRect(0, 0, 800, 600); };
        hint.ActivateHint(QPoint(100, 100), QStringLiteral("提示"));
        EXPECT_EQ(hint.Frame().BorderColor, QColor(193, 210, 168));
        EXPECT_EQ(hint.Frame().FillColor, QColor(Qt::white));
        EXPECT_EQ(hint.Text().Font.pixelSize(), 19);
    }
    // Restores the shared mode, so that tests running later see the usual colours.
    SetHintTaxManagementMode(false);
    EXPECT_EQ(TDrawFrame().FillColor, QColor(231, 244, 251));
}

}  // namespace
}  // namespace shellview::forms
