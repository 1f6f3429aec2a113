/*
 * Checks how an item manager joins tax rows to persons: the defaults of a new row, the match of a
 * row by key or NSRID, the group persons of kind "50" and the person lists of a month. The fixture
 * stores five persons, then tests take rows from NewRow and call the manager with them. A refused
 * match must show alike in the result, the manager's last error and the row's JSON error text.
 * Agent and business settings are global, so tests that depend on them set them before the call.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "MgrTestEnv.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"

namespace withholdcore {
namespace {

using testenv::TMgrEnv;

// Persons of agent 7 in the income month 201903: two normal ones, one abnormal in the month,
// one whose change rows end before it, one of the special kind "50" (which the person manager
// never lists).
class MgrNsrTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A change row holds first month, last month and state. P0003's state 1 covers 201903 and
        // makes the person abnormal there; P0004's row ends at 201812, so 201903 lies outside it
        // and 201811 inside.
        Env.StorePersons({
            TMgrEnv::Normal("P0001", "110105198501050011"),
            TMgrEnv::Normal("P0002", "110105198501050022"),
            {"P0003", "201", "110105198501050033", "人员P0003", {{"201801", "999999", 1}}},
            {"P0004", "201", "110105198501050044", "人员P0004", {{"201801", "201812", 0}}},
            {"P0005", "50", "XX0000000005", "特殊P0005", {{"201801", "999999", 0}}},
        });
        Env.InitPersons();
    }

    // EXPECT is used because gtest's ASSERT macros need a void function. After a failure the
    // caller still gets the reference, possibly null.
    rtl::Ref<IUlv_YKYJ_TaxItem> NewRow(const char* sdxm = "0400") {
        rtl::Ref<IUlv_YKYJ_TaxItem> row;
        EXPECT_EQ(Env.Manager->NewTaxItem(row, sdxm), 0)
            << Env.Manager->GetLastError()->GetErrorMsg();
        return row;
    }
    // The error text is a JSON array once an entry exists, but an empty string without one, and
    // parse throws on that. Call this only after a refused match.
    static nlohmann::json Errors(IUlv_YKYJ_TaxItem& row) {
        return nlohmann::json::parse(row.GetErrorMsg());
    }
    // Writes to the global agent info, not to the fixture. The code A001 returns in the
    // shareholder keys below as XX followed by A001.
    static void SetAgent(bool listed) {
        auto agent = framework::GetGlobalVars()->GetKjywrInfo();
        agent->SetSFSS(listed);
        agent->SetKJYWRBM("A001");
    }

    TMgrEnv Env;
};

TEST_F(MgrNsrTest, NewRowCarriesTheDefaults) {
    // Set before the row is made, and to another month than the income month 201903, so mixing up
    // SDYF and KJYF would fail the checks below.
    framework::GetGlobalVars()->GetSystemBusinessInfo()->SetKJYF("201904");
    auto row = NewRow("0401");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->GetKJYWRID(), 7);
    EXPECT_EQ(row->GetSDXM(), "0401");
    EXPECT_EQ(row->GetSDYF(), "201903");
    EXPECT_EQ(row->GetKJYF(), "201904");
    EXPECT_EQ(row->GetQSRQ(), rtl::EncodeDate(2019, 3, 1));
    EXPECT_EQ(row->GetZZRQ(), rtl::EncodeDate(2019, 3, 31));
    EXPECT_EQ(row->GetGXBZ(), 1);
    EXPECT_EQ(row->GetTagValue("STATE"), "1");
    EXPECT_EQ(row->GetTagValue("EDITSTATE"), "0");
    EXPECT_TRUE(row->GetNsrLookup());
    // Every row starts from the one tag text.
    auto other = NewRow();
    EXPECT_EQ(other->GetTag(), row->GetTag());
    // Equal tag texts must not come from one shared row: a change to one row would then show in
    // the other.
    EXPECT_NE(other.Get(), row.Get());
}

TEST_F(MgrNsrTest, NewRowOfACodeTheManagerDoesNotHandleIsRefused) {
    // The reference starts out filled, so the null check below proves that a refused call clears
    // it.
    rtl::Ref<IUlv_YKYJ_TaxItem> row = NewRow();
    EXPECT_EQ(Env.Manager->NewTaxItem(row, "0101"), -1);
    EXPECT_FALSE(row);
    EXPECT_EQ(Env.Manager->GetLastError()->GetErrorCode(), 1);
    EXPECT_EQ(Env.Manager->GetLastError()->GetErrorMsg(), "不支持的所得项目类型[0101]！");
}

// One match attempt. Key is type, underscore and number (201_110105198501050011) when ByNsrid is
// false, and a bare NSRID when it is true. Code, Message and Prop are compared only when Result is
// not 0.
struct TMatchCase {
    const char* Name;
    const char* Key;
    bool ByNsrid;
    int32_t Result;
    int32_t Code;         // of the last error on failure
    const char* Message;  // of the last error and the row entry on failure
    const char* Prop;     // the row entry's property
    const char* Linked;   // NSRID of the attached person, "" for none
};

class MgrNsrMatchTest : public MgrNsrTest, public ::testing::WithParamInterface<TMatchCase> {};

TEST_P(MgrNsrMatchTest, UpdateNsrInfo) {
    const TMatchCase& c = GetParam();
    auto row = NewRow();
    // An earlier entry is replaced by the one of this match.
    row->AddError("SRE", "旧的错误", "1", false);
    // The closing 3 is the row number, which comes back as the text "3" in the entry's RowId.
    const int32_t result = Env.Manager->UpdateNsrInfo(c.Key, row.Get(), c.ByNsrid, 0, 3);
    EXPECT_EQ(result, c.Result);
    auto linked = row->GetNsrItem();
    // Checked after failures too: an abnormal person or one outside the month is still attached to
    // the row, while a malformed or unknown key leaves it without a person.
    EXPECT_EQ(linked ? linked->GetNSRID() : "", c.Linked);
    if (c.Result == 0) return;
    EXPECT_EQ(Env.Manager->GetLastError()->GetErrorCode(), c.Code);
    EXPECT_EQ(Env.Manager->GetLastError()->GetErrorMsg(), c.Message);
    const nlohmann::json errors = Errors(*row);
    // ASSERT, because reading errors[0] of an empty constant array is undefined. A count of 1 also
    // shows that the old SRE entry is gone.
    ASSERT_EQ(errors.size(), 1u) << errors.dump();
    EXPECT_EQ(errors[0]["PropName"], c.Prop);
    EXPECT_EQ(errors[0]["ErrorMsg"], c.Message);
    EXPECT_EQ(errors[0]["RowId"], "3");
    EXPECT_EQ(errors[0]["Type"], "Error");
}

// In the messages, 201_999 is split at the underscore and gives [999], whereas P9999 is searched
// by NSRID and leaves the brackets empty. The name function feeds gtest's test names, so each Name
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, MgrNsrMatchTest,
    ::testing::Values(TMatchCase{"ByKey", "201_110105198501050011", false, 0, 0, "", "", "P0001"},
                      TMatchCase{"ByNsrid", "P0002", true, 0, 0, "", "", "P0002"},
                      TMatchCase{"EmptyNumber", "201_", false, -1, 2002046,
                                 "证照类型[或证照号码]不符合校验规则，请检查。", "ZZLX", ""},
                      TMatchCase{"EmptyType", "_110105198501050011", false, -1, 2002046,
                                 "证照类型[或证照号码]不符合校验规则，请检查。", "ZZLX", ""},
                      TMatchCase{"NoSeparator", "201110105198501050011", false, -1, 2002046,
                                 "证照类型[或证照号码]不符合校验规则，请检查。", "ZZLX", ""},
                      TMatchCase{"UnknownKey", "201_999", false, -1, 2002022,
                                 "当前企业没有证照号码为[999]的人员信息，请检查。", "ZZHM", ""},
                      TMatchCase{"UnknownNsrid", "P9999", true, -1, 2002022,
                                 "当前企业没有证照号码为[]的人员信息，请检查。", "ZZHM", ""},
                      TMatchCase{
                          "Abnormal", "201_110105198501050033", false, -1, 2002023,
                          "纳税人[人员P0003]证照号码[110105198501050033]状态不能为[非正常]。", "XM",
                          "P0003"},
                      TMatchCase{"NotInMonth", "P0004", true, -1, 2002050,
                                 "纳税人[人员P0004]在[201903]月份不存在。", "XM", "P0004"}),
    [](const ::testing::TestParamInfo<TMatchCase>& info) { return info.param.Name; });

TEST_F(MgrNsrTest, MonthCheckUsesTheRowsMonth) {
    // P0004's change rows end in 201812: a row of 201811 matches.
    auto row = NewRow();
    // Must come before the match. With the default month 201903 the same person is refused, as the
    // NotInMonth case shows.
    row->SetSDYF("201811");
    EXPECT_EQ(Env.Manager->UpdateNsrInfo("P0004", row.Get(), true, 0, 1), 0)
        << Env.Manager->GetLastError()->GetErrorMsg();
    EXPECT_EQ(row->GetErrorMsg(), "");
}

// A null XM means that no person is expected, while an empty XM expects a person without a name,
// as in the Aggregate case.
struct TGroupCase {
    const char* Name;
    bool Listed;
    const char* Key;  // NSRID of the row
    const char* XM;   // of the person built; nullptr: no person
    const char* ZZHM;
};

class MgrGroupPersonTest : public MgrNsrTest, public ::testing::WithParamInterface<TGroupCase> {};

TEST_P(MgrGroupPersonTest, RowFindsItsGroupPerson) {
    const TGroupCase& c = GetParam();
    SetAgent(c.Listed);
    auto row = NewRow();
    row->SetNSRID(c.Key);
    auto person = row->GetNsrItem();
    // Leaving here also keeps the null XM out of the string comparison below.
    if (!c.XM) {
        EXPECT_FALSE(person);
        return;
    }
    ASSERT_TRUE(person);
    EXPECT_EQ(person->GetXM(), c.XM);
    EXPECT_EQ(person->GetZZHM(), c.ZZHM);
    EXPECT_EQ(person->GetZZLX(), "50");
    // The NSRID keeps the key as written while the number is normalised: 50_xxa001 gives NSRID
    // 50_xxa001 but ZZHM XXA001.
    EXPECT_EQ(person->GetNSRID(), c.Key);
}

// The listed flag decides the shareholder key, which finds a person when it is set and none when
// it is not. The rural credit key gives the same person either way.
INSTANTIATE_TEST_SUITE_P(
    Groups, MgrGroupPersonTest,
    ::testing::Values(
        TGroupCase{"RuralCredit", false, "50_NCXYS0000000000", "农村信用社", "NCXYS0000000000"},
        TGroupCase{"RuralCreditListed", true, "50_NCXYS0000000000", "农村信用社",
                   "NCXYS0000000000"},
        TGroupCase{"Aggregate", false, "50_HZSB0000000000", "", "HZSB0000000000"},
        TGroupCase{"ShareholdersListed", true, "50_XXA001", "上市公司股东组", "XXA001"},
        TGroupCase{"ShareholdersListedAnyCase", true, "50_xxa001", "上市公司股东组", "XXA001"},
        TGroupCase{"ShareholdersNotListed", false, "50_XXA001", nullptr, ""}),
    [](const ::testing::TestParamInfo<TGroupCase>& info) { return info.param.Name; });

TEST_F(MgrNsrTest, RowFindsItsPersonOfTheMonth) {
    auto row = NewRow();
    row->SetNSRID("P0002");
    ASSERT_TRUE(row->GetNsrItem());
    EXPECT_EQ(row->GetNsrItem()->GetXM(), "人员P0002");
    auto stranger = NewRow();
    stranger->SetNSRID("P9999");
    EXPECT_FALSE(stranger->GetNsrItem());
}

TEST_F(MgrNsrTest, QueryNsrInfosKeepsThePersonsNormalInTheMonth) {
    SetAgent(false);
    rtl::Ref<payeecore::INsrItems> persons;
    ASSERT_EQ(Env.Manager->QueryNsrInfos("", persons), 0)
        << Env.Manager->GetLastError()->GetErrorMsg();
    ASSERT_TRUE(persons);
    EXPECT_EQ(testenv::SortedIds(*persons), (std::vector<std::string>{"P0001", "P0002"}));

    // One reference serves all the queries, so the counts also show that a result replaces the one
    // before. With PRECISE the name must match whole; without it 人员P000 matches both P0001 and
    // P0002.
    ASSERT_EQ(Env.Manager->QueryNsrInfos("XM=人员P0002;QUERYMATCH=PRECISE;", persons), 0);
    EXPECT_EQ(testenv::Ids(*persons), std::vector<std::string>{"P0002"});
    ASSERT_EQ(Env.Manager->QueryNsrInfos("XM=人员P000;", persons), 0);
    EXPECT_EQ(persons->GetCount(), 2);
    // The state asked for replaces the normal state; the month check still removes them.
    ASSERT_EQ(Env.Manager->QueryNsrInfos("NSRZT=1;", persons), 0);
    EXPECT_EQ(persons->GetCount(), 0);
}

// The person manager lists no person of the special kind, so both ways answer an empty list.
TEST_F(MgrNsrTest, QueryNsrInfosOfTheSpecialKind) {
    for (bool listed : {true, false}) {
        SetAgent(listed);
        // A fresh null reference in each pass, so the check below proves that this call supplied a
        // list, even an empty one.
        rtl::Ref<payeecore::INsrItems> persons;
        ASSERT_EQ(Env.Manager->QueryNsrInfos("ZZLX=50;", persons), 0)
            << Env.Manager->GetLastError()->GetErrorMsg();
        ASSERT_TRUE(persons);
        EXPECT_EQ(persons->GetCount(), 0) << listed;
    }
}

TEST_F(MgrNsrTest, PersonListOfTheManagerIsFilledOnce) {
    auto persons = Env.Manager->GetNsrItems();
    ASSERT_TRUE(persons);
    EXPECT_EQ(testenv::SortedIds(*persons), (std::vector<std::string>{"P0001", "P0002"}));
    EXPECT_EQ(Env.Manager->GetNsrItems().Get(), persons.Get());
    // Init empties it; the next request fills it again.
    ASSERT_EQ(Env.Manager->Init(), 0);
    // Init empties the list in place, so a reference taken earlier sees the change as well.
    EXPECT_EQ(persons->GetCount(), 0);
    EXPECT_EQ(Env.Manager->GetNsrItems()->GetCount(), 2);
}

}  // namespace
}  // namespace withholdcore
