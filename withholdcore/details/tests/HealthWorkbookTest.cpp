// The health insurance schedule's workbooks: the import with its report and the export into the
// shipped template, over the real Excel service.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HealthTestEnv.h"
#include "OverlongWorkbook.h"
#include "excel/ExcelService.h"
#include "excel/IExcelService.h"
#include "framework/f_FileText.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "buildpaths/BuildPaths.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXImportRow.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"
#include "workbook/Writer.h"

namespace withholdcore {
namespace {

namespace fs = std::filesystem;
using testenv::Code;
using testenv::Describe;
using testenv::THealthEnv;
using Strings = std::vector<std::string>;
using TRow = std::vector<std::string>;

// These tests run the health insurance manager's import and export on real workbook files. An
// import test stores income rows, writes a workbook into Folder, imports it and compares the
// resulting list and the report. The report's path is carried in the manager's last error, so
// Report has to be called after Import and before anything else sets that error. The export tests
// fill the template that SetUp copies into the client folder and read the result back through the
// Excel service. The environment E holds the database, the persons and the manager that all these
// steps share.
constexpr const char* Id1 = THealthEnv::Id1;
constexpr const char* Id2 = THealthEnv::Id2;
constexpr const char* Id3 = THealthEnv::Id3;

// The search resumes one byte after each hit, so overlapping hits count as well. The tests use it
// where a message must appear exactly once, which a plain find can't show.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// GoogleTest creates a new fixture for each test, so stored rows, the manager and the file counter
// start afresh.
class HealthWorkbookTest : public ::testing::Test {
protected:
    // The manager looks for the template below the client's root and gets the Excel service from
    // the factory, so both have to be in place before a test imports or exports.
    void SetUp() override {
        const fs::path built = buildpaths::BuildPath("install") / "AppModules/UlvKHD";
        const fs::path client = E.Env.Platform().SubApps.front().RootPath;
        const std::string file = std::string("Misc/Template/") + SYJKBXExportTemplateName;
        // copy_file does not create missing folders, so the template's folder has to exist first.
        fs::create_directories((client / file).parent_path());
        // Without overwrite_existing the copy would fail if a template were already there.
        fs::copy_file(built / file, client / file, fs::copy_options::overwrite_existing);
        Folder = client;
        E.Env.Factory().ClassList()->AddClass(svclib::IExcelService::IID.ToString(),
                                              &svclib::ExcelServiceClass);
        // The agent's name and tax number are set to known values because the export writes them
        // into the sheet's head, where ExportFillsTheTemplateAndWidensIt reads them.
        auto agent = framework::GetGlobalVars()->GetKjywrInfo();
        agent->SetKJYWRMC("某某科技有限公司");
        agent->SetSWDJZH("91110000MA0000000X");
    }

    // An import workbook: the given headings (the template's by default) and rows.
    std::string Workbook(const std::vector<TRow>& rows,
                         TRow headings = {"工号", "姓名", "*证照类型", "*证照号码", "*税优识别码",
                                          "*保单生效日期", "*年度保费", "*月度保费",
                                          "*本期扣除金额"}) {
        // The counter gives each workbook of a test its own name, so a second import does not
        // overwrite the first file.
        const fs::path file = Folder / ("import" + std::to_string(++Files) + ".xlsx");
        workbook::WorkbookWriter book(file);
        const size_t sheet = book.AddSheet();
        // The headings take row 0 and the data starts at row 1. The report counts rows from 1, so
        // rows[0] is its row 2. Every cell is written as text, amounts and dates included.
        for (uint32_t c = 0; c < headings.size(); ++c) book.WriteText(sheet, 0, c, headings[c]);
        for (uint32_t r = 0; r < rows.size(); ++r)
            for (uint32_t c = 0; c < rows[r].size(); ++c)
                book.WriteText(sheet, r + 1, c, rows[r][c]);
        // The book is closed before its path is handed out, so that the import opens a finished
        // file.
        book.Close();
        return file.string();
    }

    // A line of a person with premiums 2400.00 and 200.00 a year and a month.
    static TRow Line(const char* zzhm, int code, const char* bqkcje, const char* ndbf = "2400",
                     const char* zzlx = "居民身份证") {
        // The values stand in the order of Workbook's default headings. The job number and the
        // name stay empty, so a name in the report can only come from the person that was found.
        return {"", "", zzlx, zzhm, Code(code), "2019-01-01", ndbf, "200", bqkcje};
    }

    // The report of the last import, read back and deleted.
    std::string Report() {
        // Code 2 means that the message is the path of a report file and not a text for the user.
        auto error = E.Health->GetLastError();
        EXPECT_EQ(error->GetErrorCode(), 2) << error->GetErrorMsg();
        const std::string path = error->GetErrorMsg();
        // The report is stored in GBK and converted here, so that it can be compared with the
        // literals of this file.
        const std::string text = rtl::FromGbk(framework::LoadStringFromFile(path));
        // The file is gone after this, so Report works once for each import.
        fs::remove(path);
        return text;
    }

    // The result is -1 when the file can't be used at all. Refused rows still give 0 and show up
    // only in the report. The list may come in null; the import then supplies one.
    int32_t Import(const std::string& file, rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItems>& list) {
        return E.Health->ImportObjectsFromFile(file, list, nullptr);
    }

    THealthEnv E;
    fs::path Folder;
    int Files = 0;
};

TEST_F(HealthWorkbookTest, RefusesMissingFilesAndOtherWorkbooks) {
    rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItems> list;
    const std::string missing = (Folder / "none.xlsx").string();
    EXPECT_EQ(Import(missing, list), -1);
    EXPECT_EQ(E.Health->GetLastError()->GetErrorMsg(), "您选择的导入文件[" + missing + "]不存在！");

    // Only the asterisk of the fifth heading is missing. The headings have to match exactly, so
    // this is enough to refuse the workbook.
    TRow headings = {"工号", "姓名", "*证照类型", "*证照号码", "税优识别码",
                     "*保单生效日期", "*年度保费", "*月度保费", "*本期扣除金额"};
    EXPECT_EQ(Import(Workbook({Line(Id1, 1, "100")}, headings), list), -1);
    EXPECT_EQ(E.Health->GetLastError()->GetErrorMsg(),
              "您选择的文件非系统模板，请下载系统导入模板进行收入信息填写。");

    const fs::path damaged = Folder / "damaged.xlsx";
    // The name ends in .xlsx but the content is plain text, so the failure comes from opening the
    // file. The test asks for code 1 and some message, without fixing its words.
    framework::SaveStringToFile("not a workbook", damaged.string());
    EXPECT_EQ(Import(damaged.string(), list), -1);
    EXPECT_EQ(E.Health->GetLastError()->GetErrorCode(), 1);
    EXPECT_FALSE(E.Health->GetLastError()->GetErrorMsg().empty());

    // Rows past the limit are refused before they are read: read whole, they would pass the
    // service's cell bound.
    EXPECT_EQ(Import(testenv::OverlongWorkbook(Folder / "long.xlsx",
                                               details::SYJKBXImportHeadings),
                     list),
              -1);
    EXPECT_EQ(E.Health->GetLastError()->GetErrorMsg(), "导入文件超过[100000]行，请分批导入。");
    // As long as a sheet can be: refused in little memory, nothing taken.
    const std::string million =
        testenv::MillionRowWorkbook(Folder / "million.xlsx", details::SYJKBXImportHeadings);
    // The refusal has to come while the sheet is being read. Loading a million rows first and
    // counting them afterwards would break the memory bound.
    EXPECT_EQ(testenv::ImportInLittleMemory([&] { return Import(million, list); }), -1);
    EXPECT_EQ(E.Health->GetLastError()->GetErrorMsg(), "导入文件超过[100000]行，请分批导入。");
}

TEST_F(HealthWorkbookTest, ImportTakesAtMostFivePoliciesAndOneOwnerPerCode) {
    // P1's 500 equals five policies of 100 and P2 has 100, while P3 gets no income row and so has
    // no insurance amount to fill.
    E.StoreIncome(THealthEnv::Wage, "P1", "500");
    E.StoreIncome(THealthEnv::Wage, "P2", "100");
    // The two lines with a missing or unknown certificate type carry P1's number but do not make
    // P1 fail, so codes 2 to 5 are still taken after them. The sixth policy does, and code 7 is
    // refused for that reason, yet the five rows already taken remain.
    const std::vector<TRow> lines = {
        Line(Id1, 1, "100"),
        Line(Id1, 1, "100"),                  // the same code of the same person: ignored
        Line("110101199901019999", 9, "10"),  // nobody
        Line(Id3, 20, "10"),                  // no insurance on the income rows
        Line(Id3, 21, "10"),                  // then skipped silently
        Line(Id2, 1, "100"),                  // P1's code
        Line(Id2, 30, "100"),                 // P2 failed already
        {"", "", "", Id1, Code(40), "2019-01-01", "2400", "200", "1"},
        Line(Id1, 41, "1", "2400", "护照X"),
        Line(Id1, 2, "100"),
        Line(Id1, 3, "100"),
        Line(Id1, 4, "100"),
        Line(Id1, 5, "100"),
        Line(Id1, 6, "100"),  // a sixth policy
        Line(Id1, 7, "100"),  // P1 failed: skipped
    };
    rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItems> list;
    ASSERT_EQ(Import(Workbook(lines), list), 0) << E.Health->GetLastError()->GetErrorMsg();
    // The five rows add up to 5 * 100 = 500, P1's insurance amount, so P1 also passes the
    // comparison at the end. P2 and P3 have no rows and are not in the list.
    EXPECT_EQ(Describe(*list), Strings({"P1 500.00 [100.00 100.00 100.00 100.00 100.00]"}));
    const std::string report = Report();
    // rfind with position 0 tests whether the report starts with this text. Of the 15 lines, the 5
    // correct ones are P1's codes 1 to 5.
    EXPECT_EQ(report.rfind("===================================================\r\n"
                           "共读取[15]条信息，其中[5]条信息正确，可以导入。\r\n"
                           "===================================================\r\n"
                           "===================================================\r\n"
                           "导入信息\r\n",
                           0),
              0u)
        << report;
    EXPECT_NE(report.find("不存在当前纳税人[110101199901019999]，请检查。"), std::string::npos);
    // P3 has two lines, but the missing insurance is explained only for the first.
    EXPECT_EQ(Occurrences(report, "未填写商业健康保险费"), 1u);
    EXPECT_NE(report.find("姓名【人员P3】证照类型【居民身份证】证照号码【" + std::string(Id3) +
                          "】对应的纳税人未填写商业健康保险费，无需填写商业健康保险附表，请检查。"),
              std::string::npos);
    EXPECT_NE(report.find(" 税优识别码【" + Code(1) + "】已被姓名【人员P1】证照类型【居民身份证】证照号码【" +
                          Id1 + "】使用，请勿重复录入"),
              std::string::npos);
    EXPECT_NE(report.find("证照类型[或证照号码]为空，请检查。"), std::string::npos);
    EXPECT_NE(report.find("证照类型不符合校验规则，请检查。"), std::string::npos);
    EXPECT_EQ(Occurrences(report, "最多允许添加5条保单明细"), 1u);
    EXPECT_NE(report.find(" 姓名【人员P1】证照类型【居民身份证】证照号码【" + std::string(Id1) +
                          "】对应的纳税人商业健康保险附表最多允许添加5条保单明细，请检查。"),
              std::string::npos);
    // Nothing is stored by the import.
    EXPECT_TRUE(E.Stored().empty());
}

// A code in use by another person names that person's certificate type, not the line's.
TEST_F(HealthWorkbookTest, ACodeInUseNamesItsOwnersCertificateType) {
    E.StorePersons({{"P4", "208", "E12345678", "人员P4", {{"201801", "999999", 0}}}});
    // The environment's constructor has already loaded the persons, so the person manager must be
    // reset and loaded again before it can find P4.
    payeecore::TaxNsrManager()->UnInit();
    E.InitPersons();
    E.StoreIncome(THealthEnv::Wage, "P4", "100");
    E.StoreIncome(THealthEnv::Wage, "P1", "100");
    rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItems> list;
    const TRow passport = Line("E12345678", 1, "100", "2400", "外国护照");
    // The order of the lines decides who owns the code: P4 comes first and takes it, and P1's line
    // is then refused.
    ASSERT_EQ(Import(Workbook({passport, Line(Id1, 1, "100")}), list), 0);
    EXPECT_EQ(Describe(*list), Strings({"P4 100.00 [100.00]"}));
    const std::string report = Report();
    // P1's own line says 居民身份证, so finding 外国护照 here shows that the type was taken from the owner
    // P4.
    EXPECT_NE(report.find(" 税优识别码【" + Code(1) +
                          "】已被姓名【人员P4】证照类型【外国护照】证照号码【E12345678】使用，请勿重复录入"),
              std::string::npos)
        << report;
}

TEST_F(HealthWorkbookTest, ImportRefusesNumbersAndDropsIncompletePersons) {
    E.StoreIncome(THealthEnv::Wage, "P1", "100");
    E.StoreIncome(THealthEnv::Wage, "P2", "100");
    E.StoreIncome(THealthEnv::Wage, "P3", "100");
    // Each person fails in a different way. P1 has an amount that can't be read, and the good line
    // after it is refused too; P2 has a comma in the annual premium; P3's rows are each valid but
    // reach only 30 + 20 = 50 of 100.
    const std::vector<TRow> lines = {
        Line(Id1, 1, "-5"),           // the minus sign is no decimal character
        Line(Id1, 2, "100"),          // P1 failed
        Line(Id2, 3, "100", "1,200"), // a thousands separator
        Line(Id3, 4, "30"),
        Line(Id3, 5, "20"),           // 50.00 of P3's 100.00: both dropped at the end
    };
    rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItems> list = E.Health->NewSYJKBXSummaryItems();
    // The import returns 0 although no person is left in the list.
    ASSERT_EQ(Import(Workbook(lines), list), 0);
    EXPECT_EQ(list->GetCount(), 0);
    const std::string report = Report();
    EXPECT_NE(report.find("共读取[5]条信息，其中[1]条信息正确，可以导入。"), std::string::npos)
        << report;
    EXPECT_NE(report.find("本期扣除金额必须是数字。"), std::string::npos);
    EXPECT_NE(report.find("年度保费必须是数字。"), std::string::npos);
    EXPECT_NE(report.find("姓名【人员P3】证照类型【居民身份证】证照号码【" + std::string(Id3) +
                          "】总商业健康保险费与商业健康保险附表中本期扣除总金额不一致，请修改。"),
              std::string::npos);

    // An empty annual premium becomes 0, which the row check refuses; an unreadable date is none.
    TRow noDate = Line(Id2, 7, "100");
    noDate[5] = "someday";
    // The list of the first import is passed in again. P1 and P2 failed there, but their new lines
    // are judged on their own, as the messages of the row check show.
    ASSERT_EQ(Import(Workbook({Line(Id1, 6, "100", ""), noDate}), list), 0);
    const std::string second = Report();
    EXPECT_NE(second.find("项目[年度保费]不能小于等于0！"), std::string::npos) << second;
    EXPECT_NE(second.find("保单生效日期不能为空，请补充。"), std::string::npos) << second;
}

// A clerk finds every row the import did not take: each line names the sheet's row and the
// person, as found or as the sheet writes it; no row is passed over without a line.
TEST_F(HealthWorkbookTest, EveryRowNotTakenIsNamedByItsRowAndPerson) {
    E.StoreIncome(THealthEnv::Wage, "P1", "100");
    E.StoreIncome(THealthEnv::Wage, "P2", "100");
    // The year 2014 breaks the code rule, not the parsing: the code is present and the amounts can
    // be read, so the refusal comes from the row check.
    TRow badCode = Line(Id1, 1, "100");
    badCode[4] = "201400000000000001";
    // The name cell is filled because nobody is found for this number, and the report then has
    // only the sheet's own text to name the person.
    TRow nobody = Line("110101199901019999", 9, "10");
    nobody[1] = "查无此人";
    const std::vector<TRow> lines = {
        badCode,              // row 2
        nobody,               // row 3
        Line(Id1, 2, "100"),  // row 4: P1 failed already
        Line(Id2, 3, "100"),  // row 5: taken
        Line(Id2, 3, "100"),  // row 6: the same policy again
    };
    rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItems> list;
    ASSERT_EQ(Import(Workbook(lines), list), 0) << E.Health->GetLastError()->GetErrorMsg();
    // P2's repeated policy is not added a second time. Two rows would make 200 against an
    // insurance amount of 100, and P2 would be dropped.
    EXPECT_EQ(Describe(*list), Strings({"P2 100.00 [100.00]"}));
    const std::string report = Report();
    const std::string p1 =
        "姓名【人员P1】证照类型【居民身份证】证照号码【" + std::string(Id1) + "】";
    const std::string p2 =
        "姓名【人员P2】证照类型【居民身份证】证照号码【" + std::string(Id2) + "】";
    // The line breaks are part of what is compared. A failed row check and a repeated code put the
    // person right after the row number, while an unknown or already failed person starts on the
    // next line.
    const std::string expected[] = {
        "\r\n行:2 " + p1 + "\r\n税优识别码不符合规则，请修改。\r\n",
        "\r\n行:3 \r\n姓名【查无此人】证照类型【居民身份证】证照号码【110101199901019999】"
        "不存在当前纳税人[110101199901019999]，请检查。\r\n",
        "\r\n行:4 \r\n" + p1 + "该纳税人已有明细未能导入，本行未导入，请检查。\r\n",
        "\r\n行:6 " + p2 + "税优识别码【" + Code(3) + "】重复，本行未导入。\r\n",
    };
    for (const std::string& line : expected)
        EXPECT_NE(report.find(line), std::string::npos) << line << "\nin\n" << report;
    EXPECT_NE(report.find("共读取[5]条信息，其中[1]条信息正确，可以导入。"), std::string::npos);
    // Row 5 was taken, so the report must not mention it.
    EXPECT_EQ(report.find("行:5"), std::string::npos) << report;
}

TEST_F(HealthWorkbookTest, ImportedSummariesSaveAndMatchTheIncome) {
    E.StoreIncome(THealthEnv::Wage, "P1", "150");
    rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItems> list;
    // 50.004 is rounded to 50.00 on reading, which makes 100 + 50 = 150 match the income exactly.
    // The comparison itself does not round, so 150.004 would not match.
    ASSERT_EQ(Import(Workbook({Line(Id1, 1, "100"), Line(Id1, 2, "50.004")}), list), 0);
    // The text is not needed here; the call checks the code and removes the report file.
    Report();
    ASSERT_EQ(Describe(*list), Strings({"P1 150.00 [100.00 50.00]"}));
    // Only this call writes the rows, as the import leaves the database alone. GetCanDeclare can
    // then find the stored rows in step with the income.
    ASSERT_EQ(E.Health->SaveObjects(list.Get(), 0, nullptr), 0);
    EXPECT_EQ(E.Stored().size(), 2u);
    EXPECT_TRUE(E.Health->GetCanDeclare());
}

TEST_F(HealthWorkbookTest, ExportFillsTheTemplateAndWidensIt) {
    const std::string target = (Folder / "export.xlsx").string();
    auto rows = E.Health->NewSYJKBXItems();
    // An empty list is refused with its own message before there is anything to write.
    EXPECT_EQ(E.Health->ExportObjectsToFile(target, rows.Get(), nullptr), -1);
    EXPECT_EQ(E.Health->GetLastError()->GetErrorMsg(), "没有可导出信息。");

    // Row i of this loop lands in sheet row 6 + i. Even rows belong to P1 and odd ones to P2, row
    // 1 has no date, and the deduction is i + 1, so the last row, i = 24, is P1's with 25.00 in
    // sheet row 30.
    for (int i = 0; i < 25; ++i) {
        auto row = E.Health->NewSYJKBXItem();
        row->SetNsrItem(details::CompanyPerson(i % 2 ? "P2" : "P1"));
        row->SetSYSBM(Code(i));
        if (i != 1) row->SetBDSXRQ(rtl::EncodeDate(2019, 1, 2));
        row->SetNDBF(rtl::Currency::Parse("2400"));
        row->SetYDBF(rtl::Currency::Parse("200"));
        row->SetBQKCJE(rtl::Currency::FromInt(i + 1));
        rows->Add(rtl::Query<rtl::IInterface>(row));
    }
    framework::SaveStringToFile("old", target);  // an existing target is replaced
    ASSERT_EQ(E.Health->ExportObjectsToFile(target, rows.Get(), nullptr), 0)
        << E.Health->GetLastError()->GetErrorMsg();
    // Success also sets code 1, the code a damaged import file gives, so the return value and not
    // the code tells the two apart.
    EXPECT_EQ(E.Health->GetLastError()->GetErrorCode(), 1);
    EXPECT_EQ(E.Health->GetLastError()->GetErrorMsg(), "导出成功！");

    auto excel = rtl::Query<svclib::IExcelService>(svclib::ExcelServiceClass.Create());
    ASSERT_TRUE(excel->Open(target)) << excel->GetLastError();
    auto sheet = excel->GetWorkbook()->GetSheet(0);
    // GetCellText and GetAsFloat take the column first and then the row, both from 0, whereas
    // WriteText in Workbook takes the row first.
    EXPECT_EQ(sheet->GetCellText(0, 1), "税款所属期：2019年03月01日至2019年03月31日");
    EXPECT_EQ(sheet->GetCellText(2, 3), "某某科技有限公司");
    EXPECT_EQ(sheet->GetCellText(6, 3), "91110000MA0000000X");
    EXPECT_EQ(sheet->GetCellText(0, 6), "1");
    EXPECT_EQ(sheet->GetCellText(1, 6), "人员P1");
    EXPECT_EQ(sheet->GetCellText(2, 6), "居民身份证");
    EXPECT_EQ(sheet->GetCellText(3, 6), Id1);
    EXPECT_EQ(sheet->GetCellText(4, 6), Code(0));
    EXPECT_EQ(sheet->GetCellText(5, 6), "2019-01-02");
    EXPECT_EQ(sheet->GetCellText(5, 7), "");  // no effective date
    EXPECT_DOUBLE_EQ(sheet->GetAsFloat(6, 6), 2400);
    EXPECT_DOUBLE_EQ(sheet->GetAsFloat(7, 6), 200);
    EXPECT_EQ(sheet->GetCellText(0, 30), "25");
    EXPECT_EQ(sheet->GetCellText(1, 30), "人员P1");
    EXPECT_DOUBLE_EQ(sheet->GetAsFloat(8, 30), 25);
    // Six rows were inserted: the declaration line moved from row 25 to row 31.
    EXPECT_EQ(sheet->GetCellText(0, 25).find("谨声明"), std::string::npos);
    // The template has room for 19 rows, 6 to 24. For 25 rows it has to grow by 25 - 19 = 6, which
    // moves the declaration from 25 to 25 + 6 = 31.
    EXPECT_EQ(sheet->GetCellText(0, 31).rfind("谨声明", 0), 0u);
    excel->Close();
}

TEST_F(HealthWorkbookTest, ExportWithoutTemplateNamesItsPath) {
    const fs::path templ = Folder / "Misc/Template" / SYJKBXExportTemplateName;
    // This removes the client's copy only. The shipped template stays, and SetUp copies it again
    // for the next test.
    fs::remove(templ);
    auto rows = E.Health->NewSYJKBXItems();
    // One row is needed, because an empty list would be refused before the template is looked for.
    rows->Add(rtl::Query<rtl::IInterface>(E.Health->NewSYJKBXItem()));
    EXPECT_EQ(E.Health->ExportObjectsToFile((Folder / "x.xlsx").string(), rows.Get(), nullptr),
              -1);
    const std::string message = E.Health->GetLastError()->GetErrorMsg();
    // The message contains a path that depends on the machine, so only its beginning and the
    // template's name are compared.
    EXPECT_EQ(message.rfind("出错：在[", 0), 0u) << message;
    EXPECT_NE(message.find(SYJKBXExportTemplateName), std::string::npos);
}

}  // namespace
}  // namespace withholdcore
