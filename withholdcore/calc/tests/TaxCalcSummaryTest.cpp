// A month of agent 7, 201903, saved through the item managers, calculated by the month run,
// summed into the declaration record and the summaries, and exported into the calculation
// workbook; over a fixture agent database with persons (P1 a normal employee, P2 a normal
// non-employee, P3 abnormal), the declaration side's managers and the real Excel service.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "excel/ExcelService.h"
#include "framework/f_FileText.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Currency.h"
#include "rtl/Text.h"
#include "buildpaths/BuildPaths.h"
#include "withholdcore/calc/f_YKYJPreviousTaxImpl.h"
#include "withholdcore/calc/f_YKYJTaxCalcImpl.h"
#include "withholdcore/calc/f_YKYJTaxCalcSummary.h"
#include "withholdcore/calc/tests/FormulaFile.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrFGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrQNJ.h"
#include "withholdcore/core/tests/ItemMgrTestEnv.h"
#include "withholdcore/declare/f_Ulv_YKYJ_SBCBImpl.h"
#include "withholdcore/declare/f_YKYJDeclareManager.h"

namespace withholdcore {
namespace {

namespace fs = std::filesystem;
using rtl::Currency;
using testenv::StoredRows;
using testenv::TItemMgrEnv;
using testenv::TStoredRow;

// Checks the Summarize and ExportItems steps of the calculation manager against constants and
// against figures recomputed with SQL from the tables beneath them. A test fills those tables
// either through SaveMonth and then Calculate, in that order because the run works on saved rows,
// or by plain inserts when it needs one particular state. Stored rows come back as text, and Money
// turns an amount into Currency with "<null>" as zero, so that sums compare exactly. The export
// tests extend the same fixture and reopen the saved workbook with an Excel service of their own.
Currency Money(const std::string& text) {
    return text == "<null>" ? Currency() : Currency::Parse(text);
}

// GoogleTest builds a new fixture object for each test, so the environment, the managers and the
// error state of calc are not carried from one test to the next.
class TaxCalcSummaryTest : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so calc already exists here, but no test
    // has called it yet. The formula file and the services must be in place by the time a test
    // calls CalcTax, Summarize or ExportItems.
    TaxCalcSummaryTest() {
        testenv::WriteShippedFormulaFile(Folder());
        // The registered object is the one the fixture holds in previous, not a second instance.
        items.Env.Factory().RegisterService(IYKYJPreviousTaxManager::IID,
                                            rtl::Query<rtl::IInterface>(previous));
        // The real summaries instead of the counting ones.
        items.Env.Factory().RegisterService(
            IUlv_YKYJ_SBCBManager::IID,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<TUlv_YKYJ_SBCBManager>()));
        // Excel is registered as a class under its interface ID, not as a ready object like the
        // two services above.
        items.Env.Factory().ClassList()->AddClass(svclib::IExcelService::IID.ToString(),
                                                  &svclib::ExcelServiceClass);
        // SaveMonth writes through GZXJ, LWBC, GCSD and QNJ. The other slots are filled as well,
        // although no test here calls them directly.
        items.Category->GZXJ = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
        items.Category->LWBC = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerLWBC>();
        items.Category->GCSD = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGCSD>();
        items.Category->TXQSYFSD = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerTXQSYFSD>();
        items.Category->QNJ = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerQNJ>();
        items.Category->NJLQ = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerNJLQ>();
        items.Category->Declare = rtl::MakeRef<TYKYJDeclareManager>();
    }

    // Root of the first sub-application, which must exist because front() needs a non-empty list.
    // The formula file, the installed template and the exported workbook all go below it, so they
    // share one tree.
    fs::path Folder() { return items.Env.Platform().SubApps.front().RootPath; }

    // One row of the manager for the person, filled and saved.
    void Save(IUlv_YKYJ_TaxItemManager& manager, const char* sdxm, const char* nsrid,
              std::initializer_list<std::pair<const char*, const char*>> values) {
        rtl::Ref<IUlv_YKYJ_TaxItem> row;
        // A failed ASSERT returns from this helper only. The calling test goes on with the row
        // missing, so after a failure here the later mismatches are consequences and the first
        // message is the one to read.
        ASSERT_EQ(manager.NewTaxItem(row, sdxm), 0) << manager.GetLastError()->GetErrorMsg();
        row->SetNSRID(nsrid);
        testenv::Fill(*row, values);
        // Calc has to come after the person and the amounts are set and before SaveObject, so that
        // it works on the filled row and its outcome is what gets stored. The callers pass income,
        // insurances and exempt income, but never the expenses.
        row->Calc("");
        ASSERT_EQ(manager.SaveObject(row.Get(), "SAVETYPE=INSERT;"), 0)
            << manager.GetLastError()->GetErrorMsg();
    }

    // P1: wages 20000 (insurances 2000), a manuscript
    // remuneration of 5000 (expenses and the 30 % reduction 2200), an annual bonus of 36000;
    // P2: labour remuneration 5000 and 3000 (expenses 1000 and 800, tax-exempt 100).
    void SaveMonth() {
        // The two insurances make up the 2000 of deductions: 1600 + 400.
        Save(*items.Category->GZXJ, "0101", "P1",
             {{"SRE", "20000"}, {"BQZXKC.JBYLAOBXF", "1600"}, {"BQZXKC.JBYLBXF", "400"}});
        // The two labour rows differ in item code but belong to one person. They therefore test
        // that persons are counted once (1) while rows are counted singly (2).
        Save(*items.Category->LWBC, "0401", "P2", {{"SRE", "5000"}, {"MSSD", "100"}});
        Save(*items.Category->LWBC, "0402", "P2", {{"SRE", "3000"}});
        // The 2200 is 20 % of 5000 as expenses, 1000, plus 30 % of the remaining 4000, 1200.
        Save(*items.Category->GCSD, "0500", "P1", {{"SRE", "5000"}});
        Save(*items.Category->QNJ, "0103", "P1", {{"SRE", "36000"}});
    }

    void Calculate() {
        // Zero means success. With error code 2 the message is the path of a GBK text file holding
        // the details, so its content is loaded and converted for the test output; with other
        // codes the message itself is shown. The streamed part is evaluated only when the
        // assertion fails.
        const int32_t answer = calc->CalcTax(nullptr);
        const std::string message = calc->GetErrorInfo()->GetErrorMsg();
        ASSERT_EQ(answer, 0) << (calc->GetErrorInfo()->GetErrorCode() == 2
                                     ? rtl::FromGbk(framework::LoadStringFromFile(message))
                                     : message);
    }

    // The stored declaration record of the month.
    TStoredRow Record() {
        // Should the month have several records, the one with the highest SBCS comes first and is
        // the one returned.
        const auto rows = StoredRows(items.Env.DB(),
                                     "SELECT * FROM Ulv_YKYJ_SBZB WHERE KJYWRID = 7 AND "
                                     "SDYF = '201903' ORDER BY SBCS DESC");
        // EXPECT is used because ASSERT can't be used in a function that returns a value. An empty
        // row is returned after the failure, so front() is never called on an empty list.
        EXPECT_FALSE(rows.empty());
        return rows.empty() ? TStoredRow{} : rows.front();
    }
    // The sum of a column over a statement's rows, exactly.
    Currency Sum(const std::string& sql) {
        Currency sum;
        // Only the first column of each row is added, so the statement should select just one.
        // Null amounts count as zero, and a statement without rows gives zero.
        for (const auto& row : StoredRows(items.Env.DB(), sql)) sum += Money(row.begin()->second);
        return sum;
    }
    // Builds a statement for Sum, limited to agent 7 and the month but not to an item code, so one
    // table's total covers all the items stored in it.
    std::string Calculated(const char* column, const char* table) {
        return std::string("SELECT ") + column + " FROM " + table +
               " WHERE KJYWRID = 7 AND SDYF = '201903'";
    }

    // The order of declaration matters: members are destroyed in reverse, so calc and previous let
    // go of their objects while the environment still exists.
    TItemMgrEnv items;
    rtl::Ref<TYKYJPreviousTaxManager> previous = rtl::MakeRef<TYKYJPreviousTaxManager>();
    rtl::Ref<TYKYJTaxCalcManager> calc = rtl::MakeRef<TYKYJTaxCalcManager>();
};

TEST_F(TaxCalcSummaryTest, AMonthRunIsSummedIntoTheRecordAndTheSummaries) {
    SaveMonth();
    Calculate();
    ASSERT_TRUE(calc->Summarize(nullptr)) << calc->GetErrorInfo()->GetErrorMsg();

    const TStoredRow record = Record();
    // P1 has the wage, manuscript and bonus rows and P2 the two labour rows, so five rows come
    // from two persons.
    EXPECT_EQ(record.at("SBRS"), "2");
    // A wage row, two labour rows, one manuscript and one bonus row.
    EXPECT_EQ(record.at("SBRC"), "5");
    // Wage income is taken from the result table, the other incomes from the item tables. Together
    // they make 69000, checked first against the saved amounts and then against the record, which
    // shows whether the source or the summary is off.
    const Currency sre = Sum(Calculated("SRE", "Ulv_YKYJ_GZXJJSB")) +
                         Sum(Calculated("SRE", "Ulv_YKYJ_FGZXJB")) +
                         Sum(Calculated("SRE", "Ulv_YKYJ_QNJMXB"));
    EXPECT_EQ(sre, Currency::FromInt(20000 + 5000 + 3000 + 5000 + 36000));
    EXPECT_EQ(Money(record.at("SRE")), sre);
    // Tax comes from the three result tables. The check for more than zero keeps the comparison
    // from passing merely because both sides are empty.
    for (const char* column : {"YNSE", "YINGKJSE", "YBTSE"}) {
        SCOPED_TRACE(column);
        const Currency tax = Sum(Calculated(column, "Ulv_YKYJ_GZXJJSB")) +
                             Sum(Calculated(column, "Ulv_YKYJ_FGZXJJSB")) +
                             Sum(Calculated(column, "Ulv_YKYJ_QNJMXJSB"));
        EXPECT_GT(tax, Currency());
        EXPECT_EQ(Money(record.at(column)), tax);
    }
    // None of the saved rows was given a YKJSE, so the total has to stay zero.
    EXPECT_EQ(Money(record.at("YKJSE")), Currency());

    // Each item's summary: persons, rows, income, tax-exempt income and deductions of its rows,
    // the tax of its results.
    const auto stored = StoredRows(items.Env.DB(),
                                   "SELECT SDXM, SBRS, SBRC, SRE, MSSD, KCJJCHJ, YBTSE FROM "
                                   "Ulv_YKYJ_SBCB WHERE KJYWRID = 7 AND SDYF = '201903' ORDER BY "
                                   "SDXM");
    // Five rows give four summaries because 0401 and 0402 share one. This must be an ASSERT: the
    // loop below uses the same index for the four entries of expected.
    ASSERT_EQ(stored.size(), 4u);
    const std::string rows = " WHERE KJYWRID = 7 AND SDYF = '201903'";
    // Entries are matched with the stored summaries by position, so they must keep the ascending
    // SDXM order of the query above. Where is appended to a condition that already has its WHERE
    // and so starts with AND.
    const struct {
        const char* Table;
        const char* Where;
        const char* Results;
    } expected[] = {
        // Ordered by the summaries' codes: wage, bonus, labour, manuscript.
        {"Ulv_YKYJ_GZXJB", "", "SELECT YBTSE FROM Ulv_YKYJ_GZXJJSB"},
        {"Ulv_YKYJ_QNJMXB", "", "SELECT YBTSE FROM Ulv_YKYJ_QNJMXJSB"},
        {"Ulv_YKYJ_FGZXJB", " AND SDXM IN ('0401', '0402')",
         "SELECT YBTSE FROM Ulv_YKYJ_FGZXJJSB WHERE SDXM IN ('0401', '0402')"},
        {"Ulv_YKYJ_FGZXJB", " AND SDXM = '0500'",
         "SELECT YBTSE FROM Ulv_YKYJ_FGZXJJSB WHERE SDXM = '0500'"},
    };
    for (size_t i = 0; i < stored.size(); ++i) {
        const auto& s = stored[i];
        const auto& e = expected[i];
        SCOPED_TRACE(s.at("SDXM"));
        const std::string where = rows + e.Where;
        // For the labour summary this gives 1 person, while the row count below gives 2. Counts
        // are compared as text, amounts through Money.
        EXPECT_EQ(s.at("SBRS"), items.Env.Text(std::string("SELECT COUNT(DISTINCT NSRID) FROM ") +
                                               e.Table + where));
        EXPECT_EQ(s.at("SBRC"),
                  items.Env.Text(std::string("SELECT COUNT(*) FROM ") + e.Table + where));
        for (const char* column : {"SRE", "MSSD", "KCJJCHJ"}) {
            EXPECT_EQ(Money(s.at(column)),
                      Sum(std::string("SELECT ") + column + " FROM " + e.Table + where))
                << column;
        }
        // The result statements have no agent or month condition, so they rely on the tables
        // holding this month's results alone.
        EXPECT_EQ(Money(s.at("YBTSE")), Sum(e.Results)) << e.Results;
    }
}

// An empty month still gets its declaration record, but no item summary. The counts must be stored
// as 0, whereas Money would also accept a null amount.
TEST_F(TaxCalcSummaryTest, AMonthWithoutResultsStoresZeros) {
    ASSERT_TRUE(calc->Summarize(nullptr)) << calc->GetErrorInfo()->GetErrorMsg();
    const TStoredRow record = Record();
    EXPECT_EQ(record.at("SBRS"), "0");
    EXPECT_EQ(record.at("SBRC"), "0");
    for (const char* column : {"SRE", "YNSE", "YINGKJSE", "YKJSE", "YBTSE"}) {
        EXPECT_EQ(Money(record.at(column)), Currency()) << column;
    }
    EXPECT_EQ(items.Env.Text("SELECT COUNT(*) FROM Ulv_YKYJ_SBCB"), "0");
}

// A summary whose results are gone loses their tax; an item without rows gets no summary.
TEST_F(TaxCalcSummaryTest, AStaleSummaryTaxIsCleared) {
    // The summary starts with a tax of 50 although its item has neither rows nor results.
    items.Env.Exec(
        "INSERT INTO Ulv_YKYJ_SBCB (KJYWRID, SDYF, SDXM, KJYF, SBRS, SBRC, SRE, KCJJCHJ, MSSD, "
        "YBTSE, GXBZ) VALUES (7, '201903', '0101', '201903', 0, 0, 0, 0, 0, 50, 1)");
    ASSERT_TRUE(calc->Summarize(nullptr)) << calc->GetErrorInfo()->GetErrorMsg();
    // The row is kept and its tax becomes 0. A null tax would fail here, since joining null with
    // || gives null instead of "0101:0".
    EXPECT_EQ(items.Env.Text("SELECT SDXM || ':' || YBTSE FROM Ulv_YKYJ_SBCB"), "0101:0");
    EXPECT_EQ(items.Env.Text("SELECT COUNT(*) FROM Ulv_YKYJ_SBCB"), "1");
}

// Annuity rows count as persons and in the totals, not as person-times.
TEST_F(TaxCalcSummaryTest, AnnuityRowsAreNoPersonTimes) {
    // The item row supplies the income of 12000 and the 15 already withheld; the result row below
    // supplies the tax: 30.25 - 15 = 15.25. The record has to draw on both tables.
    items.Env.Exec(
        "INSERT INTO Ulv_YKYJ_NJLQMXB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE, YKJSE) "
        "VALUES (7, 'P2', '201903', '0110', 'a', 'a', 12000, 15)");
    items.Env.Exec(
        "INSERT INTO Ulv_YKYJ_NJLQJSB (KJYWRID, NSRID, SDYF, SDXM, YNSE, YINGKJSE, YBTSE) "
        "VALUES (7, 'P2', '201903', '0110', 30.25, 30.25, 15.25)");
    ASSERT_TRUE(calc->Summarize(nullptr)) << calc->GetErrorInfo()->GetErrorMsg();
    const TStoredRow record = Record();
    EXPECT_EQ(record.at("SBRS"), "1");
    EXPECT_EQ(record.at("SBRC"), "0");
    EXPECT_EQ(Money(record.at("SRE")), Currency::FromInt(12000));
    EXPECT_EQ(Money(record.at("YKJSE")), Currency::FromInt(15));
    EXPECT_EQ(Money(record.at("YNSE")), Currency::Parse("30.25"));
    EXPECT_EQ(Money(record.at("YBTSE")), Currency::Parse("15.25"));
}

// A step that fails rolls the whole summary back, the clean-up of stale results with it.
TEST_F(TaxCalcSummaryTest, AFailingSummaryChangesNothing) {
    // This result has no item row, so it is what the clean-up would delete. Finding it again after
    // the failure shows that the deletion was undone.
    items.Env.Exec(
        "INSERT INTO Ulv_YKYJ_FGZXJJSB (KJYWRID, NSRID, SDYF, SDXM, YBTSE) VALUES "
        "(7, 'GONE', '201903', '0401', 10)");
    // Renaming the column makes the statement that reads YINGKJSE from the annuity results fail,
    // which breaks the summary part-way.
    items.Env.Exec("ALTER TABLE Ulv_YKYJ_NJLQJSB RENAME COLUMN YINGKJSE TO OLD_YINGKJSE");
    EXPECT_FALSE(calc->Summarize(nullptr));
    // With code 1 the message is the text for the user. The detail of the SQL error goes to the
    // log, which is checked at the end.
    EXPECT_EQ(calc->GetErrorInfo()->GetErrorCode(), 1);
    EXPECT_EQ(calc->GetErrorInfo()->GetErrorMsg(), "执行数据库操作失败，请联系服务商。");
    EXPECT_EQ(items.Env.Text("SELECT COUNT(*) FROM Ulv_YKYJ_FGZXJJSB"), "1");
    EXPECT_EQ(items.Env.Text("SELECT COUNT(*) FROM Ulv_YKYJ_SBZB WHERE SBRS > 0"), "0");
    EXPECT_TRUE(items.Env.Logged("TYKYJTaxCalcManager.DoSummarize 执行SQL异常，原因："));
}

// Inherits the month data and the calculation. Installing the template is left to each test,
// because the refusals need a state without it.
class TaxCalcExportTest : public TaxCalcSummaryTest {
protected:
    // The shipped template in the client's template folder.
    void InstallTemplate() {
        const fs::path folder = Folder() / "Misc/Template";
        fs::create_directories(folder);
        // Overwriting lets the copy succeed when the file is already there. A missing source makes
        // copy_file throw, which fails the test at this point.
        fs::copy_file(buildpaths::BuildPath("install") / "AppModules/UlvKHD/Misc/Template" /
                          CalcExportTemplate,
                      folder / CalcExportTemplate, fs::copy_options::overwrite_existing);
    }
    std::string Out() { return (Folder() / "导出.xlsx").string(); }
    std::string Error() { return calc->GetErrorInfo()->GetErrorMsg(); }
};

TEST_F(TaxCalcExportTest, TheWorkbookHoldsEveryResultRowAsTheDatabaseGivesIt) {
    InstallTemplate();
    SaveMonth();
    Calculate();
    ASSERT_TRUE(calc->ExportItems(nullptr, Out(), nullptr, "")) << Error();

    // A separate service instance reads the file from disk, so the checks see what was saved and
    // not what the exporter held in memory.
    auto reader = rtl::Query<svclib::IExcelService>(svclib::ExcelServiceClass.Create());
    ASSERT_TRUE(reader->Open(Out())) << reader->GetLastError();
    // Cells are addressed by column first, then row, both from 0. Row 0 holds the captions, so
    // data starts at row 1.
    auto sheet = reader->GetCells();
    // The template's captions stay above the rows.
    EXPECT_EQ(sheet->GetCellText(1, 0), "姓名");
    // Wage split rows first, then the labour and manuscript results, then the bonus.
    const auto split = StoredRows(items.Env.DB(),
                                  "SELECT A.NSRID, A.SDXM, B.SRE, A.SRE AS LJSRE, A.YBTSE, B.BZ "
                                  "FROM Ulv_YKYJ_GZXJFCB A LEFT JOIN Ulv_YKYJ_GZXJB B ON "
                                  "A.NSRID = B.NSRID AND A.SDXM = B.SDXM ORDER BY A.rowid");
    const auto labour = StoredRows(items.Env.DB(),
                                   "SELECT A.NSRID, A.SDXM, B.SRE, B.FY, A.YBTSE FROM "
                                   "Ulv_YKYJ_FGZXJJSB A, Ulv_YKYJ_FGZXJB B ON A.NSRID = B.NSRID "
                                   "AND A.SDXM = B.SDXM ORDER BY A.rowid");
    ASSERT_EQ(split.size(), 1u);
    ASSERT_EQ(labour.size(), 3u);
    // One split row, three labour and manuscript rows and one bonus row make 5 the last data row;
    // with the caption row the sheet has 6.
    const int32_t last = 1 + 3 + 1;
    EXPECT_EQ(sheet->GetRowCount(), last + 1);
    for (int32_t row = 1; row <= last; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(sheet->GetCellText(3, row).substr(0, 14), "11010119850101");
        EXPECT_EQ(sheet->GetCellText(2, row), "居民身份证");
        // The period of each row is the whole month 201903, from its first to its last day.
        EXPECT_EQ(sheet->GetCellText(4, row), "2019-03-01");
        EXPECT_EQ(sheet->GetCellText(5, row), "2019-03-31");
    }
    for (int32_t i = 0; i < 1; ++i) {
        const int32_t row = 1 + i;
        EXPECT_EQ(sheet->GetCellText(1, row), "人员P1");
        // Column 7 is the month's income from the wage row, while column 18 below is the income
        // held in the split row itself.
        EXPECT_EQ(sheet->GetCellText(7, row), split[i].at("SRE"));
        EXPECT_EQ(sheet->GetCellText(8, row), "0");
        EXPECT_EQ(sheet->GetCellText(18, row), split[i].at("LJSRE"));
        EXPECT_EQ(sheet->GetCellText(35, row), split[i].at("YBTSE"));
    }
    for (int32_t i = 0; i < 3; ++i) {
        // Rows 2 to 4 follow the single wage row, in the insertion order given by rowid.
        const int32_t row = 2 + i;
        EXPECT_EQ(sheet->GetCellText(1, row), "人员" + labour[i].at("NSRID"));
        EXPECT_EQ(sheet->GetCellText(7, row), labour[i].at("SRE"));
        EXPECT_EQ(sheet->GetCellText(8, row), labour[i].at("FY"));
        EXPECT_EQ(sheet->GetCellText(35, row), labour[i].at("YBTSE"));
    }
    EXPECT_EQ(sheet->GetCellText(6, 1), "正常工资薪金");
    EXPECT_EQ(sheet->GetCellText(6, last), "全年一次性奖金收入");
    EXPECT_EQ(sheet->GetCellText(7, last), "36000");
}

// With the view's records the rows come by their persons' order (each person's rows as read,
// the others after); amounts are number cells, the rate as the view shows it.
TEST_F(TaxCalcExportTest, RowsFollowTheViewsOrderAmountsAreNumbers) {
    InstallTemplate();
    SaveMonth();
    Calculate();
    auto persons = payeecore::TaxNsrManager()->GetAllNsrItems();
    // The view lists the labour item's records: P2's, then P1's.
    const auto labour = StoredRows(items.Env.DB(), "SELECT SDXM FROM Ulv_YKYJ_FGZXJB LIMIT 1");
    ASSERT_EQ(labour.size(), 1u);
    rtl::Ref<IYKYJCalcItems> order;
    calc->NewCalcItems(order);
    for (const char* nsrid : {"P2", "P1"}) {
        rtl::Ref<IYKYJCalcItem> item;
        calc->NewCalcItem(labour[0].at("SDXM"), item);
        ASSERT_TRUE(item);
        item->SetNsrItem(persons->GetNsrItem(persons->IndexOfNsrID(nsrid)));
        order->AddCalcItem(item);
    }
    ASSERT_TRUE(calc->ExportItems(order.Get(), Out(), nullptr, "")) << Error();
    auto reader = rtl::Query<svclib::IExcelService>(svclib::ExcelServiceClass.Create());
    ASSERT_TRUE(reader->Open(Out())) << reader->GetLastError();
    auto sheet = reader->GetCells();
    ASSERT_EQ(sheet->GetRowCount(), 6);
    std::string names;
    for (int32_t row = 1; row <= 5; ++row) names += sheet->GetCellText(1, row) + "|";
    // P2's two labour rows move to the front, then come P1's three: wage in row 3, manuscript in
    // row 4, bonus in row 5.
    EXPECT_EQ(names, "人员P2|人员P2|人员P1|人员P1|人员P1|");
    EXPECT_EQ(sheet->GetCellText(6, 3), "正常工资薪金") << "a person's rows as read";
    EXPECT_EQ(sheet->GetCellText(6, 5), "全年一次性奖金收入");
    const int32_t income = 7, rate = 29, tax = 35, remark = 36;
    for (int32_t row = 1; row <= 5; ++row) {
        SCOPED_TRACE(row);
        // Type 1 is a number cell. Amounts must have it so that the workbook can calculate with
        // them, while the remark must not.
        EXPECT_EQ(sheet->GetCell(income, row)->GetCellType(), 1);
        EXPECT_EQ(sheet->GetCell(tax, row)->GetCellType(), 1);
        const std::string shown = sheet->GetCellText(rate, row);
        EXPECT_TRUE(shown.empty() || shown.ends_with("%")) << shown;
        EXPECT_NE(sheet->GetCell(remark, row)->GetCellType(), 1);
    }
}

// The parts are read in pages of 1000 and follow each other without a gap; split rows built
// from previous-period figures alone have empty cells where the wage row would give them.
TEST_F(TaxCalcExportTest, PagesAndPartsFollowEachOther) {
    InstallTemplate();
    // The bonus is inserted straight into the item and result tables, without a calculation, so
    // the expected cells are exactly these figures.
    items.Env.Exec(
        "INSERT INTO Ulv_YKYJ_QNJMXB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE) VALUES "
        "(7, 'P1', '201903', '0103', 'a', 'a', 36000)");
    items.Env.Exec(
        "INSERT INTO Ulv_YKYJ_QNJMXJSB (KJYWRID, NSRID, SDYF, SDXM, YBTSE) VALUES "
        "(7, 'P1', '201903', '0103', 3390)");
    auto reader = rtl::Query<svclib::IExcelService>(svclib::ExcelServiceClass.Create());
    // Only the bonus: from row 1 on.
    ASSERT_TRUE(calc->ExportItems(nullptr, Out(), nullptr, "")) << Error();
    ASSERT_TRUE(reader->Open(Out())) << reader->GetLastError();
    EXPECT_EQ(reader->GetCells()->GetCellText(7, 1), "36000");
    EXPECT_EQ(reader->GetCells()->GetRowCount(), 2);

    // Creates split rows 1 to 2500 whose income and tax equal their number, so each sheet row
    // shows which record landed in it. There are no wage rows to join.
    items.Env.Exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
        "INSERT INTO Ulv_YKYJ_GZXJFCB (KJYWRID, NSRID, SDYF, SDXM, SRE, YBTSE) "
        "SELECT 7, 'P1', '201903', printf('S%04d', i), i, i FROM n");
    ASSERT_TRUE(calc->ExportItems(nullptr, Out(), nullptr, "")) << Error();
    ASSERT_TRUE(reader->Open(Out())) << reader->GetLastError();
    auto sheet = reader->GetCells();
    // One caption row, 2500 split rows and the bonus. The same file held 2 rows before, so this
    // also shows that the second export replaced it.
    EXPECT_EQ(sheet->GetRowCount(), 2502);
    // These rows lie on both sides of the page borders at 1000 and 2000, plus the end of the last
    // page of 500. A lost or repeated record at a border would shift the numbers.
    for (int32_t row : {1, 1000, 1001, 2000, 2001, 2500}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(sheet->GetCellText(18, row), std::to_string(row));
        EXPECT_EQ(sheet->GetCellText(7, row), "");
        EXPECT_EQ(sheet->GetCellText(36, row), "");
    }
    // The bonus moves from row 1 to row 2501, directly after the last split row.
    EXPECT_EQ(sheet->GetCellText(7, 2501), "36000");
    EXPECT_EQ(sheet->GetCellText(35, 2501), "3390");
}

// The refusals are met in the order of the checks: file name, template, data, persons. Each step
// supplies what the one before lacked, so the order of the blocks can't be changed.
TEST_F(TaxCalcExportTest, RefusalsLeaveNoWorkbook) {
    EXPECT_FALSE(calc->ExportItems(nullptr, "", nullptr, ""));
    EXPECT_EQ(Error(), "未指定保存的文件名。");

    EXPECT_FALSE(calc->ExportItems(nullptr, Out(), nullptr, ""));
    EXPECT_EQ(Error(), "模板文件【" + (Folder() / "Misc/Template" / CalcExportTemplate).string() +
                           "】不存在，请联系服务提供商。");

    InstallTemplate();
    EXPECT_FALSE(calc->ExportItems(nullptr, Out(), nullptr, ""));
    EXPECT_EQ(Error(), "本月无可导出数据。");

    // A result whose person the company no longer has stops the export before saving.
    items.Env.Exec(
        "INSERT INTO Ulv_YKYJ_QNJMXJSB (KJYWRID, NSRID, SDYF, SDXM) VALUES "
        "(7, 'GONE', '201903', '0103')");
    // The item row is added beside its result, which leaves the missing person as the reason for
    // the refusal.
    items.Env.Exec(
        "INSERT INTO Ulv_YKYJ_QNJMXB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ) VALUES "
        "(7, 'GONE', '201903', '0103', 'a', 'a')");
    EXPECT_FALSE(calc->ExportItems(nullptr, Out(), nullptr, ""));
    // The user's message is general; the ID of the person concerned appears only in the log.
    EXPECT_EQ(Error(), "导出文件失败，明细数据中查询不到对应的人员信息。");
    EXPECT_TRUE(items.Env.Logged("纳税人ID【GONE】无对应的人员信息。"));
    // Checked once at the end, this covers all the refused exports above, since they share the
    // same target path apart from the one without a name.
    EXPECT_FALSE(fs::exists(Out()));
}

}  // namespace
}  // namespace withholdcore
