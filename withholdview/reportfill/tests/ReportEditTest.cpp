// The income-row editor over the real item managers and the shared view fixture, opened by
// itself and through the report fill view; the rules of the verify answers.
#include <QListWidget>
#include <QTreeView>
#include <QTest>

#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/MsgHint.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"
#include "withholdview/reportfill/f_FrmYJYKReportEdit.h"
#include "withholdview/reportfill/tests/ReportFillTestEnv.h"

namespace withholdview {
namespace {

using namespace withholdcore;
using reportedit::TEditKind;
using testing::TReportFillEnv;

const auto& Persons() { return testsupport::TViewFixture::Persons(); }

// The field and the id go into the SQL text as they are, so field has to be a column of the wage
// table. The month is fixed at 201903, so rows of other months are not seen. Callers put the
// returned text through Currency::Parse, which compares amounts and not the way the database
// writes them.
std::string WageText(TReportFillEnv& env, const std::string& field, const std::string& nsrid) {
    return env.Data.Env.Text("SELECT " + field + " FROM Ulv_YKYJ_GZXJB WHERE NSRID = '" + nsrid +
                             "' AND SDYF = '201903'");
}

// Types into a search box's popup and takes the first entry offered.
void ChooseBySearch(viewlib::TIntelligentSearch* search, const char* typed) {
    // ShowPopup comes before Popup, whose result is checked for null. The ASSERTs in here leave
    // only this helper, not the test that called it: after a failed search the test runs on with
    // no person chosen, and later failures may only be follow-ups.
    search->ShowPopup();
    auto* pop = search->Popup();
    ASSERT_NE(pop, nullptr);
    QTest::keyClicks(pop->Edit(), typed);
    auto* list = pop->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    // An empty list has no item 0, so the count is checked before the item is used; the typed text
    // is printed to show which search found nobody.
    ASSERT_GT(list->count(), 0) << typed;
    // Both the current row and the selection are set, so the result does not depend on which of
    // the two SelectCurrent reads.
    list->setCurrentRow(0);
    list->item(0)->setSelected(true);
    pop->SelectCurrent();
}

// Replaces the text by key events, so that what the form does on each key runs as it does for a
// user. The old text is selected and deleted first; otherwise the new digits would join an amount
// such as 0.00 that is already there. The focus stays in the edit, so anything done on leaving it
// needs a further step by the caller.
void Type(viewlib::TUlvEdit* edit, const char* text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Builds the editor without running it as a dialog, which is why InitObj and then InitForm are
// called by hand. The form is not shown; a test that needs focus or real visibility calls show
// itself. EXPECT is used because ASSERT cannot stand in a function that returns a value. An empty
// move means that the caller does not test stepping.
std::unique_ptr<TFrm_YJYKReportEdit> MakeEditor(IUlv_YKYJ_TaxItemManager* manager,
                                                IUlv_YKYJ_TaxItem* row, int mode,
                                                TRowMoveProc move = {}) {
    auto form = std::make_unique<TFrm_YJYKReportEdit>(manager, row, mode, nullptr, move);
    EXPECT_TRUE(form->InitObj());
    EXPECT_TRUE(form->InitForm());
    return form;
}

// Turns each binding into one string, a path SRE bound to a widget named edtSRE into "SRE>edtSRE",
// so that a form's bindings can be compared with a plain table by content and by order.
std::vector<std::string> Names(const std::vector<std::pair<std::string, QWidget*>>& bindings) {
    std::vector<std::string> names;
    for (const auto& b : bindings)
        names.push_back(b.first + ">" + b.second->objectName().toStdString());
    return names;
}

// Goes through the six items twice, with the pension edits expected open in one pass and closed in
// the other. For each item it opens the view, builds an add editor on the view's manager and
// compares panels, choices and bindings with the table row.
TEST(ReportEdit, LayoutOverTheSixItems) {
    // Only 0401 has codes in Choices, so the item choice is expected hidden for the other five. A
    // null Pension, as for 0500 and 0600, leaves out the check of the pension edit.
    const struct {
        const char* SDXM;
        TEditKind Kind;
        const char* NewCode;
        const char* Panel;
        std::vector<std::string> Choices;  // the item choice's codes; empty when hidden
        bool Srms, Fy, Zxkc;
        const char* Pension;  // the tax-deferred pension edit of the item
    } cases[] = {
        {"0101", TEditKind::GZXJ, "0101", "pnlQT_GZXJ", {}, true, false, true, "edtSYYLBX"},
        {"0401",
         TEditKind::LWBC,
         "0401",
         "pnlQT_LWBC",
         {"0401", "0499"},
         true,
         true,
         false,
         "edtSYYLBX3"},
        {"0500", TEditKind::GCSD, "0500", "pnlQT_GSSD_TXQSYF", {}, true, true, false, nullptr},
        {"0600", TEditKind::TXQSYFSD, "0600", "pnlQT_GSSD_TXQSYF", {}, true, true, false, nullptr},
        {"0103", TEditKind::QNJ, "0103", "pnlQT_GZXJ", {}, true, false, false, "edtSYYLBX"},
        {"0110", TEditKind::NJLQ, "0110", "pnlQT_NJLQ", {}, false, false, false, "edtNJLQ_SYYLBX"},
    };
    // The region code is set before any view of the pass is opened, and each pass has its own
    // environment, so the code of one pass cannot reach the other.
    for (const bool pension : {true, false}) {
        TReportFillEnv env;
        env.Data.Env.Platform().CurrentXZQHDM = pension ? "310101" : "";
        for (const auto& c : cases) {
            // Opened with false, the view is followed by a call of the manager's Init in the test
            // itself. It has to return 0 before an editor is built on that manager.
            TFrm_YKYJView_ReportFill* view = env.Open(c.SDXM, false);
            ASSERT_NE(view, nullptr);
            ASSERT_EQ(view->Manager()->Init(), 0);
            EXPECT_EQ(TFrm_YJYKReportEdit::KindOf(view->Manager()), c.Kind) << c.SDXM;
            // No row is given in add mode, so the item code can only come from the manager. It is
            // checked in the form and in the row copy, since the copy is what gets edited.
            auto form = MakeEditor(view->Manager(), nullptr, reportedit::ModeAdd);
            EXPECT_EQ(form->ItemCode(), c.NewCode);
            EXPECT_EQ(form->EditCopy()->GetSDXM(), c.NewCode);
            EXPECT_EQ(
                form->lblSysTitle->text(),
                QString::fromStdString(view->Manager()->GetSDXMName()) + QStringLiteral(" 新增"));
            // isVisibleTo asks whether a control would show if the form did. The form is not shown
            // here, so isVisible would be false for every panel and could not tell them apart.
            for (const char* panel :
                 {"pnlQT_GZXJ", "pnlQT_LWBC", "pnlQT_GSSD_TXQSYF", "pnlQT_NJLQ"})
                EXPECT_EQ(form->Control(panel)->isVisibleTo(form.get()),
                          std::string(panel) == c.Panel)
                    << c.SDXM << " " << panel;
            EXPECT_EQ(form->pnlSRMS->isVisibleTo(form.get()), c.Srms) << c.SDXM;
            EXPECT_EQ(form->Control("edtFY")->isVisibleTo(form.get()), c.Fy) << c.SDXM;
            EXPECT_EQ(form->Control("pnlZXKC")->isVisibleTo(form.get()), c.Zxkc) << c.SDXM;
            EXPECT_EQ(form->pnlSDXM->isVisibleTo(form.get()), !c.Choices.empty()) << c.SDXM;
            if (!c.Choices.empty()) {
                // The codes are kept beside the texts of the choice. They are compared in order,
                // and the two texts after them, so index 0 has to pair 0401 with the first caption
                // and index 1 has to pair 0499 with the second.
                std::vector<std::string> codes;
                for (const QString& code : form->cbxSDXM->RelateItems())
                    codes.push_back(code.toStdString());
                EXPECT_EQ(codes, c.Choices);
                EXPECT_EQ(form->cbxSDXM->itemText(0), QStringLiteral("一般劳务报酬所得"));
                EXPECT_EQ(form->cbxSDXM->itemText(1), QStringLiteral("其他劳务报酬所得"));
            }
            // The bindings in list order, as the item kind lists them.
            std::vector<std::string> expected;
            // The expected list comes from the rule table and the actual one from the widgets the
            // form found, so a control bound under another name or in another place in the order
            // makes the two differ.
            for (const auto& b : reportedit::BindingsOf(c.Kind))
                expected.push_back(std::string(b.Path) + ">" + b.Control);
            EXPECT_EQ(Names(form->Bindings()), expected) << c.SDXM;
            if (c.Pension) EXPECT_EQ(form->Control(c.Pension)->isEnabled(), pension) << c.SDXM;
            if (c.Kind == TEditKind::NJLQ) {
                // Thirteen entries with "12" at index 12: at the end of the list the index and the
                // number shown agree.
                EXPECT_EQ(form->cbxFTYFS->count(), 13);
                EXPECT_EQ(form->cbxFTYFS->itemText(12), QStringLiteral("12"));
                EXPECT_EQ(form->cbxSFYCXLQ->itemText(0), QStringLiteral("是"));
                EXPECT_EQ(form->cbxSFYCXLQ->itemText(1), QStringLiteral("否"));
            }
            if (c.Kind == TEditKind::GZXJ) {
                EXPECT_EQ(form->cbxJCFY->count(), 1);
                EXPECT_EQ(form->cbxJCFY->currentText(), QStringLiteral("5000.00"));
                EXPECT_FALSE(form->cbxJCFY->isEnabled());
                // The cumulative special deductions open with the first person choice.
                EXPECT_FALSE(form->Control("edtZNJYZCLJ")->isEnabled());
            }
            // For this kind the label lbl_SRE has to carry the bonus wording. Control gives back a
            // plain widget and static_cast does not check, so this relies on lbl_SRE being a
            // QLabel.
            if (c.Kind == TEditKind::QNJ)
                EXPECT_EQ(static_cast<QLabel*>(form->Control("lbl_SRE"))->text(),
                          QStringLiteral("全年一次性奖金收入"));
            // Add mode: no stepping; the periods never editable.
            EXPECT_FALSE(form->btnBtnPrev->isVisibleTo(form.get()));
            EXPECT_FALSE(form->btnBtnNext->isVisibleTo(form.get()));
            EXPECT_FALSE(form->edtQSRQ->isEnabled());
        }
    }
}

// Keeps apart whether the text can be read and what the entries amount to. Only hints give 0. A
// single entry that is no hint gives -1, and an entry without a Type counts as such: the hint
// followed by the untyped MSSD entry gives -1. An empty array can be read but still gives -1.
// Where reading fails, the Outcome column is not looked at.
TEST(ReportEditRules, VerifyAnswers) {
    const struct {
        const char* Json;
        bool Parsed;
        int Outcome;
    } cases[] = {
        {R"([{"PropName":"SRE","ErrorMsg":"e","Type":"Error"}])", true, -1},
        {R"([{"PropName":"SRE","ErrorMsg":"w","Type":"Hint"}])", true, 0},
        {R"([{"PropName":"SRE","ErrorMsg":"w","Type":"Hint"},{"PropName":"MSSD","ErrorMsg":"e"}])",
         true, -1},
        {"[]", true, -1},
        {"{}", false, -1},
        {"not json", false, -1},
        {"[1]", false, -1},
    };
    for (const auto& c : cases) {
        std::vector<reportedit::TVerifyEntry> entries;
        EXPECT_EQ(reportedit::ParseVerifyInfos(c.Json, entries), c.Parsed) << c.Json;
        if (c.Parsed) EXPECT_EQ(reportedit::VerifyOutcome(entries), c.Outcome) << c.Json;
    }
    // With all three amounts zero there is no tip. Otherwise each amount is written with two
    // decimals, 3000 as 3000.00 and 1051.5 as 1051.50.
    EXPECT_EQ(reportedit::TipText(0, 0, 0), "");
    EXPECT_EQ(reportedit::TipText(8765.4, 3000, 1051.5),
              "温馨提示：本地区月平均工资为：8765.40元，公积金可扣除上限为：3000.00元，"
              "年金可扣除上限为：1051.50元");
}

// Adds a wage row through the view's "添加": a person without a row found by the initials of
// the name, amounts typed, subtotals after every key, saved, an empty row offered again.
TEST(ReportEdit, WageAddThroughTheView) {
    TReportFillEnv env;
    const auto& person = Persons()[1];  // 王芳
    // Taking the row away before the view opens leaves 19 rows in the grid. The search must then
    // report no stored row, and the save must bring the count to 20.
    env.Data.Env.Exec("DELETE FROM Ulv_YKYJ_GZXJB WHERE NSRID = '" + person.NSRID + "'");
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->Grid()->DataList.size(), 19u);
    // Handles the events that opening has queued before the refreshes are counted; a late refresh
    // from the opening could otherwise pass for the one the save has to cause.
    QApplication::processEvents();
    const int refreshes = env.Main.Refreshes;
    env.Data.Env.UI().Clear();
    // The expectations sit inside the handler and would be skipped in silence if no dialog opened.
    // The flag, asserted after the click, rules that out.
    bool ran = false;
    env.Dialogs.Handler = [&](QDialog& d) {
        auto* form = dynamic_cast<TFrm_YJYKReportEdit*>(&d);
        EXPECT_NE(form, nullptr);
        if (!form) return int(QDialog::Rejected);
        ran = true;
        EXPECT_EQ(CurrentReportEdit(), form);
        ChooseBySearch(form->edtXM, "WF");
        EXPECT_EQ(form->edtXM->Text().toStdString(), person.Name);
        EXPECT_EQ(form->edtZZHM->Text().toStdString(), person.Id);
        EXPECT_FALSE(form->edtZZLX->text().isEmpty());
        EXPECT_FALSE(form->HasStoredRow());
        EXPECT_TRUE(form->Control("edtZNJYZCLJ")->isEnabled());
        Type(form->Edit("edtSRE"), "12345.67");
        // The subtotal is followed through the keys: 800.10 gives 800.10, two backspaces leave
        // "800." and give 800.00, and 200.05 in the next field makes 1000.05. The income typed
        // before is not part of it.
        Type(form->Edit("edtJBYLAOBXF"), "800.10");
        EXPECT_EQ(form->Edit("edtBQZXKCHJ")->text(), QStringLiteral("800.10"));
        QTest::keyClick(form->Edit("edtJBYLAOBXF"), Qt::Key_Backspace);
        QTest::keyClick(form->Edit("edtJBYLAOBXF"), Qt::Key_Backspace);
        EXPECT_EQ(form->Edit("edtBQZXKCHJ")->text(), QStringLiteral("800.00"))
            << "the subtotal follows each key";
        Type(form->Edit("edtJBYLBXF"), "200.05");
        EXPECT_EQ(form->Edit("edtBQZXKCHJ")->text(), QStringLiteral("1000.05"));
        Type(form->Edit("edtZNJYZCLJ"), "3000.00");
        EXPECT_EQ(form->Edit("edtZXFJKCHJLJ")->text(), QStringLiteral("3000.00"));
        form->btnSave->click();
        EXPECT_TRUE(form->Saved());
        // An empty row of the same item is offered for the next one.
        EXPECT_TRUE(form->edtXM->Text().isEmpty());
        EXPECT_EQ(form->Edit("edtSRE")->text(), QStringLiteral("0.00"));
        EXPECT_EQ(form->ItemCode(), "0101");
        EXPECT_FALSE(form->IsChanged());
        // The dialog ends as rejected although a row was saved. The view must take the new row
        // into the grid all the same, which the count of 20 after the click checks.
        return int(QDialog::Rejected);
    };
    view->btn_Add->click();
    ASSERT_TRUE(ran);
    const auto messages = env.Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "新增成功！"), messages.end());
    EXPECT_EQ(rtl::Currency::Parse(WageText(env, "SRE", person.NSRID)).ToString(), "12345.67");
    // 800.00 is what the two backspaces left; 800.10 here would mean that an earlier state of the
    // field was stored.
    EXPECT_EQ(rtl::Currency::Parse(WageText(env, "JBYLAOBXF", person.NSRID)).ToString(), "800.00");
    EXPECT_EQ(view->Grid()->DataList.size(), 20u) << "the grid holds the new row";
    EXPECT_EQ(view->lblPageRecCount->text(), QStringLiteral("共20条记录"));
    EXPECT_EQ(view->lblRS->text(), QStringLiteral("20"));
    QApplication::processEvents();
    EXPECT_GT(env.Main.Refreshes, refreshes);
}

// Add mode for a person who already has a row this month must end as an update: the message is the
// one for a change, and the person's row count stays 1.
TEST(ReportEdit, StoredRowUpdatesAndMissingPersonIsRefused) {
    TReportFillEnv env;
    const auto& person = Persons()[0];  // 张伟, who has a wage row
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    env.Data.Env.UI().Clear();
    auto form = MakeEditor(view->Manager(), nullptr, reportedit::ModeAdd);
    // No person: refused.
    form->btnSave->click();
    // The whole message list is compared, so a second message beside the refusal would fail the
    // test as well.
    EXPECT_EQ(env.Messages(),
              std::vector<std::string>{"纳税人信息不全，系统不能进行保存，请检查！"});
    EXPECT_FALSE(form->Saved());
    env.Data.Env.UI().Clear();
    ChooseBySearch(form->edtXM, "ZW");
    EXPECT_TRUE(form->HasStoredRow()) << "the stored row of the month is loaded";
    const std::string before = WageText(env, "SRE", person.NSRID);
    // The form and the database may write the same amount differently, so both sides are parsed
    // before they are compared.
    EXPECT_EQ(rtl::Currency::Parse(form->Edit("edtSRE")->text().toStdString()),
              rtl::Currency::Parse(before));
    Type(form->Edit("edtSRE"), "9999.99");
    form->btnSave->click();
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"修改成功！"});
    EXPECT_EQ(rtl::Currency::Parse(WageText(env, "SRE", person.NSRID)).ToString(), "9999.99");
    EXPECT_EQ(env.Data.Env.Text("SELECT COUNT(*) FROM Ulv_YKYJ_GZXJB WHERE NSRID = '" +
                                person.NSRID + "'"),
              "1");
}

// Puts answer texts straight into the row copy and calls DoSetVerifyInfos, so the way from an
// answer to the fields is tested without a check by the manager.
TEST(ReportEdit, CheckAnswersLandOnTheFields) {
    TReportFillEnv env;
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    auto form = MakeEditor(view->Manager(), nullptr, reportedit::ModeAdd);
    env.Data.Env.UI().Clear();
    // One entry for each way a path can go: a plain name reaches edtSRE, a dotted path reaches
    // edtNJ, and a name without a control goes to the log with its text, so that the error is not
    // lost.
    form->EditCopy()->SetErrorMsg(
        R"([{"PropName":"SRE","ErrorMsg":"收入额不能为负","Type":"Error"},)"
        R"({"PropName":"BQQTKC.NJ","ErrorMsg":"年金超限","Type":"Error"},)"
        R"({"PropName":"NOSUCH","ErrorMsg":"x","Type":"Error"}])");
    EXPECT_NE(form->DoSetVerifyInfos(), 0);
    EXPECT_EQ(form->Edit("edtSRE")->CustomedHintText(), QStringLiteral("收入额不能为负"));
    EXPECT_EQ(form->Edit("edtNJ")->CustomedHintText(), QStringLiteral("年金超限"));
    EXPECT_TRUE(env.Data.Env.Logged("属性[NOSUCH]的错误，无法在界面上展示:x"));
    // Hints only pass; an FTYFS hint is shown.
    form->EditCopy()->SetErrorMsg(R"([{"PropName":"ftyfs","ErrorMsg":"分摊提示","Type":"Hint"}])");
    // The path is written in lower case here, and its hint still has to come up as a message while
    // the result stays 0.
    EXPECT_EQ(form->DoSetVerifyInfos(), 0);
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"分摊提示"});
    form->EditCopy()->SetErrorMsg("[]");
    EXPECT_NE(form->DoSetVerifyInfos(), 0);
    env.Data.Env.UI().Clear();
    form->EditCopy()->SetErrorMsg("");
    EXPECT_NE(form->DoSetVerifyInfos(), 0);
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"错误信息不明确，请确认！"});
}

TEST(ReportEdit, RoyaltyExemptIncomeMinimum) {
    TReportFillEnv env;
    TFrm_YKYJView_ReportFill* view = env.Open("0500", false);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->Manager()->Init(), 0);
    auto form = MakeEditor(view->Manager(), nullptr, reportedit::ModeAdd);
    // The form is not shown, so the test calls the enter and exit handlers itself, in the order a
    // user would cause them.
    form->edtSREEnter();
    Type(form->Edit("edtSRE"), "10000.00");
    // 2000.00 is a fifth of the 10000.00 typed and follows the keys. 2400.00 is 30 percent of the
    // remaining 8000.00 and is looked at after the exit. The 100.00 typed later lies below that
    // amount, so leaving the field puts 2400.00 back.
    EXPECT_EQ(form->Edit("edtFY")->text(), QStringLiteral("2000.00"));
    form->edtSREExit();
    EXPECT_EQ(form->Edit("edtMSSD")->text(), QStringLiteral("2400.00"));
    Type(form->Edit("edtMSSD"), "100.00");
    form->edtMSSDExit();
    EXPECT_EQ(form->Edit("edtMSSD")->text(), QStringLiteral("2400.00"));
}

TEST(ReportEdit, SaveQuestionAnswers) {
    TReportFillEnv env;
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    // Get gives a bare pointer, and the reference made by Query ends with this statement; the
    // entry in the grid's DataList is what keeps the row alive.
    auto* row = rtl::Query<IUlv_YKYJ_TaxItem>(view->Grid()->DataList[3]).Get();
    const std::string nsrid = row->GetNSRID();
    auto form = MakeEditor(view->Manager(), row, reportedit::ModeEdit);
    // Shown because isVisible is how this test tells whether the form stayed open or closed.
    form->show();
    Type(form->Edit("edtSRE"), "7777.77");
    ASSERT_TRUE(form->IsChanged());
    auto& ui = env.Data.Env.UI();
    ui.Clear();
    // The number is the button's place in "保存;不保存;取消", counted from 1: 3 stays, 1 saves and
    // closes, 2 closes without saving. It is queued before the click because the question is asked
    // inside the click.
    ui.QueueResult(3);  // 取消
    form->btnCancel->click();
    EXPECT_TRUE(form->isVisible()) << "取消 stays";
    ASSERT_EQ(ui.Records().size(), 1u);
    EXPECT_EQ(ui.Records()[0].Text, "您的数据尚未保存,是否保存?");
    EXPECT_EQ(ui.Records()[0].Caption, "提示消息");
    EXPECT_EQ(ui.Records()[0].Filter, "保存;不保存;取消");
    ui.QueueResult(1);  // 保存
    form->btnCancel->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(rtl::Currency::Parse(WageText(env, "SRE", nsrid)).ToString(), "7777.77");
    // 不保存 closes without storing.
    auto again = MakeEditor(view->Manager(), row, reportedit::ModeEdit);
    again->show();
    // 1.00 differs from the 7777.77 stored by the first form, so a save in spite of the answer
    // would show in the database.
    Type(again->Edit("edtSRE"), "1.00");
    ui.QueueResult(2);
    again->btnCancel->click();
    EXPECT_FALSE(again->isVisible());
    EXPECT_EQ(rtl::Currency::Parse(WageText(env, "SRE", nsrid)).ToString(), "7777.77");
}

TEST(ReportEdit, ViewModeStepsThroughTheRows) {
    TReportFillEnv env;
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    const auto& rows = view->Grid()->DataList;
    // Steps go through the view's MoveToRow, so the grid is first put on row 1, the row the editor
    // is given. One step back then reaches row 0 and one step forward would reach row 2.
    view->Grid()->SelectRows({1});
    view->Grid()->Frame().Main()->setCurrentIndex(view->Grid()->Model().index(1, 1));
    auto* row = rtl::Query<IUlv_YKYJ_TaxItem>(rows[1]).Get();
    auto form = MakeEditor(
        view->Manager(), row, reportedit::ModeView,
        [&](int d, bool& noNext, bool& noPrev) { return view->MoveToRow(d, noNext, noPrev); });
    EXPECT_TRUE(form->Edit("edtSRE")->isReadOnly());
    EXPECT_FALSE(form->btnSave->isEnabled());
    EXPECT_FALSE(form->edtXM->isEnabled());
    EXPECT_TRUE(form->btnBtnPrev->isVisibleTo(form.get()));
    EXPECT_EQ(form->lblSysTitle->text(), QStringLiteral("正常工资薪金所得 浏览"));
    form->btnBtnPrev->click();
    EXPECT_EQ(form->GivenRow()->GetNSRID(), rows[0]->GetPropTextByName("NSRID"));
    EXPECT_EQ(form->edtXM->Text().toStdString(), Persons()[0].Name);
    EXPECT_FALSE(form->btnBtnPrev->isEnabled()) << "the first row";
    EXPECT_TRUE(form->btnBtnNext->isEnabled());
    // From row 0 it takes one click fewer than there are rows to reach the last one: 19 clicks for
    // 20 rows.
    for (size_t i = 1; i < rows.size(); ++i) form->btnBtnNext->click();
    EXPECT_EQ(form->GivenRow()->GetNSRID(), rows.back()->GetPropTextByName("NSRID"));
    EXPECT_FALSE(form->btnBtnNext->isEnabled()) << "the last row";
    EXPECT_TRUE(form->btnBtnPrev->isEnabled());
}

// The widget a click at the screen point reaches, as the window system hands it on: a tool-tip
// window there (they lie above the others) unless it takes no input, else the active window's
// child at that point.
QWidget* WidgetAtScreen(const QPoint& global) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::ToolTip &&
            !(w->windowFlags() & Qt::WindowTransparentForInput) &&
            !w->testAttribute(Qt::WA_TransparentForMouseEvents) && w->geometry().contains(global))
            return w;
    QWidget* window = QApplication::activeWindow();
    if (!window) return nullptr;
    // childAt expects window coordinates, hence the mapping. It gives null where no child lies,
    // and then the window itself receives the click.
    QWidget* child = window->childAt(window->mapFromGlobal(global));
    return child ? child : window;
}

// QTest::mouseClick delivers to the widget it is given, whatever lies on top of it. The receiver
// is therefore worked out from the screen point first, and the point is mapped into that widget.
void ClickAtScreen(const QPoint& global) {
    QWidget* target = WidgetAtScreen(global);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(global));
    QApplication::processEvents();
}

// A typed amount the field cannot hold is refused as typed with its message at the field; the
// balloon takes no click: the click on the field under it reaches that field, the balloon
// closes, and what is typed next goes there, not into the refused field.
TEST(ReportEdit, RefusedTypedAmountAndTheClickOnTheNextField) {
    const struct {
        const char* Typed;
        const char* Shown;
        const char* Message;
    } cases[] = {
        {"-800", "-800.00", "项目[基本养老保险费]不能小于零！"},
        {"99999999999999999", "99999999999999999.00",
         "项目[基本养老保险费]数据超过了最大范围，请检查！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        TReportFillEnv env;
        const auto& person = Persons()[0];  // 张伟, who has a wage row
        TFrm_YKYJView_ReportFill* view = env.Open("0101");
        ASSERT_NE(view, nullptr);
        const std::string before = WageText(env, "JBYLAOBXF", person.NSRID);
        auto form = MakeEditor(view->Manager(), nullptr, reportedit::ModeAdd);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ChooseBySearch(form->edtXM, "ZW");
        // The search popup may still be open and active. It is hidden and the form activated
        // again, because the focus checks below need the form to be the active window.
        if (auto* pop = form->edtXM->Popup()) pop->hide();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        viewlib::TUlvEdit* income = form->Edit("edtJBYLAOBXF");
        Type(income, c.Typed);
        QTest::mouseClick(form->btnSave, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(income->text(), QString::fromLatin1(c.Shown)) << "kept as typed";
        EXPECT_EQ(income->CustomedHintText(), QString::fromUtf8(c.Message));
        EXPECT_TRUE(income->hasFocus()) << "the refused field shows its reason at once";
        ASSERT_NE(income->Balloon(), nullptr);
        ASSERT_TRUE(income->Balloon()->isVisible());
        EXPECT_EQ(rtl::Currency::Parse(WageText(env, "JBYLAOBXF", person.NSRID)),
                  rtl::Currency::Parse(before))
            << "nothing stored";
        // The field the balloon lies over.
        const QRect balloon = income->Balloon()->geometry();
        viewlib::TUlvEdit* under = nullptr;
        QRect overlap;
        // Takes the first other edit that could accept typing and lies under the balloon. The
        // overlap has to be more than 4 pixels wide and high, so that its centre, which is clicked
        // next, is not on the field's edge.
        for (auto* e : form->findChildren<viewlib::TUlvEdit*>()) {
            if (e == income || !e->isVisible() || !e->isEnabled() || e->isReadOnly()) continue;
            const QRect r = QRect(e->mapToGlobal(QPoint(0, 0)), e->size()).intersected(balloon);
            if (r.width() > 4 && r.height() > 4) {
                under = e;
                overlap = r;
                break;
            }
        }
        ASSERT_NE(under, nullptr) << "the balloon lies over another field";
        ClickAtScreen(overlap.center());
        EXPECT_TRUE(under->hasFocus()) << under->objectName().toStdString();
        EXPECT_TRUE(!income->Balloon() || !income->Balloon()->isVisible());
        // Types into whatever has the focus and not into the field found above; naming that field
        // would hide keys that still go to the refused one.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("640"));
        EXPECT_EQ(income->text(), QString::fromLatin1(c.Shown)) << "typing went elsewhere";
        // Corrected, the row saves with each amount in its own field.
        Type(income, "800");
        QTest::mouseClick(form->btnSave, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(rtl::Currency::Parse(WageText(env, "JBYLAOBXF", person.NSRID)).ToString(),
                  "800.00");
        // Drops the three letters "edt" to get the column, edtJBYLBXF giving JBYLBXF. This works
        // because the amount edits are named after their columns.
        const std::string underField = under->objectName().mid(3).toStdString();
        EXPECT_EQ(rtl::Currency::Parse(WageText(env, underField, person.NSRID)).ToString(),
                  "640.00");
    }
}

// Cancelling the editor opened from the grid without a change asks nothing.
TEST(ReportEdit, CancelWithoutAChangeAsksNothing) {
    for (const int mode : {reportedit::ModeEdit, reportedit::ModeAdd}) {
        SCOPED_TRACE(mode);
        TReportFillEnv env;
        TFrm_YKYJView_ReportFill* view = env.Open("0101");
        ASSERT_NE(view, nullptr);
        env.Data.Env.UI().Clear();
        bool ran = false;
        env.Dialogs.Handler = [&](QDialog& d) {
            ran = true;
            d.show();
            d.activateWindow();
            (void)QTest::qWaitForWindowActive(&d);
            auto* form = dynamic_cast<TFrm_YJYKReportEdit*>(&d);
            if (!form) return int(QDialog::Rejected);
            QTest::mouseClick(form->btnCancel, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_FALSE(form->isVisible());
            return int(QDialog::Rejected);
        };
        // Edit mode is reached by a click and then a double click on row 2 of the tree, add mode
        // by the button. visualRect is in viewport coordinates, so the clicks go to the viewport
        // and not to the tree.
        if (mode == reportedit::ModeEdit) {
            view->activateWindow();
            (void)QTest::qWaitForWindowActive(view);
            QTreeView* tree = view->Grid()->Frame().Main();
            const QRect cell = tree->visualRect(view->Grid()->Model().index(2, 2));
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
            QApplication::processEvents();
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
        } else {
            QTest::mouseClick(view->btn_Add, Qt::LeftButton);
        }
        QApplication::processEvents();
        ASSERT_TRUE(ran);
        // An empty list means that neither the question about saving nor any other message came
        // up.
        EXPECT_EQ(env.Messages(), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace withholdview
