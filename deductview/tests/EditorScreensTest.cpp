// Renders the deduction editors offscreen for scripts/screens: each editor in new, edit and
// browse mode with three rows, and each kind of cell editor open over its cell.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

#include "deductview/editors/f_FrmZXFJKCDBYLEdit.h"
#include "deductview/editors/f_FrmZXFJKCJXJYEdit.h"
#include "deductview/editors/f_FrmZXFJKCSYLREdit.h"
#include "deductview/editors/f_FrmZXFJKCZNJYEdit.h"
#include "deductview/editors/tests/EditorTestEnv.h"
#include "rtl/DateTime.h"
#include "testing/Screenshot.h"
#include "viewlib/controls/CellEditors.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/tests/QtTestApp.h"

namespace deductview {
namespace {

using deductcore::IUlv_ZXFJKC_SBMXB;
using deductcore::IUlv_ZXFJKC_SBZB;
using testenv::ResidentId;
using testenv::TEditorEnv;

using testenv::D;

using testenv::Manager;

// The open country search over its cell: the popup is a window of its own.
void SaveCountryPopup(viewlib::TVSTGridViewer& grid, const char* name) {
    // Needs a cell opened by OpenCell beforehand. The cast gives null when no cell is being edited
    // or its editor is of another class.
    auto* link = dynamic_cast<viewlib::TPropertyEditLink*>(grid.Frame().Editing());
    // A failed assertion leaves this helper only; the calling test goes on with its next step.
    ASSERT_TRUE(link && link->Search());
    QTest::mouseClick(link->Search(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(link->Search()->Popup() && link->Search()->Popup()->isVisible());
    testsupport::SaveScreenshot(*link->Search()->Popup(), name);
    // This Escape is for the popup. The caller sends another one for the cell editor below it.
    QTest::keyClick(link->Search()->Popup(), Qt::Key_Escape);
    QApplication::processEvents();
}

// Opens a cell as a user does, by a click in its centre, and leaves the editor open for the caller
// to picture and close.
void OpenCell(viewlib::TVSTGridViewer& grid, int row, int column) {
    QTreeView* tree = grid.Frame().Main();
    const QModelIndex index = grid.Model().index(row, column);
    // Must precede visualRect: the rectangle of a cell scrolled out of sight lies outside the
    // viewport, and the click would miss it.
    tree->scrollTo(index);
    QApplication::processEvents();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
    // Two turns of the event loop give work queued by the click time to run before the editor is
    // looked for.
    QApplication::processEvents();
    QApplication::processEvents();
    // Null here means that the click opened no editor, for instance on a read-only row. The check
    // is not fatal, so the picture is still taken.
    EXPECT_NE(grid.Frame().Editing(), nullptr) << column;
}

// P1's continuing-education record: a degree and two qualifications.
rtl::Ref<IUlv_ZXFJKC_SBZB> StudyRecord(TEditorEnv& env, int32_t state) {
    // The pattern of all four record builders: a new record from the manager, filled by LoadObject
    // for the person and year, where a negative result is a failure, then the details on top.
    auto manager = Manager<deductcore::IUlv_ZXFJKC_JXJYManager>();
    rtl::Ref<IUlv_ZXFJKC_SBZB> record = manager->NewSBZB();
    EXPECT_GE(manager->LoadObject(TEditorEnv::Year, env.Person("P1").Get(), record, nullptr), 0);
    // The state decides the mode of the editor opened on the record: the tests below use 0 for
    // editing and 1 for browsing.
    record->SetSBZT(state);
    // The argument picks the kind of detail: 0 gives one that answers the degree interface, 1 one
    // that answers the qualification interface.
    auto degree = rtl::Query<deductcore::IUlv_ZXFJKC_XLJYMXB>(manager->NewJXJYMXB(0));
    degree->SetRXSJ(D(2023, 9, 1));
    degree->SetBYSJ(D(2026, 6, 30));
    degree->SetJYJD("20");
    degree->SetKCYXQQ(D(2024, 1, 1));
    degree->SetKCYXQZ(D(2024, 12, 31));
    degree->SetGXSJ(rtl::EncodeDateTime(2024, 3, 5, 9, 30, 0));
    degree->SetCJLY("1");
    // The list takes the common detail interface, so the degree is queried back to it.
    record->GetSBMXBs()->AddSBMXB(rtl::Query<IUlv_ZXFJKC_SBMXB>(degree));
    const char* numbers[] = {"ZG-2024-000123", "ZG-2024-000456"};
    // The first pass gives type 21, obtained on 6 May 2024, with source 1; the second gives type
    // 22, on 7 May, with source 0. The grid thus shows both types and both sources.
    for (int i = 0; i < 2; ++i) {
        auto cert = rtl::Query<deductcore::IUlv_ZXFJKC_FXLJYMXB>(manager->NewJXJYMXB(1));
        cert->SetJXJYLX(i == 0 ? "21" : "22");
        cert->SetZSQDSJ(D(2024, 5, 6 + i));
        cert->SetZSBH(numbers[i]);
        cert->SetFZJG("上海市人力资源和社会保障局");
        cert->SetCJLY(i == 0 ? "1" : "0");
        record->GetSBMXBs()->AddSBMXB(rtl::Query<IUlv_ZXFJKC_SBMXB>(cert));
    }
    return record;
}

// P2's children's-education record with a spouse and three children.
rtl::Ref<IUlv_ZXFJKC_SBZB> ChildRecord(TEditorEnv& env, int32_t state) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_ZNJYManager>();
    rtl::Ref<IUlv_ZXFJKC_SBZB> record = manager->NewSBZB();
    EXPECT_GE(manager->LoadObject(TEditorEnv::Year, env.Person("P2").Get(), record, nullptr), 0);
    record->SetSBZT(state);
    record->SetSFYPO(1);
    record->SetPOXM("刘芳");
    record->SetPOZZLX("201");
    // The same birth date and sequence are used for this spouse in ElderRecord, as both records
    // belong to P2.
    record->SetPOZZHM(ResidentId("19870101", "002"));
    const char* names[] = {"李小明", "李小红", "李小刚"};
    const char* stages[] = {"10", "20", "30"};
    // Each child differs by its index: the third, i = 2, gets the birth date 2017-06-01, stage 30
    // and a share of 50.
    for (int i = 0; i < 3; ++i) {
        auto child = rtl::Query<deductcore::IUlv_ZXFJKC_ZNJYMXB>(manager->NewSBMXB());
        child->SetZNXM(names[i]);
        child->SetZNZZLX("201");
        // Built from the same birth date as the field below, so that the number and the date
        // agree.
        child->SetZNZZHM(ResidentId("201" + std::to_string(5 + i) + "0601", "013"));
        child->SetZNCSNY(D(2015 + i, 6, 1));
        child->SetZNGJDQ("156");
        child->SetSJYJD(stages[i]);
        // The first child has the minimum date here, so the picture shows such a row beside two
        // with an ordinary date.
        child->SetSJYRQQ(i == 0 ? rtl::MinDateTime : D(2021, 9, 1));
        child->SetJDGJDQ("156");
        child->SetJDXX("上海市实验学校");
        // Only the third child has half a share, which puts both values into one picture.
        child->SetFPBL(i == 2 ? 50 : 100);
        child->SetGX(i == 1 ? "3" : "2");
        child->SetKCYXQQ(D(2024, 1, 1));
        child->SetKCYXQZ(D(2024, 12, 31));
        child->SetGXSJ(rtl::EncodeDateTime(2024, 3, 5, 9, 30, 0));
        child->SetCJLY("1");
        record->GetSBMXBs()->AddSBMXB(rtl::Query<IUlv_ZXFJKC_SBMXB>(child));
    }
    return record;
}

// P4's serious-illness record with a spouse and three patients, one collected by the taxpayer.
rtl::Ref<IUlv_ZXFJKC_SBZB> IllnessRecord(TEditorEnv& env, int32_t state) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_DBYLManager>();
    rtl::Ref<IUlv_ZXFJKC_SBZB> record = manager->NewSBZB();
    EXPECT_GE(manager->LoadObject(TEditorEnv::Year, env.Person("P4").Get(), record, nullptr), 0);
    record->SetSBZT(state);
    record->SetPOXM("陈静");
    record->SetPOZZLX("201");
    record->SetPOZZHM(ResidentId("19880303", "004"));
    // Number has three readings, told apart where the number is set: empty, a birth date, or a
    // finished document number.
    const struct {
        const char *Relation, *Name, *Kind, *Number, *Nationality, *Borne, *Total, *Source;
    } rows[] = {
        {"0", "赵六", "201", "", "156", "23456.78", "98765.43", "1"},
        {"1", "陈静", "201", "19880303", "156", "15000.5", "60000", "1"},
        {"3", "赵小雨", "208", "E12345678", "840", "8800", "12000", "0"},
    };
    for (const auto& r : rows) {
        auto patient = rtl::Query<deductcore::IUlv_ZXFJKC_DBYLMXB>(manager->NewSBMXB());
        patient->SetGX(r.Relation);
        patient->SetXM(r.Name);
        patient->SetZZLX(r.Kind);
        // An empty number takes P4's own. For kind 201 the text is a birth date to build a number
        // from: "19880303" with "004" gives the same number as the spouse's above. For another
        // kind, such as 208 with "E12345678", it is used as it stands.
        patient->SetZZHM(*r.Number == 0            ? env.Person("P4")->GetZZHM()
                         : std::string(r.Kind) == "201" ? ResidentId(r.Number, "004")
                                                        : std::string(r.Number));
        patient->SetGJDQ(r.Nationality);
        // The amounts are written with two, one and no decimals, so the pictures show how each is
        // formatted.
        patient->SetGRFDJE(rtl::Currency::Parse(r.Borne));
        patient->SetYLZCZJE(rtl::Currency::Parse(r.Total));
        patient->SetKCYXQQ(D(2024, 1, 1));
        patient->SetKCYXQZ(D(2024, 12, 31));
        patient->SetGXSJ(rtl::EncodeDateTime(2024, 3, 5, 9, 30, 0));
        // The third row has source 0 and so counts as the taxpayer's; SeriousIllness relies on
        // this row being read-only.
        patient->SetCJLY(r.Source);
        record->GetSBMXBs()->AddSBMXB(rtl::Query<IUlv_ZXFJKC_SBMXB>(patient));
    }
    return record;
}

// P2's elderly-support record, not an only child, with two parents and two co-supporters.
rtl::Ref<IUlv_ZXFJKC_SBZB> ElderRecord(TEditorEnv& env, int32_t state) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_SYLRManager>();
    rtl::Ref<IUlv_ZXFJKC_SBZB> record = manager->NewSBZB();
    EXPECT_GE(manager->LoadObject(TEditorEnv::Year, env.Person("P2").Get(), record, nullptr), 0);
    record->SetSBZT(state);
    record->SetPOXM("刘芳");
    record->SetPOZZLX("201");
    record->SetPOZZHM(ResidentId("19870101", "002"));
    // A second interface of the same record, not a copy: the values set through it, and the list
    // of co-supporters, belong to the record that is returned.
    auto elder = rtl::Query<deductcore::IUlv_ZXFJKC_SYLRZB>(record);
    elder->SetDSZN("20");
    elder->SetFTFS("2");
    elder->SetBNDYKCJE(rtl::Currency::Parse("1250.5"));
    const char* names[] = {"李大山", "王秀英"};
    const char* born[] = {"19550312", "19580721"};
    for (int i = 0; i < 2; ++i) {
        auto parent = rtl::Query<deductcore::IUlv_ZXFJKC_SYLRMXB>(manager->NewSBMXB());
        parent->SetXM(names[i]);
        parent->SetZZLX("201");
        parent->SetZZHM(ResidentId(born[i], "006"));
        parent->SetGJDQ("156");
        parent->SetYNSRGX("5");
        // Repeats the date in born: i = 0 gives 1955, 3, 12 for "19550312", and i = 1 gives 1958,
        // 7, 21 for "19580721". Change both together.
        parent->SetCSRQ(D(1955 + 3 * i, i == 0 ? 3 : 7, i == 0 ? 12 : 21));
        parent->SetKCYXQQ(D(2024, 1, 1));
        parent->SetKCYXQZ(D(2024, 12, 31));
        parent->SetGXSJ(rtl::EncodeDateTime(2024, 3, 5, 9, 30, 0));
        parent->SetCJLY("1");
        record->GetSBMXBs()->AddSBMXB(rtl::Query<IUlv_ZXFJKC_SBMXB>(parent));
    }
    const char* others[] = {"李小山", "李小梅"};
    for (int i = 0; i < 2; ++i) {
        // Co-supporters are made by their own factory method and go into their own list, apart
        // from the parents, who are the record's details.
        auto other = manager->NewGTSYR();
        other->SetXM(others[i]);
        other->SetZZLX("201");
        other->SetZZHM(ResidentId(i == 0 ? "19800101" : "19830505", "007"));
        other->SetGJDQ("156");
        elder->GetGTSYRs()->AddGTSYR(other);
    }
    return record;
}

// Members are built in the order they are declared and destroyed in reverse, so Env is there
// before List and outlives it.
class EditorScreensTest : public ::testing::Test {
protected:
    // Every test starts with no row chosen in the list that the editors are prepared with.
    EditorScreensTest() { List.Grid.SelectRows({}); }
    TEditorEnv Env;
    testenv::TListHarness List;
};

TEST_F(EditorScreensTest, ContinuingEducation) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_JXJYManager>();
    {
        // New, with the person chosen and three rows added.
        Tfrm_ZXFJKCJXJYEdit form(manager, TEditorEnv::Month);
        // A null record opens the editor for a new one; with a record, its state chooses between
        // edit and browse.
        form.Prepare(&List.Grid, nullptr, List.Navigate, {});
        // The person is set through the controller instead of being typed, so the form is told
        // afterwards to bring its data into the view. Rows are added after that.
        form.Ctrl.ChoosePerson(Env.Person("P1").Get());
        form.SetDataToView(true);
        // The click handlers are called directly: one degree row and two qualification rows.
        form.btnXLAddClick();
        form.btnFXLAddClick();
        form.btnFXLAddClick();
        testsupport::SaveScreenshot(form, "deduct_jxjy_new.png");
        // The name search's list, a window of its own, laid over the editor's picture where it
        // opens: under its box.
        QTest::mouseClick(form.edtXM, Qt::LeftButton);
        viewlib::TIntelligentSearchPop* pop = form.edtXM->Popup();
        ASSERT_TRUE(pop->isVisible());
        QImage picture = form.grab().toImage();
        QPainter painter(&picture);
        // The popup's geometry is in screen coordinates, so its corner is mapped into the form's
        // before drawing. Whatever reaches past the form's picture is cut off.
        painter.drawPixmap(form.mapFromGlobal(pop->geometry().topLeft()), pop->grab());
        // The painter has to let go of the image before it is saved.
        painter.end();
        EXPECT_TRUE(picture.save(QString::fromStdString(
            (buildpaths::BuildPath("screens") / "deduct_jxjy_name_list.png").string())));
        // Closes the list before the form goes out of scope.
        QTest::keyClick(pop->Edit(), Qt::Key_Escape);
    }
    // A fresh record for each state, so nothing done to it in edit mode reaches the browse
    // picture. It is declared before the form and so outlives it.
    for (int32_t state : {0, 1}) {
        auto record = StudyRecord(Env, state);
        Tfrm_ZXFJKCJXJYEdit form(manager, TEditorEnv::Month);
        form.Prepare(&List.Grid, record.Get(), List.Navigate, {});
        testsupport::SaveScreenshot(form, state == 0 ? "deduct_jxjy_edit.png"
                                                     : "deduct_jxjy_browse.png");
        // Cell editors open in edit mode only, so browsing ends with its one picture.
        if (state != 0) continue;
        // Each entry names a cell by grid, row and column, chosen for the kind of editor it opens.
        // The numbers are positions, so a change in the column order must be followed here.
        const struct {
            viewlib::TVSTGridViewer* Grid;
            int Row, Column;
            const char* Name;
        } cells[] = {{form.XLVSTEdit, 0, 1, "deduct_jxjy_cell_date.png"},
                     {form.XLVSTEdit, 0, 3, "deduct_jxjy_cell_combo.png"},
                     {form.FXLVSTEdit, 0, 3, "deduct_jxjy_cell_search.png"},
                     {form.FXLVSTEdit, 0, 4, "deduct_jxjy_cell_text.png"}};
        for (const auto& c : cells) {
            OpenCell(*c.Grid, c.Row, c.Column);
            testsupport::SaveScreenshot(form, c.Name);
            // Sent to the widget that holds the focus, the open cell editor, so that it is closed
            // before the next cell is clicked.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QApplication::processEvents();
        }
    }
}

TEST_F(EditorScreensTest, ChildrensEducation) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_ZNJYManager>();
    {
        Tfrm_ZXFJKCZNJYEdit form(manager, TEditorEnv::Month);
        form.Prepare(&List.Grid, nullptr, List.Navigate, {});
        form.Ctrl.ChoosePerson(Env.Person("P2").Get());
        form.SetDataToView(true);
        for (int i = 0; i < 3; ++i) form.btnAddClick();
        testsupport::SaveScreenshot(form, "deduct_znjy_new.png");
    }
    for (int32_t state : {0, 1}) {
        auto record = ChildRecord(Env, state);
        Tfrm_ZXFJKCZNJYEdit form(manager, TEditorEnv::Month);
        form.Prepare(&List.Grid, record.Get(), List.Navigate, {});
        testsupport::SaveScreenshot(form, state == 0 ? "deduct_znjy_edit.png"
                                                     : "deduct_znjy_browse.png");
        // The spouse's fields follow the mode: enabled for state 0, disabled for state 1.
        EXPECT_EQ(form.cbxPOZZLX->isEnabled(), state == 0);
        if (state != 0) continue;
        const struct {
            int Column;
            const char* Name;
        } cells[] = {{1, "deduct_znjy_cell_text.png"},   {3, "deduct_znjy_cell_combo.png"},
                     {5, "deduct_znjy_cell_date.png"},   {11, "deduct_znjy_cell_search.png"},
                     {13, "deduct_znjy_cell_share.png"}};
        for (const auto& c : cells) {
            // The second child's row serves for all five cells, so only the column changes.
            OpenCell(*form.VSTEdit, 1, c.Column);
            testsupport::SaveScreenshot(form, c.Name);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QApplication::processEvents();
        }
    }
}

TEST_F(EditorScreensTest, SeriousIllness) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_DBYLManager>();
    {
        TTfrm_ZXFJKCDBYLEdit form(manager, TEditorEnv::Month);
        form.Prepare(&List.Grid, nullptr, List.Navigate, {});
        form.Ctrl.ChoosePerson(Env.Person("P4").Get());
        form.SetDataToView(true);
        for (int i = 0; i < 2; ++i) form.btnAddClick();
        testsupport::SaveScreenshot(form, "deduct_dbyl_new.png");
    }
    for (int32_t state : {0, 1}) {
        auto record = IllnessRecord(Env, state);
        TTfrm_ZXFJKCDBYLEdit form(manager, TEditorEnv::Month);
        form.Prepare(&List.Grid, record.Get(), List.Navigate, {});
        testsupport::SaveScreenshot(form, state == 0 ? "deduct_dbyl_edit.png"
                                                     : "deduct_dbyl_browse.png");
        // Disabled in both passes but for different reasons: in state 0 because the record holds a
        // taxpayer's row, the third, and in state 1 because the form only browses.
        EXPECT_EQ(form.Spouse.edtPOXM->isEnabled(), false) << "a taxpayer's row, or browsing";
        if (state != 0) continue;
        const struct {
            int Row, Column;
            const char* Name;
        } cells[] = {{0, 1, "deduct_dbyl_cell_combo.png"},
                     {0, 6, "deduct_dbyl_cell_amount.png"},
                     {2, 5, "deduct_dbyl_cell_search.png"}};
        // The taxpayer's row is read-only: the country search is shown over an agent's row.
        auto patient = rtl::Query<deductcore::IUlv_ZXFJKC_DBYLMXB>(form.Rows()[2]);
        // Done after the edit picture was saved, which therefore still shows the row as the
        // taxpayer's.
        form.Rows()[2]->SetCJLY("1");
        patient->SetZZLX("208");
        for (const auto& c : cells) {
            OpenCell(*form.VSTEdit, c.Row, c.Column);
            testsupport::SaveScreenshot(form, c.Name);
            // Has to come before the Escape below, since it works on the editor of the cell that
            // is still open.
            if (c.Column == 5) SaveCountryPopup(*form.VSTEdit, "deduct_dbyl_country_list.png");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QApplication::processEvents();
        }
    }
}

TEST_F(EditorScreensTest, ElderlySupport) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_SYLRManager>();
    {
        Tfrm_ZXFJKCSYLREdit form(manager, TEditorEnv::Month);
        form.Prepare(&List.Grid, nullptr, List.Navigate, {});
        form.Ctrl.ChoosePerson(Env.Person("P2").Get());
        form.SetDataToView(true);
        // Two parents, then one co-supporter in the second grid.
        for (int i = 0; i < 2; ++i) form.btnAddClick();
        form.btnAdd1Click();
        testsupport::SaveScreenshot(form, "deduct_sylr_new.png");
        // The same form is pictured again after the choice is switched, with the rows already
        // entered, so the two pictures differ only by what the switch changes.
        form.RBtnYes->click();
        testsupport::SaveScreenshot(form, "deduct_sylr_new_onlychild.png");
    }
    for (int32_t state : {0, 1}) {
        auto record = ElderRecord(Env, state);
        Tfrm_ZXFJKCSYLREdit form(manager, TEditorEnv::Month);
        form.Prepare(&List.Grid, record.Get(), List.Navigate, {});
        testsupport::SaveScreenshot(form, state == 0 ? "deduct_sylr_edit.png"
                                                     : "deduct_sylr_browse.png");
        // The way of sharing can be chosen in edit mode here, as the record is not that of an only
        // child; browsing disables it.
        EXPECT_EQ(form.cbxFTFS->isEnabled(), state == 0);
        if (state != 0) continue;
        // ElderRecord gave both parents kind 201. The second is changed to 208 before its country
        // cell is opened, while the first keeps 201 for the other cells.
        form.Rows()[1]->SetPropTextByName("ZZLX", "208");
        const struct {
            viewlib::TVSTGridViewer* Grid;
            int Row, Column;
            const char* Name;
        } cells[] = {{form.VSTEdit, 0, 5, "deduct_sylr_cell_combo.png"},
                     {form.VSTEdit, 0, 6, "deduct_sylr_cell_date.png"},
                     {form.VSTEdit, 1, 4, "deduct_sylr_cell_search.png"},
                     {form.VSTGTSYR, 0, 0, "deduct_sylr_cell_text.png"}};
        for (const auto& c : cells) {
            OpenCell(*c.Grid, c.Row, c.Column);
            testsupport::SaveScreenshot(form, c.Name);
            // The column alone is enough to tell the country cell: the only entry from the other
            // grid uses column 0.
            if (c.Column == 4) SaveCountryPopup(*c.Grid, "deduct_sylr_country_list.png");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QApplication::processEvents();
        }
    }
}

}  // namespace
}  // namespace deductview
