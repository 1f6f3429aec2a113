// The window's start operations over its world: the navigation guide's file check and the update
// step's guide, as the host's messages reach them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <fstream>
#include <vector>

#include "FakeMainViewWorld.h"
#include "adminview/mainview/MainViewStart.h"
#include "adminview/mainview/f_MainViewer.h"
#include "host/window/IHostWindows.h"
#include "hostlib/HostMessages.h"
#include "viewlib/tests/QtTestApp.h"

namespace adminview {
namespace {

using testworld::TFakeMainViewWorld;

void Send(Tfrm_MainViewer& viewer, uint32_t msg, intptr_t lParam = 0) {
    host::TWindowMessageEvent event(msg, 0, lParam);
    QCoreApplication::sendEvent(&viewer, &event);
}

TEST(MainViewerStepsTest, TheGuideFileIsTheTrimmedNameUnderGuide) {
    const struct {
        const char* Name;
        const char* Relative;
        bool IsXml;
    } cases[] = {
        {"myGuide.xml", "Guide/myGuide.xml", true},
        {"  other.XML ", "Guide/other.XML", true},
        {"guide.txt", "Guide/guide.txt", false},
        {"guide.xml.bak", "Guide/guide.xml.bak", false},
        {"   ", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TGuideFile guide = GuideFile(c.Name, "/layout/");
        EXPECT_EQ(guide.Relative, c.Relative);
        EXPECT_EQ(guide.Path, guide.Relative.empty() ? "" : "/layout/" + guide.Relative);
        EXPECT_EQ(guide.IsXml, c.IsXml);
    }
}

// Message 0x412 runs the guide once in the window's life; a name of another kind is only logged.
TEST(MainViewerStepsTest, TheNavigationGuideRunsOnceAndOnlyForAnXmlFile) {
    const struct {
        const char* Name;
        const char* Configured;  // nullptr: not configured
        bool Runs;
        const char* Logged;
    } cases[] = {
        {"default name", nullptr, true, "DUDIGuidXmlFile:"},
        {"configured xml", "Start.XML", true, "Guide/Start.XML"},
        {"not xml", "guide.htm", false, TextGuideNotXml},
        {"empty name", "", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeMainViewWorld world;
        world.Runs = true;
        if (c.Configured) world.Sys["DUDIGuidFileName"] = c.Configured;
        Tfrm_MainViewer viewer(nullptr, &world);
        Send(viewer, MsgMindleAndGuide);
        Send(viewer, MsgMindleAndGuide);
        const std::string folder = world.LayoutFolder();
        if (c.Runs) {
            const std::string name = c.Configured ? c.Configured : DefaultGuideName;
            EXPECT_EQ(world.Guides, std::vector<std::string>{folder + "|Guide/" + name});
            EXPECT_TRUE(world.Logged("DUDIGuidError:no navigation"));
        } else {
            EXPECT_TRUE(world.Guides.empty());
        }
        if (c.Logged) EXPECT_TRUE(world.Logged(c.Logged));
    }
}

// The update step shows the layout's guide when the file is there and marks it shown; without
// the file nothing is marked, so a later installation still shows it.
TEST(MainViewerStepsTest, TheUpdateStepShowsTheLayoutsGuideWhenItIsThere) {
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed);
        TFakeMainViewWorld world;
        world.Runs = true;
        world.Sys["ShowUpgrade"] = "1";
        const std::string file = world.LayoutFolder() + UpdateStepEntry;
        if (installed) {
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            std::ofstream(file) << "<guide/>";
        }
        Tfrm_MainViewer viewer(nullptr, &world);
        Send(viewer, MsgShowAgain, 4);
        EXPECT_EQ(world.GuidePages, installed ? std::vector<std::string>{file}
                                              : std::vector<std::string>{});
        EXPECT_EQ(world.UserConfig("StartUpgrade", "DUDIUpdateShowed", "0"), installed ? "1" : "0");
    }
}

// The month's declaration state is read again at every show of the window (back from the
// declaration's page) and at the host's message 5451 with 4.
TEST(MainViewerStepsTest, TheDeclarationStateIsReadAgainAtEveryShowAndAt5451) {
    TFakeMainViewWorld world;
    world.Runs = true;
    world.Declare("201809", "SB0603", 0, 0);
    Tfrm_MainViewer viewer(nullptr, &world);
    viewer.resize(900, 400);
    auto state = [&] {
        auto* label = viewer.findChild<QLabel*>("lblStateSB0603");
        return label ? label->text().toStdString() : std::string("<no label>");
    };
    viewer.show();
    EXPECT_EQ(state(), "扣缴所得税报告表：未报送");
    world.Exec("UPDATE SBZB SET SBBZ = 2, CLZT = 3");
    viewer.hide();
    viewer.show();
    EXPECT_EQ(state(), "扣缴所得税报告表：已报送");
    world.Exec("UPDATE SBZB SET SBBZ = 0, CLZT = 0");
    Send(viewer, MsgShowAgain, 4);
    EXPECT_EQ(state(), "扣缴所得税报告表：未报送");
}

// The start processes messages inside it: meanwhile the window tells the host it is busy, so
// that a switch of layout waiting there does not destroy it under its feet.
TEST(MainViewerStepsTest, TheWindowIsBusyWhileItsStartProcessesMessages) {
    TFakeMainViewWorld world;
    world.Runs = true;
    Tfrm_MainViewer viewer(nullptr, &world);
    std::vector<bool> seen;
    QTimer::singleShot(0, &viewer, [&] {
        seen.push_back(viewer.property(hostlib::PageBusyProperty).toBool());
    });
    Send(viewer, MsgStart);
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_FALSE(viewer.property(hostlib::PageBusyProperty).toBool());
}

}  // namespace
}  // namespace adminview
