#include "codedict/f_ZYZGCodeDicts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodeDictTestEnv.h"
#include "codedict/f_CodeDictAccessors.h"
#include "rtl/Text.h"

namespace codedict {
namespace {

using testenv::TCodeDictEnv;

std::vector<std::string> LinesOf(const std::string& text) {
    auto lines = rtl::Split(text, "\r\n");
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

class ZYZGCodeDictsTest : public ::testing::Test {
protected:
    TCodeDictEnv Env;
    rtl::Ref<ICodeDictService> Service = GetCodeDictService();
};

TEST_F(ZYZGCodeDictsTest, BothCataloguesAreCompleteAndInCodeOrder) {
    struct Case {
        rtl::Ref<IBaseCodeDict> Dict;
        const char* Name;
        const char* Kind;
        size_t Rows;
        const char* First;
        const char* Last;
        char Lead;
    };
    const Case cases[] = {
        {Service->GetJNRYZYZGCodeDict(), "技能人员职业资格名称", "JNRYZYZG", 221, "20100", "28103",
         '2'},
        {Service->GetZYJSRYZYZGCodeDict(), "专业技术人员职业资格名称", "ZYJSRYZYZG", 78, "10100",
         "15900", '1'},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.Dict) << c.Kind;
        EXPECT_EQ(c.Dict->GetDictName(), c.Name);
        EXPECT_EQ(c.Dict->GetLxID(), c.Kind);
        // A second load replaces the rows.
        EXPECT_EQ(c.Dict->UpdateDict(0), 0);
        const auto codes = LinesOf(c.Dict->GetCodesText());
        ASSERT_EQ(codes.size(), c.Rows) << c.Kind;
        EXPECT_EQ(codes.front(), c.First);
        EXPECT_EQ(codes.back(), c.Last);
        for (size_t i = 0; i < codes.size(); ++i) {
            EXPECT_EQ(codes[i].size(), 5u) << codes[i];
            EXPECT_EQ(codes[i][0], c.Lead) << codes[i];
            if (i > 0) {
                EXPECT_LT(codes[i - 1], codes[i]) << "order or duplicate at " << codes[i];
            }
            EXPECT_FALSE(c.Dict->GetNameByCode(codes[i]).empty()) << codes[i];
            EXPECT_EQ(c.Dict->GetExtByCode(codes[i]), c.Dict->GetNameByCode(codes[i]));
        }
        EXPECT_EQ(LinesOf(c.Dict->GetNamesText()).size(), c.Rows);
    }
}

TEST_F(ZYZGCodeDictsTest, LooksUpQualificationsAndGroups) {
    auto skilled = Service->GetJNRYZYZGCodeDict();
    EXPECT_EQ(skilled->GetNameByCode("20401"), "游泳救生员");
    EXPECT_EQ(skilled->GetCodeByName("游泳救生员"), "20401");
    EXPECT_EQ(skilled->GetNameByCode("20400"), "健身和娱乐场所服务人员");
    EXPECT_EQ(skilled->GetNameByCode("27801"), "（粮油）仓储管理员");
    EXPECT_EQ(skilled->GetCodeByName("机动车检测工"), "26904");
    auto professional = Service->GetZYJSRYZYZGCodeDict();
    EXPECT_EQ(professional->GetNameByCode("11509"), "注册采矿/矿物工程师");
    EXPECT_EQ(professional->GetCodeByName("税务师"), "15200");
    EXPECT_EQ(professional->GetNameByCode("20401"), "");
}

}  // namespace
}  // namespace codedict
