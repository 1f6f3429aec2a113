// The registration wizard stands over the main window of the first start; its first step
// registers the company and the main window's caption takes the company's name. What the X
// server shows of the caption must be the whole text, under the wizard's edge as beside it.
#include <gtest/gtest.h>

#include "DemoHost.h"
#include "QtShellApp.h"
#include "RoadDialogs.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "buildpaths/BuildPaths.h"
#include "viewlib/controls/WindowPlace.h"

namespace host {
namespace {

using namespace qttest;

const char* const CompanyNumber = "91440300MA5G8QK21X";

// White text on the caption's blue.
bool IsText(QRgb pixel) { return qGray(pixel) > 170; }

// The caption's text pixels per row, in the columns [from, to).
std::vector<int> TextPerRow(const QImage& image, int from, int to) {
    std::vector<int> rows(static_cast<size_t>(image.height()), 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = from; x < to; ++x)
            if (IsText(image.pixel(x, y))) ++rows[static_cast<size_t>(y)];
    return rows;
}

// The rows where the screen shows other text than the label draws, as "row: drawn/shown".
std::string RowsDiffering(const std::vector<int>& drawn, const std::vector<int>& shown) {
    std::string rows;
    for (size_t y = 0; y < drawn.size(); ++y)
        if (drawn[y] != shown[y])
            rows += " " + std::to_string(y) + ": " + std::to_string(drawn[y]) + "/" +
                    std::to_string(shown[y]);
    return rows;
}

// The wizard's first step by gesture: the number typed twice, then 下一步; then the caption as
// the X server shows it against the caption drawn alone, left and right of the wizard's edge.
void FirstStepThenLookAtTheCaption(TDemoHost& host, QWidget* wizard,
                                   const std::string& shotPrefix) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard));
    TypeAndLeave(Child<QLineEdit>(wizard, "edtNSRSBH"), QString::fromLatin1(CompanyNumber));
    TypeAndLeave(Child<QLineEdit>(wizard, "edtQRNSRSBH"), QString::fromLatin1(CompanyNumber));
    Click(wizard, "btnNext");
    auto* caption = host.App().Frame().findChild<QLabel*>("Caption");
    ASSERT_NE(caption, nullptr);
    ASSERT_TRUE(WaitFor([&] { return caption->text().contains(CompanyNumber); }))
        << caption->text().toStdString() << ::testing::PrintToString(host.Boxes);

    QScreen* screen = caption->screen();
    ASSERT_NE(screen, nullptr);
    const QRect place = viewlib::RectOnScreen(caption);
    // The wizard in the caption's coordinates.
    const QRect over = viewlib::RectOnScreen(wizard).translated(-place.topLeft());
    QImage drawn;
    QImage shown;
    std::vector<int> drawnLeft, drawnRight, shownLeft, shownRight;
    auto look = [&] {
        QApplication::processEvents();
        drawn = caption->grab().toImage().convertToFormat(QImage::Format_RGB32);
        shown = screen->grabWindow(0, place.x(), place.y(), place.width(), place.height())
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32);
        if (shown.size() != drawn.size()) return false;
        const int edge = std::clamp(over.left(), 0, drawn.width());
        drawnLeft = TextPerRow(drawn, 0, edge);
        shownLeft = TextPerRow(shown, 0, edge);
        drawnRight = TextPerRow(drawn, edge, drawn.width());
        shownRight = TextPerRow(shown, edge, drawn.width());
        return drawnLeft == shownLeft && drawnRight == shownRight;
    };
    // The screen follows the window's paint a little later; what stays cut never comes whole.
    const bool whole = WaitFor(look, 3000);
    const std::filesystem::path dir = buildpaths::BuildPath("screens");
    std::filesystem::create_directories(dir);
    const std::string shots = dir.string();
    const std::string prefix = shots + "/" + shotPrefix;
    screen->grabWindow(0).save(QString::fromStdString(prefix + "screen.png"));
    drawn.save(QString::fromStdString(prefix + "caption_drawn.png"));
    shown.save(QString::fromStdString(prefix + "caption_shown.png"));

    ASSERT_EQ(shown.size(), drawn.size());
    // The wizard's edge runs through the text: else this shows nothing of what it guards.
    int first = drawn.width(), last = -1;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (IsText(drawn.pixel(x, y))) first = std::min(first, x), last = std::max(last, x);
    ASSERT_LT(first, over.left()) << "the caption's text lies right of the wizard";
    ASSERT_GT(last, over.left()) << "the caption's text ends left of the wizard";

    EXPECT_TRUE(whole);
    EXPECT_EQ(RowsDiffering(drawnLeft, shownLeft), "") << "left of the wizard's edge";
    EXPECT_EQ(RowsDiffering(drawnRight, shownRight), "")
        << "right of the wizard's edge (" << over.left() << " px into the caption)";
}

// Both orders a start can take: the window manager frames the main window before the wizard
// shows (Qt then knows the frame's caption height and centres an ownerless dialog less it), or
// the wizard shows while the main window is still on its way.
TEST(WizardOverFrame, TheCaptionTheFirstStepChangesIsShownWhole) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "what the X server shows: runs under scripts/with-x11";
    for (const bool framedFirst : {true, false}) {
        SCOPED_TRACE(framedFirst ? "main window framed first" : "wizard at once");
        TDemoHost host("", framedFirst ? "wizard_over_frame_" : "wizard_at_once_");
        if (framedFirst) {
            QWidget& frame = host.App().Frame();
            frame.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
            ASSERT_TRUE(
                WaitFor([&] { return frame.geometry().top() > frame.frameGeometry().top(); }));
        }
        host.Register(CompanyNumber, "数字证书（CA）", nullptr, [&](QWidget* wizard) {
            FirstStepThenLookAtTheCaption(host, wizard,
                                          framedFirst ? "wizard_over_frame_" : "wizard_at_once_");
        });
    }
}

}  // namespace
}  // namespace host
