// The reduction schedule's workbooks: the import with its report, the template with its
// reference sheet, and the export, over the shipped workbooks and the real Excel service.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "OverlongWorkbook.h"
#include "ReductionTestEnv.h"
#include "excel/ExcelService.h"
#include "excel/IExcelService.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_FileText.h"
#include "buildpaths/BuildPaths.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXImportRow.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"
#include "workbook/Writer.h"

namespace withholdcore {
namespace {

namespace fs = std::filesystem;
using testenv::Describe;
using Strings = std::vector<std::string>;
using TRow = std::vector<std::string>;

// Drives one reduction manager, E.Reduction, through its workbook calls and checks the returned
// summaries, the last error and the cells of the written files. SetUp puts the shipped workbooks
// under the test platform's client root and registers the Excel service before a test runs. The
// import tests that expect summaries store income, call Init for the month, build a file with
// Workbook and Row, and import it. An import that refuses rows still returns 0; the last error
// then carries the path of a report, which Report reads and deletes. The export tests build
// summaries in memory and open the written file again with Sheet.
constexpr const char* Id1 = "110101198501010011";
constexpr const char* Id2 = "110101198501010012";

class ReductionWorkbookTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path built = buildpaths::BuildPath("install") / "AppModules/UlvKHD";
        const fs::path client = E.Env.Platform().SubApps.front().RootPath;
        // Each file keeps its relative path under the client root. Overwriting matters because
        // copy_file would otherwise fail on a copy that is already there.
        for (const char* file : {"Help/zy/减免事项导入.xls", "Misc/Template/减免信息导出.xls"}) {
            fs::create_directories((client / file).parent_path());
            fs::copy_file(built / file, client / file, fs::copy_options::overwrite_existing);
        }
        // Work files go into the client root itself, so a test can also reach the copied templates
        // through Folder, as the last test does to delete one.
        Folder = client;
        E.Env.Factory().ClassList()->AddClass(svclib::IExcelService::IID.ToString(),
                                              &svclib::ExcelServiceClass);
        // The export test expects this name and code in the header cells of the written sheet, so
        // the two places must change together.
        auto agent = framework::GetGlobalVars()->GetKjywrInfo();
        agent->SetKJYWRMC("某某科技有限公司");
        agent->SetKJYWRBM("91110000MA0000000X");
    }

    // An import workbook: the given headings (the template's by default) and rows.
    std::string Workbook(const std::vector<TRow>& rows,
                         TRow headings = {"姓名", "*证照类型", "*证照号码", "*所得项目",
                                          "*减免方式", "*减免事项", "*减免性质", "*减免税额"}) {
        // The counter gives each workbook of a test its own name, import1.xlsx, then import2.xlsx,
        // so a second import does not reuse the first file.
        const fs::path file = Folder / ("import" + std::to_string(++Files) + ".xlsx");
        workbook::WorkbookWriter book(file);
        const size_t sheet = book.AddSheet();
        for (uint32_t c = 0; c < headings.size(); ++c) book.WriteText(sheet, 0, c, headings[c]);
        // Headings take row 0, so rows[0] lands in the sheet row that the report calls 2: the
        // report's number is the vector index plus 2. An empty TRow writes no cell but still uses
        // up its row number.
        for (uint32_t r = 0; r < rows.size(); ++r)
            for (uint32_t c = 0; c < rows[r].size(); ++c)
                book.WriteText(sheet, r + 1, c, rows[r][c]);
        book.Close();
        return file.string();
    }

    // The income item comes last among the parameters so that it can have a default, but it is the
    // fourth column of the sheet. The certificate type is fixed.
    static TRow Row(const char* name, const char* zzhm, const char* manner, const char* jmsx,
                    const char* jmxz, const char* jmje, const char* sdxm = "正常工资薪金") {
        return {name, "居民身份证", zzhm, sdxm, manner, jmsx, jmxz, jmje};
    }

    // The report of the last import, read back and deleted.
    std::string Report() {
        // Error code 2 marks a message that is the path of the report and not a text to show. Call
        // this before anything else that may replace the manager's last error.
        auto error = E.Reduction->GetLastError();
        EXPECT_EQ(error->GetErrorCode(), 2) << error->GetErrorMsg();
        const std::string path = error->GetErrorMsg();
        // The report is stored in GBK and has to be converted before it can be compared with the
        // literals of the tests.
        const std::string text = rtl::FromGbk(framework::LoadStringFromFile(path));
        fs::remove(path);
        return text;
    }

    // The index counts from 0. On the sheet returned, GetCellText takes the column before the row,
    // the reverse of the order WriteText uses in Workbook.
    rtl::Ref<svclib::IExcelSheet> Sheet(const std::string& file, int32_t index) {
        auto excel = rtl::Query<svclib::IExcelService>(svclib::ExcelServiceClass.Create());
        EXPECT_TRUE(excel->Open(file)) << excel->GetLastError();
        return excel->GetWorkbook()->GetSheet(index);
    }

    std::string Error() { return E.Reduction->GetLastError()->GetErrorMsg(); }

    testenv::TReductionEnv E;
    fs::path Folder;
    int Files = 0;
};

TEST_F(ReductionWorkbookTest, ImportGroupsTheValidRowsAndReportsTheOthers) {
    // The last two amounts are the reduction and the exempt income. P1 therefore has 100 to break
    // down by reduction items and nothing for an exempt row to belong to.
    E.StoreIncome(E.Wage, "P1", "0101", "100", "0");
    E.StoreIncome(E.Wage, "P2", "0101", "10", "0");
    ASSERT_EQ(E.Reduction->Init("201903"), 0);
    // Items and natures are given by name in some rows and by code in others, and both must
    // resolve to the same thing: 性质一 in row 2 and X1 in row 4 count as one nature, hence the
    // duplicate. The accepted rows are 2 and 3, where 40.004 becomes 40.00 and 60 + 40 meets the
    // income's 100.
    const std::string file = Workbook({
        Row("人员P1", Id1, "减免税额", "残疾减征", "性质一", "60"),
        Row("人员P1", Id1, "减免税额", "A01", "X3", "40.004"),
        Row("人员P1", Id1, "减免税额", "残疾减征", "X1", "1"),   // the same as row 2
        Row("人员P2", Id2, "减免税额", "A01", "X1", "10"),       // not registered
        {},                                                      // blank: skipped
        Row("人员P1", Id1, "免税收入", "烈属减征", "性质五", "5"),  // no exempt income
        Row("人员P1", Id1, "减免税额", "残疾减征", "性质一", "abc"),
    });
    rtl::Ref<IUlv_YKYJ_JMSummarys> result;
    // Four rows are refused, yet the call returns 0: refused rows are told through the report, not
    // through the return value.
    ASSERT_EQ(E.Reduction->ImportJMFromFile(file, result, nullptr), 0) << Error();
    ASSERT_TRUE(result);
    EXPECT_EQ(Describe(*result), (Strings{"P1 0101 0 100.00 [60.00 40.00]"}));
    // The tag ties an accepted item to its row in the workbook; the second item came from row 3.
    EXPECT_EQ(result->GetSummaryItem(0)->GetJMItems()->GetJMItem(1)->GetTag(), "RowId=3;");
    // The manager's own list is untouched and nothing is stored.
    EXPECT_EQ(Describe(*E.Reduction->GetJSSummarys()),
              (Strings{"P1 0101 0 100.00 []", "P2 0101 0 10.00 []"}));
    EXPECT_TRUE(E.StoredDetails().empty());

    const std::string report = Report();
    const std::string rule = "===================================================";
    // Finding the text at position 0 proves that the report starts with it. Six rows are counted
    // out of seven because the blank one is left out.
    EXPECT_EQ(report.find(rule + "\r\n减免事项附表 导入信息\r\n" + rule + "\r\n\r\n" + rule +
                          "\r\n共读取[6]条信息，其中[2]条信息正确，可以导入。\r\n" + rule +
                          "\r\n\r\n错误信息如下："),
              0u)
        << report;
    // Each line is searched for with its line breaks on both sides, so it must stand alone and
    // complete. The order of the lines in the report is not checked.
    for (const char* line : {
             "行:5 【人员P2：110101198501010012】未完成登记，无法导入",
             "行:8 【减免税额】必须是数字。",
             "行:4 在行2和行4中填写了相同的减免事项，请合并后导入。",
             "行:7 姓名【人员P1】证照类型【居民身份证】证照号码【110101198501010011】对应的纳税人未"
             "填写减免税额和免税收入，无需填写减免事项附表，请检查。",
         })
        EXPECT_NE(report.find(std::string("\r\n") + line + "\r\n"), std::string::npos) << line;
}

TEST_F(ReductionWorkbookTest, ImportRefusesADifferentTotal) {
    E.StoreIncome(E.Wage, "P1", "0101", "100", "0");
    ASSERT_EQ(E.Reduction->Init("201903"), 0);
    // Both rows name a known item and nature, but 60 + 30 = 90 differs from the stored 100. The
    // total is checked for the whole summary, so both rows fall together and the report counts 0
    // correct ones.
    const std::string file = Workbook({Row("人员P1", Id1, "减免税额", "A01", "X1", "60"),
                                       Row("人员P1", Id1, "减免税额", "A01", "X3", "30")});
    rtl::Ref<IUlv_YKYJ_JMSummarys> result;
    ASSERT_EQ(E.Reduction->ImportJMFromFile(file, result, nullptr), 0) << Error();
    // The list is still created when nothing was accepted; it is empty, not null.
    EXPECT_EQ(result->GetCount(), 0);
    const std::string report = Report();
    EXPECT_NE(report.find("共读取[2]条信息，其中[0]条信息正确，可以导入。"), std::string::npos);
    EXPECT_NE(report.find("\r\n【人员P1:110101198501010011】明细减免事项的汇总减免税额与总减免税额"
                          "不一致，请检查。[行:2,3]\r\n"),
              std::string::npos)
        << report;
}

TEST_F(ReductionWorkbookTest, ImportOfAtMostFiveRowsPerSummary) {
    // An item with six natures.
    std::string natures;
    // Builds the natures N1 to N6 as JSON objects, with a comma before each one but the first.
    for (int i = 1; i <= 6; ++i)
        natures += std::string(i > 1 ? ", " : "") + "{\"jmxzdm\": \"N" + std::to_string(i) +
                   "\", \"jmxzmc\": \"性质N" + std::to_string(i) + "\"}";
    // Replaces the stored wage item list by the single item B01, so that six rows can differ in
    // their nature and are not refused as duplicates.
    E.Env.Exec("UPDATE PZB_NEW SET GZXX = '{\"jmxxLb\": [{\"jmsxdm\": \"B01\", \"jmsxmc\": "
               "\"多性质\", \"jmlx\": \"1\", \"sdxmdm\": \"0100\", \"jmxzLb\": [" +
               natures + "]}]}' WHERE LXID = 'jmxxyhGz'");
    E.StoreIncome(E.Wage, "P1", "0101", "50", "0");
    ASSERT_EQ(E.Reduction->Init("201903"), 0);
    struct Case {
        int Rows;
        const char* Accepted;
    };
    // Five rows of 10 make exactly the 50 of the income. With six rows the whole summary is
    // dropped, not just the sixth row; an empty Accepted stands for no summary at all.
    for (const Case& c : {Case{5, "P1 0101 0 50.00 [10.00 10.00 10.00 10.00 10.00]"},
                          Case{6, ""}}) {
        std::vector<TRow> rows;
        for (int i = 1; i <= c.Rows; ++i) {
            const std::string nature = "N" + std::to_string(i);
            rows.push_back(Row("人员P1", Id1, "减免税额", "B01", nature.c_str(), "10"));
        }
        rtl::Ref<IUlv_YKYJ_JMSummarys> result;
        ASSERT_EQ(E.Reduction->ImportJMFromFile(Workbook(rows), result, nullptr), 0) << Error();
        EXPECT_EQ(Describe(*result), *c.Accepted ? Strings{c.Accepted} : Strings{});
        // Read in both cases, since five accepted rows leave a report too, and reading it also
        // deletes the file before the next import.
        const std::string report = Report();
        if (c.Rows == 6) {
            EXPECT_NE(report.find("【人员P1:110101198501010011】共填写了【6】条减免事项"
                                  "[行:2,3,4,5,6,7]，系统最多支持添加5条，请修改"),
                      std::string::npos)
                << report;
        }
    }
}

// No income is stored and Init is not called: these files are refused before their rows could be
// matched with anything.
TEST_F(ReductionWorkbookTest, ImportRefusesFilesItCannotUse) {
    rtl::Ref<IUlv_YKYJ_JMSummarys> result;
    const std::string missing = (Folder / "none.xlsx").string();
    EXPECT_EQ(E.Reduction->ImportJMFromFile(missing, result, nullptr), -1);
    EXPECT_EQ(Error(), "您选择的导入文件[" + missing + "]不存在！");
    // A heading with a trailing blank is not the template's.
    const std::string other = Workbook({}, {"姓名 ", "*证照类型", "*证照号码", "*所得项目",
                                            "*减免方式", "*减免事项", "*减免性质", "*减免税额"});
    EXPECT_EQ(E.Reduction->ImportJMFromFile(other, result, nullptr), -1);
    EXPECT_EQ(Error(), "您选择的文件非系统模板，请下载系统导入模板进行减免事项填写。");
    const std::string broken = (Folder / "broken.xlsx").string();
    // The content starts with the zip signature that an .xlsx file has, but no archive follows.
    // The blank after \x04 also ends the escape, which would otherwise take in a following hex
    // digit. Only the code and a non-empty message are checked, not the wording.
    framework::SaveStringToFile("PK\x03\x04 not a workbook", broken);
    EXPECT_EQ(E.Reduction->ImportJMFromFile(broken, result, nullptr), -1);
    EXPECT_EQ(E.Reduction->GetLastError()->GetErrorCode(), 1);
    EXPECT_FALSE(Error().empty());

    // Rows past the limit are refused before they are read: read whole, they would pass the
    // service's cell bound.
    EXPECT_EQ(E.Reduction->ImportJMFromFile(
                  testenv::OverlongWorkbook(Folder / "long.xlsx", details::JMImportHeadings),
                  result, nullptr),
              -1);
    EXPECT_EQ(Error(), "导入文件超过[100000]行，请分批导入。");
    // As long as a sheet can be: refused in little memory, nothing taken.
    const std::string million =
        testenv::MillionRowWorkbook(Folder / "million.xlsx", details::JMImportHeadings);
    // The callable passes on the import's own result, so the -1 expected here is the refusal
    // itself.
    EXPECT_EQ(testenv::ImportInLittleMemory([&] {
                  return E.Reduction->ImportJMFromFile(million, result, nullptr);
              }),
              -1);
    EXPECT_EQ(Error(), "导入文件超过[100000]行，请分批导入。");
}

TEST_F(ReductionWorkbookTest, ImportStopsWhenTheUserCancels) {
    E.StoreIncome(E.Wage, "P1", "0101", "100", "0");
    ASSERT_EQ(E.Reduction->Init("201903"), 0);
    // Cancelled once the walk reaches the second data row.
    class TCancellingView : public framework::TDefaultProgressView {
    public:
        void SetPosition(int32_t pos) override { FPos = pos; }
        bool GetCancelled() override { return FPos >= 2; }

    private:
        int32_t FPos = 0;
    };
    auto view = rtl::MakeRef<TCancellingView>();
    rtl::Ref<IUlv_YKYJ_JMSummarys> result;
    // The rows are valid and make up the full 100, so the empty result below can only come from
    // the cancellation.
    const std::string file = Workbook({Row("人员P1", Id1, "减免税额", "残疾减征", "性质一", "60"),
                                       Row("人员P1", Id1, "减免税额", "A01", "X3", "40")});
    // Unlike refused rows, a cancellation makes the call fail, and with code 1 the message is the
    // text itself and not a report path. The row already read is not handed out.
    EXPECT_EQ(E.Reduction->ImportJMFromFile(file, result, view.Get()), -1);
    EXPECT_EQ(E.Reduction->GetLastError()->GetErrorCode(), 1);
    EXPECT_EQ(Error(), "用户取消操作。");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetCount(), 0);
}

// The template goes to the name chosen, also a ".xls" one (the save dialog's filter), and
// leaves no second workbook beside it.
TEST_F(ReductionWorkbookTest, TemplateListsTheNaturesOfTheTemplateItems) {
    for (const char* name : {"template.xlsx", "减免事项附表.xls"}) {
        SCOPED_TRACE(name);
        const fs::path path = Folder / "chosen" / name;
        // The file gets a folder of its own, so the listing below shows whatever the export wrote.
        // The folder is removed at the end of each round, which lets the second name start empty.
        fs::create_directories(path.parent_path());
        ASSERT_EQ(E.Reduction->ExportTemplate(path.string(), nullptr), 0) << Error();
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(path.parent_path()))
            files.push_back(entry.path());
        EXPECT_EQ(files, std::vector<fs::path>{path});
        auto headings = Sheet(path.string(), 0);
        EXPECT_EQ(headings->GetCellText(0, 0), "姓名");
        EXPECT_EQ(headings->GetCellText(7, 0), "*减免税额");
        auto reference = Sheet(path.string(), 1);
        std::vector<std::string> rows;
        // The entries of the reference sheet start at row index 2. Each is joined from its six
        // columns with bars, so one comparison covers the whole row.
        for (int32_t r = 2; r < reference->GetRowCount(); ++r) {
            if (reference->IsRowEmpty(r)) continue;
            std::string text;
            for (int32_t c = 0; c < 6; ++c) text += (c ? "|" : "") + reference->GetCellText(c, r);
            rows.push_back(text);
        }
        // The valid natures of manner 0, item by item of the template's list: the wage items
        // find A01, 0401 finds A06; A02 (manner 1) and the invalid nature X2 are not listed.
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows[0], "减免税额|正常工资薪金|A01|残疾减征|X1|性质一");
        EXPECT_EQ(rows[1], "减免税额|正常工资薪金|A01|残疾减征|X3|性质三");
        int labour = 0;
        for (const auto& row : rows) {
            EXPECT_EQ(row.find("X2"), std::string::npos) << row;
            EXPECT_EQ(row.find("A02"), std::string::npos) << row;
            if (row.find("|A06|经营减免|X8|性质八") != std::string::npos) ++labour;
        }
        // Exactly one match is wanted, so a nature listed twice fails as much as a missing one.
        EXPECT_EQ(labour, 1);
        fs::remove_all(path.parent_path());
    }
    EXPECT_EQ(E.Reduction->ExportTemplate("", nullptr), -1);
}

TEST_F(ReductionWorkbookTest, ExportWritesTheRowsAndMovesTheTotalDown) {
    struct Case {
        int Rows;
        int TotalRow;
        const char* Total;
    };
    // Rows start at index 5 and the total stands at index 10, which leaves room for five. Two rows
    // leave it there; eight fill 5 to 12 and push it to 13. The totals are 1 + 2 = 3 and 1 + ... +
    // 8 = 36.
    for (const Case& c : {Case{8, 13, "36.00"}, Case{2, 10, "3.00"}}) {
        auto js = E.Reduction->NewJMSummarys();
        auto summary = E.Reduction->NewJMSummary();
        summary->SetSDYF("201903");
        summary->SetSDXM("0101");
        summary->SetNsrItem(details::CompanyPerson("P1"));
        for (int i = 1; i <= c.Rows; ++i) {
            // Only codes are set here. The names checked below, such as 残疾减征 for A01, have to be
            // looked up by the export.
            auto row = E.Reduction->NewJMItem();
            row->SetSDXM("0101");
            row->SetJMSX("A01");
            row->SetJMJE(rtl::Currency::FromInt(i));
            summary->GetJMItems()->Add(rtl::Query<rtl::IInterface>(row));
        }
        js->Add(rtl::Query<rtl::IInterface>(summary));
        const std::string path = (Folder / ("export" + std::to_string(c.Rows) + ".xlsx")).string();
        ASSERT_EQ(E.Reduction->ExportObjects(js.Get(), nullptr, path), 0) << Error();
        auto sheet = Sheet(path, 0);
        // The period is worked out from the month 201903 alone, as its first and last day.
        EXPECT_EQ(sheet->GetCellText(0, 1), "所属期：  2019年03月01日 至 2019年03月31日");
        EXPECT_EQ(sheet->GetCellText(2, 2), "某某科技有限公司");
        EXPECT_EQ(sheet->GetCellText(7, 2), "91110000MA0000000X");
        for (int i = 1; i <= c.Rows; ++i) {
            EXPECT_EQ(sheet->GetCellText(0, 4 + i), std::to_string(i));
            EXPECT_EQ(sheet->GetCellText(1, 4 + i), "人员P1");
            EXPECT_EQ(sheet->GetCellText(3, 4 + i), "正常工资薪金");
            EXPECT_EQ(sheet->GetCellText(5, 4 + i), "残疾减征");
            EXPECT_EQ(sheet->GetCellText(7, 4 + i), std::to_string(i) + ".00");
        }
        EXPECT_EQ(sheet->GetCellText(7, c.TotalRow), c.Total) << c.Rows;
    }
}

TEST_F(ReductionWorkbookTest, ExportOfExemptionsOnlyHasNoRows) {
    auto ms = E.Reduction->NewJMSummarys();
    auto summary = E.Reduction->NewJMSummary();
    summary->SetSDYF("201902");
    summary->SetJMFS(1);
    ms->Add(rtl::Query<rtl::IInterface>(summary));
    const std::string path = (Folder / "exempt.xlsx").string();
    // With no reduction list, the period comes from the exempt summary. February 2019 ends on the
    // 28th, which also checks the month's length.
    ASSERT_EQ(E.Reduction->ExportObjects(nullptr, ms.Get(), path), 0) << Error();
    auto sheet = Sheet(path, 0);
    EXPECT_EQ(sheet->GetCellText(0, 1), "所属期：  2019年02月01日 至 2019年02月28日");
    // Index 5 is the first detail row and stays blank; the total keeps its place at index 10 and
    // shows 0.00.
    EXPECT_EQ(sheet->GetCellText(1, 5), "");
    EXPECT_EQ(sheet->GetCellText(7, 10), "0.00");
    // One of the two lists may be null, but not both.
    EXPECT_EQ(E.Reduction->ExportObjects(nullptr, nullptr, path), -1);
    // The same call succeeded above, so only the missing template can make it fail now. SetUp
    // copies the file again for each test.
    fs::remove(Folder / "Misc/Template/减免信息导出.xls");
    EXPECT_EQ(E.Reduction->ExportObjects(nullptr, ms.Get(), path), -1);
    EXPECT_EQ(Error(), "减免信息导出模板不存在");
}

}  // namespace
}  // namespace withholdcore
