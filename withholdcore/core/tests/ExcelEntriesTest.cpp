#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "withholdcore/core/f_YKYJExcelEntries.h"

namespace withholdcore {
namespace {

TEST(ExcelEntriesTest, AddsOneEntryPerPropertyWithNumericRowId) {
    std::string list;
    EXPECT_TRUE(AddImportError(list, "SRE", "数据格式不正确", 3));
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
    EXPECT_EQ(
        ErrorDetailsText(R"([{"ErrorMsg":"甲","Type":"Error"},{"ErrorMsg":"乙","Type":"Hint"}])"),
        "1、甲;2、乙;");
    EXPECT_EQ(ErrorDetailsText(""), "");
}

TEST(ExcelEntriesTest, ContentHoldsOneCellPerMappingEntry) {
    EXPECT_EQ(ExcelContentText(4, {" a ", ""}),
              R"([{"ColId":0,"RowId":4,"Value":" a "},{"ColId":1,"RowId":4,"Value":""}])");
    // Bytes that are no UTF-8 do not cost the cell.
    EXPECT_FALSE(ExcelContentText(0, {std::string("\xff\xfe")}).empty());
}

}  // namespace
}  // namespace withholdcore
