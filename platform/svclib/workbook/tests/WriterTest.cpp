#include <gtest/gtest.h>

#include "rtl/DateTime.h"
#include "TestFiles.h"
#include "workbook/CellText.h"
#include "workbook/Reader.h"
#include "workbook/Writer.h"
#include "workbook/ZipPackage.h"

namespace workbook {
namespace {

using test::At;
using test::ReadAllRows;

TEST(WriterTest, NamesAndWidths) {
    struct Case {
        const char* In;
        const char* Out;
    } cases[] = {{"/a/b.xls", "/a/b.xlsx"},
                 {"/a/b.XLS", "/a/b.xlsx"},
                 {"/a/b.xlsx", "/a/b.xlsx"},
                 {"/a/b", "/a/b"},
                 {"/a/b.csv", "/a/b.csv"}};
    for (auto& c : cases) EXPECT_EQ(XlsxFileName(c.In).string(), c.Out);
    EXPECT_EQ(FitWidth("abc"), 5);
    EXPECT_EQ(FitWidth("张三"), 6);
    EXPECT_EQ(FitWidth(std::string(1000, 'x')), 255);
}

TEST(WriterTest, WritesCellsThatReadBack) {
    auto path = winapi::NewTempFile("written", ".xlsx");
    const double day = rtl::EncodeDate(2019, 1, 31);
    {
        WorkbookWriter w(path);
        size_t s = w.AddSheet("人员[1]");
        w.WriteText(s, 0, 0, "姓名");
        w.WriteText(s, 0, 1, "金额");
        w.WriteText(s, 1, 0, "张三");
        w.WriteNumber(s, 1, 1, 1234.5);
        w.WriteText(s, 2, 0, "00123");  // a text of digits stays text
        w.WriteNumber(s, 2, 1, -0.1);
        w.WriteDate(s, 3, 0, day);
        w.WriteDate(s, 3, 1, day + 0.5, "yyyy-mm-dd hh:mm:ss");
        w.WriteBool(s, 4, 0, true);
        w.MergeRange(s, 2, 0, 3, 0);
        w.WriteText(s, 0, 2, "合并");
        w.SetColumnWidth(s, 0, FitWidth("张三张三"));
        w.AddSheet();
        w.Close();
    }
    auto book = OpenXlsx(path);
    ASSERT_EQ(book->SheetNames(), (std::vector<std::string>{"人员_1_", "Sheet2"}));
    auto rows = ReadAllRows(*book);
    struct Case {
        uint32_t Col, Row;
        CellType Type;
        const char* Text;
    } cases[] = {
        {0, 0, CellType::Text, "姓名"},       {1, 1, CellType::Number, "1234.5"},
        {0, 2, CellType::Text, "00123"},      {1, 2, CellType::Number, "-0.1"},
        {0, 3, CellType::Date, "2019-01-31"}, {1, 3, CellType::Date, "2019-01-31 12:00:00"},
        {0, 4, CellType::Bool, "TRUE"},       {2, 0, CellType::Text, "合并"},
    };
    for (auto& c : cases) {
        Cell cell = At(rows, c.Col, c.Row);
        EXPECT_EQ(cell.Type, c.Type) << c.Col << "," << c.Row;
        EXPECT_EQ(DisplayText(cell), c.Text) << c.Col << "," << c.Row;
    }
    auto pkg = ZipPackage::OpenFile(path, {});
    std::string sheet = pkg->ReadAll("xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("width=\"10.7109375\""), std::string::npos) << sheet.substr(0, 400);
    EXPECT_NE(sheet.find("<mergeCell ref=\"C1:D1\"/>"), std::string::npos);
}

TEST(WriterTest, UnclosedWriterLeavesNoFile) {
    auto dir = winapi::NewTempFolder("unclosed");
    {
        WorkbookWriter w(dir / "x.xlsx");
        w.WriteText(w.AddSheet(), 0, 0, "x");
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "x.xlsx"));
    WorkbookWriter bad(dir / "missing" / "x.xlsx");
    bad.AddSheet();
    EXPECT_THROW(bad.Close(), EWorkbookError);
}

}  // namespace
}  // namespace workbook
