#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "NsrTransferTestEnv.h"
#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_WorkbookImport.h"
#include "testing/CancellingProgressView.h"
#include "testing/HeapPeak.h"
#include "testing/RefusedCharacters.h"
#include "testing/Workbook.h"

namespace payeecore {
namespace {

using testenv::IdNumber;
using testenv::TStoredPerson;
using TRows = std::vector<std::vector<std::string>>;

const std::string Rule =
    "1|工号|姓名|*证照类型|*证照号码|国籍(地区)|性别|出生日期|手机号码|任职受雇从业日期|不导入|"
    "备注|出生国家(地区)|首次入境时间|预计离境时间";
const std::vector<std::string> Titles = {"工号", "姓名",     "证照类型", "证照号码", "国籍",
                                         "性别", "出生日期", "手机",     "入职日期", "说明",
                                         "备注", "出生地",   "入境",     "离境"};

// A row of a person at home as the rule names its columns.
std::vector<std::string> Home(const std::string& gh, const std::string& xm, const std::string& id,
                              std::string csny = "", std::string nsrbz = "") {
    return {gh,           xm,  "居民身份证", id, "中国", "", csny, "13900139000",
            "2019-01-01", "x", nsrbz,        "", "",     ""};
}

// The template import's mapping of the two key columns to the rule's columns.
std::vector<TExcelColumnInfoRec> KeyMapping() {
    TExcelColumnInfoRec zzlx, zzhm;
    zzlx.PropName = "ZZLX";
    zzlx.ExcelColIndex = 2;
    zzhm.PropName = "ZZHM";
    zzhm.ExcelColIndex = 3;
    return {zzlx, zzhm};
}

class NsrImportTest : public testenv::TTransferTest {
protected:
    int32_t Import(const std::string& file, int32_t type, std::string rule = Rule,
                   std::string params = "", bool clear = true) {
        auto info = Manager()->NewImportInfo();
        info->SetFileName(file);
        info->SetFileType(type);
        info->SetImportRule(rule);
        info->SetParams(params);
        return Manager()->ImportObjects(Items.Get(), info.Get(), nullptr, clear);
    }

    rtl::Ref<INsrItems> Items = Manager()->NewNsrItems();
};

// The same rows from a workbook and from a text file: the title row is skipped, the empty row
// neither read nor reported, and the closing count says how many rows were read and accepted.
TEST_F(NsrImportTest, AWorkbookAndATextFileImportTheirRowsAfterTheTitles) {
    Store({{"P1", "201", IdNumber("19850105", 11), "老张", "A01"}});
    ASSERT_EQ(Init(), 0);
    const TRows rows = {Titles,
                        Home("A02", "李四", IdNumber("19900203", 22), "", "新人"),
                        {},
                        Home("A01", "老张", IdNumber("19850105", 11)),
                        Home("A03", "王五", "", "")};
    for (const auto& [file, type] : {std::pair{Workbook("persons.xlsx", rows), 1},
                                     std::pair{TextFile("persons.txt", rows), 0}}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(Import(file, type), 0) << Manager()->GetErrorInfo()->GetErrorMsg();
        const std::string report = Report();
        EXPECT_NE(report.find("共读取[3]条信息，其中[2]条信息正确，可以导入。"), std::string::npos)
            << report;
        EXPECT_NE(report.find("行:5 \r\n人员[证照号码]未填写。"), std::string::npos) << report;
        ASSERT_EQ(Items->GetCount(), 2);
        auto fresh = Items->GetNsrItem(0);
        EXPECT_EQ(fresh->GetXM(), "李四");
        EXPECT_EQ(fresh->GetXB(), 2);  // from the number, the sex cell being empty
        EXPECT_EQ(fresh->GetNSRBZ(), "新人");
        EXPECT_EQ(fresh->GetGJ(), "156");
        // The registered person keeps what the file does not name, and takes what it does.
        auto known = Items->GetNsrItem(1);
        EXPECT_EQ(known->GetNSRID(), "P1");
        EXPECT_EQ(known->GetXM(), "老张");
        EXPECT_EQ(known->GetNSRBZ(), "旧备注");
        EXPECT_EQ(known->GetLXDH(), "13900139000");
        EXPECT_EQ(Manager()->GetImportZGJCount(), 3);
        EXPECT_EQ(Manager()->GetImportWJRCount(), 0);
    }
}

TEST_F(NsrImportTest, RejectedRowsGiveTheirTexts) {
    const std::string pending = IdNumber("19700101", 31);
    Store({{"P1", "201", pending, "待反馈人", "B01", "156", 1}});
    ASSERT_EQ(Init(), 0);
    const std::string twice = IdNumber("19880808", 41);
    const TRows rows = {Titles,
                        Home("C01", "甲一", twice),
                        Home("C02", "甲一", twice),                     // same certificate
                        Home("C01", "乙二", IdNumber("19880809", 43)),  // same staff number
                        Home("C03", "待反馈人", pending),               // awaiting feedback
                        {"C04", "丙三", "", "123"},                     // no certificate type
                        Home("C05", "丁四", IdNumber("19880810", 51), "1988年13月40日"),  // no date
                        {"C06", "Smith", "外国护照", "E1234567", "美国", "男", "1980-01-01",
                         "13900139001", "2019-01-01", "", "", "美国", "2018-01-01", "2020-01-01"}};
    ASSERT_EQ(Import(Workbook("rejected.xlsx", rows), 1, Rule, "IMPORTTYPE=Chinese;"), 0);
    const std::string report = Report();
    const char* texts[] = {"行:3 \r\n人员[甲一](居民身份证:",
                           "在导入文件中已重复，请检查。",
                           "行:4 \r\n人员[乙二]工号[C01]在导入文件中已重复，请检查。",
                           "行:5 \r\n姓名[待反馈人]证件号码[",
                           "]报送状态为待反馈，不允许修改。",
                           "行:6 \r\n证照类型不能为空。",
                           "行:7 列:出生日期 \r\n出生日期不是合法的日期格式。",
                           "行:8 "
                           "\r\n人员[Smith]工号[C06]"
                           "是外籍人，简易模式无法导入外籍人，如需导入外籍人请切换至标准模式。",
                           "共读取[7]条信息，其中[1]条信息正确，可以导入。"};
    for (const char* text : texts)
        EXPECT_NE(report.find(text), std::string::npos) << text << report;
    ASSERT_EQ(Items->GetCount(), 1);
    EXPECT_EQ(Items->GetNsrItem(0)->GetGH(), "C01");
    EXPECT_EQ(Manager()->GetImportWJRCount(), 1);
}

// A name holding a character that shows nothing or that GBK cannot write is refused in the words
// a control character gets, from a workbook and from a text file; a work number typed in
// full-width letters and digits is the one typed in ASCII.
TEST_F(NsrImportTest, HiddenCharactersAndWideWorkNumbersAreRefused) {
    ASSERT_EQ(Init(), 0);
    for (const bool workbook : {true, false}) {
        SCOPED_TRACE(workbook ? "workbook" : "text file");
        TRows rows = {Titles, Home("K01", "钱一", IdNumber("19800101", 11)),
                      Home("ｋ０１", "钱二", IdNumber("19800102", 13))};
        std::vector<std::string> expected = {
            "行:3 \r\n人员[钱二]工号[ｋ０１]在导入文件中已重复，请检查。"};
        int seq = 20;
        for (const testsupport::TRefusedCharacter& c : testsupport::RefusedCharacters) {
            // XML, and so a workbook, cannot carry U+FFFF at all.
            if (workbook && std::string_view(c.Text) == "\uFFFF") continue;
            ++seq;
            rows.push_back(Home("R" + std::to_string(seq), std::string("孙") + c.Text + "二",
                                IdNumber("19810101", seq)));
            expected.push_back("行:" + std::to_string(rows.size()) +
                               " \r\n人员[姓名]含有不能显示的字符。" +
                               testsupport::RefusalNote(c, 2));
        }
        const std::string file =
            workbook ? Workbook("hidden.xlsx", rows) : TextFile("hidden.txt", rows);
        Items = Manager()->NewNsrItems();
        ASSERT_EQ(Import(file, workbook ? 1 : 0), 0) << Manager()->GetErrorInfo()->GetErrorMsg();
        const std::string report = Report();
        for (const std::string& text : expected)
            EXPECT_NE(report.find(text), std::string::npos) << text << report;
        ASSERT_EQ(Items->GetCount(), 1);
        EXPECT_EQ(Items->GetNsrItem(0)->GetXM(), "钱一");
    }
}

// The shared cases of every road: a work number another person holds (stored, or an earlier row's)
// compared as the editor compares it, and a name with a refused character named with its place
// and reason; a refused row is not taken, the others are.
TEST_F(NsrImportTest, WorkNumbersAndRefusedCharactersAsOnEveryRoad) {
    Store(testenv::StoredRoadPersons());
    ASSERT_EQ(Init(), 0);
    for (const bool workbook : {true, false}) {
        SCOPED_TRACE(workbook ? "workbook" : "text file");
        const std::vector<testenv::TRoadRow> persons = testenv::ImportRoadRows(workbook);
        TRows rows = {Titles};
        for (const testenv::TRoadRow& p : persons) rows.push_back(Home(p.GH, p.XM, p.ZZHM));
        const std::string file =
            workbook ? Workbook("road.xlsx", rows) : TextFile("road.txt", rows);
        Items = Manager()->NewNsrItems();
        ASSERT_EQ(Import(file, workbook ? 1 : 0), 0) << Manager()->GetErrorInfo()->GetErrorMsg();
        const std::string report = Report();
        for (size_t i = 0; i < persons.size(); ++i) {
            const testenv::TRoadRow& p = persons[i];
            SCOPED_TRACE(p.XM + " " + p.GH);
            bool taken = false;
            for (int32_t k = 0; k < Items->GetCount(); ++k)
                taken = taken || Items->GetNsrItem(k)->GetZZHM() == p.ZZHM;
            EXPECT_EQ(taken, p.Refusal.empty());
            const std::string prefix = "行:" + std::to_string(i + 2) + " \r\n";
            if (!p.Refusal.empty())
                EXPECT_NE(report.find(prefix + p.Refusal), std::string::npos) << report;
            else
                EXPECT_EQ(report.find(prefix), std::string::npos) << report;
        }
    }
}

TEST_F(NsrImportTest, AnImportThatCannotStartSaysWhy) {
    ASSERT_EQ(Init(), 0);
    const std::string file =
        TextFile("one.txt", {Titles, Home("A", "甲一", IdNumber("19850105", 11))});
    const std::string broken = TextFile("broken.xlsx", {{"PK no workbook"}});
    struct TCase {
        std::string File, Rule;
        int32_t Type, Code;
        std::string Message;
    };
    const TCase cases[] = {
        {file, "  ", 0, 0, "导入规则不存在，请检查！"},
        {file + ".none", Rule, 0, 0, "您选择的导入文件[" + file + ".none]不存在！"},
        {file, Rule, 2, 0, "不支持该类型文件的导入。"},
        {file, "| |", 0, 1, "导入规则不正确，请检查！"},
        {file, "1|工号|姓名|证照类型", 0, 1, "[证照号码]为必导入列，请重新选择。"},
        {file, "1|工号|证照号码", 0, 1, "[证照类型]为必导入列，请重新选择。"},
        {broken, Rule, 1, 1, ""},  // the service's reason
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Rule + " " + std::to_string(c.Type));
        EXPECT_EQ(Import(c.File, c.Type, c.Rule), -1);
        auto error = Manager()->GetErrorInfo();
        EXPECT_EQ(error->GetErrorCode(), c.Code);
        if (!c.Message.empty())
            EXPECT_EQ(error->GetErrorMsg(), c.Message);
        else
            EXPECT_FALSE(error->GetErrorMsg().empty());
    }
    EXPECT_EQ(Items->GetCount(), 0);
}

// A workbook past the workbook service's bounds is refused before a row is read.
TEST_F(NsrImportTest, AWorkbookPastTheBoundsIsRefusedWithItsReason) {
    ASSERT_EQ(Init(), 0);
    const std::string file = (FFiles.Path() / "huge.xlsx").string();
    std::ofstream(file, std::ios::binary) << "PK\x03\x04";   // a package by its head
    std::filesystem::resize_file(file, (512ull << 20) + 1);  // sparse: takes no disk
    EXPECT_EQ(Import(file, 1), -1);
    EXPECT_EQ(Manager()->GetErrorInfo()->GetErrorCode(), 1);
    EXPECT_NE(Manager()->GetErrorInfo()->GetErrorMsg().find("超过"), std::string::npos)
        << Manager()->GetErrorInfo()->GetErrorMsg();
    // The template import the same way.
    auto failed = Manager()->NewNsrItems();
    EXPECT_EQ(Manager()->ImportExcelObjects(file, Items.Get(), nullptr, KeyMapping(), false,
                                            failed.Get()),
              -1);
    EXPECT_NE(Manager()->GetErrorInfo()->GetErrorMsg().find("超过"), std::string::npos);
    EXPECT_EQ(Items->GetCount(), 0);
    EXPECT_EQ(failed->GetCount(), 0);
}

// A file as long as a sheet can be (1,048,575 rows) is refused by every person import before a
// row is read: the bound's text, no person made, the heap small, the store as it was.
TEST_F(NsrImportTest, AFileOfAMillionRowsIsRefusedBeforeARowIsRead) {
    Store({{"P1", "201", IdNumber("19850105", 11), "老张", "A01"}});
    ASSERT_EQ(Init(), 0);
    constexpr int32_t SheetRows = 1048575;
    const auto person = Home("G1", "张三", IdNumber("19900101", 1));
    const std::string book = (FFiles.Path() / "million.xlsx").string();
    const std::string text = (FFiles.Path() / "million.txt").string();
    testsupport::WriteLongWorkbook(book, {Titles}, SheetRows, person);
    testsupport::WriteLongText(text, {Titles}, SheetRows, person);
    const std::string stored = FEnv.Text(
        "select count(*) || ':' || group_concat(NSRID || XM || GXSJ) from NSRJCXXZB");

    auto failed = Manager()->NewNsrItems();
    struct Case {
        const char* Name;
        std::function<int32_t()> Run;
    } cases[] = {
        {"rule import of a workbook", [&] { return Import(book, 1); }},
        {"rule import of a text file", [&] { return Import(text, 0); }},
        {"template import",
         [&] {
             return Manager()->ImportExcelObjects(book, Items.Get(), nullptr, KeyMapping(), false,
                                                  failed.Get());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        int32_t result = 0;
        const size_t peak = testsupport::HeapPeak([&] { result = c.Run(); }).value_or(0);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(Manager()->GetErrorInfo()->GetErrorCode(), 1);
        EXPECT_EQ(Manager()->GetErrorInfo()->GetErrorMsg(), "导入文件超过[100000]行，请分批导入。");
        EXPECT_LT(peak, size_t{100} << 20);
        EXPECT_EQ(Items->GetCount(), 0);
        EXPECT_EQ(failed->GetCount(), 0);
        EXPECT_EQ(Manager()->GetImportZGJCount(), 0);
    }
    EXPECT_EQ(FEnv.Text("select count(*) || ':' || group_concat(NSRID || XM || GXSJ) from "
                        "NSRJCXXZB"),
              stored);
}

// A sheet of blank rows (more than an import takes), or one without the heading row, is not an
// import of nobody: the template import names the file and sheet it found no person in.
TEST_F(NsrImportTest, ASheetWithoutPersonsIsNamedNotPassedOver) {
    ASSERT_EQ(Init(), 0);
    const std::string blank = (FFiles.Path() / "blank.xlsx").string();
    testsupport::WriteLongWorkbook(blank, {}, 150000, std::vector<std::string>(7, ""));
    const std::string headless = Workbook("headless.xlsx", {{"甲", "乙"}, {"1", "2"}});
    for (const auto& file : {blank, headless}) {
        SCOPED_TRACE(file);
        auto failed = Manager()->NewNsrItems();
        EXPECT_EQ(Manager()->ImportExcelObjects(file, Items.Get(), nullptr, KeyMapping(), false,
                                                failed.Get()),
                  -1);
        EXPECT_EQ(Manager()->GetErrorInfo()->GetErrorCode(), 1);
        EXPECT_EQ(Manager()->GetErrorInfo()->GetErrorMsg(),
                  "文件[" + file + "]的工作表[Sheet1]中没有找到可导入的人员信息，请检查标题行和"
                  "人员行。");
        EXPECT_EQ(Items->GetCount() + failed->GetCount(), 0);
    }
}

// The user's cancel ends both imports with the shared text; no report is written.
TEST_F(NsrImportTest, ACancelledImportAnswersTheCancel) {
    ASSERT_EQ(Init(), 0);
    const std::string file =
        Workbook("cancel.xlsx", {Titles, Home("A01", "张三", IdNumber("19850105", 11)),
                                 Home("A02", "李四", IdNumber("19900203", 22))});
    auto info = Manager()->NewImportInfo();
    info->SetFileName(file);
    info->SetFileType(1);
    info->SetImportRule(Rule);
    // The rule import sets the start position, then reads the first row before the cancel.
    auto view = rtl::MakeRef<testsupport::TCancellingProgressView>(2);
    EXPECT_EQ(Manager()->ImportObjects(Items.Get(), info.Get(), view.Get(), true), -1);
    EXPECT_EQ(Manager()->GetErrorInfo()->GetErrorMsg(), framework::ImportCancelledText);
    EXPECT_EQ(Items->GetCount(), 1);  // the row before the cancel

    TExcelColumnInfoRec zzlx, zzhm;
    zzlx.PropName = "ZZLX";
    zzlx.ExcelColIndex = 2;
    zzhm.PropName = "ZZHM";
    zzhm.ExcelColIndex = 3;
    zzhm.ExcelCaption = "证照号码";
    // Cancelled while the heading is sought, and while the rows are read.
    for (const int32_t calls : {0, 4}) {
        SCOPED_TRACE(calls);
        auto items = Manager()->NewNsrItems();
        auto failed = Manager()->NewNsrItems();
        view = rtl::MakeRef<testsupport::TCancellingProgressView>(calls);
        EXPECT_EQ(Manager()->ImportExcelObjects(file, items.Get(), view.Get(), {zzlx, zzhm}, false,
                                                failed.Get()),
                  -1);
        EXPECT_EQ(Manager()->GetErrorInfo()->GetErrorMsg(), framework::ImportCancelledText);
        EXPECT_EQ(items->GetCount() + failed->GetCount(), calls == 0 ? 0 : 1);
    }
}

TEST_F(NsrImportTest, TheStoredRulesAreReadBack) {
    auto config = framework::GetGlobalVars()->GetUserConfig();
    config->SetImportRule("NSRJCXXZBEXCEL", "1," + Rule.substr(2));
    std::string rule;
    bool header = false;
    Manager()->ReadImportRule(0, rule, header);
    EXPECT_TRUE(header);
    EXPECT_EQ(rule, Rule.substr(2));
}

}  // namespace
}  // namespace payeecore
