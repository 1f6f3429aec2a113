#include <gtest/gtest.h>

#include <string>

#include "codedict/xml/f_ZDGXHLFJXXCodeDict_XML.h"
#include "XmlRuleTestEnv.h"

namespace codedict {
namespace {

using testenv::ErrorOf;
using testenv::TXmlRuleEnv;

class ZDGXHLFJXXCodeDictXmlTest : public ::testing::Test {
protected:
    TXmlRuleEnv Env;
};

TEST_F(ZDGXHLFJXXCodeDictXmlTest, BranchOfficesAndAReloadThatReplacesThem) {
    Env.AddFixtureRule("1032", "branch_offices.xml");
    auto dict = rtl::MakeRef<TZDGXHLFJXXCodeDict_XML>();
    const std::string djxhs = "10013100001430001272\r\n10014403000012345678\r\n";
    EXPECT_EQ(dict->GetDjxhText(), djxhs);
    EXPECT_EQ(dict->GetTaxOfficeCodesText(), "13101010000\r\n14403000000\r\n");
    EXPECT_EQ(dict->GetTaxOfficeNameByCode("14403000000"), "深圳分局");
    EXPECT_EQ(dict->GetDjxhByTaxOfficeCode("13101010000"), "10013100001430001272");
    EXPECT_EQ(dict->GetTaxOfficeNameByDjxh("10014403000012345678"), "深圳分局");
    EXPECT_EQ(dict->GetTaxOfficeCodeByDjxh("1"), "");
    EXPECT_EQ(dict->GetDefaultDjxh(), "10013100001430001272");

    EXPECT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetDjxhText(), djxhs);
}

TEST_F(ZDGXHLFJXXCodeDictXmlTest, FailuresLeaveTheRowsReadBefore) {
    auto dict = rtl::MakeRef<TZDGXHLFJXXCodeDict_XML>();
    EXPECT_EQ(ErrorOf(*dict),
              std::pair(2000005, std::string("编码字典[中登股息红利分局信息]配置文件不存在！")));
    EXPECT_EQ(dict->GetDefaultDjxh(), "");

    Env.AddXmlRule(TXmlRuleEnv::Agent, "1032",
                   R"(<Config><Record><Row djxh="1" zgswjgDm="11" zgswjgmc="甲"/>)"
                   R"(<Row djxh="2" zgswjgmc="乙"/><Row djxh="3" zgswjgDm="13" zgswjgmc="丙"/>)"
                   R"(</Record></Config>)");
    EXPECT_EQ(dict->UpdateDict(0), -1);
    EXPECT_EQ(dict->GetDjxhText(), "1\r\n");
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1000001);
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorMsg().rfind("[TZDGXHLFJXXCodeDict.UpdateDict]", 0), 0u);
    EXPECT_EQ(dict->GetDefaultDjxh(), "");
}

}  // namespace
}  // namespace codedict
