#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "codedict/f_CodeDictAccessors.h"
#include "codedict/f_SDXMCodeDict.h"
#include "rtl/Text.h"
#include "CodeDictTestEnv.h"

namespace codedict {
namespace {

using testenv::TCodeDictEnv;

// A rule set whose own list differs from the built-in one: the dictionary ignores it.
constexpr const char* RuleSet =
    R"({"sdxxLb":[{"sdxmdm":"0101","sdxmmc":"别的名称"},{"sdxmdm":"8888","sdxmmc":"多余"}]})";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines = rtl::Split(text, "\r\n");
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

class SDXMCodeDictTest : public ::testing::Test {
protected:
    // A dictionary loaded over the agent's rule set.
    rtl::Ref<TSDXMCodeDict> Loaded() {
        Env.AddRuleSet(TCodeDictEnv::Agent, "sdxxGz", RuleSet);
        auto dict = rtl::MakeRef<TSDXMCodeDict>();
        EXPECT_EQ(dict->UpdateDict(0), 0) << dict->GetErrorInfo()->GetErrorMsg();
        return dict;
    }

    TCodeDictEnv Env;
};

TEST_F(SDXMCodeDictTest, LoadsTheBuiltInItemsSortedByCode) {
    auto dict = Loaded();
    const std::vector<std::string> codes = Lines(dict->GetCodesText());
    ASSERT_EQ(codes.size(), 43u);
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    EXPECT_EQ(codes[0], "0100");
    EXPECT_EQ(codes[1], "0101");
    EXPECT_EQ(codes[42], "1099");
    // The labour sub-items, collected last, sort in after 0400.
    EXPECT_EQ(std::vector<std::string>(codes.begin() + 11, codes.begin() + 16),
              (std::vector<std::string>{"0400", "0401", "0402", "0403", "0499"}));
    // The rule set's own list is not used.
    EXPECT_EQ(dict->GetNameByCode("0101"), "正常工资薪金");
    EXPECT_EQ(dict->IndexOfCode("8888"), -1);
    EXPECT_EQ(dict->GetExtByCode("0902"), "个人房屋转让所得");
    EXPECT_EQ(dict->GetDictName(), "所得项目");
    EXPECT_EQ(dict->GetLxID(), "sdxxGz");
}

TEST_F(SDXMCodeDictTest, TaxItemCodesAndNewCodes) {
    auto dict = Loaded();
    struct Case {
        const char* What;
        std::function<std::string(ISDXMCodeDict&)> Run;
        std::string Expected;
    };
    const Case cases[] = {
        {"by code", [](auto& d) { return d.GetZspmByCode("1005"); }, "101061000"},
        {"by code, empty tax item", [](auto& d) { return d.GetZspmByCode("0200"); }, ""},
        {"savings interest", [](auto& d) { return d.GetZspmByCode("0707"); }, "101060701"},
        {"by code absent", [](auto& d) { return d.GetZspmByCode("9999"); }, ""},
        {"by name", [](auto& d) { return d.GetZspmByName("稿酬所得"); }, "101060500"},
        {"by name absent", [](auto& d) { return d.GetZspmByName("0500"); }, ""},
        {"by text: name", [](auto& d) { return d.GetZspmByText("股票转让所得"); }, "101060904"},
        {"by text: code", [](auto& d) { return d.GetZspmByText("0903"); }, "101060901"},
        {"by text: nothing", [](auto& d) { return d.GetZspmByText("x"); }, ""},
        {"new code", [](auto& d) { return d.GetSdxmNewCode("0403"); }, "0403"},
        {"new code absent", [](auto& d) { return d.GetSdxmNewCode("0301"); }, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.Run(*dict), c.Expected) << c.What;
}

TEST_F(SDXMCodeDictTest, NonWageItemsLeaveOutWagesAndRestrictedShares) {
    auto dict = Loaded();
    const std::pair<const char*, bool> cases[] = {
        {"0101", false}, {"0100", false}, {"0903", false}, {"9999", false},
        {"0400", true},  {"0701", true},  {"0904", true},  {"1099", true},
    };
    for (const auto& [code, nonWage] : cases) EXPECT_EQ(dict->IsNonWageItem(code), nonWage) << code;

    const std::string codes = dict->GetNonWageCodesList(",", "'");
    EXPECT_EQ(codes.rfind("'0200','0400','0401',", 0), 0u) << codes;
    EXPECT_EQ(rtl::Split(codes, ",").size(), 43u - 10u - 1u);
    EXPECT_EQ(codes.substr(codes.size() - 7), ",'1099'");
    EXPECT_EQ(
        dict->GetNonWageNamesList("|", "").rfind("经营所得|劳务报酬所得|一般劳务报酬所得|", 0), 0u);
}

TEST_F(SDXMCodeDictTest, NamesFallBackToAliasesOnlyForUnlistedCodes) {
    auto dict = Loaded();
    const std::pair<const char*, const char*> names[] = {
        {"0301", "承包经营、承租经营"},  // alias only
        {"0100", "工资薪金所得"},        // listed: the entry wins over the alias
        {"0800", "财产租赁所得"},
        {"9901", ""},
    };
    for (const auto& [code, name] : names) EXPECT_EQ(dict->GetNameByCode(code), name) << code;

    const std::pair<const char*, const char*> lists[] = {
        {"0100,9999", "工资薪金所得,"},
        {"9999,0100", "工资薪金所得"},
        {"0100, \"0200\"", "工资薪金所得,经营所得"},
        {"", ""},
    };
    for (const auto& [codes, text] : lists) EXPECT_EQ(dict->GetNamesByCodes(codes), text) << codes;
}

TEST_F(SDXMCodeDictTest, NamedItemsBeforeAndAfterLoading) {
    struct Case {
        const char* What;
        std::function<std::string(ISDXMCodeDict&)> Get;
        std::string Before;
        std::string After;
    };
    const Case cases[] = {
        {"rent code", [](auto& d) { return d.GetCCZLCode(); }, "0801", "0800"},
        {"rent name", [](auto& d) { return d.GetCCZLName(); }, "", "财产租赁所得"},
        {"restricted shares", [](auto& d) { return d.GetXSGZRCode(); }, "0904", "0903"},
        {"business income", [](auto& d) { return d.GetJYSDCode(); }, "0201", "0200"},
        {"royalties", [](auto& d) { return d.GetTXQSYFCode(); }, "0601", "0600"},
        {"labour name", [](auto& d) { return d.GetLWBCName(); }, "", "劳务报酬所得"},
        {"regular wage", [](auto& d) { return d.GetZCGZXJCode(); }, "0101", "0101"},
        {"0105: constructor only", [](auto& d) { return d.GetItem0105Code(); }, "0105", "0105"},
        {"0105 name", [](auto& d) { return d.GetItem0105Name(); }, "", ""},
        {"9999", [](auto& d) { return d.GetItem9999Code(); }, "", "9999"},
        {"0301 code", [](auto& d) { return d.GetCBCZJYCode(); }, "", "0301"},
        {"0301 name stays empty", [](auto& d) { return d.GetCBCZJYName(); }, "", ""},
        {"interest name", [](auto& d) { return d.GetSBSCGXHLName(); }, "三板市场股息红利所得",
         "三板市场股息红利所得"},
        {"other incidental", [](auto& d) { return d.GetQTORSDCode(); }, "1099", "1099"},
        {"labour kind code", [](auto& d) { return d.GetZQJJRLWBCCode(); }, "0403", "0403"},
        {"labour kind name", [](auto& d) { return d.GetQTLWBCName(); }, "", "其他劳务报酬所得"},
    };
    auto fresh = rtl::MakeRef<TSDXMCodeDict>();
    auto loaded = Loaded();
    for (const Case& c : cases) {
        EXPECT_EQ(c.Get(*fresh), c.Before) << c.What;
        EXPECT_EQ(c.Get(*loaded), c.After) << c.What;
    }
    // Clearing keeps them.
    loaded->Clear();
    EXPECT_EQ(loaded->GetCCZLCode(), "0800");
    EXPECT_EQ(loaded->GetCodesText(), "");
}

// A build that fills sub-items, as the build over XML rule files does.
class TSubItemDict : public TSDXMCodeDict {
protected:
    int32_t DoUpdateDict(int32_t) override {
        Clear();
        TSDXMItem item{"0101", "正常工资薪金", "101060100", "0101", {}};
        item.Sdzm.Add("A1=Alpha");
        item.Sdzm.Add("B2=beta");
        AddItem(std::move(item));
        AddItem({"0400", "劳务报酬所得", "101060400", "0400", {}});
        return 0;
    }
};

TEST_F(SDXMCodeDictTest, SubItemLookups) {
    auto dict = rtl::MakeRef<TSubItemDict>();
    ASSERT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetSdzmCount("0101"), 2);
    EXPECT_EQ(dict->GetSdzmValues("0101"), "Alpha,beta");
    EXPECT_EQ(dict->GetSdzmNames("0101"), "A1,B2");
    EXPECT_EQ(dict->IndexOfSdzmName("0101", "b2"), 1);
    EXPECT_EQ(dict->IndexOfSdzmValue("0101", "BETA"), 1);
    EXPECT_EQ(dict->GetSdzmValue("0101", "A1"), "Alpha");
    EXPECT_EQ(dict->GetSdzmName("0101", "ALPHA"), "A1");

    // An entry without sub-items and a code without an entry.
    for (const char* code : {"0400", "9999"}) {
        EXPECT_EQ(dict->GetSdzmCount(code), 0) << code;
        EXPECT_EQ(dict->GetSdzmValues(code), "") << code;
        EXPECT_EQ(dict->GetSdzmNames(code), "") << code;
        EXPECT_EQ(dict->IndexOfSdzmName(code, "A1"), -1) << code;
        EXPECT_EQ(dict->IndexOfSdzmValue(code, "Alpha"), -1) << code;
        EXPECT_EQ(dict->GetSdzmValue(code, "A1"), "") << code;
        EXPECT_EQ(dict->GetSdzmName(code, "Alpha"), "") << code;
    }
    // The built-in items have none.
    EXPECT_EQ(Loaded()->GetSdzmCount("0101"), 0);
}

// One environment per case: the fixture's would be a second factory scope.
TEST(SDXMCodeDictLoadTest, WithoutAUsableRuleSetTheDictionaryStaysEmpty) {
    struct Case {
        const char* What;
        std::function<void(TCodeDictEnv&)> Arrange;
    };
    const Case cases[] = {
        {"no rule set", [](TCodeDictEnv&) {}},
        {"not JSON",
         [](TCodeDictEnv& env) { env.AddRuleSet(TCodeDictEnv::Agent, "sdxxGz", "sdxxLb:"); }},
        // Issued to another agent only, while this agent has rule sets of other types.
        {"not issued to the agent",
         [](TCodeDictEnv& env) {
             env.AddRuleSet(TCodeDictEnv::Agent + 1, "sdxxGz", RuleSet);
             env.AddRuleSet(TCodeDictEnv::Agent, "zzlxGz", "{}");
         }},
    };
    for (const Case& c : cases) {
        TCodeDictEnv env;
        c.Arrange(env);
        auto dict = rtl::MakeRef<TSDXMCodeDict>();
        EXPECT_EQ(dict->UpdateDict(0), -1) << c.What;
        EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1000001) << c.What;
        EXPECT_EQ(dict->GetErrorInfo()->GetErrorMsg().rfind("[TSDXMCodeDict.DoUpdateDict]", 0), 0u)
            << c.What;
        EXPECT_EQ(dict->GetCodesText(), "") << c.What;
        EXPECT_FALSE(dict->IsNonWageItem("0400")) << c.What;
        EXPECT_EQ(dict->GetNameByCode("0301"), "") << c.What;
        EXPECT_EQ(dict->GetCCZLCode(), "0801") << c.What;
    }
}

TEST_F(SDXMCodeDictTest, AFailedReloadEmptiesALoadedDictionary) {
    auto dict = Loaded();
    Env.Exec("DELETE FROM PZB_NEW");
    EXPECT_EQ(dict->UpdateDict(0), -1);
    EXPECT_EQ(dict->GetCodesText(), "");
    EXPECT_EQ(dict->GetZspmByCode("1005"), "");
    // The named items keep what the last load set.
    EXPECT_EQ(dict->GetCCZLCode(), "0800");
}

TEST_F(SDXMCodeDictTest, TheServiceHandsOutTheLoadedDictionary) {
    Env.AddRuleSet(TCodeDictEnv::Agent, "sdxxGz", RuleSet);
    auto dict = GetCodeDictService()->GetSDXMCodeDict();
    ASSERT_TRUE(dict);
    EXPECT_EQ(dict->GetDictName(), "所得项目");
    EXPECT_EQ(Lines(dict->GetCodesText()).size(), 43u);
    EXPECT_EQ(dict->GetXSGZRCode(), "0903");
    EXPECT_EQ(GetCodeDictService()->GetSDXMCodeDict().Get(), dict.Get());
}

}  // namespace
}  // namespace codedict
