// The housing editors opened through the registry over a real grid of the year's records and
// driven through their widgets: a lease filled cell by cell (the address through its drop-down)
// and saved, the lessor kind and the spouse choice, stepping past the last row; the loan form
// typed field by field with its checks on leaving, the radio pairs, the unchanged save, and a
// loan refused for a person who has a rent of the year.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "EditorDriving.h"
#include "EditorTestEnv.h"
#include "deductview/editors/f_FrmZXFJKCZFDKEdit.h"
#include "deductview/editors/f_FrmZXFJKCZFZJEdit.h"
#include "rtl/DateTime.h"
#include "viewlib/controls/DateEdit.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/VertList.h"
#include "viewlib/tests/QtTestApp.h"
#include "viewlib/views/f_VertListPreload.h"

namespace deductview {
namespace {

using deductcore::IUlv_ZXFJKC_SBMXB;
using deductcore::IUlv_ZXFJKC_SBZB;
using testenv::ResidentId;
using THousingEnv = testenv::TEditorEnv;
using testenv::TListHarness;
using namespace testenv::driving;

using testenv::D;

using testenv::Manager;

// A lease of 2024 that passes every check.
rtl::Ref<IUlv_ZXFJKC_SBMXB> LeaseRow() {
    // The manager hands the new row out behind its general detail interface. The lease setters sit
    // on the rent interface, so the row is queried for that one and queried back on return.
    auto lease = rtl::Query<deductcore::IUlv_ZXFJKC_ZFZJZCMXB>(
        Manager<deductcore::IUlv_ZXFJKC_ZFZJZCManager>()->NewSBMXB());
    lease->SetGZCS("310100");
    lease->SetCZFLX("0");
    lease->SetCZFMC("王房东");
    lease->SetCZFZZLX("201");
    lease->SetCZFTYSHXYDM(ResidentId("19700101", "005"));
    // The three area codes nest: 31, then 3101, then 310101. No street code is set, which is why a
    // stored lease later shows its address cell as "上海市市辖区黄浦区" with nothing after the district.
    lease->SetFWZLDZ_SHENG("31");
    lease->SetFWZLDZ_SHI("3101");
    lease->SetFWZLDZ_QX("310101");
    lease->SetFWXXDZ("南京东路100号");
    lease->SetZLRQQ(D(2024, 1, 1));
    lease->SetZLRQZ(D(2024, 12, 31));
    // The deduction period equals the lease period and stays inside 2024, the year the editors are
    // opened for.
    lease->SetKCYXQQ(D(2024, 1, 1));
    lease->SetKCYXQZ(D(2024, 12, 31));
    lease->SetZJJE(rtl::Currency::TryParse("3000").value());
    lease->SetCJLY("1");
    return rtl::Query<IUlv_ZXFJKC_SBMXB>(lease);
}

// A house with a provident-fund loan from 2020 that passes every check.
rtl::Ref<IUlv_ZXFJKC_SBMXB> Loan() {
    // As for the lease, the row is queried for the loan interface so that its own setters can be
    // reached, and goes back to the caller as a general detail row.
    auto house = rtl::Query<deductcore::IUlv_ZXFJKC_ZFDKZCMXB>(
        Manager<deductcore::IUlv_ZXFJKC_ZFDKZCManager>()->NewSBMXB());
    house->SetFWZLDZ_SHENG("11");
    house->SetFWZLDZ_XXDZ("建外大街1号");
    house->SetFWZSLX("02");
    house->SetFWZSBH("京(2020)0001");
    house->SetJKR(1);
    house->SetHQST(0);
    house->SetKCBL(100);
    // The loan terms belong to a child item of the house, so they are set through it and travel
    // with the house when the row is added and saved.
    auto gjj = house->GetGJJDKItem();
    gjj->SetDKFS("1");
    gjj->SetDKHTBH("GJJ-2020-01");
    gjj->SetSCHKRQ(D(2020, 5, 20));
    // The term and the period agree: 240 months from May 2020 end with April 2040. A test that
    // changes the term or the first repayment can therefore tell which of the two dates moved.
    gjj->SetDKQX(240);
    gjj->SetKCYXQQ(D(2020, 5, 1));
    gjj->SetKCYXQZ(D(2040, 4, 30));
    house->SetCJLY("1");
    return rtl::Query<IUlv_ZXFJKC_SBMXB>(house);
}

// Stores one detail row as a person's record of the test year, so that a dialog finds it later.
// The ASSERT macros need a void function, and a failure leaves only this helper: the calling test
// goes on.
void StoreHousing(deductcore::IUlv_ZXFJKC_Manager& manager, THousingEnv& env, const char* nsrid,
                  rtl::Ref<IUlv_ZXFJKC_SBMXB> row) {
    // The record is loaded for the person and the year before the row is added, so the row is
    // saved under a header that already belongs to that person.
    rtl::Ref<IUlv_ZXFJKC_SBZB> record = manager.NewSBZB();
    ASSERT_GE(manager.LoadObject(THousingEnv::Year, env.Person(nsrid).Get(), record, nullptr), 0);
    // The detail row carries the person's id itself. The tests count detail rows by NSRID, so it
    // has to be set before the save.
    row->SetNSRID(nsrid);
    record->GetSBMXBs()->AddSBMXB(row);
    std::string check = "1";
    // Either the record or the manager may hold the reason for a refused save, so both texts are
    // printed on failure.
    ASSERT_TRUE(manager.SaveObject(record.Get(), check, 1, 0))
        << record->GetLastError()->GetErrorMsg() << manager.GetErrorInfo()->GetErrorMsg();
}

// Opens the address drop-down and clicks the names level by level.
void ChooseAddress(viewlib::TVertListControl* list, std::initializer_list<const char*> names) {
    // With an empty list of names the loop below does nothing and the drop-down stays open, which
    // callers use to read the first box.
    QTest::mouseClick(list, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(list->Dropped());
    int level = 1;
    for (const char* name : names) {
        // The boxes are numbered from 1. {"上海市", "市辖区", "黄浦区"} clicks in boxes 1, 2 and 3, and
        // each name must be offered by the box its predecessor filled.
        QListWidget* box = list->DropDownForm()->Box(level++);
        const auto found = box->findItems(QString::fromUtf8(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        // An item view takes mouse events on its viewport, and visualItemRect gives viewport
        // coordinates, so the click goes there and not to the list widget. The events are
        // processed after it, before the next level is searched.
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                          box->visualItemRect(found.front()).center());
        QApplication::processEvents();
    }
}

// Reads the entries in the order shown. Callers that do not care about the order sort the result
// first.
QStringList Items(QListWidget* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->item(i)->text();
    return items;
}

// Clicks into a box of the form, types and leaves it by Tab.
void TypeAndTab(QWidget* box, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(box->hasFocus()) << box->objectName().toStdString();
    // The old text is selected so that typing replaces it. With an empty new text, the Delete key
    // below removes the selection, which is how a field is emptied.
    if (auto* line = qobject_cast<QLineEdit*>(box)) line->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        Type(box, text);
    // Tab takes the focus away, and that is what starts the form's check on leaving and its
    // derived dates. Without it the callers would read the state from before the input.
    QTest::keyClick(box, Qt::Key_Tab);
    QApplication::processEvents();
}

// The date control wraps a line edit, and the keys have to go to that inner edit. Ctrl+A selects
// the old date so that the typed one replaces it, and Tab leaves the field to apply it.
void TypeDateAndTab(viewlib::TktXPTolvikDateEdit* date, const char* text) {
    QLineEdit* edit = date->EditControl();
    QTest::mouseClick(edit, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QString::fromUtf8(text));
    QTest::keyClick(edit, Qt::Key_Tab);
    QApplication::processEvents();
}

// The form is filled after it opens, while the event loop runs. qWaitFor keeps that loop turning
// until Filled is set or its time limit runs out. To wait for a second fill, the caller must first
// put Filled back to false, or this returns at once.
void WaitFilled(Tfrm_ZXFJKCZFDKEdit& form) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Filled; }));
}

// Ties the real editors to scripted input. The constructor installs Runner as the modal runner,
// each test puts its steps into Runner.Drive, and List.Open then runs them on the dialog before it
// returns. The members are built before the constructor body, so the address handed over is that
// of a finished object. GoogleTest makes a new fixture for each test, so Count and SavedModes
// start afresh.
class HousingEditorsTest : public ::testing::Test {
protected:
    HousingEditorsTest() { viewlib::SetModalRunner(&Runner); }
    THousingEnv Env;
    testenv::TDriveRunner Runner;
    TListHarness List;
};

// The two double-clicks depend on each other: the first, on the text, maximises the window, and
// the second, on the margin, has to bring it back. Both spots must therefore lead to the same
// toggle.
TEST_F(HousingEditorsTest, RentNoticeMaximisesAndRestoresAsTheTitleBarDoes) {
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCZFZJEdit&>(dialog);
        auto* notice = form.findChild<QWidget*>(QStringLiteral("pnlNotice"));
        ASSERT_NE(notice, nullptr);
        // On the notice's text, where a clerk points, and on its margin.
        auto* text = notice->findChildren<QLabel*>().back();
        QTest::mouseDClick(text, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(form.IsMaximizedToWorkArea());
        QTest::mouseDClick(notice, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_FALSE(form.IsMaximizedToWorkArea());
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    // A null record opens the editor for a new entry. Cancel in the steps above closes the dialog
    // and lets Open return.
    List.Open(TZXFJKCKind::ZFZJ, nullptr);
    // The count proves that the steps ran at all. Without it, a dialog that never opened would let
    // the test pass with its checks skipped.
    EXPECT_EQ(Runner.Count, 1);
}

// The numbers given to Cell and its helpers are row and column. Column 0 is the city, 1 to 4 the
// lessor, 5 and 6 the address, 7 and 8 the house certificate, 10 and 11 the lease dates, 12 the
// rent, 13 and 14 the deduction period, and 16 the source.
TEST_F(HousingEditorsTest, RentNewLeaseFilledThroughTheCellsAndSaved) {
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCZFZJEdit&>(dialog);
        EXPECT_EQ(form.windowTitle().toStdString(), "新增 2024年 住房租金支出信息");
        // The typed letters "zs" find the person whose full name the next check expects. That
        // person is P1 in the database, as the queries at the end show.
        PickPerson(form.edtXM, "zs");
        EXPECT_EQ(form.edtXM->Text().toStdString(), "张三");
        QTest::mouseClick(form.btnAdd, Qt::LeftButton);
        viewlib::TVSTGridViewer& grid = *form.VSTEdit;
        ASSERT_EQ(grid.Model().rowCount(), 1);
        EXPECT_EQ(Cell(grid, 0, 16), "扣缴义务人");
        EXPECT_EQ(Cell(grid, 0, 15), "") << "a new lease was never collected";
        ChooseSearch(grid, 0, 0, "上海");
        EXPECT_EQ(Cell(grid, 0, 0), "上海市");
        ChooseText(grid, 0, 1, "个人");
        TypeText(grid, 0, 2, "王房东");
        ChooseText(grid, 0, 3, "居民身份证");
        TypeText(grid, 0, 4, ResidentId("19700101", "005").c_str());

        // The address: a wider, taller editor; no Hong Kong; codes written at its end.
        const QRect cell = grid.Frame().Main()->visualRect(grid.Model().index(0, 5));
        // The address cell opens its own kind of editor. The cast yields null for any other link,
        // so the assertion also checks that the right one was created.
        auto* link = dynamic_cast<TJZDZPropertyEditLink*>(ClickCell(grid, 0, 5));
        ASSERT_NE(link, nullptr);
        EXPECT_NEAR(link->height(), cell.height() + 32, 1);
        ChooseAddress(link->List(), {});
        QStringList provinces = Items(link->List()->DropDownForm()->Box(1));
        // Sorted by character code, "上" (U+4E0A) comes before "北" (U+5317), which fixes the order
        // of the expected list.
        provinces.sort();
        EXPECT_EQ(provinces, QStringList({QStringLiteral("上海市"), QStringLiteral("北京市")}));
        // The list was opened only to be read. Escape closes it so that the next ChooseAddress
        // starts by opening it again.
        QTest::keyClick(link->List()->DropDownForm(), Qt::Key_Escape);
        QApplication::processEvents();
        ChooseAddress(link->List(), {"上海市", "市辖区", "黄浦区", "南京东路街道"});
        QTest::keyClick(link->List(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(Cell(grid, 0, 5), "上海市市辖区黄浦区南京东路街道") << "the street is kept";

        TypeText(grid, 0, 6, "南京东路100号1201室");
        TypeDate(grid, 0, 10, "2023-06-15");
        // The deduction period is derived from the lease and kept within the year: a lease that
        // starts on 2023-06-15 is deducted from 2024-01-01. The lease date itself stays as typed,
        // which the query at the end confirms.
        EXPECT_EQ(Cell(grid, 0, 13), "2024-01-01");
        TypeDate(grid, 0, 11, "2024-08-10");
        // The end is taken to the last day of its month, so 2024-08-10 gives 2024-08-31.
        EXPECT_EQ(Cell(grid, 0, 14), "2024-08-31");
        TypeText(grid, 0, 12, "3500.5");
        // The cell shows two decimals, while the database is later compared with the number
        // 3500.5.
        EXPECT_EQ(Cell(grid, 0, 12), "3500.50");
        // The house certificate's kind and number.
        ChooseText(grid, 0, 7, "不动产权证");
        EXPECT_EQ(Cell(grid, 0, 7), "不动产权证");
        TypeText(grid, 0, 8, "沪(2020)黄浦区不动产权第001号");
        EXPECT_EQ(Cell(grid, 0, 8), "沪(2020)黄浦区不动产权第001号");

        // "无配偶" empties and locks the spouse.
        QTest::mouseClick(form.Spouse->RBtnHas, Qt::LeftButton);
        Type(form.Spouse->edtPOXM, QStringLiteral("刘芳"));
        QTest::mouseClick(form.Spouse->RBtnNo, Qt::LeftButton);
        EXPECT_TRUE(form.Spouse->edtPOXM->text().isEmpty());
        EXPECT_FALSE(form.Spouse->edtPOXM->isEnabled());
        EXPECT_EQ(form.Spouse->cbxPOZZLX->currentIndex(), -1);
        EXPECT_FALSE(form.Spouse->Marks.front()->isVisible());

        // Earlier messages are dropped because the next check compares the whole list and not just
        // one entry.
        Env.UI().Clear();
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        EXPECT_EQ(Env.Messages(), std::vector<std::string>{"保存成功！"});
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    List.Open(TZXFJKCKind::ZFZJ, nullptr);
    EXPECT_EQ(Runner.Count, 1);
    // A saved new entry is reported with mode 0. The tests that save an existing record expect 1.
    EXPECT_EQ(List.SavedModes, std::vector<int>{0});
    // The query checks that codes were stored and not the texts shown: "上海市" became 310100, the
    // district 310101 and the certificate kind 02. The dates are matched with LIKE, so a time part
    // after the day would not matter.
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_ZFZJZCMXB WHERE NSRID = 'P1' AND "
                        "GZCS = '310100' AND FWZLDZ_QX = '310101' AND FWZLDZ_JD <> '' AND "
                        "FWZSLX = '02' AND ZSHM = '沪(2020)黄浦区不动产权第001号' AND "
                        "ZLRQQ LIKE '2023-06-15%' "
                        "AND KCYXQQ LIKE '2024-01-01%' AND KCYXQZ LIKE '2024-08-31%' AND "
                        "ZJJE = 3500.5"),
              1);
    // The spouse answer belongs to the header table, not to the lease row. COALESCE accepts a name
    // stored as null as well as an empty one.
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_ZFZJZCZB WHERE NSRID = 'P1' AND "
                        "SFYPO = 0 AND COALESCE(POXM, '') = ''"),
              1);
}

TEST_F(HousingEditorsTest, RentEditLessorKindEmptiedDateAddressOnlyAndTheLastRow) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_ZFZJZCManager>();
    for (const char* nsrid : {"P1", "P2"}) StoreHousing(*manager, Env, nsrid, LeaseRow());
    // The leases were reported: a changed one goes out again, the address alone included.
    Env.Env.Exec("UPDATE Ulv_ZXFJKC_ZFZJZCMXB SET SBZT = 2");
    // The list is loaded after the UPDATE, so the records handed to the editor already carry the
    // reported state.
    List.Load(*manager);
    ASSERT_EQ(List.Records->GetCount(), 2);
    auto first = List.Focus(0);
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCZFZJEdit&>(dialog);
        viewlib::TVSTGridViewer& grid = *form.VSTEdit;
        EXPECT_EQ(form.windowTitle().toStdString(), "编辑 2024年 住房租金支出信息");
        ASSERT_EQ(grid.Model().rowCount(), 1);
        // An organisation: its document kind goes and opens no editor.
        ChooseText(grid, 0, 1, "组织");
        // The kind of document chosen for an individual does not apply to an organisation, so
        // changing the lessor kind empties the cell, and clicking it gives null instead of an
        // editor.
        EXPECT_EQ(Cell(grid, 0, 3), "");
        EXPECT_EQ(ClickCell(grid, 0, 3), nullptr);
        // The lease end may not be emptied: the check says so and the cell keeps its date.
        Env.UI().Clear();
        {
            TZXFJKCEditLink* date = ClickCell(grid, 0, 11);
            ASSERT_TRUE(date && date->DateEdit());
            // Selecting all, deleting and pressing Return commits an empty date, which is what
            // raises the check.
            QTest::keyClick(date->DateEdit()->EditControl(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(date->DateEdit()->EditControl(), Qt::Key_Delete);
            QTest::keyClick(date->DateEdit()->EditControl(), Qt::Key_Return);
            QApplication::processEvents();
        }
        EXPECT_TRUE(Env.Said("租赁日期止不能为空。"));
        EXPECT_EQ(Cell(grid, 0, 11), "2024-12-31");
        // Leave them: "不保存" and on to the last row.
        Env.UI().QueueResult(2);
        // The click raises the question and needs its answer at once, so the answer must be queued
        // beforehand. 2 leaves the changes unsaved and 1, used further down, saves them.
        QTest::mouseClick(form.btnNext, Qt::LeftButton);
        // The name is compared with the loaded record at index 1, so the test does not depend on
        // which of the two people the list puts first.
        EXPECT_EQ(form.edtXM->Text().toStdString(), List.Records->GetSBZB(1)->GetXM());
        EXPECT_FALSE(form.btnNext->isEnabled()) << "the last row";
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    List.Open(TZXFJKCKind::ZFZJ, first.Get());
    // "组织" is stored as 1. Finding no such row shows that the declined change did not reach the
    // database.
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_ZFZJZCMXB WHERE CZFLX = '1'"), 0)
        << "not saved";

    // Opened on the last row: "下一条" is disabled from the start. Only the address changes;
    // "上一条" asks, goes to the first row and disables itself; closing asks and "保存" saves.
    auto last = List.Focus(1);
    // The new steps replace the old ones for the next Open, while the same Runner goes on
    // counting, hence 2 at the end.
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCZFZJEdit&>(dialog);
        viewlib::TVSTGridViewer& grid = *form.VSTEdit;
        EXPECT_FALSE(form.btnNext->isEnabled());
        EXPECT_TRUE(form.btnPrev->isEnabled());
        // The move is made twice: the first one is thrown away on stepping back, the second one is
        // saved on closing. An ASSERT in here leaves only the lambda.
        const auto moveHouse = [&] {
            auto* link = dynamic_cast<TJZDZPropertyEditLink*>(ClickCell(grid, 0, 5));
            ASSERT_NE(link, nullptr);
            ChooseAddress(link->List(), {"北京市", "市辖区", "朝阳区", "建外街道"});
            QTest::keyClick(link->List(), Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_EQ(Cell(grid, 0, 5), "北京市市辖区朝阳区建外街道") << "the street is kept";
        };
        moveHouse();
        Env.UI().Clear();
        Env.UI().QueueResult(2);
        QTest::mouseClick(form.btnPrev, Qt::LeftButton);
        EXPECT_TRUE(Env.Said("您的数据尚未保存,是否保存?"));
        EXPECT_EQ(form.edtXM->Text().toStdString(), List.Records->GetSBZB(0)->GetXM());
        EXPECT_FALSE(form.btnPrev->isEnabled());
        EXPECT_TRUE(form.btnNext->isEnabled());
        // The first row shows its stored address, without a street because LeaseRow sets none. The
        // Beijing address typed on the other row did not come along.
        EXPECT_EQ(Cell(grid, 0, 5), "上海市市辖区黄浦区") << "reloaded";
        moveHouse();
        Env.UI().Clear();
        // This time the queued answer is 1, so Cancel asks, saves and then closes.
        Env.UI().QueueResult(1);
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        EXPECT_TRUE(Env.Said("您的数据尚未保存,是否保存?"));
        EXPECT_TRUE(Env.Said("保存成功！"));
    };
    List.Open(TZXFJKCKind::ZFZJ, last.Get());
    EXPECT_EQ(Runner.Count, 2);
    // The dialog was opened on the last record, but the saved change belongs to the first one,
    // reached by "上一条", so the query takes its id from index 0. BGLX = 1 marks the reported lease
    // as changed.
    EXPECT_EQ(
        Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_ZFZJZCMXB WHERE NSRID = '" +
                  List.Records->GetSBZB(0)->GetNSRID() + "' AND FWZLDZ_QX = '110105' AND BGLX = 1"),
        1);
    // Of the four attempts to leave a changed row in the two dialogs, only the last one saved, so
    // a single mode is recorded.
    EXPECT_EQ(List.SavedModes, std::vector<int>{1});
}
// Each attempt opens the city list, leaves it with Escape and then clicks another cell, which ends
// the editing. Only after that do the cell and the Modified flag show whether something was
// written.
TEST_F(HousingEditorsTest, RentCityShownByNameAndChosenOnlyByAPick) {
    StoreHousing(*Manager<deductcore::IUlv_ZXFJKC_ZFZJZCManager>(), Env, "P1", LeaseRow());
    auto manager = Manager<deductcore::IUlv_ZXFJKC_ZFZJZCManager>();
    List.Load(*manager);
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCZFZJEdit&>(dialog);
        viewlib::TVSTGridViewer& grid = *form.VSTEdit;
        ASSERT_EQ(grid.Model().rowCount(), 1);
        EXPECT_EQ(Cell(grid, 0, 0), "上海市");
        // The editor opens on the city's name; opening its list and leaving it chooses nothing.
        TZXFJKCEditLink* link = ClickCell(grid, 0, 0);
        ASSERT_TRUE(link && link->Search());
        EXPECT_EQ(link->Search()->Text().toStdString(), "上海市");
        QTest::mouseClick(link->Search(), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(link->Search()->Popup()->isVisible());
        QTest::keyClick(link->Search()->Popup()->Edit(), Qt::Key_Escape);
        QApplication::processEvents();
        ClickCell(grid, 0, 2);
        EXPECT_EQ(Cell(grid, 0, 0), "上海市");
        EXPECT_FALSE(form.Ctrl.Modified) << "nothing was chosen";
        // Text typed but no entry picked: nothing either.
        link = ClickCell(grid, 0, 0);
        // The link is fetched again because the earlier one belonged to an editor that was left
        // when the other cell was clicked.
        ASSERT_TRUE(link && link->Search());
        QTest::mouseClick(link->Search(), Qt::LeftButton);
        QApplication::processEvents();
        // "北京" fits a real entry. If typed text counted as a choice, the cell would change to
        // another city, so this is the case that tells typing from picking.
        Type(link->Search()->Popup()->Edit(), QStringLiteral("北京"));
        QTest::keyClick(link->Search()->Popup()->Edit(), Qt::Key_Escape);
        QApplication::processEvents();
        ClickCell(grid, 0, 2);
        EXPECT_EQ(Cell(grid, 0, 0), "上海市");
        EXPECT_FALSE(form.Ctrl.Modified);
        Env.UI().QueueResult(2);
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    List.Open(TZXFJKCKind::ZFZJ, List.Focus(0).Get());
    EXPECT_EQ(Runner.Count, 1);
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_ZFZJZCMXB WHERE GZCS = '310100'"), 1)
        << "left without saving";
}

// The rent stored first belongs to P1, the same person "zs" picks in the loan form. The fields are
// all filled in correctly, so the final refusal can come only from that rent.
TEST_F(HousingEditorsTest, LoanNewTypedWithChecksOnLeavingThenRefusedBesideARent) {
    StoreHousing(*Manager<deductcore::IUlv_ZXFJKC_ZFZJZCManager>(), Env, "P1", LeaseRow());
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCZFDKEdit&>(dialog);
        WaitFilled(form);
        EXPECT_EQ(form.windowTitle().toStdString(), "新增 2024年 住房贷款支出信息");
        EXPECT_EQ(form.edtCJLY->text().toStdString(), "扣缴义务人");
        EXPECT_EQ(form.dtpGXSJ->EditControl()->text().toStdString(), "") << "never updated";
        EXPECT_FALSE(form.dtpGXSJ->Date().isValid());
        // The provinces came from the worker, without Hong Kong.
        ASSERT_TRUE(form.Preloader);
        // Join waits until the worker has finished, and processEvents then lets the form take in
        // what it delivered. The order matters, because the list is checked right after.
        form.Preloader->Join();
        QApplication::processEvents();
        EXPECT_TRUE(payeeview::IsPreloaded(*form.lstFWZLDZ_SHENG));
        PickPerson(form.edtXM, "zs");
        // Choosing a person makes the form fill again. Filled is still true from the first time,
        // so it is reset here, or the wait would end before the new person's data is in.
        form.Filled = false;
        WaitFilled(form);
        // Every failing field shows its message at once.
        Env.UI().Clear();
        // Saving the nearly empty form must mark more than the first bad field, so the hints of
        // two different controls are read after one click.
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        EXPECT_EQ(Tfrm_ZXFJKCZFDKEdit::HintOf(form.cbxFWZSLX).toStdString(),
                  "请选择房屋证书类型。");
        EXPECT_EQ(Tfrm_ZXFJKCZFDKEdit::HintOf(form.edtFWZSBH).toStdString(),
                  "房屋证书号码不能为空。");
        EXPECT_FALSE(Env.Said("保存成功！"));

        ChooseAddress(form.lstFWZLDZ_SHENG, {});
        QStringList provinces = Items(form.lstFWZLDZ_SHENG->DropDownForm()->Box(1));
        provinces.sort();
        EXPECT_EQ(provinces, QStringList({QStringLiteral("上海市"), QStringLiteral("北京市")}));
        QTest::keyClick(form.lstFWZLDZ_SHENG->DropDownForm(), Qt::Key_Escape);
        QApplication::processEvents();
        ChooseAddress(form.lstFWZLDZ_SHENG, {"北京市", "市辖区", "朝阳区", "建外街道"});
        TypeAndTab(form.edtFWZLDZ_XXDZ, QStringLiteral("建外大街1号"));
        ChooseByArrows(form.cbxFWZSLX, "不动产权证");
        QTest::keyClick(form.cbxFWZSLX, Qt::Key_Tab);
        QApplication::processEvents();
        // The hint left by the failed save goes away when the corrected field is left, without
        // another save.
        EXPECT_TRUE(Tfrm_ZXFJKCZFDKEdit::HintOf(form.cbxFWZSLX).isEmpty());
        TypeAndTab(form.edtFWZSBH, QStringLiteral("京(2020)0001"));
        EXPECT_TRUE(Tfrm_ZXFJKCZFDKEdit::HintOf(form.edtFWZSBH).isEmpty());
        TypeAndTab(form.edtGJJ_DKHTBH, QStringLiteral("GJJ-2020-01"));
        // The first repayment gives the start only, the term the end.
        TypeDateAndTab(form.dtpGJJ_SCHKRQ, "2020-05-20");
        // The start is the first day of the month of the first repayment: 2020-05-20 gives
        // 2020-05-01. The end stays invalid because no term has been entered yet.
        EXPECT_EQ(form.dtpGJJ_KCYXQQ->Date(), QDate(2020, 5, 1));
        EXPECT_FALSE(form.dtpGJJ_KCYXQZ->Date().isValid());
        TypeAndTab(form.edtGJJ_DKQX, QStringLiteral("240"));
        // The month of the start counts as the first, so 240 months from May 2020 end on the last
        // day of April 2040.
        EXPECT_EQ(form.dtpGJJ_KCYXQZ->Date(), QDate(2040, 4, 30));
        // The first-home pair.
        QTest::mouseClick(form.rbHQST, Qt::LeftButton);
        // The record behind the form is read, not the buttons, to show that the click reached the
        // data. "Yes" sets the share KCBL to 50, and "no" puts it back to 100.
        EXPECT_EQ(form.House(false)->GetHQST(), 1);
        EXPECT_EQ(form.House(false)->GetKCBL(), 50);
        QTest::mouseClick(form.rbNotHQST, Qt::LeftButton);
        EXPECT_EQ(form.House(false)->GetKCBL(), 100);

        Env.UI().Clear();
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        EXPECT_EQ(Env.Messages(),
                  std::vector<std::string>{
                      "纳税人已经采集了住房租金扣除信息，不能再采集住房贷款利息扣除信息。"});
        Env.UI().QueueResult(2);
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        // Declining the save is the queued answer 2 again, but the loan form asks in words of its
        // own, different from the rent form's.
        EXPECT_TRUE(Env.Said("数据已发生修改，是否保存？"));
    };
    List.Open(TZXFJKCKind::ZFDK, nullptr);
    EXPECT_EQ(Runner.Count, 1);
    EXPECT_TRUE(List.SavedModes.empty());
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_ZFDKZCMXB"), 0);
}

// The borrower and first-home pairs as the clerk left them before choosing the person are what
// the new loan holds and shows once the person is chosen.
TEST_F(HousingEditorsTest, LoanNewKeepsThePairsChosenBeforeThePerson) {
    struct TCase {
        const char* Name;
        bool Borrower;   // "是" of 本人是否借款人
        bool FirstHome;  // "是" of the first-home pair
    } cases[] = {{"as they start", true, false},
                 {"both turned", false, true},
                 {"borrower turned back", true, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Runner.Drive = [&](QDialog& dialog) {
            auto& form = dynamic_cast<Tfrm_ZXFJKCZFDKEdit&>(dialog);
            WaitFilled(form);
            // The form starts with "borrower" on yes and "first home" on no, so a pair is clicked
            // only where the case differs from that start.
            if (!c.Borrower) QTest::mouseClick(form.rbNotJKR, Qt::LeftButton);
            // The third case turns the borrower to no and back to yes. It ends where it began, but
            // only after the handlers of both buttons have run.
            if (c.Borrower && c.FirstHome) {
                QTest::mouseClick(form.rbNotJKR, Qt::LeftButton);
                QTest::mouseClick(form.rbJKR, Qt::LeftButton);
            }
            if (c.FirstHome) QTest::mouseClick(form.rbHQST, Qt::LeftButton);
            PickPerson(form.edtXM, "zs");
            form.Filled = false;
            WaitFilled(form);
            // The buttons and the record are checked separately, since the second fill could
            // restore one and lose the other.
            EXPECT_EQ(form.rbJKR->isChecked(), c.Borrower);
            EXPECT_EQ(form.rbNotJKR->isChecked(), !c.Borrower);
            EXPECT_EQ(form.rbHQST->isChecked(), c.FirstHome);
            ASSERT_NE(form.House(false), nullptr);
            EXPECT_EQ(form.House(false)->GetJKR(), c.Borrower ? 1 : 0);
            EXPECT_EQ(form.House(false)->GetHQST(), c.FirstHome ? 1 : 0);
            if (c.FirstHome) EXPECT_EQ(form.House(false)->GetKCBL(), 50);
            Env.UI().QueueResult(2);
            QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        };
        List.Open(TZXFJKCKind::ZFDK, nullptr);
        // c refers to an element of the array, so the difference is its index: the dialog count is
        // 1 after the first case and 3 after the third.
        EXPECT_EQ(Runner.Count, &c - cases + 1);
    }
}

TEST_F(HousingEditorsTest, LoanEditUnchangedStoredChoiceAndTheFirstRepaymentSaved) {
    auto manager = Manager<deductcore::IUlv_ZXFJKC_ZFDKZCManager>();
    // The loan goes to P2, who has no rent in this test, so the rule against having both does not
    // stop the save.
    StoreHousing(*manager, Env, "P2", Loan());
    List.Load(*manager);
    ASSERT_EQ(List.Records->GetCount(), 1);
    auto record = List.Focus(0);
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCZFDKEdit&>(dialog);
        WaitFilled(form);
        EXPECT_EQ(form.windowTitle().toStdString(), "编辑 2024年 住房贷款支出信息");
        EXPECT_EQ(form.edtFWZSBH->text().toStdString(), "京(2020)0001");
        EXPECT_EQ(form.cbxFWZSLX->currentText().toStdString(), "不动产权证");
        EXPECT_EQ(form.edtGJJ_DKQX->text().toStdString(), "240");
        EXPECT_TRUE(form.rbNotHQST->isChecked());
        EXPECT_EQ(form.edtCJLY->text().toStdString(), "扣缴义务人");
        EXPECT_FALSE(form.edtXM->isEnabled());
        // A click on the stored choice is no change.
        QTest::mouseClick(form.rbNotHQST, Qt::LeftButton);
        // The button was already checked, so the handler must not count the click as a change. The
        // save that follows relies on this to answer "未修改，无需保存。".
        EXPECT_FALSE(form.Ctrl.AnyModified());
        Env.UI().Clear();
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        EXPECT_EQ(Env.Messages(), std::vector<std::string>{"未修改，无需保存。"});
        EXPECT_TRUE(List.SavedModes.empty());
        // Leaving the first repayment refreshes only the start.
        TypeDateAndTab(form.dtpGJJ_SCHKRQ, "2021-03-15");
        EXPECT_EQ(form.dtpGJJ_KCYXQQ->Date(), QDate(2021, 3, 1));
        EXPECT_EQ(form.dtpGJJ_KCYXQZ->Date(), QDate(2040, 4, 30));
        // An emptied term stores 0 and the check refuses it.
        TypeAndTab(form.edtGJJ_DKQX, QString());
        EXPECT_EQ(form.House(false)->GetGJJDKItem()->GetDKQX(), 0);
        // A term beyond 240 months is deducted for 240 months only.
        TypeAndTab(form.edtGJJ_DKQX, QStringLiteral("360"));
        // The start is now 2021-03-01. The 360 months are cut to 240, which end with February
        // 2041, and 241, the first value over the limit, gives the same date. With 120 the limit
        // does not apply and the end is 2031-02-28.
        EXPECT_EQ(form.dtpGJJ_KCYXQZ->Date(), QDate(2041, 2, 28));
        TypeAndTab(form.edtGJJ_DKQX, QStringLiteral("241"));
        EXPECT_EQ(form.dtpGJJ_KCYXQZ->Date(), QDate(2041, 2, 28));
        TypeAndTab(form.edtGJJ_DKQX, QStringLiteral("120"));
        EXPECT_EQ(form.dtpGJJ_KCYXQZ->Date(), QDate(2031, 2, 28));
        Env.UI().Clear();
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        EXPECT_EQ(Env.Messages(), std::vector<std::string>{"保存成功！"});
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    List.Open(TZXFJKCKind::ZFDK, record.Get());
    EXPECT_EQ(Runner.Count, 1);
    EXPECT_EQ(List.SavedModes, std::vector<int>{1});
    // The loan terms are stored in a table of their own, with DKLB = 1 on the row for this part of
    // the form. 120 is the last term typed, so none of the values tried before it was kept.
    EXPECT_EQ(Env.Count("SELECT COUNT(*) FROM Ulv_ZXFJKC_DKFSMXB WHERE NSRID = 'P2' AND DKLB = 1 "
                        "AND SCHKRQ LIKE '2021-03-15%' AND DKQX = 120"),
              1);
}

}  // namespace
}  // namespace deductview

namespace deductview {
namespace {

// Browsing: a rent awaiting feedback and a loan the taxpayer collected lock every input, the
// spouse included, and open no cell editor.
TEST_F(HousingEditorsTest, BrowsingLocksEveryInput) {
    auto rents = Manager<deductcore::IUlv_ZXFJKC_ZFZJZCManager>();
    StoreHousing(*rents, Env, "P1", LeaseRow());
    // The state is set on the header table this time, not on the lease row as in the earlier test,
    // and before the list is loaded, so that the editor opens the record for browsing.
    Env.Env.Exec("UPDATE Ulv_ZXFJKC_ZFZJZCZB SET SBZT = 1 WHERE NSRID = 'P1'");
    List.Load(*rents);
    ASSERT_EQ(List.Records->GetCount(), 1);
    auto rent = List.Focus(0);
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCZFZJEdit&>(dialog);
        EXPECT_EQ(form.windowTitle().toStdString(), "浏览 2024年 住房租金支出信息");
        // The controls have different classes, so the list names QWidget* as their common type.
        // Each failure prints the object name, because the loop hides which control it was.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 form.btnSave, form.btnAdd, form.btnDelete, form.edtXM, form.edtZZHM,
                 form.Spouse->RBtnHas, form.Spouse->RBtnNo, form.Spouse->edtPOXM})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        // A null result means that no cell editor was opened, neither for a plain text cell nor
        // for the address cell.
        EXPECT_EQ(ClickCell(*form.VSTEdit, 0, 2), nullptr);
        EXPECT_EQ(ClickCell(*form.VSTEdit, 0, 5), nullptr);
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    List.Open(TZXFJKCKind::ZFZJ, rent.Get());

    auto loans = Manager<deductcore::IUlv_ZXFJKC_ZFDKZCManager>();
    auto house = Loan();
    // Source 0 is shown as "纳税人", while the 1 that Loan() sets is "扣缴义务人". It is changed before
    // storing, since it is what makes this loan open for browsing.
    house->SetCJLY("0");
    StoreHousing(*loans, Env, "P2", house);
    List.Load(*loans);
    ASSERT_EQ(List.Records->GetCount(), 1);
    auto loan = List.Focus(0);
    Runner.Drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<Tfrm_ZXFJKCZFDKEdit&>(dialog);
        WaitFilled(form);
        EXPECT_EQ(form.windowTitle().toStdString(), "浏览 2024年 住房贷款支出信息");
        EXPECT_EQ(form.edtCJLY->text().toStdString(), "纳税人");
        for (QWidget* w : std::initializer_list<QWidget*>{
                 form.btnSave, form.lstFWZLDZ_SHENG, form.edtFWZLDZ_XXDZ, form.cbxFWZSLX,
                 form.edtFWZSBH, form.rbJKR, form.rbHQST, form.edtGJJ_DKHTBH, form.dtpGJJ_SCHKRQ,
                 form.edtSYD_JRJGMC, form.Spouse->RBtnHas})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        // The disabled button is clicked as well. The empty SavedModes at the end shows that
        // nothing was saved through it.
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    };
    List.Open(TZXFJKCKind::ZFDK, loan.Get());
    EXPECT_EQ(Runner.Count, 2);
    EXPECT_TRUE(List.SavedModes.empty());
}

}  // namespace
}  // namespace deductview
