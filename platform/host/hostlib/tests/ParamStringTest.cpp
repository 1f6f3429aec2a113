/*
 * Pins the exact output of the parameter-string functions with two tables of cases and a few
 * single tests. Each table row feeds one call and compares the whole text, so a changed ";" or
 * name spelling fails. The tests share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostlib/ParamString.h"

namespace shellview {
namespace {

struct TSetCase {
    const char* Name;
    const char* Text;
    const char* Key;
    const char* Value;
    const char* Expected;
};

class SetParamValueTest : public ::testing::TestWithParam<TSetCase> {};

TEST_P(SetParamValueTest, GivesTheExpectedText) {
    const TSetCase& c = GetParam();
    EXPECT_EQ(SetParamValue(c.Text, c.Key, c.Value), c.Expected);
}

// The found cases end in ";" because the text is rebuilt, while the appended ones end without it.
// Key "B" sets the pair stored as "b", whose spelling stays; ";;a=1;;b=2" loses its empty pieces
// and becomes "a=9;b=2;".
INSTANTIATE_TEST_SUITE_P(
    Cases, SetParamValueTest,
    ::testing::Values(
        TSetCase{"EscapedIntoEmptyText", "", "A", "x=y;z", "A=x&eq%y&lim%z"},
        TSetCase{"FoundWithOtherCaseKeepsStoredName", "a=1;b=2", "B", "3", "a=1;b=3;"},
        TSetCase{"AppendedWithoutFinalSemicolon", "a=1;b=2", "c", "3", "a=1;b=2;c=3"},
        TSetCase{"AppendedAfterFinalSemicolon", "a=1;", "c", "3", "a=1;c=3"},
        TSetCase{"FoundDropsEmptyPieces", ";;a=1;;b=2", "a", "9", "a=9;b=2;"},
        TSetCase{"OnePairWithoutSemicolon", "ExecuteType=2", "ExecuteRet", "True",
                 "ExecuteType=2;ExecuteRet=True"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TDeleteCase {
    const char* Name;
    const char* Text;
    const char* Key;
    const char* Expected;
};

class DeleteParamValueTest : public ::testing::TestWithParam<TDeleteCase> {};

TEST_P(DeleteParamValueTest, GivesTheExpectedText) {
    const TDeleteCase& c = GetParam();
    EXPECT_EQ(DeleteParamValue(c.Text, c.Key), c.Expected);
}

// Only a hit rebuilds the text: the absent name leaves "a=1;b=2" without a final ";", but removing
// B from three pairs gives "a=1;c=3;".
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteParamValueTest,
    ::testing::Values(TDeleteCase{"MiddlePair", "a=1;b=2;c=3", "B", "a=1;c=3;"},
                      TDeleteCase{"AbsentNameLeavesText", "a=1;b=2", "x", "a=1;b=2"},
                      TDeleteCase{"EmptyText", "", "a", ""},
                      TDeleteCase{"OnlyFirstOfTwo", "a=1;a=2", "a", "a=2;"},
                      TDeleteCase{"ReplyKey", "enable=1;innnerMsgParamUUID=K;", "innnerMsgParamUUID",
                                  "enable=1;"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SplitParamStringTest, SkipsEmptyPiecesAndKeepsTheLast) {
    // The vector starts with an entry to show that pieces are appended and earlier content stays.
    std::vector<std::string> pieces{"kept"};
    SplitParamString(";;a=1;;b=2", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"kept", "a=1", "b=2"}));
}

TEST(ParamValueTest, EscapingRoundTripsAndNamesIgnoreCase) {
    const std::string text = SetParamValue("", "Key", "a=b;c");
    EXPECT_EQ(GetParamValue(text, "KEY"), "a=b;c");
    EXPECT_EQ(GetParamValue(text, "other"), "");
    EXPECT_EQ(EscapeParamValue("=;"), "&eq%&lim%");
}

TEST(ReplaceTextTest, CaseFlagDecides) {
    // In "aXax" the capital X counts as a match only when case is ignored.
    EXPECT_EQ(ReplaceText("aXax", "x", "-", true), "aXa-");
    EXPECT_EQ(ReplaceText("aXax", "x", "-", false), "a-a-");
}

}  // namespace
}  // namespace shellview
