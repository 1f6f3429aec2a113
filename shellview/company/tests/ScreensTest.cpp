// Renders the company manager (three companies with the department columns, a remark balloon, the
// remark editor open) and each add-company dialog per route and mode into
// <build>/screens/shellview_companymgr_*.png (scripts/screens).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include "FakeCompanyMgrEnv.h"
#include "shellview/company/f_FrmCompanyMgrView.h"
#include "viewlib/views/KTDKDJHint.h"
#include "shellview/registration/f_FrmNewCompany.h"
#include "testing/Screenshot.h"
#include "viewlib/controls/CellEditors.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::company {
namespace {

using testenv::TFakeCompanyMgrEnv;

std::string Name(const std::string& what) { return "shellview_companymgr_" + what + ".png"; }

// The rectangle is in viewport coordinates and depends on the finished layout, so call this only
// after the view has been shown. The mouse-move handler takes the result directly.
QPoint CellCentre(TFrmCompanyMgrView& v, int row, int column) {
    return v.VSTMain->visualRect(v.VSTMain->model()->index(row, column)).center();
}

TEST(ScreensTest, ManagerWithDepartmentColumns) {
    TFakeCompanyMgrEnv env;
    // One company has declared the month: its state and the counts show it.
    env.States[2] = {"申报成功,未扣款", true};
    TFrmCompanyMgrView view(env);
    view.show();
    QApplication::processEvents();
    view.RefreshKjywrInfos();  // the delete button after the first display
    testsupport::SaveScreenshot(view, Name("view").c_str());

    // The remark balloon as the application draws its balloons, over the remark cell.
    view.VSTMainMouseMove(CellCentre(view, 2, colRemark));
    // Stops the test here, because the rest would draw a balloon with the wrong text.
    ASSERT_EQ(view.BalloonText(), "按部门申报");
    forms::TCustomHint hint;
    // Limits the balloon to the view's own rectangle in screen coordinates, so it is placed as if
    // the view were the desktop and does not depend on the real screen.
    hint.Desktop = [&] { return QRect(view.mapToGlobal(QPoint(0, 0)), view.size()); };
    const QRect cell = view.VSTMain->visualRect(view.VSTMain->model()->index(2, colRemark));
    // The cell position is relative to the table's viewport, so it is mapped to the view first and
    // to the screen below.
    const QPoint at = view.VSTMain->viewport()->mapTo(&view, cell.topLeft() + QPoint(35, 31));
    hint.ActivateHint(view.mapToGlobal(at), QString::fromStdString(view.BalloonText()));
    QApplication::processEvents();
    // Grabbing renders the view alone; the balloon is a window of its own and has to be painted in
    // afterwards.
    QPixmap shot = view.grab();
    {
        // The inner block ends the painter before the picture is used again.
        QPainter p(&shot);
        p.drawPixmap(view.mapFromGlobal(hint.pos()), hint.grab());
    }
    // The screenshot helper is given a widget, so the combined picture is put on a label of the
    // same size.
    QLabel composed;
    composed.setPixmap(shot);
    composed.resize(shot.size());
    testsupport::SaveScreenshot(composed, Name("balloon").c_str());
    hint.HideHint();

    view.EditRemark(1);
    QApplication::processEvents();
    // The editor sits on the current cell. If no editor is found there, the picture is still
    // taken, only without the typed text.
    if (auto* link = qobject_cast<viewlib::TPropertyEditLink*>(
            view.VSTMain->indexWidget(view.VSTMain->currentIndex())))
        link->Edit()->setText("季度申报后核对");
    testsupport::SaveScreenshot(view, Name("editor").c_str());
    view.hide();
}

TEST(ScreensTest, ManagerWithoutDepartments) {
    TFakeCompanyMgrEnv env;
    // The third company is the only preset with this flag set, so clearing it leaves no company
    // with departments. It happens before the view is built.
    env.Valid[2]->SetFBMSBSFQY(false);
    TFrmCompanyMgrView view(env);
    view.show();
    QApplication::processEvents();
    view.chbAll->setChecked(true);
    // Setting the check state from code does not emit a click, so the handler is called by hand.
    view.chbAllClick();
    testsupport::SaveScreenshot(view, Name("view_plain").c_str());
    view.hide();
}

}  // namespace
}  // namespace shellview::company

namespace shellview::registration {
namespace {

struct TCurrent {
    rtl::Ref<framework::IKjywrInfo> operator()() const {
        return rtl::MakeRef<framework::TKjywrInfo>(true);
    }
};

// SHRoute has an effect only where the SH dialog is created; the other rows carry 0. Nothing is
// saved here, the typed values just fill the pictures.
TEST(ScreensTest, AddDialogsPerRouteAndMode) {
    struct Case {
        const char* File;
        const char* Region;
        bool SBMM;
        int32_t Zcms;
        const char* System;
        int SHRoute;  // 0 cert, 1 media, 2 declaration password
    } cases[] = {
        {"add_std_net", "4403", false, 0, "M9", 0},
        {"add_std_media", "4403", false, 2, "M9", 0},
        {"add_std_net_only", "4403", false, 1, "M9", 0},
        {"add_std_m7", "4403", false, 0, "M7", 0},
        {"add_sbmm", "4403", true, 0, "M9", 0},
        {"add_sh_cert", "3100", false, 0, "M9", 0},
        {"add_sh_media", "3100", false, 0, "M9", 1},
        {"add_sh_sbmm", "3100", false, 0, "M9", 2},
        {"add_sh_m7", "31", false, 0, "M7", 0},
        {"add_zj", "3300", false, 0, "M9", 0},
    };
    for (const auto& c : cases) {
        testenv::TFakeRegisteEnv env;
        env.Region = c.Region;
        env.RegCheckSBMM = c.SBMM;
        env.Zcms = c.Zcms;
        env.SystemCode = c.System;
        auto dialog = CreateNewCompanyDialog(env, TCurrent());
        dialog->show();
        QApplication::processEvents();
        // The factory picks the class from the region and the SBMM flag, so the casts find out
        // which fields can be filled.
        if (auto* d = dynamic_cast<Tfrm_NewCompany_STD*>(dialog.get())) {
            testenv::TypeNumberTwice(d->Fields);
            d->Fields->edtKJYWRMC->setText("上海明远信息科技有限公司");
        }
        if (auto* d = dynamic_cast<Tfrm_NewCompany_SBMM*>(dialog.get()))
            d->Fields->edtNSRSBH->setText("91330100MA2B3C4D5E");
        if (auto* d = dynamic_cast<Tfrm_NewCompany_SH*>(dialog.get())) {
            if (c.SHRoute == 1) d->Fields->rbMediaClick();
            if (c.SHRoute == 2) d->Fields->rbSBMMClick();
            // The certificate route asks for a certificate number and its password; the other two
            // ask for the taxpayer number twice.
            if (c.SHRoute == 0) {
                d->Fields->edtDZBSZHH->setText("91310115MA1H7XQ25K-1");
                d->Fields->edtPrivateKey->setText("12345678");
            } else {
                d->edtNSRSBH->setText("91310115MA1H7XQ25K");
                d->Fields->edtQRNSRSBH->setText("91310115MA1H7XQ25K");
            }
        }
        if (auto* d = dynamic_cast<Tfrm_NewCompany_ZJ*>(dialog.get()))
            d->Fields->edtName->setText("demo");
        testsupport::SaveScreenshot(
            *dialog, ("shellview_companymgr_" + std::string(c.File) + ".png").c_str());
        dialog->hide();
    }
}

}  // namespace
}  // namespace shellview::registration
