// Renders the main window with its cells and notices, and the start notices, into
// <build>/screens/ (scripts/screens runs these).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "FakeMainViewWorld.h"
#include "adminview/mainview/StartNotices.h"
#include "adminview/mainview/f_MainViewer.h"
#include "testing/Screenshot.h"
#include "viewlib/baseforms/tests/FakeHost.h"
#include "viewlib/cells/f_MainViewCell.h"
#include "viewlib/tests/QtTestApp.h"
#include "winapi/TempDir.h"

namespace adminview {
namespace {

// The cells read their counters from a process-wide environment, so it has to be in place before a
// viewer is built. MenuFuncCode puts 93 before the groups it is given: 104-04-03-00-00 becomes
// 93104-04-03-00-00, one of the two codes MenuListHas accepts.
void UseCounters() {
    shellview::home::TCellEnv env;
    env.SubAppCode = [] { return std::string("93"); };
    env.MenuFuncCode = [](const std::string& groups) { return "93" + groups; };
    env.MenuListHas = [](const std::string& code) {
        return code == "93104-04-03-00-00" || code == "93106-01-00-00-00";
    };
    env.RealNameFailedCount = [] { return 3; };
    env.NotSubmittedCount = [] { return 12; };
    shellview::home::SetCellEnv(std::move(env));
}

TEST(StartScreensTest, MainWindowWithCellsAndNotices) {
    UseCounters();
    // The two widths stand for the two layouts: 900 keeps the old one, while 1280 exceeds 1000 and
    // turns on NewLayout. The same comparison picks the file name, so the limits must change
    // together.
    for (const int width : {900, 1280}) {
        testworld::TFakeMainViewWorld world;
        world.Sys = {{"ShowTDHY", "1"}};
        world.NewLayout = width > 1000;
        world.Declare("201809", "SB0603", 2, 3);
        world.Declare("201809", "SB0611", 2, 1);
        // The viewer holds a pointer to the world, so the world is declared first and outlives it.
        // Both are new for each width, and nothing carries over between pictures.
        Tfrm_MainViewer viewer(nullptr, &world);
        viewer.SetCompany("上海明远信息科技有限公司", "91310115MA1H7XQ25K");
        viewer.resize(width, 720);
        viewer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        // The event queue takes ownership of the new event, so it must come from the heap and is
        // not deleted here. The processEvents call then delivers it before the picture is taken.
        QCoreApplication::postEvent(&viewer,
                                    new QEvent(static_cast<QEvent::Type>(QEvent::User + 0x414)));
        QCoreApplication::processEvents();
        testsupport::SaveScreenshot(viewer, width > 1000 ? "adminview-main-cells-wide.png"
                                                         : "adminview-main-cells-narrow.png");
    }
    shellview::home::SetCellEnv({});
}

TEST(StartScreensTest, StartNotices) {
    shellview::forms::testhost::TFakeHost host;
    const auto folder = winapi::NewTempFolder("notice");
    {
        QImage picture(560, 340, QImage::Format_ARGB32);
        picture.fill(QColor(250, 246, 238));
        {
            QPainter p(&picture);
            QFont font(QStringLiteral("微软雅黑"));
            font.setPixelSize(18);
            p.setFont(font);
            // Thirty pixels come off each side, so the text wraps inside 500 by 280 of the 560 by
            // 340 picture.
            p.drawText(picture.rect().adjusted(30, 30, -30, -30), Qt::AlignCenter | Qt::TextWordWrap,
                       QStringLiteral("系统将于本周六凌晨进行升级维护，届时申报服务暂停，请提前安排申报。"));
        }
        ASSERT_TRUE(picture.save(QString::fromStdString((folder / "Notice.png").string())));
        auto* notice = new TfrmNotice(folder / "Notice.png");
        testsupport::SaveScreenshot(*notice, "adminview-notice.png");
        delete notice;
    }
    {
        auto* tips = new Tfrm_OnlineTips(2);
        testsupport::SaveScreenshot(*tips, "adminview-online-tips.png");
        delete tips;
    }
    {
        // The shared counter is reset so that the picture does not depend on which tests ran
        // before. Two ticks then take it from 5 to 3, which shows the notice while its button is
        // still locked.
        AppNoticeCountDown() = AppNoticeSeconds;
        auto* notice = new Tfrm_AppNotice({});
        notice->show();
        notice->tmrCountDownTimer();
        notice->tmrCountDownTimer();
        testsupport::SaveScreenshot(*notice, "adminview-app-notice-counting.png");
        delete notice;
        AppNoticeCountDown() = AppNoticeSeconds;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace adminview
