/*
 * Exercises the company manager from its rules up to its dialog: cell texts, filtering and sorting
 * first, then the grid, ticks, deletion, remark editing, entering and adding, and lastly the
 * selector that runs the dialog and hands back a company. A fake environment supplies the
 * companies, answers confirmations and records calls, messages and logs, so a test sets it up,
 * drives the view and compares the grid with those records. The view picks up a changed
 * environment at its next refresh or search, so changes made after showing need one. The selector
 * test replaces the modal loop with a runner that acts as the user.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include "FakeCompanyMgrEnv.h"
#include "shellview/company/f_FrmCompanyMgrView.h"
#include "viewlib/controls/CellEditors.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/forms/DlgBase.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::company {
namespace {

using testenv::Company;
using testenv::TFakeCompanyMgrEnv;

// QTableWidget::item returns null where no item was set, and the result is dereferenced here, so
// row and column must name a filled cell. Tests whose row count could differ assert it first.
std::string Cell(TFrmCompanyMgrView& v, int row, int column) {
    return v.VSTMain->item(row, column)->text().toStdString();
}

// visualRect answers in viewport coordinates, so the point suits both QTest::mouseClick on the
// viewport and a direct call of VSTMainMouseMove, but not a click sent to the table widget itself.
QPoint CellCentre(TFrmCompanyMgrView& v, int row, int column) {
    return v.VSTMain->visualRect(v.VSTMain->model()->index(row, column)).center();
}

// The view shown as the selector shows it, without a modal loop.
struct TShownView {
    // The view is built on a reference to env, so env must be declared before this object in a
    // test and thereby outlive it. Processing the events after show lets pending layout and paint
    // work finish before a test reads widths or cell positions.
    explicit TShownView(TFakeCompanyMgrEnv& env) : View(env) {
        View.show();
        QApplication::processEvents();
    }
    ~TShownView() { View.hide(); }
    TFrmCompanyMgrView View;
};

// The department text appears only when Filed is 1 and Enabled is true, built as name plus number
// in brackets: 财务部 and 0102 give 财务部[0102]. With Filed at 1 the flag decides between 已启用 and 未启用;
// with 0 or 2 the state is 未备案 whatever the flag says. Rows count from 0 and the index column from
// 1, so row 4 reads "5".
TEST(CompanyMgrRulesTest, CellTexts) {
    struct Case {
        int32_t Filed;
        bool Enabled;
        const char* Dept;
        const char* State;
    } cases[] = {
        {1, true, "财务部[0102]", "已启用"},
        {1, false, "", "未启用"},
        {0, true, "", "未备案"},
        {2, false, "", "未备案"},
    };
    for (const auto& c : cases) {
        auto company = Company(7, "91440300MA5FXT2K1B", "深圳市鹏程电子科技有限公司", "总部");
        company->SetFBMSBBABZ(c.Filed);
        company->SetFBMSBSFQY(c.Enabled);
        company->SetBMBH("0102");
        company->SetBMMC("财务部");
        SCOPED_TRACE(c.State);
        EXPECT_EQ(CellText(*company, 4, colIndex), "5");
        EXPECT_EQ(CellText(*company, 4, colNumber), "91440300MA5FXT2K1B");
        EXPECT_EQ(CellText(*company, 4, colName), "深圳市鹏程电子科技有限公司");
        EXPECT_EQ(CellText(*company, 4, colDept), c.Dept);
        EXPECT_EQ(CellText(*company, 4, colDeptState), c.State);
        // CellText gives nothing for this column even though the company is complete. The month's
        // state comes from the declaration records, which the view tests set through env.States.
        EXPECT_EQ(CellText(*company, 4, colDeclared), "");
        EXPECT_EQ(CellText(*company, 4, colRemark), "总部");
        EXPECT_EQ(CellText(*company, 4, colEnter), "");
    }
}

// Both filters must match and an empty one matches everything. Spaces around the number are
// dropped: "  91 " with 上海 first keeps the two numbers containing 91, then leaves only
// 91310115MA1H7XQ25K by name. The order of the loaded companies is kept.
TEST(CompanyMgrRulesTest, FilterByNumberAndName) {
    struct Case {
        const char* Number;
        const char* Name;
        std::vector<std::string> Shown;
    } cases[] = {
        {"", "", {"91440300MA5FXT2K1B", "91310115MA1H7XQ25K", "52330100MJ8812345X"}},
        {"91", "", {"91440300MA5FXT2K1B", "91310115MA1H7XQ25K"}},
        {"  91 ", "上海", {"91310115MA1H7XQ25K"}},
        {"", "基金会", {"52330100MJ8812345X"}},
        // Containment is case-sensitive.
        {"ma5f", "", {}},
        {"MA5F", "", {"91440300MA5FXT2K1B"}},
    };
    // One rules object serves the whole table, so each load must replace the previous result
    // rather than add to it. The NewList count after the loop also depends on this sharing.
    TFakeCompanyMgrEnv env;
    TCompanyMgrRules rules(env);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Number) + "|" + c.Name);
        rules.LoadFilteredCompanies(c.Number, c.Name);
        std::vector<std::string> shown;
        for (int i = 0; i < rules.Count(); ++i) shown.push_back(rules.At(i)->GetKJYWRBM());
        EXPECT_EQ(shown, c.Shown);
        // The department columns follow every valid company, not the filtered ones.
        EXPECT_TRUE(rules.DepartmentColumns());
        EXPECT_EQ(rules.Statistics().Total, int(c.Shown.size()));
        EXPECT_EQ(rules.Statistics().Declared, 0);
        EXPECT_EQ(rules.Statistics().Undeclared, int(c.Shown.size()));
    }
    // The shown list is made once and reused.
    EXPECT_EQ(std::count(env.Calls.begin(), env.Calls.end(), "NewList"), 1);
}

// Ascending order gives A1, a3, b2 and descending puts b2 first. The last sort asks for ascending
// on the remark column, which is not sortable, so b2 has to stay on top.
TEST(CompanyMgrRulesTest, SortIgnoresCase) {
    TFakeCompanyMgrEnv env;
    env.Valid = {Company(1, "b2", "乙"), Company(2, "A1", "甲"), Company(3, "a3", "丙")};
    TCompanyMgrRules rules(env);
    rules.LoadFilteredCompanies("", "");
    rules.Sort(colNumber, true);
    EXPECT_EQ(rules.Text(0, colNumber) + rules.Text(1, colNumber) + rules.Text(2, colNumber),
              "A1a3b2");
    rules.Sort(colNumber, false);
    EXPECT_EQ(rules.Text(0, colNumber), "b2");
    // Other columns keep the order.
    rules.Sort(colRemark, true);
    EXPECT_EQ(rules.Text(0, colNumber), "b2");
}

// The third company of the fake environment is the one with department declaration, and it alone
// brings in both department columns and the extra width. The test then changes the environment
// step by step, with a refresh after each change.
TEST(CompanyMgrViewTest, ColumnsWidthAndDeleteButton) {
    TFakeCompanyMgrEnv env;
    TShownView shown(env);
    auto& v = shown.View;
    EXPECT_EQ(v.lblSysTitle->text(), "单位管理");
    EXPECT_EQ(v.windowTitle(), "多企业管理");
    ASSERT_EQ(v.VSTMain->rowCount(), 3);
    EXPECT_EQ(v.VSTMain->verticalHeader()->defaultSectionSize(), 30);
    EXPECT_EQ(v.VSTMain->horizontalHeader()->height(), 35);
    const char* titles[] = {"",     "序号",       "纳税人识别号",     "纳税人名称",
                            "部门", "分部门申报", "个税当月申报状态", "备注",
                            "操作"};
    for (int c = 0; c < MgrColumnCount; ++c)
        EXPECT_EQ(v.VSTMain->horizontalHeaderItem(c)->text().toStdString(), titles[c]);
    // A company with department declaration: both columns, 250 pixels wider.
    EXPECT_FALSE(v.VSTMain->isColumnHidden(colDept));
    EXPECT_FALSE(v.VSTMain->isColumnHidden(colDeptState));
    EXPECT_EQ(v.width(), MgrWidth + 250);
    EXPECT_EQ(Cell(v, 2, colDept), "财务部[0102]");
    EXPECT_EQ(Cell(v, 0, colDeptState), "未备案");
    EXPECT_EQ(v.lbl_QYZS->text(), "3");
    EXPECT_EQ(v.lbl_YSB->text(), "0");
    EXPECT_EQ(v.lbl_WSB->text(), "3");
    // Hidden at the first display whatever the count, shown on the next refresh.
    EXPECT_FALSE(v.btnDelete->isVisible());
    v.RefreshKjywrInfos();
    EXPECT_TRUE(v.btnDelete->isVisible());

    // Without department declaration: hidden columns, the initial width.
    env.Valid[2]->SetFBMSBSFQY(false);
    v.RefreshKjywrInfos();
    EXPECT_TRUE(v.VSTMain->isColumnHidden(colDept));
    EXPECT_TRUE(v.VSTMain->isColumnHidden(colDeptState));
    EXPECT_EQ(v.width(), MgrWidth);
    // A single valid company: no delete.
    env.Valid.resize(1);
    v.RefreshKjywrInfos();
    EXPECT_FALSE(v.btnDelete->isVisible());
    // The count covers the first display and the three refreshes above: the splash is closed once,
    // not at each reload.
    EXPECT_EQ(std::count(env.Calls.begin(), env.Calls.end(), "CloseSplash"), 1);
}

// Typing alone is not what the test relies on; the filter is applied by the search button. The
// index column is numbered anew for the rows shown, so the second match reads "2".
TEST(CompanyMgrViewTest, SearchFiltersTheGrid) {
    TFakeCompanyMgrEnv env;
    TShownView shown(env);
    auto& v = shown.View;
    QTest::keyClicks(v.edtNSRSBH, "91");
    QTest::mouseClick(v.btnSearch, Qt::LeftButton);
    ASSERT_EQ(v.VSTMain->rowCount(), 2);
    EXPECT_EQ(Cell(v, 0, colNumber), "91440300MA5FXT2K1B");
    EXPECT_EQ(Cell(v, 1, colNumber), "91310115MA1H7XQ25K");
    EXPECT_EQ(Cell(v, 1, colIndex), "2");
}

// Column 6 and the counts show the month's state the declaration records hold.
TEST(CompanyMgrViewTest, DeclarationStatesAndCounts) {
    // States is keyed by company id, so ids 2 and 3 are rows 1 and 2. The flag beside the text
    // decides the count, not the text: one true gives 1 declared, while the failed company and the
    // one without a record, shown as 未申报, make 2 undeclared.
    TFakeCompanyMgrEnv env;
    env.States[2] = {"申报成功,未扣款", true};
    env.States[3] = {"申报失败", false};
    TShownView shown(env);
    auto& v = shown.View;
    ASSERT_EQ(v.VSTMain->rowCount(), 3);
    EXPECT_EQ(Cell(v, 0, colDeclared), "未申报");
    EXPECT_EQ(Cell(v, 1, colDeclared), "申报成功,未扣款");
    EXPECT_EQ(Cell(v, 2, colDeclared), "申报失败");
    EXPECT_EQ(v.lbl_QYZS->text(), "3");
    EXPECT_EQ(v.lbl_YSB->text(), "1");
    EXPECT_EQ(v.lbl_WSB->text(), "2");
    // The states follow their companies through a search.
    v.edtNSRMC->setText(QStringLiteral("上海"));
    QTest::mouseClick(v.btnSearch, Qt::LeftButton);
    ASSERT_EQ(v.VSTMain->rowCount(), 1);
    EXPECT_EQ(Cell(v, 0, colDeclared), "申报成功,未扣款");
}

// In this edition both places that show the declaration state disappear together, the statistics
// panel and the grid column.
TEST(CompanyMgrViewTest, StatisticsHiddenInM7) {
    TFakeCompanyMgrEnv env;
    env.Edition = "M7";
    TShownView shown(env);
    EXPECT_FALSE(shown.View.pnl_KjywrInfo->isVisible());
    EXPECT_TRUE(shown.View.VSTMain->isColumnHidden(colDeclared));
}

// Tick and row selection are two views of one state, and a change on either side must carry over
// to the other. The select-all box follows as well: it is set while every row is ticked and
// cleared as soon as one is not.
TEST(CompanyMgrViewTest, TicksFollowSelectionAndSelectAll) {
    TFakeCompanyMgrEnv env;
    TShownView shown(env);
    auto& v = shown.View;
    // The first row is selected at loading, hence ticked.
    EXPECT_EQ(v.TickedRows(), std::vector<int>{0});
    // selectRow replaces the selection, so the tick must leave row 0 as it arrives on row 2.
    v.VSTMain->selectRow(2);
    EXPECT_EQ(v.TickedRows(), std::vector<int>{2});
    // setChecked does not emit clicked in Qt, so the handler is called by hand. The box has to be
    // set first, because the handler acts on its state.
    v.chbAll->setChecked(true);
    v.chbAllClick();
    EXPECT_EQ(v.TickedRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(v.VSTMain->selectionModel()->selectedRows().size(), 3);
    // Unticking one row deselects it and clears the select-all box.
    v.VSTMain->item(1, colCheck)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(v.VSTMain->selectionModel()->isRowSelected(1, QModelIndex()));
    EXPECT_FALSE(v.chbAll->isChecked());
    v.VSTMain->item(1, colCheck)->setCheckState(Qt::Checked);
    EXPECT_TRUE(v.chbAll->isChecked());
    v.chbAll->setChecked(false);
    v.chbAllClick();
    EXPECT_TRUE(v.TickedRows().empty());
}

// Row 0 is the company logged in. With all three ticked, the two others are unregistered in row
// order, the current one is refused with a message, and the operator's data is saved once for the
// whole run instead of once per company.
TEST(CompanyMgrViewTest, DeleteKeepsTheCurrentCompany) {
    TFakeCompanyMgrEnv env;
    TShownView shown(env);
    auto& v = shown.View;
    v.chbAll->setChecked(true);
    v.chbAllClick();

    // "No" changes nothing: the grid still lists all three.
    env.ConfirmAnswer = false;
    v.btnDeleteClick();
    EXPECT_EQ(env.Messages, std::vector<std::string>{"确认删除所选企业吗？"});
    EXPECT_EQ(v.VSTMain->rowCount(), 3);
    EXPECT_EQ(v.Rules().Count(), 3);
    EXPECT_EQ(v.TickedRows().size(), 3u);
    EXPECT_EQ(env.Ops->GXBZ, 0);

    // The messages are cleared so that the comparison below sees only the second attempt. The
    // ticks need no renewal, since answering "No" left them in place.
    env.Messages.clear();
    env.ConfirmAnswer = true;
    v.btnDeleteClick();
    EXPECT_EQ(env.Messages,
              (std::vector<std::string>{"确认删除所选企业吗？", "不能删除当前登录的企业。"}));
    // Only the unregister calls are picked out of the call list, which also holds other calls, so
    // the check covers which companies went and in what order.
    std::vector<std::string> unregistered;
    for (auto& c : env.Calls)
        if (c.rfind("UnRegisteCompany", 0) == 0) unregistered.push_back(c);
    EXPECT_EQ(unregistered, (std::vector<std::string>{"UnRegisteCompany 91310115MA1H7XQ25K",
                                                      "UnRegisteCompany 52330100MJ8812345X"}));
    EXPECT_EQ(v.VSTMain->rowCount(), 1);
    EXPECT_EQ(env.Ops->GXBZ, 1);
    EXPECT_EQ(env.Ops->Calls, std::vector<std::string>{"SaveUserInfo"});
    EXPECT_EQ(v.lbl_QYZS->text(), "1");
}

TEST(CompanyMgrViewTest, DeleteWithoutTicksAndFailingOperatorSave) {
    TFakeCompanyMgrEnv env;
    TShownView shown(env);
    auto& v = shown.View;
    // The first row is selected and ticked at loading; clearing the selection unticks it too. With
    // nothing ticked the user gets a hint and no confirmation is asked.
    v.VSTMain->clearSelection();
    v.btnDeleteClick();
    EXPECT_EQ(env.Messages, std::vector<std::string>{"请选择需要删除的企业。"});

    env.Messages.clear();
    // Refuse names the operator call that is to fail, and ErrorText is what the user must then
    // see. The unregistering is not undone by this failure: the grid goes from 3 rows to 2.
    env.Ops->Refuse = "SaveUserInfo";
    env.Ops->ErrorText = "保存操作员信息失败。";
    v.VSTMain->selectRow(1);
    v.btnDeleteClick();
    EXPECT_EQ(env.Messages,
              (std::vector<std::string>{"确认删除所选企业吗？", "保存操作员信息失败。"}));
    EXPECT_EQ(v.VSTMain->rowCount(), 2);
}

TEST(CompanyMgrViewTest, RemarkEditing) {
    TFakeCompanyMgrEnv env;
    TShownView shown(env);
    auto& v = shown.View;
    // Closed editors may still be waiting for deleteLater, so those deletions are carried out
    // before the lookup. Call this anew after each edit instead of keeping the pointer, which may
    // dangle once an editor has closed. The result is null when the current cell has no editor.
    auto editor = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return qobject_cast<viewlib::TPropertyEditLink*>(
            v.VSTMain->indexWidget(v.VSTMain->currentIndex()));
    };

    // A click on the remark cell opens the editor with the remark, at most 100 characters.
    QTest::mouseClick(v.VSTMain->viewport(), Qt::LeftButton, {}, CellCentre(v, 0, colRemark));
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->Edit()->text(), "总部");
    EXPECT_EQ(editor()->Edit()->maxLength(), 100);
    // The same text calls nothing.
    QTest::keyClick(editor()->Edit(), Qt::Key_Return);
    QApplication::processEvents();
    // SaveCompany entries carry further text after the name, so they are matched by prefix.
    // Confirming an unchanged remark must not reach the save at all.
    EXPECT_EQ(std::count_if(env.Calls.begin(), env.Calls.end(),
                            [](auto& c) { return c.rfind("SaveCompany", 0) == 0; }),
              0);

    // "=" and ";" survive the parameter text.
    v.EditRemark(1);
    ASSERT_TRUE(editor());
    editor()->Edit()->setText("a=b;c");
    QTest::keyClick(editor()->Edit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(env.Valid[1]->GetBZ(), "a=b;c");
    EXPECT_EQ(Cell(v, 1, colRemark), "a=b;c");

    // Esc cancels; a refused save keeps the old text.
    v.EditRemark(2);
    editor()->Edit()->setText("不保存");
    QTest::keyClick(editor()->Edit(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(Cell(v, 2, colRemark), "按部门申报");
    // From here on the fake refuses saves. Both the grid and the company object must keep 按部门申报,
    // so the new text may not stay in either when the save fails.
    env.SaveSucceeds = false;
    v.EditRemark(2);
    editor()->Edit()->setText("新备注");
    QTest::keyClick(editor()->Edit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Cell(v, 2, colRemark), "按部门申报");
    EXPECT_EQ(env.Valid[2]->GetBZ(), "按部门申报");
}

// The handler is called directly with viewport positions, so the test does not depend on a real
// pointer. Row 1 has no remark, which makes it the case that must clear the balloon left by row 0.
TEST(CompanyMgrViewTest, RemarkBalloonFollowsTheMouse) {
    TFakeCompanyMgrEnv env;
    TShownView shown(env);
    auto& v = shown.View;
    EXPECT_EQ(v.Balloon().DisplayTime, 50000);
    v.VSTMainMouseMove(CellCentre(v, 0, colRemark));
    EXPECT_EQ(v.BalloonText(), "总部");
    // A remark cell without remark hides it; another column too.
    v.VSTMainMouseMove(CellCentre(v, 1, colRemark));
    EXPECT_EQ(v.BalloonText(), "");
    v.VSTMainMouseMove(CellCentre(v, 2, colRemark));
    EXPECT_EQ(v.BalloonText(), "按部门申报");
    v.VSTMainMouseMove(CellCentre(v, 2, colName));
    EXPECT_EQ(v.BalloonText(), "");
    // Over the icon the cursor is the hand; beside it not.
    v.VSTMainMouseMove(CellCentre(v, 1, colEnter));
    EXPECT_TRUE(v.OverIcon());
    EXPECT_EQ(v.VSTMain->viewport()->cursor().shape(), Qt::PointingHandCursor);
    // The icon sits in the middle of its cell. A point 2 pixels in from the corner is still inside
    // the cell but off the icon, which tells a test on the icon apart from one on the whole cell.
    const QRect cell = v.VSTMain->visualRect(v.VSTMain->model()->index(1, colEnter));
    v.VSTMainMouseMove(cell.topLeft() + QPoint(2, 2));
    EXPECT_FALSE(v.OverIcon());
    EXPECT_EQ(v.VSTMain->viewport()->cursor().shape(), Qt::ArrowCursor);
}

// Entering another company chooses it, and the icon also posts a message where Enter does not. The
// current company is not chosen again and only leaves a trace line, unless its remark is
// "unlocalinit": then it is chosen and posted like another one. A fresh environment and view per
// case keep the calls and logs apart.
TEST(CompanyMgrViewTest, EnteringCompanies) {
    struct Case {
        const char* Name;
        int Row;
        bool ByIcon;
        const char* CurrentRemark;
        int32_t Chosen;  // 0: none
        bool Posted;
        bool Closed;
    } cases[] = {
        {"icon of another company", 1, true, "总部", 2, true, true},
        {"Enter on another company", 2, false, "总部", 3, false, true},
        {"icon of the current company", 0, true, "总部", 0, false, true},
        {"current company not set up", 0, true, "unlocalinit", 1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeCompanyMgrEnv env;
        env.Current->SetBZ(c.CurrentRemark);
        TShownView shown(env);
        auto& v = shown.View;
        if (c.ByIcon) {
            QTest::mouseClick(v.VSTMain->viewport(), Qt::LeftButton, {},
                              CellCentre(v, c.Row, colEnter));
        } else {
            v.VSTMain->setCurrentCell(c.Row, colName);
            QTest::keyClick(v.VSTMain, Qt::Key_Return);
        }
        EXPECT_EQ(v.Rules().Chosen ? v.Rules().Chosen->GetKJYWRID() : 0, c.Chosen);
        EXPECT_EQ(std::count(env.Calls.begin(), env.Calls.end(), "Post 1043"), c.Posted ? 1 : 0);
        EXPECT_EQ(v.isVisible(), !c.Closed);
        // The result is Accepted even when no company was chosen, so callers have to look at
        // Chosen to tell the cases apart.
        EXPECT_EQ(v.result(), QDialog::Accepted);
        // The company already entered is a normal case: a trace line, never an error line.
        EXPECT_EQ(env.Errors, std::vector<std::string>{});
        if (c.Chosen == 0) {
            EXPECT_EQ(env.Logs, std::vector<std::string>{"TFrmCompanyMgrView.VSTMainClick "
                                                         "当前企业【91440300MA5FXT2K1B】已登录。"});
        }
    }
}

// Unlike Enter, a click counts only on the icon: neither the rest of the icon's cell nor the name
// cell may close the view or choose a company.
TEST(CompanyMgrViewTest, ClickBesideTheIconChoosesNothing) {
    TFakeCompanyMgrEnv env;
    TShownView shown(env);
    auto& v = shown.View;
    const QRect cell = v.VSTMain->visualRect(v.VSTMain->model()->index(1, colEnter));
    QTest::mouseClick(v.VSTMain->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(2, 2));
    QTest::mouseClick(v.VSTMain->viewport(), Qt::LeftButton, {}, CellCentre(v, 1, colName));
    EXPECT_TRUE(v.isVisible());
    EXPECT_FALSE(v.Rules().Chosen);
}

// With the control on, adding is refused from 30 companies upwards: 29 still passes and becomes
// 30, while 30 and 31 get the message and AddCompany is not called. With the control off, 30 grows
// to 31.
TEST(CompanyMgrViewTest, AddUnderTheCountLimit) {
    struct Case {
        bool Ctrl;
        int Companies;
        bool Asked;
    } cases[] = {{true, 30, false}, {true, 31, false}, {true, 29, true}, {false, 30, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Companies);
        TFakeCompanyMgrEnv env;
        env.CountCtrl = c.Ctrl;
        env.Valid.clear();
        // Ids start at 1 and the suffix 10 + i runs from 10 to at most 40, so it stays two digits
        // long and each number is distinct with 18 characters.
        for (int i = 0; i < c.Companies; ++i)
            env.Valid.push_back(Company(
                i + 1, ("9144030071523456" + std::to_string(10 + i)).c_str(), "深圳测试企业"));
        // Stands for the user completing the add dialog: the new company enters the valid list and
        // true reports success, after which the view must reload by itself to show the extra row.
        env.OnAdd = [&] {
            env.Valid.push_back(Company(99, "91440300MA5G000001", "新增企业有限公司"));
            return true;
        };
        TShownView shown(env);
        auto& v = shown.View;
        QTest::mouseClick(v.btnAdd, Qt::LeftButton);
        EXPECT_EQ(std::count(env.Calls.begin(), env.Calls.end(), "AddCompany"), c.Asked ? 1 : 0);
        if (c.Asked) {
            EXPECT_TRUE(env.Messages.empty());
            EXPECT_EQ(v.VSTMain->rowCount(), c.Companies + 1);
            EXPECT_EQ(v.lbl_QYZS->text().toInt(), c.Companies + 1);
        } else {
            EXPECT_EQ(env.Messages,
                      std::vector<std::string>{"为保证系统正常运行，最多可添加30户企业"});
            EXPECT_EQ(v.VSTMain->rowCount(), c.Companies);
        }
    }
}

TEST(CompanyMgrViewTest, HeaderClickSorts) {
    TFakeCompanyMgrEnv env;
    TShownView shown(env);
    auto& v = shown.View;
    v.VSTMainHeaderClick(colNumber);  // the initial column: now descending
    EXPECT_EQ(Cell(v, 0, colNumber), "91440300MA5FXT2K1B");
    // A second click on the same column reverses the direction, which brings the number starting
    // with 52 to the top. The index belongs to the row position and not to the company, so row 0
    // still reads "1".
    v.VSTMainHeaderClick(colNumber);
    EXPECT_EQ(Cell(v, 0, colNumber), "52330100MJ8812345X");
    EXPECT_EQ(Cell(v, 0, colIndex), "1");
}

// The modal loop is answered by the user's Enter on the second company.
class TEnterRunner : public viewlib::IModalRunner {
public:
    // The runner is installed globally and taken out again by the destructor, so it must live as
    // long as the Select calls it answers, and later tests do not meet a dangling pointer.
    TEnterRunner() { viewlib::SetModalRunner(this); }
    ~TEnterRunner() { viewlib::SetModalRunner(nullptr); }
    int Exec(QDialog& dialog) override {
        // The same dialog comes back for each call, so the result left by the previous run is
        // reset before the user's action sets a new one.
        dialog.setResult(0);
        dialog.show();
        QApplication::processEvents();
        // The cast is unchecked: this runner may only be active while the company manager view is
        // the dialog being run.
        auto& v = static_cast<TFrmCompanyMgrView&>(dialog);
        Shown.push_back(&v);
        DeleteShown.push_back(v.btnDelete->isVisible());
        if (Close) {
            v.sbtn_CloseClick();
        } else {
            v.VSTMain->setCurrentCell(1, colName);
            QTest::keyClick(v.VSTMain, Qt::Key_Return);
        }
        return dialog.result();
    }
    bool Close = false;
    std::vector<QDialog*> Shown;
    std::vector<bool> DeleteShown;
};

TEST(CompanyMgrSelectorTest, SelectAnswersTheChosenCompany) {
    auto owned = std::make_unique<TFakeCompanyMgrEnv>();
    // The reference is taken before ownership moves to the selector. The object itself stays where
    // it is, so env remains usable for as long as the selector keeps it.
    auto& env = *owned;
    auto selector = rtl::MakeRef<TCompanyMgrSelector>(std::move(owned));
    TEnterRunner runner;
    // Starts with an unrelated company so that the check below shows Select overwriting the
    // argument. The second call likewise begins with the first choice and must end with null after
    // closing.
    rtl::Ref<framework::IKjywrInfo> chosen = Company(5, "x", "y");
    selector->Select(nullptr, chosen);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GetKJYWRBM(), "91310115MA1H7XQ25K");
    EXPECT_EQ(env.Traces.front(), "> TFrmCompanyMgrView.Select");
    EXPECT_EQ(env.Traces.back(), "< TFrmCompanyMgrView.Select");

    runner.Close = true;
    selector->Select(nullptr, chosen);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(std::count(env.Calls.begin(), env.Calls.end(), "ClearCompanyError"), 1);
    // One view answers every call: 删除 is hidden at its first display only.
    ASSERT_EQ(runner.Shown.size(), 2u);
    EXPECT_EQ(runner.Shown[0], runner.Shown[1]);
    EXPECT_EQ(runner.DeleteShown, (std::vector<bool>{false, true}));
}

// The manager has no owner: it shows centred over the window it was asked from, inside the
// screen's work area.
TEST(CompanyMgrSelectorTest, CentredOverTheWindowItWasAskedFromWithinTheScreen) {
    // The position is the centre of Over, then pushed inside Area. Over the frame: 200 + (1100 -
    // 920) / 2 = 290 and 100 + (620 - 560) / 2 = 130. At the right edge x would be 673 and is held
    // at 1366 - 920 = 446. A dialog wider than the area starts at its left edge, 0 instead of -60.
    // An empty area sets no bounds, so -260 and -80 stay.
    const QSize dialog(920, 560);
    const QRect screen(0, 0, 1366, 728);
    const struct {
        const char* Name;
        QRect Over;
        QRect Area;
        QPoint At;
    } cases[] = {
        {"over the frame", QRect(200, 100, 1100, 620), screen, QPoint(290, 130)},
        {"frame at the right edge", QRect(900, 100, 466, 600), screen, QPoint(446, 120)},
        {"frame at the top left", QRect(-40, -20, 400, 300), screen, QPoint(0, 0)},
        {"larger than the area", QRect(0, 0, 800, 600), QRect(0, 0, 800, 600), QPoint(0, 20)},
        {"no screen", QRect(100, 100, 200, 200), QRect(), QPoint(-260, -80)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(CentredOver(dialog, c.Over, c.Area), c.At);
    }
}

}  // namespace
}  // namespace shellview::company
