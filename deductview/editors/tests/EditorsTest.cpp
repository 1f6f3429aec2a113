// Both editors opened through the registry over a real grid of the year's records and driven
// through their widgets: a person picked by pinyin initials, rows added and filled through the
// cell editors, saving, editing, stepping to the last row, and browse mode locking every input.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

#include "EditorDriving.h"
#include "EditorTestEnv.h"
#include "deductview/editors/f_FrmZXFJKCJXJYEdit.h"
#include "deductview/editors/f_FrmZXFJKCZNJYEdit.h"
#include "rtl/DateTime.h"
#include "testing/DeductionTextCases.h"
#include "viewlib/tests/HeaderCaptions.h"
#include "viewlib/controls/DateEdit.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/tests/QtTestApp.h"

namespace deductview {
namespace {

using deductcore::IUlv_ZXFJKC_SBMXB;
using deductcore::IUlv_ZXFJKC_SBZB;
using testenv::ResidentId;
using testenv::TEditorEnv;
using testenv::TListHarness;
using namespace testenv::driving;

using testenv::D;

using testenv::Manager;

// The person's stored record of the year with the rows and the state.
void Store(TEditorEnv& env, deductcore::IUlv_ZXFJKC_Manager& manager, const char* nsrid,
           const std::vector<rtl::Ref<IUlv_ZXFJKC_SBMXB>>& rows, int32_t state = 0,
           bool spouse = false) {
    rtl::Ref<IUlv_ZXFJKC_SBZB> record = manager.NewSBZB();
    // A negative result is a failed load. The assertion then leaves Store but not the calling
    // test, so tests check the number of loaded records afterwards.
    ASSERT_GE(manager.LoadObject(TEditorEnv::Year, env.Person(nsrid).Get(), record, nullptr), 0);
    // Flag, name, id type and number go together. The type 201 is the resident id card: choosing
    // 居民身份证 in the editor stores the same code.
    if (spouse) {
        record->SetSFYPO(1);
        record->SetPOXM("刘芳");
        record->SetPOZZLX("201");
        record->SetPOZZHM(ResidentId("19870101", "002"));
    }
    for (const auto& row : rows) {
        // The row passed in is itself changed here, so callers build a fresh one for each person.
        row->SetNSRID(nsrid);
        record->GetSBMXBs()->AddSBMXB(row);
    }
    std::string check = "1";
    ASSERT_TRUE(manager.SaveObject(record.Get(), check, 1, 0))
        << record->GetLastError()->GetErrorMsg() << manager.GetErrorInfo()->GetErrorMsg();
    // The record is saved first and its state then written straight to the table, so a test sees
    // the state only by loading the list afterwards. State 1 is the one the editors report as 待反馈.
    if (state != 0) {
        // The query yields null for a manager that does not serve children's education, and the
        // continuing-education table is taken.
        const std::string table = rtl::Query<deductcore::IUlv_ZXFJKC_ZNJYManager>(&manager)
                                      ? "Ulv_ZXFJKC_ZNJYZB"
                                      : "Ulv_ZXFJKC_JXJYZB";
        env.Env.Exec("UPDATE " + table + " SET SBZT = " + std::to_string(state) +
                     " WHERE NSRID = '" + nsrid + "'");
    }
}

// degree and row are two interfaces of one object, so what is set through degree is what the
// caller gets. The study runs from 2023-09-01 to 2026-06-30 and so covers the whole year 2024.
// Store fills in the person.
rtl::Ref<IUlv_ZXFJKC_SBMXB> DegreeRow() {
    rtl::Ref<IUlv_ZXFJKC_SBMXB> row =
        Manager<deductcore::IUlv_ZXFJKC_JXJYManager>()->NewJXJYMXB(0);
    auto degree = rtl::Query<deductcore::IUlv_ZXFJKC_XLJYMXB>(row);
    degree->SetRXSJ(D(2023, 9, 1));
    degree->SetBYSJ(D(2026, 6, 30));
    degree->SetJYJD("20");
    return row;
}

// Filled far enough for SaveObject to accept it, which Store asserts. The birth date repeats the
// 20150601 inside the id number, and the share of 50 is the value the drop-down test starts from.
rtl::Ref<IUlv_ZXFJKC_SBMXB> Child() {
    rtl::Ref<IUlv_ZXFJKC_SBMXB> row = Manager<deductcore::IUlv_ZXFJKC_ZNJYManager>()->NewSBMXB();
    auto child = rtl::Query<deductcore::IUlv_ZXFJKC_ZNJYMXB>(row);
    child->SetZNXM("小明");
    child->SetZNZZLX("201");
    child->SetZNZZHM(ResidentId("20150601", "003"));
    child->SetZNCSNY(D(2015, 6, 1));
    child->SetZNGJDQ("156");
    child->SetSJYJD("20");
    child->SetSJYRQQ(D(2021, 9, 1));
    child->SetJDGJDQ("156");
    child->SetJDXX("实验小学");
    child->SetFPBL(50);
    return row;
}

// GoogleTest builds a new fixture for each test, so no messages, results or runner count carry
// over. Env comes first among the members and is destroyed last: the list lets go of its records
// while the managers' environment still stands, and Env's destructor then clears the runner set
// here.
class EditorsTest : public ::testing::Test {
protected:
    EditorsTest() { viewlib::SetModalRunner(&Runner); }
    TEditorEnv Env;
    testenv::TDriveRunner Runner;
    TListHarness List;
};

// The function given to Runner.Drive does not run here but inside List.Open, while the dialog is
// shown. What it does to the database can therefore be checked after Open returns. Passing nullptr
// as the record asks for a new one, which takes the 新增 title.
TEST_F(EditorsTest, ContinuingEducationNewPersonRowFilledAndSaved) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_JXJYManager>();
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCJXJYEdit&>(dialog);
        EXPECT_EQ(form.windowTitle().toStdString(), "新增 2024年 继续教育支出信息");
        EXPECT_FALSE(form.btnPrev->isVisible());
        EXPECT_FALSE(form.btnNext->isVisible());
        // No person yet: no row.
        QTest::mouseClick(form.btnXLAdd, Qt::LeftButton);
        EXPECT_TRUE(Env.Said("纳税人信息不完整，不能增加明细"));
        // zs are the initials of Zhang San, the person P1; picking him also fills the id number
        // and its type.
        PickPerson(form.edtXM, "zs");
        EXPECT_EQ(form.edtXM->Text().toStdString(), "张三");
        EXPECT_EQ(form.edtZZHM->Text().toStdString(), Env.Person("P1")->GetZZHM());
        EXPECT_FALSE(form.edtZZLX->text().isEmpty());

        QTest::mouseClick(form.btnXLAdd, Qt::LeftButton);
        ASSERT_EQ(form.XLVSTEdit->Model().rowCount(), 1);
        EXPECT_EQ(Cell(*form.XLVSTEdit, 0, 7), "扣缴义务人");
        TypeDate(*form.XLVSTEdit, 0, 1, "2023-09-01");
        TypeDate(*form.XLVSTEdit, 0, 2, "2026-06-30");
        ChooseText(*form.XLVSTEdit, 0, 3, "大学本科");
        // Read back after the last of the three edits, so a later edit that spoiled an earlier
        // cell would show.
        EXPECT_EQ(Cell(*form.XLVSTEdit, 0, 1), "2023-09-01");
        EXPECT_EQ(Cell(*form.XLVSTEdit, 0, 2), "2026-06-30");
        EXPECT_EQ(Cell(*form.XLVSTEdit, 0, 3), "大学本科");

        // A kind of vocational row and its certificate number, typed.
        QTest::mouseClick(form.btnFXLAdd, Qt::LeftButton);
        ASSERT_EQ(form.FXLVSTEdit->Model().rowCount(), 1);
        TypeText(*form.FXLVSTEdit, 0, 4, "ZS-2024-01");
        EXPECT_EQ(Cell(*form.FXLVSTEdit, 0, 4), "ZS-2024-01");
        // An unfinished qualification would fail the check: it goes again.
        form.FXLVSTEdit->SelectRows({0});
        QTest::mouseClick(form.btnFXLDelete, Qt::LeftButton);
        EXPECT_EQ(form.FXLVSTEdit->Model().rowCount(), 0);

        // Drops the earlier message about the missing person, so that the exact comparison below
        // sees what saving says and nothing else.
        Env.UI().Clear();
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        EXPECT_EQ(Env.Messages(), std::vector<std::string>{"保存成功！"});
        EXPECT_EQ(List.SavedModes, std::vector<int>{0});
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        EXPECT_TRUE(Env.Messages().size() == 1) << "nothing left to ask about";
    };
    List.Open(TZXFJKCKind::JXJY, nullptr);
    EXPECT_EQ(Runner.Count, 1);
    // LIKE with a trailing % matches the day whatever time text is stored behind it.
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_XLJYMXB WHERE NSRID = 'P1' AND "
                        "RXSJ LIKE '2023-09-01%' AND BYSJ LIKE '2026-06-30%'"),
              1);
    List.Load(*manager);
    ASSERT_EQ(List.Records->GetCount(), 1);
    EXPECT_EQ(List.Records->GetSBZB(0)->GetXM(), "张三");
}

// The columns of a grid the user cannot bring into view: those past the part of the tree shown
// in the editor when the grid's own horizontal bar cannot show them or is itself out of sight.
std::string UnreachableColumns(viewlib::TVSTGridViewer& grid) {
    QTreeView* tree = grid.Frame().Main();
    QWidget* viewport = tree->viewport();
    // visibleRegion leaves out what parent widgets clip, which the viewport's own rectangle would
    // not show.
    const QRect shown = viewport->visibleRegion().boundingRect();
    QScrollBar* bar = grid.Frame().HorzBar();
    const bool barShown = bar->isVisible() && bar->visibleRegion().boundingRect() == bar->rect();
    // The bar's maximum is taken as the number of pixels the content can be pushed to the left.
    const int reach = barShown ? bar->maximum() : 0;
    QStringList out;
    for (int i = 0; i < grid.Columns.Count(); ++i) {
        const int right = tree->header()->sectionPosition(i) + tree->header()->sectionSize(i);
        // right() of a QRect is the last pixel inside, hence the 1. With pixels 0 to 799 shown, a
        // column ending at 1000 is reachable when the bar's maximum is 200, since 1000 - 200 is
        // not above 800; without the bar it is reported.
        if (right - reach > shown.right() + 1) out << grid.Columns.GetColumn(i)->Caption;
    }
    return out.join(QStringLiteral(", ")).toStdString();
}

// At its size, within 1340 x 680, the editor shows every column of both grids or lets the grid's
// own bar bring it into view, and cuts no caption.
TEST_F(EditorsTest, ContinuingEducationEveryColumnCanBeBroughtIntoView) {
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCJXJYEdit&>(dialog);
        EXPECT_LE(form.width(), 1340);
        EXPECT_LE(form.height(), 680);
        // Without a person the add buttons refuse, and the grids would be measured empty.
        PickPerson(form.edtXM, "zs");
        QTest::mouseClick(form.btnXLAdd, Qt::LeftButton);
        QTest::mouseClick(form.btnFXLAdd, Qt::LeftButton);
        QApplication::processEvents();
        for (viewlib::TVSTGridViewer* grid : {form.XLVSTEdit, form.FXLVSTEdit}) {
            SCOPED_TRACE(grid->Frame().Main()->objectName().toStdString());
            EXPECT_EQ(UnreachableColumns(*grid), "");
            EXPECT_EQ(testsupport::CutCaptions(*grid->Frame().Main()->header()), "");
        }
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    List.Open(TZXFJKCKind::JXJY, nullptr);
    EXPECT_EQ(Runner.Count, 1);
}

TEST_F(EditorsTest, ContinuingEducationEditStepsToTheLastRow) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_JXJYManager>();
    // The three persons in normal state, each with a row of their own.
    for (const char* nsrid : {"P1", "P2", "P4"}) Store(Env, *manager, nsrid, {DegreeRow()});
    List.Load(*manager);
    ASSERT_EQ(List.Records->GetCount(), 3);
    auto first = List.Focus(0);
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCJXJYEdit&>(dialog);
        EXPECT_EQ(form.windowTitle().toStdString(), "编辑 2024年 继续教育支出信息");
        EXPECT_FALSE(form.edtXM->isEnabled());
        EXPECT_TRUE(form.btnSave->isEnabled());
        EXPECT_TRUE(form.btnNext->isVisible());
        ASSERT_EQ(form.XLVSTEdit->Model().rowCount(), 1);
        // Saved without a change: said so.
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        EXPECT_TRUE(Env.Said("未修改，无需保存。"));
        // A change, then "下一条" asks; "不保存" goes on without it.
        TypeDate(*form.XLVSTEdit, 0, 2, "2027-06-30");
        EXPECT_EQ(Cell(*form.XLVSTEdit, 0, 2), "2027-06-30");
        // Queued ahead of the click, since the question is asked and answered while the click is
        // being handled. The 2 stands for 不保存.
        Env.UI().QueueResult(2);
        QTest::mouseClick(form.btnNext, Qt::LeftButton);
        EXPECT_EQ(form.edtXM->Text().toStdString(), List.Records->GetSBZB(1)->GetXM());
        EXPECT_TRUE(form.btnNext->isEnabled());
        QTest::mouseClick(form.btnNext, Qt::LeftButton);
        EXPECT_EQ(form.edtXM->Text().toStdString(), List.Records->GetSBZB(2)->GetXM());
        EXPECT_FALSE(form.btnNext->isEnabled()) << "the last row";
        EXPECT_TRUE(form.btnPrev->isEnabled());
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    List.Open(TZXFJKCKind::JXJY, first.Get());
    EXPECT_EQ(Runner.Count, 1);
    // The 2027 end date was typed but given up at the question, so the table must still hold none.
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_XLJYMXB WHERE BYSJ LIKE '2027%'"), 0)
        << "not saved";
}

TEST_F(EditorsTest, AwaitingFeedbackOpensWithEveryInputDisabled) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_JXJYManager>();
    // State 1 turns the dialog from 编辑 to 浏览. It is written after the save, so Load has to come
    // next.
    Store(Env, *manager, "P1", {DegreeRow()}, 1);
    List.Load(*manager);
    ASSERT_EQ(List.Records->GetCount(), 1);
    auto record = List.Focus(0);
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCJXJYEdit&>(dialog);
        EXPECT_EQ(form.windowTitle().toStdString(), "浏览 2024年 继续教育支出信息");
        for (QWidget* w : std::initializer_list<QWidget*>{form.btnSave, form.btnXLAdd,
                                                           form.btnXLDelete, form.btnFXLAdd,
                                                           form.btnFXLDelete, form.edtXM,
                                                           form.edtZZHM})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        // Disabled buttons do not prove that the grid is locked, so a click on a date cell is
        // tried too; ClickCell gives nullptr when no editor opens.
        EXPECT_EQ(ClickCell(*form.XLVSTEdit, 0, 1), nullptr) << "no cell editor";
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    List.Open(TZXFJKCKind::JXJY, record.Get());
    EXPECT_EQ(Runner.Count, 1);
}

// Fills a children's education record through the widgets in a set order, because several cells
// depend on earlier ones: the id type fixes the nationality, the number yields the birth date and
// the start date yields column 14. The codes behind the chosen texts are checked in the tables
// after the dialog has closed.
TEST_F(EditorsTest, ChildrensEducationNewChildWithSpouseSaved) {
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCZNJYEdit&>(dialog);
        EXPECT_EQ(form.windowTitle().toStdString(), "新增 2024年 子女教育支出信息");
        PickPerson(form.edtXM, "ls");
        EXPECT_EQ(form.edtXM->Text().toStdString(), "李四");
        QTest::mouseClick(form.RBtnHas, Qt::LeftButton);
        EXPECT_TRUE(form.edtPOXM->isEnabled());
        Type(form.edtPOXM, QStringLiteral("刘芳"));
        ChooseByArrows(form.cbxPOZZLX, "居民身份证");
        QTest::keyClicks(form.edtPOZZHM, QString::fromStdString(ResidentId("19870101", "002")));

        QTest::mouseClick(form.btnAdd, Qt::LeftButton);
        viewlib::TVSTGridViewer& grid = *form.VSTEdit;
        ASSERT_EQ(grid.Model().rowCount(), 1);
        TypeText(grid, 0, 1, "小明");
        ChooseText(grid, 0, 2, "子");
        EXPECT_EQ(Cell(grid, 0, 2), "子");
        // Chosen before the number is typed: with a resident id card the nationality is set to 中国
        // and its cell no longer opens.
        ChooseText(grid, 0, 3, "居民身份证");
        EXPECT_EQ(Cell(grid, 0, 6), "中国") << "a resident's nationality";
        EXPECT_EQ(ClickCell(grid, 0, 6), nullptr) << "no nationality editor for a resident";
        // Characters 7 to 14 of the number, 20150601, are the birth date that column 5 then shows.
        TypeText(grid, 0, 4, ResidentId("20150601", "003").c_str());
        EXPECT_EQ(Cell(grid, 0, 5), "2015-06-01") << "the birth date the number carries";
        ChooseText(grid, 0, 7, "义务教育");
        TypeDate(grid, 0, 8, "2021-09-15");
        // From the start's month, then kept within the year by the manager's completion.
        EXPECT_EQ(Cell(grid, 0, 14), "2024-01-01");
        ChooseSearch(grid, 0, 11, "中国");
        EXPECT_EQ(Cell(grid, 0, 11), "中国");
        TypeText(grid, 0, 12, "实验小学");
        ChooseText(grid, 0, 13, "100");
        EXPECT_EQ(Cell(grid, 0, 13), "100");

        Env.UI().Clear();
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        EXPECT_EQ(Env.Messages(), std::vector<std::string>{"保存成功！"}) << Env.Results.size();
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    List.Open(TZXFJKCKind::ZNJY, nullptr);
    EXPECT_EQ(Runner.Count, 1);
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_ZNJYZB WHERE NSRID = 'P2' AND SFYPO = 1 "
                        "AND POXM = '刘芳' AND POZZLX = '201'"),
              1);
    // The relation 子 is stored as 2 and the nationality, never typed, as 156.
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_ZNJYMXB WHERE NSRID = 'P2' AND "
                        "ZNXM = '小明' AND ZNGJDQ = '156' AND FPBL = 100 AND GX = '2' AND "
                        "ZNCSNY LIKE '2015-06-01%'"),
              1);
}

// A pre-school child's start is not typed: it is the third birthday, shown as soon as the birth
// date is known, kept when the birth date changes, and the record saves.
TEST_F(EditorsTest, ChildrensEducationPreSchoolChildStartsOnTheThirdBirthdayAndSaves) {
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCZNJYEdit&>(dialog);
        PickPerson(form.edtXM, "ls");
        QTest::mouseClick(form.btnAdd, Qt::LeftButton);
        viewlib::TVSTGridViewer& grid = *form.VSTEdit;
        ASSERT_EQ(grid.Model().rowCount(), 1);
        TypeText(grid, 0, 1, "小芳");
        ChooseText(grid, 0, 2, "女");
        // Choosing the stage sets the country and locks the start cell. It is done before the
        // birth date is known, to show that the start stays empty until then.
        ChooseText(grid, 0, 7, "学前教育阶段");
        EXPECT_EQ(Cell(grid, 0, 11), "中国") << "pre-school is at home";
        EXPECT_EQ(Cell(grid, 0, 8), "") << "no birth date yet";
        EXPECT_EQ(ClickCell(grid, 0, 8), nullptr) << "the start is not typed";
        ChooseText(grid, 0, 3, "居民身份证");
        // The number carries 20210310, so the birth date is 2021-03-10 and the third birthday
        // 2024-03-10. That day lies within 2024, so column 14 takes it over unchanged.
        TypeText(grid, 0, 4, ResidentId("20210310", "004").c_str());
        EXPECT_EQ(Cell(grid, 0, 5), "2021-03-10");
        EXPECT_EQ(Cell(grid, 0, 8), "2024-03-10");
        EXPECT_EQ(Cell(grid, 0, 14), "2024-03-10");
        // The id number still carries 2021-03-10; the typed date is the one the start follows,
        // from 2021-02-05 to 2024-02-05, and the one that is stored.
        TypeDate(grid, 0, 5, "2021-02-05");
        EXPECT_EQ(Cell(grid, 0, 8), "2024-02-05");
        EXPECT_EQ(Cell(grid, 0, 14), "2024-02-05");
        TypeText(grid, 0, 12, "阳光幼儿园");
        ChooseText(grid, 0, 13, "50");

        Env.UI().Clear();
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        EXPECT_EQ(Env.Messages(), std::vector<std::string>{"保存成功！"}) << Env.Results.size();
        EXPECT_EQ(Cell(grid, 0, 8), "2024-02-05");
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    List.Open(TZXFJKCKind::ZNJY, nullptr);
    EXPECT_EQ(Runner.Count, 1);
    // The country 156 and the two start dates were derived, not typed; they must reach the table
    // beside the typed values.
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_ZNJYMXB WHERE NSRID = 'P2' AND "
                        "ZNXM = '小芳' AND SJYJD = '10' AND JDGJDQ = '156' AND FPBL = 50 AND "
                        "ZNCSNY LIKE '2021-02-05%' AND SJYRQQ LIKE '2024-02-05%' AND "
                        "KCYXQQ LIKE '2024-02-05%'"),
              1);
}

// A child's name typed or pasted with a character that shows nothing or that GBK cannot write is
// refused as the cell's edit ends, naming the character and why: the cell keeps what it held, so
// the save has no name to store and nothing is stored.
TEST_F(EditorsTest, ChildrensEducationNameWithAnInvisibleOrUnwritableCharacterIsRefused) {
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCZNJYEdit&>(dialog);
        PickPerson(form.edtXM, "ls");
        QTest::mouseClick(form.btnAdd, Qt::LeftButton);
        viewlib::TVSTGridViewer& grid = *form.VSTEdit;
        ASSERT_EQ(grid.Model().rowCount(), 1);
        // The other cells are filled first, so that the missing name is the one thing the save can
        // complain about at the end.
        ChooseText(grid, 0, 2, "女");
        ChooseText(grid, 0, 7, "学前教育阶段");
        ChooseText(grid, 0, 3, "居民身份证");
        TypeText(grid, 0, 4, ResidentId("20210310", "004").c_str());
        TypeText(grid, 0, 12, "阳光幼儿园");
        ChooseText(grid, 0, 13, "50");
        // Checks that exactly one message came and that the name cell is still empty. The caller
        // clears the messages before each attempt, or the earlier ones would make the comparison
        // fail.
        const auto refused = [&](const std::string& what, const std::string& said) {
            SCOPED_TRACE(what);
            EXPECT_EQ(Env.Messages(), std::vector<std::string>{said});
            EXPECT_EQ(Cell(grid, 0, 1), "");
        };
        // The table every road runs: the field and the character named.
        for (const testsupport::TDeductionTextCase& c :
             testsupport::DeductionTextCases(testsupport::ChildName.Label)) {
            Env.UI().Clear();
            TypeText(grid, 0, 1, c.Text.c_str());
            refused(c.What, c.Said);
        }
        // Pasted as a clerk pastes a name copied from elsewhere.
        Env.UI().Clear();
        // The zero-width space sits between 丁 and 四, hence the 第2个字符 in the expected message.
        QApplication::clipboard()->setText(QString::fromUtf8("丁\u200B四"));
        TZXFJKCEditLink* link = ClickCell(grid, 0, 1);
        ASSERT_TRUE(link && link->Edit());
        // Selecting the whole text first makes the paste replace the content. Return ends the
        // edit, and with that the check runs.
        QTest::keyClick(link->Edit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(link->Edit(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(link->Edit(), Qt::Key_Return);
        QApplication::processEvents();
        refused("pasted zero-width space",
                "【子女姓名】含有不能显示的字符。第2个字符U+200B看不见，请删除。");

        Env.UI().Clear();
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        // Rows are counted from 1 in the message. The refused names left the cell empty, so the
        // save stops on the missing name.
        EXPECT_EQ(Env.Messages(), std::vector<std::string>{"【明细行1】子女姓名不能为空。"});
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    List.Open(TZXFJKCKind::ZNJY, nullptr);
    EXPECT_EQ(Runner.Count, 1);
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_ZNJYMXB"), 0);
}

// Two records are opened from one dialog. On the first the spouse alone changes and is saved; the
// second holds a row collected by the taxpayer, which locks the spouse inputs and the row itself.
TEST_F(EditorsTest, ChildrensEducationSpouseOnlyChangeSavedAndTaxpayerRowsLockTheSpouse) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_ZNJYManager>();
    Store(Env, *manager, "P1", {Child()});
    rtl::Ref<IUlv_ZXFJKC_SBMXB> collected = Child();
    // Source 0 marks the row as the taxpayer's own; column 17 then shows 纳税人.
    collected->SetCJLY("0");
    Store(Env, *manager, "P2", {collected});
    Env.Env.Exec("UPDATE Ulv_ZXFJKC_ZNJYZB SET SFZDLL = 0");
    List.Load(*manager);
    ASSERT_EQ(List.Records->GetCount(), 2);
    auto first = List.Focus(0);
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCZNJYEdit&>(dialog);
        ASSERT_EQ(form.windowTitle().toStdString(), "编辑 2024年 子女教育支出信息");
        EXPECT_TRUE(form.RBtnNo->isChecked());
        EXPECT_FALSE(form.edtPOXM->isEnabled());
        // Only the spouse changes: that is saved.
        QTest::mouseClick(form.RBtnHas, Qt::LeftButton);
        Type(form.edtPOXM, QStringLiteral("刘芳"));
        ChooseByArrows(form.cbxPOZZLX, "居民身份证");
        Type(form.edtPOZZHM, QString::fromStdString(ResidentId("19870101", "002")));
        Env.UI().Clear();
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        EXPECT_EQ(Env.Messages(), std::vector<std::string>{"保存成功！"});
        // The next person's child was collected by the taxpayer: the spouse stays as it is.
        QTest::mouseClick(form.btnNext, Qt::LeftButton);
        EXPECT_EQ(form.edtXM->Text().toStdString(), List.Records->GetSBZB(1)->GetXM());
        EXPECT_EQ(Cell(*form.VSTEdit, 0, 17), "纳税人");
        for (QWidget* w : std::initializer_list<QWidget*>{form.RBtnHas, form.RBtnNo, form.edtPOXM,
                                                           form.cbxPOZZLX, form.edtPOZZHM})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_EQ(ClickCell(*form.VSTEdit, 0, 1), nullptr) << "the taxpayer's row";
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    List.Open(TZXFJKCKind::ZNJY, first.Get());
    // The id is read from the record that was focused first, the one whose spouse was changed, and
    // not assumed to be P1.
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_ZNJYZB WHERE NSRID = '" +
                        first->GetNSRID() + "' AND SFYPO = 1 AND POXM = '刘芳'"),
              1);
}

// A child's dates not yet set are stored as the form of no date: their cells show empty and
// their editors open empty, not on that stored form.
TEST_F(EditorsTest, ChildrensEducationUnsetDatesOpenEmpty) {
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCZNJYEdit&>(dialog);
        PickPerson(form.edtXM, "ls");
        QTest::mouseClick(form.btnAdd, Qt::LeftButton);
        viewlib::TVSTGridViewer& grid = *form.VSTEdit;
        ASSERT_EQ(grid.Model().rowCount(), 1);
        // With compulsory education the start is typed, so column 8 opens an editor; for a
        // pre-school child it would not.
        ChooseText(grid, 0, 7, "义务教育");
        for (int column : {8, 9, 10}) {
            SCOPED_TRACE(column);
            EXPECT_EQ(Cell(grid, 0, column), "");
            TZXFJKCEditLink* link = ClickCell(grid, 0, column);
            ASSERT_TRUE(link && link->DateEdit());
            EXPECT_EQ(link->DateEdit()->Text().toStdString(), "");
            EXPECT_FALSE(link->DateEdit()->Date().isValid());
            QTest::keyClick(link->DateEdit()->EditControl(), Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_EQ(Cell(grid, 0, column), "") << "ending the edit keeps no date";
        }
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    List.Open(TZXFJKCKind::ZNJY, nullptr);
    EXPECT_EQ(Runner.Count, 1);
}

// "保存" pressed while a cell's drop-down editor is still open, the choice made and the editor
// not yet left: the open edit is ended and saved with the record, also when the list is open
// again and the click on "保存" only reaches it through the window, as the clerk's does.
TEST_F(EditorsTest, ChildrensEducationSaveEndsAnOpenDropDownEditor) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_ZNJYManager>();
    // Stored once, with a share of 50. The cases build on each other: the first leaves 100 in the
    // table, which the second starts from, so their order matters.
    Store(Env, *manager, "P1", {Child()});
    struct Case {
        const char* Name;
        Qt::Key Key;  // in the list: from the shown value to the chosen one
        const char* Shown;
        const char* Chosen;
        bool ListOpen;  // opened again once the choice is made
    };
    // In the list 50 stands directly above 100, so Down goes from 50 to 100 and Up goes back.
    const Case cases[] = {{"list closed", Qt::Key_Down, "50", "100", false},
                          {"list open again", Qt::Key_Up, "100", "50", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        List.Load(*manager);
        ASSERT_EQ(List.Records->GetCount(), 1);
        auto record = List.Focus(0);
        Runner.Drive = [&](QDialog& dialog) {
            auto& form = dynamic_cast<Tfrm_ZXFJKCZNJYEdit&>(dialog);
            viewlib::TVSTGridViewer& grid = *form.VSTEdit;
            ASSERT_EQ(Cell(grid, 0, 13), c.Shown);
            TZXFJKCEditLink* link = ClickCell(grid, 0, 13);
            ASSERT_TRUE(link && link->Combo());
            QComboBox* combo = link->Combo();
            QTest::mouseClick(combo, Qt::LeftButton);
            QApplication::processEvents();
            QAbstractItemView* list = combo->view();
            ASSERT_TRUE(list->isVisible()) << "the list is open";
            // The keys go to the list, not to the combo box, since the open list takes the input.
            // Return makes the choice and closes the list while the cell editor stays open.
            QTest::keyClick(list, c.Key);
            QTest::keyClick(list, Qt::Key_Return);
            QApplication::processEvents();
            ASSERT_EQ(combo->currentText().toStdString(), c.Chosen);
            if (c.ListOpen) {
                QTest::mouseClick(combo, Qt::LeftButton);
                QApplication::processEvents();
                ASSERT_TRUE(list->isVisible()) << "the list is open again";
            }
            // Guards the case itself: had the editor closed already, the save below would have
            // nothing to end.
            ASSERT_EQ(grid.Frame().Editing(), link) << "the editor is still open";
            Env.UI().Clear();
            // The click is sent to the window at the button's centre, mapped to window
            // coordinates. Clicking the button widget directly would hand it the event past the
            // open list, which a real mouse cannot do.
            QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {},
                              form.btnSave->mapTo(&form, form.btnSave->rect().center()));
            QApplication::processEvents();
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list is closed";
            EXPECT_EQ(Env.Messages(), std::vector<std::string>{"保存成功！"});
            EXPECT_EQ(grid.Frame().Editing(), nullptr);
            EXPECT_EQ(Cell(grid, 0, 13), c.Chosen);
            QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        };
        // The runner counts over both passes, so the check is for one more than before.
        const int before = Runner.Count;
        List.Open(TZXFJKCKind::ZNJY, record.Get());
        EXPECT_EQ(Runner.Count, before + 1);
        EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_ZNJYMXB WHERE NSRID = 'P1' AND "
                            "FPBL = " +
                            std::string(c.Chosen)),
                  1);
    }
}

TEST_F(EditorsTest, ChildrensEducationAwaitingFeedbackLocksTheSpouseToo) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_ZNJYManager>();
    // State 1 and a stored spouse: the inputs then hold values, and are still to be locked.
    Store(Env, *manager, "P1", {Child()}, 1, true);
    List.Load(*manager);
    ASSERT_EQ(List.Records->GetCount(), 1);
    auto record = List.Focus(0);
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCZNJYEdit&>(dialog);
        EXPECT_EQ(form.windowTitle().toStdString(), "浏览 2024年 子女教育支出信息");
        EXPECT_TRUE(form.RBtnHas->isChecked());
        EXPECT_EQ(form.edtPOXM->text().toStdString(), "刘芳");
        for (QWidget* w : std::initializer_list<QWidget*>{
                 form.btnSave, form.btnAdd, form.btnDelete, form.RBtnHas, form.RBtnNo,
                 form.edtPOXM, form.cbxPOZZLX, form.edtPOZZHM, form.edtXM, form.edtZZHM})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_EQ(Cell(*form.VSTEdit, 0, 1), "小明");
        EXPECT_EQ(ClickCell(*form.VSTEdit, 0, 1), nullptr);
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    List.Open(TZXFJKCKind::ZNJY, record.Get());
    EXPECT_EQ(Runner.Count, 1);
    // The record's readiness says why nothing may change; closing asks nothing.
    EXPECT_EQ(Env.Messages(), std::vector<std::string>{"记录处于待反馈状态，不能修改。"});
}

}  // namespace
}  // namespace deductview
