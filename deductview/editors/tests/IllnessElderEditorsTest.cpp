// The serious-illness and elderly-support editors opened through the registry over a real grid
// and driven through their widgets: patients and supported persons filled through the cell
// editors, the only-child choice, saving, closing with changes, and browse mode.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "EditorDriving.h"
#include "EditorTestEnv.h"
#include "deductview/editors/f_FrmZXFJKCDBYLEdit.h"
#include "deductview/editors/f_FrmZXFJKCSYLREdit.h"
#include "rtl/DateTime.h"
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
using testenv::TListHarness;
using namespace testenv::driving;

using testenv::Manager;

// The question a form asks when it is closed with unsaved changes; the tests compare the whole
// text, punctuation included.
const std::string Question = "您的数据尚未保存,是否保存?";

// A patient row complete enough to be saved. It is returned through the common row interface that
// StoreWithSpouse takes, while the setters reach the same row through the queried illness
// interface.
rtl::Ref<IUlv_ZXFJKC_SBMXB> Patient() {
    rtl::Ref<IUlv_ZXFJKC_SBMXB> row = Manager<deductcore::IUlv_ZXFJKC_DBYLManager>()->NewSBMXB();
    auto patient = rtl::Query<deductcore::IUlv_ZXFJKC_DBYLMXB>(row);
    patient->SetGX("1");
    patient->SetXM("刘芳");
    patient->SetZZLX("201");
    patient->SetZZHM(ResidentId("19870101", "002"));
    patient->SetGJDQ("156");
    // The part borne must stay at or below the total, so 20000 goes with 50000; the editor shows
    // the first as "20000.00" in column 6.
    patient->SetGRFDJE(rtl::Currency::FromInt(20000));
    patient->SetYLZCZJE(rtl::Currency::FromInt(50000));
    return row;
}

rtl::Ref<IUlv_ZXFJKC_SBMXB> Parent() {
    rtl::Ref<IUlv_ZXFJKC_SBMXB> row = Manager<deductcore::IUlv_ZXFJKC_SYLRManager>()->NewSBMXB();
    auto parent = rtl::Query<deductcore::IUlv_ZXFJKC_SYLRMXB>(row);
    parent->SetXM("张大山");
    parent->SetZZLX("201");
    parent->SetZZHM(ResidentId("19500501", "005"));
    parent->SetGJDQ("156");
    parent->SetYNSRGX("5");
    // Must agree with the birth date inside the identity number set above, 19500501.
    parent->SetCSRQ(rtl::EncodeDate(1950, 5, 1));
    // The parent turned sixty in 2010, so the validity covers the whole of 2024.
    parent->SetKCYXQQ(rtl::EncodeDate(2024, 1, 1));
    parent->SetKCYXQZ(rtl::EncodeDate(2024, 12, 31));
    return row;
}

// The person's stored record of the year with the rows, the state and a spouse.
void StoreWithSpouse(TEditorEnv& env, deductcore::IUlv_ZXFJKC_Manager& manager, const char* table,
                     const char* nsrid, const std::vector<rtl::Ref<IUlv_ZXFJKC_SBMXB>>& rows,
                     int32_t state = 0, bool spouse = false) {
    rtl::Ref<IUlv_ZXFJKC_SBZB> record = manager.NewSBZB();
    // Accepts every non-negative result, because the person may have no stored record yet; the
    // tests that read back a saved record expect exactly 0. An ASSERT in this helper leaves the
    // helper only, and the calling test goes on.
    ASSERT_GE(manager.LoadObject(TEditorEnv::Year, env.Person(nsrid).Get(), record, nullptr), 0);
    if (spouse) {
        record->SetSFYPO(1);
        record->SetPOXM("刘芳");
        record->SetPOZZLX("201");
        record->SetPOZZHM(ResidentId("19870101", "002"));
    }
    // The query gives null for an illness record, so these values go into elderly-support records
    // alone. They are those of an only child: no share method and 3000 a month, which the editor
    // later shows with "是" checked.
    if (auto elder = rtl::Query<deductcore::IUlv_ZXFJKC_SYLRZB>(record)) {
        elder->SetDSZN("10");
        elder->SetFTFS("-1");
        elder->SetBNDYKCJE(rtl::Currency::FromInt(3000));
    }
    for (const auto& row : rows) {
        row->SetNSRID(nsrid);
        record->GetSBMXBs()->AddSBMXB(row);
    }
    std::string check = "1";
    // Both the record's and the manager's messages are printed on failure, since the refusal may
    // have been noted in either.
    ASSERT_TRUE(manager.SaveObject(record.Get(), check, 1, 0))
        << record->GetLastError()->GetErrorMsg() << manager.GetErrorInfo()->GetErrorMsg();
    // The state is written straight into the table after saving, so the test decides what the
    // editor finds: 0 opens for editing, 1 for browsing. Only the record's table is changed here,
    // not the rows'.
    env.Env.Exec(std::string("UPDATE ") + table + " SET SFZDLL = 0, SBZT = " +
                 std::to_string(state) + " WHERE NSRID = '" + nsrid + "'");
}

// List.Open shows an editor, and the modal runner set here hands that dialog to Runner.Drive and
// counts it in Runner.Count. Each test therefore sets Drive first and calls Open afterwards. List
// is declared last and so is destroyed before Runner and Env.
class IllnessElderEditorsTest : public ::testing::Test {
protected:
    IllnessElderEditorsTest() { viewlib::SetModalRunner(&Runner); }
    TEditorEnv Env;
    testenv::TDriveRunner Runner;
    TListHarness List;
};

TEST_F(IllnessElderEditorsTest, IllnessNewPatientOfThePersonFilledAndSaved) {
    // This runs inside List.Open further down, not here. An ASSERT in it returns from the lambda
    // only, so the database checks after Open are still carried out.
    Runner.Drive = [&](QDialog& dialog) {
        // The cast to a reference throws if another kind of dialog was opened, so the steps below
        // cannot run on the wrong form.
        auto& form = dynamic_cast<TTfrm_ZXFJKCDBYLEdit&>(dialog);
        EXPECT_EQ(form.windowTitle().toStdString(), "新增 2024年 大病医疗支出信息");
        PickPerson(form.edtXM, "zs");
        QTest::mouseClick(form.btnAdd, Qt::LeftButton);
        viewlib::TVSTGridViewer& grid = *form.VSTEdit;
        ASSERT_EQ(grid.Model().rowCount(), 1);
        // The editable columns' headers carry the pencil, the others none.
        for (int column : {0, 1, 7, 8})
            EXPECT_EQ(grid.Model().headerData(column, Qt::Horizontal, Qt::DecorationRole).isValid(),
                      column >= 1 && column <= 7)
                << column;
        // Choosing the person themselves as the patient fills the name, document kind, number and
        // nationality from the person picked above; the checks on columns 2 to 5 read these copied
        // values without typing any of them.
        ChooseText(grid, 0, 1, "本人或户主");
        EXPECT_EQ(Cell(grid, 0, 1), "本人或户主");
        EXPECT_EQ(Cell(grid, 0, 2), "张三");
        EXPECT_EQ(Cell(grid, 0, 3), form.edtZZLX->text().toStdString());
        EXPECT_EQ(Cell(grid, 0, 4), Env.Person("P1")->GetZZHM());
        EXPECT_EQ(Cell(grid, 0, 5), "中国");
        EXPECT_EQ(ClickCell(grid, 0, 5), nullptr) << "no nationality editor for a resident";
        // The total first (ended by Tab): the part borne may not exceed it.
        TZXFJKCEditLink* total = ClickCell(grid, 0, 7);
        ASSERT_TRUE(total && total->Edit());
        QTest::keyClick(total->Edit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(total->Edit(), "5000");
        QTest::keyClick(total->Edit(), Qt::Key_Tab);
        // Lets queued events run, so that the finished edit has reached the cell before it is
        // read.
        QApplication::processEvents();
        EXPECT_EQ(Cell(grid, 0, 7), "5000.00");
        // A minus sign is no amount here: the cell keeps its value.
        TZXFJKCEditLink* borne = ClickCell(grid, 0, 6);
        ASSERT_TRUE(borne && borne->Edit());
        EXPECT_FALSE(borne->Edit()->AllowNegative());
        // Select all first, so that the typed text replaces the cell's old amount instead of being
        // added to it.
        QTest::keyClick(borne->Edit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(borne->Edit(), "-5");
        QTest::keyClick(borne->Edit(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_NE(Cell(grid, 0, 6), "-5.00");
        // The refused amount may leave the cell editor open. Escape drops it, and the check below
        // makes sure that the next TypeText starts with no editor active.
        if (grid.Frame().Editing()) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(grid.Frame().Editing(), nullptr);
        TypeText(grid, 0, 6, "1234.5");
        EXPECT_EQ(Cell(grid, 0, 6), "1234.50");
        // Entering the part borne must leave the total alone; 1234.50 is within 5000.00, so both
        // amounts stand.
        EXPECT_EQ(Cell(grid, 0, 7), "5000.00");
        Type(form.Spouse.edtPOXM, QStringLiteral("刘芳"));
        ChooseByArrows(form.Spouse.cbxPOZZLX, "居民身份证");
        QTest::keyClicks(form.Spouse.edtPOZZHM, QString::fromStdString(ResidentId("19870101", "002")));
        // Earlier messages are dropped, so that the comparison below proves that saving gave
        // exactly one message.
        Env.UI().Clear();
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        EXPECT_EQ(Env.Messages(), std::vector<std::string>{"保存成功！"}) << Env.Results.size();
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    // Passing no record opens the editor for a new one; the person is then picked inside the form.
    List.Open(TZXFJKCKind::DBYL, nullptr);
    // Shows that the dialog really opened and the lambda ran; without it the checks inside could
    // be skipped unnoticed.
    EXPECT_EQ(Runner.Count, 1);
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_DBYLZB WHERE NSRID = 'P1' AND "
                        "POXM = '刘芳' AND POZZLX = '201'"),
              1);
    // The row holds codes where the grid showed words: the relationship chosen as "本人或户主" is
    // stored as '0' and the nationality shown as "中国" as '156'.
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_DBYLMXB WHERE NSRID = 'P1' AND "
                        "GX = '0' AND XM = '张三' AND GJDQ = '156' AND CJLY = '1'"),
              1);
    auto manager = Manager<deductcore::IUlv_ZXFJKC_DBYLManager>();
    rtl::Ref<IUlv_ZXFJKC_SBZB> saved = manager->NewSBZB();
    // Read back through a new record object, so the amounts come from the database and not from
    // the form's memory.
    ASSERT_EQ(manager->LoadObject(TEditorEnv::Year, Env.Person("P1").Get(), saved, nullptr), 0);
    auto row = rtl::Query<deductcore::IUlv_ZXFJKC_DBYLMXB>(saved->GetSBMXBs()->GetSBMXB(0));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->GetGRFDJE().ToString(), "1234.50");
    EXPECT_EQ(row->GetYLZCZJE().ToString(), "5000.00");
}

// A row that was already reported is not removed by the delete button but marked as deleted.
// Editing it afterwards turns the mark into modified and tells the user that the deletion is
// withdrawn.
TEST_F(IllnessElderEditorsTest, IllnessReportedRowKeptMarkedDeletedThenEditedBack) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_DBYLManager>();
    StoreWithSpouse(Env, *manager, "Ulv_ZXFJKC_DBYLZB", "P1", {Patient()});
    // StoreWithSpouse sets the state of the record only; the row needs its own state 2 to count as
    // reported. This has to come before List.Load, which reads the records for the editor.
    Env.Env.Exec("UPDATE Ulv_ZXFJKC_DBYLMXB SET SBZT = 2");
    List.Load(*manager);
    ASSERT_EQ(List.Records->GetCount(), 1);
    auto record = List.Focus(0);
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<TTfrm_ZXFJKCDBYLEdit&>(dialog);
        EXPECT_EQ(form.windowTitle().toStdString(), "编辑 2024年 大病医疗支出信息");
        viewlib::TVSTGridViewer& grid = *form.VSTEdit;
        EXPECT_EQ(Cell(grid, 0, 6), "20000.00");
        EXPECT_EQ(ClickCell(grid, 0, 0), nullptr);
        Env.UI().Clear();
        // Answers are queued before the click that asks, because the message appears and is
        // answered while the click is being handled.
        Env.UI().QueueResult(svclib::mrYes);
        QTest::mouseClick(form.btnDelete, Qt::LeftButton);
        ASSERT_EQ(grid.Model().rowCount(), 1) << "kept, marked deleted";
        EXPECT_EQ(form.Rows()[0]->GetBGLX(), deductcore::BGLXDeleted);
        TypeText(grid, 0, 2, "刘芳芳");
        EXPECT_EQ(Cell(grid, 0, 2), "刘芳芳");
        EXPECT_EQ(form.Rows()[0]->GetBGLX(), deductcore::BGLXModified);
        // The two messages in order: the first comes from the delete button and takes the queued
        // yes, the second from the edit of the deleted row.
        EXPECT_EQ(Env.Messages(),
                  (std::vector<std::string>{
                      "该信息已报送成功，删除后需要重新报送方能真正删除。",
                      "本次修改了已删除的记录，保存后将自动撤销该记录的删除操作，如确需删除，"
                      "请重新进行删除操作。"}));
        // Closing asks; "不保存" closes without it.
        Env.UI().QueueResult(2);
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        EXPECT_EQ(Env.Messages().back(), Question);
    };
    List.Open(TZXFJKCKind::DBYL, record.Get());
    // The old name is still in the table, so neither the deletion mark nor the new name was
    // written on closing without saving.
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_DBYLMXB WHERE XM = '刘芳'"), 1);
}

// The editor is opened as new, and picking a person who already has a record brings in the stored
// spouse and rows. Nothing is typed after that, yet closing must ask.
TEST_F(IllnessElderEditorsTest, IllnessPersonWithAStoredSpouseAsksOnClosing) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_DBYLManager>();
    StoreWithSpouse(Env, *manager, "Ulv_ZXFJKC_DBYLZB", "P2", {Patient()}, 0, true);
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<TTfrm_ZXFJKCDBYLEdit&>(dialog);
        PickPerson(form.edtXM, "ls");
        EXPECT_EQ(form.Spouse.edtPOXM->text().toStdString(), "刘芳");
        // Compares the code behind the chosen entry, not its display text.
        EXPECT_EQ(form.Spouse.cbxPOZZLX->SelectedRelateItem().toStdString(), "201");
        EXPECT_EQ(Cell(*form.VSTEdit, 0, 2), "刘芳");
        Env.UI().Clear();
        // Answer 3 is "取消": the question is shown once and the form stays open. Answer 2, queued
        // next, closes it without saving.
        Env.UI().QueueResult(3);
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        EXPECT_EQ(Env.Messages(), std::vector<std::string>{Question});
        EXPECT_TRUE(form.isVisible()) << "\"取消\" keeps it open";
        Env.UI().QueueResult(2);
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
    };
    List.Open(TZXFJKCKind::DBYL, nullptr);
    EXPECT_EQ(Runner.Count, 1);
}

// Follows one form through a chain of refused saves, each removing the cause of the previous
// refusal: amount too large, share method missing, co-supporter listed for an only child. The
// steps depend on each other, so a new one must leave the form in the state the next expects.
TEST_F(IllnessElderEditorsTest, ElderNewRecordShareMethodOnlyChildAndSave) {
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCSYLREdit&>(dialog);
        EXPECT_EQ(form.windowTitle().toStdString(), "新增 2024年 赡养老人支出信息");
        EXPECT_TRUE(form.RBtnNo->isChecked());
        EXPECT_TRUE(form.FTFSMark->isVisible());
        PickPerson(form.edtXM, "zs");
        QTest::mouseClick(form.btnAdd, Qt::LeftButton);
        viewlib::TVSTGridViewer& grid = *form.VSTEdit;
        ASSERT_EQ(grid.Model().rowCount(), 1);
        // A new row already ends with the tax year, before anything about the person is known.
        EXPECT_EQ(Cell(grid, 0, 8), "2024-12-31");
        // The name's edit ends by a click on another cell.
        TZXFJKCEditLink* name = ClickCell(grid, 0, 1);
        ASSERT_TRUE(name && name->Edit());
        Type(name->Edit(), QStringLiteral("张大山"));
        // Column 0 has no editor, hence the null result; the click serves to end the edit of the
        // name, which the next check finds in the cell.
        EXPECT_EQ(ClickCell(grid, 0, 0), nullptr);
        EXPECT_EQ(Cell(grid, 0, 1), "张大山");
        ChooseText(grid, 0, 2, "居民身份证");
        EXPECT_EQ(Cell(grid, 0, 4), "中国");
        // The number alone supplies three cells: the birth date 1963-08-15, the relationship "父母"
        // and the start of validity. Sixty is reached on 2023-08-15, before 2024, so the start is
        // 2024-01-01.
        TypeText(grid, 0, 3, ResidentId("19630815", "005").c_str());
        EXPECT_EQ(Cell(grid, 0, 6), "1963-08-15");
        EXPECT_EQ(Cell(grid, 0, 5), "父母");
        EXPECT_EQ(Cell(grid, 0, 7), "2024-01-01") << "sixty before the year began";
        EXPECT_EQ(Cell(grid, 0, 8), "2024-12-31");

        // A co-supporter with a foreign passport: no nationality, the search without China.
        QTest::mouseClick(form.btnAdd1, Qt::LeftButton);
        viewlib::TVSTGridViewer& others = *form.VSTGTSYR;
        ASSERT_EQ(others.Model().rowCount(), 1);
        TypeText(others, 0, 0, "张二山");
        ChooseText(others, 0, 1, "居民身份证");
        EXPECT_EQ(Cell(others, 0, 3), "中国");
        // Changing from the resident card to a foreign passport must clear the nationality the
        // card had set, or the row would keep "中国" with a foreign document.
        ChooseText(others, 0, 1, "外国护照");
        EXPECT_EQ(Cell(others, 0, 3), "");
        TZXFJKCEditLink* link = ClickCell(others, 0, 3);
        ASSERT_TRUE(link && link->Search());
        QStringList choices;
        // The choices are copied into a list first, so the search can be tested both for what it
        // offers and for what it leaves out.
        for (int i = 0; i < link->Search()->Choices().Count(); ++i)
            choices << link->Search()->Choices().Text(i);
        EXPECT_TRUE(choices.contains(QStringLiteral("美国")));
        for (const char* chinese : {"中国", "中国香港", "中国澳门", "中国台湾"})
            EXPECT_FALSE(choices.contains(QString::fromUtf8(chinese))) << chinese;
        ChooseFirst(link->Search(), QStringLiteral("美"));
        EXPECT_EQ(Cell(others, 0, 3), "美国");
        TypeText(others, 0, 2, "E12345678");

        // An amount beyond the money range is refused as typed, never collected as 0.
        QTest::mouseClick(form.edtBNDYKCJE, Qt::LeftButton);
        QTest::keyClick(form.edtBNDYKCJE, Qt::Key_A, Qt::ControlModifier);
        Type(form.edtBNDYKCJE, QStringLiteral("99999999999999999"));
        Env.UI().Clear();
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        EXPECT_EQ(Env.Messages(),
                  std::vector<std::string>{"项目[本年度月扣除金额]数据超过了最大范围，请检查！"});
        // The amount is emptied again, so that the next save gets past the range check and reaches
        // the missing share method.
        QTest::mouseClick(form.edtBNDYKCJE, Qt::LeftButton);
        QTest::keyClick(form.edtBNDYKCJE, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(form.edtBNDYKCJE, Qt::Key_Backspace);

        // Not an only child and no share method: refused, nothing saved.
        Env.UI().Clear();
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        EXPECT_EQ(Env.Messages(), std::vector<std::string>{"分摊方式不能为空。"});
        EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_SYLRZB"), 0);

        // "是" sets the amount to 3000.00 and locks it together with the share method, whose mark
        // disappears. Both conditions refused above are settled by this one click.
        QTest::mouseClick(form.RBtnYes, Qt::LeftButton);
        EXPECT_EQ(form.edtBNDYKCJE->text().toStdString(), "3000.00");
        EXPECT_FALSE(form.edtBNDYKCJE->isEnabled());
        EXPECT_FALSE(form.cbxFTFS->isEnabled());
        EXPECT_FALSE(form.FTFSMark->isVisible());
        // An only child shares the deduction with nobody: the co-supporter still listed is refused.
        Env.UI().Clear();
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        EXPECT_EQ(Env.Messages(), std::vector<std::string>{"独生子女不能填写共同赡养人信息。"});
        EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_SYLRZB"), 0);
        EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_GTSYR"), 0);
        // The click makes the co-supporter's row the current one, on which the delete button then
        // works.
        ClickCell(others, 0, 0);
        QTest::mouseClick(form.btnDelete1, Qt::LeftButton);
        EXPECT_EQ(others.Model().rowCount(), 0);
        Env.UI().Clear();
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        EXPECT_EQ(Env.Messages(), std::vector<std::string>{"保存成功！"}) << Env.Results.size();

        // Going back to "否" after saving empties the amount and opens both inputs again. This
        // change is not saved, so the stored record checked below must still be that of an only
        // child.
        QTest::mouseClick(form.RBtnNo, Qt::LeftButton);
        EXPECT_EQ(form.edtBNDYKCJE->text().toStdString(), "");
        EXPECT_TRUE(form.edtBNDYKCJE->isEnabled());
        EXPECT_TRUE(form.cbxFTFS->isEnabled());
        EXPECT_TRUE(form.FTFSMark->isVisible());
        Env.UI().QueueResult(2);
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    List.Open(TZXFJKCKind::SYLR, nullptr);
    EXPECT_EQ(Runner.Count, 1);
    // No spouse was entered, so SFYPO stays 0 and the kind is empty; FTFS '-1' is what an only
    // child's record holds for the share method.
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_SYLRZB WHERE NSRID = 'P1' AND "
                        "DSZN = '10' AND FTFS = '-1' AND POZZLX = '' AND SFYPO = 0"),
              1)
        << "the spouse kind's prompt is stored as no kind";
    auto manager = Manager<deductcore::IUlv_ZXFJKC_SYLRManager>();
    rtl::Ref<IUlv_ZXFJKC_SBZB> saved = manager->NewSBZB();
    ASSERT_EQ(manager->LoadObject(TEditorEnv::Year, Env.Person("P1").Get(), saved, nullptr), 0);
    auto elder = rtl::Query<deductcore::IUlv_ZXFJKC_SYLRZB>(saved);
    EXPECT_EQ(elder->GetBNDYKCJE().ToString(), "3000.00");
    EXPECT_EQ(elder->GetGTSYRs()->GetCount(), 0);
    auto parent = rtl::Query<deductcore::IUlv_ZXFJKC_SYLRMXB>(saved->GetSBMXBs()->GetSBMXB(0));
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->GetYNSRGX(), "5");
}

// A co-supporter row is checked when the record is saved: a foreign passport without a
// nationality, an empty row with the kind's prompt, then a resident identity number with a wrong
// check character, are refused and nothing is stored; then both rows are saved, the foreign one
// with its nationality, the resident with the holder's birth date and the relationship "7".
TEST_F(IllnessElderEditorsTest, ElderCoSupportersAreCheckedOnSaving) {
    // The identity number has 18 characters; the first 17 are kept and the last, the check
    // character, is replaced by "0". The ASSERT below guards against "0" being the correct one,
    // which would make the number valid and the refusal test pointless.
    const std::string wrong = ResidentId("19800101", "007").substr(0, 17) + "0";
    const std::string right = ResidentId("19800101", "007");
    ASSERT_NE(wrong, right);
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCSYLREdit&>(dialog);
        PickPerson(form.edtXM, "zs");
        QTest::mouseClick(form.btnAdd, Qt::LeftButton);
        viewlib::TVSTGridViewer& grid = *form.VSTEdit;
        TypeText(grid, 0, 1, "张大山");
        ChooseText(grid, 0, 2, "居民身份证");
        TypeText(grid, 0, 3, ResidentId("19630815", "005").c_str());
        // Not an only child: a share method chosen by the arrow keys and an amount typed.
        ASSERT_TRUE(form.RBtnNo->isChecked());
        // The share method is taken by its position in the list, so the test does not depend on
        // its wording. Index 1 gives a real method: the stored FTFS must differ from '-1'.
        ChooseByArrows(form.cbxFTFS, form.cbxFTFS->itemText(1).toUtf8().constData());
        QTest::keyClick(form.cbxFTFS, Qt::Key_Tab);
        QTest::keyClick(form.edtBNDYKCJE, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form.edtBNDYKCJE, "1000");
        QTest::keyClick(form.edtBNDYKCJE, Qt::Key_Tab);
        QTest::mouseClick(form.btnAdd1, Qt::LeftButton);
        viewlib::TVSTGridViewer& others = *form.VSTGTSYR;
        ASSERT_EQ(others.Model().rowCount(), 1);

        // Saves and looks for a part of the last message, so other messages before it do not
        // matter. Clearing first keeps a message of an earlier save from being taken for this one.
        const auto saveSays = [&](const std::string& part) {
            Env.UI().Clear();
            QTest::mouseClick(form.btnSave, Qt::LeftButton);
            const auto said = Env.Messages();
            ASSERT_FALSE(said.empty());
            EXPECT_NE(said.back().find(part), std::string::npos) << said.back();
        };
        TypeText(others, 0, 0, "John");
        ChooseText(others, 0, 1, "外国护照");
        TypeText(others, 0, 2, "E12345678");
        EXPECT_EQ(Cell(others, 0, 3), "");
        // The message counts co-supporters from 1, so grid row 0 is "共同赡养人1" and row 1 is
        // "共同赡养人2".
        saveSays("【共同赡养人1】请选择共同赡养人国籍(地区)。");
        EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_SYLRZB"), 0);
        ChooseSearch(others, 0, 3, "美");
        EXPECT_EQ(Cell(others, 0, 3), "美国");

        QTest::mouseClick(form.btnAdd1, Qt::LeftButton);
        ASSERT_EQ(others.Model().rowCount(), 2);
        // The second row is now the one refused, which shows that the first passes with its
        // nationality. The gaps are reported one at a time in the order name, document kind,
        // number, and each step below fills the gap just named.
        saveSays("【共同赡养人2】共同赡养人姓名不能为空。");
        EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_SYLRZB"), 0);
        TypeText(others, 1, 0, "张二山");
        saveSays("【共同赡养人2】请选择共同赡养人身份证件类型。");
        ChooseText(others, 1, 1, "居民身份证");
        saveSays("【共同赡养人2】共同赡养人身份证件号码不能为空。");
        TypeText(others, 1, 2, wrong.c_str());
        saveSays("【共同赡养人2】共同赡养人身份证件号码不正确。");
        // The first co-supporter is complete by now but is not stored either: a save refused for
        // one row writes none.
        EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_GTSYR"), 0);
        TypeText(others, 1, 2, right.c_str());
        saveSays("保存成功！");
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    List.Open(TZXFJKCKind::SYLR, nullptr);
    EXPECT_EQ(Runner.Count, 1);
    // Nationality, relationship and birth date were never typed for this row; they follow from the
    // resident card and its number. The pattern after the birth date allows a stored time.
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_GTSYR WHERE NSRID = 'P1' AND XM = '张二山' "
                        "AND ZZLX = '201' AND GJDQ = '156' AND YNSRGX = '7' AND "
                        "CSRQ LIKE '1980-01-01%' AND ZZHM = '" + right + "'"),
              1);
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_GTSYR WHERE NSRID = 'P1' AND XM = 'John' "
                        "AND ZZHM = 'E12345678' AND GJDQ = '840'"),
              1);
    // The cast compares the amount as a number, so it matches whether "1000" or "1000.00" is
    // stored. DSZN is '20' here, against '10' for the only child of the test before.
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_SYLRZB WHERE NSRID = 'P1' AND "
                        "DSZN = '20' AND FTFS <> '-1' AND CAST(BNDYKCJE AS REAL) = 1000"),
              1);
}

// Two records of different state are stepped through in one dialog: state 1 opens for browsing
// with its inputs disabled, and moving to the record with state 0 must enable them.
TEST_F(IllnessElderEditorsTest, ElderBrowseDisablesEveryInputAndSteppingEnablesThem) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_SYLRManager>();
    StoreWithSpouse(Env, *manager, "Ulv_ZXFJKC_SYLRZB", "P1", {Parent()}, 0, true);
    StoreWithSpouse(Env, *manager, "Ulv_ZXFJKC_SYLRZB", "P2", {Parent()}, 1, true);
    List.Load(*manager);
    ASSERT_EQ(List.Records->GetCount(), 2);
    // The list's order is not taken for granted: the browsed record is found by its person, and
    // the index later decides whether stepping goes forward or back.
    const int browsed = List.Records->GetSBZB(0)->GetNSRID() == "P2" ? 0 : 1;
    auto record = List.Focus(browsed);
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCSYLREdit&>(dialog);
        EXPECT_EQ(form.windowTitle().toStdString(), "浏览 2024年 赡养老人支出信息");
        EXPECT_TRUE(form.RBtnYes->isChecked());
        EXPECT_EQ(form.edtBNDYKCJE->text().toStdString(), "3000.00");
        EXPECT_EQ(form.Spouse.edtPOXM->text().toStdString(), "刘芳");
        // The same list is checked before and after stepping, so an input added here is tested in
        // both modes. The step buttons and the close button are left out because browsing still
        // needs them.
        const std::initializer_list<QWidget*> inputs{
            form.btnSave,          form.btnAdd,           form.btnDelete,
            form.btnAdd1,          form.btnDelete1,       form.RBtnYes,
            form.RBtnNo,           form.cbxFTFS,          form.edtBNDYKCJE,
            form.Spouse.edtPOXM,   form.Spouse.cbxPOZZLX, form.Spouse.edtPOZZHM};
        for (QWidget* w : inputs) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        // The grid is not in the list above, so its cells are tried separately: a click must open
        // no editor while browsing.
        EXPECT_EQ(ClickCell(*form.VSTEdit, 0, 1), nullptr);
        // Stepping to the editable record opens the inputs again (the amount stays with "是").
        QTest::mouseClick(browsed == 0 ? form.btnNext : form.btnPrev, Qt::LeftButton);
        EXPECT_EQ(form.windowTitle().toStdString(), "编辑 2024年 赡养老人支出信息");
        // The amount and the share method are skipped, because this record is also an only child's
        // and keeps them locked while it can be edited.
        for (QWidget* w : inputs)
            if (w != form.cbxFTFS && w != form.edtBNDYKCJE)
                EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_NE(ClickCell(*form.VSTEdit, 0, 1), nullptr);
        // The click above opened a cell editor; Escape leaves it without a change. Otherwise the
        // check that closing asks nothing would not be testing an untouched record.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        Env.UI().Clear();
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        EXPECT_EQ(Env.Messages(), std::vector<std::string>{}) << "nothing changed, nothing asked";
    };
    List.Open(TZXFJKCKind::SYLR, record.Get());
    EXPECT_EQ(Runner.Count, 1);
}

}  // namespace
}  // namespace deductview
