// Renders the home page into <build>/screens/shellview_homepage_*.png (scripts/screens): grid
// narrower and wider than 1000 pixels, as wide as beside the host's navigation in its 1340 pixel
// frame, with five notices and with none, and with the picker open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>

#include "viewlib/views/FrmRQ.h"
#include "viewlib/cells/f_MainViewCell.h"
#include "viewlib/cells/f_MainViewData.h"
#include "shellview/home/f_Ulv_HomePage.h"
#include "shellview/home/tests/FakeHomeWorld.h"
#include "svclib/BaseFuncs.h"
#include "testing/Screenshot.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::home {
namespace {

struct PageShot {
    PageShot(int width, int notices, int failed, int open) {
        TCellEnv env;
        env.SubAppCode = [] { return std::string("M9"); };
        env.RealNameFailedCount = [failed] { return failed; };
        env.NotSubmittedCount = [open] { return open; };
        SetCellEnv(env);
        world.SetNotices(notices);
        page = std::make_unique<Tfrm_UlvHomePage>(world, rtl::MakeRef<svclib::TBaseFuncs>(),
                                                  [] { return QDate(2019, 4, 15); });
        page->resize(width, 660);
        page->show();
        page->Rules().JoinNewsWorker();
        QApplication::processEvents();
        page->TimerDisMessTimer();
        QApplication::processEvents();
    }
    ~PageShot() {
        page.reset();
        SetCellEnv({});
    }
    TFakeHomeWorld world;
    std::unique_ptr<Tfrm_UlvHomePage> page;
};

TEST(HomePageScreens, NarrowWithoutNotices) {
    PageShot shot(960, 0, 2, 3);
    testsupport::SaveScreenshot(*shot.page, "shellview_homepage_narrow.png");
}

TEST(HomePageScreens, WideWithFiveNoticesAndAHoveredCell) {
    PageShot shot(1280, 7, 0, 0);
    TFlowGridCell* cell = shot.page->Cells()[5];
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(cell, &enter);
    testsupport::SaveScreenshot(*shot.page, "shellview_homepage_wide.png");
}

// Where the declaration cells' grey line is just too long for one line at 10 points.
TEST(HomePageScreens, InTheHostFrame) {
    PageShot shot(1340 - 180, 0, 0, 0);
    shot.page->resize(1340 - 180, 620);
    QApplication::processEvents();
    testsupport::SaveScreenshot(*shot.page, "shellview_homepage_hostframe.png");
}

TEST(HomePageScreens, PickerOpen) {
    PageShot shot(1280, 3, 12, 0);
    shot.page->imgSDYFClick();
    testsupport::SaveScreenshot(*shot.page, "shellview_homepage_picker.png");
}

}  // namespace
}  // namespace shellview::home
