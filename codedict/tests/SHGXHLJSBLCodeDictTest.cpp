#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "codedict/f_CodeDictAccessors.h"
#include "codedict/f_SHGXHLJSBLCodeDict.h"
#include "CodeDictTestEnv.h"
#include "rtl/Currency.h"

namespace codedict {
namespace {

using testenv::TCodeDictEnv;

rtl::Currency Percent(double amount) { return rtl::Currency::FromDouble(amount); }

// Kinds 1 and 3 only, a code in lower case and a ratio that is no number.
constexpr const char* Ratios = R"(<Config><Record>
  <Row Zfbldm="1" Zfblmc="全额计入" Zfbl="1"/>
  <Row Zfbldm=" 3 " Zfblmc="减按百分之五十计入" Zfbl="0.5"/>
  <Row Zfbldm="a" Zfblmc="减按百分之二十五计入" Zfbl=" 0.2525 "/>
</Record></Config>)";

class SHGXHLJSBLCodeDictTest : public ::testing::Test {
protected:
    TCodeDictEnv Env;
};

TEST_F(SHGXHLJSBLCodeDictTest, RatiosArePercentages) {
    Env.AddXmlRule(TCodeDictEnv::Agent, "1031", Ratios);
    auto dict = GetCodeDictService()->GetSHGXHLJSBLCodeDict();
    ASSERT_TRUE(dict);
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1);
    EXPECT_EQ(dict->GetCodesText(), "1\r\n3\r\na\r\n");
    EXPECT_EQ(dict->GetNamesText2(), dict->GetNamesText());
    EXPECT_EQ(dict->GetRatioByCode("3"), Percent(50));
    EXPECT_EQ(dict->GetRatioByCode("A"), Percent(25.25));
    EXPECT_EQ(dict->GetRatioByName("全额计入"), Percent(100));
    EXPECT_EQ(dict->GetCodeByName("减按百分之五十计入"), "3");
    EXPECT_EQ(dict->GetNameByCode("9"), "");
    EXPECT_EQ(dict->GetRatioByCode("9"), Percent(0));

    // Kinds without a row keep an empty name and a ratio of 0.
    EXPECT_EQ(dict->GetKind1Code() + dict->GetKind2Code() + dict->GetKind4Code(), "124");
    EXPECT_EQ(dict->GetKind3Name(), "减按百分之五十计入");
    EXPECT_EQ(dict->GetKind3Ratio(), Percent(50));
    EXPECT_EQ(dict->GetKind2Name(), "");
    EXPECT_EQ(dict->GetKind4Ratio(), Percent(0));
}

TEST_F(SHGXHLJSBLCodeDictTest, WithoutRuleFileEverythingIsEmpty) {
    auto dict = rtl::MakeRef<TSHGXHLJSBLCodeDict>();
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 2000005);
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorMsg(), "编码字典[支付比例]配置文件不存在！");
    EXPECT_EQ(dict->GetCodesText(), "");
    EXPECT_EQ(dict->GetKind1Code(), "");
    EXPECT_EQ(dict->GetKind1Ratio(), Percent(0));

    Env.AddXmlRule(TCodeDictEnv::Agent, "1031", Ratios);
    EXPECT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1);
    EXPECT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetCodesText(), "1\r\n3\r\na\r\n");
}

TEST_F(SHGXHLJSBLCodeDictTest, RowWithARatioThatIsNoNumberEndsTheRows) {
    Env.AddXmlRule(
        TCodeDictEnv::Agent, "1031",
        R"(<Config><Record><Row Zfbldm="1" Zfblmc="甲" Zfbl="0.1"/>)"
        R"(<Row Zfbldm="2" Zfblmc="乙" Zfbl="abc"/><Row Zfbldm="3" Zfblmc="丙" Zfbl="1"/>)"
        R"(</Record></Config>)");
    auto dict = rtl::MakeRef<TSHGXHLJSBLCodeDict>();
    EXPECT_EQ(dict->GetCodesText(), "1\r\n");
    EXPECT_EQ(dict->GetKind1Ratio(), Percent(10));
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1000001);
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorMsg().rfind("[TSHGXHLJSBLCodeDict.DoUpdateDict]", 0),
              0u);
}

}  // namespace
}  // namespace codedict
