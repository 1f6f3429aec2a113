// The tax-deferred pension schedule's workbooks: the import with its report (grouping by person,
// at most five policies, replaced policies, persons without a deduction, the checks of each
// person) and the export into the shipped template, over the real Excel service.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "OverlongWorkbook.h"
#include "PensionTestEnv.h"
#include "excel/ExcelService.h"
#include "excel/IExcelService.h"
#include "framework/f_FileText.h"
#include "buildpaths/BuildPaths.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXImportRow.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"
#include "workbook/Writer.h"

namespace withholdcore {
namespace {

namespace fs = std::filesystem;
using testenv::DescribePension;
using Strings = std::vector<std::string>;
using TRow = std::vector<std::string>;

// The certificate numbers of the environment's persons P1 to P3. They have to stay equal to the
// environment's, since the export test reads Id1 back from P1's row and the reports quote them.
constexpr const char* Id1 = "110101198501010011";
constexpr const char* Id2 = "110101198501010012";
constexpr const char* Id3 = "110101198501010013";
constexpr const char* ExportTemplate = "Misc/Template/税延养老保险扣除情况明细表_导出模板.xls";
// The order here fixes the column order of Row() below, and the import compares the heading texts
// exactly: a trailing blank is enough to have the workbook refused.
const TRow Headings = {"工号",
                       "姓名",
                       "*证照类型",
                       "*证照号码",
                       "*税延养老账号编号",
                       "*申报扣除月份起",
                       "*申报扣除月份止",
                       "*报税校验码",
                       "*年度保费",
                       "*月度保费",
                       "*本期扣除金额"};

class PensionWorkbookTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The templates are copied from the built install tree into the client's own folder, where
        // the manager looks for them. Tests may therefore change or delete a template without
        // touching the built one.
        const fs::path built = buildpaths::BuildPath("install") / "AppModules/UlvKHD";
        const fs::path client = E.Env.Platform().SubApps.front().RootPath;
        for (const char* file : {"Help/zy/税延养老保险附表导入.xls", ExportTemplate}) {
            fs::create_directories((client / file).parent_path());
            fs::copy_file(built / file, client / file, fs::copy_options::overwrite_existing);
        }
        Folder = client;
        // Registers the real Excel service under its interface id, so the manager's import and
        // export work on actual workbook files.
        E.Env.Factory().ClassList()->AddClass(svclib::IExcelService::IID.ToString(),
                                              &svclib::ExcelServiceClass);
        auto agent = framework::GetGlobalVars()->GetKjywrInfo();
        // The export writes this name and number into the head of the sheet, where the export test
        // looks for them.
        agent->SetKJYWRMC("某某科技有限公司");
        agent->SetKJYWRBM("91110000MA0000000X");
    }

    // Writes every cell as text, amounts included. Headings take the first row, so the first data
    // row is the one reports call row 2. An empty TRow writes no cell and leaves a blank row. The
    // file number goes up with each call, so several workbooks can exist within one test.
    std::string Workbook(const std::vector<TRow>& rows, const TRow& headings = Headings) {
        const fs::path file = Folder / ("import" + std::to_string(++Files) + ".xlsx");
        workbook::WorkbookWriter book(file);
        const size_t sheet = book.AddSheet();
        for (uint32_t c = 0; c < headings.size(); ++c) book.WriteText(sheet, 0, c, headings[c]);
        for (uint32_t r = 0; r < rows.size(); ++r)
            for (uint32_t c = 0; c < rows[r].size(); ++c)
                book.WriteText(sheet, r + 1, c, rows[r][c]);
        book.Close();
        return file.string();
    }

    // A policy row of the person: 4800.00 a year, 400.00 a month.
    static TRow Row(const char* name, const char* zzhm, const char* account, const char* bqkcje,
                    const char* code = "1234") {
        // The first column, the staff number, stays empty. The values follow the order of
        // Headings, so a column added there needs its value here as well.
        return {"",       name, "居民身份证", zzhm,  account, "201901",
                "201912", code, "4800",       "400", bqkcje};
    }

    // The report of the last import, read back and deleted.
    std::string Report() {
        // A finished import sets code 2 and puts the path of its report file, not a message, into
        // the error text. The file is GBK and is converted before comparing. It is deleted after
        // reading, so this can be called just once per import.
        auto error = E.Pension->GetLastError();
        EXPECT_EQ(error->GetErrorCode(), 2) << error->GetErrorMsg();
        const std::string path = error->GetErrorMsg();
        const std::string text = rtl::FromGbk(framework::LoadStringFromFile(path));
        fs::remove(path);
        return text;
    }

    rtl::Ref<svclib::IExcelSheet> Sheet(const std::string& file) {
        auto excel = rtl::Query<svclib::IExcelService>(svclib::ExcelServiceClass.Create());
        EXPECT_TRUE(excel->Open(file)) << excel->GetLastError();
        return excel->GetWorkbook()->GetSheet(0);
    }

    std::string Error() { return E.Pension->GetLastError()->GetErrorMsg(); }

    testenv::TPensionEnv E;
    fs::path Folder;
    int Files = 0;
};

TEST_F(PensionWorkbookTest, ImportGroupsByPersonWithAtMostFivePolicies) {
    // The deductions are chosen to match what survives of the rows: P1 keeps 100 + 200 = 300, P2
    // keeps five times 100 = 500. With other sums the summaries would be refused as a whole.
    E.StoreIncome(E.Wage, "P1", "0101", "30000", "300");
    E.StoreIncome(E.Wage, "P2", "0101", "30000", "500");
    const std::string file = Workbook({
        Row("人员P1", Id1, "A1", "50"),
        Row("人员P1", Id1, "A1", "100"),  // the same account and code: replaces row 2
        Row("人员P1", Id1, "A2", "200"),
        Row("人员P2", Id2, "B1", "100"),
        Row("人员P2", Id2, "B2", "100"),
        Row("人员P2", Id2, "B3", "100"),
        Row("人员P2", Id2, "B4", "100"),
        Row("人员P2", Id2, "B5", "100"),
        Row("人员P2", Id2, "B6", "100"),  // the sixth
        Row("人员P2", Id2, "", "100"),    // checked on its own after the person's refused row
        {},                               // blank: skipped, but read
        Row("人员P3", Id3, "C1", "100"),  // abnormal
        Row("人员P1", Id1, "A3", " 12.5"),
        Row("人员P9", "110101198501010099", "D1", "100"),
    });
    rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItems> result;
    ASSERT_EQ(E.Pension->ImportObjectsFromFile(file, result, nullptr), 0) << Error();
    ASSERT_TRUE(result);
    // Summaries come in the order in which their persons first appear in the workbook. P1's first
    // policy is 100.00, the value of row 3, which shows that the replacement took the place of row
    // 2.
    EXPECT_EQ(DescribePension(*result),
              (Strings{"P1 201903 300.00 30000.00 [100.00 200.00]",
                       "P2 201903 500.00 30000.00 [100.00 100.00 100.00 100.00 100.00]"}));
    auto row = result->GetSummaryItem(0)->GetSYYLBXItems()->GetSYYLBXItem(0);
    // The workbook has no column for the tax month; it comes from the environment's income month.
    EXPECT_EQ(row->GetSDYF(), "201903");
    EXPECT_EQ(row->GetSBKCYF_Q(), "201901");
    EXPECT_EQ(row->GetSBKCYF_Z(), "201912");
    EXPECT_EQ(row->GetNDBF(), rtl::Currency::FromInt(4800));
    // Nothing is stored by the import.
    EXPECT_TRUE(E.StoredPolicies().empty());

    // Fourteen rows are read, the blank one included. Eight count as correct, though just seven
    // policies result: rows 2 to 4 of P1, where the replaced row 2 still counts, and rows 5 to 9
    // of P2.
    const std::string report = Report();
    const std::string rule = "===================================================";
    EXPECT_EQ(report.find(rule + "\r\n共读取[14]条信息，其中[8]条信息正确，可以导入。\r\n" + rule +
                          "\r\n" + rule + "\r\n导入信息\r\n" + rule + "\r\n"),
              0u)
        << report;
    // The row numbers are those of the sheet, with the headings as row 1. Row 14 fails because of
    // the blank before 12.5: the amount is not trimmed before it is checked as a number.
    for (const std::string& part : {
             std::string("\r\n行:10  【人员P2:110101198501010012】对应的纳税人税延养老保险附表最多"
                         "允许添加5条保单明细，请检查。\r\n"),
             std::string("\r\n行:11 \r\n【人员P2:110101198501010012】【税延养老账号编号】为空，"
                         "无法导入。\r\n\r\n"),
             std::string("\r\n行:13 \r\n【人员P3:110101198501010013】为【非正常】状态，无法导入"
                         "\r\n\r\n"),
             std::string("\r\n行:14 \r\n【人员P1:110101198501010011】本期扣除金额必须是数字。"
                         "\r\n\r\n"),
             std::string("\r\n行:15 \r\n【人员P9:110101198501010099】在系统中不存在，无法导入"),
         })
        EXPECT_NE(report.find(part), std::string::npos) << part << report;
    // The blank row is part of the count of fourteen but gets no line of its own.
    EXPECT_EQ(report.find("行:12"), std::string::npos);
}

TEST_F(PensionWorkbookTest, ImportRejectsPersonsWithoutDeductionAndFailingSummaries) {
    E.StoreIncome(E.Wage, "P2", "0101", "30000", "500");
    const std::string file = Workbook({
        Row("人员P1", Id1, "A1", "100"),  // no deduction on the income rows
        Row("人员P1", Id1, "A2", "100"),  // refused on its own
        Row("人员P2", Id2, "B1", "200"), Row("人员P2", Id2, "B2", "200"),  // 400.00 of 500.00
    });
    // The reference starts out null; the import creates the list and hands it back even when no
    // person passes.
    rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItems> result;
    ASSERT_EQ(E.Pension->ImportObjectsFromFile(file, result, nullptr), 0) << Error();
    EXPECT_EQ(result->GetCount(), 0);
    const std::string report = Report();
    // The count of correct rows is settled after the checks of each person: P2's two rows are fine
    // by themselves, but their summary fails, so they are not counted.
    EXPECT_NE(report.find("共读取[4]条信息，其中[0]条信息正确，可以导入。"), std::string::npos)
        << report;
    for (const char* row : {"2", "3"})
        EXPECT_NE(report.find(std::string("\r\n行:") + row +
                              " 【人员P1:110101198501010011】对应的纳税人未填写税延养老保险费，"
                              "无需填写税延养老保险附表，请检查。\r\n"),
                  std::string::npos)
            << row << report;
    // The message has no row number, because it concerns the person's sum, 200 + 200 against 500,
    // and not a single row.
    EXPECT_NE(report.find("\r\n【人员P2:110101198501010012】本期扣除金额之和与总税延养老保险费不"
                          "一致，请检查。\r\n"),
              std::string::npos)
        << report;
}

TEST_F(PensionWorkbookTest, ImportKeepsASummaryOverTheCapWithItsMessage) {
    // P1 deducts 500.00, above the 400.00 that the report names as the cap. P2's two rows add up
    // to exactly 200, so the sum check cannot be what refuses them.
    E.StoreIncome(E.Wage, "P1", "0101", "8000", "500");
    E.StoreIncome(E.Wage, "P2", "0101", "30000", "200");
    const std::string file = Workbook({
        Row("人员P1", Id1, "A1", "500"), Row("人员P2", Id2, "B1", "100", "7777"),
        Row("人员P2", Id2, "b1", "100", "7777"),  // the same in other letters
    });
    rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItems> result = E.Pension->NewSYYLBXSummaryItems();
    // The list handed in already holds an empty summary. The expected result shows P1 alone, so an
    // import does not add to what the caller's list held before.
    result->Add(rtl::Query<rtl::IInterface>(E.Pension->NewSYYLBXSummaryItem()));
    ASSERT_EQ(E.Pension->ImportObjectsFromFile(file, result, nullptr), 0) << Error();
    EXPECT_EQ(DescribePension(*result), Strings{"P1 201903 500.00 8000.00 [500.00]"});
    const std::string report = Report();
    EXPECT_NE(report.find("共读取[3]条信息，其中[1]条信息正确，可以导入。"), std::string::npos)
        << report;
    // Going over the cap is a warning: the summary stays in the result and its row counts as
    // correct. This text has a full-width colon after the name, unlike the others, and the
    // comparison is exact.
    EXPECT_NE(report.find("\r\n【人员P1：110101198501010011】本月税延养老保险扣除上限为400.00，"
                          "您填写的值已超上限，请注意。\r\n"),
              std::string::npos)
        << report;
    // Replacing an earlier row compares accounts by exact letters, so "B1" and "b1" both stay. The
    // later check for duplicates ignores case and refuses the person, quoting the second spelling.
    EXPECT_NE(report.find("\r\n【人员P2:110101198501010012】税延养老账户编号/报税校验码【b1,7777】"
                          "已重复，请合并后导入。\r\n"),
              std::string::npos)
        << report;
}

TEST_F(PensionWorkbookTest, ImportRefusesMissingFilesAndOtherSheets) {
    rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItems> result;
    const std::string missing = (Folder / "none.xlsx").string();
    EXPECT_EQ(E.Pension->ImportObjectsFromFile(missing, result, nullptr), -1);
    EXPECT_EQ(Error(), "您选择的导入文件[" + missing + "]不存在！");
    // Even a refused import leaves the caller with a list instead of a null reference.
    ASSERT_TRUE(result);

    TRow blankAfter = Headings;
    blankAfter[0] = "工号 ";
    EXPECT_EQ(E.Pension->ImportObjectsFromFile(Workbook({}, blankAfter), result, nullptr), -1);
    EXPECT_EQ(Error(), "您选择的文件非系统模板，请下载系统导入模板进行收入信息填写。");

    // The name says workbook but the content does not, so the failure comes from opening the file
    // and not from the check for existence.
    const fs::path damaged = Folder / "damaged.xlsx";
    framework::SaveStringToFile("not a workbook", damaged.string());
    EXPECT_EQ(E.Pension->ImportObjectsFromFile(damaged.string(), result, nullptr), -1);
    EXPECT_EQ(Error(), "读取导入文件出错。");

    // Rows past the limit are refused before they are read: read whole, they would pass the
    // service's cell bound.
    EXPECT_EQ(E.Pension->ImportObjectsFromFile(
                  testenv::OverlongWorkbook(Folder / "long.xlsx", details::SYYLBXImportHeadings),
                  result, nullptr),
              -1);
    EXPECT_EQ(Error(), "导入文件超过[100000]行，请分批导入。");
    // As long as a sheet can be: refused in little memory, nothing taken.
    const std::string million =
        testenv::MillionRowWorkbook(Folder / "million.xlsx", details::SYYLBXImportHeadings);
    EXPECT_EQ(testenv::ImportInLittleMemory([&] {
                  return E.Pension->ImportObjectsFromFile(million, result, nullptr);
              }),
              -1);
    EXPECT_EQ(Error(), "导入文件超过[100000]行，请分批导入。");
    EXPECT_EQ(result->GetCount(), 0);

    // The shipped import workbook is the template.
    const std::string shipped = (Folder / "Help/zy/税延养老保险附表导入.xls").string();
    // An import without data rows is a success with zero counts, and it also ties the shipped
    // workbook's headings to those the import expects.
    EXPECT_EQ(E.Pension->ImportObjectsFromFile(shipped, result, nullptr), 0) << Error();
    EXPECT_NE(Report().find("共读取[0]条信息，其中[0]条信息正确，可以导入。"), std::string::npos);
}

TEST_F(PensionWorkbookTest, ExportFillsTheTemplateAndInsertsRowsBeyondNineteen) {
    const std::string footer = "谨声明：";
    struct Case {
        int Rows;
        int FooterRow;
    };
    // The template has room for 19 rows, at row indexes 7 to 25, with the footer at 26. With 25
    // rows, six are inserted and the footer moves to 7 + 25 = 32. With one row the unused lines
    // stay, so the footer remains at 26.
    for (const Case c : {Case{19, 26}, Case{25, 32}, Case{1, 26}}) {
        auto rows = E.Pension->NewSYYLBXItems();
        for (int i = 1; i <= c.Rows; ++i) {
            auto row = E.Pension->NewSYYLBXItem();
            row->SetNsrItem(details::CompanyPerson("P1"));
            row->SetSYYLZHBH("ACC" + std::to_string(i));
            row->SetSBKCYF_Q("201901");
            // The leading zeros would be lost if the check code were written as a number; the cell
            // has to read "0012" again below.
            row->SetBSJYM("0012");
            row->SetNDBF(rtl::Currency::FromInt(4800));
            row->SetYDBF(rtl::Currency::Parse("400.5"));
            // The amount equals the row's number, so a row written twice, left out or put in the
            // wrong place shows up in the last column.
            row->SetBQKCJE(rtl::Currency::FromInt(i));
            rows->Add(rtl::Query<rtl::IInterface>(row));
        }
        const std::string path = (Folder / ("export" + std::to_string(c.Rows) + ".xlsx")).string();
        // A file already at the target path must be replaced by the export and not make it fail.
        framework::SaveStringToFile("an older file", path);
        ASSERT_EQ(E.Pension->ExportObjects(path, rows.Get(), nullptr), 0) << Error();
        // A finished export reports code 1 with a message, whereas a finished import reports code
        // 2 with a path.
        EXPECT_EQ(E.Pension->GetLastError()->GetErrorCode(), 1);
        EXPECT_EQ(Error(), "导出成功！");
        auto sheet = Sheet(path);
        // The period is derived from the income month: 201903 becomes the first to the last day of
        // March.
        EXPECT_EQ(sheet->GetCellText(0, 1), "税款所属期：2019年03月01日至2019年03月31日");
        EXPECT_EQ(sheet->GetCellText(3, 4), "某某科技有限公司");
        EXPECT_EQ(sheet->GetCellText(7, 4), "91110000MA0000000X");
        for (int i = 1; i <= c.Rows; ++i) {
            const int r = 6 + i;
            EXPECT_EQ(sheet->GetCellText(0, r), std::to_string(i));
            EXPECT_EQ(sheet->GetCellText(1, r), "人员P1");
            EXPECT_EQ(sheet->GetCellText(2, r), "居民身份证");
            EXPECT_EQ(sheet->GetCellText(3, r), Id1);
            EXPECT_EQ(sheet->GetCellText(4, r), "ACC" + std::to_string(i));
            EXPECT_EQ(sheet->GetCellText(5, r), "2019年01月");
            EXPECT_EQ(sheet->GetCellText(6, r), "0012");
            // Amounts are read back as numbers, so this compares the value and not its formatting
            // in the template.
            EXPECT_DOUBLE_EQ(sheet->GetAsFloat(7, r), 4800);
            EXPECT_DOUBLE_EQ(sheet->GetAsFloat(8, r), 400.5);
            EXPECT_DOUBLE_EQ(sheet->GetAsFloat(9, r), i);
        }
        // Searching backwards from position 0 tests for a prefix, so the rest of the footer's text
        // does not matter.
        EXPECT_EQ(sheet->GetCellText(0, c.FooterRow).rfind(footer, 0), 0u) << c.Rows;
    }
}

TEST_F(PensionWorkbookTest, ExportRefusals) {
    const std::string path = (Folder / "refused.xlsx").string();
    EXPECT_EQ(E.Pension->ExportObjects(path, nullptr, nullptr), -1);
    EXPECT_EQ(Error(), "没有可导出信息。");
    auto rows = E.Pension->NewSYYLBXItems();
    EXPECT_EQ(E.Pension->ExportObjects(path, rows.Get(), nullptr), -1);
    EXPECT_EQ(Error(), "没有可导出信息。");

    // An item with no values is enough to get past the check for an empty list and reach the file
    // handling.
    rows->Add(rtl::Query<rtl::IInterface>(E.Pension->NewSYYLBXItem()));
    // A target that cannot be written: -1 with the reason.
    const std::string folder = (Folder / "no-such-folder" / "x.xlsx").string();
    EXPECT_EQ(E.Pension->ExportObjects(folder, rows.Get(), nullptr), -1);
    // Just the beginning is compared, because the reason that follows comes from the failed write.
    EXPECT_EQ(Error().rfind("写文件失败，失败原因：", 0), 0u) << Error();

    const fs::path templatePath = Folder / ExportTemplate;
    // Removes the copy made by SetUp, which the next test puts back in its own environment.
    fs::remove(templatePath);
    EXPECT_EQ(E.Pension->ExportObjects(path, rows.Get(), nullptr), -1);
    EXPECT_EQ(Error(), "出错：在[" + templatePath.string() + "]路径下未找到导出模板。");
    // None of the three refused calls with this path left a file behind, not even an empty one.
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace withholdcore
