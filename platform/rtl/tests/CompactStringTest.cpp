/*
 * Checks that a compact string holds, copies, moves, compares and joins the same bytes as the
 * std::string it was built from, whichever layout stores them. The sample texts lie on both sides
 * of the inline capacity. The first two tests run over them singly and in pairs, so that
 * assignments also cross from one layout to the other.
 */
#include "rtl/CompactString.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace rtl {
namespace {

// Texts on both sides of the inline limit, with embedded NULs and multi-byte characters.
const std::vector<std::string>& Samples() {
    static const std::vector<std::string> samples = {
        "",
        "a",
        std::string(TCompactString::InlineCapacity, 'x'),
        std::string(TCompactString::InlineCapacity + 1, 'y'),
        "某市某区某路1号",  // 22 bytes
        std::string("a\0b", 3),
        std::string(1000, 'z'),
    };
    return samples;
}

TEST(CompactStringTest, KeepsEveryTextWithATrailingNul) {
    for (const std::string& text : Samples()) {
        const TCompactString value(text);
        EXPECT_EQ(value.View(), text);
        EXPECT_EQ(value.size(), text.size());
        EXPECT_EQ(value.empty(), text.empty());
        // The index is the text's size, so for "a\0b" this looks at position 3 and not at the NUL
        // inside the text.
        EXPECT_EQ(value.c_str()[text.size()], '\0');
        EXPECT_EQ(std::string(value), text);
    }
}

TEST(CompactStringTest, CopiesMovesAndAssignmentsBetweenLayouts) {
    for (const std::string& from : Samples()) {
        // The 7 samples give 49 ordered pairs, so a long value replaces a short one and the
        // reverse.
        for (const std::string& to : Samples()) {
            TCompactString a(from);
            TCompactString b(to);
            b = a;
            EXPECT_EQ(b.View(), from);
            EXPECT_EQ(a.View(), from);

            TCompactString c(to);
            c = std::move(b);
            EXPECT_EQ(c.View(), from);
            EXPECT_TRUE(b.empty());  // NOLINT: a moved-from value is empty

            TCompactString d(std::move(c));
            EXPECT_EQ(d.View(), from);
            d = to;
            EXPECT_EQ(d.View(), to);
            d.clear();
            EXPECT_TRUE(d.empty());
            EXPECT_STREQ(d.c_str(), "");
        }
    }
}

TEST(CompactStringTest, AssigningAPartOfItselfKeepsTheBytes) {
    TCompactString value(std::string(40, 'q') + "tail");
    // The view points into the value's own buffer: 44 bytes cut at 38 leave "qq" and "tail".
    // Freeing or overwriting that buffer before the copy would lose them.
    value = value.View().substr(38);
    EXPECT_EQ(value.View(), "qqtail");
    TCompactString self(std::string(30, 'w'));
    const TCompactString& alias = self;
    self = alias;
    EXPECT_EQ(self.View(), std::string(30, 'w'));
}

TEST(CompactStringTest, ComparesAndJoinsLikeItsBytes) {
    const TCompactString a("abc"), b("abd");
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a == "abc");
    EXPECT_TRUE(a != std::string("abd"));
    EXPECT_TRUE(a < std::string_view("b"));
    EXPECT_EQ("x" + a + "y", "xabcy");
    EXPECT_EQ(a + std::string("!"), "abc!");
    EXPECT_EQ(a.find('c'), 2u);
    EXPECT_EQ(a.substr(1), "bc");
}

}  // namespace
}  // namespace rtl
