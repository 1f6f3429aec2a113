#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codedict/f_CodeDictAccessors.h"
#include "codedict/xml/f_ZZLXCodeDict_XML.h"
#include "XmlRuleTestEnv.h"

namespace codedict {
namespace {

using testenv::TXmlRuleEnv;

class ZZLXCodeDictXmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        Env.AddFixtureRule("1024", "certificate_types.xml");
        Dict = GetCodeDictService()->GetZZLXCodeDict();
        ASSERT_TRUE(Dict);
    }

    TXmlRuleEnv Env;
    rtl::Ref<IZZLXCodeDict> Dict;
};

TEST_F(ZZLXCodeDictXmlTest, RowsInTheOlderSchemeFollowedByTheSpecialKind) {
    EXPECT_EQ(Dict->GetLxID(), "1024");
    EXPECT_EQ(Dict->GetDictName(), "证照类型对照表");
    EXPECT_EQ(Dict->GetCodesText(), "10\r\n227\r\n210\r\n208\r\n233\r\n30\r\n50\r\n");
    // The special kind is not offered; no final line break.
    EXPECT_EQ(Dict->GetNamesText(),
              "居民身份证\r\n中国护照\r\n港澳居民来往内地通行证\r\n外国护照\r\n"
              "外国人永久居留证\r\n军官证");
    EXPECT_EQ(Dict->GetHxscCodesText(), "227\r\n210\r\n208\r\n233\r\n");
    EXPECT_EQ(Dict->GetErrorInfo()->GetErrorCode(), 1);
}

TEST_F(ZZLXCodeDictXmlTest, Lookups) {
    struct Case {
        const char* What;
        std::function<std::string(IZZLXCodeDict&)> Run;
        std::string Expected;
    };
    const Case cases[] = {
        {"new code", [](auto& d) { return d.GetNewCodeByCode("10"); }, "201"},
        {"code of a new code", [](auto& d) { return d.GetCodeByNewCode("227"); }, "227"},
        {"shared new code: the last row", [](auto& d) { return d.GetCodeByNewCode("201"); }, "30"},
        {"identity card's short name", [](auto& d) { return d.GetExtByCode("10"); }, "身份证"},
        {"code of the short name", [](auto& d) { return d.GetCodeByName("身份证"); }, "10"},
        {"other kinds' ext is the name", [](auto& d) { return d.GetExtByCode("208"); }, "外国护照"},
        {"special kind", [](auto& d) { return d.GetNameByCode("50"); }, "特殊证件类型"},
        {"group name finds the special kind",
         [](auto& d) { return d.GetCodeByNameOrExt("上市公司股东组"); }, "50"},
        {"code without a row", [](auto& d) { return d.GetNameByCode("213"); }, ""},
        {"mainland codes", [](auto& d) { return d.GetMainlandCodesList(",", "'"); },
         "'10','30','40','227'"},
        {"non-mainland list: codes", [](auto& d) { return d.GetNonMainlandNamesList(",", "'"); },
         "'208','227','210','213'"},
        {"mainland names", [](auto& d) { return d.GetMainlandNamesText(); },
         "居民身份证\r\n军官证\r\n\r\n中国护照\r\n"},
        {"non-mainland names", [](auto& d) { return d.GetNonMainlandNamesText(); },
         "外国护照\r\n中国护照\r\n港澳居民来往内地通行证\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
         "外国人永久居留证"},
        {"no companion kinds", [](auto& d) { return d.GetCompanionKindNames("外国护照"); }, ""},
        {"kind 216", [](auto& d) { return d.GetKind216Name(); }, "外国人永久居留证"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Run(*Dict), c.Expected) << c.What;
}

TEST_F(ZZLXCodeDictXmlTest, NamedKindsOfThisBuild) {
    struct Case {
        std::string Actual;
        std::string Expected;
    };
    const Case cases[] = {
        {Dict->GetSFZCode(), "10"},
        {Dict->GetSFZName(), "居民身份证"},
        {Dict->GetSFZShortName(), "身份证"},
        {Dict->GetWGHZName(), "外国护照"},
        {Dict->GetKind30Name(), "军官证"},
        {Dict->GetTWTXZCode(), "213"},
        {Dict->GetTWTXZName(), ""},
        {Dict->GetWJRBMName(), "外籍人编码"},
        {Dict->GetTSZJCode(), "50"},
        {Dict->GetYJJLZName(), "外国人永久居留证"},
        {Dict->GetGAJZZCode(), "237"},
        // No work permits or other personal certificate in the older scheme.
        {Dict->GetGZXKZACode(), ""},
        {Dict->GetGZXKZCName(), ""},
        {Dict->GetQTGRZJCode(), ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].Actual, cases[i].Expected) << i;
    EXPECT_TRUE(Dict->GetSfdsfjyCodes().empty());
    EXPECT_FALSE(Dict->IsNonMainlandKind("10"));
    EXPECT_FALSE(Dict->IsNonMainlandKind("30"));
    EXPECT_TRUE(Dict->IsNonMainlandKind("201"));
}

TEST_F(ZZLXCodeDictXmlTest, RegistrationTypesComeOnlyFromTheRows) {
    EXPECT_EQ(Dict->GetZRRDJZCLXByCode("208"), "433");
    EXPECT_EQ(Dict->GetZRRDJZCLXByCode("10"), "431");
    for (const char* code : {"210", "", "50", "99"}) {
        EXPECT_EQ(Dict->GetZRRDJZCLXByCode(code), "") << code;
    }
    EXPECT_TRUE(Env.Logged("[TZZLXCodeDict.GetZRRDJZCLXByCode]获取不到登记注册类型ACode：210"));
}

TEST_F(ZZLXCodeDictXmlTest, UnreadableRowKeepsTheRowsBeforeIt) {
    Env.RemoveXmlRules();
    Env.AddXmlRule(TXmlRuleEnv::Agent, "1024",
                   R"(<Config><Record>)"
                   R"(<Row ZzlxDm_Old="10" ZzlxMc="居民身份证" ZzlxDm_New="201" HXSCBZ="Y"/>)"
                   R"(<Row ZzlxDm_Old="208" ZzlxMc="外国护照" HXSCBZ="Y"/>)"
                   R"(<Row ZzlxDm_Old="227" ZzlxMc="中国护照" ZzlxDm_New="227" HXSCBZ="Y"/>)"
                   R"(</Record></Config>)");
    EXPECT_EQ(Dict->UpdateDict(0), 0);
    EXPECT_EQ(Dict->GetCodesText(), "10\r\n50\r\n");
    EXPECT_EQ(Dict->GetErrorInfo()->GetErrorCode(), 1000001);
    EXPECT_EQ(Dict->GetErrorInfo()->GetErrorMsg().rfind("[TZZLXCodeDict.DoUpdateDict]", 0), 0u);
    EXPECT_EQ(Dict->GetWGHZName(), "");
}

}  // namespace
}  // namespace codedict
