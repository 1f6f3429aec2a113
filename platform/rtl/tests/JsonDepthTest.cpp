#include <gtest/gtest.h>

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

}  // namespace
}  // namespace rtl
