// The balloon hints (line layout, outline, placement, configuration, the switch), the host balloon
// wrapper, the marked-up label and the certificate-vendor tip.
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QTest>

#include "rtl/Text.h"
#include "shellview/forms/BalloonPopup.h"
#include "shellview/forms/JSTip.h"
#include "shellview/forms/KTDKDJHint.h"
#include "shellview/forms/UlvLabel.h"
#include "shellview/forms/tests/FakeHost.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::forms {
namespace {

// "中" 14 wide and 20 high; an 8-bit text 7 pixels a byte.
constexpr int ZW = 14, ZH = 20, Step = 22;
// Replaces real font measuring by fixed numbers, so the expected sizes are plain arithmetic and do
// not depend on installed fonts: 53 bytes give 53 * 7 = 371.
THintMetrics Measure(const std::string& gbk) {
    return MeasureHint(gbk, ZW, ZH, [](std::string_view s) { return int(s.size()) * 7; });
}
// The layout counts GBK bytes, two for each Chinese character, so a full line of 54 bytes holds 27
// of them.
std::string Gbk(const char* utf8) { return rtl::ToGbk(utf8); }

TEST(DrawHintTest, Layout) {
    struct Case {
        const char* name;
        std::string gbk;
        std::vector<std::string> lines;
        int width, height;
    };
    const std::string ascii53(53, 'x'), ascii60(60, 'y');
    // Thirty characters are 60 bytes; the cut at byte 54 falls between two characters, leaving 27
    // and 3.
    const std::string zh30 = Gbk("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十");
    // Three widths occur. A text below 54 bytes without a line feed keeps its own width and the
    // plain height of 20. From 54 bytes on the width is 27 * 14 + 7 = 385, and a text with a line
    // feed gets 27 * 14 = 378; both count 22 for each line. A double-byte character that would
    // straddle byte 54 goes to the next line whole, leaving 53 bytes on the first.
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
        EXPECT_EQ(m.LineStep, Step) << c.name;
    }
}

// Both directions share a body of 94 by 47 and an arrow 16 wide and 9 high; only the vertical
// position changes. With the arrow on top the body starts at 11 to make room for it, otherwise at
// 0.
TEST(DrawFrameTest, ArrowOnTopOrBottom) {
    const QRect frame(0, 0, 100, 60);
    const TBalloonShape up = BalloonShape(frame, ArrowUp);
    EXPECT_EQ(up.Body, QRect(2, 11, 94, 47));
    EXPECT_EQ(up.Arrow, QPolygon({QPoint(41, 11), QPoint(49, 2), QPoint(57, 11)}));
    const TBalloonShape down = BalloonShape(frame, ArrowDown);
    EXPECT_EQ(down.Body, QRect(2, 0, 94, 47));
    EXPECT_EQ(down.Arrow, QPolygon({QPoint(41, 47), QPoint(49, 56), QPoint(57, 47)}));
}

TEST(DrawFrameTest, PlacementFlipsAboveNearTheDesktopBottom) {
    const QRect desktop(0, 0, 1024, 768);
    const THintPlacement below = PlaceHint(QPoint(500, 300), QSize(200, 80), desktop);
    // The window is centred on the point: 500 - 200 / 2 = 400. Its top edge lies on the point
    // itself.
    EXPECT_EQ(below.Window, QRect(400, 300, 200, 80));
    EXPECT_EQ(below.ArrowStyle, ArrowUp);
    EXPECT_EQ(below.TextTop, 24);
    // Just fits: still below.
    EXPECT_EQ(PlaceHint(QPoint(500, 688), QSize(200, 80), desktop).ArrowStyle, ArrowUp);
    const THintPlacement above = PlaceHint(QPoint(500, 700), QSize(200, 80), desktop);
    // Below, the balloon would end at 780 and leave the desktop, so it moves above the point with
    // a gap of 15, starting at 605.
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
    // The texts set here yield no number. The fall-back values, 60000 and 500, differ from the
    // initial 600000 and 100, so the checks can tell the two apart.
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
    // A fixed desktop makes the placement independent of the screen the test runs on. With the
    // point at 580 of 600 there is no room below.
    hint->Desktop = [] { return QRect(0, 0, 800, 600); };
    hint->ActivateHint(QPoint(400, 580), QStringLiteral("本月尚未申报，请在15日前完成申报。"));
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->Frame().ArrowStyle, ArrowDown);
    EXPECT_EQ(hint->TextTop(), 15);
    const THintMetrics& m = hint->Text().Metrics();
    // The 39 extra pixels in height are the two text offsets together: 24 on the arrow's side and
    // 15 on the other.
    EXPECT_EQ(hint->Bitmap().size(), QSize(m.Width + 30, m.Height + 39));
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge, 565.
    EXPECT_EQ(hint->geometry().bottom() + 1, 580 - 15);
    EXPECT_EQ(hint->Frame().BorderColor, QColor(227, 228, 232));

    // A widget's tool tip becomes the balloon.
    QWidget w;
    w.setToolTip(QStringLiteral("纳税人识别号"));
    w.show();
    // The last point is the screen position; the balloon's top edge must land on its y value of
    // 200.
    QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), QPoint(300, 200));
    QCoreApplication::sendEvent(&w, &tip);
    EXPECT_EQ(hint->Frame().ArrowStyle, ArrowUp);
    EXPECT_EQ(hint->geometry().top(), 200);

    // From here on ApplicationHint returns null, so the pointer fetched above is not used again.
    UseCustomHint(false);
    EXPECT_FALSE(CustomHintOn());
    EXPECT_EQ(ApplicationHint(), nullptr);
}

TEST(CustomHintTest, TaxManagementColours) {
    // The mode is global and outlives the objects made under it, so the test has to switch it off
    // at the end or later tests would see these colours.
    SetHintTaxManagementMode(true);
    TDrawFrame frame;
    EXPECT_EQ(frame.BorderColor, QColor(195, 209, 176));
    EXPECT_EQ(frame.FillColor, QColor(224, 242, 202));
    {
        // Created while the mode is on. The hint's frame ends up with other colours than the bare
        // TDrawFrame above, so both are checked.
        TCustomHint hint;
        hint.Desktop = [] { return QRect(0, 0, 800, 600); };
        hint.ActivateHint(QPoint(100, 100), QStringLiteral("提示"));
        EXPECT_EQ(hint.Frame().BorderColor, QColor(193, 210, 168));
        EXPECT_EQ(hint.Frame().FillColor, QColor(Qt::white));
        EXPECT_EQ(hint.Text().Font.pixelSize(), 19);
    }
    SetHintTaxManagementMode(false);
    EXPECT_EQ(TDrawFrame().FillColor, QColor(231, 244, 251));
}

TEST(BalloonPopupTest, PassesTheTextToTheHost) {
    testhost::TFakeHost host;
    TBalloonPopup popup;
    EXPECT_EQ(popup.Kind, 0);
    EXPECT_EQ(popup.Flag, 1);
    EXPECT_EQ(popup.DisplayTime, 5000);
    // Showing a text this way changes Kind from 0 to 2.
    popup.ShowText("证件号码长度不正确", 120, 80);
    EXPECT_EQ(popup.Kind, 2);
    popup.Popup("请重新输入", "提示", 1, 2);
    popup.Hide();
    // The host receives a single string: a title, if given, comes first and is followed by a line
    // feed and the text.
    EXPECT_EQ(host.Balloons, (std::vector<std::string>{"证件号码长度不正确", "提示\n请重新输入"}));
    EXPECT_EQ(host.BalloonCloses, 1);
}

// --- the label

TEST(UlvLabelTest, MarkupColours) {
    struct Case {
        const char* text;
        bool ok;
        QColor color;
    };
    // Names are read without regard to case, and # needs six hex digits in red, green, blue order.
    // The $ and decimal forms keep red in the lowest byte: $00FF8000 splits into blue FF, green
    // 80, red 00, which is (0, 128, 255), and 65280 is hex FF00, pure green. A plain word such as
    // abc is accepted and gives black.
    const Case cases[] = {
        {"clRed", true, QColor(255, 0, 0)},
        {"CLBLUE", true, QColor(0, 0, 255)},
        {"clNoSuch", false, {}},
        {"#FF8000", true, QColor(255, 128, 0)},
        {"#12", false, {}},
        {"#GG0000", false, {}},
        {"$000000FF", true, QColor(255, 0, 0)},
        {"$00FF8000", true, QColor(0, 128, 255)},
        {"$FF", false, {}},
        {"255", true, QColor(255, 0, 0)},
        {"65280", true, QColor(0, 255, 0)},
        {"abc", true, QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        // Starts as true, so a refused text passes only if the function really sets the flag to
        // false.
        bool ok = true;
        const QColor got = ReadMarkupColor(QString::fromUtf8(c.text), ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok) EXPECT_EQ(got, c.color) << c.text;
    }
}

// Writes each character with its line number and the letters b, i and u for its style, so one
// string describes a whole parse: a bold 粗 on the first line becomes "粗0b ".
std::string Styles(const std::vector<TMarkupChar>& chars) {
    std::string out;
    for (const TMarkupChar& c : chars) {
        out += QString(c.Char).toStdString();
        out += std::to_string(c.Line);
        if (c.Font.bold()) out += 'b';
        if (c.Font.italic()) out += 'i';
        if (c.Font.underline()) out += 'u';
        out += ' ';
    }
    return out;
}

TEST(UlvLabelTest, MarkupTags) {
    QFont base("微软雅黑");
    base.setPointSize(9);
    const QColor black(0, 0, 0);
    struct Case {
        const char* caption;
        const char* styles;
    };
    const Case cases[] = {
        {"<B>粗体</B><BR>正常", "粗0b 体0b 正1 常1 "},
        {"<i>斜</I><U>线</u>", "斜0i 线0u "},
        {"a\r\nb", "a0 b0 "},
        {"ab<c", "a0 b0 "},
        {"<BR><BR>x", "x2 "},
        {"<X>y</X>", "y0 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Styles(ParseMarkup(QString::fromUtf8(c.caption), base, black)), c.styles)
            << c.caption;

    // The closing tag brings back the base size of 9; a size that is not a number leaves the
    // current one in place.
    const auto sized = ParseMarkup("<FS=14>大</FS>小<FS=abc>同", base, black);
    ASSERT_EQ(sized.size(), 3u);
    EXPECT_EQ(sized[0].Font.pointSize(), 14);
    EXPECT_EQ(sized[1].Font.pointSize(), 9);
    EXPECT_EQ(sized[2].Font.pointSize(), 9);
    const auto named = ParseMarkup("<FF=宋体>宋</FF>雅", base, black);
    EXPECT_EQ(named[0].Font.family(), "宋体");
    EXPECT_EQ(named[1].Font.family(), "微软雅黑");
    const auto coloured =
        ParseMarkup("<FC=#FF0000>红</FC><FC=clNoSuch>黑<COLOR=$0000FF00>底</COLOR>无", base, black);
    ASSERT_EQ(coloured.size(), 4u);
    EXPECT_EQ(coloured[0].Color, QColor(255, 0, 0));
    EXPECT_EQ(coloured[1].Color, black);  // unreadable: unchanged
    // The background is kept apart from the text colour and becomes invalid again after the
    // closing tag, meaning none.
    EXPECT_EQ(coloured[2].Background, QColor(0, 255, 0));
    EXPECT_FALSE(coloured[3].Background.isValid());
}

TEST(UlvLabelTest, MarkAndLinkFont) {
    TUlvLabel label(QStringLiteral("纳税人名称"));
    EXPECT_EQ(label.TextLeft(), 0);
    label.SetMarked(true);
    EXPECT_EQ(label.TextLeft(), 9);
    label.SetMarkPadding(4);
    EXPECT_EQ(label.TextLeft(), 5);
    EXPECT_EQ(label.MarkColor(), QColor(255, 121, 32));
    // The label stands in no layout, so it has to be given its size before it is drawn.
    label.resize(label.sizeHint());
    // The mark is drawn before the text in its colour.
    label.show();
    const QImage shot = label.grab().toImage();
    bool markSeen = false;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < 6; ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Accepts shades around (255, 121, 32), since smoothed edges blend the mark's colour.
            // White fails on its blue value and dark text on its red one.
            markSeen |= c.alpha() > 128 && c.red() > 200 && c.green() > 60 && c.blue() < 120;
        }
    EXPECT_TRUE(markSeen);

    QFont link = label.font();
    link.setUnderline(true);
    label.SetLinkFont(link);
    label.SetIsLink(true);
    // Sent directly, so the result does not depend on where the real pointer is. The link font
    // applies only while the label is hovered.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(&label, &enter);
    EXPECT_TRUE(label.Hover());
    EXPECT_TRUE(label.TextFont().underline());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&label, &leave);
    EXPECT_FALSE(label.TextFont().underline());
}

// --- the certificate-vendor tip

class TAccept : public viewlib::IModalRunner {
public:
    // Registers itself as the runner for modal dialogs and removes itself on destruction, so just
    // the dialogs run during its lifetime are answered here.
    TAccept() { viewlib::SetModalRunner(this); }
    ~TAccept() { viewlib::SetModalRunner(nullptr); }
    int Exec(QDialog& d) override {
        ++Runs;
        // The cast is unchecked: each dialog run under this runner has to derive from
        // Tfrm_DlgBase.
        Title = static_cast<viewlib::Tfrm_DlgBase&>(d).lblSysTitle->text();
        return QDialog::Accepted;
    }
    int Runs = 0;
    QString Title;
};

TEST(JSTipTest, LinkOkAndShowJSTip) {
    testhost::TFakeHost host;
    Tfrm_JSTip tip;
    QString opened;
    // Catches the address, so the click does not open a browser.
    tip.OpenUrl = [&](const QString& url) { opened = url; };
    tip.show();
    QTest::mouseClick(tip.Label4, Qt::LeftButton);
    EXPECT_EQ(opened, QString::fromUtf8(JSTipVendorUrl));
    EXPECT_EQ(tip.Label4->text(), "CA官网");
    QTest::mouseClick(tip.btnSave, Qt::LeftButton);
    EXPECT_EQ(tip.result(), QDialog::Accepted);

    // Created after the first tip, which was shown without a modal run, so the count covers
    // ShowJSTip alone.
    TAccept runner;
    // The result is false even though the runner answers Accepted.
    EXPECT_FALSE(ShowJSTip());
    EXPECT_EQ(runner.Runs, 1);
    EXPECT_EQ(runner.Title, "提示");
}

}  // namespace
}  // namespace shellview::forms
