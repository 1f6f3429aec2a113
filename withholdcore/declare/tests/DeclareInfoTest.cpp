// The declaration record on its own: the actions its flags allow, its state text, its unique
// number, its published fields against the table, and the list's search.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "DeclareTestEnv.h"
#include "rtl/DateTime.h"
#include "rtl/Text.h"
#include "withholdcore/declare/f_YKYJDeclareInfo.h"

namespace withholdcore {
namespace {

using enum TDeclareAction;

// The rows below fill this by position, in the order SBBZ, SBFKBZ, ZFBZ, KKFKBZ, SBLX, all of them
// int32_t. Reordering the members would therefore still compile but change what each row tests.
struct TFlags {
    int32_t SBBZ = 0;
    int32_t SBFKBZ = 0;
    int32_t ZFBZ = -2;
    int32_t KKFKBZ = 0;
    int32_t SBLX = 0;
};

// Sets all five flags, as the class's own defaults differ from those of TFlags: a fresh record has
// ZFBZ 0, and with SBBZ 2 and SBFKBZ 3 that value reads as a refused invalidation instead of none
// asked.
rtl::Ref<TYKYJDeclareInfo> Record(const TFlags& f) {
    auto info = rtl::MakeRef<TYKYJDeclareInfo>();
    info->SetSBBZ(f.SBBZ);
    info->SetSBFKBZ(f.SBFKBZ);
    info->SetZFBZ(f.ZFBZ);
    info->SetKKFKBZ(f.KKFKBZ);
    info->SetSBLX(f.SBLX);
    return info;
}

struct TActionCase {
    const char* Name;
    TFlags Flags;
    TDeclareActions Expected;
};

// An open invalidation overrides the deduction: {2, 3, 2, 1, 0} and {2, 3, 2, 0, 0} both leave
// only daFeedback. With ZFBZ 0 the same accepted record gets back the four actions it has at -2.
// An empty set is also a valid answer, as for {2, 0, -2, 3, 0}.
TEST(DeclareInfoTest, TheFlagsGiveTheAllowedActions) {
    const TActionCase cases[] = {
        {"new", {0, 0, -2, 0, 0}, {daDeclare}},
        {"failed amendment", {1, 0, -2, 0, 1}, {daDeclare, daRevokeAmend}},
        {"rejected", {1, 4, -2, 0, 0}, {daDeclare}},
        {"sent", {2, 5, -2, 0, 0}, {daFeedback}},
        {"accepted, not deducted", {2, 3, -2, 0, 0}, {daFeedback, daStartAmend, daCancel, daPay}},
        {"accepted, deducted", {2, 3, -2, 1, 0}, {daStartAmend}},
        {"accepted, no deduction needed", {2, 3, -2, 3, 0}, {daStartAmend, daCancel}},
        {"accepted, deduction failed", {2, 3, -2, 2, 0}, {daFeedback, daStartAmend}},
        {"invalidation asked, deducted", {2, 3, 2, 1, 0}, {daFeedback}},
        {"invalidation asked, not deducted", {2, 3, 2, 0, 0}, {daFeedback}},
        {"invalidation refused", {2, 3, 0, 0, 0}, {daFeedback, daStartAmend, daCancel, daPay}},
        {"declared amendment, deducted", {2, 3, -2, 1, 1}, {daStartAmend}},
        {"declared, no answer, no deduction needed", {2, 0, -2, 3, 0}, {}},
    };
    for (const TActionCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto info = Record(c.Flags);
        // Both sets are compared as name lists so that a mismatch prints readable actions.
        EXPECT_EQ(DeclareActionNames(info->GetDeclareActions()), DeclareActionNames(c.Expected));
        // Asked of the set itself, so the result does not depend on how the name list would show
        // daNull.
        EXPECT_FALSE(info->GetDeclareActions().Contains(daNull));
    }
}

// The names come out in the order of the enumeration, whatever order the set was written in:
// daRevokeAmend is given first here and printed last.
TEST(DeclareInfoTest, ActionNamesFollowTheOrdinalOrder) {
    EXPECT_EQ(DeclareActionNames({}), "");
    EXPECT_EQ(DeclareActionNames({daRevokeAmend, daDeclare, daPay}),
              "daDeclare,daPay,daRevokeAmend");
}

struct TStateCase {
    TFlags Flags;
    const char* Expected;
};

// The rows pin the order of the rules. SBFKBZ 4 gives the failure text for SBBZ 1 and 2 alike; {1,
// 3, -2, 1, 0} is still undeclared, because SBBZ is looked at before the deduction; and {2, 3, 0,
// 1, 0} speaks of the invalidation although KKFKBZ is 1. Combinations that no rule covers, such as
// KKFKBZ 6 or SBBZ 3, give an empty text.
TEST(DeclareInfoTest, TheFirstRuleThatAppliesGivesTheStateText) {
    const TStateCase cases[] = {
        {{1, 4, -2, 0, 0}, "申报失败"},
        {{2, 4, -2, 0, 0}, "申报失败"},
        {{0, 0, -2, 0, 0}, "未申报"},
        {{1, 3, -2, 1, 0}, "未申报"},
        {{2, 5, -2, 0, 0}, "申报处理中"},
        {{2, 3, 0, 1, 0}, "申报成功,作废失败"},
        {{2, 3, 1, 0, 0}, "申报成功,作废成功"},
        {{2, 3, 2, 0, 0}, "作废处理中"},
        {{2, 3, -1, 0, 0}, "作废处理中"},
        {{2, 3, -2, 0, 0}, "申报成功,未扣款"},
        {{2, 3, -2, 1, 0}, "申报成功,扣款成功"},
        {{2, 3, -2, 2, 0}, "申报成功,扣款失败"},
        {{2, 3, -2, 3, 0}, "申报成功,无需扣款"},
        {{2, 3, -2, 4, 0}, "申报成功,扣款已冻结"},
        {{2, 3, -2, 5, 0}, "申报成功,扣款处理中"},
        {{2, 3, -2, 6, 0}, ""},
        {{2, 3, -2, -1, 0}, ""},
        {{2, 0, -2, 0, 0}, "已申报未反馈"},
        {{2, 1, -2, 0, 0}, ""},
        {{3, 0, -2, 0, 0}, ""},
    };
    for (const TStateCase& c : cases) {
        auto info = Record(c.Flags);
        // The rows have no names, so a failure prints the flags. SBLX is left out because it is 0
        // in every row.
        EXPECT_EQ(info->GetDeclareStateText(), c.Expected)
            << "SBBZ " << c.Flags.SBBZ << " SBFKBZ " << c.Flags.SBFKBZ << " ZFBZ " << c.Flags.ZFBZ
            << " KKFKBZ " << c.Flags.KKFKBZ;
    }
}

// The parts of the stamp are padded with zeros down to three digits of milliseconds: 9:07:02 and
// 45 ms become 090702045. The count is padded to two digits but not cut, so 1 gives 01 and 123
// stays 123.
TEST(DeclareInfoTest, TheUniqueNumberJoinsKindAgentStampTypeAndCount) {
    const rtl::TDateTime at = rtl::EncodeDateTime(2019, 3, 5, 9, 7, 2, 45);
    EXPECT_EQ(MakeWYSBH("SB0701", "91110000X", at, 0, 1),
              "SB0701_91110000X_20190305090702045_0_01");
    EXPECT_EQ(MakeWYSBH("SB0701", "91110000X", at, 1, 12),
              "SB0701_91110000X_20190305090702045_1_12");
    EXPECT_EQ(MakeWYSBH("SB0701", "A", at, 1, 123), "SB0701_A_20190305090702045_1_123");
}

// The old stamp is the third part between underscores, and its text is replaced wherever it
// occurs. In the second row the second part has the same text and changes too. A number with fewer
// than three parts, or an empty one, stays as it is.
TEST(DeclareInfoTest, RenewalReplacesOnlyTheTimeStamp) {
    struct TRenewCase {
        const char* Before;
        const char* After;
    };
    const TRenewCase cases[] = {
        {"SB0701_A_20190305090702045_1_02", "SB0701_A_NEW_1_02"},
        // Every occurrence of the old stamp is replaced.
        {"SB0701_20190305_20190305_0_01", "SB0701_NEW_NEW_0_01"},
        {"SB0701_A", "SB0701_A"},
        {"", ""},
    };
    for (const TRenewCase& c : cases) {
        auto info = rtl::MakeRef<TYKYJDeclareInfo>();
        info->SetWYSBH(c.Before);
        RenewWYSBH(*info, "NEW");
        EXPECT_EQ(info->GetWYSBH(), c.After) << c.Before;
    }
}

TEST(DeclareInfoTest, RenewalTakesAFreshStampOfTheCommonFunctions) {
    testenv::TDeclareDBEnv env;
    auto info = rtl::MakeRef<TYKYJDeclareInfo>();
    info->SetWYSBH("SB0701_A_20190305090702045_0_01");
    RenewWYSBH(*info);
    const std::vector<std::string> parts = rtl::Split(info->GetWYSBH(), "_");
    // Stops the test on any other number of parts, since parts[2] to parts[4] are indexed below.
    ASSERT_EQ(parts.size(), 5u) << info->GetWYSBH();
    // The new stamp is not known beforehand, so it is only required to differ from the old one and
    // not to be empty.
    EXPECT_NE(parts[2], "20190305090702045");
    EXPECT_FALSE(parts[2].empty());
    EXPECT_EQ(parts[3] + "_" + parts[4], "0_01");
}

// ZFBZ starts at 0 here; the -2 of a month's first record is set by the manager that makes it, not
// by this class.
TEST(DeclareInfoTest, AFreshRecordIsEmptyWithItsKindCode) {
    auto info = rtl::MakeRef<TYKYJDeclareInfo>();
    EXPECT_EQ(info->GetDeclareKind(), "SB0701");
    EXPECT_EQ(info->GetSBCS(), 0);
    EXPECT_EQ(info->GetZFBZ(), 0);
    EXPECT_EQ(info->GetWYSBH(), "");
    EXPECT_EQ(info->GetSCSJ(), 0.0);
    EXPECT_EQ(info->GetTag(), 0);
    info->SetTag(5);
    EXPECT_EQ(info->GetTag(), 5);
    // Neither the kind code nor the tag is published.
    EXPECT_FALSE(info->HasProp("Tag"));
    EXPECT_FALSE(info->HasProp("DeclareKind"));
}

// The column names of a table in the migrated schema, upper case; `keys` only its primary key.
std::set<std::string> TableColumns(testenv::TDeclareDBEnv& env, bool keys) {
    std::set<std::string> names;
    // SQLite reports pk as 0 for a column outside the primary key and as its position from 1 for
    // one inside it, so pk > 0 keeps just the key columns.
    const std::string list =
        env.Text(std::string("SELECT group_concat(name) FROM pragma_table_info('") + SBZBTableName +
                 "')" + (keys ? " WHERE pk > 0" : ""));
    for (const std::string& name : rtl::Split(list, ",")) names.insert(rtl::UpperCase(name));
    return names;
}

// Ties the class to the migrated schema in both directions: a published field without a column
// fails, and so does a column without a field. MARK is the one column that is not published, so 27
// fields go with 28 columns.
TEST(DeclareInfoTest, TheTableHoldsExactlyThePublishedFieldsAndMarkUnderTheirKey) {
    testenv::TDeclareDBEnv env;
    auto info = rtl::MakeRef<TYKYJDeclareInfo>();
    std::set<std::string> published{"MARK"};
    for (int32_t i = 0; i < info->PropCount(); ++i) published.insert(info->PropName(i));
    // The set would swallow a name published twice, so the count is checked on its own.
    EXPECT_EQ(info->PropCount(), 27);
    EXPECT_EQ(TableColumns(env, false), published);
    EXPECT_EQ(TableColumns(env, true), (std::set<std::string>{"KJYWRID", "SDYF", "SBCS"}));
    // The common record publishes the same fields but the two times of the withholding one.
    EXPECT_EQ(rtl::MakeRef<TUlv_DeclareInfo>()->PropCount(), 25);
}

// The search compares whole numbers, minding case, and answers the lowest index of duplicates or
// -1. Reading outside the range gives an empty reference, while writing there raises EListError.
TEST(DeclareInfoListTest, SearchFindsTheFirstExactNumber) {
    auto list = rtl::MakeRef<TUlv_DeclareInfos>();
    EXPECT_EQ(list->IndexOfWYSBH("A"), -1);
    EXPECT_FALSE(list->Items(0));
    for (const char* number : {"SB_a", "SB_b", "SB_b"}) {
        auto info = rtl::MakeRef<TYKYJDeclareInfo>();
        info->SetWYSBH(number);
        // The local reference ends with each pass; the one the list takes keeps the record alive
        // for the searches below.
        list->AddDeclareInfo(rtl::Ref<IUlv_DeclareInfo>(info.Get()));
    }
    EXPECT_EQ(list->IndexOfWYSBH("SB_b"), 1);
    EXPECT_EQ(list->IndexOfWYSBH("sb_b"), -1);
    EXPECT_EQ(list->IndexOfWYSBH("SB_"), -1);
    EXPECT_FALSE(list->Items(-1));
    EXPECT_FALSE(list->Items(3));

    auto other = rtl::MakeRef<TYKYJDeclareInfo>();
    other->SetWYSBH("SB_c");
    list->SetItems(0, rtl::Ref<IUlv_DeclareInfo>(other.Get()));
    EXPECT_EQ(list->Items(0)->GetWYSBH(), "SB_c");
    // Slot 0 was replaced, not shifted, so its former number can no longer be found.
    EXPECT_EQ(list->IndexOfWYSBH("SB_a"), -1);
    // With three items the valid indexes are 0 to 2, so 3 is the first one refused; SetItems does
    // not append.
    EXPECT_THROW(list->SetItems(3, rtl::Ref<IUlv_DeclareInfo>(other.Get())), rtl::EListError);
}

}  // namespace
}  // namespace withholdcore
