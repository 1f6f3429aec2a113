// The list views with the real editors registered, driven as a user does over the view fixture:
// a new record through "新增" shows in the reloaded list, a double click edits, "下一条" stops at
// the last row, and a record awaiting feedback opens locked.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <initializer_list>

#include "deductview/editors/f_FrmZXFJKCDBYLEdit.h"
#include "deductview/editors/f_FrmZXFJKCJXJYEdit.h"
#include "deductview/editors/f_FrmZXFJKCSYLREdit.h"
#include "deductview/editors/f_FrmZXFJKCZNJYEdit.h"
#include "deductview/editors/f_ZXFJKCEditors.h"
#include "deductview/editors/tests/EditorDriving.h"
#include "deductview/editors/tests/EditorTestEnv.h"
#include "deductview/listviews/tests/DeductViewEnv.h"
#include "viewlib/controls/UlvEdit.h"

namespace deductview {
namespace {

using namespace testenv::driving;
using testenv::ColumnTexts;
using testsupport::TViewFixture;

// A test sets Drive and then clicks in the list. The hook on shown dialogs runs Drive on the
// editor before that click returns, so the test can check the outcome on the next line.
class ListEditorsTest : public ::testing::Test {
protected:
    ListEditorsTest() {
        // Registered before a test shows its list, so that the list finds the real editors when it
        // opens one.
        RegisterDeductionEditors();
        // The editors run in the test's own steps; the error list of the first load is let be.
        Env.Dialogs.OnShow = [this](QDialog& dialog) {
            // Dialogs that are not deduction editors are passed over and do not count in Opened.
            auto* form = dynamic_cast<Tfrm_ZXFJKCEditBase*>(&dialog);
            if (!form) return;
            ++Opened;
            // Shown and activated because typed keys and focus changes need a visible, active
            // window to act as they do for a user.
            form->show();
            form->activateWindow();
            (void)QTest::qWaitForWindowActive(form);
            QApplication::processEvents();
            // Drive is empty until a test sets it; calling an empty std::function would throw.
            if (Drive) Drive(*form);
            // A failed ASSERT inside Drive leaves only that function, perhaps before it clicks
            // "取消". Hiding here takes the editor off the screen in that case too.
            form->hide();
        };
    }

    QTreeView& Main(TFrm_ZXFJKCList& view) { return *view.Grid()->Frame().Main(); }
    QPoint CellCentre(TFrm_ZXFJKCList& view, int row) {
        auto& grid = *view.Grid();
        // The column is found by field name, so the click does not depend on the column order.
        const QModelIndex index = grid.Model().index(row, grid.Columns.IndexOfFieldName("XM"));
        // The rectangle is relative to the visible part of the grid, so the row has to be scrolled
        // into view before it is measured.
        Main(view).scrollTo(index);
        return Main(view).visualRect(index).center();
    }
    // A row chosen by a click, then double-clicked.
    void OpenRow(TFrm_ZXFJKCList& view, int row) {
        // The position is worked out again for the second click, as the first may have scrolled
        // the grid.
        QTest::mouseClick(Main(view).viewport(), Qt::LeftButton, {}, CellCentre(view, row));
        QTest::mouseDClick(Main(view).viewport(), Qt::LeftButton, {}, CellCentre(view, row));
        QApplication::processEvents();
    }
    // Gives the first row with this name, or -1 if there is none; tests use -1 to show that a
    // person has no record before one is added.
    int RowOf(TFrm_ZXFJKCList& view, const std::string& name) {
        const auto names = ColumnTexts(*view.Grid(), "XM");
        auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : int(it - names.begin());
    }
    // "保存" answers "保存成功！", then "取消" closes without a question.
    void SaveAndClose(Tfrm_ZXFJKCEditBase& form) {
        // Clearing first leaves only the messages of this save. The count is still 1 after "取消",
        // which proves that closing a saved form asks nothing.
        Env.Env.UI().Clear();
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        EXPECT_EQ(Env.Messages(), std::vector<std::string>{"保存成功！"});
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        EXPECT_EQ(Env.Messages().size(), 1u);
    }
    int Rows(TFrm_ZXFJKCList& view) { return view.Grid()->Model().rowCount(); }
    // Index 0 is the person with id V01, whose record the tests delete and add again; index 1 is
    // V02, whose record opens locked.
    const std::string& Name(size_t i) { return TViewFixture::Persons()[i].Name; }

    testenv::TDeductViewEnv Env;
    // Replaced before each opening that needs other steps. The lambdas capture the test's locals
    // by reference, so one must not run after those locals are gone.
    std::function<void(Tfrm_ZXFJKCEditBase&)> Drive;
    // Counts over the whole test and is not reset, so the expected values keep growing.
    int Opened = 0;
};

// One list is taken through a full round: add, reload, edit, step to the end, open both end rows,
// browse. Later stages need the record that the first one saves.
TEST_F(ListEditorsTest, ContinuingEducationAddedEditedSteppedAndBrowsed) {
    // 张伟 has no record yet: "新增" makes it.
    Env.Env.Exec("DELETE FROM Ulv_ZXFJKC_JXJYZB WHERE NSRID = 'V01'");
    // Shown after the delete, so the first load already lacks the person: 18 rows now, 19 once the
    // record is added.
    TFrm_ZXFJKCList* view = Env.Show(TZXFJKCKind::JXJY);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Rows(*view), 18);
    ASSERT_EQ(RowOf(*view, Name(0)), -1);

    Drive = [&](Tfrm_ZXFJKCEditBase& base) {
        // Casting to a reference throws std::bad_cast if the list opened another kind of editor,
        // so the wrong form cannot go unnoticed.
        auto& form = dynamic_cast<Tfrm_ZXFJKCJXJYEdit&>(base);
        EXPECT_EQ(form.windowTitle().toStdString(), "新增 2019年 继续教育支出信息");
        PickPerson(form.edtXM, "zw");
        // The rest of the entry and the query below depend on this person, so the steps end here
        // if the search text settled on someone else.
        ASSERT_EQ(form.edtXM->Text().toStdString(), Name(0));
        QTest::mouseClick(form.btnXLAdd, Qt::LeftButton);
        ASSERT_EQ(form.XLVSTEdit->Model().rowCount(), 1);
        // The start and end dates go into columns 1 and 2; the query after the save finds them
        // again as RXSJ and BYSJ.
        TypeDate(*form.XLVSTEdit, 0, 1, "2018-09-01");
        TypeDate(*form.XLVSTEdit, 0, 2, "2021-06-30");
        ChooseText(*form.XLVSTEdit, 0, 3, "大学本科");
        EXPECT_EQ(Cell(*form.XLVSTEdit, 0, 3), "大学本科");
        SaveAndClose(form);
    };
    QTest::mouseClick(view->btn_Add, Qt::LeftButton);
    EXPECT_EQ(Opened, 1);
    // The trailing % accepts a time of day stored after the date.
    EXPECT_EQ(Env.Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_XLJYMXB WHERE NSRID = 'V01' AND "
                            "RXSJ LIKE '2018-09-01%' AND BYSJ LIKE '2021-06-30%'"),
              1);
    // The list may reload after the click has returned, so the test runs the event loop until the
    // new row is there.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Rows(*view) == 19; }));
    ASSERT_GE(RowOf(*view, Name(0)), 0) << "the list reloaded with the new record";

    // A double click on the new row edits it; "下一条" walks to the last row and stops there.
    const int added = RowOf(*view, Name(0));
    // Read before the editor opens, as the name on which stepping has to end.
    const std::string lastName = ColumnTexts(*view->Grid(), "XM").back();
    int steps = 0;
    Drive = [&](Tfrm_ZXFJKCEditBase& form) {
        EXPECT_EQ(form.windowTitle().toStdString(), "编辑 2019年 继续教育支出信息");
        EXPECT_EQ(form.edtXM->Text().toStdString(), Name(0));
        // An existing record keeps its person: the name is shown but cannot be changed.
        EXPECT_FALSE(form.edtXM->isEnabled());
        // The limit of 40 is well above the 19 rows. If the button never went disabled, the loop
        // would still end and the checks on the name and step count would fail.
        while (form.btnNext->isEnabled() && steps < 40) {
            QTest::mouseClick(form.btnNext, Qt::LeftButton);
            ++steps;
        }
        EXPECT_EQ(form.edtXM->Text().toStdString(), lastName);
        EXPECT_TRUE(form.btnPrev->isEnabled());
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    // Drops the messages of the earlier save, so the loop below sees only what this opening
    // produced.
    Env.Env.UI().Clear();
    OpenRow(*view, added);
    EXPECT_EQ(Opened, 2);
    // Each click moves one row. With 19 rows and the new record at row 5, the last row is 18 and
    // 13 steps are needed.
    EXPECT_EQ(steps, Rows(*view) - 1 - added);
    for (const auto& r : Env.Env.UI().Records())
        EXPECT_NE(r.Text, "您的数据尚未保存,是否保存?") << "nothing changed, nothing to ask";

    // The step buttons follow the opened row's neighbours from the start: the last row has no
    // next, the first no previous.
    for (const int row : {Rows(*view) - 1, 0}) {
        SCOPED_TRACE("row " + std::to_string(row));
        // For the last of 19 rows, row 18, next is off and previous on; for row 0 it is the other
        // way round.
        Drive = [&](Tfrm_ZXFJKCEditBase& form) {
            EXPECT_EQ(form.btnNext->isEnabled(), row < Rows(*view) - 1);
            EXPECT_EQ(form.btnPrev->isEnabled(), row > 0);
            QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        };
        OpenRow(*view, row);
    }
    // Two openings before the loop and one for each of its two rows.
    EXPECT_EQ(Opened, 4);

    // 王芳's record awaits feedback: browsed, every input disabled.
    Drive = [&](Tfrm_ZXFJKCEditBase& base) {
        // Only the window title, the person and the enabled states are checked here; a locked
        // record takes no input, and "取消" must still close it.
        auto& form = dynamic_cast<Tfrm_ZXFJKCJXJYEdit&>(base);
        EXPECT_EQ(form.windowTitle().toStdString(), "浏览 2019年 继续教育支出信息");
        EXPECT_EQ(form.edtXM->Text().toStdString(), Name(1));
        for (QWidget* w : std::initializer_list<QWidget*>{
                 form.btnSave, form.btnXLAdd, form.btnXLDelete, form.btnFXLAdd,
                 form.btnFXLDelete, form.edtXM, form.edtZZHM})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    // The row is looked up again by name, since its place depends on the order of the reloaded
    // list.
    OpenRow(*view, RowOf(*view, Name(1)));
    EXPECT_EQ(Opened, 5);
}

TEST_F(ListEditorsTest, ChildrensEducationChildWithSpouseAddedEditedSteppedAndBrowsed) {
    using testenv::ResidentId;
    // The same number is written to V02's record by SQL and typed into the new record's form, so
    // both spouses carry one identity.
    const std::string spouseId = ResidentId("19870101", "002");
    Env.Env.Exec("DELETE FROM Ulv_ZXFJKC_ZNJYZB WHERE NSRID = 'V01'");
    // 王芳 awaits feedback, with a spouse.
    Env.Env.Exec("UPDATE Ulv_ZXFJKC_ZNJYZB SET SFYPO = 1, POXM = '刘芳', POZZLX = '201', "
                 "POZZHM = '" + spouseId + "' WHERE NSRID = 'V02'");
    // Both statements run before the list is shown, so it loads with V01 missing and V02's spouse
    // in place.
    TFrm_ZXFJKCList* view = Env.Show(TZXFJKCKind::ZNJY);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Rows(*view), 18);

    Drive = [&](Tfrm_ZXFJKCEditBase& base) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCZNJYEdit&>(base);
        EXPECT_EQ(form.windowTitle().toStdString(), "新增 2019年 子女教育支出信息");
        PickPerson(form.edtXM, "zw");
        ASSERT_EQ(form.edtXM->Text().toStdString(), Name(0));
        // The spouse area is switched on before it is typed into; a disabled field would take no
        // keys, hence the ASSERT.
        QTest::mouseClick(form.RBtnHas, Qt::LeftButton);
        ASSERT_TRUE(form.edtPOXM->isEnabled());
        Type(form.edtPOXM, QStringLiteral("刘芳"));
        ChooseByArrows(form.cbxPOZZLX, "居民身份证");
        QTest::keyClicks(form.edtPOZZHM, QString::fromStdString(spouseId));

        QTest::mouseClick(form.btnAdd, Qt::LeftButton);
        // The numbers below are grid columns. Columns 2, 6, 9 and 10 are not typed, and the save
        // has to succeed without the test filling them.
        viewlib::TVSTGridViewer& grid = *form.VSTEdit;
        ASSERT_EQ(grid.Model().rowCount(), 1);
        TypeText(grid, 0, 1, "小明");
        ChooseText(grid, 0, 3, "居民身份证");
        TypeText(grid, 0, 4, ResidentId("20100601", "003").c_str());
        TypeDate(grid, 0, 5, "2010-06-01");
        ChooseText(grid, 0, 7, "义务教育");
        TypeDate(grid, 0, 8, "2016-09-01");
        ChooseSearch(grid, 0, 11, "中国");
        TypeText(grid, 0, 12, "实验小学");
        // The share is picked from a list as text; the query below expects it in the table as FPBL
        // = 100.
        ChooseText(grid, 0, 13, "100");
        SaveAndClose(form);
    };
    QTest::mouseClick(view->btn_Add, Qt::LeftButton);
    EXPECT_EQ(Opened, 1);
    // One save writes two tables: this query checks the header with the spouse, the next one the
    // child's detail row.
    EXPECT_EQ(Env.Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_ZNJYZB WHERE NSRID = 'V01' AND "
                            "SFYPO = 1 AND POXM = '刘芳'"),
              1);
    EXPECT_EQ(Env.Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_ZNJYMXB WHERE NSRID = 'V01' AND "
                            "ZNXM = '小明' AND FPBL = 100"),
              1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Rows(*view) == 19; }));
    // Looked up only after the wait, because the old list has no row for this person.
    const int added = RowOf(*view, Name(0));
    ASSERT_GE(added, 0) << "the list reloaded with the new record";

    // Edited with its child and spouse shown; "下一条" walks to the last row and stops there.
    const std::string lastName = ColumnTexts(*view->Grid(), "XM").back();
    int steps = 0;
    Drive = [&](Tfrm_ZXFJKCEditBase& base) {
        // Reads back what the first stage saved: the spouse choice, the spouse's name and the
        // child, all loaded from the record and not left over from the earlier form.
        auto& form = dynamic_cast<Tfrm_ZXFJKCZNJYEdit&>(base);
        EXPECT_EQ(form.windowTitle().toStdString(), "编辑 2019年 子女教育支出信息");
        EXPECT_TRUE(form.RBtnHas->isChecked());
        EXPECT_EQ(form.edtPOXM->text().toStdString(), "刘芳");
        EXPECT_TRUE(form.edtPOXM->isEnabled());
        EXPECT_EQ(Cell(*form.VSTEdit, 0, 1), "小明");
        while (form.btnNext->isEnabled() && steps < 40) {
            QTest::mouseClick(form.btnNext, Qt::LeftButton);
            ++steps;
        }
        EXPECT_EQ(form.edtXM->Text().toStdString(), lastName);
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    OpenRow(*view, added);
    EXPECT_EQ(Opened, 2);
    // The same sum as for continuing education: last row index minus the row opened.
    EXPECT_EQ(steps, Rows(*view) - 1 - added);

    // Awaiting feedback: browsed, the spouse area locked as well.
    Drive = [&](Tfrm_ZXFJKCEditBase& base) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCZNJYEdit&>(base);
        EXPECT_EQ(form.windowTitle().toStdString(), "浏览 2019年 子女教育支出信息");
        EXPECT_EQ(form.edtXM->Text().toStdString(), Name(1));
        // The spouse's data must still be shown although its inputs are locked, so the values are
        // checked before the enabled states.
        EXPECT_TRUE(form.RBtnHas->isChecked());
        EXPECT_EQ(form.edtPOXM->text().toStdString(), "刘芳");
        for (QWidget* w : std::initializer_list<QWidget*>{
                 form.btnSave, form.btnAdd, form.btnDelete, form.RBtnHas, form.RBtnNo,
                 form.edtPOXM, form.cbxPOZZLX, form.edtPOZZHM, form.edtXM, form.edtZZHM})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    OpenRow(*view, RowOf(*view, Name(1)));
    EXPECT_EQ(Opened, 3);
}

// Stepping with "下一条" from the row to the last one: the number of steps.
int StepToTheEnd(Tfrm_ZXFJKCEditBase& form) {
    // Returns 0 if the form is already at the last row. The limit of 40 ends the loop if the
    // button stays enabled, and the caller's comparison with the row count then fails.
    int steps = 0;
    while (form.btnNext->isEnabled() && steps < 40) {
        QTest::mouseClick(form.btnNext, Qt::LeftButton);
        ++steps;
    }
    return steps;
}

// Follows the add and edit stages of the tests above, with amounts in the grid; no locked record
// is opened here.
TEST_F(ListEditorsTest, SeriousIllnessAddedListedReopenedAndStepped) {
    Env.Env.Exec("DELETE FROM Ulv_ZXFJKC_DBYLZB WHERE NSRID = 'V01'");
    TFrm_ZXFJKCList* view = Env.Show(TZXFJKCKind::DBYL);
    ASSERT_NE(view, nullptr);
    // The row count is remembered and not fixed, so the later check asks only for one row more.
    const int before = Rows(*view);
    ASSERT_EQ(RowOf(*view, Name(0)), -1);
    Drive = [&](Tfrm_ZXFJKCEditBase& base) {
        auto& form = dynamic_cast<TTfrm_ZXFJKCDBYLEdit&>(base);
        EXPECT_EQ(form.windowTitle().toStdString(), "新增 2019年 大病医疗支出信息");
        PickPerson(form.edtXM, "zw");
        ASSERT_EQ(form.edtXM->Text().toStdString(), Name(0));
        QTest::mouseClick(form.btnAdd, Qt::LeftButton);
        viewlib::TVSTGridViewer& grid = *form.VSTEdit;
        ASSERT_EQ(grid.Model().rowCount(), 1);
        ChooseText(grid, 0, 1, "本人或户主");
        // Choosing the person's own relation in column 1 fills the name in column 2 with no
        // typing, which is why the person has to be picked first.
        EXPECT_EQ(Cell(grid, 0, 2), Name(0));
        TypeText(grid, 0, 7, "80000");
        TypeText(grid, 0, 6, "23456.7");
        // The cell shows amounts with two decimals, so "23456.7" typed reads back as "23456.70".
        EXPECT_EQ(Cell(grid, 0, 6), "23456.70");
        SaveAndClose(form);
    };
    QTest::mouseClick(view->btn_Add, Qt::LeftButton);
    EXPECT_EQ(Opened, 1);
    // Checks that the relation chosen in column 1 is stored as GX '0', and that exactly one such
    // row exists for the person.
    EXPECT_EQ(Env.Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_DBYLMXB WHERE NSRID = 'V01' AND "
                            "GX = '0' AND CJLY = '1'"),
              1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Rows(*view) == before + 1; }));
    const int added = RowOf(*view, Name(0));
    ASSERT_GE(added, 0) << "the list reloaded with the new record";

    int steps = 0;
    // The saved amount must return from the database in the same two-decimal form. The step count
    // goes to the outer variable, so it can be compared after the editor has closed.
    Drive = [&](Tfrm_ZXFJKCEditBase& base) {
        auto& form = dynamic_cast<TTfrm_ZXFJKCDBYLEdit&>(base);
        EXPECT_EQ(form.windowTitle().toStdString(), "编辑 2019年 大病医疗支出信息");
        EXPECT_EQ(Cell(*form.VSTEdit, 0, 6), "23456.70");
        EXPECT_EQ(Cell(*form.VSTEdit, 0, 11), "扣缴义务人");
        steps = StepToTheEnd(form);
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    // Without this the messages from adding the record would be mixed with those of the reopening.
    Env.Env.UI().Clear();
    OpenRow(*view, added);
    EXPECT_EQ(Opened, 2);
    EXPECT_EQ(steps, Rows(*view) - 1 - added);
    for (const auto& r : Env.Env.UI().Records())
        EXPECT_NE(r.Text, "您的数据尚未保存,是否保存?") << "nothing changed, nothing to ask";
}

// Takes the only-child case, in which the form fills the amount and the validity dates itself; the
// test types just the parent's name and document.
TEST_F(ListEditorsTest, ElderlySupportOnlyChildAddedListedReopenedAndBrowsed) {
    using testenv::ResidentId;
    Env.Env.Exec("DELETE FROM Ulv_ZXFJKC_SYLRZB WHERE NSRID = 'V01'");
    TFrm_ZXFJKCList* view = Env.Show(TZXFJKCKind::SYLR);
    ASSERT_NE(view, nullptr);
    const int before = Rows(*view);
    Drive = [&](Tfrm_ZXFJKCEditBase& base) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCSYLREdit&>(base);
        EXPECT_EQ(form.windowTitle().toStdString(), "新增 2019年 赡养老人支出信息");
        PickPerson(form.edtXM, "zw");
        ASSERT_EQ(form.edtXM->Text().toStdString(), Name(0));
        // Picked before the row is added; the yearly amount checked next comes from this choice,
        // as nothing is typed into that field.
        QTest::mouseClick(form.RBtnYes, Qt::LeftButton);
        EXPECT_EQ(form.edtBNDYKCJE->text().toStdString(), "2000.00") << "the standard of 2019";
        QTest::mouseClick(form.btnAdd, Qt::LeftButton);
        viewlib::TVSTGridViewer& grid = *form.VSTEdit;
        ASSERT_EQ(grid.Model().rowCount(), 1);
        TypeText(grid, 0, 1, "张大山");
        ChooseText(grid, 0, 2, "居民身份证");
        TypeText(grid, 0, 3, ResidentId("19500501", "005").c_str());
        // The dates were not typed: the new row is expected to cover the whole of 2019 by itself.
        EXPECT_EQ(Cell(grid, 0, 7), "2019-01-01");
        EXPECT_EQ(Cell(grid, 0, 8), "2019-12-31");
        SaveAndClose(form);
    };
    QTest::mouseClick(view->btn_Add, Qt::LeftButton);
    EXPECT_EQ(Opened, 1);
    // The steps above never touch cbxFTFS, so '-1' is what gets saved when no way of sharing is
    // chosen.
    EXPECT_EQ(Env.Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_SYLRZB WHERE NSRID = 'V01' AND "
                            "DSZN = '10' AND FTFS = '-1'"),
              1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Rows(*view) == before + 1; }));
    const int added = RowOf(*view, Name(0));
    ASSERT_GE(added, 0);

    int steps = 0;
    Drive = [&](Tfrm_ZXFJKCEditBase& base) {
        // The choice and the amount come from the stored header and the parent's name from the
        // detail row, so this shows that both were saved and loaded.
        auto& form = dynamic_cast<Tfrm_ZXFJKCSYLREdit&>(base);
        EXPECT_EQ(form.windowTitle().toStdString(), "编辑 2019年 赡养老人支出信息");
        EXPECT_TRUE(form.RBtnYes->isChecked());
        EXPECT_EQ(form.edtBNDYKCJE->text().toStdString(), "2000.00");
        EXPECT_EQ(Cell(*form.VSTEdit, 0, 1), "张大山");
        steps = StepToTheEnd(form);
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    OpenRow(*view, added);
    EXPECT_EQ(Opened, 2);
    EXPECT_EQ(steps, Rows(*view) - 1 - added);

    // 王芳's record awaits feedback: browsed, the header locked as well.
    Drive = [&](Tfrm_ZXFJKCEditBase& base) {
        // The list below mixes buttons, header inputs and a spouse field, so an area left unlocked
        // would show up by its object name.
        auto& form = dynamic_cast<Tfrm_ZXFJKCSYLREdit&>(base);
        EXPECT_EQ(form.windowTitle().toStdString(), "浏览 2019年 赡养老人支出信息");
        for (QWidget* w : std::initializer_list<QWidget*>{
                 form.btnSave, form.btnAdd, form.btnAdd1, form.RBtnYes, form.RBtnNo,
                 form.cbxFTFS, form.edtBNDYKCJE, form.Spouse.edtPOXM})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    OpenRow(*view, RowOf(*view, Name(1)));
    // One opening each for adding, editing and browsing; stepping moves within the same form and
    // adds none.
    EXPECT_EQ(Opened, 3);
}

}  // namespace
}  // namespace deductview
