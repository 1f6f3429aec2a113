// Renders the housing editors offscreen for scripts/screens: each in new, edit and browse mode
// over realistic records, the address drop-downs open, and a field's balloon shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

#include "deductview/editors/f_FrmZXFJKCZFDKEdit.h"
#include "deductview/editors/f_FrmZXFJKCZFZJEdit.h"
#include "deductview/editors/tests/EditorTestEnv.h"
#include "rtl/DateTime.h"
#include "buildpaths/BuildPaths.h"
#include "testing/Screenshot.h"
#include "viewlib/controls/DateEdit.h"
#include "viewlib/controls/MsgHint.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/VertList.h"
#include "viewlib/tests/QtTestApp.h"

namespace deductview {
namespace {

using deductcore::IUlv_ZXFJKC_SBMXB;
using deductcore::IUlv_ZXFJKC_SBZB;
using testenv::ResidentId;
using testenv::TEditorEnv;

using testenv::D;

using testenv::Manager;

// The window with the pop-up windows over it (drop-downs and balloons are windows of their own).
void SaveWithPopups(QWidget& form, std::initializer_list<QWidget*> popups, const char* name) {
    // Calling show() on a form that is already visible does nothing, so callers may pass one that
    // is open. The event pass lets pending layout and painting finish before the picture is taken.
    form.show();
    QApplication::processEvents();
    QPixmap shot = form.grab();
    QPainter painter(&shot);
    for (QWidget* popup : popups) {
        // A pop-up that is null or hidden fails the test but does not stop it; the picture is
        // still saved with whatever else is shown.
        if (!popup || !popup->isVisible()) {
            ADD_FAILURE() << name << ": a pop-up is not shown";
            continue;
        }
        // The pop-up's corner goes to screen coordinates and back into the form's. A pop-up at
        // screen (300, 250) over a form whose origin is at (100, 50) is drawn at (200, 200).
        // Whatever reaches past the form's edge is cut off, as the picture has the form's size.
        painter.drawPixmap(form.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    // The painter has to release the pixmap before it is saved.
    painter.end();
    const auto dir = buildpaths::BuildPath("screens");
    EXPECT_TRUE(shot.save(QString::fromStdString((dir / name).string()), "PNG")) << name;
}

// P1's rent record of the year: three leases in Shanghai and Beijing.
rtl::Ref<IUlv_ZXFJKC_SBZB> RentRecord(TEditorEnv& env, int32_t state) {
    // NewSBZB makes the record and LoadObject fills it for the person and year; a negative result
    // counts as failure. EXPECT is used because the ASSERT macros need a function that returns
    // void.
    auto manager = Manager<deductcore::IUlv_ZXFJKC_ZFZJZCManager>();
    rtl::Ref<IUlv_ZXFJKC_SBZB> record = manager->NewSBZB();
    EXPECT_GE(manager->LoadObject(TEditorEnv::Year, env.Person("P1").Get(), record, nullptr), 0);
    record->SetSBZT(state);
    record->SetSFYPO(1);
    record->SetPOXM("刘芳");
    record->SetPOZZLX("201");
    record->SetPOZZHM(ResidentId("19870101", "002"));
    // From and To are months of 2024 and together cover the year with no gap or overlap: 1 to 4, 5
    // to 8, 9 to 12.
    const struct {
        const char *City, *Kind, *Lessor, *DocKind, *Number, *Sheng, *Shi, *Qx, *Door, *Contract,
            *Rent;
        int From, To;
    } leases[] = {
        {"310100", "0", "王建国", "201", "110101197001010052", "31", "3101", "310101",
         "南京东路100弄3号1201室", "ZL-2024-0001", "5800.50", 1, 4},
        {"310100", "1", "上海安居房屋租赁有限公司", "", "91310101MA1FL0AB2X", "31", "3101",
         "310101", "福州路88号702室", "ZL-2024-0102", "6200.00", 5, 8},
        {"110100", "0", "赵丽", "201", "110105198203030021", "11", "1101", "110105",
         "建国门外大街1号", "ZL-2024-0233", "12500.75", 9, 12},
    };
    for (const auto& l : leases) {
        // The manager hands out the general detail interface; the rent setters need the specific
        // one, and the lease is converted back when it is added to the record.
        auto lease = rtl::Query<deductcore::IUlv_ZXFJKC_ZFZJZCMXB>(manager->NewSBMXB());
        lease->SetGZCS(l.City);
        lease->SetCZFLX(l.Kind);
        lease->SetCZFMC(l.Lessor);
        lease->SetCZFZZLX(l.DocKind);
        lease->SetCZFTYSHXYDM(l.Number);
        lease->SetFWZLDZ_SHENG(l.Sheng);
        lease->SetFWZLDZ_SHI(l.Shi);
        lease->SetFWZLDZ_QX(l.Qx);
        lease->SetFWXXDZ(l.Door);
        // Kind "0" gives "02" and the other kind "01", so the first and third leases get "02" and
        // the second "01".
        lease->SetFWZSLX(l.Kind[0] == '0' ? "02" : "01");
        // Swaps the first two characters, so "ZL-2024-0001" becomes "ZS-2024-0001" and the two
        // numbers of a lease can be told apart in the picture.
        lease->SetZSHM(std::string(l.Contract).replace(0, 2, "ZS"));
        lease->SetZFZLHTBH(l.Contract);
        lease->SetZLRQQ(D(2024, l.From, 1));
        // Day 28 exists in every month, so no month length is needed here. The second end date
        // below takes the real last day: the first lease gets April 28 here and April 30 there.
        lease->SetZLRQZ(D(2024, l.To, 28));
        lease->SetKCYXQQ(D(2024, l.From, 1));
        lease->SetKCYXQZ(D(2024, l.To, rtl::DaysInMonth(2024, l.To)));
        lease->SetZJJE(rtl::Currency::TryParse(l.Rent).value());
        lease->SetGXSJ(rtl::EncodeDateTime(2024, 3, 5, 9, 30, 0));
        lease->SetCJLY("1");
        record->GetSBMXBs()->AddSBMXB(rtl::Query<IUlv_ZXFJKC_SBMXB>(lease));
    }
    return record;
}

// P2's loan record: a house in Beijing with a provident-fund and a commercial loan.
rtl::Ref<IUlv_ZXFJKC_SBZB> LoanRecord(TEditorEnv& env, int32_t state) {
    // Made the same way as the rent record, but with a single detail row that carries both loans.
    auto manager = Manager<deductcore::IUlv_ZXFJKC_ZFDKZCManager>();
    rtl::Ref<IUlv_ZXFJKC_SBZB> record = manager->NewSBZB();
    EXPECT_GE(manager->LoadObject(TEditorEnv::Year, env.Person("P2").Get(), record, nullptr), 0);
    record->SetSBZT(state);
    auto house = rtl::Query<deductcore::IUlv_ZXFJKC_ZFDKZCMXB>(manager->NewSBMXB());
    house->SetFWZLDZ_SHENG("11");
    house->SetFWZLDZ_SHI("1101");
    house->SetFWZLDZ_QX("110105");
    house->SetFWZLDZ_JD("110105001");
    house->SetFWZLDZ_XXDZ("建国门外大街1号院3号楼1502");
    house->SetFWZSLX("02");
    house->SetFWZSBH("京(2020)朝阳区不动产权第0012345号");
    house->SetJKR(1);
    house->SetHQST(1);
    house->SetKCBL(50);
    house->SetGXSJ(rtl::EncodeDateTime(2024, 3, 5, 9, 30, 0));
    house->SetCJLY("1");
    // The loan items are fetched from the house and filled in place. No call hands them back, so
    // this relies on the house sharing them.
    const struct {
        rtl::Ref<deductcore::IUlv_ZXFJKC_DKFSItem> Loan;
        const char *Kind, *Contract, *Bank;
        rtl::TDateTime First;
        int Term;
    } loans[] = {{house->GetGJJDKItem(), "1", "GJJ-2020-000321", "", D(2020, 5, 20), 240},
                 {house->GetSYDKItem(), "2", "SY-2020-110105-88", "中国工商银行北京朝阳支行",
                  D(2020, 6, 15), 360}};
    for (const auto& l : loans) {
        l.Loan->SetDKFS(l.Kind);
        l.Loan->SetDKHTBH(l.Contract);
        l.Loan->SetJRJGMC(l.Bank);
        l.Loan->SetSCHKRQ(l.First);
        l.Loan->SetDKQX(l.Term);
        // Runs last, when the item already holds its kind, first date and term, so that what it
        // derives can rest on them.
        TZFDKFormRules::DeriveLoan(*l.Loan, l.Kind);
    }
    record->GetSBMXBs()->AddSBMXB(rtl::Query<IUlv_ZXFJKC_SBMXB>(house));
    return record;
}

// Shows the form and runs the event loop until its Filled flag is set, for at most five seconds by
// default. A flag left true from an earlier fill ends the wait at once.
void Filled(Tfrm_ZXFJKCZFDKEdit& form) {
    form.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.Filled; }));
}

class HousingScreensTest : public ::testing::Test {
protected:
    // The fixture is built anew for each test, so each starts with no row selected in the list
    // that Prepare receives.
    HousingScreensTest() { List.Grid.SelectRows({}); }
    TEditorEnv Env;
    testenv::TListHarness List;
};

TEST_F(HousingScreensTest, HousingRent) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_ZFZJZCManager>();
    {
        Tfrm_ZXFJKCZFZJEdit form(manager, TEditorEnv::Month);
        // A null record opens the editor for a new entry; further down a record is passed, and its
        // state decides between edit and browse.
        form.Prepare(&List.Grid, nullptr, List.Navigate, {});
        form.Ctrl.ChoosePerson(Env.Person("P1").Get());
        form.SetDataToView(true);
        // The handler is called directly, after the person is chosen and the view refreshed, so no
        // mouse event is involved.
        form.btnAddClick();
        testsupport::SaveScreenshot(form, "deduct_zfzj_new.png");
    }
    for (int32_t state : {0, 1}) {
        auto record = RentRecord(Env, state);
        Tfrm_ZXFJKCZFZJEdit form(manager, TEditorEnv::Month);
        form.Prepare(&List.Grid, record.Get(), List.Navigate, {});
        testsupport::SaveScreenshot(form, state == 0 ? "deduct_zfzj_edit.png"
                                                     : "deduct_zfzj_browse.png");
        // The spouse's document type stands in for the locked inputs: enabled in state 0, disabled
        // in state 1.
        EXPECT_EQ(form.Spouse->cbxPOZZLX->isEnabled(), state == 0);
        if (state != 0) continue;
        // The grid's right part: lease dates, rents with cents, validity and source.
        QScrollBar* bar = form.VSTEdit->Frame().Main()->horizontalScrollBar();
        bar->setValue(bar->maximum());
        testsupport::SaveScreenshot(form, "deduct_zfzj_edit_right.png");
        // Scrolled back so that the next picture starts from the grid's left edge.
        bar->setValue(0);
        // The address cell's editor with its drop-down open at the districts.
        QTreeView* tree = form.VSTEdit->Frame().Main();
        // Rows count from 0, so this is the second lease; column 5 is expected to open the address
        // editor.
        const QModelIndex index = form.VSTEdit->Model().index(1, 5);
        // Scrolling comes first because visualRect depends on the current scroll position, and the
        // click would otherwise land elsewhere.
        tree->scrollTo(index);
        QApplication::processEvents();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
        QApplication::processEvents();
        auto* link = dynamic_cast<TJZDZPropertyEditLink*>(form.VSTEdit->Frame().Editing());
        // The cast gives null if no editor opened or it is of another type; stopping here keeps
        // the lines below from using a null pointer.
        ASSERT_NE(link, nullptr);
        QTest::mouseClick(link->List(), Qt::LeftButton);
        QApplication::processEvents();
        SaveWithPopups(form, {link->List()->DropDownForm()}, "deduct_zfzj_cell_address.png");
        // One Escape goes to the drop-down and a second to the cell editor, before the form is
        // destroyed at the end of this pass.
        QTest::keyClick(link->List()->DropDownForm(), Qt::Key_Escape);
        QTest::keyClick(link->List(), Qt::Key_Escape);
        QApplication::processEvents();
    }
}

TEST_F(HousingScreensTest, HousingLoan) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_ZFDKZCManager>();
    {
        // New, the person chosen, saved at once: every empty field shows its message.
        Tfrm_ZXFJKCZFDKEdit form(manager, TEditorEnv::Month);
        form.Prepare(&List.Grid, nullptr, List.Navigate, {});
        Filled(form);
        form.Ctrl.ChoosePerson(Env.Person("P1").Get());
        // The first fill left the flag true. Without this reset the second wait would return at
        // once and the picture could show a half-filled form.
        form.Filled = false;
        form.SetDataToView(true);
        Filled(form);
        testsupport::SaveScreenshot(form, "deduct_zfdk_new.png");
        form.DoCheckViewData();
        // The check comes before the focus, so the field already has its message when its balloon
        // is due; the event pass gives the balloon time to appear.
        form.edtFWZSBH->setFocus();
        QApplication::processEvents();
        SaveWithPopups(form, {form.edtFWZSBH->Balloon()}, "deduct_zfdk_balloon.png");
    }
    for (int32_t state : {0, 1}) {
        auto record = LoanRecord(Env, state);
        Tfrm_ZXFJKCZFDKEdit form(manager, TEditorEnv::Month);
        form.Prepare(&List.Grid, record.Get(), List.Navigate, {});
        Filled(form);
        testsupport::SaveScreenshot(form, state == 0 ? "deduct_zfdk_edit.png"
                                                     : "deduct_zfdk_browse.png");
        // One or more controls from the address, certificate, loan and spouse areas; the object
        // name in the message tells which one failed.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 form.lstFWZLDZ_SHENG, form.cbxFWZSLX, form.edtFWZSBH, form.rbHQST,
                 form.edtSYD_JRJGMC, form.Spouse->RBtnHas})
            EXPECT_EQ(w->isEnabled(), state == 0) << w->objectName().toStdString();
        if (state != 0) continue;
        QTest::mouseClick(form.lstFWZLDZ_SHENG, Qt::LeftButton);
        QApplication::processEvents();
        SaveWithPopups(form, {form.lstFWZLDZ_SHENG->DropDownForm()}, "deduct_zfdk_address.png");
        // Closes the drop-down while the form that owns the field still exists.
        QTest::keyClick(form.lstFWZLDZ_SHENG->DropDownForm(), Qt::Key_Escape);
        QApplication::processEvents();
    }
}

}  // namespace
}  // namespace deductview
