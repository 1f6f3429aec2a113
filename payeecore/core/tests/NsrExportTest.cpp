/*
 * Tests what the person manager gives out: export files, print jobs, and the persons it finds for
 * a text on the clipboard. The fixture stores three persons, loads them with Init and sets an
 * amount on one of them. Export files are opened again through the host's Excel and text services
 * and compared cell by cell, while print jobs are read from the list the fake platform keeps. The
 * manager's calls return 0 or -1, and the message is read from its error info before the next
 * call.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "NsrTransferTestEnv.h"
#include "reportprint/ReportPrinter.h"
#include "testing/FontLeakSuppression.h"

namespace payeecore {
namespace {

namespace fs = std::filesystem;
using testenv::IdNumber;

// The standard output of a command; empty when it cannot run.
std::string Output(const std::string& command) {
    std::string out;
    // The pipe is closed by pclose on each way out; unique_ptr does not call it when popen gave
    // null.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    // Blocks are appended by the length fread reports, so the buffer needs no terminating zero. A
    // length of 0 ends the loop, at the end of the output or on an error.
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
    return out;
}

// Asks the shell, whose "command -v" exits with 0 when it finds the name; the path it prints is
// thrown away.
bool HasProgram(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

class NsrExportTest : public testenv::TTransferTest {
protected:
    void SetUp() override {
        TTransferTest::SetUp();
        // P1 and P2 have resident identity cards, P3 has another kind of document and country 840.
        // P2 differs from P1 in its last value as well, and it is the person that export range 2
        // leaves out.
        Store({{"P1", "201", Zhang, "张三", "A01"},
               {"P2", "201", Li, "李四", "A02", "156", 0, 1},
               {"P3", "208", "E1234567", "John Smith", "A03", "840"}});
        // Init comes after Store, because it loads the stored persons into the month's list that
        // the lines below search.
        ASSERT_EQ(Init(), 0);
        auto month = Manager()->GetNsrItems();
        // Set on the loaded person and not in the database, so it has to follow Init.
        month->GetNsrItem(month->IndexOfNsrID("P1"))->SetPropTextByName("GRGBZE", "1234.5");
    }

    // Looks the persons up by ID, so the order is P1, P2, P3 however the month's list is sorted.
    // Each call builds a new list, which a test may change without affecting the next call.
    rtl::Ref<INsrItems> All() {
        auto list = Manager()->NewNsrItems();
        auto month = Manager()->GetNsrItems();
        for (const char* id : {"P1", "P2", "P3"})
            list->Add(month->GetNsrItem(month->IndexOfNsrID(id)));
        return list;
    }

    // Only prepares the request; the tests pass it to ExprotObjects themselves. Type 1 writes a
    // workbook and type 0 a text file.
    rtl::Ref<framework::IExportInfo> Export(const std::string& file, int32_t type, int32_t range) {
        auto info = Manager()->NewExportInfo();
        info->SetFileName(file);
        info->SetFileType(type);
        info->SetExportRange(range);
        info->GetItems()->Clear();
        auto all = All();
        for (int32_t i = 0; i < all->GetCount(); ++i) info->GetItems()->Add(all->GetItem(i));
        return info;
    }

    const std::string Zhang = IdNumber("19850105", 11);
    const std::string Li = IdNumber("19900203", 22);
};

// Range 2 keeps the persons with NSRZT 0 (in the caller's list too); the file reopens with the
// export columns in their order, display texts, and numbers in the amount columns.
TEST_F(NsrExportTest, AnExportReopensWithTheSameColumnsAndValues) {
    // The captions are taken from the manager's columns, so what is fixed here is that these four
    // come first, in this order.
    std::vector<std::string> expected;
    auto columns = Manager()->GetColumnInfos();
    for (const char* prop : {"GH", "XM", "ZZLX", "ZZHM"})
        expected.push_back(columns->GetItem(columns->IndexOfPropName(prop))->GetCaption());
    for (const auto& [name, type] :
         {std::pair{std::string("persons.xlsx"), 1}, std::pair{std::string("persons.txt"), 0}}) {
        SCOPED_TRACE(name);
        const std::string file = (FFiles.Path() / name).string();
        // Built anew for each file type, because range 2 removes a person from the list inside the
        // request.
        auto info = Export(file, type, 2);
        ASSERT_EQ(Manager()->ExprotObjects(info.Get(), nullptr), 0)
            << Manager()->GetErrorInfo()->GetErrorMsg();
        EXPECT_EQ(Manager()->GetErrorInfo()->GetErrorCode(), 0);
        // A successful export leaves a message too, with code 0. It counts the persons written, 2
        // of the 3 handed in.
        EXPECT_EQ(Manager()->GetErrorInfo()->GetErrorMsg(), "成功导出2条信息。");
        EXPECT_EQ(info->GetItems()->GetCount(), 2);

        // Declared outside the branches, so the same checks run on both file types; the service
        // that opened the file stays open until they are done.
        rtl::Ref<svclib::IExcelSheet> sheet;
        auto excel = framework::GetExcelService();
        auto text = framework::GetTextService();
        if (type == 1) {
            ASSERT_TRUE(excel->Open(file)) << excel->GetLastError();
            sheet = excel->GetCells();
        } else {
            ASSERT_TRUE(text->Open(file)) << text->GetLastError();
            sheet = text->GetTable();
        }
        EXPECT_EQ(sheet->GetColCount(), 48);
        // One header row and two persons.
        EXPECT_EQ(sheet->GetRowCount(), 3);
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(sheet->GetCellText(k, 0), expected[k]);
        EXPECT_EQ(sheet->GetCellText(0, 1), "A01");
        EXPECT_EQ(sheet->GetCellText(1, 1), "张三");
        EXPECT_EQ(sheet->GetCellText(2, 1), "居民身份证");
        EXPECT_EQ(sheet->GetCellText(3, 1), Zhang);
        // P3 follows P1 directly, since P2 was left out and leaves no empty row.
        EXPECT_EQ(sheet->GetCellText(0, 2), "A03");
        const int32_t amount = 23;  // GRGBZE
        EXPECT_EQ(sheet->GetCellText(amount, 0), "个人投资额");
        if (type == 1) {
            // The workbook keeps the amount as a number that reads back as 1234.5, while the text
            // file holds it formatted with two decimals. P3 has no amount and reads as 0.
            EXPECT_EQ(sheet->GetCell(amount, 1)->GetCellType(), 1);
            EXPECT_DOUBLE_EQ(sheet->GetAsFloat(amount, 1), 1234.5);
            EXPECT_DOUBLE_EQ(sheet->GetAsFloat(amount, 2), 0);
        } else {
            EXPECT_EQ(sheet->GetCellText(amount, 1), "1234.50");
        }
        excel->Close();
        text->Close();
    }
}

// The person view marks the grid's visible columns for export: the others stay out, in order.
TEST_F(NsrExportTest, ColumnsWhoseExportFlagIsOffAreLeftOut) {
    auto columns = Manager()->GetColumnInfos();
    auto flag = [&](const char* prop) { return columns->GetItem(columns->IndexOfPropName(prop)); };
    // The request has no field for this: the flags sit on the manager's own columns, so they are
    // set before the export and put back after it.
    flag("GH")->SetIsExport(false);
    flag("ZZLX")->SetIsExport(false);
    const std::string file = (FFiles.Path() / "visible.txt").string();
    auto info = Export(file, 0, 1);
    ASSERT_EQ(Manager()->ExprotObjects(info.Get(), nullptr), 0)
        << Manager()->GetErrorInfo()->GetErrorMsg();
    flag("GH")->SetIsExport(true);
    flag("ZZLX")->SetIsExport(true);
    auto text = framework::GetTextService();
    ASSERT_TRUE(text->Open(file)) << text->GetLastError();
    auto sheet = text->GetTable();
    // Two of the 48 columns are off, which leaves 46. XM and ZZHM move up to columns 0 and 1 with
    // no gap.
    EXPECT_EQ(sheet->GetColCount(), 46);
    EXPECT_EQ(sheet->GetCellText(0, 0), flag("XM")->GetCaption());
    EXPECT_EQ(sheet->GetCellText(1, 0), flag("ZZHM")->GetCaption());
    EXPECT_EQ(sheet->GetCellText(0, 1), "张三");
    text->Close();
}

// The return value tells failure, not the error code: the text file that cannot be written gives
// -1 with code 0.
TEST_F(NsrExportTest, AnExportThatCannotRunSaysWhy) {
    struct TCase {
        std::string File;
        int32_t Type, Range, Code;
        std::string Message;
    };
    const std::string missing = (FFiles.Path() / "no/such/persons.xlsx").string();
    // The first case shows that the type decides and not the file name, which ends in .xlsx. The
    // other two write into a folder that does not exist, and the workbook's message names just the
    // file, without its path.
    const TCase cases[] = {
        {(FFiles.Path() / "a.xlsx").string(), 5, 1, 1000001, "不支持该类型文件的导出。"},
        {missing, 1, 1, 1, "\"persons.xlsx\"文件正在被使用，请先关闭该文件，再进行本操作。"},
        {(FFiles.Path() / "no/such/p.txt").string(), 0, 1, 0, "写文件失败！"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        auto info = Export(c.File, c.Type, c.Range);
        EXPECT_EQ(Manager()->ExprotObjects(info.Get(), nullptr), -1);
        EXPECT_EQ(Manager()->GetErrorInfo()->GetErrorCode(), c.Code);
        EXPECT_EQ(Manager()->GetErrorInfo()->GetErrorMsg(), c.Message);
    }
    auto none = Export((FFiles.Path() / "b.xlsx").string(), 1, 1);
    // The path could be written this time; the empty list alone stops the export.
    none->GetItems()->Clear();
    EXPECT_EQ(Manager()->ExprotObjects(none.Get(), nullptr), -1);
    EXPECT_EQ(Manager()->GetErrorInfo()->GetErrorMsg(), "没有可处理的数据！");
}

// The summary prints first; the details print persons at home and from abroad with their own
// layouts; every print carries the agent's parameters and one record per person.
TEST_F(NsrExportTest, PrintsGoToTheHostsReportPrinter) {
    auto& platform = FEnv.Platform();
    ASSERT_EQ(Manager()->PrintObjects(All().Get(), "PRINT=Summary;PRINT=Details;", nullptr), 0)
        << Manager()->GetErrorInfo()->GetErrorMsg();
    // One summary and two detail prints, since the details are split by layout.
    ASSERT_EQ(platform.Prints.size(), 3u);
    const std::string reports = (ClientFolder() / "Report").string() + "/";
    struct TExpected {
        const char* Template;
        const char* Config;
        size_t Records;
        size_t Params;
    };
    // The summary holds all three persons, the details at home P1 and P2, the details from abroad
    // P3. The first two share a template and differ in their configuration file.
    const TExpected expected[] = {{"nsrjcxxNJXX.rav", "rpt_nsrjcxxzb.xml", 3, 4},
                                  {"nsrjcxxNJXX.rav", "rpt_nsrjcxxNJXX.xml", 2, 2},
                                  {"nsrjcxxWJXX.rav", "rpt_nsrjcxxWJXX.xml", 1, 2}};
    for (size_t i = 0; i < 3; ++i) {
        const auto& print = platform.Prints[i];
        EXPECT_EQ(print.TemplateFile, reports + expected[i].Template);
        EXPECT_EQ(print.ConfigFile, reports + expected[i].Config);
        EXPECT_EQ(print.PrinterSettings, reports + "PrinterSet.xml");
        EXPECT_EQ(print.Data.Records.size(), expected[i].Records);
        ASSERT_EQ(print.Params.size(), expected[i].Params);
        EXPECT_EQ(print.Params[0],
                  (std::pair<std::string, std::string>{"kjywrbm", "91110000MA0000000X"}));
        // The second parameter is the number of records as text, here "3", "2" and "1".
        EXPECT_EQ(print.Params[1].second, std::to_string(expected[i].Records));
    }
    EXPECT_EQ(platform.Prints[0].Params[2].second, "某某科技有限公司");

    // A failing printer and a missing layout stop with their texts.
    platform.Prints.clear();
    // The fake still records the print it refuses, so one entry below means that the first detail
    // print was tried and the second was not.
    platform.PrintResult = false;
    platform.PrintError = "打印机不可用。";
    EXPECT_EQ(Manager()->PrintObjects(All().Get(), "PRINT=Details;", nullptr), -1);
    EXPECT_EQ(Manager()->GetErrorInfo()->GetErrorCode(), 1);
    EXPECT_EQ(Manager()->GetErrorInfo()->GetErrorMsg(), "打印机不可用。");
    EXPECT_EQ(platform.Prints.size(), 1u);  // the persons from abroad are not printed
    platform.PrintResult = true;
    platform.Prints.clear();
    // The summary's configuration is missing, and no print is recorded at all: the error also
    // keeps back the details, whose files are still there.
    fs::remove(ClientFolder() / "Report/rpt_nsrjcxxzb.xml");
    EXPECT_EQ(Manager()->PrintObjects(All().Get(), "PRINT=Summary;PRINT=Details;", nullptr), -1);
    EXPECT_EQ(Manager()->GetErrorInfo()->GetErrorMsg(), "没有找到相应的配置文件[rpt_nsrjcxxzb]！");
    EXPECT_TRUE(platform.Prints.empty());
    EXPECT_EQ(Manager()->PrintObjects(Manager()->NewNsrItems().Get(), "PRINT=Details;", nullptr),
              -1);
    EXPECT_EQ(Manager()->GetErrorInfo()->GetErrorMsg(), "请选择要打印的人员信息！");
    // Without a PRINT entry there is nothing to do, and that counts as success, unlike the empty
    // list above.
    EXPECT_EQ(Manager()->PrintObjects(All().Get(), "", nullptr), 0);
}

// The report printer's stand-in lays the summary out into a PDF whose text holds the persons'
// names and numbers.
TEST_F(NsrExportTest, ThePrintedSummaryIsAPdfWithTheNamesAndNumbers) {
    if (!HasProgram("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_EQ(Manager()->PrintObjects(All().Get(), "PRINT=Summary;PRINT=Details;", nullptr), 0);
    const auto& prints = FEnv.Platform().Prints;
    ASSERT_EQ(prints.size(), 3u);
    for (size_t i = 0; i < prints.size(); ++i) {
        const std::string pdf = (FFiles.Path() / ("print" + std::to_string(i) + ".pdf")).string();
        std::string error;
        // Takes exactly what the platform recorded, so the PDF shows the data the manager really
        // sent.
        ASSERT_TRUE(reportprint::PrintToPdf(
            {prints[i].TemplateFile, prints[i].ConfigFile, prints[i].Params, prints[i].Data}, pdf,
            error))
            << error;
        // Masked with all permission bits, the file must be readable and writable for its owner
        // and closed to everyone else.
        EXPECT_EQ(fs::status(pdf).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        // The "-" at the end sends the text to standard output, where Output collects it.
        const std::string text = Output("pdftotext -layout '" + pdf + "' -");
        SCOPED_TRACE(text);
        // Print 0 is the summary, 1 the persons at home, 2 those from abroad. The persons at home
        // are therefore expected in 0 and 1, and John Smith in 0 and 2.
        if (i < 2) {
            EXPECT_NE(text.find("张三"), std::string::npos);
            EXPECT_NE(text.find(Zhang), std::string::npos);
            EXPECT_NE(text.find(Li), std::string::npos);
        }
        if (i != 1) {
            EXPECT_NE(text.find("John Smith"), std::string::npos);
            EXPECT_NE(text.find("E1234567"), std::string::npos);
        }
        // The text layer names a few ideographs by the radical of the same glyph (人 as U+2F08),
        // so the texts looked for avoid them.
        if (i == 0) {
            EXPECT_NE(text.find("基础信息表"), std::string::npos);
            EXPECT_NE(text.find("某某科技有限公司"), std::string::npos);
            EXPECT_NE(text.find("91110000MA0000000X"), std::string::npos);
            EXPECT_NE(text.find("份证"), std::string::npos);
            EXPECT_NE(text.find("A03"), std::string::npos);
        }
        // A picture of the first page, for a person to look at (ULV_KEEP_PRINTS keeps it).
        if (const char* keep = std::getenv("ULV_KEEP_PRINTS"); keep && HasProgram("pdftoppm")) {
            Output("pdftoppm -png -r 60 -f 1 -l 1 '" + pdf + "' '" + keep + "/print" +
                   std::to_string(i) + "'");
        }
    }
}

// Covers a full table with a header, the IsForeigner filter, a lone name, and texts in which
// nobody is found.
TEST_F(NsrExportTest, TheClipboardQueryFindsEveryListedPersonOnce) {
    auto& ui = FEnv.UI();
    // The header, the blank line and the unknown Z99 match nobody and are passed over without an
    // error.
    ui.ClipboardText = "工号\t姓名\t证照号码\r\nA01\t张三\t" + Zhang + "\r\nA02\t李四\t" + Li +
                       "\r\nA03\tJohn Smith\tE1234567\r\n\r\nZ99\t无此人\t000\r\n";
    auto result = Manager()->NewNsrItems();
    ASSERT_EQ(Manager()->LoadDataByClipboard(result.Get(), "", nullptr), 0);
    std::vector<std::string> ids;
    for (int32_t i = 0; i < result->GetCount(); ++i)
        ids.push_back(result->GetNsrItem(i)->GetNSRID());
    EXPECT_EQ(ids, (std::vector<std::string>{"P1", "P2", "P3"}));
    // The page info is brought up to date along with the list.
    EXPECT_EQ(Manager()->GetPageInfo()->GetRecordCount(), 3);

    struct TCase {
        const char* Params;
        std::vector<std::string> Ids;
    };
    // A filter that leaves nobody, as with the value 2, still returns 0; the error is kept for a
    // text that matches no person.
    const TCase kinds[] = {
        {"IsForeigner=1;", {"P3"}}, {"IsForeigner=0;", {"P1", "P2"}}, {"IsForeigner=2;", {}}};
    for (const TCase& c : kinds) {
        // The same list is passed each time and has to be replaced, not added to, or the IDs of
        // the case before would still be in it.
        ASSERT_EQ(Manager()->LoadDataByClipboard(result.Get(), c.Params, nullptr), 0) << c.Params;
        ids.clear();
        for (int32_t i = 0; i < result->GetCount(); ++i)
            ids.push_back(result->GetNsrItem(i)->GetNSRID());
        EXPECT_EQ(ids, c.Ids) << c.Params;
    }

    // Names only, in the second column: found by the names.
    ui.ClipboardText = "x\t李四\n";
    ASSERT_EQ(Manager()->LoadDataByClipboard(result.Get(), "", nullptr), 0);
    ASSERT_EQ(result->GetCount(), 1);
    EXPECT_EQ(result->GetNsrItem(0)->GetNSRID(), "P2");

    // No text, a bare line end, and words that are nobody's name or number all end with the same
    // message.
    for (const char* text : {"", "\r\n", "nobody\there\n"}) {
        ui.ClipboardText = text;
        EXPECT_EQ(Manager()->LoadDataByClipboard(result.Get(), "", nullptr), -1) << text;
        EXPECT_EQ(Manager()->GetErrorInfo()->GetErrorMsg(),
                  "您复制的内容中找不到有效的[工号]或[证照号码]或[姓名]！");
    }
}

// The column of a name is looked for in the first five lines, in their first 255 characters.
TEST_F(NsrExportTest, TheClipboardColumnIsFoundInTheHeadOfTheFirstLines) {
    auto& ui = FEnv.UI();
    auto result = Manager()->NewNsrItems();
    // Longer than the 255 characters, so the A01 placed after it and a tab starts beyond the part
    // that is searched.
    const std::string pad(300, 'x');
    ui.ClipboardText = "1\n2\n3\n4\n5\nA01\n";  // the sixth line is too late
    EXPECT_EQ(Manager()->LoadDataByClipboard(result.Get(), "", nullptr), -1);
    ui.ClipboardText = pad + "\tA01\n";  // past the 255 characters
    EXPECT_EQ(Manager()->LoadDataByClipboard(result.Get(), "", nullptr), -1);
    // The same number on the fifth line, one line earlier than in the first case, is found.
    ui.ClipboardText = "1\n2\n3\n4\nA01\n";
    EXPECT_EQ(Manager()->LoadDataByClipboard(result.Get(), "", nullptr), 0);
    EXPECT_EQ(result->GetCount(), 1);
}

}  // namespace
}  // namespace payeecore
