// The options dialog and the import flow from the file to the result window, over the real wage
// manager and person manager.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <string>
#include <vector>

#include "framework/f_Accessors.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Format.h"
#include "testing/ViewFixture.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "viewlib/import/f_FrmImportConfig.h"
#include "viewlib/import/f_FrmImportExcelRole.h"
#include "viewlib/import/f_ImportFlow.h"
#include "viewlib/import/tests/ImportTestEnv.h"

namespace withholdview::import {
namespace {

using testenv::TSheet;
using withholdcore::testenv::TMgrEnv;

// A valid resident id, different for every number below 3000.
std::string Id(int n) {
    // Takes 17 as 1988, month 1 + 17 % 12 = 6, day 1 + 1 % 28 = 2 and number 017, which gives
    // 31011519880602017 before the check character. Days stop at 28, so the date exists in every
    // month. Numbers with the same last three digits lie 1000 or 2000 apart, which shifts the
    // month by 4 or 8.
    const std::string first17 = "310115" + rtl::Format("1988%02d%02d%03d", {1 + n % 12,
                                                                           1 + (n / 12) % 28,
                                                                           n % 1000});
    return first17 + testsupport::IdCheckChar(first17);
}

// The three indexes work like the digits of a number, so names repeat only after 10 * 15 * 15 =
// 2250. For 17 they are 7, 1 and 0, which gives 黄芳伟.
std::string Name(int n) {
    static const char* family[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
    static const char* given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋",
                                  "勇", "艳", "杰", "娟", "涛"};
    return std::string(family[n % 10]) + given[(n / 10) % 15] + given[(n / 150) % 15];
}

// Finds a caption with or without the "*" in front. A missing caption is recorded as a failure but
// does not stop the test, which goes on with column 0.
int ColumnOf(const std::vector<std::string>& header, const std::string& caption) {
    for (size_t c = 0; c < header.size(); ++c)
        if (header[c] == caption || header[c] == "*" + caption) return static_cast<int>(c);
    ADD_FAILURE() << caption;
    return 0;
}

// The error list of the first faulty row shown, for a failure's message.
std::string FirstError(TfrmYKYJShowExcelContent& window) {
    // The text goes into the message of a failed title check, so the log tells why a row was
    // refused and not just that the counts differ.
    const auto& rows = window.FailureViewer()->DataList;
    return rows.empty() ? std::string("(none)") : rows[0]->GetPropTextByName("ErrorMsg");
}

// Members are destroyed in reverse order, so View and the result window embedded in it go before
// the manager, the runner and the environment.
class FlowTest : public ::testing::Test {
protected:
    FlowTest() {
        EXPECT_EQ(Wage->Init(), 0);
        View.resize(1000, 600);
        // The view has to be shown, because isVisible() of a child such as pnlOver is true only
        // while its ancestors are visible.
        View.show();
    }

    testenv::TImportEnv Env;
    testenv::TScriptedRunner Runner;
    rtl::Ref<withholdcore::TUlv_YKYJ_TaxItemManagerGZXJ> Wage =
        rtl::MakeRef<withholdcore::TUlv_YKYJ_TaxItemManagerGZXJ>();
    QWidget View;
};

TEST_F(FlowTest, OptionsWithoutAndWithEarlierMonths) {
    std::string month = "201903";
    int32_t choice = -1;
    // The runner hands the dialog to this script in place of a user. The cast is unchecked, so a
    // script fits just the one dialog that the next call opens.
    Runner.Script = [](QDialog& d) {
        auto& form = static_cast<TFrm_ImportConfig&>(d);
        EXPECT_TRUE(form.pnlHistory->isHidden());
        EXPECT_TRUE(form.RBtnImport->isChecked());
        EXPECT_EQ(form.btnOk->text(), QStringLiteral("导入"));
        EXPECT_EQ(form.lblTitle->text(), QStringLiteral("正常工资薪金所得"));
        EXPECT_EQ(form.btnOk->x() + form.btnOk->width() + 12, form.btnBtnClose->x());
        // The choice of the radio button decides the caption of the OK button, which changes from
        // 导入 to 立即生成数据.
        form.RBtn0GZ->click();
        EXPECT_EQ(form.btnOk->text(), QStringLiteral("立即生成数据"));
        form.btnOk->click();
    };
    ASSERT_TRUE(ShowPromtImp(month, choice, Wage.Get()));
    EXPECT_EQ(choice, icZeroWage);
    // Zero wages need no source month, so the month passed in comes back unchanged.
    EXPECT_EQ(month, "201903");

    // Declared earlier months: the list, the first month chosen, its "YYYYMM" returned.
    for (const char* sdyf : {"201901", "201902"})
        Env.Env.Exec(std::string("INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, SRE, "
                                 "QSRQ, ZZRQ) VALUES (7, 'P1', '") +
                     sdyf + "', '0101', 100, '" + sdyf + "01', '" + sdyf + "28')");
    // With two declared months the list has three entries: the prompt at 0, then the months with
    // the newest first. 2019年02月 is therefore preselected at 1, and 201901 is at 2.
    Runner.Script = [](QDialog& d) {
        auto& form = static_cast<TFrm_ImportConfig&>(d);
        EXPECT_FALSE(form.pnlHistory->isHidden());
        EXPECT_TRUE(form.RBtnLSYF->isChecked());
        EXPECT_TRUE(form.lblNote->isVisible());
        EXPECT_EQ(form.btnOk->text(), QStringLiteral("立即生成数据"));
        ASSERT_EQ(form.cbxExistsYF->count(), 3);
        EXPECT_EQ(form.cbxExistsYF->itemText(0), QStringLiteral("－请选择－"));
        EXPECT_EQ(form.cbxExistsYF->itemText(1), QStringLiteral("2019年02月"));
        EXPECT_EQ(form.cbxExistsYF->currentIndex(), 1);
        // Leaving the history option hides the note. The script has to return to it before OK,
        // since the button acts on the option that is checked at that moment.
        form.RBtnImport->click();
        EXPECT_FALSE(form.lblNote->isVisible());
        form.RBtnLSYF->click();
        form.cbxExistsYF->setCurrentIndex(2);
        form.btnOk->click();
    };
    month = "201903";
    ASSERT_TRUE(ShowPromtImp(month, choice, Wage.Get()));
    EXPECT_EQ(choice, icCopyHistory);
    EXPECT_EQ(month, "201901");
    // Cancelling imports nothing.
    Runner.Script = [](QDialog& d) { static_cast<TFrm_ImportConfig&>(d).btnBtnClose->click(); };
    EXPECT_FALSE(ShowPromtImp(month, choice, Wage.Get()));
    // The variable still held icCopyHistory from the call before, so this shows that cancelling
    // resets it.
    EXPECT_EQ(choice, icNone);
    // Turns a list entry back into "YYYYMM". The second text lacks the 年 and 月 of the list's form
    // and gives no month.
    EXPECT_EQ(HistoryMonthValue("2019年02月"), "201902");
    EXPECT_EQ(HistoryMonthValue("2019-02"), "");
}

// Takes 1000 rows, three of them faulty, through import, submit and re-check, and compares the
// window's counts with the rows in the table.
TEST_F(FlowTest, WageRowsFromTheStandardTemplate) {
    constexpr int Rows = 1000;
    const std::vector<int> faulty = {17, 500, 999};
    std::vector<TMgrEnv::TPerson> persons;
    for (int i = 0; i < Rows; ++i)
        persons.push_back({"W" + std::to_string(i), "201", Id(i), Name(i), {{"201801", "999999", 0}}});
    // The persons are stored before the manager is taken down and set up again, so its set-up
    // starts with all 1000 of them in place.
    Env.StorePersons(persons);
    payeecore::TaxNsrManager()->UnInit();
    Env.InitPersons();
    // Using the template's own header row is what makes the file count as the standard template,
    // and it keeps the column positions out of the test.
    const auto header = testenv::WorkbookHeader(Wage->GetTempletFileName());
    const int gh = ColumnOf(header, "工号"), xm = ColumnOf(header, "姓名"),
              zzlx = ColumnOf(header, "证照类型"), zzhm = ColumnOf(header, "证照号码"),
              sre = ColumnOf(header, "本期收入");
    // Both variants are written under one name. The corrected file thus replaces the one the open
    // window was built from, and the re-check needs no new path.
    auto workbook = [&](bool corrected) {
        TSheet sheet{header};
        for (int i = 0; i < Rows; ++i) {
            std::vector<std::string> row(header.size());
            row[gh] = rtl::Format("G%04d", {i});
            row[xm] = Name(i);
            row[zzlx] = "居民身份证";
            row[zzhm] = Id(i);
            const bool bad = !corrected && std::count(faulty.begin(), faulty.end(), i);
            // Row 123 gets 5123.23, a valid amount. The three faulty rows hold a number in words
            // instead, which cannot be read as an amount.
            row[sre] = bad ? "八千" : rtl::Format("%d.%02d", {5000 + i, i % 100});
            sheet.push_back(row);
        }
        return Env.Workbook(sheet, "wages.xlsx");
    };
    auto flow = IncomeImportFlow(
        &View, static_cast<withholdcore::IUlv_YKYJ_TaxItemManagerGZXJ*>(Wage.Get()));
    // Starts at -1 so that a submit that never ran differs from one with an empty list.
    int stored = -1;
    // Stands in for the view's own action: it saves the list it is given and hands the manager's
    // code back through result. It captures by reference, so the flow must not be used after this
    // test's variables are gone.
    flow.OnSubmit = [&](framework::IItems* items, int& result) {
        result = Wage->SaveObjects(rtl::Query<withholdcore::IUlv_YKYJ_TaxItems>(items).Get(),
                                   "SAVETYPE=INSERT;", nullptr);
        stored = items->GetCount();
    };
    const std::string file = workbook(false);
    ASSERT_TRUE(RunExcelImport(flow, file));
    EXPECT_EQ(Runner.Calls, 0);  // the standard template opens no mapping dialog
    // The pointer is a QPointer, which turns null when the window is destroyed, so it is tested
    // before it is used.
    ASSERT_TRUE(flow.Window);
    auto* window = flow.Window.data();
    EXPECT_EQ(window->lblTitle->text(),
              QStringLiteral("共读取【1000】条信息,其中【997】信息正确,【3】条信息有误"))
        << FirstError(*window);
    EXPECT_TRUE(window->ShowingFailures());
    // The faulty cells show the workbook's text.
    auto& model = window->FailureViewer()->Model();
    // The grid of faulty rows has one column in front of the workbook's, hence the 1. Its row 0 is
    // workbook row 17, the first faulty one.
    const int sreColumn = 1 + sre;
    EXPECT_EQ(model.data(model.index(0, sreColumn), Qt::DisplayRole).toString(),
              QStringLiteral("  八千"));
    // The window opens on the faulty rows, so the test switches to the correct ones before saving;
    // 997 of them are submitted.
    window->pnlSucc1Click();
    window->btnSaveData->click();
    EXPECT_EQ(stored, 997);
    EXPECT_EQ(Env.Env.Count("SELECT COUNT(*) FROM Ulv_YKYJ_GZXJB WHERE SDYF = '201903'"), 997);
    EXPECT_TRUE(window->pnlOver->isVisible());
    // Leaves the completion page, so that the re-check runs in the same window after a finished
    // submit.
    window->btnFinish->click();
    // The corrected file: re-checking moves the three.
    workbook(true);
    window->btnReLoad->click();
    EXPECT_EQ(window->lblTitle->text(),
              QStringLiteral("共读取【1000】条信息,其中【1000】信息正确,【0】条信息有误"));
    EXPECT_FALSE(window->ShowingFailures());
}

// A wage workbook of its own layout: its cumulative deduction columns, proposed by the mapping
// dialog, reach the stored rows.
TEST_F(FlowTest, CumulativeDeductionsOfAnOtherWorkbookAreStored) {
    // The workbook's person must be known to the person manager before the import, in the same
    // order of storing and set-up as in the test above.
    Env.StorePersons({{"W0", "201", Id(0), Name(0), {{"201801", "999999", 0}}}});
    payeecore::TaxNsrManager()->UnInit();
    Env.InitPersons();
    const TSheet sheet = {
        {"工号", "姓名", "证件类型", "身份证号", "应发工资", "累计子女教育", "赡养老人",
         "住房贷款利息支出", "累计继续教育支出"},
        {"G0000", Name(0), "居民身份证", Id(0), "20000", "3000", "2500", "3000", "1200"}};
    auto flow = IncomeImportFlow(
        &View, static_cast<withholdcore::IUlv_YKYJ_TaxItemManagerGZXJ*>(Wage.Get()));
    flow.OnSubmit = [&](framework::IItems* items, int& result) {
        result = Wage->SaveObjects(rtl::Query<withholdcore::IUlv_YKYJ_TaxItems>(items).Get(),
                                   "SAVETYPE=INSERT;", nullptr);
    };
    // Accepts the proposed mapping as it stands, so the test covers the dialog's own matching of
    // the captions.
    Runner.Script = [](QDialog& d) { static_cast<TfrmImportExcelRole&>(d).btnNext->click(); };
    ASSERT_TRUE(RunExcelImport(flow, Env.Workbook(sheet, "other.xlsx")));
    EXPECT_EQ(Runner.Calls, 1);
    ASSERT_TRUE(flow.Window);
    auto* window = flow.Window.data();
    EXPECT_EQ(window->lblTitle->text(),
              QStringLiteral("共读取【1】条信息,其中【1】信息正确,【0】条信息有误"))
        << FirstError(*window);
    window->pnlSucc1Click();
    window->btnSaveData->click();
    // The fields follow the order of the workbook's last four columns. 赡养老人 has no 累计 in its
    // caption and still has to reach a cumulative field. Formatting to two decimals makes the
    // comparison independent of how the amounts are stored.
    EXPECT_EQ(Env.Env.Text("SELECT printf('%.2f %.2f %.2f %.2f', ZNJYZCLJ, SYLRZCLJ, ZFDKLXZCLJ, "
                           "JXJYZCLJ) FROM Ulv_YKYJ_GZXJB WHERE SDYF = '201903'"),
              "3000.00 2500.00 3000.00 1200.00");
}

TEST_F(FlowTest, PersonsWithTheirMappingAndNoFile) {
    auto persons = payeecore::TaxNsrManager();
    ASSERT_TRUE(persons);
    // The trailing underscore is needed because template is a keyword.
    const std::string template_ = testenv::TImportEnv::HelpPath() + "zy/人员信息.xls";
    const auto header = testenv::WorkbookHeader(template_);
    // Like the wage workbook, both variants share one file name, so writing the corrected one
    // replaces the file that the re-check reads.
    auto workbook = [&](bool corrected) {
        TSheet sheet{header};
        for (int i = 0; i < 10; ++i) {
            std::vector<std::string> row(header.size());
            row[ColumnOf(header, "工号")] = rtl::Format("R%03d", {i});
            row[ColumnOf(header, "姓名")] = Name(i + 3);
            row[ColumnOf(header, "证照类型")] = "居民身份证";
            std::string id = Id(2000 + i);
            // Replaces the sixth character, so 310115 becomes 31011X. This hits rows 7, 8 and 9,
            // the three faulty ones of the ten.
            if (!corrected && i >= 7) id[5] = 'X';  // not a resident id
            row[ColumnOf(header, "证照号码")] = id;
            row[ColumnOf(header, "国籍(地区)")] = "中国";
            row[ColumnOf(header, "手机号码")] = "13900139000";
            row[ColumnOf(header, "任职受雇从业日期")] = "2019-01-01";
            sheet.push_back(row);
        }
        return Env.Workbook(sheet, "persons.xlsx");
    };
    auto flow = PersonImportFlow(&View, persons.Get());
    EXPECT_EQ(flow.ConfigKey, "NSRJCXXZB");
    // An empty name and a missing file both end the import before a window is created, so the
    // pointer below is still null.
    EXPECT_FALSE(RunExcelImport(flow, ""));
    EXPECT_FALSE(RunExcelImport(flow, (Env.Folder / "none.xlsx").string()));
    EXPECT_FALSE(flow.Window);
    ASSERT_TRUE(RunExcelImport(flow, workbook(false)));
    EXPECT_EQ(Runner.Calls, 0);
    ASSERT_TRUE(flow.Window);
    EXPECT_EQ(flow.Window->lblTitle->text(),
              QStringLiteral("共读取【10】条信息,其中【7】信息正确,【3】条信息有误"))
        << FirstError(*flow.Window);
    workbook(true);
    flow.Window->btnReLoad->click();
    EXPECT_EQ(flow.Window->lblTitle->text(),
              QStringLiteral("共读取【10】条信息,其中【10】信息正确,【0】条信息有误"));

    // A workbook of other columns goes through the mapping dialog; closing it ends the import.
    Runner.Script = [](QDialog& d) { d.reject(); };
    EXPECT_FALSE(RunExcelImport(flow, Env.Workbook({{"姓名", "身份证号", "电话"},
                                                     {"王伟", Id(1), "13900139000"}},
                                                    "other.xlsx")));
    // The runner counts over the whole test. The imports before this one opened no dialog, so the
    // single call belongs to this workbook.
    EXPECT_EQ(Runner.Calls, 1);
}

}  // namespace
}  // namespace withholdview::import
