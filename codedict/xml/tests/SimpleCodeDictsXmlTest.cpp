#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codedict/f_CodeDictAccessors.h"
#include "codedict/f_JMXXCodeDict.h"
#include "codedict/f_SimpleCodeDicts.h"
#include "codedict/f_ZDGXHLFJXXCodeDict.h"
#include "codedict/xml/f_JMXXCodeDict_XML.h"
#include "codedict/xml/f_SDXMCodeDict_XML.h"
#include "codedict/xml/f_SimpleCodeDicts_XML.h"
#include "codedict/xml/f_ZDGXHLFJXXCodeDict_XML.h"
#include "codedict/xml/f_ZHCSCodeDict_XML.h"
#include "codedict/xml/f_ZZLXCodeDict_XML.h"
#include "XmlRuleTestEnv.h"

namespace codedict {
namespace {

using testenv::ErrorOf;
using testenv::ObjectOf;
using testenv::TXmlRuleEnv;

constexpr const char* RuleMissing = "编码字典[%s]配置文件不存在！";
constexpr const char* RuleInvalid = "编码字典[%s]配置文件解析出错，请检查您的配置信息是否正确！";

std::string WithName(const char* text, const std::string& name) {
    std::string s = text;
    s.replace(s.find("%s"), 2, name);
    return s;
}

class SimpleCodeDictsXmlTest : public ::testing::Test {
protected:
    TXmlRuleEnv Env;
};

// --- the service's choice

TEST_F(SimpleCodeDictsXmlTest, ServiceCreatesTheXmlBuildsUntilRuleSetsAreDownloaded) {
    auto service = GetCodeDictService();
    struct Case {
        const char* What;
        std::function<bool()> IsXmlBuild;
    };
    const Case cases[] = {
        {"ZZLX", [&] { return ObjectOf<TZZLXCodeDict_XML>(service->GetZZLXCodeDict()); }},
        {"SDXM", [&] { return ObjectOf<TSDXMCodeDict_XML>(service->GetSDXMCodeDict()); }},
        {"GJDQ", [&] { return ObjectOf<TGJDQCodeDict_XML>(service->GetGJDQCodeDict()); }},
        {"XELI", [&] { return ObjectOf<TXELICodeDict_XML>(service->GetXELICodeDict()); }},
        {"ZIYE", [&] { return ObjectOf<TZIYECodeDict_XML>(service->GetZIYECodeDict()); }},
        {"XDSL", [&] { return ObjectOf<TXDSLCodeDict_XML>(service->GetXDSLCodeDict()); }},
        {"ZHCS", [&] { return ObjectOf<TZHCSCodeDict_XML>(service->GetZHCSCodeDict()); }},
        {"JMXX", [&] { return ObjectOf<TJMXXCodeDict_XML>(service->GetJMXXCodeDict()); }},
        {"ZDGXHLFJXX",
         [&] { return ObjectOf<TZDGXHLFJXXCodeDict_XML>(service->GetZDGXHLFJXXCodeDict()); }},
    };
    for (const auto& c : cases) EXPECT_TRUE(c.IsXmlBuild()) << c.What;

    // After a download the released dictionaries come back in their first builds.
    Env.AddRuleSet(TXmlRuleEnv::Agent, "zyxxGz", R"({"zyxxLB":[]})");
    ASSERT_EQ(service->UpdateAllDict(0), 0);
    EXPECT_NE(ObjectOf<TZIYECodeDict>(service->GetZIYECodeDict()), nullptr);
    EXPECT_NE(ObjectOf<TJMXXCodeDict>(service->GetJMXXCodeDict()), nullptr);
    EXPECT_EQ(ObjectOf<TJMXXCodeDict_XML>(service->GetJMXXCodeDict()), nullptr);
    EXPECT_EQ(ObjectOf<TZDGXHLFJXXCodeDict_XML>(service->GetZDGXHLFJXXCodeDict()), nullptr);
}

TEST_F(SimpleCodeDictsXmlTest, RuleFilesThatAreMissingOrUnreadableLeaveTheDictionaryEmpty) {
    struct Dict {
        const char* LxID;
        // Entries under "Record"; the parameter file only needs a document element.
        bool RecordLayout;
        std::function<rtl::Ref<ICodeDict>()> Make;
    };
    const Dict dicts[] = {
        {"1014", true, [] { return rtl::Query<ICodeDict>(rtl::MakeRef<TZIYECodeDict_XML>()); }},
        {"1007", true, [] { return rtl::Query<ICodeDict>(rtl::MakeRef<TGJDQCodeDict_XML>()); }},
        {"1005", true, [] { return rtl::Query<ICodeDict>(rtl::MakeRef<TXDSLCodeDict_XML>()); }},
        {"1024", true, [] { return rtl::Query<ICodeDict>(rtl::MakeRef<TZZLXCodeDict_XML>()); }},
        {"1001", true, [] { return rtl::Query<ICodeDict>(rtl::MakeRef<TSDXMCodeDict_XML>()); }},
        {"1016", false, [] { return rtl::Query<ICodeDict>(rtl::MakeRef<TZHCSCodeDict_XML>()); }},
    };
    struct Case {
        const char* What;
        const char* Text;  // nullptr: no rule file
        bool LayoutOnly;
        int32_t Code;
        const char* Message;
    };
    const Case cases[] = {
        {"no rule file", nullptr, false, 2000005, RuleMissing},
        {"blank rule file", "  \r\n ", false, 2000005, RuleMissing},
        {"not XML", "Zydm=1", false, 2000006, RuleInvalid},
        {"no Record", "<Config><Row Zydm=\"1\"/></Config>", true, 2000006, RuleInvalid},
        {"no Row", "<Config><Record><Item/></Record></Config>", true, 2000006, RuleInvalid},
    };
    for (const auto& c : cases) {
        Env.RemoveXmlRules();
        for (const auto& d : dicts) {
            if (c.LayoutOnly && !d.RecordLayout) continue;
            if (c.Text) Env.AddXmlRule(TXmlRuleEnv::Agent, d.LxID, c.Text);
            auto dict = d.Make();
            EXPECT_EQ(dict->UpdateDict(0), -1) << c.What << " " << d.LxID;
            EXPECT_EQ(ErrorOf(*dict), std::pair(c.Code, WithName(c.Message, dict->GetDictName())))
                << c.What << " " << d.LxID;
            if (auto table = rtl::Query<IBaseCodeDict>(dict)) {
                EXPECT_EQ(table->GetCodesText(), "") << c.What << " " << d.LxID;
            }
        }
    }
}

// --- occupations and education levels

TEST_F(SimpleCodeDictsXmlTest, OccupationsAreOneLevelWithTheNameAsExt) {
    Env.AddFixtureRule("1014", "occupations.xml");
    auto dict = rtl::MakeRef<TZIYECodeDict_XML>();
    ASSERT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetLxID(), "1014");
    EXPECT_EQ(dict->GetDictName(), "职业");
    EXPECT_EQ(dict->GetCodesText(), "1\r\n2\r\n3\r\n");
    EXPECT_EQ(dict->GetExtsText(), dict->GetNamesText());
    EXPECT_EQ(dict->GetNameByCode("2"), "专业技术人员");

    // The tree of the downloaded build does not exist here.
    for (const char* name : {"", "专业技术人员", "1"}) {
        EXPECT_EQ(dict->GetChildCodesText(name), "");
        EXPECT_EQ(dict->GetChildNamesText(name), "");
        EXPECT_EQ(dict->GetChildCodeByName(name, name), "");
        EXPECT_EQ(dict->GetChildNameByCode(name, name), "");
        EXPECT_EQ(dict->GetSecondCodeByName(name), "");
    }
}

TEST_F(SimpleCodeDictsXmlTest, EducationLevels) {
    Env.AddFixtureRule("1013", "education.xml");
    auto dict = GetCodeDictService()->GetXELICodeDict();
    EXPECT_EQ(dict->GetLxID(), "1013");
    EXPECT_EQ(dict->GetCodesText(), "10\r\n20\r\n");
    EXPECT_EQ(dict->GetCodeByNameDef("大学本科"), "20");
}

// --- countries

TEST_F(SimpleCodeDictsXmlTest, CountriesShowTaiwanByTheSystemsShortName) {
    Env.AddFixtureRule("1007", "countries.xml");
    auto dict = GetCodeDictService()->GetGJDQCodeDict();
    ASSERT_TRUE(dict);
    EXPECT_EQ(dict->GetLxID(), "1007");
    EXPECT_EQ(dict->GetExtByCode("158"), "中国台湾");
    EXPECT_EQ(dict->GetNameByCode("158"), "中国台湾");
    EXPECT_EQ(dict->GetTaiwanName(), "中国台湾");
    EXPECT_EQ(dict->GetChinaName(), "中国");
    EXPECT_EQ(dict->GetHongKongName(), "中国香港");
    EXPECT_EQ(dict->GetMacaoName(), "中国澳门");
    EXPECT_FALSE(dict->IsSpecialAreaCode("158"));
    EXPECT_TRUE(dict->IsSpecialAreaName("中国香港特别行政区"));
    // Every short name, whatever the certificate kind.
    const std::string all = "中国\r\n中国香港\r\n中国澳门\r\n中国台湾\r\n美国\r\n";
    for (const char* zzlx : {"210", "208", "10", ""}) EXPECT_EQ(dict->GetAreasByZzlx(zzlx), all);
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1);
}

TEST_F(SimpleCodeDictsXmlTest, CountriesWithoutTaiwanLoadWithoutShortNames) {
    Env.AddXmlRule(TXmlRuleEnv::Agent, "1007",
                   R"(<Config><Record><Row Gjdm="156" Gjmc="中华人民共和国" Gjjc="中国"/>)"
                   R"(</Record></Config>)");
    auto dict = rtl::MakeRef<TGJDQCodeDict_XML>();
    EXPECT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetCodesText(), "156\r\n");
    EXPECT_EQ(dict->GetChinaName(), "");
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1000001);
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorMsg().rfind("[TGJDQCodeDict.DoUpdateDict]", 0), 0u);
}

// --- treaty rates

TEST_F(SimpleCodeDictsXmlTest, TreatyRatesByGroup) {
    Env.AddFixtureRule("1005", "treaty_rates.xml");
    auto dict = rtl::MakeRef<TXDSLCodeDict_XML>();
    // A group's unreadable row ends that group's rows; the load still succeeds.
    ASSERT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetLxID(), "1005");
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1000001);
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorMsg().rfind("[TXDSLCodeDict.DoUpdateDict]", 0), 0u);

    struct Case {
        const char* Item;
        const char* Rates;
    };
    const Case cases[] = {
        // The royalty item of the older scheme does not offer 25.
        {"0601", "10.00"},
        // Another item keeps it; a rate that is no number reads as 20.
        {"0701", "25.00,10.00,20.00"},
        // The group without an item answers every other item, up to its unreadable row.
        {"0400", "7.50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dict->GetRatesCommaText(c.Item, "201905"), c.Rates) << c.Item;
    EXPECT_EQ(dict->IndexOfRate("0701", "20.00", "201905"), 2);
}

TEST_F(SimpleCodeDictsXmlTest, TreatyGroupWithoutRowsEndsTheLoad) {
    Env.AddXmlRule(TXmlRuleEnv::Agent, "1005",
                   R"(<Config><Record SDXM="0701"><Row Xdgsl="10"/></Record>)"
                   R"(<Record SDXM="0702"/><Record SDXM="0703"><Row Xdgsl="5"/></Record>)"
                   R"(</Config>)");
    auto dict = rtl::MakeRef<TXDSLCodeDict_XML>();
    EXPECT_EQ(dict->UpdateDict(0), -1);
    EXPECT_EQ(ErrorOf(*dict), std::pair(2000006, WithName(RuleInvalid, "协定税率")));
    EXPECT_EQ(dict->GetRatesText("0701", "201905"), "10.00\r\n");
    EXPECT_EQ(dict->GetRatesText("0703", "201905"), "");
}

}  // namespace
}  // namespace codedict
