/*
 * Builds small workbooks in a temporary folder, reads them back through ReadBook and compares the
 * cell texts, sheet names and refusal details with fixed expectations. Ordinary books come from
 * the workbook writer or a test helper, while raw sheet XML is used where a test must choose the
 * stored value itself. Books that should load go through the fixture's helper; refused ones call
 * ReadBook directly, because the detail text is checked too. The last test needs no files and
 * checks only how memory size picks the group size.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "rtl/DateTime.h"
#include "testing/ZipSizes.h"
#include "winapi/TempDir.h"
#include "workbook/Writer.h"
#include "xlsreader/BookRead.h"
#include "xlsreader/ReadExcelHelp.h"
#include "TestBooks.h"

namespace xlsreader {
namespace {

namespace fs = std::filesystem;

class BookReadTest : public ::testing::Test {
protected:
    fs::path FFolder = winapi::NewTempFolder("bookread");
    // Must stay declared after FFolder: members are initialised in declaration order, and the
    // guard is built from that path.
    winapi::TRemoveGuard FGuard{FFolder};

    // A wrong outcome is recorded with EXPECT, so the test goes on with whatever book holds.
    // Callers therefore assert a count or use at() before relying on a sheet.
    TMyExcel Read(const fs::path& file, bool expectOk = true) {
        TMyExcel book;
        std::string detail;
        EXPECT_EQ(ReadBook(file, file.string(), nullptr, book, detail), expectOk) << detail;
        return book;
    }
};

TEST_F(BookReadTest, CellsTakeTheBatchReadersTexts) {
    const fs::path file = FFolder / "cells.xlsx";
    {
        workbook::WorkbookWriter w(file);
        const size_t s = w.AddSheet("人员");
        w.WriteDate(s, 0, 0, rtl::EncodeDate(2019, 1, 31));
        // The dashed cell format does not reach the text: the expected result is the compact
        // "20190131 08:30:00".
        w.WriteDate(s, 0, 1, rtl::EncodeDateTime(2019, 1, 31, 8, 30, 0), "yyyy-mm-dd hh:mm:ss");
        w.WriteBool(s, 0, 2, true);
        w.WriteBool(s, 0, 3, false);
        w.WriteNumber(s, 0, 4, 1234.5);
        // In binary floating point this sum is 0.30000000000000004; the expected "0.3" shows that
        // the noise digits are dropped.
        w.WriteNumber(s, 0, 5, 0.1 + 0.2);
        w.WriteText(s, 0, 6, "张三");
        w.WriteText(s, 19, 19, "T20");
        // Beyond the read square.
        w.WriteText(s, 20, 0, "A21");
        w.WriteText(s, 0, 20, "U1");
        w.Close();
    }
    const TMyExcel book = Read(file);
    ASSERT_EQ(book.SheetCount, 1);
    EXPECT_EQ(book.SheetNames[0], "人员");
    EXPECT_EQ(book.FileName, file.string());
    const auto& cells = book.Sheets[0];
    // The writer takes row then column, but At takes column then row. The text written at row 0,
    // column 20 (U1) is thus looked up as {20, 0}, where an empty string is expected.
    struct Case {
        int Column, Row;
        const char* Text;
    } cases[] = {
        {0, 0, "20190131"}, {1, 0, "20190131 08:30:00"}, {2, 0, "-1"}, {3, 0, "0"},
        {4, 0, "1234.5"},   {5, 0, "0.3"},               {6, 0, "张三"}, {19, 19, "T20"},
        {0, 1, ""},         {20, 0, ""},                 {0, 20, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Column) + "," + std::to_string(c.Row));
        EXPECT_EQ(cells.At(c.Column, c.Row), c.Text);
    }
}

TEST_F(BookReadTest, FormulasGiveTheirStoredResultsAndErrorsTheirNames) {
    const fs::path file = FFolder / "formulas.xlsx";
    // Raw XML sets the stored result beside its formula, so B1 can hold #DIV/0! without anything
    // being calculated. E1 is an error with no formula, and must read the same way.
    test::WritePackage(file, 1,
                       "<row r=\"1\"><c r=\"A1\"><f>1+1</f><v>2</v></c>"
                       "<c r=\"B1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
                       "<c r=\"C1\" t=\"b\"><f>TRUE()</f><v>1</v></c>"
                       "<c r=\"D1\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>"
                       "<c r=\"E1\" t=\"e\"><v>#N/A</v></c></row>");
    const TMyExcel book = Read(file);
    const auto& cells = book.Sheets.at(0);
    EXPECT_EQ(cells.At(0, 0), "2");
    EXPECT_EQ(cells.At(1, 0), "#DIV/0!");
    // A formula's Boolean gives "TRUE", unlike the cell written by WriteBool, which gives "-1".
    EXPECT_EQ(cells.At(2, 0), "TRUE");
    EXPECT_EQ(cells.At(3, 0), "ab");
    EXPECT_EQ(cells.At(4, 0), "#N/A");
}

TEST_F(BookReadTest, ASheetUsedUpToB2GivesOnlyItsCells) {
    const fs::path file = FFolder / "b2.xlsx";
    {
        workbook::WorkbookWriter w(file);
        const size_t s = w.AddSheet("S");
        w.WriteText(s, 0, 0, "A1");
        w.WriteText(s, 1, 1, "B2");
        w.Close();
    }
    const TMyExcel book = Read(file);
    const auto& cells = book.Sheets.at(0);
    // Walks the whole square, so a stray text in an unused cell fails as surely as a missing A1 or
    // B2.
    for (int c = 0; c < SheetSide; ++c)
        for (int r = 0; r < SheetSide; ++r) {
            const std::string expected = c == 0 && r == 0 ? "A1" : c == 1 && r == 1 ? "B2" : "";
            EXPECT_EQ(cells.At(c, r), expected) << c << "," << r;
        }
}

TEST_F(BookReadTest, TwelveSheetsKeepTheFirstTenWithTheirNames) {
    const fs::path file = FFolder / "twelve.xlsx";
    test::WritePlainBook(file, 12);
    const TMyExcel book = Read(file);
    EXPECT_EQ(book.SheetCount, 10);
    ASSERT_EQ(book.Sheets.size(), 10u);
    EXPECT_EQ(book.SheetNames[9], "表10");
    EXPECT_EQ(book.Sheets[9].At(0, 0), "9:0:0");
    // The text reads sheet, column, row, all from zero: "9:7:0" is the tenth sheet's column 7 in
    // row 0.
    EXPECT_EQ(book.Sheets[9].At(7, 0), "9:7:0");
}

TEST_F(BookReadTest, UnreadableOrOversizedOrCancelledBooksAreRefused) {
    const fs::path text = FFolder / "text.xls";
    std::ofstream(text) << "just some text";
    const fs::path huge = FFolder / "huge.xlsx";
    // Type "s" makes the value an index into the shared strings, so 0 picks the one overlong text
    // given below.
    test::WritePackage(huge, 1, "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>",
                       "<si><t>" + std::string(MaxCellChars + 1, 'h') + "</t></si>");
    const fs::path truncated = FFolder / "truncated.xlsx";
    test::WritePlainBook(FFolder / "whole.xlsx", 2);
    fs::copy_file(FFolder / "whole.xlsx", truncated);
    // A zip keeps its central directory at the end, so cutting the file in half loses it.
    fs::resize_file(truncated, fs::file_size(truncated) / 2);
    for (const auto& file : {text, huge, truncated, FFolder / "missing.xlsx"}) {
        SCOPED_TRACE(file.filename().string());
        TMyExcel book;
        std::string detail;
        EXPECT_FALSE(ReadBook(file, file.string(), nullptr, book, detail));
        EXPECT_FALSE(detail.empty());
        // A refusal must leave no partly read sheets in the result.
        EXPECT_EQ(book, TMyExcel{});
    }
    // A cell just at the bound is kept.
    const fs::path full = FFolder / "full.xlsx";
    test::WritePackage(full, 1, "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>",
                       "<si><t>" + std::string(MaxCellChars, 'h') + "</t></si>");
    EXPECT_EQ(Read(full).Sheets.at(0).At(0, 0).size(), MaxCellChars);

    // Set before the call, so the read is cancelled from its start.
    std::atomic<bool> cancel{true};
    TMyExcel book;
    std::string detail;
    EXPECT_FALSE(ReadBook(FFolder / "whole.xlsx", "x", &cancel, book, detail));
    // A cancelled read is no refusal for the size; a bomb's is, and says which bound.
    EXPECT_NE(detail.rfind(ReasonTooLarge, 0), 0u) << detail;
    const fs::path bomb = FFolder / "bomb.xlsx";
    test::WritePlainBook(bomb, 1);
    // 0xC0000000 bytes is 3 GiB. Asserted, since an unchanged book would make the refusal checks
    // below meaningless.
    ASSERT_TRUE(testsupport::DeclarePartSize(bomb, "xl/worksheets/sheet1.xml", 0xC0000000u));
    detail.clear();
    EXPECT_FALSE(ReadBook(bomb, bomb.string(), nullptr, book, detail));
    // rfind from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(detail.rfind(ReasonTooLarge, 0), 0u) << detail;
    EXPECT_NE(detail.find("解压后超过"), std::string::npos) << detail;

    // A date cell of serial -1 is no empty date: the book is refused, saying where it stands.
    const fs::path negative = FFolder / "negative.xlsx";
    {
        workbook::WorkbookWriter w(negative);
        const size_t sheet = w.AddSheet("表1");
        w.WriteText(sheet, 0, 0, "出生日期");
        w.WriteDate(sheet, 2, 1, 0.0);  // the 1900 system's serial -1
        w.Close();
    }
    // Cleared so that text from the bomb's refusal cannot be mistaken for this one's.
    detail.clear();
    EXPECT_FALSE(ReadBook(negative, negative.string(), nullptr, book, detail));
    EXPECT_NE(detail.find("工作表[表1]第3行B列的日期值超出范围"), std::string::npos) << detail;
}

// 1500 and 1501 pin the limit from both sides: exactly 1500 still gives 20.
TEST(GroupSizeTest, FiftyAboveFifteenHundredMegabytes) {
    struct Case {
        uint64_t Mb;
        uint32_t Size;
    } cases[] = {{0, 20}, {1024, 20}, {1500, 20}, {1501, 50}, {32768, 50}};
    for (const auto& c : cases) EXPECT_EQ(GroupSizeFor(c.Mb), c.Size) << c.Mb;
}

}  // namespace
}  // namespace xlsreader
