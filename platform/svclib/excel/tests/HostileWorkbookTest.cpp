// Workbooks made to hurt: cells at the last column, many such sheets, rows past what an import
// takes, dates no text can show. The service keeps what it holds small and says what it refused.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "excel/ExcelService.h"
#include "testing/HeapPeak.h"
#include "testing/Workbook.h"
#include "winapi/TempDir.h"
#include "workbook/tests/TestFiles.h"

namespace svclib {
namespace {

using Parts = std::vector<std::pair<std::string, std::string>>;

// A package of the given sheets (each the inside of its <sheetData>), the second cell format a
// date; deflated, as a hostile file comes.
std::filesystem::path Package(const std::vector<std::string>& sheets) {
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::string list, rels;
    Parts parts;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        list += "<sheet name=\"第" + n + "页\" sheetId=\"" + n + "\" r:id=\"s" + n + "\"/>";
        rels += "<Relationship Id=\"s" + n + "\" Type=\"" + rel +
                "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        parts.push_back({"xl/worksheets/sheet" + n + ".xml", "<worksheet xmlns=\"" + ns +
                                                                 "\"><sheetData>" + sheets[i] +
                                                                 "</sheetData></worksheet>"});
    }
    parts.push_back({"_rels/.rels", "<Relationships><Relationship Id=\"r1\" Type=\"" + rel +
                                        "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                                        "</Relationships>"});
    parts.push_back({"xl/workbook.xml", "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel +
                                            "\"><sheets>" + list + "</sheets></workbook>"});
    parts.push_back({"xl/_rels/workbook.xml.rels",
                     "<Relationships>" + rels + "<Relationship Id=\"st\" Type=\"" + rel +
                         "/styles\" Target=\"styles.xml\"/></Relationships>"});
    parts.push_back({"xl/styles.xml", "<styleSheet xmlns=\"" + ns +
                                          "\"><cellXfs count=\"2\"><xf numFmtId=\"0\"/>"
                                          "<xf numFmtId=\"14\"/></cellXfs></styleSheet>"});
    return workbook::test::MakeZip(parts, ".xlsx", ZIP_CM_DEFLATE);
}

std::string Cell(const std::string& ref, const std::string& value, const char* style = "0") {
    return "<c r=\"" + ref + "\" s=\"" + style + "\"><v>" + value + "</v></c>";
}

// Rows `first` to `last` (from 1), each with one number in column XFD, the last of a sheet.
std::string FarCells(int first, int last) {
    std::string data;
    for (int r = first; r <= last; ++r)
        data += "<row r=\"" + std::to_string(r) + "\">" + Cell("XFD" + std::to_string(r), "7") +
                "</row>";
    return data;
}

// The heap the call takes at its worst; with no figure (no sanitizer) the bound holds trivially.
size_t Peak(const std::function<void()>& fn) { return testsupport::HeapPeak(fn).value_or(0); }

TEST(HostileWorkbookTest, FarCellsCostNoMoreThanNearOnes) {
    auto svc = rtl::MakeRef<TExcelService>();
    const auto file = Package({FarCells(1, 610)});
    ASSERT_LT(std::filesystem::file_size(file), 20000u);
    // Padded to their last column the rows took half a gigabyte.
    EXPECT_LT(Peak([&] { ASSERT_TRUE(svc->Open(file.string())) << svc->GetLastError(); }),
              8u << 20);
    auto cells = svc->GetCells();
    EXPECT_EQ(cells->GetRowCount(), 610);
    EXPECT_EQ(cells->GetColCount(), 16384);
    EXPECT_EQ(cells->GetCellText(16383, 609), "7");
    EXPECT_EQ(cells->GetCellText(16382, 609), "");
    EXPECT_EQ(cells->GetCell(0, 5)->GetCellType(), 0);
    EXPECT_FALSE(cells->IsRowEmpty(300));
    EXPECT_FALSE(cells->HasMoreRows());
}

// Rows that come out of order or twice land where their numbers say; a row read again replaces
// the one before it, as the rows in order are appended.
TEST(HostileWorkbookTest, RowsOutOfOrderOrRepeatedLandByTheirNumbers) {
    auto svc = rtl::MakeRef<TExcelService>();
    const std::string data = "<row r=\"3\">" + Cell("C3", "3") + "</row><row r=\"1\">" +
                             Cell("A1", "1") + "</row><row r=\"3\">" + Cell("B3", "5") +
                             "</row><row r=\"4\">" + Cell("A4", "4") + "</row>";
    ASSERT_TRUE(svc->Open(Package({data}).string())) << svc->GetLastError();
    auto cells = svc->GetCells();
    EXPECT_EQ(cells->GetRowCount(), 4);
    EXPECT_EQ(cells->GetColCount(), 3);
    EXPECT_EQ(cells->GetCellText(0, 0), "1");
    EXPECT_EQ(cells->GetCellText(1, 2), "5");
    EXPECT_EQ(cells->GetCellText(2, 2), "");
    EXPECT_EQ(cells->GetCellText(0, 3), "4");
    EXPECT_TRUE(cells->IsRowEmpty(1));
}

// Eight such sheets: the first is read at the open, another when asked for, and together they
// stay under the workbook's bound.
TEST(HostileWorkbookTest, OnlyTheSheetsAskedForAreReadAndTheyShareOneBound) {
    auto svc = rtl::MakeRef<TExcelService>();
    const std::vector<std::string> sheets(8, FarCells(1, 300));  // 4.9 million cells each
    const auto file = Package(sheets);
    EXPECT_LT(Peak([&] { ASSERT_TRUE(svc->Open(file.string())) << svc->GetLastError(); }),
              8u << 20);
    auto book = svc->GetWorkbook();
    ASSERT_EQ(book->GetSheetCount(), 8);
    auto second = book->GetSheet(1);
    ASSERT_TRUE(second) << svc->GetLastError();
    EXPECT_EQ(second->GetName(), "第2页");
    EXPECT_EQ(second->GetCellText(16383, 299), "7");
    // A third would pass ten million.
    EXPECT_FALSE(book->GetSheet(7));
    EXPECT_NE(svc->GetLastError().find("超出读取限制：单元格数超过10000000个"), std::string::npos)
        << svc->GetLastError();
    EXPECT_FALSE(book->SelectSheet(2));
    EXPECT_EQ(svc->GetCells()->GetName(), "第1页");
}

// An import asks for the rows it takes: what lies below is never read, only noticed.
TEST(HostileWorkbookTest, OpenRowsReadsNoFurtherThanAsked) {
    std::string data;
    for (int r = 1; r <= 5; ++r)
        data +=
            "<row r=\"" + std::to_string(r) + "\">" + Cell("A" + std::to_string(r), "1") + "</row>";
    const std::string blank = "<row r=\"9\"><c r=\"B9\" s=\"1\"/></row>";  // formatted only
    const auto plain = Package({data + blank});
    const auto hostile = Package({data + FarCells(100, 800)});  // 11.5 million cells
    struct Case {
        std::filesystem::path File;
        int32_t Limit;
        int32_t Rows;
        bool More;
    } cases[] = {
        {plain, 0, 5, false}, {plain, 3, 3, true},   {plain, 5, 5, false},
        {plain, 9, 5, false}, {hostile, 6, 5, true},
    };
    auto svc = rtl::MakeRef<TExcelService>();
    for (const auto& c : cases) {
        ASSERT_TRUE(svc->OpenRows(c.File.string(), c.Limit)) << svc->GetLastError();
        EXPECT_EQ(svc->GetCells()->GetRowCount(), c.Rows) << c.Limit;
        EXPECT_EQ(svc->GetCells()->HasMoreRows(), c.More) << c.Limit;
    }
    EXPECT_FALSE(svc->Open(hostile.string()));
    EXPECT_NE(svc->GetLastError().find("单元格数超过10000000个"), std::string::npos);
}

// A date no text can show is the reader's error, naming its sheet, row and column; the sheets
// before it stay readable.
TEST(HostileWorkbookTest, ADateOutOfRangeIsTheReadersError) {
    const std::string good = "<row r=\"1\">" + Cell("A1", "43496", "1") + "</row>";
    const std::string bad = good + "<row r=\"2\">" + Cell("B2", "1e7", "1") + "</row>";
    auto svc = rtl::MakeRef<TExcelService>();
    EXPECT_FALSE(svc->Open(Package({bad}).string()));
    EXPECT_NE(svc->GetLastError().find("工作表[第1页]第2行B列的日期值超出范围"), std::string::npos)
        << svc->GetLastError();

    ASSERT_TRUE(svc->Open(Package({good, bad}).string())) << svc->GetLastError();
    EXPECT_EQ(svc->GetCells()->GetCellText(0, 0), "2019-01-31");
    EXPECT_FALSE(svc->GetWorkbook()->GetSheet(1));
    EXPECT_NE(svc->GetLastError().find("工作表[第2页]第2行B列的日期值超出范围"), std::string::npos)
        << svc->GetLastError();
}

// Cells of empty text show nothing: they are not held, so a sheet of them costs no more than a
// blank one, whether the bound of the cells refuses it or an import's bound of rows reads past
// them. (Held, such cells took some 60 bytes each.)
TEST(HostileWorkbookTest, CellsOfEmptyTextCostNothingUpToTheBound) {
    const auto wide = winapi::NewTempFile("emptywide", ".xlsx");
    testsupport::WriteLongWorkbook(wide, {}, 13, std::vector<std::string>(16384, ""),
                                   testsupport::TEmptyCells::EmptyText);  // 213 thousand cells
    const auto tall = winapi::NewTempFile("emptytall", ".xlsx");
    testsupport::WriteLongWorkbook(tall, {{"姓名", "证照号码"}}, 110000,
                                   std::vector<std::string>(2, ""),
                                   testsupport::TEmptyCells::EmptyText);
    auto limits = ServiceLimits();
    limits.MaxCells = 200'000;
    auto narrow = rtl::MakeRef<TExcelService>(workbook::OpenOptions{limits, {}, {}});
    bool opened = true;
    EXPECT_LT(Peak([&] { opened = narrow->Open(wide.string()); }), size_t{2} << 20);
    EXPECT_FALSE(opened);
    EXPECT_NE(narrow->GetLastError().find("单元格数超过200000个"), std::string::npos)
        << narrow->GetLastError();

    auto svc = rtl::MakeRef<TExcelService>();
    EXPECT_LT(Peak([&] { opened = svc->OpenRows(tall.string(), 100001); }), size_t{2} << 20);
    ASSERT_TRUE(opened) << svc->GetLastError();
    EXPECT_EQ(svc->GetCells()->GetRowCount(), 1);
    EXPECT_FALSE(svc->GetCells()->HasMoreRows());
    EXPECT_TRUE(svc->GetCells()->IsRowEmpty(5));
}

// Failures that once passed for success, or named a place no clerk can find, each say what
// went wrong and where: the file, the sheet, the row and column a clerk sees.
TEST(HostileWorkbookTest, DamagedFilesSayWhatAndWhereAClerkLooks) {
    // A workbook whose sheet list is damaged opened as one without sheets, read as empty.
    std::string legacy;
    {
        std::ifstream in(workbook::test::Fixture("legacy.xls"), std::ios::binary);
        legacy.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(legacy.size(), 528u);
    legacy.replace(512, 16, std::string(16, '\xFF'));
    const auto noSheets = winapi::NewTempFile("nosheets", ".xls");
    std::ofstream(noSheets, std::ios::binary) << legacy;
    // A shared text that is not there, in sheet row 9 of a part written over many lines.
    std::string lines;
    for (int r = 1; r <= 9; ++r)
        lines += "\n<row r=\"" + std::to_string(r) + "\">" +
                 (r < 9 ? Cell("A" + std::to_string(r), "1")
                        : std::string("<c r=\"B9\" t=\"s\"><v>5</v></c>")) +
                 "</row>";
    struct Case {
        const char* Name;
        std::filesystem::path File;
        std::vector<std::string> Texts;
    } cases[] = {
        {"damaged sheet list", noSheets, {noSheets.string(), "没有可读取的工作表"}},
        {"missing shared text", Package({lines}), {"工作表[第1页]第9行B列共享字符串序号无效"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto svc = rtl::MakeRef<TExcelService>(
            workbook::OpenOptions{ServiceLimits(), {}, {.Enabled = false}});
        EXPECT_FALSE(svc->Open(c.File.string()));
        for (const auto& text : c.Texts)
            EXPECT_NE(svc->GetLastError().find(text), std::string::npos) << svc->GetLastError();
    }
}

}  // namespace
}  // namespace svclib
