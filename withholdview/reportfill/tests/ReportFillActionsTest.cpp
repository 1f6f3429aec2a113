// The report fill view's actions through the view over the real item managers and the shared
// view fixture: delete, month delete, export, template, the imports behind their hooks, the
// automatic deductions, the pre-fill and the declared month.
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "excel/ExcelService.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "viewlib/controls/ViewAccessors.h"
#include "buildpaths/BuildPaths.h"
#include "winapi/TempDir.h"
#include "viewlib/controls/CheckBoxes.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"
#include "withholdcore/declare/f_YKYJDeclareInfo.h"
#include "viewlib/import/f_FrmImportConfig.h"
#include "viewlib/import/f_FrmImportExcelRole.h"
#include "viewlib/import/f_FrmShowExcelContent.h"
#include "viewlib/import/tests/ImportTestEnv.h"
#include "withholdview/reportfill/f_FrmEditCol.h"
#include "withholdview/reportfill/f_FrmYJYKReportEdit.h"
#include "withholdview/reportfill/f_FrmYKYJViewErrorTaxItemList.h"
#include "withholdview/reportfill/tests/ReportFillTestEnv.h"

namespace withholdview {
namespace {

using namespace withholdcore;
using testing::TReportFillEnv;

const auto& FixturePersons() { return testsupport::TViewFixture::Persons(); }

// Counts the month's wage rows of all persons in the database, whatever the grid holds. The result
// is text, so it is compared with "20" and not with a number.
std::string WageCount(TReportFillEnv& env) {
    return env.Data.Env.Text("SELECT COUNT(*) FROM Ulv_YKYJ_GZXJB WHERE SDYF = '201903'");
}

std::string Income(TReportFillEnv& env, const testsupport::TViewPerson& person) {
    const std::string text = env.Data.Env.Text(
        "SELECT SRE FROM Ulv_YKYJ_GZXJB WHERE SDYF = '201903' AND NSRID = '" + person.NSRID + "'");
    return text == "<none>" ? text : rtl::Currency::Parse(text).ToString();
}

// Makes a menu entry that carries only its key, for calling the view's select handlers directly.
// ChooseEntry is the way that goes through the visible list.
viewlib::TPopRec Entry(const char* key) {
    viewlib::TPopRec rec;
    rec.ItemName = QString::fromUtf8(key);
    return rec;
}

// Opens the drop-down list of `pop` and clicks its entry `key`, as a user does.
void ChooseEntry(viewlib::TPopControl* pop, const char* key) {
    ASSERT_NE(pop, nullptr);
    QTest::mouseClick(pop, Qt::LeftButton);
    // The list is looked up after the click that opens it, and must be visible: a button that did
    // not open its list fails here and not at a later click.
    auto* entries = pop->findChild<QWidget*>("FrmPopMenuControl");
    ASSERT_TRUE(entries && entries->isVisible()) << key;
    const auto shown = pop->ShownItems();
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i]->ItemName != QString::fromUtf8(key)) continue;
        // One pixel, i whole entries and half an entry give the middle of entry i: with an
        // ItemHeight of 24, entry 2 is clicked at y = 1 + 48 + 12 = 61. The index counts within
        // ShownItems, so entries that are not shown do not shift it.
        const int y = 1 + static_cast<int>(i) * pop->ItemHeight + pop->ItemHeight / 2;
        QTest::mouseClick(entries, Qt::LeftButton, {}, QPoint(20, y));
        return;
    }
    // Reached only when no shown entry has the key. ADD_FAILURE marks the test as failed but does
    // not stop the caller.
    ADD_FAILURE() << key << " is not in the list";
}

// Records what the result routine shows and puts the hooks back afterwards.
struct TActionsEnv : TReportFillEnv {
    // Both hook sets are reached through functions whose results are assigned to, so a change
    // outlasts the test. They are copied before anything is replaced, or there would be nothing
    // right to put back.
    TActionsEnv() {
        SavedHooks = ReportFillHooks();
        SavedUi = viewlib::ResultInfoUi();
        // Plain boxes are recorded with an empty title and the result view with its own, so the
        // first half of a pair tells which of the two was used.
        viewlib::ResultInfoUi().MessageBox = [this](const QString& text) {
            Results.push_back({"", text.toStdString()});
        };
        viewlib::ResultInfoUi().ResultView = [this](const QString& title, const QString& text,
                                                    const QString&) {
            Results.push_back({title.toStdString(), text.toStdString()});
        };
    }
    // The lambdas above hold this object's address and the tests' own hooks hold their locals.
    // Putting the saved hooks back keeps later calls from reaching objects that are gone.
    ~TActionsEnv() {
        ReportFillHooks() = SavedHooks;
        viewlib::ResultInfoUi() = SavedUi;
    }
    // Title and text of each result, in the order shown. Tests clear it before an action, so that
    // what they find belongs to that action.
    std::vector<std::pair<std::string, std::string>> Results;
    TReportFillHooks SavedHooks;
    viewlib::TResultInfoUi SavedUi;
};

TEST(ReportFillActions, DeleteOneAndThree) {
    TActionsEnv env;
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    auto& ui = env.Data.Env.UI();
    ui.Clear();
    // With no row selected the view must answer with the request to choose one. No answer is
    // queued because no question is expected.
    view->DoDelete();
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"请选择要删除的信息！"});
    // One row: the name in the question; "no" deletes nothing.
    view->Grid()->SelectRows({0});
    ui.Clear();
    // "No" comes first, on the same row that is deleted afterwards. The count of 20 in between
    // shows that the question alone removes nothing.
    ui.QueueResult(svclib::mrNo);
    view->pc_AdvancePopSelect(Entry("M_Del"));
    EXPECT_EQ(env.Messages(),
              std::vector<std::string>{"确认要删除[" + FixturePersons()[0].Name + "]这条信息？"});
    EXPECT_EQ(WageCount(env), "20");
    ui.Clear();
    ui.QueueResult(svclib::mrYes);
    view->pc_AdvancePopSelect(Entry("M_Del"));
    EXPECT_EQ(WageCount(env), "19");
    EXPECT_EQ(view->Grid()->DataList.size(), 19u);
    EXPECT_EQ(view->lblRS->text(), QStringLiteral("19"));
    EXPECT_EQ(view->lblPageRecCount->text(), QStringLiteral("共19条记录"));
    // Three rows.
    view->Grid()->SelectRows({0, 4, 7});
    ui.Clear();
    ui.QueueResult(svclib::mrYes);
    // Rows 0, 4 and 7 are not neighbours, so removing one shifts the place of the next. Of 19 rows
    // 16 must remain, and the database, the grid and the manager's list all have to agree on that.
    view->DoDelete();
    // Only the first message is compared: the question has to come first, and what may be told
    // after the deletion is left open.
    EXPECT_EQ(env.Messages().front(), "确认要删除这[3]条信息？");
    EXPECT_EQ(WageCount(env), "16");
    EXPECT_EQ(view->Grid()->DataList.size(), 16u);
    EXPECT_EQ(view->Manager()->GetAllTaxItems()->GetCount(), 16);
}

TEST(ReportFillActions, MonthDelete) {
    TActionsEnv env;
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    auto& ui = env.Data.Env.UI();
    ui.Clear();
    // The refusal is tested through the menu entry, the deletion below by calling DoMonthDelete.
    // The question is checked for the month and the item's name.
    ui.QueueResult(svclib::mrNo);
    view->pc_AdvancePopSelect(Entry("M_MonthDelete"));
    EXPECT_EQ(env.Messages(),
              std::vector<std::string>{"确定删除整月[2019年03月]的正常工资薪金所得明细数据吗？"});
    EXPECT_EQ(WageCount(env), "20");
    ui.Clear();
    ui.QueueResult(svclib::mrYes);
    // Empties the event queue before counting, so that only a refresh caused by the month delete
    // can raise the number.
    QApplication::processEvents();
    const int refreshes = env.Main.Refreshes;
    view->DoMonthDelete();
    EXPECT_EQ(env.Messages().back(), "2019年03月的正常工资薪金所得明细数据删除成功！");
    EXPECT_EQ(WageCount(env), "0");
    EXPECT_TRUE(view->Grid()->DataList.empty());
    // The grid, the totals line and the menu are checked apart from the database count, because
    // each has to be brought up to date after the rows are gone.
    EXPECT_EQ(view->lblRS->text(), QStringLiteral("0"));
    EXPECT_FALSE(view->PopItem("M_Del")->ItemEnabled) << "nothing left to delete";
    QApplication::processEvents();
    EXPECT_GT(env.Main.Refreshes, refreshes);
}

TEST(ReportFillActions, ExportNamesAndTypes) {
    // The name chosen, the filter, the export file, and the workbook the Excel service writes
    // (it stores .xlsx; empty for a text export, which the item managers refuse).
    const struct {
        const char* Chosen;
        int Filter;
        const char* Named;
        const char* Written;
        const char* Key;
    } cases[] = {
        {"a.XLS", 1, "a.XLS", "a.xlsx", "M_ExportAll"},
        {"b", 1, "b.xls", "b.xlsx", "M_ExportAll"},
        {"c.txt", 1, "c.txt.xls", "c.txt.xlsx", "M_ExportAll"},
        {"d", 2, "d.txt", "", "M_ExportCurPage"},
        {"e.TXT", 2, "e.TXT", "", "M_ExportAll"},
        {" f.xls ", 1, "f.xls", "f.xlsx", "M_ExportAll"},
    };
    // The name is trimmed, and the filter's ending is added unless the name already ends in it in
    // any letter case: a.XLS stays, c.txt under filter 1 becomes c.txt.xls, and " f.xls " becomes
    // f.xls.
    for (const auto& c : cases) EXPECT_EQ(reportfill::ExportFileName(c.Chosen, c.Filter), c.Named);
    TActionsEnv env;
    // The export asks the factory for the Excel service, so its class is entered in the class list
    // before the view exports.
    env.Data.Env.Factory().ClassList()->AddClass(svclib::IExcelService::IID.ToString(),
                                                 &svclib::ExcelServiceClass);
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    const auto dir = buildpaths::BuildPath("reportfill_export");
    // The folder is emptied first; a workbook left by an earlier run would otherwise satisfy the
    // check that the file exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const auto& c : cases) {
        std::string caption, defaultName;
        // Takes the place of the save dialog. Besides the name it hands back the chosen filter
        // through index, and the filter decides the ending.
        ReportFillHooks().SelectExportFile = [&](const std::string& cap, const std::string& filter,
                                                 const std::string& name, int& index) {
            caption = cap;
            defaultName = name;
            EXPECT_EQ(filter, "导出EXCEL文件（*.xls）|*.xls|导出文本文件（*.txt）|*.txt");
            index = c.Filter;
            const std::string chosen = c.Chosen;
            // A leading space has to stay in front of the whole path to reach the trimming. For "
            // f.xls " lead is 1, so the result is a space, the folder and then "f.xls " with its
            // trailing space. Without leading spaces lead is 0 and nothing is put in front.
            const size_t lead = chosen.find_first_not_of(' ');
            return chosen.substr(0, lead) + (dir / chosen.substr(lead)).string();
        };
        env.Results.clear();
        view->pc_ExportPopSelect(Entry(c.Key));
        EXPECT_EQ(caption, "导出正常工资薪金所得");
        EXPECT_EQ(defaultName, "201903_正常工资薪金所得");
        // Exactly one result for each export; the check also guards the access to Results[0]
        // below.
        ASSERT_EQ(env.Results.size(), 1u) << c.Chosen;
        // A case without a written file is a text export, for which the refusal text is expected.
        // The others must leave the workbook and tell that all 20 rows were exported.
        if (*c.Written) {
            EXPECT_TRUE(std::filesystem::exists(dir / c.Written)) << c.Chosen;
            EXPECT_EQ(env.Results[0].second, "成功导出20条信息。");
        } else {
            EXPECT_EQ(env.Results[0].second, "不支持该类型文件的导出。") << c.Chosen;
        }
    }
    // The name rule by itself.
    EXPECT_EQ(reportfill::ExportFileName("x.Txt", 2), "x.Txt");
    // .xlsx is not taken for the .xls ending of filter 1, so .xls is added behind it.
    EXPECT_EQ(reportfill::ExportFileName("x.xlsx", 1), "x.xlsx.xls");
    // Cancelled: nothing.
    ReportFillHooks().SelectExportFile = [](const std::string&, const std::string&,
                                            const std::string&, int&) { return std::string(); };
    env.Results.clear();
    view->DoExport(Entry("M_ExportAll"));
    EXPECT_TRUE(env.Results.empty());
}

TEST(ReportFillActions, TemplateDownload) {
    TActionsEnv env;
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    const std::string templet = view->Manager()->GetTempletFileName();
    ASSERT_FALSE(templet.empty());
    // The template is made by the test itself at the place the manager names. Its content does not
    // matter, as only the copy's existence is checked.
    std::filesystem::create_directories(std::filesystem::path(templet).parent_path());
    std::ofstream(templet) << "template";
    const auto target = buildpaths::BuildPath("reportfill_export") / "模板";
    std::filesystem::create_directories(target.parent_path());
    // Removes the copy of an earlier run. The name queued below has no ending, so the file looked
    // for at the end has .xls added by the download.
    std::filesystem::remove(target.string() + ".xls");
    env.Data.Env.UI().Clear();
    env.Data.Env.UI().QueueText(target.string());
    view->pc_ImportPopSelect(Entry("M_ModuleDownload"));
    EXPECT_TRUE(std::filesystem::exists(target.string() + ".xls"));
}

TEST(ReportFillActions, WageImportChoices) {
    TActionsEnv env;
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    auto& ui = env.Data.Env.UI();
    // The import's options dialog; closed, nothing happens.
    ui.Clear();
    int options = 0;
    // Only the options dialog is counted, the comparison adding 0 for any other. The result of 1
    // shows that the choice was offered once before it was closed.
    env.Dialogs.Handler = [&](QDialog& d) {
        options += dynamic_cast<import::TFrm_ImportConfig*>(&d) != nullptr;
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(view->DoImport());
    EXPECT_EQ(options, 1);
    EXPECT_TRUE(env.Messages().empty());
    env.Dialogs.Handler = nullptr;

    // Copy of an earlier month: the month's rows are asked about first.
    env.Data.Env.Exec(
        "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE) SELECT KJYWRID, "
        "NSRID, '201902', SDXM, '2019-02-01', '2019-02-28', SRE + 1 FROM Ulv_YKYJ_GZXJB WHERE "
        "SDYF = '201903'");
    // The options dialog as the user answers it: the earlier month chosen, or the zero wages.
    std::string choose;
    std::vector<std::string> offered;
    // Answers the dialog by what choose holds at the time, so one handler serves all the imports
    // below. The months on offer are collected only on the copy branch. The cast to a reference
    // throws if another dialog opens.
    env.Dialogs.Handler = [&](QDialog& d) {
        auto& form = dynamic_cast<import::TFrm_ImportConfig&>(d);
        form.show();
        QApplication::processEvents();
        if (choose == "0") {
            form.RBtn0GZ->click();
        } else {
            form.RBtnLSYF->click();
            offered.clear();
            for (int i = 0; i < form.cbxExistsYF->count(); ++i)
                offered.push_back(form.cbxExistsYF->itemText(i).toStdString());
            form.cbxExistsYF->setCurrentIndex(form.cbxExistsYF->findText(
                QString::fromStdString(choose)));
        }
        form.btnOk->click();
        // The form's own result is handed on, so whether the import goes ahead depends on what the
        // click on btnOk decided.
        return form.result();
    };
    const std::string before = Income(env, FixturePersons()[0]);
    choose = "2019年02月";
    ui.Clear();
    // "No" to the question about existing rows must end the import with false and leave the
    // person's income as it was read before.
    ui.QueueResult(svclib::mrNo);
    EXPECT_FALSE(view->DoImport());
    EXPECT_EQ(offered, (std::vector<std::string>{"－请选择－", "2019年02月"}));
    EXPECT_EQ(env.Messages(),
              std::vector<std::string>{"您选择的所得期间已经存在收入数据，继续"
                                       "进行导入可能修改现有的数据，是否继续导入？"});
    EXPECT_EQ(Income(env, FixturePersons()[0]), before) << "\"no\" copies nothing";
    ui.Clear();
    ui.QueueResult(svclib::mrYes);
    env.Results.clear();
    EXPECT_TRUE(view->DoImport());
    EXPECT_EQ(view->SDYF, "201903") << "the month being filled stays";
    bool copyResult = false;
    // Other results may be recorded as well, so the list is searched for the title and not
    // compared as a whole.
    for (const auto& r : env.Results) copyResult = copyResult || r.first == "复制结果";
    EXPECT_TRUE(copyResult) << "the copy's result file under its title";
    EXPECT_EQ(view->Grid()->DataList.size(), 20u);
    // The February rows were stored with an income 1 higher than March. Finding exactly one more
    // than before shows that the figures really were copied.
    EXPECT_EQ(Income(env, FixturePersons()[0]),
              (rtl::Currency::Parse(before) + rtl::Currency::Parse("1")).ToString())
        << "the earlier month's figures";

    // Zero-wage rows for the persons without a wage row.
    env.Data.Env.Exec("DELETE FROM Ulv_YKYJ_GZXJB WHERE SDYF = '201903' AND NSRID IN ('" +
                      FixturePersons()[2].NSRID + "', '" + FixturePersons()[5].NSRID + "')");
    rtl::Ref<IUlv_YKYJ_TaxItems> errors = view->Manager()->NewTaxItems();
    // The two rows were deleted behind the view's back, so the view has to load again before its
    // grid can show 18.
    view->LoadData(errors.Get(), nullptr);
    ASSERT_EQ(view->Grid()->DataList.size(), 18u);
    choose = "0";
    ui.Clear();
    EXPECT_TRUE(view->DoImport());
    EXPECT_EQ(env.Messages().back(),
              "系统已根据人员登记信息生成了[201903]月份的工资薪金数据，请检查！");
    EXPECT_EQ(view->Grid()->DataList.size(), 20u);
    // Nobody left without a row.
    ui.Clear();
    // The run before gave everybody a row, so the same choice now finds no one and must return
    // false with its own message.
    EXPECT_FALSE(view->DoImport());
    EXPECT_EQ(env.Messages().back(), "当月不存在没有工资信息的员工。");
    // A cancelled choice does nothing.
    ReportFillHooks().PromtImp = [](std::string&, IUlv_YKYJ_TaxItemManager*) { return 0; };
    EXPECT_FALSE(view->DoImport());
}

// An empty wage month offers the import wizard on opening; "yes" opens the import choice.
TEST(ReportFillActions, EmptyWageMonthOffersTheImport) {
    for (const bool yes : {true, false}) {
        TActionsEnv env;
        // Deletes the wage rows of all months, not just this one, so the view finds the month
        // empty when it opens.
        env.Data.Env.Exec("DELETE FROM Ulv_YKYJ_GZXJB");
        int prompted = 0;
        ReportFillHooks().PromtImp = [&](std::string&, IUlv_YKYJ_TaxItemManager*) {
            ++prompted;
            return 3;
        };
        // The question is asked while the view opens, so the answer has to be queued before Open.
        env.Data.Env.UI().QueueResult(yes ? svclib::mrYes : svclib::mrNo);
        TFrm_YKYJView_ReportFill* view = env.Open("0101");
        ASSERT_NE(view, nullptr);
        ASSERT_FALSE(env.Messages().empty());
        EXPECT_EQ(env.Messages().front(),
                  "您本月[2019年03月]还没有生成过正常工资薪金明细数据。\r\n"
                  "需要使用自动导入正常工资薪金数据向导吗？");
        // The choice must open once after "yes" and not at all after "no", which proves that the
        // answer and not the empty month alone leads there.
        EXPECT_EQ(prompted, yes ? 1 : 0);
        // Yes: zero-wage rows for everybody; no: the month stays empty.
        EXPECT_EQ(view->Grid()->DataList.size(), yes ? FixturePersons().size() : 0u);
    }
}

// Adds up the month's income in the database and writes it with two decimals, so it can be
// compared with the total the view shows.
std::string MonthIncome(TReportFillEnv& env) {
    return rtl::Currency::Parse(
               env.Data.Env.Text("SELECT SUM(SRE) FROM Ulv_YKYJ_GZXJB WHERE SDYF = '201903'"))
        .ToString(2);
}

// "复制历史数据" with "－请选择－" names no month: refused in the dialog, which stays open, and
// nothing is copied.
TEST(ReportFillActions, CopyWithoutAMonthIsRefused) {
    TActionsEnv env;
    // Gives the dialog an earlier month to offer. Each copied row is 1 higher, so a copy of all 20
    // rows would raise the month's sum by 20.00 and could not go unnoticed.
    env.Data.Env.Exec(
        "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE) SELECT KJYWRID, "
        "NSRID, '201902', SDXM, '2019-02-01', '2019-02-28', SRE + 1 FROM Ulv_YKYJ_GZXJB WHERE "
        "SDYF = '201903'");
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    const std::string before = MonthIncome(env);
    bool stayed = false;
    env.Dialogs.Handler = [&](QDialog& d) {
        auto& form = dynamic_cast<import::TFrm_ImportConfig&>(d);
        form.show();
        QApplication::processEvents();
        // Index 0 is the "－请选择－" entry, which names no month.
        form.cbxExistsYF->setCurrentIndex(0);
        QTest::mouseClick(form.btnOk, Qt::LeftButton);
        stayed = form.result() == 0;
        QTest::mouseClick(form.btnBtnClose, Qt::LeftButton);
        return form.result();
    };
    auto& ui = env.Data.Env.UI();
    ui.Clear();
    // A "yes" is queued so that a question about the existing rows could not be what holds the
    // copy back; the refusal has to come from the month that was not chosen.
    ui.QueueResult(svclib::mrYes);
    ChooseEntry(view->pc_Import, "M_ImportFile");
    QApplication::processEvents();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"请选择需要复制的历史月份。"});
    EXPECT_EQ(WageCount(env), "20");
    EXPECT_EQ(MonthIncome(env), before);
    // Behind the dialog as well, a copy without a month reads nothing.
    ReportFillHooks().PromtImp = [](std::string& month, IUlv_YKYJ_TaxItemManager*) {
        month.clear();
        return 1;
    };
    ui.Clear();
    ui.QueueResult(svclib::mrYes);
    EXPECT_FALSE(view->DoImport());
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"请选择需要复制的历史月份。"});
    EXPECT_EQ(WageCount(env), "20");
}

TEST(ReportFillActions, RoyaltyImportGoesStraightToTheWorkbook) {
    TActionsEnv env;
    TFrm_YKYJView_ReportFill* view = env.Open("0500");
    ASSERT_NE(view, nullptr);
    bool prompted = false;
    // The hook only notes that it was called. For this item the import must go to the choice of
    // the workbook without the options that wages have.
    ReportFillHooks().PromtImp = [&](std::string&, IUlv_YKYJ_TaxItemManager*) {
        prompted = true;
        return 0;
    };
    env.Data.Env.UI().Clear();
    env.Data.Env.UI().QueueText("");  // the workbook choice cancelled
    EXPECT_FALSE(view->DoImport());
    EXPECT_FALSE(prompted);
    ASSERT_FALSE(env.Data.Env.UI().Records().empty());
    EXPECT_EQ(env.Data.Env.UI().Records()[0].Caption, "导入Excel文件");
    EXPECT_EQ(env.Data.Env.UI().Records()[0].Filter, "导入文件（*.xls;*.xlsx）|*.xls;*.xlsx");
}

TEST(ReportFillActions, SavedImportKeepsTheLaterRowOfAPerson) {
    TActionsEnv env;
    const auto& person = FixturePersons()[4];
    // With the person's own row gone, the one row found at the end can only come from the list
    // saved here.
    testing::DropWageRows(env, {person.NSRID});
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    auto* manager = view->Manager();
    rtl::Ref<payeecore::INsrItem> nsr;
    // The rows must carry the person object of this manager, so it is looked up in the manager's
    // list by id. The reference keeps it alive for both rows.
    auto persons = manager->GetNsrItems();
    for (int32_t i = 0; i < persons->GetCount(); ++i)
        if (persons->GetNsrItem(i)->GetNSRID() == person.NSRID) nsr = persons->GetNsrItem(i);
    ASSERT_TRUE(nsr);
    rtl::Ref<IUlv_YKYJ_TaxItems> rows = manager->NewTaxItems();
    // Two rows for the same person and month, added in this order. Only one may be stored, and it
    // must be the second with 2222.22.
    for (const char* amount : {"1111.11", "2222.22"}) {
        rtl::Ref<IUlv_YKYJ_TaxItem> row;
        ASSERT_EQ(manager->NewTaxItem(row, "0101"), 0);
        row->SetNsrItem(nsr);
        row->SetSDYF("201903");
        row->SetSRE(rtl::Currency::Parse(amount));
        rows->AddTaxItem(row);
    }
    // Preset to -1, so the 0 checked below can only have been written by the call.
    int32_t result = -1;
    view->DoSaveSuccData(rows.Get(), result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(env.Data.Env.Text("SELECT COUNT(*) FROM Ulv_YKYJ_GZXJB WHERE NSRID = '" +
                                person.NSRID + "'"),
              "1");
    EXPECT_EQ(
        rtl::Currency::Parse(env.Data.Env.Text("SELECT SRE FROM Ulv_YKYJ_GZXJB WHERE NSRID = '" +
                                               person.NSRID + "'"))
            .ToString(),
        "2222.22");
    EXPECT_EQ(rows->GetCount(), 0) << "the saved list is emptied";
    EXPECT_EQ(view->Grid()->DataList.size(), 20u);
}

TEST(ReportFillActions, WorkbookImportThroughMappingAndResultWindow) {
    TActionsEnv env;
    const auto& twice = FixturePersons()[3];
    const auto& once = FixturePersons()[4];
    // Two persons lose their rows, which makes the grid start at 18 and lets the submit bring it
    // back to 20.
    testing::DropWageRows(env, {twice.NSRID, once.NSRID});
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->Grid()->DataList.size(), 18u);
    testing::TWorkbookImport book(env, *view);
    const int refreshes = env.Main.Refreshes;
    std::vector<bool> enabled;
    // Notes for each dialog of the import whether the view can be used at that moment. The first
    // dialog must find it enabled and the second disabled, and after the import it is enabled
    // again.
    book.Shown = [&](QDialog&) { enabled.push_back(view->isEnabled()); };
    // Three rows for two persons, with the repeated person first and last and the other between
    // them. The later amount, 6000.20, has to win although the two rows are not neighbours.
    book.Import(*view, {{twice, "5000.10"}, {once, "7300.55"}, {twice, "6000.20"}});
    EXPECT_EQ(enabled, (std::vector<bool>{true, false})) << "the view is off while the import runs";
    EXPECT_TRUE(view->isEnabled());
    ASSERT_FALSE(env.Data.Env.UI().Records().empty());
    EXPECT_EQ(env.Data.Env.UI().Records()[0].Caption, "导入Excel文件");
    EXPECT_EQ(book.Mappings, 1);
    EXPECT_EQ(book.Proposed, "本期收入");
    auto* window = view->ExcelContentView();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // geometry is given in the parent's coordinates, so being equal to the view's own rect means
    // covering it from corner to corner.
    EXPECT_EQ(window->geometry(), view->rect()) << "the result covers the view";
    EXPECT_EQ(window->lblTitle->text(),
              QStringLiteral("共读取【3】条信息,其中【3】信息正确,【0】条信息有误"));
    EXPECT_FALSE(view->ExcelColumnRecs().empty());
    EXPECT_EQ(WageCount(env), "18") << "nothing stored before the submit";
    // "提交数据": one row a person, the later of the two kept.
    env.Results.clear();
    window->btnSaveData->click();
    // Three read rows become two stored ones, 18 + 2 = 20, because the two rows of one person are
    // merged.
    EXPECT_EQ(WageCount(env), "20");
    EXPECT_EQ(Income(env, twice), "6000.20");
    EXPECT_EQ(Income(env, once), "7300.55");
    EXPECT_EQ(view->Grid()->DataList.size(), 20u);
    EXPECT_EQ(view->lblRS->text(), QStringLiteral("20"));
    // The amount is only checked when the person's row turns up. The flag makes the test fail if
    // no row of the grid belongs to that person.
    bool shown = false;
    for (const auto& row : view->Grid()->DataList)
        if (auto item = rtl::Query<IUlv_YKYJ_TaxItem>(row);
            item && item->GetNsrItem()->GetNSRID() == twice.NSRID) {
            shown = true;
            EXPECT_EQ(item->GetSRE().ToString(), "6000.20");
        }
    EXPECT_TRUE(shown);
    QApplication::processEvents();
    EXPECT_GT(env.Main.Refreshes, refreshes);
    EXPECT_TRUE(window->pnlOver->isVisible());
    window->btnFinish->click();
    EXPECT_FALSE(window->isVisible()) << "nothing faulty: the window closes";
}

// A workbook's pension 800.00 and medical insurance 200.00 under the template's captions: the
// grid shows each under its caption, the store keeps pension as pension, and the row editor opened
// by "修改" shows the same amounts under the same captions.
TEST(ReportFillActions, WorkbookPensionShowsAsPensionInTheGridAndTheEditor) {
    TActionsEnv env;
    const auto& person = FixturePersons()[4];
    testing::DropWageRows(env, {person.NSRID});
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    testing::TWorkbookImport book(env, *view);
    // The two amounts differ, so a mix-up of pension and medical insurance at any stage would show
    // as swapped figures.
    book.Extra = {{"基本养老保险费", "800.00"}, {"基本医疗保险费", "200.00"}};
    book.Import(*view, {{person, "9000.00"}});
    auto* window = view->ExcelContentView();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window->btnSaveData, Qt::LeftButton);
    const std::string where = " FROM Ulv_YKYJ_GZXJB WHERE NSRID = '" + person.NSRID + "'";
    EXPECT_EQ(rtl::Currency::Parse(env.Data.Env.Text("SELECT JBYLAOBXF" + where)).ToString(),
              "800.00");
    EXPECT_EQ(rtl::Currency::Parse(env.Data.Env.Text("SELECT JBYLBXF" + where)).ToString(),
              "200.00");
    QTest::mouseClick(window->btnFinish, Qt::LeftButton);

    // Starts at -1 so that a person who is not in the grid stops the test at the check below. The
    // name is compared with the text of the XM column, as a reader of the grid would find the row.
    int row = -1;
    const auto& model = view->Grid()->Model();
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.CellText(r, view->Grid()->Columns.IndexOfFieldName(QStringLiteral("XM"))) ==
            QString::fromStdString(person.Name))
            row = r;
    ASSERT_GE(row, 0);
    // Looks the column up by its caption and not by its field, because the pairing of caption and
    // amount is what is tested. An unknown caption gives a text that no amount can equal.
    const auto shown = [&](const QString& caption) {
        for (int c = 0; c < model.columnCount(); ++c)
            if (model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == caption)
                return model.CellText(row, c);
        return QStringLiteral("<no column>");
    };
    EXPECT_EQ(shown(QStringLiteral("基本养老保险费")), QStringLiteral("800.00"));
    EXPECT_EQ(shown(QStringLiteral("基本医疗保险费")), QStringLiteral("200.00"));

    // Filled inside the dialog and read after it closes. A caption that was not found there gives
    // an empty text and fails the comparison; the editor's captions end in a full-width colon.
    std::map<QString, QString> edited;
    env.Dialogs.Handler = [&](QDialog& d) {
        auto& form = dynamic_cast<TFrm_YJYKReportEdit&>(d);
        for (const char* name : {"JBYLAOBXF", "JBYLBXF"}) {
            // The caption is the label named after the edit.
            auto* label = form.findChild<QLabel*>(QStringLiteral("lbl_") + name);
            EXPECT_NE(label, nullptr) << name;
            if (label) edited[label->text()] = form.Edit(QStringLiteral("edt") + name)->text();
        }
        return int(QDialog::Rejected);
    };
    // A single selected row is what makes "M_Modify" open the row editor; with two selected
    // another dialog comes up.
    view->Grid()->SelectRows({row});
    ChooseEntry(view->pc_Advance, "M_Modify");
    EXPECT_EQ(edited[QStringLiteral("基本养老保险费：")], QStringLiteral("800.00"));
    EXPECT_EQ(edited[QStringLiteral("基本医疗保险费：")], QStringLiteral("200.00"));
}

TEST(ReportFillActions, FaultyRowsExportedAndCheckedAgain) {
    TActionsEnv env;
    const auto& person = FixturePersons()[6];
    TFrm_YKYJView_ReportFill* view = env.Open("0500");
    ASSERT_NE(view, nullptr);
    testing::TWorkbookImport book(env, *view);
    // The amount is written in words, so the row is read but counted as faulty: one read, none
    // right, one wrong.
    book.Import(*view, {{person, "八千"}});
    EXPECT_EQ(book.Mappings, 1) << "the author's item goes straight to the workbook";
    auto* window = view->ExcelContentView();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->lblTitle->text(),
              QStringLiteral("共读取【1】条信息,其中【0】信息正确,【1】条信息有误"));
    EXPECT_TRUE(window->ShowingFailures());
    // "导出错误数据": the save dialog with the item, month and agent in the name.
    const auto target = book.Folder / "错误数据";
    // Cleared so that records[0] below is the save dialog of this export and not the earlier
    // choice of the workbook.
    env.Data.Env.UI().Clear();
    env.Data.Env.UI().QueueText(target.string());
    env.Results.clear();
    window->btnExportExcel->click();
    const auto& records = env.Data.Env.UI().Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].Caption, "导出Excel文件");
    EXPECT_EQ(records[0].Filter, "导出EXCEL文件（*.xls）|*.xls");
    // The proposed name is put together from the agent's own data, so the test follows whatever
    // agent the fixture holds.
    auto agent = framework::GlobalVarsKjywrInfo();
    EXPECT_EQ(records[0].Text, "稿酬所得错误数据_201903_" + agent->GetKJYWRMC() + "(" +
                                   agent->GetKJYWRBM() + ")");
    ASSERT_EQ(env.Results.size(), 1u) << "the export's result";
    // Either ending is accepted, since the Excel service stores .xlsx even where .xls was asked
    // for.
    EXPECT_TRUE(std::filesystem::exists(target.string() + ".xls") ||
                std::filesystem::exists(target.string() + ".xlsx"));
    // "修改后重新校验" over the corrected file.
    book.Write({{person, "8000.80"}});
    // Checks the same file again, which was rewritten just before. The count must turn from one
    // wrong to one right, and the window must leave the list of failures.
    window->btnReLoad->click();
    EXPECT_EQ(window->lblTitle->text(),
              QStringLiteral("共读取【1】条信息,其中【1】信息正确,【0】条信息有误"));
    EXPECT_FALSE(window->ShowingFailures());
}

TEST(ReportFillActions, CancelledImportSavesNothing) {
    TActionsEnv env;
    const auto& person = FixturePersons()[8];
    testing::DropWageRows(env, {person.NSRID});
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    testing::TWorkbookImport book(env, *view);
    // The mapping dialog closed: no result window, nothing stored.
    const std::string file = book.Import(*view, {{person, "4100.40"}}, false);
    // The mapping dialog did open once, so it is its refusal that ends the import and not a
    // failure before it.
    EXPECT_EQ(book.Mappings, 1);
    EXPECT_EQ(view->ExcelContentView(), nullptr);
    EXPECT_EQ(WageCount(env), "19");
    EXPECT_TRUE(view->isEnabled());
    // The result window's "取消": nothing stored either.
    book.Answer(true);
    // Runs the import again on the file written above, now with the mapping accepted, to reach the
    // result window.
    book.Run(*view, file);
    auto* window = view->ExcelContentView();
    ASSERT_NE(window, nullptr);
    window->btnCancel->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(WageCount(env), "19");
    EXPECT_EQ(view->Grid()->DataList.size(), 19u);
    EXPECT_TRUE(view->isEnabled());
    // No file chosen: no dialog at all.
    book.Mappings = 0;
    book.Run(*view, "");
    EXPECT_EQ(book.Mappings, 0);
}

TEST(ReportFillActions, DeductionEntriesOpenTheirListsAndReload) {
    TActionsEnv env;
    // The hooks put a J or a Y before the code they receive, so one list shows which entry opened
    // what, and in which order.
    std::vector<std::string> opened;
    ReportFillHooks().ShowSYJKBX = [&](const std::string& code) { opened.push_back("J" + code); };
    ReportFillHooks().ShowSYYLBX = [&](const std::string& code) { opened.push_back("Y" + code); };
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    // A row changed behind the view shows after the list closes.
    env.Data.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET SRE = 4321.09 WHERE NSRID = '" +
                      FixturePersons()[0].NSRID + "'");
    view->pc_AdvancePopSelect(Entry("M_SYJKBX"));
    view->pc_AdvancePopSelect(Entry("M_SYYLBX"));
    // The wage view, opened for 0101, hands 0100 to both lists, while the labour view below hands
    // on its own code 0401.
    EXPECT_EQ(opened, (std::vector<std::string>{"J0100", "Y0100"}));
    // Taken anew from DataList after the lists have closed; a row object fetched earlier might be
    // the one from before the reload.
    auto row = rtl::Query<IUlv_YKYJ_TaxItem>(view->Grid()->DataList[0]);
    EXPECT_EQ(row->GetSRE().ToString(), "4321.09");
    TFrm_YKYJView_ReportFill* labour = env.Open("0401");
    opened.clear();
    labour->pc_AdvancePopSelect(Entry("M_SYJKBX"));
    EXPECT_EQ(opened, std::vector<std::string>{"J0401"});
    TFrm_YKYJView_ReportFill* royalty = env.Open("0500");
    opened.clear();
    // For this item the entry must not open a list. The refusal is looked for in the log and not
    // among the messages.
    royalty->pc_ZDKCPopSelect(Entry("M_SYJKBX"));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(env.Data.Env.Logged("该项目不能进行自动抵扣！"));
}

// The outside special-deduction module as a stand-in: its pre-fill stores, as a download from the
// tax office would, a monthly children's education deduction of 1000.00 for every listed person.
class TStandInZXFJKC : public rtl::TInterfacedObject<viewlib::IUlv_ZXFJKC_CategoryManager> {
public:
    // Keeps only a reference, so the environment has to outlive every use of this object.
    explicit TStandInZXFJKC(TReportFillEnv& env) : Env(env) {}
    int32_t GetPersonCheckMode() override { return 1; }
    int32_t GetSubmissionState() override { return 0; }
    int32_t DownloadUpdates(const std::string&, svclib::IProgressView*) override {
        ++Downloads;
        Error->SetErrorMsg("下载完成");
        return 0;
    }
    int32_t TakeDeductionList(const std::string&) override { return -1; }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return Error; }
    // Notes the number of persons it was handed before it does anything else, with -1 for a list
    // of another type, so a test can see the range that was asked for. A text in FailWith makes it
    // fail before any row is written.
    int32_t AutoPrefill(framework::IItems* persons, svclib::IProgressView*) override {
        auto list = rtl::Query<payeecore::INsrItems>(persons);
        Counts.push_back(list ? list->GetCount() : -1);
        if (!FailWith.empty()) {
            Error->SetErrorMsg(FailWith);
            return 1;
        }
        for (int32_t i = 0; list && i < list->GetCount(); ++i) {
            const std::string nsrid = list->GetNsrItem(i)->GetNSRID();
            // The old row goes before the new one is written, so a second pre-fill leaves one row
            // a person and does not pile them up.
            Env.Data.Env.Exec("DELETE FROM Ulv_ZXFJKC_KCJEB WHERE NSRID = '" + nsrid + "'");
            // The period covers the whole of 2019 and so includes the month under test.
            Env.Data.Env.Exec("INSERT INTO Ulv_ZXFJKC_KCJEB (KJYWRID, NSRID, BSND, KCLX, KCYXQQ, "
                              "KCYXQZ, KCJE, YDBZ) VALUES (7, '" + nsrid +
                              "', '2019', '0201', '2019-01-01', '2019-12-31', 1000, 1)");
        }
        return 0;
    }
    // The same object as GetErrorInfo, so the text set by the last download or failed pre-fill is
    // found by either way.
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return Error; }

    TReportFillEnv& Env;
    std::vector<int> Counts;
    std::string FailWith;
    int Downloads = 0;
    rtl::Ref<framework::IErrorInfo> Error = framework::CreateErrorInfo();
};

// The outside pre-fill, registered as the special-deduction category manager.
rtl::Ref<TStandInZXFJKC> RegisterStandIn(TReportFillEnv& env) {
    // The returned reference and the registered interface are the same object, so a test can read
    // the counters after the view has used the service.
    auto outside = rtl::MakeRef<TStandInZXFJKC>(env);
    env.Data.Env.Factory().RegisterService(viewlib::IUlv_ZXFJKC_CategoryManager::IID,
                                           rtl::Query<rtl::IInterface>(outside));
    return outside;
}

// Gives the database text unparsed; tests parse it or compare it with another reading of the same
// column.
std::string ChildEducation(TReportFillEnv& env, const testsupport::TViewPerson& person) {
    return env.Data.Env.Text(
        "SELECT ZNJYZCLJ FROM Ulv_YKYJ_GZXJB WHERE SDYF = '201903' AND NSRID = '" + person.NSRID +
        "'");
}

TEST(ReportFillActions, PrefillOverSelectedAndAllPersons) {
    TActionsEnv env;
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    int offered = 0;
    // Works the dialog through its handlers and not by clicks. offered notes which range was
    // preset when it opened, 2 for the selected persons and 1 for all. The box is ticked before
    // the button, as a confirmation is asked for.
    env.Dialogs.Handler = [&](QDialog& d) {
        auto& dialog = dynamic_cast<Tfrm_YKYJSelect&>(d);
        offered = dialog.rbfw2->isChecked() ? 2 : 1;
        dialog.cbEnter->setChecked(true);
        dialog.cbEnterClick();
        dialog.btnEnterClick();
        return dialog.result();
    };
    // Without the outside module the pre-fill stops before the wage rows.
    auto& ui = env.Data.Env.UI();
    ui.Clear();
    // Runs before the service is registered further down; the order matters, since the refusal can
    // only be seen while the factory does not know the module.
    view->btnZXFJKCYTClick();
    ASSERT_FALSE(ui.Records().empty());
    EXPECT_EQ(ui.Records().back().Caption, "重计人员的扣除金额结果");
    EXPECT_EQ(ui.Records().back().Text, "创建专项附加扣除综合管理接口失败！");

    auto outside = rtl::MakeRef<TStandInZXFJKC>(env);
    env.Data.Env.Factory().RegisterService(viewlib::IUlv_ZXFJKC_CategoryManager::IID,
                                           rtl::Query<rtl::IInterface>(outside));
    // Selected persons: only theirs filled.
    QApplication::processEvents();
    int refreshes = env.Main.Refreshes;
    // Rows 1 and 2 of the grid are the persons 1 and 2 of the fixture. The module must be handed
    // just these two, and person 5, who was not selected, must stay at zero.
    view->Grid()->SelectRows({1, 2});
    ui.Clear();
    view->btnZXFJKCYT->click();
    EXPECT_EQ(offered, 2) << "selected persons offered with a selection";
    ASSERT_EQ(outside->Counts, std::vector<int>{2});
    // The exact amount is left open. It must be above zero, and it then serves as the measure for
    // the other persons.
    const std::string filled = ChildEducation(env, FixturePersons()[1]);
    EXPECT_GT(rtl::Currency::Parse(filled), rtl::Currency()) << filled;
    EXPECT_EQ(ChildEducation(env, FixturePersons()[2]), filled);
    EXPECT_EQ(rtl::Currency::Parse(ChildEducation(env, FixturePersons()[5])), rtl::Currency());
    EXPECT_FALSE(env.Messages().empty()) << "the wage manager's result text";
    QApplication::processEvents();
    EXPECT_GT(env.Main.Refreshes, refreshes);
    // All persons.
    view->Grid()->SelectRows({});
    refreshes = env.Main.Refreshes;
    view->btnZXFJKCYTClick();
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(outside->Counts, (std::vector<int>{2, 20}));
    for (const auto& person : FixturePersons())
        EXPECT_EQ(ChildEducation(env, person), filled) << person.Name;
    QApplication::processEvents();
    EXPECT_GT(env.Main.Refreshes, refreshes);
    // The outside pre-fill failing stops before the wage rows, with its own error.
    outside->FailWith = "下载失败";
    ui.Clear();
    view->btnZXFJKCYTClick();
    ASSERT_FALSE(ui.Records().empty());
    EXPECT_EQ(ui.Records().back().Caption, "重计人员的扣除金额结果");
    EXPECT_EQ(ui.Records().back().Text, "下载失败");
    // "下载更新" in the range dialog: the outside download, its result under "下载结果".
    env.Dialogs.Handler = [&](QDialog& d) {
        dynamic_cast<Tfrm_YKYJSelect&>(d).lblDownClick();
        return int(QDialog::Rejected);
    };
    env.Results.clear();
    ui.Clear();
    view->btnZXFJKCYTClick();
    // FailWith is still set at this point, but the download does not look at it, so the result
    // shown is the download's own text.
    EXPECT_EQ(outside->Downloads, 1);
    EXPECT_EQ(env.Results,
              (std::vector<std::pair<std::string, std::string>>{{"", "下载完成"}}));
    // An empty month refuses.
    ui.Clear();
    // Only the grid's list is emptied while the rows stay in the database, so the refusal has to
    // be judged by what the view holds.
    view->Grid()->DataList.clear();
    view->btnZXFJKCYTClick();
    EXPECT_EQ(env.Messages(),
              std::vector<std::string>{"请在所有人员的收入信息填写完成后，再使用该预填功能。"});
}

// The pre-fill's range dialog answered as the clerk does: the confirmation ticked, then 确定.
void ConfirmPrefillByClicks(TActionsEnv& env) {
    // The handler captures nothing, so it can stay in place after this function returns. The range
    // is left as the dialog presets it.
    env.Dialogs.Handler = [](QDialog& d) {
        auto& range = dynamic_cast<Tfrm_YKYJSelect&>(d);
        d.show();
        QApplication::processEvents();
        QTest::mouseClick(range.cbEnter, Qt::LeftButton);
        QTest::mouseClick(range.btnEnter, Qt::LeftButton);
        return range.result();
    };
}

// What the pre-fill writes is what the clerk sees: the cumulative deduction columns of the grid
// and their footer sums show the stored amounts of every row.
TEST(ReportFillActions, PrefilledCumulativeAmountsShowInTheGridAndItsFooter) {
    TActionsEnv env;
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    auto outside = RegisterStandIn(env);
    ConfirmPrefillByClicks(env);
    QTest::mouseClick(view->btnZXFJKCYT, Qt::LeftButton);
    QApplication::processEvents();
    // Nothing was selected, so the pre-fill has to cover all 20 persons.
    ASSERT_EQ(outside->Counts, std::vector<int>{20});
    auto* grid = view->Grid();
    ASSERT_EQ(grid->DataList.size(), 20u);
    const struct {
        const char* Prop;
        const char* Column;
        const char* Caption;
    } columns[] = {{"LJZXFJKC.ZNJYZC", "ZNJYZCLJ", "累计子女教育"},
                   {"LJZXFJKC.ZFDKLXZC", "ZFDKLXZCLJ", "累计住房贷款利息"},
                   {"LJZXFJKC.ZFZJZC", "ZFZJZCLJ", "累计住房租金"},
                   {"LJZXFJKC.JXJYZC", "JXJYZCLJ", "累计继续教育"},
                   {"LJZXFJKC.SYLRZC", "SYLRZCLJ", "累计赡养老人"},
                   {"LJZXFJKC.BQZXFJKCHJ", "ZXFJKCHJLJ", "累计专项附加扣除合计"}};
    for (const auto& c : columns) {
        SCOPED_TRACE(c.Prop);
        // The column is found by its property and its caption is checked afterwards, so a caption
        // standing over another property fails here.
        const int column = grid->Columns.IndexOfFieldName(QString::fromUtf8(c.Prop));
        ASSERT_GE(column, 0);
        EXPECT_EQ(grid->Columns.GetColumn(column)->Caption, QString::fromUtf8(c.Caption));
        EXPECT_EQ(grid->Columns.GetColumn(column)->Alignment, 1);
        rtl::Currency sum;
        for (size_t row = 0; row < grid->DataList.size(); ++row) {
            // The stored amount is looked up by the id of the row itself, so the comparison does
            // not depend on the grid and the table having the same order.
            const std::string nsrid = grid->DataList[row]->GetPropTextByName("NSRID");
            // printf in the SQL gives two decimals, as the cell has them. The cell may group
            // thousands with commas, which are taken out before the texts are compared.
            const std::string stored = env.Data.Env.Text(
                std::string("SELECT printf('%.2f', ") + c.Column +
                ") FROM Ulv_YKYJ_GZXJB WHERE SDYF = '201903' AND NSRID = '" + nsrid + "'");
            sum = sum + rtl::Currency::Parse(stored);
            EXPECT_EQ(grid->Model().CellText(int(row), column).remove(QLatin1Char(',')).toStdString(),
                      stored)
                << "row " << row;
        }
        // If nothing had been filled, every cell and sum would be zero and agree. This check makes
        // sure that there is a real amount behind the comparison.
        if (std::string(c.Column) == "ZNJYZCLJ")
            EXPECT_GT(sum, rtl::Currency()) << "the pre-fill filled children's education";
        // The footer has one value for each grid column, found by the column's index; the length
        // is checked before the access.
        const auto& footer = grid->SummaryValues();
        ASSERT_LT(column, int(footer.size()));
        EXPECT_EQ(QString(footer[column]).remove(QLatin1Char(',')).toStdString(), sum.ToString(2));
    }
}

// The pre-fill's result names the persons filled: the same fill again, as the clerk repeats it,
// tells the same count.
TEST(ReportFillActions, ARepeatedPrefillTellsTheSameCount) {
    TActionsEnv env;
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    RegisterStandIn(env);
    ConfirmPrefillByClicks(env);
    const std::string told =
        "专项附加扣除自动预填成功【20】位人员，预填人员仅供参考，请自行确认无误后再申报。";
    // Messages are cleared before each run and the whole list is compared, so both runs must tell
    // 20 persons. A count of changed rows only would be lower the second time.
    for (const char* run : {"first", "again"}) {
        SCOPED_TRACE(run);
        env.Data.Env.UI().Clear();
        QTest::mouseClick(view->btnZXFJKCYT, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(env.Messages(), std::vector<std::string>{told});
    }
}

// Every action that changes the month's rows, chosen from its menu, brings the totals line and
// the main view (its refresh message) up to date.
TEST(ReportFillActions, RowChangingActionsRefreshTheTotalsAndTheMainView) {
    struct TCase {
        const char* Name;
        // "copy" the earlier month, "zero" wages, the "prefill", the health insurance "list".
        std::string Action;
        // Two wage rows of the month deleted in the view first.
        bool TwoMissing;
    };
    const TCase cases[] = {{"copy of an earlier month", "copy", false},
                           {"zero-wage rows", "zero", true},
                           {"special additional deductions pre-filled", "prefill", false},
                           {"automatic deduction list", "list", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TActionsEnv env;
        env.Data.Env.Exec(
            "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE) SELECT "
            "KJYWRID, NSRID, '201902', SDXM, '2019-02-01', '2019-02-28', SRE + 1 FROM "
            "Ulv_YKYJ_GZXJB WHERE SDYF = '201903'");
        // An empty hook lets the list entry return at once, so this case tests only what the view
        // does after the list has closed.
        ReportFillHooks().ShowSYJKBX = [&](const std::string&) {};
        TFrm_YKYJView_ReportFill* view = env.Open("0101");
        ASSERT_NE(view, nullptr);
        // Deletes through the menu, so the database and the view both stand at 18 before the
        // action. The zero-wage choice then has two persons to fill.
        if (c.TwoMissing) {
            view->Grid()->SelectRows({2, 5});
            env.Data.Env.UI().QueueResult(svclib::mrYes);
            ChooseEntry(view->pc_Advance, "M_Del");
        }
        auto outside = rtl::MakeRef<TStandInZXFJKC>(env);
        env.Data.Env.Factory().RegisterService(viewlib::IUlv_ZXFJKC_CategoryManager::IID,
                                               rtl::Query<rtl::IInterface>(outside));
        EXPECT_EQ(view->lblRS->text(), QString::number(c.TwoMissing ? 18 : 20));
        // Serves both dialogs these cases can open: the import options first and otherwise the
        // pre-fill's range. The cast to a reference throws if a third kind turns up.
        env.Dialogs.Handler = [&](QDialog& d) {
            d.show();
            QApplication::processEvents();
            if (auto* form = dynamic_cast<import::TFrm_ImportConfig*>(&d)) {
                if (c.Action == "zero") {
                    QTest::mouseClick(form->RBtn0GZ, Qt::LeftButton);
                } else {
                    form->cbxExistsYF->setCurrentIndex(
                        form->cbxExistsYF->findText(QStringLiteral("2019年02月")));
                }
                QTest::mouseClick(form->btnOk, Qt::LeftButton);
                return form->result();
            }
            auto& range = dynamic_cast<Tfrm_YKYJSelect&>(d);
            QTest::mouseClick(range.cbEnter, Qt::LeftButton);
            QTest::mouseClick(range.btnEnter, Qt::LeftButton);
            return range.result();
        };
        // Meant for the question whether to import over existing rows, which comes up when an
        // earlier month is copied.
        env.Data.Env.UI().QueueResult(svclib::mrYes);
        // Handles what the opening and the two deletions have queued, so that only the action
        // itself can raise the number of refreshes.
        QApplication::processEvents();
        const int refreshes = env.Main.Refreshes;
        // The deduction list is opened from its own button where the view shows one, and from the
        // advanced menu otherwise.
        if (c.Action == "copy" || c.Action == "zero")
            ChooseEntry(view->pc_Import, "M_ImportFile");
        else if (c.Action == "prefill")
            QTest::mouseClick(view->btnZXFJKCYT, Qt::LeftButton);
        else
            ChooseEntry(view->pc_ZDKC->isVisibleTo(view) ? view->pc_ZDKC : view->pc_Advance,
                        "M_SYJKBX");
        QApplication::processEvents();
        EXPECT_EQ(WageCount(env), "20");
        EXPECT_EQ(view->lblRS->text(), QStringLiteral("20"));
        // The total shown is compared with a sum made by the database, so a totals line left from
        // before the action fails even when the row count is right.
        EXPECT_EQ(view->lblSRZE->text().toStdString(), MonthIncome(env));
        EXPECT_GT(env.Main.Refreshes, refreshes);
    }
}

// Cancelling the range dialog of the pre-fill, by "取消" or Escape, changes nothing.
TEST(ReportFillActions, CancelledPrefillChangesNothing) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "取消");
        TActionsEnv env;
        TFrm_YKYJView_ReportFill* view = env.Open("0101");
        ASSERT_NE(view, nullptr);
        auto outside = RegisterStandIn(env);
        const std::string before = ChildEducation(env, FixturePersons()[1]);
        env.Dialogs.Handler = [&](QDialog& d) {
            auto& dialog = dynamic_cast<Tfrm_YKYJSelect&>(d);
            dialog.show();
            QApplication::processEvents();
            // The confirmation is ticked first, so it is the cancelling that stops the pre-fill
            // and not a box left empty.
            QTest::mouseClick(dialog.cbEnter, Qt::LeftButton);
            if (escape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog.btnCanle, Qt::LeftButton);
            return dialog.result();
        };
        QTest::mouseClick(view->btnZXFJKCYT, Qt::LeftButton);
        // No count at all means that the module was not even called, which is more than finding
        // the amounts unchanged.
        EXPECT_TRUE(outside->Counts.empty());
        EXPECT_EQ(ChildEducation(env, FixturePersons()[1]), before);
        EXPECT_TRUE(env.Messages().empty()) << env.Messages().front();
    }
}

// Every entry and button of the wage and the labour view, each dialog refused or cancelled: none
// answers that it is not offered.
TEST(ReportFillActions, NoActionIsLeftUnoffered) {
    for (const char* sdxm : {"0101", "0401"}) {
        TActionsEnv env;
        TFrm_YKYJView_ReportFill* view = env.Open(sdxm);
        ASSERT_NE(view, nullptr);
        std::vector<std::string> keys;
        // Looks for the refusal among the messages and the results, since a text may come either
        // way. Both are cleared afterwards, so a hit belongs to the action named in what.
        auto check = [&](const std::string& what) {
            QApplication::processEvents();
            for (const auto& text : env.Messages()) EXPECT_NE(text, "该功能暂未提供。") << what;
            for (const auto& r : env.Results) EXPECT_NE(r.second, "该功能暂未提供。") << what;
            env.Data.Env.UI().Clear();
            env.Results.clear();
        };
        // Loops over a copy, because the actions run on the view that owns the list and may change
        // it on the way.
        for (const auto& item : std::vector(view->PopItems)) {
            // Selected again for each entry: the action before may have loaded the rows anew, and
            // without a selection some entries only ask for one.
            view->Grid()->SelectRows({0});
            switch (item.Owner) {
                case reportfill::TPopOwner::Import: view->pc_ImportPopSelect(item.Rec); break;
                case reportfill::TPopOwner::Export: view->pc_ExportPopSelect(item.Rec); break;
                case reportfill::TPopOwner::Advance: view->pc_AdvancePopSelect(item.Rec); break;
            }
            keys.push_back(item.Rec.ItemName.toStdString());
            check(sdxm + (" " + keys.back()));
        }
        // Makes sure that the loop really met the main entries; an empty or short menu would
        // otherwise pass without a single check.
        for (const char* key : {"M_ImportFile", "M_Modify", "M_Del", "M_MonthDelete", "M_SYJKBX"})
            EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
        view->btn_AddClick();
        check(std::string(sdxm) + " 添加");
        view->btnZXFJKCYTClick();
        check(std::string(sdxm) + " 预填专项附加扣除");
    }
}

TEST(ReportFillActions, ModifyChoices) {
    TActionsEnv env;
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    env.Data.Env.UI().Clear();
    view->DoModify();
    EXPECT_EQ(env.Messages(), std::vector<std::string>{"请选择修改数据！"});
    // Two rows: the batch-modify dialog.
    view->Grid()->SelectRows({0, 1});
    env.Dialogs.Seen.clear();
    view->pc_AdvancePopSelect(Entry("M_Modify"));
    ASSERT_EQ(env.Dialogs.Seen.size(), 1u);
    // Only says that it is not the row editor which opens for two rows.
    EXPECT_NE(env.Dialogs.Seen[0], "Frm_YJYKReportEdit");
    // One row: the editor in edit mode; a save updates the grid row.
    view->Grid()->SelectRows({2});
    // 99 is a start value the checks do not expect, so a handler that did not run shows up in the
    // comparison below.
    int mode = 99;
    env.Dialogs.Handler = [&](QDialog& d) {
        auto& form = dynamic_cast<TFrm_YJYKReportEdit&>(d);
        mode = form.Mode();
        form.Edit("edtSRE")->setText(QStringLiteral("6543.21"));
        form.btnSave->click();
        return int(QDialog::Accepted);
    };
    view->DoModify();
    EXPECT_EQ(mode, reportedit::ModeEdit);
    // Read from the grid's list and not from the database: the saved amount has to reach the row
    // on show.
    EXPECT_EQ(rtl::Query<IUlv_YKYJ_TaxItem>(view->Grid()->DataList[2])->GetSRE().ToString(),
              "6543.21");
}

TEST(ReportFillActions, DeclaredMonthOpensViewMode) {
    TActionsEnv env;
    auto info = rtl::MakeRef<TYKYJDeclareInfo>();
    // Set and handed over before the view opens, because right after opening the add button and
    // the entries that change rows must already be off.
    info->SetSBBZ(2);
    env.Declare->Info = rtl::Query<IUlv_DeclareInfo>(info);
    TFrm_YKYJView_ReportFill* view = env.Open("0101");
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->btn_Add->isEnabled());
    for (const char* key : {"M_ImportFile", "M_Modify", "M_Del", "M_EditCol", "M_MonthDelete"})
        EXPECT_FALSE(view->PopItem(key)->ItemEnabled) << key;
    int mode = 99;
    env.Dialogs.Handler = [&](QDialog& d) {
        mode = dynamic_cast<TFrm_YJYKReportEdit&>(d).Mode();
        return int(QDialog::Rejected);
    };
    view->Grid()->SelectRows({0});
    // A double click still opens the editor in such a month, but it must come up for viewing and
    // not for editing.
    view->GridDblClick();
    EXPECT_EQ(mode, reportedit::ModeView);
}

}  // namespace
}  // namespace withholdview
