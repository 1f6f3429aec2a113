#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codedict/f_CodeDictAccessors.h"
#include "codedict/xml/f_SDXMCodeDict_XML.h"
#include "XmlRuleTestEnv.h"

namespace codedict {
namespace {

using testenv::TXmlRuleEnv;

class SDXMCodeDictXmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        Env.AddFixtureRule("1001", "income_items.xml");
        Dict = GetCodeDictService()->GetSDXMCodeDict();
        ASSERT_TRUE(Dict);
    }

    TXmlRuleEnv Env;
    rtl::Ref<ISDXMCodeDict> Dict;
};

TEST_F(SDXMCodeDictXmlTest, RuleRowsCompletedByTheBuiltInItemsInCodeOrder) {
    EXPECT_EQ(Dict->GetLxID(), "1001");
    EXPECT_EQ(Dict->GetErrorInfo()->GetErrorCode(), 1);
    // "0105" is skipped; "0702" is the file's own.
    EXPECT_EQ(Dict->GetCodesText(),
              "0101\r\n0401\r\n0402\r\n0403\r\n0499\r\n0701\r\n0702\r\n0703\r\n0704\r\n0705\r\n"
              "0706\r\n0707\r\n0799\r\n0904\r\n1001\r\n1002\r\n1003\r\n1004\r\n1005\r\n1006\r\n"
              "1099\r\n");
}

TEST_F(SDXMCodeDictXmlTest, ItemsAndTheirSubItems) {
    struct Case {
        const char* What;
        std::function<std::string(ISDXMCodeDict&)> Run;
        std::string Expected;
    };
    const Case cases[] = {
        {"built-in interest item: the dividend row's tax item",
         [](auto& d) { return d.GetZspmByCode("0703"); }, "101060701"},
        {"built-in labour item: the first row's tax item",
         [](auto& d) { return d.GetZspmByCode("0402"); }, "101060100"},
        {"built-in award item", [](auto& d) { return d.GetZspmByCode("1005"); }, "101061000"},
        {"the file's 0702 keeps its name", [](auto& d) { return d.GetNameByCode("0702"); },
         "新三板股息红利"},
        {"labour item's new code", [](auto& d) { return d.GetSdxmNewCode("0401"); }, "101060400"},
        {"row's new code", [](auto& d) { return d.GetSdxmNewCode("0904"); }, "0903"},
        {"dividend row renamed", [](auto& d) { return d.GetNameByCode("0701"); },
         "上市公司股息红利所得（沪市、深市、创业板）"},
        {"award row renamed", [](auto& d) { return d.GetNameByCode("1001"); },
         "省级、部级、军级奖金"},
        {"skipped row", [](auto& d) { return d.GetNameByCode("0105"); }, ""},
        {"alias of a code without a row", [](auto& d) { return d.GetNameByCode("0100"); },
         "工资薪金"},
        {"complete sub-items only", [](auto& d) { return std::to_string(d.GetSdzmCount("0101")); },
         "2"},
        {"sub-item by its code", [](auto& d) { return d.GetSdzmValue("0101", "03"); }, "季度奖金"},
        {"sub-item codes", [](auto& d) { return d.GetSdzmNames("0101"); }, "01,03"},
        {"sub-item names", [](auto& d) { return d.GetSdzmValues("0101"); }, "月度工资,季度奖金"},
        {"built-in items have none", [](auto& d) { return d.GetSdzmValues("0703"); }, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Run(*Dict), c.Expected) << c.What;
}

TEST_F(SDXMCodeDictXmlTest, NamedItemsOfTheOlderScheme) {
    struct Case {
        const char* What;
        std::string Actual;
        std::string Expected;
    };
    const Case cases[] = {
        {"0105 code stays", Dict->GetItem0105Code(), "0105"},
        {"0105 has no name", Dict->GetItem0105Name(), ""},
        {"wages: alias", Dict->GetGZXJName(), "工资薪金"},
        {"wages code", Dict->GetGZXJCode(), "0100"},
        {"0112: given name", Dict->GetItem0112Name(), "企业年金（领取）"},
        {"business income", Dict->GetJYSDCode(), "0201"},
        {"rent: alias of 0801", Dict->GetCCZLName(), "财产租赁所得"},
        {"royalties code", Dict->GetTXQSYFCode(), "0601"},
        {"royalties without a row", Dict->GetTXQSYFName(), ""},
        {"restricted shares", Dict->GetXSGZRCode(), "0904"},
        {"restricted shares name", Dict->GetXSGZRName(), "限售股转让所得"},
        {"labour", Dict->GetLWBCCode(), "0401"},
        {"labour name", Dict->GetLWBCName(), "一般劳务报酬所得"},
        {"dividends", Dict->GetSSGSGXHLName(), "上市公司股息红利所得（沪市、深市、创业板）"},
        {"fixed, not the file's", Dict->GetSBSCGXHLName(), "三板市场股息红利所得"},
        {"fixed labour name", Dict->GetQTLWBCName(), "其他劳务报酬所得"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Actual, c.Expected) << c.What;
    // Set by the constructor already.
    EXPECT_EQ(rtl::MakeRef<TSDXMCodeDict_XML>()->GetYBLWBCName(), "一般劳务报酬所得");
}

TEST_F(SDXMCodeDictXmlTest, RestrictedSharesOfThisSchemeAreNoNonWageItem) {
    EXPECT_FALSE(Dict->IsNonWageItem("0904"));
    EXPECT_FALSE(Dict->IsNonWageItem("0101"));
    EXPECT_TRUE(Dict->IsNonWageItem("0701"));
    EXPECT_TRUE(Dict->IsNonWageItem("0401"));
}

TEST_F(SDXMCodeDictXmlTest, MissingParentRowFailsTheLoad) {
    Env.RemoveXmlRules();
    Env.AddXmlRule(TXmlRuleEnv::Agent, "1001",
                   R"(<Config><Record>)"
                   R"(<Row Sdxmbm="0101" Sdxmmc="正常工资薪金" Zspmdm="1" Sdxmdmnew="0101"/>)"
                   R"(<Row Sdxmbm="0701" Sdxmmc="股息" Zspmdm="2" Sdxmdmnew="0701"/>)"
                   R"(</Record></Config>)");
    EXPECT_EQ(Dict->UpdateDict(0), -1);
    EXPECT_EQ(Dict->GetErrorInfo()->GetErrorCode(), 1000001);
    EXPECT_EQ(Dict->GetErrorInfo()->GetErrorMsg().rfind("[TSDXMCodeDict.DoUpdateDict]", 0), 0u);
    EXPECT_EQ(Dict->GetCodesText(), "");
}

}  // namespace
}  // namespace codedict
