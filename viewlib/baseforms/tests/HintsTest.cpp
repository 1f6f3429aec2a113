// The host balloon wrapper, the marked-up label and the certificate-vendor tip (the balloon hint
// window itself is viewlib's).
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QTest>

#include "rtl/Text.h"
#include "viewlib/baseforms/BalloonPopup.h"
#include "viewlib/baseforms/JSTip.h"
#include "viewlib/baseforms/UlvLabel.h"
#include "viewlib/baseforms/tests/FakeHost.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::forms {
namespace {

TEST(BalloonPopupTest, PassesTheTextToTheHost) {
    // The fake host is made before the popup and records the calls made to it, which the checks at
    // the end read back.
    testhost::TFakeHost host;
    TBalloonPopup popup;
    EXPECT_EQ(popup.Kind, 0);
    EXPECT_EQ(popup.Flag, 1);
    EXPECT_EQ(popup.DisplayTime, 5000);
    popup.ShowText("证件号码长度不正确", 120, 80);
    // Showing a text changes Kind from its initial 0 to 2, so the field holds state and is not
    // just a setting of the caller.
    EXPECT_EQ(popup.Kind, 2);
    popup.Popup("请重新输入", "提示", 1, 2);
    popup.Hide();
    // Popup takes the message first and the title second, but the host gets the title, a line
    // break and then the message. ShowText hands over the text alone.
    EXPECT_EQ(host.Balloons, (std::vector<std::string>{"证件号码长度不正确", "提示\n请重新输入"}));
    // The second balloon is shown without closing the first, so the single close comes from Hide.
    EXPECT_EQ(host.BalloonCloses, 1);
}

// --- the label

TEST(UlvLabelTest, MarkupColours) {
    struct Case {
        const char* text;
        bool ok;
        QColor color;
    };
    // "#" reads red, green, blue, while "$" and plain decimals keep red in the lowest byte:
    // $00FF8000 has blue FF, green 80 and red 00, giving (0, 128, 255), and 65280 is FF00 in hex,
    // so pure green. Unknown "cl" names and short or non-hex "#" values fail, but "abc" without a
    // prefix counts as 0 and succeeds as black.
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
        // Starts as true so that a failing case has to clear it. The colour is compared only on
        // success.
        bool ok = true;
        const QColor got = ReadMarkupColor(QString::fromUtf8(c.text), ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok) EXPECT_EQ(got, c.color) << c.text;
    }
}

// Writes each character as itself, its line number from 0 and the letters b, i and u for the
// styles it has, then a space. A bold character on the first line thus ends in "0b".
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
    // Tag names ignore case, also between an opening and its closing tag. Line breaks in the
    // caption are dropped without starting a line, so only BR raises the number, and two in a row
    // leave an empty line. An unclosed "<" swallows the rest of the text; an unknown tag vanishes
    // but its content stays.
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

    // The closing tag returns to the base size of 9, and a size that is not a number leaves the
    // size in force.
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
    EXPECT_EQ(coloured[2].Background, QColor(0, 255, 0));
    // An invalid colour means that the character has no background; the closing tag brings that
    // back.
    EXPECT_FALSE(coloured[3].Background.isValid());
}

TEST(UlvLabelTest, MarkAndLinkFont) {
    TUlvLabel label(QStringLiteral("纳税人名称"));
    EXPECT_EQ(label.TextLeft(), 0);
    label.SetMarked(true);
    EXPECT_EQ(label.TextLeft(), 9);
    label.SetMarkPadding(4);
    // The start of the text is worked out from the padding, so it moves from 9 to 5 as soon as the
    // padding is set to 4.
    EXPECT_EQ(label.TextLeft(), 5);
    EXPECT_EQ(label.MarkColor(), QColor(255, 121, 32));
    label.resize(label.sizeHint());
    // The mark is drawn before the text in its colour.
    label.show();
    const QImage shot = label.grab().toImage();
    bool markSeen = false;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < 6; ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The limits lie loosely around the mark colour (255, 121, 32) because smoothed edges
            // blend with the background. White fails on blue and black text fails on red, so
            // neither is taken for the mark.
            markSeen |= c.alpha() > 128 && c.red() > 200 && c.green() > 60 && c.blue() < 120;
        }
    EXPECT_TRUE(markSeen);

    QFont link = label.font();
    link.setUnderline(true);
    // The link font applies only while the pointer is over the label: TextFont is underlined after
    // the enter event and plain again after the leave.
    label.SetLinkFont(link);
    label.SetIsLink(true);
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
    // Registers itself for its own lifetime. The destructor sets the runner to null and does not
    // restore an earlier one, so only one should exist at a time.
    TAccept() { viewlib::SetModalRunner(this); }
    ~TAccept() { viewlib::SetModalRunner(nullptr); }
    int Exec(QDialog& d) override {
        ++Runs;
        // The cast is unchecked, so this runner may be given only dialogs derived from
        // Tfrm_DlgBase. The title is copied because the dialog may be gone when the test reads it.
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
    // Replacing the opener catches the address in a string, so the click starts no browser.
    tip.OpenUrl = [&](const QString& url) { opened = url; };
    tip.show();
    QTest::mouseClick(tip.Label4, Qt::LeftButton);
    EXPECT_EQ(opened, QString::fromUtf8(JSTipVendorUrl));
    EXPECT_EQ(tip.Label4->text(), "CA官网");
    QTest::mouseClick(tip.btnSave, Qt::LeftButton);
    EXPECT_EQ(tip.result(), QDialog::Accepted);

    // Registered only after the first dialog is done with, so the single run counted below is the
    // one from ShowJSTip.
    TAccept runner;
    // The result is false although the runner answers Accepted, so callers can't take it as a sign
    // that the user pressed OK.
    EXPECT_FALSE(ShowJSTip());
    EXPECT_EQ(runner.Runs, 1);
    EXPECT_EQ(runner.Title, "提示");
}

}  // namespace
}  // namespace shellview::forms
