#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "rtl/Text.h"
#include "testing/HeapPeak.h"
#include "TestFiles.h"
#include "workbook/Reader.h"
#include "workbook/TextTable.h"

namespace workbook {
namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST(TextTableTest, ParsesDelimitedText) {
    struct Case {
        const char* Text;
        char Delim;
        Rows Out;
    } cases[] = {
        {"a,b\r\nc,d\r\n", ',', {{"a", "b"}, {"c", "d"}}},
        {"a,b\nc", ',', {{"a", "b"}, {"c"}}},
        {"a\tb,c\rd", '\t', {{"a", "b,c"}, {"d"}}},
        {"\"x,y\",\"say \"\"hi\"\"\"\n", ',', {{"x,y", "say \"hi\""}}},
        {"\"two\nlines\",z", ',', {{"two\nlines", "z"}}},
        {"a,,\n\n", ',', {{"a", "", ""}, {""}}},
        {"", ',', {}},
    };
    for (auto& c : cases) EXPECT_EQ(ParseDelimited(c.Text, c.Delim, {}, "t"), c.Out) << c.Text;
    Limits narrow;
    narrow.MaxColumns = 2;
    EXPECT_THROW(ParseDelimited("a,b,c", ',', narrow, "t"), EWorkbookError);
    Limits few;
    few.MaxCells = 5;
    EXPECT_THROW(ParseDelimited(",,\n,,\n", ',', few, "t"), EWorkbookError);  // empty fields count
    EXPECT_EQ(DetectDelimiter("a\tb,c\nx,y"), '\t');
    EXPECT_EQ(DetectDelimiter("a,b\nx\ty"), ',');
}

// A file of separators once took some thirty times its size (a 32 MB file, 1.07 GB): the
// reader now holds the text and one row, and the limits stop the table while it is read.
TEST(TextTableTest, AFileOfSeparatorsIsReadInBoundedMemory) {
    const auto path = winapi::NewTempFile("commas", ".csv");
    std::string line(999, ',');
    line += '\n';
    std::string text;
    for (int i = 0; i < 2000; ++i) text += line;
    std::ofstream(path, std::ios::binary) << text;

    size_t rows = 0;
    const auto peak = testsupport::HeapPeak([&] {
        auto book = OpenTextTable(path, {}, {});
        auto sheet = book->OpenSheet(0, 0);
        Row row;
        while (sheet->NextRow(row)) {
            ++rows;
            EXPECT_TRUE(row.Cells.empty());
        }
    });
    EXPECT_EQ(rows, 2000u);
    if (peak) {
        EXPECT_LT(*peak, 3 * text.size() + (1u << 20));
    }

    Limits few;
    few.MaxCells = 1500;
    auto book = OpenTextTable(path, {}, few);
    auto sheet = book->OpenSheet(0, 0);
    Row row;
    EXPECT_TRUE(sheet->NextRow(row));
    EXPECT_THROW(sheet->NextRow(row), EWorkbookError);
}

// A read bounded by lines takes the lines up to the bound and only looks past them for
// anything that is not a line break; every kind of line end counts once.
TEST(TextTableTest, ABoundedReadTakesItsLinesAndTellsWhetherMoreFollow) {
    std::string many;
    for (int i = 0; i < 10000; ++i) many += "row" + std::to_string(10000 + i) + "\n";
    struct Case {
        const char* Name;
        std::string Text;
        uint32_t Lines;
        size_t Rows;
        std::string Last;
        bool More;
    } cases[] = {
        {"LF", "a\nb\nc\n", 2, 2, "b", true},
        {"CR LF", "a\r\nb\r\nc", 2, 2, "b", true},
        {"lone CR", "a\rb\rc", 2, 2, "b", true},
        {"CR LF at the bound, nothing after", "a\r\nb\r\n", 2, 2, "b", false},
        {"only breaks after", "a\nb\n\n\r\n\r", 2, 2, "b", false},
        {"blank lines inside count", "a\n\nb\nc", 2, 2, "", true},
        {"fewer lines than the bound", "a\nb", 5, 2, "b", false},
        {"no bound", "a\nb\nc", 0, 3, "c", false},
        {"across the read's pieces", many, 9000, 9000, "row18999", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto path = winapi::NewTempFile("lines", ".txt");
        std::ofstream(path, std::ios::binary) << c.Text;
        bool more = !c.More;
        auto book = OpenTextTable(path, {}, {}, c.Lines, more);
        const auto rows = test::ReadAllRows(*book);
        ASSERT_EQ(rows.size(), c.Rows);
        EXPECT_EQ(rows.back().Cells.empty() ? "" : rows.back().Cells[0].Text, c.Last);
        EXPECT_EQ(more, c.More);
    }
}

// A long text file read up to a bound costs what the lines read cost, not the file.
TEST(TextTableTest, ABoundedReadOfALongFileHoldsOnlyItsLines) {
    const auto path = winapi::NewTempFile("long", ".csv");
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 1048575; ++i) out << "张三,110101199001011234," << i << "\r\n";
    }
    bool more = false;
    size_t rows = 0;
    const auto peak = testsupport::HeapPeak([&] {
        auto book = OpenTextTable(path, {}, {}, 1000, more);
        rows = test::ReadAllRows(*book).size();
    });
    EXPECT_EQ(rows, 1000u);
    EXPECT_TRUE(more);
    if (peak) EXPECT_LT(*peak, size_t{4} << 20);
}

TEST(TextTableTest, DecodesEncodings) {
    std::string gbk = rtl::ToGbk("张三,李四");
    struct Case {
        std::string Bytes;
        TextEncoding Enc;
        const char* Out;
    } cases[] = {
        {"\xEF\xBB\xBF张三", TextEncoding::Auto, "张三"},
        {"张三", TextEncoding::Auto, "张三"},
        {gbk, TextEncoding::Auto, "张三,李四"},
        {gbk, TextEncoding::Gbk, "张三,李四"},
        {std::string("\xFF\xFE\x20\x5F\x09\x4E", 6), TextEncoding::Auto, "张三"},
    };
    for (auto& c : cases) EXPECT_EQ(DecodeText(c.Bytes, c.Enc, "t"), c.Out) << c.Out;
    EXPECT_THROW(DecodeText(gbk, TextEncoding::Utf8, "t"), EWorkbookError);
}

TEST(TextTableTest, WritesAndReadsBackGbkAndUtf8) {
    Rows rows = {{"工号", "姓名", "备注"}, {"001", "张三", "a,b"}, {"002", "", "say \"x\""}};
    struct Case {
        const char* Name;
        char Delim;
        TextEncoding Enc;
        bool Bom;
    } cases[] = {{"u.csv", ',', TextEncoding::Utf8, true},
                 {"g.csv", ',', TextEncoding::Gbk, false},
                 {"t.txt", '\t', TextEncoding::Utf8, false},
                 {"g.txt", '\t', TextEncoding::Gbk, false}};
    auto dir = winapi::NewTempFolder("text");
    for (auto& c : cases) {
        auto path = dir / c.Name;
        WriteTextTable(path, rows, c.Delim, c.Enc, c.Bom);
        auto book = OpenWorkbook(path);
        EXPECT_EQ(book->Format(), FileFormat::Text);
        EXPECT_EQ(book->SheetNames(), std::vector<std::string>{path.stem().string()});
        auto got = test::ReadAllRows(*book);
        ASSERT_EQ(got.size(), 3u) << c.Name;
        EXPECT_EQ(got[1].Cells[1].Text, "张三") << c.Name;
        EXPECT_EQ(got[1].Cells[2].Text, "a,b") << c.Name;
        EXPECT_TRUE(got[2].Cells[1].IsEmpty()) << c.Name;
        EXPECT_EQ(got[2].Cells[2].Text, "say \"x\"") << c.Name;
    }
    std::ifstream in(dir / "g.csv", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str().substr(0, 4), rtl::ToGbk("工号"));
}

}  // namespace
}  // namespace workbook
