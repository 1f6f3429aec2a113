#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <atomic>

#include "rtl/DateTime.h"
#include "testing/HeapPeak.h"
#include "testing/ZipSizes.h"
#include "TestFiles.h"
#include "workbook/CellText.h"
#include "workbook/Reader.h"

namespace workbook {
namespace {

using test::At;
using test::Fixture;
using test::MakeZip;
using test::MinimalParts;
using test::ReadAllRows;

// A workbook written by libxlsxwriter with a value of every kind in row 2 and a second sheet.
std::filesystem::path WriteKindsWorkbook() {
    auto path = winapi::NewTempFile("kinds", ".xlsx");
    lxw_workbook* wb = workbook_new(path.c_str());
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format* stamp = workbook_add_format(wb);
    format_set_num_format(stamp, "yyyy-mm-dd hh:mm:ss");
    lxw_format* cjk = workbook_add_format(wb);
    format_set_num_format_index(cjk, 57);  // an East Asian built-in date format
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");

    lxw_worksheet* ws = workbook_add_worksheet(wb, "人员信息");
    const char* titles[] = {"工号", "姓名", "金额",     "出生日期", "时间",
                            "在职", "公式", "文本公式", "月份"};
    for (int c = 0; c < 9; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], nullptr);
    worksheet_write_string(ws, 1, 0, "001", nullptr);
    worksheet_write_string(ws, 1, 1, "张三", nullptr);
    worksheet_write_number(ws, 1, 2, 1234.5, money);
    worksheet_write_number(ws, 1, 3, 43496, date);
    worksheet_write_number(ws, 1, 4, 43496.5, stamp);
    worksheet_write_boolean(ws, 1, 5, 1, nullptr);
    worksheet_write_formula_num(ws, 1, 6, "=C2*2", nullptr, 2469);
    worksheet_write_formula_str(ws, 1, 7, "=B2&\"!\"", nullptr, "张三!");
    worksheet_write_number(ws, 1, 8, 43466, cjk);
    worksheet_write_string(ws, 3, 2, "第四行", nullptr);

    lxw_worksheet* second = workbook_add_worksheet(wb, "第二页");
    for (int r = 0; r < 100; ++r) worksheet_write_number(second, lxw_row_t(r * 2), 0, r, nullptr);
    workbook_close(wb);
    return path;
}

TEST(XlsxReaderTest, ReadsEveryKindOfCell) {
    auto path = WriteKindsWorkbook();
    auto book = OpenWorkbook(path);
    EXPECT_EQ(book->Format(), FileFormat::Xlsx);
    ASSERT_EQ(book->SheetNames(), (std::vector<std::string>{"人员信息", "第二页"}));
    EXPECT_FALSE(book->Date1904());
    auto rows = ReadAllRows(*book);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].Index, 3u);  // row 3 is absent and skipped

    EXPECT_EQ(At(rows, 1, 0).Text, "姓名");
    struct Case {
        uint32_t Col;
        CellType Type;
        const char* Batch;
        bool Formula;
    } cases[] = {
        {0, CellType::Text, "001", false},
        {1, CellType::Text, "张三", false},
        {2, CellType::Number, "1234.5", false},
        {3, CellType::Date, "20190131", false},
        {4, CellType::Date, "20190131 12:00:00", false},
        {5, CellType::Bool, "-1", false},
        {6, CellType::Number, "2469", true},
        {7, CellType::Text, "张三!", true},
        {8, CellType::Date, "20190101", false},
        {9, CellType::Empty, "", false},
    };
    for (auto& c : cases) {
        Cell cell = At(rows, c.Col, 1);
        EXPECT_EQ(cell.Type, c.Type) << c.Col;
        EXPECT_EQ(cell.IsFormula, c.Formula) << c.Col;
        EXPECT_EQ(BatchCellText(cell), c.Batch) << c.Col;
    }
    EXPECT_EQ(At(rows, 3, 1).Number, rtl::EncodeDate(2019, 1, 31));
    EXPECT_EQ(At(rows, 2, 3).Text, "第四行");
}

TEST(XlsxReaderTest, StopsAtTheRowLimit) {
    auto path = WriteKindsWorkbook();
    auto book = OpenXlsx(path);
    auto all = ReadAllRows(*book, 1);
    ASSERT_EQ(all.size(), 100u);
    EXPECT_EQ(all.back().Index, 198u);
    EXPECT_EQ(all.back().Cells[0].Number, 99);
    auto first = ReadAllRows(*book, 1, 20);
    ASSERT_EQ(first.size(), 10u);
    EXPECT_EQ(first.back().Index, 18u);
    // Two readers of one workbook do not disturb each other.
    auto a = book->OpenSheet(0), b = book->OpenSheet(1);
    Row ra, rb;
    ASSERT_TRUE(a->NextRow(ra));
    ASSERT_TRUE(b->NextRow(rb));
    ASSERT_TRUE(a->NextRow(ra));
    EXPECT_EQ(ra.Cells[1].Text, "张三");
    EXPECT_THROW(book->OpenSheet(2), rtl::ERangeError);
}

// A package written by hand: absolute part names, inline strings, rich text, prefixes, 1904.
TEST(XlsxReaderTest, ReadsHandWrittenPackage) {
    auto book = OpenWorkbook(Fixture("absolute_parts.xlsx"));
    ASSERT_EQ(book->SheetNames(), (std::vector<std::string>{"明细", "Plain"}));
    EXPECT_TRUE(book->Date1904());
    auto rows = ReadAllRows(*book);
    ASSERT_EQ(rows.size(), 3u);
    struct Case {
        uint32_t Col, Row;
        CellType Type;
        const char* Text;  // DisplayText
        bool Formula;
    } cases[] = {
        {0, 0, CellType::Text, "姓名", false},
        {1, 0, CellType::Text, "备注", false},
        {0, 1, CellType::Text, "张三 ", false},  // runs joined, phonetic text left out
        {1, 1, CellType::Text, "行内文本", false},
        {2, 1, CellType::Date, "2021-01-30", false},  // built-in 31 in the 1904 system
        {3, 1, CellType::Date, "2021-01-30 12:00:00", false},
        {4, 1, CellType::Number, "1234.5", false},
        {5, 1, CellType::Bool, "TRUE", false},
        {0, 3, CellType::Number, "2469", true},
        {1, 3, CellType::Text, "张三 !", true},
        {2, 3, CellType::Bool, "TRUE", true},
        {3, 3, CellType::Error, "#DIV/0!", true},
        {4, 3, CellType::Text, "a\rb", false},
        {5, 3, CellType::Empty, "", false},  // a formula without a stored result
    };
    for (auto& c : cases) {
        Cell cell = At(rows, c.Col, c.Row);
        EXPECT_EQ(cell.Type, c.Type) << c.Col << "," << c.Row;
        EXPECT_EQ(DisplayText(cell), c.Text) << c.Col << "," << c.Row;
        EXPECT_EQ(cell.IsFormula, c.Formula) << c.Col << "," << c.Row;
    }
    EXPECT_EQ(BatchCellText(At(rows, 2, 3)), "TRUE");
    EXPECT_EQ(BatchCellText(At(rows, 5, 1)), "-1");

    auto plain = ReadAllRows(*book, 1);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].Index, 0u);
    EXPECT_EQ(plain[0].Cells[1].Number, 2.5);
    EXPECT_EQ(plain[1].Index, 1u);
    EXPECT_EQ(plain[1].Cells[0].Text, "x");
}

TEST(XlsxReaderTest, CustomAndEscapedValues) {
    auto parts = MinimalParts(
        "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>43496</v></c><c r=\"B1\" s=\"2\"><v>43496</v></c>"
        "<c r=\"C1\" t=\"d\"><v>2019-01-31T08:30:00</v></c><c r=\"D1\" t=\"s\"><v>0</v></c>"
        "<c r=\"E1\"><v> 12 </v></c><c r=\"F1\" t=\"inlineStr\"><is><t>_xD83D__xDE00_</t></is></c>"
        "</row>",
        "<si><t>_x005F_x0041_</t></si>",
        "<numFmts><numFmt numFmtId=\"200\" "
        "formatCode=\"[$-804]yyyy&quot;年&quot;m&quot;月&quot;\"/>"
        "<numFmt numFmtId=\"14\" formatCode=\"0.00\"/></numFmts>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"200\"/><xf numFmtId=\"14\"/></cellXfs>");
    auto book = OpenXlsx(MakeZip(parts));
    auto rows = ReadAllRows(*book);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(At(rows, 0, 0).Type, CellType::Date);
    EXPECT_EQ(At(rows, 1, 0).Type, CellType::Number);  // a redefined built-in id counts as given
    EXPECT_EQ(DisplayText(At(rows, 2, 0)), "2019-01-31 08:30:00");
    EXPECT_EQ(At(rows, 3, 0).Text, "_x0041_");
    EXPECT_EQ(At(rows, 4, 0).Number, 12);
    EXPECT_EQ(At(rows, 5, 0).Text, "\xF0\x9F\x98\x80");
}

TEST(XlsxReaderTest, DamagedPackagesAreFormatErrors) {
    struct Case {
        const char* What;
        std::vector<std::pair<std::string, std::string>> Parts;
    } cases[] = {
        {"broken xml", MinimalParts("<row r=\"1\"><c><v>1</v></row>")},
        {"shared index", MinimalParts("<row><c t=\"s\"><v>5</v></c></row>", "<si><t>a</t></si>")},
        {"bad reference", MinimalParts("<row><c r=\"1A\"><v>1</v></c></row>")},
        {"doctype", {}},
        {"no workbook", {{"a.txt", "x"}}},
    };
    cases[3].Parts = MinimalParts("");
    cases[3].Parts[3].second =
        "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><worksheet><sheetData/></worksheet>";
    for (auto& c : cases) {
        try {
            auto book = OpenXlsx(MakeZip(c.Parts));
            ReadAllRows(*book);
            ADD_FAILURE() << c.What;
        } catch (const EWorkbookError& e) {
            EXPECT_EQ(e.GetKind(), EWorkbookError::Kind::Format) << c.What;
            EXPECT_NE(std::string(e.what()).find("已损坏"), std::string::npos) << e.what();
        }
    }
    try {
        OpenXlsxData("not a zip");
        ADD_FAILURE();
    } catch (const EWorkbookError& e) {
        EXPECT_EQ(e.GetKind(), EWorkbookError::Kind::Format);
    }
}

TEST(XlsxReaderTest, LimitsStopHostileSheets) {
    std::string wide = "<row r=\"1\"><c r=\"Z1\"><v>1</v></c></row>";
    std::string tall = "<row r=\"5000\"><c><v>1</v></c></row>";
    std::string many;
    for (int r = 1; r <= 50; ++r)
        many += "<row r=\"" + std::to_string(r) + "\"><c r=\"J" + std::to_string(r) +
                "\"><v>1</v></c></row>";
    struct Case {
        std::string Data;
        Limits L;
    } cases[] = {{wide, {}}, {tall, {}}, {many, {}}, {many, {}}, {many, {}}};
    cases[0].L.MaxColumns = 20;
    cases[1].L.MaxRows = 1000;
    cases[2].L.MaxCells = 400;
    cases[3].L.MaxUncompressedBytes = 1000;
    cases[4].L.MaxPartBytes = 1000;
    for (auto& c : cases) {
        auto path = MakeZip(MinimalParts(c.Data));
        try {
            auto book = OpenXlsx(path, c.L);
            ReadAllRows(*book);
            ADD_FAILURE() << c.Data.substr(0, 40);
        } catch (const EWorkbookError& e) {
            EXPECT_EQ(e.GetKind(), EWorkbookError::Kind::Limit) << e.what();
            EXPECT_NE(std::string(e.what()).find("超出读取限制"), std::string::npos);
        }
    }
    Limits parts;
    parts.MaxParts = 3;
    Limits file;
    file.MaxFileBytes = 100;
    for (auto& l : {parts, file}) {
        try {
            OpenXlsx(MakeZip(MinimalParts(many)), l);
            ADD_FAILURE();
        } catch (const EWorkbookError& e) {
            EXPECT_EQ(e.GetKind(), EWorkbookError::Kind::Limit) << e.what();
        }
    }
}

// A part is judged by the size it declares before anything of it is unpacked, and one that
// unpacks to more than it declares is refused as soon as it does: a bomb costs no time. A read
// stopped by its caller's flag is a cancel, not a bound of the workbook.
TEST(XlsxReaderTest, APartDeclaringTooMuchOrLyingAboutItsSizeIsRefused) {
    std::string rows;
    for (int r = 1; r <= 200; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c><v>1</v></c></row>";
    std::atomic<bool> cancel{true};
    // Bounds far above the part's real size (about 8 KB): only its declaration can refuse it.
    Limits small;
    small.MaxPartBytes = 1u << 20;
    small.MaxUncompressedBytes = 2u << 20;
    Limits partAllowed = small;
    partAllowed.MaxPartBytes = 4u << 20;
    Limits cancelled;
    cancelled.Cancel = &cancel;
    const struct {
        const char* What;
        uint32_t Declared;  // 0: as written
        Limits L;
        EWorkbookError::Kind Kind;
        const char* Said;
    } cases[] = {
        {"declares 3 GB", 0xC0000000u, small, EWorkbookError::Kind::Limit,
         "部件[xl/worksheets/sheet1.xml]解压后超过1048576字节"},
        {"declares less than it holds", 100, small, EWorkbookError::Kind::Limit,
         "部件[xl/worksheets/sheet1.xml]解压后超过其声明的100字节"},
        {"declares more than all parts may hold", 3u << 20, partAllowed,
         EWorkbookError::Kind::Limit, "解压后的内容超过2097152字节"},
        {"cancelled", 0, cancelled, EWorkbookError::Kind::Cancelled, "读取已取消"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const auto path = MakeZip(MinimalParts(rows), ".xlsx", ZIP_CM_DEFLATE);
        if (c.Declared)
            ASSERT_TRUE(testsupport::DeclarePartSize(path, "xl/worksheets/sheet1.xml", c.Declared));
        try {
            auto book = OpenXlsx(path, c.L);
            ReadAllRows(*book);
            ADD_FAILURE() << "read";
        } catch (const EWorkbookError& e) {
            EXPECT_EQ(e.GetKind(), c.Kind) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.Said), std::string::npos) << e.what();
        }
    }
}

// The cell bound is the workbook's: a second sheet (here the same part again) counts on from what
// the first one handed out.
TEST(XlsxReaderTest, TheCellLimitCoversTheWholeWorkbook) {
    std::string many;
    for (int r = 1; r <= 50; ++r)
        many += "<row r=\"" + std::to_string(r) + "\"><c r=\"J" + std::to_string(r) +
                "\"><v>1</v></c></row>";
    auto parts = MinimalParts(many);
    const std::string sheet = "<sheet name=\"S\" sheetId=\"1\" r:id=\"s1\"/>";
    parts[1].second.replace(parts[1].second.find(sheet), sheet.size(),
                            sheet + "<sheet name=\"T\" sheetId=\"2\" r:id=\"s1\"/>");
    Limits limits;
    limits.MaxCells = 700;  // one sheet: 50 rows of 10 cells
    auto book = OpenXlsx(MakeZip(parts), limits);
    ASSERT_EQ(book->SheetCount(), 2u);
    EXPECT_EQ(ReadAllRows(*book, 0).size(), 50u);
    try {
        ReadAllRows(*book, 1);
        ADD_FAILURE();
    } catch (const EWorkbookError& e) {
        EXPECT_EQ(e.GetKind(), EWorkbookError::Kind::Limit);
        EXPECT_NE(std::string(e.what()).find("单元格数超过700个"), std::string::npos) << e.what();
    }
}

// A date cell is only handed out when its text can be shown; otherwise the reader refuses the
// file and names the cell.
TEST(XlsxReaderTest, DatesNoTextCanShowAreRefused) {
    const std::string styles =
        "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>";
    struct Case {
        const char* Value;
        const char* Type;  // the cell's t attribute
        const char* Text;  // shown text; nullptr: refused
    } cases[] = {
        {"43496", "n", "20190131"},
        {"2958465.5", "n", "99991231 12:00:00"},
        {"0", "n", "18991231"},  // serials below 60 are a day off
        // A negative serial is no date (the spreadsheet shows "####"); -1 would pass for the
        // empty date.
        {"-1", "n", nullptr},
        {"-693594", "n", nullptr},
        {"2958466", "n", nullptr},
        {"2958465.999999", "n", nullptr},  // rounds to the year 10000
        {"-693595", "n", nullptr},
        {"1e300", "n", nullptr},
        {"nan", "n", nullptr},
        {"9999-12-31T23:59:59", "d", "99991231 23:59:59"},
    };
    for (const auto& c : cases) {
        const std::string data = "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" s=\"1\" t=\"" +
                                 std::string(c.Type) + "\"><v>" + c.Value + "</v></c></row>";
        try {
            auto rows = ReadAllRows(*OpenXlsx(MakeZip(MinimalParts(data, "", styles))));
            ASSERT_TRUE(c.Text) << c.Value;
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(BatchCellText(At(rows, 1, 0)), c.Text) << c.Value;
        } catch (const EWorkbookError& e) {
            EXPECT_FALSE(c.Text) << c.Value << ": " << e.what();
            EXPECT_EQ(e.GetKind(), EWorkbookError::Kind::Format);
            EXPECT_NE(std::string(e.what()).find("工作表[S]第1行B列的日期值超出范围"),
                      std::string::npos)
                << e.what();
        }
    }
}


TEST(XlsxReaderTest, SharedStringsAreBoundedByTheFileAndTheLimits) {
    const std::string cell = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
    std::string manyItems = "<si/>";
    for (int i = 0; i < 21; ++i) manyItems += manyItems;  // two million empty items
    const std::string longItem = "<si><t>" + std::string(20 << 20, 'x') + "</t></si>";
    std::string fewItems;
    for (int i = 0; i < 50; ++i) fewItems += "<si><t>text " + std::to_string(i) + "</t></si>";
    struct Case {
        const char* What;
        std::string Sst;
        Limits L;
        const char* Message;
    } cases[] = {
        {"items beyond the file's size", "<sst uniqueCount=\"4000000000\">" + manyItems, {},
         "共享字符串超过"},
        {"bytes beyond the file's size", longItem, {}, "共享字符串超过"},
        {"items beyond the limit", fewItems, {}, "共享字符串超过10个"},
        {"bytes beyond the limit", fewItems, {}, "共享字符串超过100字节"},
    };
    cases[2].L.MaxSharedStrings = 10;
    cases[3].L.MaxSharedStringBytes = 100;
    for (auto& c : cases) {
        auto parts = MinimalParts(cell, c.Sst);
        if (c.Sst.rfind("<sst", 0) == 0) parts[4].second = c.Sst + "</sst>";
        // Deflated, as a hostile file packs them: millions of items in a few kilobytes.
        const auto path = MakeZip(parts, ".xlsx", ZIP_CM_DEFLATE);
        const auto fileBytes = std::filesystem::file_size(path);
        const auto peak = testsupport::HeapPeak([&] {
            try {
                auto book = OpenXlsx(path, c.L);
                ReadAllRows(*book);
                ADD_FAILURE() << c.What;
            } catch (const EWorkbookError& e) {
                EXPECT_EQ(e.GetKind(), EWorkbookError::Kind::Limit) << c.What;
                EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
            }
        });
        // Some megabytes for the unpacking; never what the items would take as strings.
        if (peak) {
            EXPECT_LT(*peak, 8u << 20) << c.What << " from " << fileBytes << " bytes";
        }
    }
    // Within the bounds the same items read as before.
    auto book = OpenXlsx(MakeZip(MinimalParts(cell, fewItems), ".xlsx", ZIP_CM_DEFLATE));
    EXPECT_EQ(At(ReadAllRows(*book), 0, 0).Text, "text 0");
}

// The rows of the first sheet, or the error reading them, as text: what the two ways of reading
// a sheet are compared by.
std::string ReadOutcome(const std::filesystem::path& path, const Limits& limits = {},
                        uint32_t rowLimit = 0) {
    std::string out;
    try {
        auto book = OpenXlsx(path, limits);
        for (const auto& row : ReadAllRows(*book, 0, rowLimit)) {
            out += "row " + std::to_string(row.Index) + ":";
            for (const auto& cell : row.Cells)
                out += " [" + std::to_string(int(cell.Type)) + (cell.IsFormula ? "f " : " ") +
                       std::to_string(cell.Number) + " " + cell.Text + "]";
            out += "\n";
        }
    } catch (const EWorkbookError& e) {
        out += "error " + std::to_string(int(e.GetKind())) + " " + e.what();
    }
    return out;
}

// Reads with the direct scanner and with expat alone; both must give the same rows or the same
// error, whatever the sheet holds.
std::pair<std::string, std::string> BothWays(const std::filesystem::path& path,
                                             const Limits& limits = {}, uint32_t rowLimit = 0) {
    detail::SetDirectXmlScan(false);
    std::string expat = ReadOutcome(path, limits, rowLimit);
    detail::SetDirectXmlScan(true);
    return {ReadOutcome(path, limits, rowLimit), expat};
}

TEST(XlsxReaderTest, TheDirectScannerReadsAsExpatDoes) {
    const std::string sst = "<si><t>甲</t></si><si><r><t>乙</t></r><r><t>丙</t></r></si>";
    const std::string styles =
        "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>";
    const char* sheets[] = {
        // what sheets hold
        "<row r=\"1\" spans=\"1:6\"><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\"><v>1.5</v></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t>a&amp;b&#x4E2D;&#20013;&lt;&gt;&quot;&apos;</t></is>"
        "</c><c r=\"D1\" t=\"b\"><v>1</v></c><c r=\"E1\" t=\"e\"><v>#N/A</v></c>"
        "<c r=\"F1\" t=\"str\"><f>A1&amp;\"x\"</f><v>甲x</v></c><c r=\"G1\" s=\"1\"><v>43496</v>"
        "</c><c r=\"H1\" t=\"d\"><v>2019-01-31T08:30:00</v></c></row>",
        "<x:row r=\"1\"><x:c r=\"A1\"><x:v>2</x:v></x:c></x:row><row><c><v>3</v></c></row>",
        "<row r = '2' ><c r='B2'  s = \"0\" ><v> 7 </v></c ></row >\n  <row r=\"4\"/>",
        ("<row r=\"1\"><c r=\"A1\"/><c r=\"C1\"><v>3</v></c><c/><c t=\"inlineStr\"><is><r><t>a</t>"
         "</r><rPh><t>x</t></rPh><r><t xml:space=\"preserve\"> b\t</t></r></is></c></row>"),
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\" foo=\"a>b\"><is><t>a]b]]c&gt;</t></is></c></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>_x0041_&#x10000;é€</t></is></c></row>",
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c><extLst><ext><row r=\"9\"/></ext></extLst></row>",
        "<sheetData></sheetData><row r=\"3\"><c><v>1</v></c></row>",
        // left to expat, which reads them
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><!-- x --><row r=\"2\"><c><v>2</v></c></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[a<b]]></t></is></c></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a\r\nb\rc</t></is></c></row>",
        "<row r=\"1\"><?pi x?><c r=\"A1\"><v>1</v></c></row>",
        "<row r=\"1\"><c r=\"A1\"\tt=\"inlineStr\"><is><t>&#0065;</t></is></c></row>",
        "<row r=\"1\tx\"><c r=\"A1\"><v>1</v></c></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&#xFFFD;\xEF\xBF\xBD</t></is></c></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>2</v></c></row>",
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row>\n<c r=\"1A\"><v>1</v></c></row>",
        // malformed
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>1</v></row>",
        "<row r=\"1\" r=\"2\"><c><v>1</v></c></row>",
        "<row r=\"1\"s=\"2\"><c><v>1</v></c></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&foo;</t></is></c></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&#0;</t></is></c></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a]]>b</t></is></c></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>\xC3\x28</t></is></c></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>\xEF\xBF\xBE</t></is></c></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>\x01</t></is></c></row>",
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>\xED\xA0\x80</t></is></c></row>",
        "<row r=\"1\"><c r=\"A1\" a=\"<\"><v>1</v></c></row>",
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><1c/></row>",
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><sheetData>",
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetDat></sheetData>",
        "<row r=\"1\"><c r=\"A1\"><v>1&amp</v></c></row>",
    };
    for (const char* data : sheets) {
        auto [direct, expat] = BothWays(MakeZip(MinimalParts(data, sst, styles)));
        EXPECT_EQ(direct, expat) << data;
    }
    // Shared strings parts, well formed and not.
    const char* sstParts[] = {
        "<sst><si><t>a&amp;b</t><rPh><t>x</t></rPh></si><si><t xml:space=\"preserve\"> 中 </t>"
        "</si><si/></sst>",
        "<?xml version=\"1.0\"?>\n<x:sst xmlns:x=\"u\" count=\"2\"><x:si><x:t>_x000D_a</x:t>"
        "</x:si><x:si><x:r><x:t>b</x:t></x:r></x:si></x:sst>\n  ",
        "<sst><!-- c --><si><t>a</t></si><si><t>b</t></si></sst>",
        "<sst><si><t>a</t></si><si><t>b</t></si></sst><!-- after -->",
        "<sst><si><t>a\r\nb</t></si><si><t>b</t></si></sst>",
        "<sst><si><t>a</t></si><si><t>b</t></si></sst>junk",
        "<sst><si><t>a</t></si><si><t>b</t></si></sst></sst>",
        "<sst/>",
        "<sst/></sst>",
        "<sst><si><t>a</si></sst>",
        "<sst><si><t>a</t></si><si><t>b</t></si>",
        "<x><sst><si><t>a</t></si><si><t>b</t></si></sst>",
        "<x><sst><si><t>a</t></si><si><t>b</t></si></sst></x>",
    };
    for (const char* sstPart : sstParts) {
        auto parts = MinimalParts("<row r=\"1\"><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c></row>");
        parts[4].second = sstPart;
        auto [direct, expat] = BothWays(MakeZip(parts));
        EXPECT_EQ(direct, expat) << sstPart;
    }
    // An empty sheet, and one that ends inside its rows.
    for (const char* part : {"<worksheet><sheetData/></worksheet>",
                             "<worksheet><sheetData><row r=\"1\"><c><v>1</v></c></row>"}) {
        auto parts = MinimalParts("");
        parts[3].second = part;
        auto [direct, expat] = BothWays(MakeZip(parts));
        EXPECT_EQ(direct, expat) << part;
    }
}

// Long sheets: tokens cut by the pieces the part is read in, a row limit, and a comment after
// many rows, which starts the sheet again with expat: the rows handed out are not handed out
// twice and their cells count once against the workbook's bound.
TEST(XlsxReaderTest, TheDirectScannerStartsAgainWithoutCountingTwice) {
    std::string rows;
    const std::string text(700, 'x');
    for (int r = 1; r <= 3000; ++r) {
        const std::string n = std::to_string(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"C" + n +
                "\" t=\"inlineStr\"><is><t>" + text.substr(0, size_t(r) % 700) + "中&amp;" +
                "</t></is></c></row>";
    }
    const auto plain = MakeZip(MinimalParts(rows), ".xlsx", ZIP_CM_DEFLATE);
    const auto commented = MakeZip(MinimalParts(rows + "<!-- end -->"), ".xlsx", ZIP_CM_DEFLATE);
    Limits exact;
    exact.MaxCells = 3000 * 3;
    Limits under = exact;
    under.MaxCells -= 1;
    struct Case {
        const std::filesystem::path* Path;
        Limits L;
        uint32_t RowLimit;
        const char* Expect;  // what the outcome holds
    } cases[] = {
        {&plain, {}, 0, "row 2999: [1 3000.000000 3000]"},
        {&plain, {}, 1500, "row 1499:"},
        {&commented, {}, 0, "row 2999: [1 3000.000000 3000]"},
        {&commented, exact, 0, "row 2999:"},
        {&commented, under, 0, "单元格数超过8999个"},
    };
    for (const auto& c : cases) {
        auto [direct, expat] = BothWays(*c.Path, c.L, c.RowLimit);
        EXPECT_EQ(direct, expat);
        EXPECT_NE(direct.find(c.Expect), std::string::npos) << c.Expect;
    }
}

}  // namespace
}  // namespace workbook
