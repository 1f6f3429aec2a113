#include "rtl/Guid.h"

#include <gtest/gtest.h>

#include <map>
#include <unordered_set>

namespace rtl {
namespace {

constexpr const char* kText = "{6A1F3C20-9B4D-4E7A-8C11-0123456789AB}";

// Parsed while compiling: a bad literal here would not build.
constexpr Guid kCompiled = Guid::Parse("{6a1f3c20-9b4d-4e7a-8c11-0123456789ab}");
static_assert(kCompiled.D1 == 0x6A1F3C20 && kCompiled.D2 == 0x9B4D && kCompiled.D3 == 0x4E7A);
static_assert(kCompiled.D4[0] == 0x8C && kCompiled.D4[1] == 0x11 && kCompiled.D4[7] == 0xAB);
static_assert(kCompiled == Guid::Parse(kText));

TEST(GuidTest, TextRoundTripIsUpperCaseWithBraces) {
    const Guid g = Guid::Parse(kText);
    EXPECT_EQ(g.ToString(), kText);
    EXPECT_EQ(Guid::Parse(g.ToString()), g);
    EXPECT_EQ(Guid{}.ToString(), "{00000000-0000-0000-0000-000000000000}");
}

TEST(GuidTest, LowerAndMixedCaseParseToTheSameValue) {
    EXPECT_EQ(Guid::TryParse("{6a1f3c20-9b4d-4e7a-8c11-0123456789ab}"), Guid::Parse(kText));
    EXPECT_EQ(Guid::TryParse("{6A1f3C20-9b4D-4E7a-8c11-0123456789aB}"), Guid::Parse(kText));
    EXPECT_EQ(kCompiled.ToString(), kText);
}

TEST(GuidTest, BadTextIsRefused) {
    const char* bad[] = {
        "",
        "6A1F3C20-9B4D-4E7A-8C11-0123456789AB",     // no braces
        "{6A1F3C20-9B4D-4E7A-8C11-0123456789AB",    // no closing brace
        "{6A1F3C20-9B4D-4E7A-8C11-0123456789ABC}",  // too long
        "{6A1F3C20-9B4D-4E7A-8C110123456789AB0}",   // separator missing
        "{6A1F3C20 9B4D-4E7A-8C11-0123456789AB}",   // wrong separator
        "{6A1F3C2G-9B4D-4E7A-8C11-0123456789AB}",   // not hexadecimal
        "{6A1F3C20-9B4D-4E7A-8C11-0123456789A }",
        "(6A1F3C20-9B4D-4E7A-8C11-0123456789AB)",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(Guid::TryParse(text).has_value()) << text;
        EXPECT_THROW(Guid::Parse(text), std::invalid_argument) << text;
    }
}

TEST(GuidTest, NullGuid) {
    EXPECT_TRUE(Guid{}.IsNull());
    EXPECT_TRUE(Guid::Parse("{00000000-0000-0000-0000-000000000000}").IsNull());
    EXPECT_FALSE(kCompiled.IsNull());
}

TEST(GuidTest, OrderingFollowsTheFieldsInTurn) {
    // Each pair differs in one field only, later fields carrying larger values.
    const std::pair<const char*, const char*> lessThan[] = {
        {"{00000001-FFFF-FFFF-FFFF-FFFFFFFFFFFF}", "{00000002-0000-0000-0000-000000000000}"},
        {"{00000001-0001-FFFF-FFFF-FFFFFFFFFFFF}", "{00000001-0002-0000-0000-000000000000}"},
        {"{00000001-0001-0001-FFFF-FFFFFFFFFFFF}", "{00000001-0001-0002-0000-000000000000}"},
        {"{00000001-0001-0001-0001-FFFFFFFFFFFF}", "{00000001-0001-0001-0002-000000000000}"},
        {"{00000001-0001-0001-0001-0000000000FE}", "{00000001-0001-0001-0001-0000000000FF}"},
    };
    for (const auto& [a, b] : lessThan) {
        EXPECT_LT(Guid::Parse(a), Guid::Parse(b)) << a;
        EXPECT_NE(Guid::Parse(a), Guid::Parse(b)) << a;
    }
    std::map<Guid, int> byGuid{{Guid::Parse(lessThan[0].second), 2},
                               {Guid::Parse(lessThan[0].first), 1}};
    EXPECT_EQ(byGuid.begin()->second, 1);
}

TEST(GuidTest, HashSeparatesGuidsThatDifferInAnyByte) {
    std::unordered_set<Guid> seen;
    const Guid base = Guid::Parse(kText);
    seen.insert(base);
    for (int field = 0; field < 11; ++field) {
        Guid g = base;
        if (field == 0) g.D1 ^= 1;
        if (field == 1) g.D2 ^= 1;
        if (field == 2) g.D3 ^= 1;
        if (field >= 3) g.D4[field - 3] ^= 1;
        EXPECT_TRUE(seen.insert(g).second) << g.ToString();
        EXPECT_NE(std::hash<Guid>{}(g), std::hash<Guid>{}(base)) << g.ToString();
    }
    EXPECT_EQ(seen.count(Guid::Parse("{6a1f3c20-9b4d-4e7a-8c11-0123456789ab}")), 1u);
    EXPECT_EQ(std::hash<Guid>{}(kCompiled), std::hash<Guid>{}(Guid::Parse(kText)));
}

}  // namespace
}  // namespace rtl
