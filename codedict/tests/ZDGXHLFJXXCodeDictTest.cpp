#include <gtest/gtest.h>

#include <string>

#include "codedict/f_ZDGXHLFJXXCodeDict.h"
#include "CodeDictTestEnv.h"

namespace codedict {
namespace {

using testenv::TCodeDictEnv;

class ZDGXHLFJXXCodeDictTest : public ::testing::Test {
protected:
    TCodeDictEnv Env;
};

TEST_F(ZDGXHLFJXXCodeDictTest, BranchOfficesOfTheRuleSet) {
    Env.AddRuleSet(TCodeDictEnv::Agent, "zdgsxxGz", R"({"zdgsxxLb":[
        {"djxh":"10013100001430001272","zgswjgdm":"13101010000","zgswjgmc":"上海分局"},
        {"djxh":"10014403000012345678","zgswjgdm":"14403000000","zgswjgmc":"深圳分局"}]})");
    auto dict = rtl::MakeRef<TZDGXHLFJXXCodeDict>();
    const std::string djxhs = "10013100001430001272\r\n10014403000012345678\r\n";
    EXPECT_EQ(dict->GetDjxhText(), djxhs);
    EXPECT_EQ(dict->GetTaxOfficeNamesText(), "上海分局\r\n深圳分局\r\n");
    EXPECT_EQ(dict->GetTaxOfficeCodeByDjxh("10014403000012345678"), "14403000000");
    EXPECT_EQ(dict->GetDefaultDjxh(), "10013100001430001272");
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1);

    // A second load replaces the first.
    EXPECT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetDjxhText(), djxhs);
}

TEST_F(ZDGXHLFJXXCodeDictTest, UnusableRuleSetFails) {
    struct Case {
        const char* What;
        const char* Rule;  // nullptr: none
    };
    const Case cases[] = {
        {"no rule set", nullptr},
        {"not JSON", "zdgsxxLb"},
        {"no array", R"({"zdgsxxLb":{}})"},
    };
    for (const auto& c : cases) {
        if (c.Rule) Env.AddRuleSet(TCodeDictEnv::Agent, "zdgsxxGz", c.Rule);
        auto dict = rtl::MakeRef<TZDGXHLFJXXCodeDict>();
        EXPECT_EQ(dict->UpdateDict(0), -1) << c.What;
        EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1000001) << c.What;
        EXPECT_EQ(dict->GetErrorInfo()->GetErrorMsg().rfind("[TZDGXHLFJXXCodeDict.UpdateDict]", 0),
                  0u)
            << c.What;
        EXPECT_EQ(dict->GetDefaultDjxh(), "") << c.What;
    }
}

}  // namespace
}  // namespace codedict
