#include <gtest/gtest.h>

#include <string>

#include "codedict/f_CodeDictAccessors.h"
#include "codedict/xml/f_JMXXCodeDict_XML.h"
#include "XmlRuleTestEnv.h"

namespace codedict {
namespace {

using testenv::ObjectOf;
using testenv::TXmlRuleEnv;

class JMXXCodeDictXmlTest : public ::testing::Test {
protected:
    TXmlRuleEnv Env{"201905"};
};

TEST_F(JMXXCodeDictXmlTest, NaturesInForceInTheMonth) {
    Env.AddFixtureRule("1029", "reductions.xml");
    auto dict = GetCodeDictService()->GetJMXXCodeDict();
    ASSERT_NE(ObjectOf<TJMXXCodeDict_XML>(dict), nullptr);
    EXPECT_TRUE(dict->IsValidForMonth());

    // The item whose natures all ended before the month is not listed.
    EXPECT_EQ(dict->GetItemCodesText(), "SXA031900001\r\nSXA031900003\r\n");
    EXPECT_EQ(dict->GetItemNamesText(), "残疾、孤老、烈属减征\r\n无截止日期的减免\r\n");
    // The nature that ended in 2018 is gone; one marked "N" is not valid.
    EXPECT_EQ(dict->GetNatureCodesByItem("sxa031900001"), "0005012\r\n0005013\r\n");
    EXPECT_EQ(dict->GetValidNatureCodesByItem("SXA031900001"), "0005012\r\n");
    EXPECT_EQ(dict->GetValidNatureNamesByItem("SXA031900001"), "孤老人员减征\r\n");
    EXPECT_EQ(dict->GetNatureNameByCode("SXA031900001", "0005013"), "烈属减征");
    EXPECT_EQ(dict->GetNatureNameByCode("SXA031900001", "0005011"), "");
    // A nature without an end date is in force.
    EXPECT_EQ(dict->GetValidItemCodesText(), "SXA031900001\r\nSXA031900003\r\n");

    EXPECT_EQ(dict->GetTreatyContentCodesText(), "01\r\n");
    EXPECT_EQ(dict->GetTreatyContentNameByCode("01"), "股息条款");
    EXPECT_EQ(dict->GetTreatyCodesText(), "840\r\n392\r\n");
    EXPECT_EQ(dict->GetValidTreatyNamesText(), "中美税收协定\r\n");
    EXPECT_EQ(dict->GetTreatyNameByCode("392"), "中日税收协定");

    EXPECT_EQ(dict->GetInterestKind() + dict->GetDividendKind() + dict->GetRoyaltyKind(), "111012");
    EXPECT_EQ(dict->GetFixedItemCode(), "SXA031900042");
    EXPECT_EQ(dict->GetTreatyItemCodeByKind("11"), "SXA031900438");
}

TEST_F(JMXXCodeDictXmlTest, ReloadForAnotherMonth) {
    Env.AddFixtureRule("1029", "reductions.xml");
    auto dict = rtl::MakeRef<TJMXXCodeDict_XML>();
    dict->Reload("201201");
    EXPECT_EQ(dict->GetItemCodesText(), "SXA031900001\r\n");
    EXPECT_EQ(dict->GetValidNatureCodesByItem("SXA031900001"), "0005011\r\n");
    EXPECT_TRUE(dict->IsValidForMonth());

    dict->Reload("200005");
    EXPECT_FALSE(dict->IsValidForMonth());

    // A copy of the same build, loaded for the current month.
    auto copy = dict->NewInstance();
    ASSERT_NE(ObjectOf<TJMXXCodeDict_XML>(copy), nullptr);
    EXPECT_NE(copy.Get(), rtl::Query<IJMXXCodeDict>(dict).Get());
    EXPECT_EQ(copy->GetItemCodesText(), "SXA031900001\r\nSXA031900003\r\n");
}

TEST_F(JMXXCodeDictXmlTest, WithoutARuleFileNothingIsSet) {
    auto dict = rtl::MakeRef<TJMXXCodeDict_XML>();
    EXPECT_FALSE(dict->IsValidForMonth());
    EXPECT_EQ(dict->GetItemCodesText(), "");
    EXPECT_EQ(dict->GetInterestKind(), "");
    EXPECT_EQ(dict->GetFixedItemCode(), "");
    EXPECT_EQ(dict->GetFirstMonth(), "200006");
    // The kinds are still empty, so an empty kind finds the first treaty row.
    EXPECT_EQ(dict->GetTreatyItemCodeByKind(""), "SXA031900436");
    EXPECT_EQ(dict->GetTreatyItemCodeByKind("11"), "");
}

}  // namespace
}  // namespace codedict
