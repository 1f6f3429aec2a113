#include "codedict/f_XTCSCodeDict.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CodeDictTestEnv.h"
#include "codedict/f_CodeDictAccessors.h"

namespace codedict {
namespace {

using testenv::TCodeDictEnv;

constexpr const char* ParameterRules = R"({"gzLb": [
    {"dm": "hqsb", "mc": "获取申报", "ywlxdm": "01", "nr": "Y"},
    {"dm": "sfrz", "mc": "实名认证", "ywlxdm": "02", "nr": "旧内容"},
    {"dm": "SFRZ", "mc": "实名认证", "ywlxdm": "03", "nr": "新内容"},
    {"dm": "GZ_SFYZCXKG", "mc": " 验证开关 ", "ywlxdm": "04", "nr": 1}
]})";

// Items of kind 0 ("jmlx" 1) and kind 1 (any other "jmlx") under wages ("0100") and business
// income ("0200"); natures valid when "yxbz" is empty or exactly "Y".
constexpr const char* ReductionRules = R"({"jmxxLb": [
    {"jmsxdm": "A01", "jmsxmc": "残疾减征", "jmlx": "1", "sdxmdm": "0100", "jmxzLb": [
        {"jmxzdm": "X1", "jmxzmc": "性质一", "yxbz": "Y"},
        {"jmxzdm": "X2", "jmxzmc": "性质二", "yxbz": "N"},
        {"jmxzdm": "X3", "jmxzmc": "性质三"},
        {"jmxzdm": "X4", "jmxzmc": "性质四", "yxbz": "y"}]},
    {"jmsxdm": "A02", "jmsxmc": "烈属减征", "jmlx": "2", "sdxmdm": "0100", "jmxzLb": [
        {"jmxzdm": "X5", "jmxzmc": "性质五"}]},
    {"jmsxdm": "A03", "jmsxmc": "孤老减征", "jmlx": "", "sdxmdm": "0200", "jmxzLb": [
        {"jmxzdm": "X6", "jmxzmc": "性质六"}]},
    {"jmsxdm": "A04", "jmsxmc": "全无效", "jmlx": "1", "sdxmdm": "0100", "jmxzLb": [
        {"jmxzdm": "X7", "jmxzmc": "性质七", "yxbz": "N"}]},
    {"jmsxdm": "A05", "jmsxmc": "无性质", "jmlx": "1", "sdxmdm": "0100", "jmxzLb": []},
    {"jmsxdm": "A06", "jmsxmc": "经营减免", "jmlx": "1", "sdxmdm": "0200", "jmxzLb": [
        {"jmxzdm": "X8", "jmxzmc": "性质八"}]}
]})";

class XTCSCodeDictTest : public ::testing::Test {
protected:
    TCodeDictEnv Env;
};

TEST_F(XTCSCodeDictTest, SystemParametersKeepTypeAndContentPerRow) {
    Env.AddRuleSet(TCodeDictEnv::Agent, "xtcsGz", ParameterRules);
    auto dict = rtl::MakeRef<TXTCSCodeDict>();
    ASSERT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetYWLXDMList(), "01\r\n02\r\n03\r\n04\r\n");
    EXPECT_EQ(dict->GetNRList(), "Y\r\n旧内容\r\n新内容\r\n1\r\n");
    EXPECT_EQ(dict->IndexOfYWLXDM("03"), 2);
    EXPECT_EQ(dict->IndexOfNR("新内容"), 2);
    EXPECT_EQ(dict->IndexOfNR("无"), -1);
    // The code list finds the later of two equal codes, letter case ignored.
    EXPECT_EQ(dict->GetNRByCode("sfrz"), "新内容");
    EXPECT_EQ(dict->GetNRByCode("none"), "");
    EXPECT_EQ(dict->GetHQSBDM() + "|" + dict->GetHQSBMC() + "|" + dict->GetHQSBNR(),
              "hqsb|获取申报|Y");
    EXPECT_EQ(dict->GetSFYZCXKGMC(), " 验证开关 ");
    EXPECT_EQ(dict->GetSFYZCXKGNR(), "1");
    EXPECT_EQ(dict->GetQZSBBSDM() + "|" + dict->GetQZSBBSMC() + "|" + dict->GetQZSBBSNR(),
              "qzsbbs||");
    EXPECT_EQ(dict->GetExtsText(), "");
}

TEST_F(XTCSCodeDictTest, ParameterCodesStayWithoutRules) {
    auto dict = GetCodeDictService()->GetXTCSCodeDict();
    ASSERT_TRUE(dict);
    EXPECT_EQ(dict->GetDictName(), "系统参数字典");
    EXPECT_EQ(dict->GetLxID(), "xtcsGz");
    EXPECT_EQ(dict->UpdateDict(0), -1);
    EXPECT_TRUE(Env.Logged("字典未下发！"));
    EXPECT_EQ(dict->GetSFRZDM(), "sfrz");
    EXPECT_EQ(dict->GetSBCSQZDM() + dict->GetSBCSQZMC() + dict->GetSBCSQZNR(), "sbcsqz");
    EXPECT_EQ(dict->GetCodesText(), "");
}

class ReductionItemsTest : public XTCSCodeDictTest {
protected:
    void SetUp() override {
        Env.AddRuleSet(TCodeDictEnv::Agent, "jmxxyhGz", ReductionRules);
        Dict = GetCodeDictService()->GetJMXXYHCodeDict();
        ASSERT_TRUE(Dict);
        ASSERT_EQ(Dict->GetErrorInfo()->GetErrorMsg(), "");
    }
    rtl::Ref<IJMXXYHCodeDict> Dict;
};

TEST_F(ReductionItemsTest, ListsTheItemsOfAKindAndIncomeItem) {
    struct Case {
        int32_t Kind;
        const char* Sdxm;
        const char* Codes;
    };
    const Case cases[] = {
        {0, "0101", "A01\r\n"},     // "0101" selects the items of "0100"
        {0, "", "A01\r\nA06\r\n"},  // every income item; A04 has no valid nature
        {1, "0100", "A02\r\n"},     // "jmlx" 2
        {1, "0299", "A03\r\n"},     // empty "jmlx"
        {0, "0300", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Dict->GetJMSXDMList(c.Kind, c.Sdxm), c.Codes) << c.Kind << " " << c.Sdxm;
    }
    EXPECT_EQ(Dict->GetJMSXMCList(0, ""), "残疾减征\r\n经营减免\r\n");
    EXPECT_EQ(Dict->GetCodesText(), "");
}

TEST_F(ReductionItemsTest, AnswersTheNaturesOfAnItem) {
    struct Case {
        const char* What;
        std::function<std::string(IJMXXYHCodeDict&)> Run;
        std::string Expected;
    };
    const Case cases[] = {
        {"all natures", [](auto& d) { return d.GetJMXZDM(0, "0101", "A01"); },
         "X1\r\nX2\r\nX3\r\nX4\r\n"},
        {"valid natures: empty or exactly Y",
         [](auto& d) { return d.GetYXJMXZDM(0, "0101", "a01"); }, "X1\r\nX3\r\n"},
        {"valid nature names", [](auto& d) { return d.GetYXJMXZMC(0, "0100", "A01"); },
         "性质一\r\n性质三\r\n"},
        {"all nature names", [](auto& d) { return d.GetJMXZMC(1, "0100", "A02"); }, "性质五\r\n"},
        {"wrong kind", [](auto& d) { return d.GetJMXZDM(1, "0100", "A01"); }, ""},
        {"empty income item compares as 00", [](auto& d) { return d.GetJMXZDM(0, "", "A01"); }, ""},
        {"name by code, any kind", [](auto& d) { return d.GetJMSXMCByDM("a03"); }, "孤老减征"},
        {"code by name needs a valid nature", [](auto& d) { return d.GetJMSXDMByMC("全无效"); },
         ""},
        {"code by name", [](auto& d) { return d.GetJMSXDMByMC("经营减免"); }, "A06"},
        {"name of an invalid nature",
         [](auto& d) { return d.GetJMXZMCByDM(0, "0100", "A01", "x2"); }, "性质二"},
        {"valid code of an invalid nature's name",
         [](auto& d) { return d.GetYXJMXZDMByMC(0, "0100", "A01", "性质二"); }, ""},
        {"valid code by name",
         [](auto& d) { return d.GetYXJMXZDMByMC(0, "0100", "A01", "性质三"); }, "X3"},
        {"item without natures is not kept", [](auto& d) { return d.GetJMSXMCByDM("A05"); }, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Run(*Dict), c.Expected) << c.What;
}

TEST_F(ReductionItemsTest, AFailedRefreshKeepsWhatItReadBefore) {
    // No JSON: the items of the last load stay.
    Env.AddRuleSet(TCodeDictEnv::Agent, "jmxxyhGz", "not json");
    EXPECT_EQ(Dict->UpdateDict(0), -1);
    EXPECT_EQ(Dict->GetErrorInfo()->GetErrorCode(), 1000001);
    EXPECT_EQ(Dict->GetErrorInfo()->GetErrorMsg(), "[TJMXXYHCodeDict.DoUpdateDict]字典未下发！");
    EXPECT_EQ(Dict->GetJMSXDMList(0, ""), "A01\r\nA06\r\n");
    // An item without its nature list ends the load; the items before it stay.
    Env.AddRuleSet(TCodeDictEnv::Agent, "jmxxyhGz", R"({"jmxxLb": [
        {"jmsxdm": "B01", "jmsxmc": "甲", "jmlx": "1", "sdxmdm": "0100",
         "jmxzLb": [{"jmxzdm": "Y1", "jmxzmc": "乙"}]},
        {"jmsxdm": "B02", "jmsxmc": "丙", "jmlx": "1", "sdxmdm": "0100"}]})");
    EXPECT_EQ(Dict->UpdateDict(0), -1);
    EXPECT_NE(Dict->GetErrorInfo()->GetErrorMsg().find("B02"), std::string::npos);
    EXPECT_EQ(Dict->GetJMSXDMList(0, ""), "B01\r\n");
    // Without the item array the items are gone.
    Env.AddRuleSet(TCodeDictEnv::Agent, "jmxxyhGz", R"({"gzLb": []})");
    EXPECT_EQ(Dict->UpdateDict(0), -1);
    EXPECT_EQ(Dict->GetJMSXDMList(0, ""), "");
}

}  // namespace
}  // namespace codedict
