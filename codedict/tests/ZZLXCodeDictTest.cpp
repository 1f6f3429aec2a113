#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codedict/f_CodeDictAccessors.h"
#include "codedict/f_ZZLXCodeDict.h"
#include "CodeDictTestEnv.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_VarConstIntf.h"

namespace codedict {
namespace {

using testenv::TCodeDictEnv;

class ZZLXCodeDictTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Dict->UpdateDict(0), 0); }

    TCodeDictEnv Env;
    rtl::Ref<TZZLXCodeDict> Dict = rtl::MakeRef<TZZLXCodeDict>();
};

TEST_F(ZZLXCodeDictTest, ServiceHandsOutTheBuiltInListWithoutReadingRules) {
    // Downloaded rule sets decide for the first build; its own type has no rule set at all.
    Env.AddRuleSet(TCodeDictEnv::Agent, "sdxxGz", R"({"sdxxLb":[]})");
    auto dict = GetCodeDictService()->GetZZLXCodeDict();
    ASSERT_TRUE(dict);
    EXPECT_TRUE(rtl::Query<IZZLXCodeDict>(dict));
    EXPECT_EQ(dict->GetDictName(), "证照类型对照表");
    EXPECT_EQ(dict->GetLxID(), "zzlxGz");
    EXPECT_EQ(dict->GetCodesText(),
              "201\r\n227\r\n210\r\n213\r\n237\r\n238\r\n208\r\n233\r\n299\r\n239\r\n240\r\n"
              "241\r\n50\r\n");
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1);
}

TEST_F(ZZLXCodeDictTest, LookupsWithTheSpecialKindAndTheShortName) {
    struct Case {
        const char* What;
        std::function<std::string(IZZLXCodeDict&)> Run;
        std::string Expected;
    };
    const Case cases[] = {
        {"name", [](auto& d) { return d.GetCodeByName("外国护照"); }, "208"},
        {"group name is no name", [](auto& d) { return d.GetCodeByName("上市公司股东组"); }, ""},
        {"group name as name or ext",
         [](auto& d) { return d.GetCodeByNameOrExt("上市公司股东组"); }, "50"},
        {"former name as name or ext", [](auto& d) { return d.GetCodeByNameOrExt("特别证件"); },
         "50"},
        {"code as name or ext gives the name", [](auto& d) { return d.GetCodeByNameOrExt("227"); },
         "中国护照"},
        {"special kind by name", [](auto& d) { return d.GetCodeByName("特殊证件类型"); }, "50"},
        {"special kind by name, def", [](auto& d) { return d.GetCodeByNameDef("特殊证件类型"); },
         "50"},
        {"special kind name", [](auto& d) { return d.GetNameByCode("50"); }, "特殊证件类型"},
        {"name of code", [](auto& d) { return d.GetNameByCode("239"); }, "外国人工作许可证（A类）"},
        {"ext repeats the name", [](auto& d) { return d.GetExtByCode("213"); },
         "台湾居民来往大陆通行证"},
        // The short name is neither a name nor an ext of this build.
        {"short name", [](auto& d) { return d.GetCodeByName("身份证"); }, ""},
        {"index of name", [](auto& d) { return std::to_string(d.IndexOfName("中国护照")); }, "1"},
        {"index of former name", [](auto& d) { return std::to_string(d.IndexOfName("特别证件")); },
         "12"},
        {"index of ext searches the names",
         [](auto& d) { return std::to_string(d.IndexOfExt("港澳居民居住证")); }, "4"},
        {"index of short name", [](auto& d) { return std::to_string(d.IndexOfName("身份证")); },
         "-1"},
        {"new code", [](auto& d) { return d.GetNewCodeByCode("237"); }, "237"},
        {"code of new code", [](auto& d) { return d.GetCodeByNewCode("241"); }, "241"},
        {"unknown new code", [](auto& d) { return d.GetCodeByNewCode("10"); }, ""},
        {"index of new code", [](auto& d) { return std::to_string(d.IndexOfNewCode("50")); }, "12"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Run(*Dict), c.Expected) << c.What;
}

TEST_F(ZZLXCodeDictTest, NamesTextLeavesOutTheSpecialKind) {
    const std::string names = Dict->GetNamesText();
    EXPECT_EQ(names.find("特殊证件类型"), std::string::npos);
    EXPECT_TRUE(names.starts_with("居民身份证\r\n中国护照\r\n"));
    EXPECT_TRUE(names.ends_with("外国人工作许可证（C类）"));
}

TEST_F(ZZLXCodeDictTest, RegistrationTypesOfTheKinds) {
    struct Case {
        const char* Code;
        const char* Type;
    };
    const Case cases[] = {
        {"", "431"},    {"50", "431"},  {"201", "431"}, {"227", "431"},
        {"99", "433"},  {"233", "433"}, {"208", "433"}, {"210", "432"},
        {"238", "432"}, {"299", "299"}, {"239", ""},    {"777", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Dict->GetZRRDJZCLXByCode(c.Code), c.Type) << c.Code;
    EXPECT_TRUE(Env.Logged("[TZZLXCodeDict.GetZRRDJZCLXByCode]获取不到登记注册类型ACode：239"));
}

TEST_F(ZZLXCodeDictTest, MainlandAndNonMainlandKinds) {
    for (const char* code : {"", "-1", "201", "30", "40", "203"}) {
        EXPECT_FALSE(Dict->IsNonMainlandKind(code)) << code;
    }
    for (const char* code : {"227", "299", "239", "50", "777"}) {
        EXPECT_TRUE(Dict->IsNonMainlandKind(code)) << code;
    }
    EXPECT_EQ(Dict->GetMainlandCodesList(",", "'"), "'201','227'");
    EXPECT_EQ(Dict->GetMainlandNamesText(), "居民身份证\r\n中国护照");
    EXPECT_EQ(Dict->GetNonMainlandNamesList(";", "\""),
              "\"港澳居民来往内地通行证\";\"台湾居民来往大陆通行证\";\"港澳居民居住证\";"
              "\"台湾居民居住证\";\"外国护照\";\"外国人永久居留身份证\";"
              "\"外国人工作许可证（A类）\";\"外国人工作许可证（B类）\";"
              "\"外国人工作许可证（C类）\"");
    EXPECT_EQ(Dict->GetNonMainlandNamesText(),
              "港澳居民来往内地通行证\r\n台湾居民来往大陆通行证\r\n港澳居民居住证\r\n"
              "台湾居民居住证\r\n外国护照\r\n外国人永久居留身份证\r\n外国人工作许可证（A类）\r\n"
              "外国人工作许可证（B类）\r\n外国人工作许可证（C类）");
}

TEST_F(ZZLXCodeDictTest, MarkedKindsAndCompanions) {
    EXPECT_EQ(Dict->GetHxscCodesText(), "227\r\n210\r\n213\r\n237\r\n238\r\n208\r\n233\r\n299\r\n");
    EXPECT_EQ(Dict->GetSfdsfjyCodes(), (std::vector<std::string>{"201", "50"}));

    struct Case {
        const char* Name;
        const char* Others;
    };
    const Case cases[] = {
        {"港澳居民来往内地通行证", "港澳居民居住证"},
        {"台湾居民居住证", "台湾居民来往大陆通行证"},
        {"外国护照",
         "外国人永久居留身份证\r\n外国人工作许可证（A类）\r\n外国人工作许可证（B类）\r\n"
         "外国人工作许可证（C类）"},
        {"外国人工作许可证（B类）", "外国护照"},
        {"居民身份证", ""},
        {"外国护照 ", ""},  // compared exactly
    };
    for (const auto& c : cases) EXPECT_EQ(Dict->GetCompanionKindNames(c.Name), c.Others) << c.Name;
}

TEST_F(ZZLXCodeDictTest, FixedCodesNamesAndGroupPersons) {
    framework::GetGlobalVars()->GetKjywrInfo()->SetKJYWRBM("91110000ABC");
    using TGetter = std::string (IZZLXCodeDict::*)();
    struct Case {
        TGetter Get;
        const char* Expected;
    };
    const Case cases[] = {
        {&IZZLXCodeDict::GetSFZCode, "201"},
        {&IZZLXCodeDict::GetSFZName, "居民身份证"},
        {&IZZLXCodeDict::GetSFZShortName, "身份证"},
        {&IZZLXCodeDict::GetWGHZCode, "208"},
        {&IZZLXCodeDict::GetZGHZName, "中国护照"},
        {&IZZLXCodeDict::GetKind30Code, "30"},
        {&IZZLXCodeDict::GetKind30Name, ""},
        {&IZZLXCodeDict::GetGATXZName, "港澳居民来往内地通行证"},
        {&IZZLXCodeDict::GetTWTXZCode, "213"},
        {&IZZLXCodeDict::GetKind40Name, ""},
        {&IZZLXCodeDict::GetWJRBMCode, "99"},
        {&IZZLXCodeDict::GetWJRBMName, "外籍人编码"},
        {&IZZLXCodeDict::GetTSZJCode, "50"},
        {&IZZLXCodeDict::GetTSZJName, "特殊证件类型"},
        {&IZZLXCodeDict::GetKind203Code, "203"},
        {&IZZLXCodeDict::GetKind220Name, ""},
        {&IZZLXCodeDict::GetYJJLZCode, "233"},
        {&IZZLXCodeDict::GetKind216Name, "外国人永久居留身份证"},
        {&IZZLXCodeDict::GetGAJZZName, "港澳居民居住证"},
        {&IZZLXCodeDict::GetTWJZZCode, "238"},
        {&IZZLXCodeDict::GetGZXKZBCode, "240"},
        {&IZZLXCodeDict::GetGZXKZCName, "外国人工作许可证（C类）"},
        {&IZZLXCodeDict::GetQTGRZJName, "其他个人证件"},
        {&IZZLXCodeDict::GetNCXYSNumber, "NCXYS0000000000"},
        {&IZZLXCodeDict::GetNCXYSName, "农村信用社"},
        {&IZZLXCodeDict::GetSSGSGDZName, "上市公司股东组"},
        {&IZZLXCodeDict::GetXXNumber, "XX91110000ABC"},
        {&IZZLXCodeDict::GetXXPersonKey, "50_XX91110000ABC"},
        {&IZZLXCodeDict::GetNCXYSPersonKey, "50_NCXYS0000000000"},
        {&IZZLXCodeDict::GetHZSBNumber, "HZSB0000000000"},
        {&IZZLXCodeDict::GetHZSBPersonKey, "50_HZSB0000000000"},
        {&IZZLXCodeDict::GetEmptyNumber, ""},
    };
    IZZLXCodeDict& dict = *Dict;
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ((dict.*cases[i].Get)(), cases[i].Expected) << "case " << i;
    }
}

TEST_F(ZZLXCodeDictTest, ClearEmptiesEveryListAndReloadRefills) {
    Dict->Clear();
    EXPECT_EQ(Dict->GetCodesText(), "");
    EXPECT_EQ(Dict->GetHxscCodesText(), "");
    EXPECT_TRUE(Dict->GetSfdsfjyCodes().empty());
    EXPECT_EQ(Dict->IndexOfNewCode("201"), -1);
    EXPECT_EQ(Dict->GetZRRDJZCLXByCode("233"), "");
    ASSERT_EQ(Dict->UpdateDict(0), 0);
    EXPECT_EQ(Dict->GetZRRDJZCLXByCode("233"), "433");
    EXPECT_EQ(Dict->IndexOfCode("50"), 12);
}

}  // namespace
}  // namespace codedict
