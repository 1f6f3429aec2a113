// The insurance schedule views and their row editors over the fixture month (agent 7, 201903)
// with the real health and pension managers.
#include <QApplication>
#include <QTest>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>

#include "excel/ExcelService.h"
#include "excel/IExcelService.h"
#include "framework/f_ServiceFramework.h"
#include "buildpaths/BuildPaths.h"
#include "rtl/Text.h"
#include "testing/ViewFixture.h"
#include "workbook/Writer.h"
#include "withholdcore/declare/f_YKYJDeclareInfo.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXMgrImpl.h"
#include "withholdcore/details/tests/ReductionTestEnv.h"
#include "withholdview/schedules/f_FrmYKYJFuBFill_Ins.h"
#include "withholdview/schedules/f_FrmYKYJInsEdit.h"
#include "withholdview/schedules/f_YKYJFuBFillCtrl.h"
#include "withholdview/tests/StepStatesFakes.h"
#include "withholdview/tests/ViewTestEnv.h"

namespace withholdview {
namespace {

using namespace withholdcore;

// Opens no window: the modal dialogs are counted.
class TCountingRunner : public viewlib::IModalRunner {
public:
    // Returns at once, so a click that opens the modal editor comes back to the test with the
    // editor filled and ready to be driven.
    int Exec(QDialog&) override {
        ++Count;
        return 0;
    }
    int Count = 0;
};

// The main view as the schedule views see it: a window that counts its refresh messages.
class TMainWindowProbe : public QWidget {
public:
    bool event(QEvent* e) override {
        // The type is compared first because the cast to the message event is valid just for that
        // type. The event still goes on to QWidget.
        if (e->type() == host::TWindowMessageEvent::EventType() &&
            static_cast<host::TWindowMessageEvent*>(e)->Msg == CONST_UI_MSG_RefreshMain)
            ++Refreshes;
        return QWidget::event(e);
    }
    int Refreshes = 0;
};

// Puts the real health and pension managers over a stored test month, with a scripted user
// interface that records messages and gives queued answers. The tests build a view with View, open
// the row editor with Edit and then look at the database, the messages and the widgets.
class SchedulesTest : public ::testing::Test {
protected:
    SchedulesTest() {
        Env.Env.Factory().RegisterService(codedict::ICodeDictService::IID,
                                          rtl::Query<rtl::IInterface>(Dicts));
        testsupport::TViewFixture::Store(Env.Env.DB());
        Env.InitPersons();
        auto& c = *Env.Category;
        c.SYJKBX = rtl::MakeRef<TUlv_YKYJ_SYJKBXManager>();
        c.SYYLBX = rtl::MakeRef<TUlv_YKYJ_SYYLBXManager>();
        c.Declare = Declare;
        // The views read the month's state when they load, so an open month is set before a test
        // can create one.
        SetMonth(0);
        viewlib::SetModalRunner(&Runner);
    }
    ~SchedulesTest() override {
        // As the plug-in's end does: the editors hold this fixture's services.
        FreeInsEditInstances();
        // The runner is a member of this fixture, so the global pointer to it has to be withdrawn
        // before the members are destroyed.
        viewlib::SetModalRunner(nullptr);
    }

    // Replaces the declaration info of month 201903. In these tests 0 is an open month and 2 a
    // declared one. Views that already exist are not reloaded by this, so the tests call it before
    // View.
    void SetMonth(int sbbz) {
        auto info = rtl::MakeRef<TYKYJDeclareInfo>();
        info->SetSDYF("201903");
        info->SetSBBZ(sbbz);
        Declare->Info = rtl::Query<IUlv_DeclareInfo>(info);
    }
    // Counts the whole table, over all months and persons, which the test of the declared month
    // relies on.
    int Count(const std::string& table) {
        return std::stoi(Env.Env.Text("SELECT COUNT(*) FROM " + table));
    }
    // The texts of all recorded calls since the last Clear, in order: back() is the latest and
    // front() the first.
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const auto& r : Env.Env.UI().Records()) texts.push_back(r.Text);
        return texts;
    }
    // A loaded view of the kind.
    std::unique_ptr<Tfrm_YKYJFuBFill_Ins> View(TInsKind kind) {
        auto view = std::make_unique<Tfrm_YKYJFuBFill_Ins>(nullptr, kind);
        // With handle 0 no main window takes part; tests that look at the refresh message set a
        // handle themselves.
        view->Ctrl.MainFormHandle = 0;
        // Calls the timer's handler directly, so the view is loaded on return without waiting for
        // the event loop.
        view->tmrInitTimer();
        return view;
    }
    // The row of a person with a health amount (200.00 each in the fixture).
    static int HealthRow(Tfrm_YKYJFuBFill_Ins& view, const std::string& name) {
        for (int i = 0; i < view.VSTMain->topLevelItemCount(); ++i)
            if (view.VSTMain->topLevelItem(i)->text(1).toStdString() == name) return i;
        return -1;
    }
    // The editor on a line of the view.
    Tfrm_YKYJInsEdit& Edit(Tfrm_YKYJFuBFill_Ins& view, int row) {
        view.VSTMain->setCurrentItem(view.VSTMain->topLevelItem(row));
        view.VSTMain->topLevelItem(row)->setSelected(true);
        view.btnEditClick();
        // There is one editor per kind, so a second call gives the same object, now showing
        // another person. A reference from an earlier call sees that change too.
        return *InsEditInstance(view.Ctrl.Kind());
    }
    // One valid policy for a 200.00 amount.
    static void FillHealth(TInsEditController& c, int row, const std::string& code) {
        // The values fit together: 2400.00 a year is 200.00 a month, and the deduction equals the
        // fixture's amount of 200.00, which the check before saving compares it with. EndEdit is
        // used so that the texts pass through the same conversion as typed ones.
        c.EndEdit(row, 1, code);
        c.EndEdit(row, 2, "2019-01-01");
        c.EndEdit(row, 3, "2400.00");
        c.EndEdit(row, 4, "200.00");
        c.EndEdit(row, 5, "200.00");
    }

    // Declared first and so destroyed last: the members below go while the environment still
    // exists.
    testenv::TMgrEnv Env;
    rtl::Ref<testenv::TReductionCodeDicts> Dicts = rtl::MakeRef<testenv::TReductionCodeDicts>();
    rtl::Ref<testing::TDeclareManager> Declare = rtl::MakeRef<testing::TDeclareManager>();
    TCountingRunner Runner;
    testing::TViewHost Host;
};

TEST_F(SchedulesTest, HealthViewListsEditsAndSaves) {
    auto view = View(TInsKind::Health);
    // Three persons of the fixture carry a health amount, and just those are listed.
    ASSERT_EQ(view->VSTMain->topLevelItemCount(), 3);
    // The header counts persons whose rows are filled in, not persons listed, hence 0 next to
    // three lines.
    EXPECT_EQ(view->lblRS->text(), QStringLiteral("0"));
    EXPECT_EQ(view->lblBQKCJE->text(), QStringLiteral("0.00"));
    QTreeWidgetItem* first = view->VSTMain->topLevelItem(0);
    EXPECT_EQ(first->text(4), QStringLiteral("200.00"));
    EXPECT_EQ(first->text(5), QStringLiteral("未填写"));
    EXPECT_EQ(first->background(0).color(), QColor(0xFC, 0xEC, 0xCB));
    EXPECT_EQ(first->text(3).size(), 18);

    Tfrm_YKYJInsEdit& edit = Edit(*view, 0);
    EXPECT_EQ(Runner.Count, 1);
    EXPECT_EQ(edit.xfpXM->text(), first->text(1));
    EXPECT_EQ(edit.xfpBXZE->text(), QStringLiteral("200.00"));
    // The empty row of a person without rows is not a change.
    ASSERT_EQ(edit.VSTEdit->topLevelItemCount(), 1);
    EXPECT_FALSE(edit.Ctrl.Changed());
    // One valid row whose deduction equals the person's amount, so the save further down is not
    // refused.
    FillHealth(edit.Ctrl, 0, "201812345678901231");
    EXPECT_EQ(edit.VSTEdit->topLevelItem(0)->text(3).toStdString(), "2400.00");
    EXPECT_TRUE(edit.Ctrl.Changed());
    const host::THandle mainView = WindowHandleOf(view.get());
    // Gives the save a real window to notify, here the view's own.
    view->Ctrl.MainFormHandle = mainView;
    edit.btnSaveClick();
    EXPECT_EQ(Count("Ulv_YKYJ_SYJKBXMXB"), 1);
    EXPECT_EQ(Env.Env.Text("SELECT SYSBM FROM Ulv_YKYJ_SYJKBXMXB"), "201812345678901231");
    EXPECT_EQ(Messages().back(), "保存成功。");
    // Saving takes a new SavedSnapshot, so the text compared is equal again. That is why CanClose
    // at the end can answer true with no reply queued.
    EXPECT_FALSE(edit.Ctrl.Changed());
    // The view is not loaded again here: its line, the count and the total have to follow from the
    // editor's notification alone.
    EXPECT_EQ(view->VSTMain->topLevelItem(0)->text(5), QStringLiteral("已填写"));
    EXPECT_EQ(view->VSTMain->topLevelItem(0)->background(0).color(), QColor(Qt::white));
    EXPECT_EQ(view->lblRS->text(), QStringLiteral("1"));
    EXPECT_EQ(view->lblBQKCJE->text(), QStringLiteral("200.00"));
    EXPECT_TRUE(edit.Ctrl.CanClose());
}

TEST_F(SchedulesTest, IconClickOpensTheEditorAndSavingTellsTheMainView) {
    // Declared before the view and so destroyed after it; the handle the view holds stays good
    // throughout.
    TMainWindowProbe main;
    auto view = View(TInsKind::Health);
    view->Ctrl.MainFormHandle = WindowHandleOf(&main);
    view->resize(1000, 400);
    view->show();
    QApplication::processEvents();
    QWidget* port = view->VSTMain->viewport();
    // Column 6 of the view holds the edit icon. The rectangle is asked for after show() and a
    // round of events, when the layout has real sizes.
    const QRect cell = view->VSTMain->visualRect(view->VSTMain->model()->index(0, 6));
    // Beside the icon the row is only selected.
    QTest::mouseClick(port, Qt::LeftButton, {}, cell.topLeft() + QPoint(2, 2));
    QApplication::processEvents();
    EXPECT_EQ(Runner.Count, 0);
    EXPECT_EQ(view->VSTMain->currentItem(), view->VSTMain->topLevelItem(0));
    QTest::mouseClick(port, Qt::LeftButton, {}, Tfrm_YKYJFuBFill_Ins::IconRect(cell).center());
    QApplication::processEvents();
    ASSERT_EQ(Runner.Count, 1);
    Tfrm_YKYJInsEdit& edit = *InsEditInstance(TInsKind::Health);
    // Typed into the cells of the editor's grid.
    edit.resize(1000, 420);
    edit.show();
    QApplication::processEvents();
    const char* texts[] = {"201812345678901231", "2019-01-01", "2400.00", "200.00", "200.00"};
    // Column 0 is the row number and cannot be typed into, so column c takes texts[c - 1].
    for (int c = 1; c <= 5; ++c) {
        edit.EditCell(0, c);
        // The cell's editor has to be created and given the focus before focusWidget can find it.
        QApplication::processEvents();
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr) << c;
        // Selects what the cell already holds, such as "0.00", so that typing replaces it instead
        // of adding to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QString::fromUtf8(texts[c - 1]));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    EXPECT_EQ(edit.VSTEdit->topLevelItem(0)->text(1), QStringLiteral("201812345678901231"));
    EXPECT_EQ(edit.VSTEdit->topLevelItem(0)->text(5), QStringLiteral("200.00"));
    // Looks at the model besides the grid, as a text could show in the grid without having reached
    // the row.
    EXPECT_EQ(edit.Ctrl.Model().CellText(0, 1), "201812345678901231");
    QTest::mouseClick(edit.btnSave, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(Count("Ulv_YKYJ_SYJKBXMXB"), 1) << ::testing::PrintToString(Messages());
    // One save sends one refresh message, and the typing before it sent none.
    EXPECT_EQ(main.Refreshes, 1);
    EXPECT_EQ(view->VSTMain->topLevelItem(0)->text(5), QStringLiteral("已填写"));
    edit.hide();
}

// The editors hold the services' objects: the plug-in's end frees them before the services end.
TEST_F(SchedulesTest, ThePlugInsEndFreesTheEditors) {
    // A QPointer turns null when its widget is destroyed, so isNull below shows a real deletion.
    // Asking for the instances is what creates them.
    const QPointer<QWidget> editors[] = {InsEditInstance(TInsKind::Health),
                                         InsEditInstance(TInsKind::Pension)};
    framework::ServicesFinal();
    for (const QPointer<QWidget>& editor : editors) EXPECT_TRUE(editor.isNull());
    // A later opening makes a new one.
    EXPECT_NE(InsEditInstance(TInsKind::Health), nullptr);
}

TEST_F(SchedulesTest, HealthRefusalsFocusTheCell) {
    auto view = View(TInsKind::Health);
    Tfrm_YKYJInsEdit& edit = Edit(*view, 0);
    TInsEditController& c = edit.Ctrl;
    // Another person of the month already holds this code.
    {
        // This is the same editor object as `edit`, moved to the second person, so the first
        // person has to be opened again after the block.
        Tfrm_YKYJInsEdit& other = Edit(*view, 1);
        FillHealth(other.Ctrl, 0, "201812345678901111");
        ASSERT_TRUE(other.Ctrl.SaveClicked());
    }
    Edit(*view, 0);
    struct TCase {
        const char* Name;
        std::function<void()> Change;
        std::string Message;
        int Row, Column;
    };
    // Each case starts from a valid row and breaks one rule, so the expected refusal is the first
    // one met. The missing date is set through the model as 1899-12-30, which is day 0. For
    // "monthly above annual" the annual amount drops to 100.00 under a monthly 200.00, and the
    // focus goes to the monthly cell. For "sum differs" 150.00 stands against 200.00, which
    // belongs to no single cell, hence -1.
    const std::vector<TCase> cases{
        {"empty code", [&] { c.EndEdit(0, 1, ""); }, "税优识别码不能为空。", 0, 1},
        {"malformed code", [&] { c.EndEdit(0, 1, "20181234567890123"); },
         "税优识别码不符合规则，请修改。", 0, 1},
        {"forbidden character", [&] { c.EndEdit(0, 1, "2018123456789<1231"); },
         "税优识别码不能包含特殊字符", 0, 1},
        {"no date", [&] { c.Model().SetCell(0, 2, "1899-12-30"); },
         "保单生效日期不能为空，请补充。", 0, 2},
        {"annual 0", [&] { c.EndEdit(0, 3, "0"); }, "项目[年度保费]不能小于等于0！", 0, 3},
        {"monthly 0", [&] { c.EndEdit(0, 4, "0"); }, "项目[月度保费]不能小于等于0！", 0, 4},
        {"deduction 0", [&] { c.EndEdit(0, 5, "0.00"); }, "项目[本期扣除金额]不能小于等于0！", 0,
         5},
        {"monthly above annual", [&] { c.EndEdit(0, 3, "100.00"); },
         "月度保费不能大于年度保费，请修改。", 0, 4},
        {"code of another person", [&] { c.EndEdit(0, 1, "201812345678901111"); },
         "税优识别码[201812345678901111]已经被姓名", 0, 1},
        {"code twice",
         [&] {
             // Both rows take 100.00, so the deductions still add up to 200.00 and the refusal
             // comes from the repeated code and not from the total.
             c.EndEdit(0, 5, "100.00");
             c.AddClicked();
             FillHealth(c, 1, "201812345678901231");
             c.EndEdit(1, 5, "100.00");
         },
         "税优识别码【201812345678901231】已存在，不允许重复添加。", 1, 1},
        {"sum differs", [&] { c.EndEdit(0, 5, "150.00"); },
         "总商业健康保险费与商业健康保险附表中本期扣除总金额不一致，请修改。", -1, -1},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        // Opens the first person afresh from the view's summary, so the edits of the case before
        // do not carry over. The empty functions stand for no notification and no walking.
        edit.Prepare(view->Ctrl.Model().Summary(0).Get(), {}, {});
        FillHealth(c, 0, "201812345678901231");
        k.Change();
        // Cleared after the change, so the message checked below comes from the save attempt.
        Env.Env.UI().Clear();
        // Without this a cell focused by the previous case could pass for the one expected here.
        edit.VSTEdit->setCurrentItem(nullptr);
        EXPECT_FALSE(c.SaveClicked());
        ASSERT_FALSE(Messages().empty());
        EXPECT_NE(Messages().back().find(k.Message), std::string::npos) << Messages().back();
        // For a row of -1 just the message is checked, as no cell is expected to get the focus.
        if (k.Row >= 0) {
            EXPECT_EQ(edit.VSTEdit->currentIndex().row(), k.Row);
            EXPECT_EQ(edit.VSTEdit->currentIndex().column(), k.Column);
        }
    }
    // The one stored row is the other person's policy from the start; the refused saves added
    // nothing.
    EXPECT_EQ(Count("Ulv_YKYJ_SYJKBXMXB"), 1);
}

TEST_F(SchedulesTest, HealthEditorRowsAndConversions) {
    auto view = View(TInsKind::Health);
    Tfrm_YKYJInsEdit& edit = Edit(*view, 0);
    TInsEditController& c = edit.Ctrl;
    // The first text converts. The empty one and "abc" after it do not, so 12.50 has to remain.
    c.EndEdit(0, 3, "12.50");
    c.EndEdit(0, 3, "");
    c.EndEdit(0, 3, "abc");
    EXPECT_EQ(c.Model().CellText(0, 3), "12.50");
    EXPECT_TRUE(Env.Env.Logged("[Tfrm_YKYJSYJKBXEdit.OnVSTEndEdit]"));
    // The editor already shows one row, so four more clicks reach the limit of 5 and the next one
    // is refused.
    for (int i = 1; i < 5; ++i) c.AddClicked();
    EXPECT_EQ(c.Model().RowCount(), 5);
    c.AddClicked();
    EXPECT_EQ(c.Model().RowCount(), 5);
    EXPECT_EQ(Messages().back(), "添加失败，最多允许添加5条保单明细。");
    // Deleting the only row leaves a new empty one; a deletion asks before closing.
    for (int i = 0; i < 5; ++i) c.DeleteClicked(0);
    EXPECT_EQ(c.Model().RowCount(), 1);
    // The row left over is a new one and not the last of the five: the 12.50 entered before is
    // gone.
    EXPECT_EQ(c.Model().CellText(0, 3), "0.00");
    // Opens the person again, which throws away the rows added and deleted above and makes the
    // snapshot fresh, so the single click that follows is the change being asked about.
    edit.Prepare(view->Ctrl.Model().Summary(0).Get(), {}, {});
    c.AddClicked();
    // Answer 3 keeps the dialog open and answer 2 closes it without saving, which the final count
    // of 0 confirms.
    Env.Env.UI().QueueResult(3);
    EXPECT_FALSE(c.CanClose());
    EXPECT_EQ(Env.Env.UI().Records().back().Text, "您的数据尚未保存,是否保存?");
    Env.Env.UI().QueueResult(2);
    EXPECT_TRUE(c.CanClose());
    EXPECT_EQ(Count("Ulv_YKYJ_SYJKBXMXB"), 0);
}

TEST_F(SchedulesTest, HealthNavigationSavesBeforeMoving) {
    auto view = View(TInsKind::Health);
    Tfrm_YKYJInsEdit& edit = Edit(*view, 0);
    const QString second = view->VSTMain->topLevelItem(1)->text(1);
    // A refusal keeps the person.
    edit.Ctrl.EndEdit(0, 1, "bad");
    // Walking on saves first, and the code "bad" is refused, so the editor stays on the first
    // person and nothing is stored.
    edit.btnBtnNextClick();
    EXPECT_EQ(edit.xfpXM->text(), view->VSTMain->topLevelItem(0)->text(1));
    EXPECT_EQ(Count("Ulv_YKYJ_SYJKBXMXB"), 0);
    // Makes the row valid again; the same click now saves and moves.
    FillHealth(edit.Ctrl, 0, "201812345678901231");
    edit.btnBtnNextClick();
    EXPECT_EQ(Count("Ulv_YKYJ_SYJKBXMXB"), 1);
    EXPECT_EQ(edit.xfpXM->text(), second);
    EXPECT_TRUE(edit.btnBtnPrev->isEnabled());
    edit.btnBtnNextClick();
    // The second move ends on the last of the three persons, where Next is switched off.
    EXPECT_FALSE(edit.btnBtnNext->isEnabled());
}

TEST_F(SchedulesTest, NavigationShowsTheWarningAndSaves) {
    // One cent above the 200.00 of the warning. It is changed in the database before the view
    // loads, so the view and the editor both see it.
    Env.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET SYJKBX = 200.01 WHERE SYJKBX > 0");
    auto view = View(TInsKind::Health);
    Tfrm_YKYJInsEdit& edit = Edit(*view, 0);
    FillHealth(edit.Ctrl, 0, "201812345678901231");
    // Monthly amount and deduction both rise to 200.01: the deduction has to equal the person's
    // new amount, and the monthly amount stays below the annual 2400.00.
    edit.Ctrl.EndEdit(0, 4, "200.01");
    edit.Ctrl.EndEdit(0, 5, "200.01");
    // Drops the warning shown when the editor was opened, so that the two messages counted below
    // come from walking on.
    Env.Env.UI().Clear();
    edit.btnBtnNextClick();
    EXPECT_EQ(Count("Ulv_YKYJ_SYJKBXMXB"), 1);
    // The warning does not stop the save: it comes first, then the confirmation, and the editor
    // moves on.
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_NE(Messages()[0].find("当前月份商业保险之和超过"), std::string::npos) << Messages()[0];
    EXPECT_EQ(Messages()[1], "保存成功。");
    EXPECT_EQ(edit.xfpXM->text(), view->VSTMain->topLevelItem(1)->text(1));
}

TEST_F(SchedulesTest, WarningAbove200BeforeTheEditor) {
    Env.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET SYJKBX = 200.01 WHERE SYJKBX > 0");
    auto view = View(TInsKind::Health);
    Edit(*view, 0);
    // Taken from the front because the warning comes before anything else the opening might show.
    EXPECT_EQ(Messages().front(),
              "您当前所得月份填写的商业健康保险费为【200.01】,已超上限【200.00】，请注意。");
    // The notice does not hold the user back; the editor was still opened.
    EXPECT_EQ(Runner.Count, 1);
}

TEST_F(SchedulesTest, DeclaredMonthChangesNothing) {
    // Last month's policy of the first person would be carried forward into an open month.
    auto view = View(TInsKind::Health);
    Tfrm_YKYJInsEdit& edit = Edit(*view, 0);
    FillHealth(edit.Ctrl, 0, "201812345678901231");
    ASSERT_TRUE(edit.Ctrl.SaveClicked());
    // Moves the saved policy to the month before, so 201903 has no row and 201902 has one that
    // could be carried forward.
    Env.Env.Exec("UPDATE Ulv_YKYJ_SYJKBXMXB SET SDYF = '201902'");
    // State 2 is the declared month of this test; the view created next reads it.
    SetMonth(2);
    auto declared = View(TInsKind::Health);
    // Still the one row of 201902: loading a declared month copied nothing.
    EXPECT_EQ(Count("Ulv_YKYJ_SYJKBXMXB"), 1);
    EXPECT_EQ(declared->VSTMain->topLevelItem(0)->text(5), QStringLiteral("未填写"));
    EXPECT_FALSE(declared->btnEdit->isEnabled() && declared->Ctrl.Editable);
    Tfrm_YKYJInsEdit& readOnly = Edit(*declared, 0);
    EXPECT_FALSE(readOnly.Ctrl.Editable);
    // No empty row is put in for the person, as nothing can be entered in a declared month.
    EXPECT_EQ(readOnly.VSTEdit->topLevelItemCount(), 0);
    EXPECT_TRUE(readOnly.Ctrl.CanClose());
    EXPECT_FALSE(readOnly.Ctrl.GotoRecord(true));
    // The open month copies the policy in.
    SetMonth(0);
    auto open = View(TInsKind::Health);
    // The row of 201902 and its copy in 201903, both counted because Count looks at all months.
    EXPECT_EQ(Count("Ulv_YKYJ_SYJKBXMXB"), 2);
    // The editor is the same object as in the declared month, so the check below shows that
    // Editable is read anew with each opening.
    EXPECT_TRUE(InsEditInstance(TInsKind::Health) == &readOnly);
    Tfrm_YKYJInsEdit& again = Edit(*open, 0);
    EXPECT_TRUE(again.Ctrl.Editable);
}

TEST_F(SchedulesTest, StoredRowsWithoutAmountAreClearedOnlyInAnOpenMonth) {
    // A person of the month without a health amount, but with a stored policy.
    std::string nsrid;
    // Takes the first person without a health amount; the later ones are passed over once `nsrid`
    // is set.
    for (const auto& p : testsupport::TViewFixture::Persons())
        if (!p.HealthCents && nsrid.empty()) nsrid = p.NSRID;
    // Written straight into the table, as the editor cannot be opened for a person the view does
    // not list.
    Env.Env.Exec(
        "INSERT INTO Ulv_YKYJ_SYJKBXMXB (KJYWRID, SYSBM, SDYF, NSRID, NDBF, YDBF, "
        "BQKCJE) VALUES (7, '201812345678909991', '201903', '" +
        nsrid + "', 2400, 200, 200)");
    struct TCase {
        int SBBZ;
        int RowsAfter;
        bool Notice;
    };
    // The order matters: the declared month has to leave the row in place, count 1, so that the
    // open month still has something to clear, count 0.
    for (const TCase& c : {TCase{2, 1, false}, TCase{0, 0, true}}) {
        SCOPED_TRACE(c.SBBZ);
        SetMonth(c.SBBZ);
        Env.Env.UI().Clear();
        auto view = View(TInsKind::Health);
        EXPECT_EQ(Count("Ulv_YKYJ_SYJKBXMXB"), c.RowsAfter);
        const auto shown = Messages();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "您本月存在无效数据，已经自动清除。"),
                  c.Notice ? 1 : 0);
        // Three lines in both states: the stored policy alone does not bring its person into the
        // list.
        EXPECT_EQ(view->VSTMain->topLevelItemCount(), 3);
    }
}

TEST_F(SchedulesTest, HealthExportOfAnEmptyMonth) {
    // With no amounts left the month has no persons for this schedule, so the export ends with a
    // message in which the month takes the place of "%s".
    Env.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET SYJKBX = 0");
    auto view = View(TInsKind::Health);
    view->btnExportClick();
    EXPECT_EQ(Messages().back(), "您2019年03月无商业健康保险记录。");
}

// The installation's workbooks in the client's folder, and the Excel service.
class SchedulesWorkbookTest : public SchedulesTest {
protected:
    // Copies the two help workbooks and the health export template into the client's folder,
    // replacing what is there, and registers the Excel service so that the code under test can
    // create it.
    SchedulesWorkbookTest() {
        namespace fs = std::filesystem;
        const fs::path built = buildpaths::BuildPath("install") / "AppModules/UlvKHD";
        Client = Env.Env.Platform().SubApps.front().RootPath;
        for (const char* file : {"Help/zy/商业健康保险税前扣除情况明细表.xls",
                                 "Help/zy/税延型商业养老保险税前扣除明细表.xls",
                                 "Misc/Template/商业健康保险税前扣除情况明细表_导出模板.xls"}) {
            // copy_file does not create folders, so the parent has to exist first.
            fs::create_directories((Client / file).parent_path());
            fs::copy_file(built / file, Client / file, fs::copy_options::overwrite_existing);
        }
        Env.Env.Factory().ClassList()->AddClass(svclib::IExcelService::IID.ToString(),
                                                &svclib::ExcelServiceClass);
    }
    // The first row of a workbook's first sheet.
    static std::vector<std::string> Headings(const std::string& file) {
        auto excel = rtl::Query<svclib::IExcelService>(svclib::ExcelServiceClass.Create());
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(excel->Open(file)) << excel->GetLastError();
        std::vector<std::string> headings;
        auto sheet = excel->GetWorkbook()->GetSheet(0);
        // Reads from the left up to the first empty cell, so a gap among the headings would cut
        // the list short. GetCellText takes the column first, then the row.
        for (int c = 0; !sheet->GetCellText(c, 0).empty(); ++c)
            headings.push_back(sheet->GetCellText(c, 0));
        return headings;
    }
    std::filesystem::path Client;
};

TEST_F(SchedulesWorkbookTest, HealthTemplateRoundTrip) {
    auto view = View(TInsKind::Health);
    const std::string file = (Client / "下载的模板.xls").string();
    // The queued text is the answer to the file question that the download asks.
    Env.Env.UI().QueueText(file);
    view->pcImportPopSelect(QStringLiteral("pmDownload"));
    EXPECT_EQ(Messages().back(), "模板下载成功！");
    const std::vector<std::string> headings = Headings(file);
    // The nine headings line up with the nine cells written per person below; another count would
    // put the values under the wrong headings.
    ASSERT_EQ(headings.size(), 9u);
    // Filled in with two of the persons that carry an amount.
    {
        // Writes a new workbook over the downloaded one, with the headings just read, so the
        // import meets the template's own column titles.
        workbook::WorkbookWriter book(file);
        const size_t sheet = book.AddSheet();
        for (uint32_t c = 0; c < headings.size(); ++c) book.WriteText(sheet, 0, c, headings[c]);
        uint32_t row = 1;
        for (const auto& p : testsupport::TViewFixture::Persons()) {
            // Lets in persons with an amount until rows 1 and 2 are written; row is then 3 and the
            // others are skipped.
            if (!p.HealthCents || row > 2) continue;
            // The row number goes into the code, "201812345678901011" and "201812345678901021", as
            // a code may not belong to two persons. Both have 18 characters, like the valid code
            // of the other tests.
            const std::string code = "2018123456789010" + std::to_string(row) + "1";
            const std::vector<std::string> cells{
                "", p.Name, "居民身份证", p.Id, code, "2019-01-01", "2400.00", "200.00", "200.00"};
            for (uint32_t c = 0; c < cells.size(); ++c) book.WriteText(sheet, row, c, cells[c]);
            ++row;
        }
        book.Close();
    }
    // Answer 2 comes first and stores nothing; answer 1 then stores both rows. The other way round
    // the count could not be 0 after a refusal.
    for (int answer : {2, 1}) {
        SCOPED_TRACE(answer);
        Env.Env.UI().QueueText(file);
        Env.Env.UI().QueueResult(answer);
        view->pcImportPopSelect(QStringLiteral("pmImportFile"));
        EXPECT_EQ(Count("Ulv_YKYJ_SYJKBXMXB"), answer == 1 ? 2 : 0);
    }
    EXPECT_EQ(Messages().back(), "导入成功");
    // Loads the month again after the import, so the count of filled persons comes from what was
    // stored.
    view->tmrInitTimer();
    EXPECT_EQ(view->lblRS->text(), QStringLiteral("2"));
    const std::string exported = (Client / "导出.xls").string();
    Env.Env.UI().QueueText(exported);
    view->btnExportClick();
    EXPECT_EQ(Messages().back(), "导出成功。");
    bool written = false;
    // Looks for a file whose name starts with "导出", whatever ending it has.
    for (const auto& entry : std::filesystem::directory_iterator(Client))
        written = written || entry.path().filename().string().rfind("导出", 0) == 0;
    EXPECT_TRUE(written);
}

// A target another program holds open (an office program's lock file beside it) is not written:
// the user is asked to close it, for the template and for the export alike.
TEST_F(SchedulesWorkbookTest, ATargetInUseIsNamedAndLeftAlone) {
    namespace fs = std::filesystem;
    // Gives the persons with a health amount a pension amount and an income as well, so the
    // pension view also has lines and its export gets as far as the target.
    Env.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET SYYLBX = 650, SRE = 10000 WHERE SYJKBX > 0");
    const fs::path target = Client / "打开着.xls";
    std::ofstream(target) << "kept";
    // The temporary stream closes at the end of the statement, so the lock file exists and is
    // complete before the view looks for it. Its name is the target's name between ".~lock." and
    // "#".
    std::ofstream(Client / ".~lock.打开着.xls#") << "someone";
    const std::string asked = "\"打开着.xls\"文件正在被使用，请先关闭该文件，再进行本操作。";
    for (const TInsKind kind : {TInsKind::Health, TInsKind::Pension}) {
        auto view = View(kind);
        Env.Env.UI().QueueText(target.string());
        view->pcImportPopSelect(QStringLiteral("pmDownload"));
        EXPECT_EQ(Messages().back(), asked);
        // The download used up the first queued answer, so the export needs its own.
        Env.Env.UI().QueueText(target.string());
        view->btnExportClick();
        EXPECT_EQ(Messages().back(), asked);
    }
    // The file still holds the word written at the start, so neither the download nor the export
    // replaced it.
    std::ifstream kept(target);
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "kept");
}

// The export's template held by another program stops the export before a target is asked
// for, naming the template; freed, the export goes on.
TEST_F(SchedulesWorkbookTest, AnExportTemplateInUseIsNamedAndNothingWritten) {
    namespace fs = std::filesystem;
    Env.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET SYYLBX = 650, SRE = 10000 WHERE SYJKBX > 0");
    const fs::path templates = Client / "Misc/Template";
    for (const TInsKind kind : {TInsKind::Health, TInsKind::Pension}) {
        const fs::path templet = templates / InsTexts(kind).ExportTemplate;
        SCOPED_TRACE(templet.filename().string());
        // The fixture copies the health template but not the pension one. A plain text file will
        // do for that: the lock is noticed first, and afterwards the test asks just for a
        // different message.
        if (!fs::exists(templet)) std::ofstream(templet) << "template";
        const fs::path lock = templates / (".~lock." + templet.filename().string() + "#");
        std::ofstream(lock) << "someone";
        auto view = View(kind);
        const fs::path target = Client / "导出的明细.xls";
        const std::string refusal =
            "模板文件[" + templet.string() + "]正在被使用，请先关闭该模板文件，再进行本操作。";
        // Queued before the first click, which is refused before a target is asked for. The answer
        // is therefore still waiting when the second click needs it.
        Env.Env.UI().QueueText(target.string());
        QTest::mouseClick(view->btnExport, Qt::LeftButton);
        EXPECT_EQ(Messages().back(), refusal);
        EXPECT_FALSE(fs::exists(target)) << "nothing written";
        // Freed, the export goes on to its target.
        fs::remove(lock);
        // Remembering the count makes sure that the message compared below is a new one and not
        // something left from the first click.
        const size_t said = Messages().size();
        QTest::mouseClick(view->btnExport, Qt::LeftButton);
        ASSERT_GT(Messages().size(), said);
        EXPECT_NE(Messages().back(), refusal);
        // Takes away a file the second export may have written, so the check that nothing was
        // written starts from the same state for the next kind.
        fs::remove(target);
    }
}

TEST_F(SchedulesWorkbookTest, PensionTemplateIsTheImportWorkbook) {
    Env.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET SYYLBX = 650, SRE = 10000 WHERE SYJKBX > 0");
    auto view = View(TInsKind::Pension);
    // Given without an ending: the download is expected to add ".xls", and the test goes on with
    // that name.
    const std::string file = (Client / "养老模板").string();
    Env.Env.UI().QueueText(file);
    view->pcImportPopSelect(QStringLiteral("pmDownload"));
    EXPECT_EQ(Messages().back(), "模板下载成功！");
    const std::vector<std::string> headings = Headings(file + ".xls");
    ASSERT_EQ(headings.size(), 11u);
    // Filled in with one person, imported and saved.
    {
        workbook::WorkbookWriter book(file + ".xls");
        const size_t sheet = book.AddSheet();
        for (uint32_t c = 0; c < headings.size(); ++c) book.WriteText(sheet, 0, c, headings[c]);
        for (const auto& p : testsupport::TViewFixture::Persons()) {
            if (!p.HealthCents) continue;
            // The values belong together: 8400.00 a year is 700.00 a month, and the deduction of
            // 650.00 equals the amount set in the database above. The two months are start and end
            // of the deduction period.
            const std::vector<std::string> cells{"",        p.Name,   "居民身份证", p.Id,
                                                 "Y0001",   "201903", "201903",     "1234",
                                                 "8400.00", "700.00", "650.00"};
            for (uint32_t c = 0; c < cells.size(); ++c) book.WriteText(sheet, 1, c, cells[c]);
            // One person is enough, so the loop ends after the first with an amount.
            break;
        }
        book.Close();
    }
    Env.Env.UI().QueueText(file + ".xls");
    // The answer for the import's question; 1 goes on and saves.
    Env.Env.UI().QueueResult(1);
    view->pcImportPopSelect(QStringLiteral("pmImportFile"));
    EXPECT_EQ(Count("Ulv_YKYJ_SYYLBXMXB"), 1) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Messages().back(), "导入成功");
}

// Through the view's import: a refused row of a person names its row and person, and the
// person's later rows are checked on their own, so that none is dropped untold. A policy row
// after the refused sixth replaces an earlier one; a person without a pension amount has each of
// its rows refused. What the clerk then continues with is stored.
TEST_F(SchedulesWorkbookTest, PensionImportNamesEveryRefusedRowAndChecksLaterRowsOnTheirOwn) {
    // The amount of 600 fits both persons: five policies of 120.00 add up to it for one, a single
    // policy of 600.00 for the other.
    Env.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET SYYLBX = 600, SRE = 10000 WHERE SYJKBX > 0");
    const auto& persons = testsupport::TViewFixture::Persons();
    const testsupport::TViewPerson& a = persons[3];
    const testsupport::TViewPerson& b = persons[10];
    const testsupport::TViewPerson& none = persons[0];
    // The persons are picked by position, so these checks stop the test if the fixture's order
    // changes and the roles no longer fit.
    ASSERT_GT(a.HealthCents, 0);
    ASSERT_GT(b.HealthCents, 0);
    ASSERT_EQ(none.HealthCents, 0);
    // One workbook row in the order of the headings below. The monthly 700.00 is fixed; account,
    // annual amount and deduction vary per row.
    const auto row = [](const testsupport::TViewPerson& p, const char* account, const char* ndbf,
                        const char* bqkcje) {
        return std::vector<std::string>{"",       p.Name, "居民身份证", p.Id,     account, "201903",
                                        "201903", "1234", ndbf,         "700.00", bqkcje};
    };
    const std::string file = (Client / "养老导入.xlsx").string();
    {
        workbook::WorkbookWriter book(file);
        const size_t sheet = book.AddSheet();
        // The report counts rows from 1 with the heading as the first, so the entry after the
        // headings is 行:2. Of the 11 data rows 7, 9, 11 and 12 are refused, which leaves the 7
        // correct ones the report speaks of.
        const std::vector<std::vector<std::string>> rows = {
            {"工号", "姓名", "*证照类型", "*证照号码", "*税延养老账号编号", "*申报扣除月份起",
             "*申报扣除月份止", "*报税校验码", "*年度保费", "*月度保费", "*本期扣除金额"},
            row(a, "Y1", "8400.00", "120.00"),  // 行:2
            row(a, "Y2", "8400.00", "120.00"),
            row(a, "Y3", "8400.00", "120.00"),
            row(a, "Y4", "8400.00", "120.00"),
            row(a, "Y5", "8400.00", "120.00"),     // 行:6
            row(a, "Y6", "8400.00", "120.00"),     // 行:7, the sixth policy
            row(a, "Y1", "9600.00", "120.00"),     // 行:8, replaces the first
            row(b, "", "8400.00", "600.00"),       // 行:9, no account
            row(b, "Z1", "8400.00", "600.00"),     // 行:10
            row(none, "W1", "8400.00", "100.00"),  // 行:11, no pension amount
            row(none, "W2", "8400.00", "100.00"),  // 行:12
        };
        for (uint32_t r = 0; r < rows.size(); ++r)
            for (uint32_t c = 0; c < rows[r].size(); ++c) book.WriteText(sheet, r, c, rows[r][c]);
        book.Close();
    }
    // Drives the controller without a window. The month has to be loaded before the import can
    // match rows to persons and their amounts.
    TFuBFillController ctrl(TInsKind::Pension);
    ctrl.FormCreate();
    ASSERT_TRUE(ctrl.LoadData()) << ::testing::PrintToString(Messages());
    // Drops what loading may have shown, so the records searched below belong to the import.
    Env.Env.UI().Clear();
    Env.Env.UI().QueueText(file);
    Env.Env.UI().QueueResult(1);  // 继续导入
    EXPECT_TRUE(ctrl.Import()) << ::testing::PrintToString(Messages());

    ASSERT_EQ(Env.Env.UI().ShownFiles().size(), 1u);
    // The report offers 保存 beside the choice, as the other imports' do.
    const auto& shown = Env.Env.UI().Records();
    // Finds the call that showed the result window, because its Filter holds the choices offered
    // there.
    const auto window = std::find_if(shown.begin(), shown.end(), [](const auto& r) {
        return r.What == svclib::TScriptedUIService::Call::ShowResultWindow;
    });
    ASSERT_NE(window, shown.end());
    EXPECT_EQ(window->Filter, "继续导入;保存;取消");
    // The report file is written in GBK and is converted before it is compared with the UTF-8
    // texts of this test.
    const std::string report = rtl::FromGbk(Env.Env.UI().ShownFiles().front());
    const auto tag = [](const testsupport::TViewPerson& p) {
        return "【" + p.Name + ":" + p.Id + "】";
    };
    const std::string rule = "===================================================";
    const std::string noAmount =
        "对应的纳税人未填写税延养老保险费，无需填写税延养老保险附表，请检查。\r\n";
    const std::string lines[] = {
        rule + "\r\n共读取[11]条信息，其中[7]条信息正确，可以导入。\r\n" + rule + "\r\n",
        rule + "\r\n导入信息\r\n" + rule + "\r\n",
        "\r\n行:7  " + tag(a) + "对应的纳税人税延养老保险附表最多允许添加5条保单明细，请检查。\r\n",
        "\r\n行:9 \r\n" + tag(b) + "【税延养老账号编号】为空，无法导入。\r\n\r\n",
        "\r\n行:11 " + tag(none) + noAmount,
        "\r\n行:12 " + tag(none) + noAmount,
        "\r\n",
    };
    // Joined into one text and compared as a whole, so an extra line, a missing one or another
    // order fails as well.
    std::string expected;
    for (const std::string& line : lines) expected += line;
    EXPECT_EQ(report, expected);
    EXPECT_EQ(Messages().back(), "导入成功");

    // Puts a person's stored rows into one line, ordered by account, as account=annual/deduction.
    const auto stored = [&](const testsupport::TViewPerson& p) {
        return Env.Env.Text(
            "SELECT group_concat(SYYLZHBH || '=' || NDBF || '/' || BQKCJE, ' ') "
            "FROM (SELECT * FROM Ulv_YKYJ_SYYLBXMXB WHERE NSRID = '" +
            p.NSRID + "' ORDER BY SYYLZHBH)");
    };
    // Y1 carries the 9600 of 行:8 and not the 8400 of 行:2, and Y6, the sixth policy, is absent.
    EXPECT_EQ(stored(a), "Y1=9600/120 Y2=8400/120 Y3=8400/120 Y4=8400/120 Y5=8400/120");
    EXPECT_EQ(stored(b), "Z1=8400/600");
    // Seven rows were correct but six are stored, because 行:8 took the place of 行:2.
    EXPECT_EQ(Count("Ulv_YKYJ_SYYLBXMXB"), 6);
}

TEST_F(SchedulesTest, PensionEditor) {
    Env.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET SYYLBX = 650, SRE = 10000 WHERE SYJKBX > 0");
    auto view = View(TInsKind::Pension);
    ASSERT_EQ(view->VSTMain->topLevelItemCount(), 3);
    EXPECT_EQ(view->VSTMain->headerItem()->text(4), QStringLiteral("税延养老保险费"));
    Tfrm_YKYJInsEdit& edit = Edit(*view, 0);
    // The amount of 650 is well above 200, yet opening shows nothing: WarnAbove200 is false for
    // this kind.
    EXPECT_TRUE(Messages().empty());
    TInsEditController& c = edit.Ctrl;
    ASSERT_EQ(edit.VSTEdit->columnCount(), 8);
    c.EndEdit(0, 2, "201803");
    EXPECT_EQ(c.Model().CellText(0, 2), "201803");
    c.EndEdit(0, 1, "Y0001");
    // Three digits where four are required, so the first save is refused on column 3.
    c.EndEdit(0, 3, "123");
    c.EndEdit(0, 5, "300.00");
    c.EndEdit(0, 6, "300.00");
    EXPECT_FALSE(c.SaveClicked());
    EXPECT_EQ(Messages().back(), "【行1】【报税校验码】必须为四位数字。");
    EXPECT_EQ(edit.VSTEdit->currentIndex().row(), 0);
    EXPECT_EQ(edit.VSTEdit->currentIndex().column(), 3);
    c.EndEdit(0, 3, "1234");
    // A total that differs from the amount names no cell.
    edit.VSTEdit->setCurrentItem(nullptr);
    // The code is right now, but the one row deducts 300.00 against an amount of 650.
    EXPECT_FALSE(c.SaveClicked());
    EXPECT_EQ(Messages().back(), "本期扣除金额之和与总税延养老保险费不一致，请检查。");
    EXPECT_FALSE(edit.VSTEdit->currentIndex().isValid());
    c.AddClicked();
    c.EndEdit(1, 1, "Y0002");
    c.EndEdit(1, 2, "201903");
    c.EndEdit(1, 3, "5678");
    c.EndEdit(1, 5, "400.00");
    // Brings the total to 300.00 + 350.00 = 650.00, equal to the person's amount, while each
    // deduction stays within its monthly amount.
    c.EndEdit(1, 6, "350.00");
    Env.Env.UI().Clear();
    EXPECT_TRUE(c.SaveClicked());
    // 650.00 is more than the 600.00 named here, but the message is a warning and both rows are
    // saved.
    EXPECT_NE(Messages().front().find("本月税延养老保险扣除上限为600.00"), std::string::npos)
        << Messages().front();
    EXPECT_EQ(Count("Ulv_YKYJ_SYYLBXMXB"), 2);
    // Three clicks take the two rows to 5; the click after the loop is the one refused.
    for (int i = 2; i < 5; ++i) c.AddClicked();
    c.AddClicked();
    EXPECT_EQ(Messages().back(), "添加失败，最多允许添加五条扣除明细。");
}

TEST_F(SchedulesTest, PensionCapOfHighIncome) {
    auto pension = rtl::MakeRef<TUlv_YKYJ_SYYLBXManager>();
    // Asked with 50000 and 1200 the limit comes out as 1000, below both amounts, so neither of
    // them decides it here.
    EXPECT_EQ(pension->GetSyylbxSx(false, rtl::Currency::FromInt(50000),
                                   rtl::Currency::FromInt(1200), {}),
              rtl::Currency::FromInt(1000));
}

TEST_F(SchedulesTest, ViewCenterOpensBothViews) {
    for (const char* code : {"06-03-02-00", "06-03-03-00"}) {
        SCOPED_TRACE(code);
        // The third argument reaches the view as its main window's handle, which the check for 12
        // below reads back.
        const int32_t handle = InternalViewCenter(0, code, "FYKYJMainForm=12;");
        EXPECT_GT(handle, 0);
        QWidget* w = Host.Windows.FindWindow(handle);
        ASSERT_NE(w, nullptr);
        auto* view = dynamic_cast<Tfrm_YKYJFuBFill_Ins*>(w);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Ctrl.MainFormHandle, 12);
        // The view center made this window without a parent, handle 0, so the test deletes it
        // before the next code is opened.
        delete view;
    }
}

// Every way a cell edit of the editor ends takes the typed text into the row, as Enter does.
TEST_F(SchedulesTest, EveryWayAnEditEndsTakesTheCell) {
    // Each entry ends the edit in its own way. Saves marks the one that also presses 保存, which has
    // to take the typed text before it checks and stores the row.
    const struct {
        const char* Way;
        std::function<void(Tfrm_YKYJInsEdit&, QWidget*)> End;
        bool Saves;
    } cases[] = {
        {"Enter", [](auto&, QWidget* e) { QTest::keyClick(e, Qt::Key_Return); }, false},
        {"Tab", [](auto&, QWidget* e) { QTest::keyClick(e, Qt::Key_Tab); }, false},
        {"arrow down", [](auto&, QWidget* e) { QTest::keyClick(e, Qt::Key_Down); }, false},
        {"click on another cell",
         [](Tfrm_YKYJInsEdit& edit, QWidget*) {
             const QRect cell = edit.VSTEdit->visualRect(edit.VSTEdit->model()->index(0, 3));
             QTest::mouseClick(edit.VSTEdit->viewport(), Qt::LeftButton, {}, cell.center());
         },
         false},
        {"click on 保存",
         [](Tfrm_YKYJInsEdit& edit, QWidget*) { QTest::mouseClick(edit.btnSave, Qt::LeftButton); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Way);
        auto view = View(TInsKind::Health);
        Tfrm_YKYJInsEdit& edit = Edit(*view, 0);
        // Fills in all but the code, so the typed text is the one thing missing and the entry that
        // saves has a valid row once it arrives.
        FillHealth(edit.Ctrl, 0, "");
        edit.resize(1000, 420);
        edit.show();
        edit.activateWindow();
        // Keyboard focus goes to a widget of the active window, so without waiting here the cell's
        // editor might not be found.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
        edit.EditCell(0, 1);
        QApplication::processEvents();
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QStringLiteral("201812345678901231"));
        c.End(edit, editor);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(edit.Ctrl.Model().CellText(0, 1), "201812345678901231");
        // A row in the table is expected just for the entry that saves; the others change the
        // working copy alone.
        EXPECT_EQ(Count("Ulv_YKYJ_SYJKBXMXB"), c.Saves ? 1 : 0)
            << ::testing::PrintToString(Messages());
        // An answer in reserve in case hiding the editor asks about the unsaved row.
        Env.Env.UI().QueueResult(2);  // 不保存
        edit.hide();
        // Empties the table so that the next entry counts from 0 and the code is free again.
        Env.Env.Exec("DELETE FROM Ulv_YKYJ_SYJKBXMXB");
    }
}

}  // namespace
}  // namespace withholdview
