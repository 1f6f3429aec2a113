#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codedict/f_JMXXCodeDict.h"
#include "TaxDictTestEnv.h"

namespace codedict {
namespace {

using testenv::TCodeDictEnv;
using testenv::TTaxDictEnv;

constexpr const char* TreatyName =
    "我国对外签订的避免双重征税协定及内地对香港和澳门签订的避免双重征税安排";

// Two items: one with a valid, an empty-flagged and an invalid nature, one whose natures are all
// invalid; an item without natures, which is dropped.
constexpr const char* ItemRules = R"({"jmxxLb":[
  {"jmsxdm":"SXA031900001","jmsxmc":"残疾减征","jmxzLb":[
     {"jmxzdm":"0005011","jmxzmc":"残疾人减征","yxbz":"Y"},
     {"jmxzdm":"0005012","jmxzmc":"孤老人员减征","yxbz":""},
     {"jmxzdm":"0005013","jmxzmc":"烈属减征","yxbz":"y"}]},
  {"jmsxdm":"SXA031900002","jmsxmc":"已停止的减免","jmxzLb":[
     {"jmxzdm":"0005021","jmxzmc":"旧减免","yxbz":"N"}]},
  {"jmsxdm":"SXA031900003","jmsxmc":"没有性质的事项","jmxzLb":[]}]})";

constexpr const char* TreatyRules = R"({
  "xdnrxxLb":[{"xdnrdm":"01","xdnrmc":"股息条款","yxbz":"Y","xybz":"y"},
              {"xdnrdm":"02","xdnrmc":"失效条款","yxbz":"Y","xybz":"N"}],
  "ssxdxxLb":[{"ssxddm":"840","ssxdmc":"中美税收协定","yxbz":"y","xybz":"Y"},
              {"ssxddm":"392","ssxdmc":"中日税收协定","yxbz":"N","xybz":"Y"}]})";

class JMXXCodeDictTest : public ::testing::Test {
protected:
    void AddRules() {
        Env.AddRuleSet(TCodeDictEnv::Agent, "jmxxGz", ItemRules);
        Env.AddRuleSet(TCodeDictEnv::Agent, "ssxdGz", TreatyRules);
    }

    TTaxDictEnv Env{"201905"};
};

TEST_F(JMXXCodeDictTest, ItemsAndNaturesOfTheRuleSet) {
    AddRules();
    auto dict = rtl::MakeRef<TJMXXCodeDict>();
    EXPECT_TRUE(dict->IsValidForMonth());
    struct Case {
        const char* What;
        std::function<std::string(IJMXXCodeDict&)> Run;
        std::string Expected;
    };
    const Case cases[] = {
        {"items with natures", [](auto& d) { return d.GetItemCodesText(); },
         "SXA031900001\r\nSXA031900002\r\n"},
        {"items with a valid nature", [](auto& d) { return d.GetValidItemCodesText(); },
         "SXA031900001\r\n"},
        {"their names", [](auto& d) { return d.GetValidItemNamesText(); }, "残疾减征\r\n"},
        {"natures, item in any case",
         [](auto& d) { return d.GetNatureCodesByItem("sxa031900001"); },
         "0005011\r\n0005012\r\n0005013\r\n"},
        {"empty flag counts as valid, \"y\" does not",
         [](auto& d) { return d.GetValidNatureCodesByItem("SXA031900001"); },
         "0005011\r\n0005012\r\n"},
        {"item name", [](auto& d) { return d.GetItemNameByCode("SXA031900002"); }, "已停止的减免"},
        {"valid item by name", [](auto& d) { return d.GetValidItemCodeByName("残疾减征"); },
         "SXA031900001"},
        {"item without a valid nature",
         [](auto& d) { return d.GetValidItemCodeByName("已停止的减免"); }, ""},
        {"nature name by position",
         [](auto& d) { return d.GetNatureNameByCode("SXA031900001", "0005013"); }, "烈属减征"},
        {"nature the item does not have",
         [](auto& d) { return d.GetNatureNameByCode("SXA031900001", "0005021"); }, ""},
        {"valid nature code by name",
         [](auto& d) { return d.GetValidNatureCodeByName("SXA031900001", "孤老人员减征"); },
         "0005012"},
        {"invalid nature by name",
         [](auto& d) { return d.GetValidNatureCodeByName("SXA031900001", "烈属减征"); }, ""},
        {"treaty contents in force", [](auto& d) { return d.GetTreatyContentNamesText(); },
         "股息条款\r\n"},
        {"treaty content by code", [](auto& d) { return d.GetTreatyContentCodeByName("股息条款"); },
         "01"},
        {"all treaties", [](auto& d) { return d.GetTreatyNamesText(); },
         "中美税收协定\r\n中日税收协定\r\n"},
        {"valid treaties", [](auto& d) { return d.GetValidTreatyCodesText(); }, "840\r\n"},
        {"treaty by name", [](auto& d) { return d.GetTreatyCodeByName("中日税收协定"); }, "392"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Run(*dict), c.Expected) << c.What;
}

TEST_F(JMXXCodeDictTest, FixedTreatyRows) {
    auto dict = rtl::MakeRef<TJMXXCodeDict>();
    struct Case {
        const char* What;
        std::function<std::string(IJMXXCodeDict&)> Run;
        std::string Expected;
    };
    const Case cases[] = {
        {"interest item", [](auto& d) { return d.GetTreatyItemCodeByKind("11"); }, "SXA031900438"},
        {"same by the second form", [](auto& d) { return d.GetTreatyItemCodeByKind2("11"); },
         "SXA031900438"},
        {"unknown kind", [](auto& d) { return d.GetTreatyItemCodeByKind("13"); }, ""},
        {"dividend item name", [](auto& d) { return d.GetTreatyItemNameByKind("10"); },
         "税收协定减免股息所得个人所得税"},
        {"royalty nature", [](auto& d) { return d.GetTreatyNatureCode("12", "SXA031900440"); },
         "0005135601"},
        {"item of another kind",
         [](auto& d) { return d.GetTreatyNatureCode2("10", "SXA031900440"); }, ""},
        {"treaty name", [](auto& d) { return d.GetTreatyName("10", "SXA031900436"); }, TreatyName},
        {"item name by kind and code",
         [](auto& d) { return d.GetTreatyItemNameByKindAndCode("11", "SXA031900438"); },
         "税收协定减免利息所得个人所得税"},
        {"item code by kind and name",
         [](auto& d) {
             return d.GetTreatyItemCodeByKindAndName("12",
                                                     "税收协定减免特许权使用费所得个人所得税");
         },
         "SXA031900440"},
        {"treaty name by nature",
         [](auto& d) { return d.GetTreatyNameByNature("12", "SXA031900440", "0005135601"); },
         TreatyName},
        {"another row's nature",
         [](auto& d) { return d.GetTreatyNameByNature("12", "SXA031900440", "0005135401"); }, ""},
        {"nature by treaty name",
         [](auto& d) { return d.GetTreatyNatureCodeByName("11", "SXA031900438", TreatyName); },
         "0005135501"},
        {"kind and item not of one row",
         [](auto& d) { return d.GetTreatyNatureCodeByName("10", "SXA031900438", TreatyName); }, ""},
        {"other treaty name",
         [](auto& d) { return d.GetTreatyNatureCodeByName("11", "SXA031900438", "中美"); }, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Run(*dict), c.Expected) << c.What;
}

TEST_F(JMXXCodeDictTest, WithoutRuleSetsTheKindsAreStillSet) {
    auto dict = rtl::MakeRef<TJMXXCodeDict>();
    EXPECT_FALSE(dict->IsValidForMonth());
    EXPECT_EQ(dict->GetItemCodesText(), "");
    EXPECT_EQ(dict->GetTreatyCodesText(), "");
    EXPECT_EQ(dict->GetDividendKind(), "10");
    EXPECT_EQ(dict->GetRoyaltyKind(), "12");
    EXPECT_EQ(dict->GetFixedItemCode(), "SXA031900042");
    EXPECT_EQ(dict->GetFirstMonth(), "200006");
    EXPECT_EQ(dict->GetTreatyItemCodeByKind(""), "");
}

TEST_F(JMXXCodeDictTest, ReloadAndOwnCopies) {
    AddRules();
    auto dict = rtl::MakeRef<TJMXXCodeDict>();
    // A month before the first month: rules present, yet not valid.
    dict->Reload("200005");
    EXPECT_FALSE(dict->IsValidForMonth());
    EXPECT_EQ(dict->GetItemCodesText(), "SXA031900001\r\nSXA031900002\r\n");

    auto copy = dict->NewInstance();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), rtl::Query<IJMXXCodeDict>(dict).Get());
    EXPECT_TRUE(copy->IsValidForMonth());
    EXPECT_FALSE(dict->IsValidForMonth());
}

}  // namespace
}  // namespace codedict
