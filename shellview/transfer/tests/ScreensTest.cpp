// Renders the notice that offers the transfer and the progress the transfer shows into
// <build>/screens/shellview_transfer_*.png (scripts/screens).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>

#include "host/shell/HostProgressView.h"
#include "shellview/transfer/f_frmTransTip.h"
#include "testing/Screenshot.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::transfer {
namespace {

TEST(ScreensTest, TransferNotice) {
    Tfrm_TransferTips form;
    testsupport::SaveScreenshot(form, "shellview_transfer_notice.png");
}

TEST(ScreensTest, TransferProgress) {
    // The shared progress of the desktop as the transfer drives it, in the persons' share.
    auto progress = rtl::MakeRef<host::THostProgressView>();
    progress->Start("正在准备数据迁移，请稍候...", 100, "进度");
    progress->BeginSubRange(30, 40);
    progress->SetCaption("正在迁移人员相关数据，请稍候...");
    progress->SetPosition(50);
    ASSERT_NE(progress->Window(), nullptr);
    testsupport::SaveScreenshot(*progress->Window(), "shellview_transfer_progress.png");
    progress->Finish();
}

}  // namespace
}  // namespace shellview::transfer
