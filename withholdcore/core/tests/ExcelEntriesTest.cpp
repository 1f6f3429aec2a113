/*
 * Checks the JSON texts kept for imported spreadsheet rows: a list of error entries and a row's
 * cell contents. AddImportError edits the list string in place, and the readers take that same
 * string for the entries, the first row id or a numbered message. Cell contents come from
 * ExcelContentText or a reusable TExcelContentWriter, driven by Start, Add and Finish or by Row,
 * and both are held against the JSON library's own output.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "withholdcore/core/f_YKYJExcelEntries.h"

namespace withholdcore {
namespace {

TEST(ExcelEntriesTest, AddsOneEntryPerPropertyWithNumericRowId) {
    std::string list;
    EXPECT_TRUE(AddImportError(list, "SRE", "数据格式不正确", 3));
    // The comparison is on the exact text, so key order, missing blanks and the unquoted row id
    // all matter.
    EXPECT_EQ(list, R"([{"ErrorMsg":"数据格式不正确","PropName":"SRE","RowId":3,"Type":"Error"}])");
    // A second entry of the same property is dropped; another property is added.
    EXPECT_FALSE(AddImportError(list, "SRE", "另一个", 3));
    EXPECT_TRUE(AddImportError(list, "XM", "姓名", 3));
    const auto entries = ReadErrorEntries(list);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].PropName, "XM");
    EXPECT_TRUE(entries[1].IsError);
}

TEST(ExcelEntriesTest, UnreadableListsAreLeftAlone) {
    // The cases are a cut-off object, an object in place of an array, a text one byte over the
    // limit, and arrays nested 5000 deep, which are well-formed JSON yet refused. The loop
    // variable is a copy because AddImportError needs a string it may change.
    for (std::string list :
         {std::string("{"), std::string(R"({"a":1})"), std::string(MaxEntryListBytes + 1, ' '),
          std::string(5000, '[') + std::string(5000, ']')}) {
        const std::string before = list;
        EXPECT_FALSE(AddImportError(list, "SRE", "x", 1));
        EXPECT_EQ(list, before);
        EXPECT_FALSE(FirstErrorRowId(list).has_value());
        EXPECT_EQ(ErrorDetailsText(list), "");
    }
}

TEST(ExcelEntriesTest, FirstRowIdReadsNumbersAndTexts) {
    struct Case {
        const char* List;
        std::optional<int64_t> RowId;
    };
    // Only the first element decides: the list starting with 1 gives nothing although its second
    // element has a row id. A quoted "12" is read as 12.
    const std::vector<Case> cases = {
        {R"([{"RowId":7,"PropName":"SRE"}])", 7},
        {R"([{"RowId":"12","PropName":"XM"},{"RowId":3}])", 12},
        {R"([{"RowId":"x"}])", std::nullopt},
        {R"([{"PropName":"SRE"}])", std::nullopt},
        {R"([1,{"RowId":2}])", std::nullopt},
        {"", std::nullopt},
        {"[]", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FirstErrorRowId(c.List), c.RowId) << c.List;
}

TEST(ExcelEntriesTest, DetailsAreNumberedAndEachEndsWithASemicolon) {
    // Hints are numbered in the same sequence as errors, so the type does not filter the text.
    EXPECT_EQ(
        ErrorDetailsText(R"([{"ErrorMsg":"甲","Type":"Error"},{"ErrorMsg":"乙","Type":"Hint"}])"),
        "1、甲;2、乙;");
    EXPECT_EQ(ErrorDetailsText(""), "");
}

TEST(ExcelEntriesTest, ContentHoldsOneCellPerMappingEntry) {
    // ColId is the position in the list, from 0. The empty value still gets its cell, and the
    // blanks around "a" stay.
    EXPECT_EQ(ExcelContentText(4, {" a ", ""}),
              R"([{"ColId":0,"RowId":4,"Value":" a "},{"ColId":1,"RowId":4,"Value":""}])");
    // Bytes that are no UTF-8 do not cost the cell.
    EXPECT_FALSE(ExcelContentText(0, {std::string("\xff\xfe")}).empty());
}

// The writer escapes by hand what the JSON library escapes; every kind of text must come out as
// the library writes it, and a reused writer keeps nothing of the row before.
TEST(ExcelEntriesTest, ContentIsWrittenAsTheJsonLibraryWritesIt) {
    using Json = nlohmann::json;
    // Adding '\0' as a char puts a real zero byte inside the text, where a literal would have
    // ended. The malformed UTF-8 rows cover stray, cut-off, overlong, surrogate and out-of-range
    // sequences; the plain last row shows that replacing them does not affect later cells.
    const std::vector<std::string> values = {
        "",
        "张三 1234.56",
        "quote \" backslash \\ slash / tab \t newline \n cr \r",
        std::string("controls \x01\x08\x0c\x1f\x7f nul ") + '\0' + "end",
        "four bytes \xF0\x9F\x98\x80 and edges \xC2\x80 \xEF\xBF\xBF \xF4\x8F\xBF\xBF",
        "lone continuation \x80",
        "truncated \xE4\xB8",
        "overlong \xC0\xAF and \xE0\x80\xAF",
        "surrogate \xED\xA0\x80",
        "beyond \xF4\x90\x80\x80",
        "invalid lead \xF5\x80\x80\x80 \xFF",
        "plain again after the replaced ones",
    };
    Json cells = Json::array();
    for (size_t i = 0; i < values.size(); ++i) {
        // The library's default object sorts its keys, so ColId is dumped first although RowId is
        // given first here.
        cells.push_back({{"RowId", 12}, {"ColId", static_cast<int64_t>(i)}, {"Value", values[i]}});
    }
    // With the replace handler invalid UTF-8 becomes the replacement character; the default
    // handler would throw instead.
    const std::string expected = cells.dump(-1, ' ', false, Json::error_handler_t::replace);
    EXPECT_EQ(ExcelContentText(12, values), expected);

    TExcelContentWriter writer;
    writer.Start(3);
    writer.Add("first row");
    writer.Finish();
    // Text or a column count left over from row 3 would show here, as the expected row starts
    // again at ColId 0.
    writer.Start(12);
    for (const auto& value : values) writer.Add(value);
    EXPECT_EQ(writer.Finish(), expected);
    writer.Start(-1);
    EXPECT_EQ(writer.Finish(), "[]");

    // Whole rows at once on the reused writer, a shorter one after a longer one.
    EXPECT_EQ(writer.Row(12, values), expected);
    EXPECT_EQ(writer.Row(7, std::vector<std::string>{"a\"b"}),
              R"([{"ColId":0,"RowId":7,"Value":"a\"b"}])");
    EXPECT_EQ(writer.Row(0, std::vector<std::string>{}), "[]");
}

}  // namespace
}  // namespace withholdcore
