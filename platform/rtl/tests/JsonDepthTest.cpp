#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

#include "rtl/JsonDepth.h"

namespace rtl {
namespace {

std::string Nested(size_t depth, char open = '[', char close = ']') {
    return std::string(depth, open) + std::string(depth, close);
}

TEST(JsonDepthTest, CountsArraysAndObjectsOutsideStrings) {
    const struct {
        std::string Text;
        size_t Max;
        bool Within;
    } cases[] = {
        {"", 0, true},
        {"123", 0, true},
        {"{}", 0, false},
        {"{}", 1, true},
        {R"({"a":[1,{"b":[]}]})", 4, true},
        {R"({"a":[1,{"b":[]}]})", 3, false},
        {"[[],[],[]]", 2, true},  // siblings do not add up
        {Nested(64), MaxJsonNesting, true},
        {Nested(65), MaxJsonNesting, false},
        {Nested(5000, '{', '}'), MaxJsonNesting, false},
        // Brackets inside strings, also after escaped quotes and backslashes, do not count.
        {R"(["[[[[[[", "\"[[[[", "\\", "{{{{"])", 1, true},
        {R"(["\\"[[)", 2, false},
        // Unbalanced closers do not hide a deep opening later on.
        {"]]]]" + Nested(3), 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonNestingWithin(c.Text, c.Max), c.Within) << c.Text.substr(0, 40) << " max " << c.Max;
}

// The document is the one the library's own parser builds, order and repeated keys included
// (the last value in the place of the first), for both kinds of object.
template <class TJson>
void ExpectSameDocuments() {
    std::string manyKeys = "{";
    for (int i = 0; i < 300; ++i) manyKeys += "\"k" + std::to_string(i % 200) + "\":" + std::to_string(i) + ",";
    manyKeys += "\"last\":{\"x\":[1,{\"k1\":2,\"k1\":3}]}}";
    const std::string texts[] = {
        "null", "true", "-12", "18446744073709551615", "1.5e3", R"("a\n\u4e2d\ud83d\ude00")",
        "[]", "{}", R"([1,[2,[3,{}]],{"a":[]}])",
        R"({"b":1,"a":2,"b":3})",
        R"({"z":{"y":{"x":[true,false,null]}},"a":"\"quoted\""})",
        manyKeys,
    };
    for (const std::string& text : texts) {
        const TJson ours = ParseOutsideJson<TJson>(text);
        const TJson theirs = TJson::parse(text);
        EXPECT_EQ(ours, theirs) << text.substr(0, 60);
        EXPECT_EQ(ours.dump(), theirs.dump()) << text.substr(0, 60);
    }
    const std::string bads[] = {"",      "{",       "[1,]", R"({"a":})", R"({"a" 1})",
                                "[1] [2]", "{\"a\":\"\xff\"}", Nested(65), "nul"};
    for (const std::string& bad : bads)
        EXPECT_TRUE(ParseOutsideJson<TJson>(bad).is_discarded()) << bad.substr(0, 40);
    EXPECT_TRUE(ParseOutsideJson<TJson>(Nested(5), 4).is_discarded());
    EXPECT_FALSE(ParseOutsideJson<TJson>(Nested(4), 4).is_discarded());
}

TEST(ParseOutsideJsonTest, BuildsTheLibrarysDocumentInOrderedObjects) {
    ExpectSameDocuments<nlohmann::ordered_json>();
}

TEST(ParseOutsideJsonTest, BuildsTheLibrarysDocumentInSortedObjects) {
    ExpectSameDocuments<nlohmann::json>();
}

TEST(ParseOutsideJsonTest, AnObjectOfManyMembersKeepsTheirOrderAndTheLastOfARepeatedKey) {
    std::string text = "{";
    constexpr int Members = 200000;
    for (int i = 0; i < Members; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += "\"k7\":-7}";
    const auto parsed = ParseOutsideJson<nlohmann::ordered_json>(text);
    ASSERT_TRUE(parsed.is_object());
    ASSERT_EQ(parsed.size(), static_cast<size_t>(Members));
    int expected = 0;
    for (const auto& [key, value] : parsed.items()) {
        ASSERT_EQ(key, "k" + std::to_string(expected));
        ASSERT_EQ(value, expected == 7 ? -7 : expected);
        ++expected;
    }
}

}  // namespace
}  // namespace rtl
