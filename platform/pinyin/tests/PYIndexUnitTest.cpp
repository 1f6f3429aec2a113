#include "pinyin/PYIndexUnit.h"

#include "rtl/Exceptions.h"
#include "rtl/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pinyin {
namespace {

struct InitialCase {
    unsigned char Lead;
    unsigned char Trail;
    const char* All;
    const char* First;
};

// Fixed entries plus the first and last codes of each table, where an index slip shows as the
// neighbour's letters.
const InitialCase kInitialCases[] = {
    {0xB0, 0xA1, "a", "a"},    // 啊
    {0xB0, 0xA2, "ae", "a"},   // 阿
    {0xB3, 0xA4, "cz", "c"},   // 长
    {0xD0, 0xD0, "xh", "x"},   // 行
    {0xC0, 0xD6, "ly", "l"},   // 乐
    {0xD5, 0xC5, "z", "z"},    // 张
    {0xB5, 0xA5, "dcs", "d"},  // 单
    {0xD7, 0xF9, "z", "z"},    // 座, last of the first level
    {0xD8, 0xA1, "c", "c"},    // 亍, first of the second level
    {0xF7, 0xFE, "z", "z"},    // 齄
    {0x81, 0xA1, "r", "r"},    // 仭
    {0xA0, 0xFE, "b", "b"},    // 狛
    {0x81, 0x40, "kqy", "k"},  // 丂
    {0x81, 0x7E, "s", "s"},    // 亊, just below the gap at 0x7F
    {0x81, 0x80, "y", "y"},    // 亐, just above it
    {0x81, 0xA0, "c", "c"},    // 仩
    {0xA0, 0xA0, "j", "j"},    // 牋
    {0xB0, 0x40, "l", "l"},    // 癅
    {0xB0, 0x7E, "x", "x"},    // 皛
    {0xB0, 0x80, "h", "h"},    // 皜
    {0xFD, 0xA0, "l", "l"},    // 隣, a compatibility form read as its unified character
    {0xA3, 0xAC, "，", "，"},  // full-width comma: outside the tables
    {0x83, 0xBE, "兙", "兙"},  // in the tables but without any reading
};

TEST(GetPYInitialTest, EntriesAndFallbacks) {
    for (const InitialCase& c : kInitialCases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.Lead) << " " << int(c.Trail));
        EXPECT_EQ(GetPYInitial(c.Lead, c.Trail, false), c.All);
        EXPECT_EQ(GetPYInitial(c.Lead, c.Trail, true), c.First);
    }
}

TEST(GetPYInitialTest, OutsideCodeThatIsNoCharacterThrows) {
    EXPECT_THROW(GetPYInitial(0xFF, 0xFF, false), rtl::EConvertError);
}

// Every code of the five ranges either has one to three distinct lower-case letters or stands
// for itself.
TEST(GetPYInitialTest, EveryTableEntryIsWellFormed) {
    struct Range {
        int LeadFirst, LeadLast, TrailFirst, TrailLast;
    };
    const Range ranges[] = {{0xB0, 0xD7, 0xA1, 0xFE},
                            {0xD8, 0xF7, 0xA1, 0xFE},
                            {0x81, 0xA0, 0xA1, 0xFE},
                            {0x81, 0xA0, 0x40, 0xA0},
                            {0xB0, 0xFD, 0x40, 0xA0}};
    int withLetters = 0;
    for (const Range& r : ranges) {
        for (int lead = r.LeadFirst; lead <= r.LeadLast; ++lead) {
            for (int trail = r.TrailFirst; trail <= r.TrailLast; ++trail) {
                if (trail == 0x7F) continue;
                SCOPED_TRACE(testing::Message() << std::hex << lead << " " << trail);
                std::string all;
                try {
                    all = GetPYInitial(lead, trail, false);
                } catch (const rtl::EConvertError&) {
                    continue;  // an unassigned code
                }
                bool letters =
                    !all.empty() && all.size() <= 3 &&
                    all.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
                if (!letters) {
                    const char bytes[2] = {char(lead), char(trail)};
                    EXPECT_EQ(all, rtl::FromGbk(std::string(bytes, 2)));
                    continue;
                }
                ++withLetters;
                for (size_t i = 1; i < all.size(); ++i) {
                    EXPECT_EQ(all.find(all[i]), i) << "repeated letter in " << all;
                }
                EXPECT_EQ(GetPYInitial(lead, trail, true), all.substr(0, 1));
            }
        }
    }
    // Nearly all of the 20336 codes are characters with readings.
    EXPECT_GT(withLetters, 20000);
}

struct ListCase {
    const char* Text;
    const char* Expected;
};

const ListCase kListCases[] = {
    {"张三", "zs"},         {"长乐", "cl,zl,cy,zy"},  {"阿", "a,e"},
    {"阿张", "az,ez"},      {"Li明", "Lim"},          {"张3号", "z3h"},
    {"，", "，"},           {"张，三", "z，s"},       {"𠀀三", "𠀀s"},  // not in GBK at all
    {"abc", "abc"},         {"a b", "\"a b\""},       {"a,b", "\"a,b\""},
    {"a\"b", "\"a\"\"b\""}, {"阿 ", "\"a \",\"e \""}, {"", ""},
};

TEST(GetPYInitialsListTest, Variants) {
    for (const ListCase& c : kListCases) {
        EXPECT_EQ(GetPYInitialsList(c.Text), c.Expected) << c.Text;
    }
}

TEST(GetPYInitialsListTest, CountIsProductOfCandidates) {
    // 单 has three candidates, 长 and 阿 two each.
    std::string list = GetPYInitialsList("单长阿");
    EXPECT_EQ(rtl::Split(list, ",").size(), 12u);
    EXPECT_EQ(list.substr(0, 24), "dca,cca,sca,dza,cza,sza,");
}

TEST(GetPYCandidatesTest, OneSetPerCharacter) {
    std::vector<std::u32string> expected = {U"cz", U"L", U"，", U"dcs"};
    EXPECT_EQ(GetPYCandidates("长L，单"), expected);
    EXPECT_TRUE(GetPYCandidates("").empty());
}

struct MatchCase {
    const char* Typed;
    const char* Name;
    bool Expected;
};

const MatchCase kMatchCases[] = {
    {"zs", "张三", true},     {"ZS", "张三", true},   {"s", "张三", true},
    {"sz", "张三", false},    {"zsx", "张三", false}, {"张", "张三", false},
    {"", "张三", true},       {"", "", true},         {"z", "", false},
    {"cy", "长乐", true},     {"zl", "长乐", true},   {"cc", "长乐", false},
    {"lim", "Li明", true},    {"LIM", "Li明", true},  {"im", "Li明", true},
    {"z，s", "张，三", true}, {"，", "张，三", true}, {"ez", "阿张", true},
    {"a b", "阿 bc", true},   {"ab", "阿 bc", false}, {"sca", "单长阿", true},
};

TEST(MatchPYInitialsTest, Cases) {
    for (const MatchCase& c : kMatchCases) {
        EXPECT_EQ(MatchPYInitials(c.Typed, c.Name), c.Expected) << c.Typed << " in " << c.Name;
    }
}

// On short names the matcher agrees with a search through the full variant list.
TEST(MatchPYInitialsTest, AgreesWithVariantList) {
    const char* names[] = {"长乐", "单长阿", "张三", "行乐Z"};
    const char* typed[] = {"c", "z", "cl", "zy", "dz", "sca", "cza", "ae", "xl", "hyz", "hlz", "q"};
    for (const char* name : names) {
        std::vector<std::string> variants = rtl::Split(GetPYInitialsList(name), ",");
        for (const char* t : typed) {
            bool found = false;
            for (const std::string& v : variants)
                found = found || rtl::PosText(t, v) != std::string::npos;
            EXPECT_EQ(MatchPYInitials(t, name), found) << t << " in " << name;
        }
    }
}

// Twenty characters of three readings each have 3^20 (about 3.5e9) variants: building them would
// not finish, so a result here shows the matcher works on the candidates alone.
TEST(MatchPYInitialsTest, LongPolyphonicNameWithoutVariants) {
    std::string name;
    for (int i = 0; i < 19; ++i) name += "单";
    name += "长";
    std::vector<std::u32string> candidates = GetPYCandidates(name);
    ASSERT_EQ(candidates.size(), 20u);

    EXPECT_TRUE(MatchPYInitials("dcsdcsdcsdcsdcsdcsdz", candidates));
    EXPECT_TRUE(MatchPYInitials("SSSC", candidates));
    EXPECT_FALSE(MatchPYInitials("dcsdcsdcsdcsdcsdcsdd", candidates));
    EXPECT_FALSE(MatchPYInitials("dcsdcsdcsdcsdcsdcsdzz", candidates));
    EXPECT_FALSE(MatchPYInitials("ccx", name));
}

}  // namespace
}  // namespace pinyin
