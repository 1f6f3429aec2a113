/*
 * Checks the text side of a person import: cutting rule strings into elements, keeping the JSON
 * lists of row errors and cell values, and composing the report for the user. The list functions
 * take the old text and return the new one, so the tests chain results through a local string and
 * share no fixture. Text that cannot be read as a list has to come back unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payeecore/core/f_NsrImportText.h"

namespace payeecore {
namespace {

// Blanks before an element go while those after it stay, so "  0 |" gives "0 ". Empty or blank
// elements are dropped without leaving a gap, which moves the elements behind a doubled bar up by
// one.
TEST(NsrImportTextTest, RulesSplitAtBarsAndLineBreaksOutsideQuotes) {
    struct TCase {
        const char* Rule;
        std::vector<std::string> Elements;
    };
    const TCase cases[] = {
        {"1|工号|姓名", {"1", "工号", "姓名"}},
        {"  0 |  *证照类型 ||证照号码|", {"0 ", "*证照类型 ", "证照号码"}},
        {"1|\"a|b\"|c", {"1", "\"a|b\"", "c"}},
        {"1\r\n工号\n姓名", {"1", "工号", "姓名"}},
        {"", {}},
        {"| |\n", {}},
    };
    for (const TCase& c : cases) EXPECT_EQ(SplitImportRule(c.Rule), c.Elements) << c.Rule;
    EXPECT_EQ(RuleCaption(" *证照*类型 "), "证照类型");
}

TEST(NsrImportTextTest, RulesPastTheBoundsAreRefused) {
    EXPECT_TRUE(SplitImportRule(std::string(MaxImportRuleBytes + 1, 'a')).empty());
    std::string many;
    // The loop runs up to and including the bound, so it writes one element too many. The refusal
    // gives no elements at all, not a shortened list.
    for (size_t i = 0; i <= MaxImportRuleElements; ++i) many += "a|";
    EXPECT_TRUE(SplitImportRule(many).empty());
}

TEST(NsrImportTextTest, RowErrorsKeepOneEntryPerProperty) {
    // The row goes in counted from 0 and is stored counted from 1, so row 0 becomes rowId 1.
    std::string list = AddRowError("", 0, "出生日期不是合法的日期格式。", "CSNY");
    EXPECT_EQ(
        list,
        "[{\"rowId\":1,\"errorMsg\":\"\\u51fa\\u751f\\u65e5\\u671f\\u4e0d\\u662f\\u5408\\u6cd5"
        "\\u7684\\u65e5\\u671f\\u683c\\u5f0f\\u3002\",\"propName\":\"CSNY\"}]");
    // The property name alone decides what is a repeat: row 5 does not make a new entry. An empty
    // name counts as a name of its own, which limits errors about the whole row to one.
    EXPECT_EQ(AddRowError(list, 5, "later", "CSNY"), list);
    list = AddRowError(list, 0, "报送状态为待反馈，不允许修改。", "");
    EXPECT_EQ(AddRowError(list, 0, "second whole-row error", ""), list);
    list = SetRowIds(list, 7);
    EXPECT_EQ(FirstRowId(list), 7);
    EXPECT_EQ(ErrorDetailsText(list),
              "1、出生日期不是合法的日期格式。;2、报送状态为待反馈，不允许修改。;");
}

TEST(NsrImportTextTest, UnreadableListsStayAsTheyAre) {
    for (const char* bad : {"not json", "{\"a\":1}", "[[[[", "[1,2"}) {
        EXPECT_EQ(AddRowError(bad, 0, "x", "XM"), bad);
        EXPECT_EQ(SetRowIds(bad, 3), bad);
        EXPECT_EQ(FirstRowId(bad), 0);
        EXPECT_EQ(ErrorDetailsText(bad), "");
        EXPECT_EQ(AddCellValue(bad, 0, 0, "v"), bad);
    }
    // This is well-formed JSON, so it is turned down for its depth and not for its syntax.
    const std::string deep = std::string(1000, '[') + std::string(1000, ']');
    EXPECT_EQ(AddRowError(deep, 0, "x", "XM"), deep);
    EXPECT_EQ(ErrorDetailsText("[]"), "");
    // An element that is no object still uses up a number, with an empty message behind it.
    EXPECT_EQ(ErrorDetailsText("[3,{\"errorMsg\":\"b\"}]"), "1、;2、b;");
}

TEST(NsrImportTextTest, CellValuesAppendInOrder) {
    std::string content = AddCellValue("", 3, 0, "张三");
    content = AddCellValue(content, 3, 1, "110105198501050011");
    EXPECT_EQ(content,
              "[{\"rowId\":3,\"colId\":0,\"value\":\"\\u5f20\\u4e09\"},"
              "{\"rowId\":3,\"colId\":1,\"value\":\"110105198501050011\"}]");
}

// The row's list built in memory reads as the same text as the list added to cell by cell.
TEST(NsrImportTextTest, CellListWritesWhatAddingCellsWrites) {
    const std::string values[] = {"",
                                  "plain ascii / ok",
                                  "张三",
                                  "quote \" back \\ slash",
                                  "\b\f\n\r\t",
                                  std::string("nul\0one\x01\x1f", 9),
                                  "del\x7f",
                                  "é ß",
                                  "emoji \xF0\x9F\x98\x80 and 𠀀",
                                  "bad \xC3\x28 utf-8",
                                  "\xE4\xB8"};
    TCellList cells;
    std::string added;
    EXPECT_EQ(cells.Text(), "");
    int32_t col = 0;
    for (const std::string& value : values) {
        cells.Add(100000 + col, col, value);
        added = AddCellValue(added, 100000 + col, col, value);
        ++col;
        EXPECT_EQ(cells.Text(), added) << "after " << col << " cells";
    }
    // The next row's list, in the room of this one's: nothing of the last row stays.
    cells.Clear();
    EXPECT_EQ(cells.Text(), "");
    cells.Add(7, 1, "李四");
    EXPECT_EQ(cells.Text(), AddCellValue("", 7, 1, "李四"));
}

TEST(NsrImportTextTest, TheReportHasItsHeadEntriesAndCount) {
    TImportReport report;
    report.Add(RowPrefix(2), "证照类型不能为空。");
    report.Add(CellPrefix(3, "出生日期"), "出生日期不是合法的日期格式。");
    const std::string line(51, '=');
    // The totals come from the caller, and the row numbers in the prefixes are printed as given,
    // without the shift that AddRowError makes.
    EXPECT_EQ(report.Close(4, 2),
              line + "\r\n导入信息\r\n" + line + "\r\n" +
                  "\r\n行:2 \r\n证照类型不能为空。\r\n\r\n" +
                  "\r\n行:3 列:出生日期 \r\n出生日期不是合法的日期格式。\r\n\r\n" + "\r\n" + line +
                  "\r\n共读取[4]条信息，其中[2]条信息正确，可以导入。\r\n" + line + "\r\n");
    EXPECT_EQ(report.Entries(), 2);
}

}  // namespace
}  // namespace payeecore
