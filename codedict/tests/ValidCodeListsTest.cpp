#include "codedict/f_ValidCodeLists.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CodeDictTestEnv.h"
#include "codedict/f_CodeDictAccessors.h"

namespace codedict {
namespace {

using testenv::TCodeDictEnv;

// Valid rows (flag " y " and "Y", padded values), an invalid one, one without flag.
constexpr const char* FlaggedRules = R"({"gzLb": [
    {"dm": " 10 ", "mc": " 大学本科 ", "xybz": " y "},
    {"dm": "20", "mc": "大专", "xybz": "N"},
    {"dm": "30", "mc": "高中"},
    {"dm": "40", "mc": "初中", "xybz": "Y"}
]})";

// Special-deduction items and, below the serious-illness item, causes of illness.
constexpr const char* DeductRules = R"({"gzLb": [
    {"dm": "0100", "mc": "子女教育", "sjdm": "", "xybz": "Y"},
    {"dm": "0200", "mc": "大病医疗", "sjdm": "", "xybz": "y"},
    {"dm": "0300", "mc": "住房贷款利息", "xybz": "N"},
    {"dm": " 0400", "mc": "住房租金", "sjdm": "", "xybz": "Y"},
    {"dm": "0201", "mc": "恶性肿瘤", "sjdm": "0200", "xybz": "Y"},
    {"dm": "0202", "mc": "尿毒症", "sjdm": "0200", "xybz": "N"},
    {"dm": "0299", "mc": "其他病因", "sjdm": " 0200"},
    {"dm": "0501", "mc": "其他", "sjdm": "0500", "xybz": "Y"}
]})";

class ValidCodeListsTest : public ::testing::Test {
protected:
    TCodeDictEnv Env;
};

TEST_F(ValidCodeListsTest, TheGeneralListsKeepOnlyValidRowsTrimmed) {
    struct Case {
        const char* Kind;
        std::function<rtl::Ref<IBaseCodeDict>()> Make;
    };
    const Case cases[] = {
        {"xlGz", [] { return rtl::Ref<IBaseCodeDict>(rtl::MakeRef<TXELICodeDict>()); }},
        {"khyhGz", [] { return rtl::Ref<IBaseCodeDict>(rtl::MakeRef<TBanksCodeDict>()); }},
        {"dztxfsGz", [] { return rtl::Ref<IBaseCodeDict>(rtl::MakeRef<TDZTXFSCodeDict>()); }},
    };
    for (const auto& c : cases) {
        Env.AddRuleSet(TCodeDictEnv::Agent, c.Kind, FlaggedRules);
        auto dict = c.Make();
        EXPECT_EQ(dict->GetLxID(), c.Kind);
        ASSERT_EQ(dict->UpdateDict(0), 0) << c.Kind;
        EXPECT_EQ(dict->GetCodesText(), "10\r\n40\r\n") << c.Kind;
        EXPECT_EQ(dict->GetNameByCode("10"), "大学本科") << c.Kind;
        EXPECT_EQ(dict->GetExtByCode("40"), "初中") << c.Kind;
        EXPECT_EQ(dict->IndexOfCode("20"), -1) << c.Kind;
        if (auto ex = rtl::Query<IBaseCodeDictEx>(dict)) {
            EXPECT_EQ(ex->GetValidNamesText(), "大学本科\r\n初中\r\n") << c.Kind;
        }
    }
}

TEST_F(ValidCodeListsTest, ContactKindsKeepTheirFixedCodes) {
    auto dict = rtl::MakeRef<TDZTXFSCodeDict>();
    const auto codes = [&] {
        return dict->GetQQDM() + dict->GetWXDM() + dict->GetDZYX() + dict->GetZFBDM();
    };
    EXPECT_EQ(codes(), "20304050");
    EXPECT_EQ(dict->UpdateDict(0), -1);  // nothing issued
    EXPECT_EQ(codes(), "20304050");
}

TEST_F(ValidCodeListsTest, SpecialDeductionsTakeTheTopRowsUntrimmed) {
    Env.AddRuleSet(TCodeDictEnv::Agent, "zxkcdmGz", DeductRules);
    auto dict = rtl::MakeRef<TTaxDeductCodeDict>();
    ASSERT_EQ(dict->UpdateDict(0), 0);
    // The row without a parent member is a top row too; the invalid one is listed, not valid.
    EXPECT_EQ(dict->GetCodesText(), "0100\r\n0200\r\n0300\r\n 0400\r\n");
    EXPECT_EQ(dict->GetNameByCode("0300"), "住房贷款利息");
    EXPECT_EQ(dict->GetValidCodesText(), "0100\r\n0200\r\n 0400\r\n");
    EXPECT_EQ(dict->IndexOfValidName("住房贷款利息"), -1);
    EXPECT_EQ(dict->GetExtByCode("0100"), "子女教育");
    // The blank stays part of the code.
    EXPECT_EQ(dict->GetNameByCode("0400"), "");
    EXPECT_EQ(dict->GetNameByCode(" 0400"), "住房租金");
    EXPECT_EQ(dict->GetZNJYZCDM() + "|" + dict->GetZNJYZCMC(), "0100|子女教育");
    EXPECT_EQ(dict->GetDBYLCZDM() + "|" + dict->GetDBYLCZMC(), "0200|大病医疗");

    // An empty array loads nothing and empties the two names.
    Env.AddRuleSet(TCodeDictEnv::Agent, "zxkcdmGz", R"({"gzLb": []})");
    EXPECT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetCodesText(), "");
    EXPECT_EQ(dict->GetZNJYZCMC() + dict->GetDBYLCZMC(), "");
    EXPECT_EQ(dict->GetDBYLCZDM(), "0200");
}

TEST_F(ValidCodeListsTest, CausesOfIllnessAreTheRowsUnderTheSeriousIllnessItem) {
    Env.AddRuleSet(TCodeDictEnv::Agent, "zxkcdmGz", DeductRules);
    auto dict = rtl::MakeRef<TPathogenyCodeDict>();
    ASSERT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetCodesText(), "0201\r\n0202\r\n");
    EXPECT_EQ(dict->GetValidNamesText(), "恶性肿瘤\r\n");
    EXPECT_EQ(dict->GetExtByCode("0201"), "");
    EXPECT_EQ(dict->GetExtsText(), "");
    // An empty text is no ext of any row.
    EXPECT_EQ(dict->GetCodeByNameDef(""), "");
    EXPECT_EQ(dict->GetCodeByNameOrExt("尿毒症"), "0202");
    EXPECT_EQ(dict->GetCodeByNameOrExt("0201"), "恶性肿瘤");
}

TEST_F(ValidCodeListsTest, MissingOrMalformedRulesFailTheLoad) {
    struct Case {
        const char* What;
        const char* Rules;  // nullptr: none issued
        int32_t Result;
    };
    const Case cases[] = {
        {"none issued", nullptr, -1},
        {"not JSON", "<gzLb/>", -1},
        {"no row array", R"({"rows": []})", -1},
        {"empty row array", R"({"gzLb": []})", 0},
    };
    for (const auto& c : cases) {
        Env.Exec("DELETE FROM PZB_NEW");
        if (c.Rules) Env.AddRuleSet(TCodeDictEnv::Agent, "zxkcdmGz", c.Rules);
        EXPECT_EQ(rtl::MakeRef<TTaxDeductCodeDict>()->UpdateDict(0), c.Result) << c.What;
        EXPECT_EQ(rtl::MakeRef<TPathogenyCodeDict>()->UpdateDict(0), c.Result) << c.What;
        Env.AddRuleSet(TCodeDictEnv::Agent, "khyhGz", c.Rules ? c.Rules : "");
        EXPECT_EQ(rtl::MakeRef<TBanksCodeDict>()->UpdateDict(0), c.Result) << c.What;
    }
    EXPECT_TRUE(Env.Logged("字典未下发！"));
}

TEST_F(ValidCodeListsTest, TheServiceHandsEachOut) {
    Env.AddRuleSet(TCodeDictEnv::Agent, "zxkcdmGz", DeductRules);
    auto service = GetCodeDictService();
    struct Case {
        rtl::Ref<ICodeDict> Dict;
        const char* Name;
        const char* Kind;
    };
    const Case cases[] = {
        {service->GetXELICodeDict(), "学历", "xlGz"},
        {service->GetBanksCodeDict(), "开户银行字典", "khyhGz"},
        {service->GetDZTXFSCodeDict(), "电子通讯方式字典", "dztxfsGz"},
        {service->GetTaxDeductCodeDict(), "专项扣除字典", "zxkcdmGz"},
        {service->GetPathogenyCodeDict(), "病因字典", "zxkcdmGz"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.Dict) << c.Name;
        EXPECT_EQ(c.Dict->GetDictName(), c.Name);
        EXPECT_EQ(c.Dict->GetLxID(), c.Kind) << c.Name;
    }
    // Loaded on creation.
    EXPECT_EQ(service->GetTaxDeductCodeDict()->GetDBYLCZMC(), "大病医疗");
    EXPECT_EQ(service->GetPathogenyCodeDict()->GetCodesText(), "0201\r\n0202\r\n");
}

}  // namespace
}  // namespace codedict
