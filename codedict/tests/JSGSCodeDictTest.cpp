#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "codedict/f_CodeDictAccessors.h"
#include "codedict/f_JSGSCodeDict.h"
#include "rtl/Currency.h"
#include "svclib/InstallDir.h"
#include "TaxDictTestEnv.h"
#include "buildpaths/BuildPaths.h"

namespace codedict {
namespace {

using testenv::TCodeDictEnv;
using testenv::TTaxDictEnv;
using testenv::Yuan;

// Labour remuneration from 2019, restricted shares, and regular wages of 2017 (the months before
// the monthly table B).
constexpr const char* Formulas = R"(<?xml version="1.0" encoding="UTF-8"?>
<JSGSConfig>
  <individual_income_tax>
    <sdxm_bm>0400</sdxm_bm>
    <case>jsje</case>
    <formulas_v2 qsrq="20190101" zzrq="99991231">
      <design_formulas><low>0</low><max>20000</max><jsgs>jsje*0.2</jsgs>
        <jsgs_sl>0.2</jsgs_sl><jsgs_sskcs>0</jsgs_sskcs></design_formulas>
      <design_formulas><low>20000</low><max>max</max><jsgs>jsje*0.3-2000</jsgs>
        <jsgs_sl>0.3</jsgs_sl><jsgs_sskcs>2000</jsgs_sskcs></design_formulas>
    </formulas_v2>
  </individual_income_tax>
  <individual_income_tax>
    <sdxm_bm>0903</sdxm_bm>
    <case>jsje</case>
    <formulas_v2 qsrq="20190101" zzrq="99991231">
      <design_formulas><low>0</low><max>max</max><jsgs>jsje*0.2</jsgs>
        <jsgs_sl>0.2</jsgs_sl><jsgs_sskcs>0</jsgs_sskcs></design_formulas>
    </formulas_v2>
  </individual_income_tax>
  <individual_income_tax>
    <sdxm_bm>0101</sdxm_bm>
    <case>jsje</case>
    <formulas_v2 qsrq="20170101" zzrq="20170930">
      <design_formulas><low>0</low><max>max</max><jsgs>jsje*0.25-1005</jsgs>
        <jsgs_sl>0.25</jsgs_sl><jsgs_sskcs>1005</jsgs_sskcs></design_formulas>
    </formulas_v2>
  </individual_income_tax>
</JSGSConfig>)";

class JSGSCodeDictTest : public ::testing::Test {
protected:
    JSGSCodeDictTest() {
        // The income items: the dictionary asks them which items are wages.
        Env.AddRuleSet(TCodeDictEnv::Agent, "sdxxGz", "{}");
    }
    rtl::Ref<IJSGSCodeDict> Loaded() {
        Env.WriteFormulaFile(Formulas);
        auto dict = GetCodeDictService()->GetJSGSCodeDict();
        EXPECT_EQ(dict->GetErrorInfo()->GetErrorMsg(), "");
        return dict;
    }

    TTaxDictEnv Env;
};

TEST_F(JSGSCodeDictTest, LoadingReportsEachStateOfTheFile) {
    struct Case {
        const char* What;
        std::function<void(TTaxDictEnv&)> Arrange;
        int32_t Result;
        int32_t Code;  // 1: left as Clear leaves it
        std::string Message;
    };
    const std::string decryptFailed = "系统异常，解密[JSGSConfig.dat]失败。";
    const Case cases[] = {
        {"missing", [](TTaxDictEnv&) {}, -1, 1, decryptFailed},
        {"not encrypted", [](TTaxDictEnv& e) { e.WriteRawFormulaFile(Formulas); }, -1, 1,
         decryptFailed},
        {"no XML document", [](TTaxDictEnv& e) { e.WriteFormulaFile("not XML"); }, -1, 2000005,
         "编码字典[计算公式]配置文件不存在！"},
        {"malformed XML", [](TTaxDictEnv& e) { e.WriteFormulaFile("<JSGSConfig><a>"); }, -1,
         1000001, "[TJSGSCodeDict.DoUpdateDict]"},
        {"valid", [](TTaxDictEnv& e) { e.WriteFormulaFile(Formulas); }, 0, 1, ""},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(Env.FormulaFile());
        c.Arrange(Env);
        auto dict = rtl::MakeRef<TJSGSCodeDict>();
        EXPECT_EQ(dict->UpdateDict(0), c.Result) << c.What;
        EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), c.Code) << c.What;
        EXPECT_EQ(dict->GetErrorInfo()->GetErrorMsg().rfind(c.Message, 0), 0u)
            << c.What << ": " << dict->GetErrorInfo()->GetErrorMsg();
    }
}

TEST_F(JSGSCodeDictTest, AFileWithoutFormulaSetsKeepsTheLoadedOnes) {
    auto dict = Loaded();
    Env.WriteFormulaFile("<JSGSConfig/>");
    EXPECT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetSe("0400", Yuan(10000), "201905", "1", ""), Yuan(2000));
}

TEST_F(JSGSCodeDictTest, TheIncomeItemDecidesBetweenTableAndFormulas) {
    auto dict = Loaded();
    struct Case {
        const char* What;
        const char* Item;
        double Amount;
        const char* Month;
        double Se, Sl, Sskcs;
    };
    const Case cases[] = {
        // A wage item from 201710 on: monthly table B by taxable amount.
        {"wage, table B", "0101", 10000, "201905", 790, 0.1, 210},
        {"wage, table B upper bound", "0101", 3000, "201710", 90, 0.03, 0},
        // Before 201710 wages take their formula set.
        {"wage before the table", "0101", 10000, "201709", 1495, 0.25, 1005},
        // Restricted shares are no wage item, yet not in the non-wage list: formulas.
        {"restricted shares", "0903", 10000, "201905", 2000, 0.2, 0},
        {"labour, bracket upper bound", "0400", 20000, "201905", 4000, 0.2, 0},
        {"labour, next bracket", "0400", 20000.01, "201905", 4000.003, 0.3, 2000},
    };
    for (const Case& c : cases) {
        rtl::Currency se, sl, sskcs;
        EXPECT_EQ(dict->GetSeSlSskcs(c.Item, Yuan(c.Amount), se, sl, sskcs, c.Month, "1", ""), 0)
            << c.What << ": " << dict->GetErrorInfo()->GetErrorMsg();
        EXPECT_EQ(se, Yuan(c.Se)) << c.What;
        EXPECT_EQ(sl, Yuan(c.Sl)) << c.What;
        EXPECT_EQ(sskcs, Yuan(c.Sskcs)) << c.What;
        EXPECT_EQ(dict->GetSe(c.Item, Yuan(c.Amount), c.Month, "1", ""), Yuan(c.Se)) << c.What;
        EXPECT_EQ(dict->GetSl(c.Item, Yuan(c.Amount), c.Month, "1", ""), Yuan(c.Sl)) << c.What;
        EXPECT_EQ(dict->GetSskcs(c.Item, Yuan(c.Amount), c.Month, "1", ""), Yuan(c.Sskcs))
            << c.What;
    }
}

TEST_F(JSGSCodeDictTest, AnEmptyMonthIsTheCurrentIncomeMonth) {
    auto dict = Loaded();
    EXPECT_EQ(dict->GetSe("0101", Yuan(10000), "", "1", ""), Yuan(790));
    EXPECT_EQ(dict->GetDefaultSl("0400", ""), Yuan(0.2));

    Env.SetSDYF("201709");
    EXPECT_EQ(dict->GetSe("0101", Yuan(10000), "", "1", ""), Yuan(1495));
    // No labour bracket is valid in 2017.
    EXPECT_EQ(dict->GetDefaultSl("0400", ""), Yuan(1));
    // The rate list has no default month.
    EXPECT_EQ(dict->GetSlList("0400", ""), "");
    EXPECT_EQ(dict->GetSlList("0400", "201905"), "00\r\n20\r\n30\r\n");
}

TEST_F(JSGSCodeDictTest, FailuresAreStoredAndAnswerThePresets) {
    auto dict = Loaded();
    struct Case {
        const char* What;
        const char* Item;
        const char* Month;
        const char* UserParams;
        int32_t Code;
        std::string Message;
        double Sl;  // the preset: the default rate of the item
    };
    const Case cases[] = {
        {"item without formulas", "0200", "201905", "", 2000010, "没找到对应公式", 1},
        // Before 201710 (an empty item is no wage item from then on).
        {"empty item", "", "201709", "", 2000009, "所得项目为空", 0},
        {"no bracket for the month", "0400", "201805", "", 2000015,
         "配置文件中[0400]的公式配置上下界不对", 1},
        {"user parameters without the closing slash", "0400", "201905", "a,1", 2000017,
         "用户参数不合格式", 0.2},
    };
    for (const Case& c : cases) {
        rtl::Currency se = Yuan(1), sl, sskcs = Yuan(1);
        EXPECT_EQ(
            dict->GetSeSlSskcs(c.Item, Yuan(30000), se, sl, sskcs, c.Month, "1", c.UserParams), -1)
            << c.What;
        EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), c.Code) << c.What;
        EXPECT_EQ(dict->GetErrorInfo()->GetErrorMsg(), c.Message) << c.What;
        EXPECT_EQ(se, rtl::Currency()) << c.What;
        EXPECT_EQ(sskcs, rtl::Currency()) << c.What;
        EXPECT_EQ(sl, Yuan(c.Sl)) << c.What;
        // The single-output forms answer the same presets; only the error info tells.
        EXPECT_EQ(dict->GetSe(c.Item, Yuan(30000), c.Month, "1", c.UserParams), rtl::Currency())
            << c.What;
        EXPECT_EQ(dict->GetSl(c.Item, Yuan(30000), c.Month, "1", c.UserParams), Yuan(c.Sl))
            << c.What;
        EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), c.Code) << c.What;
    }
}

TEST_F(JSGSCodeDictTest, WithoutFormulasOnlyTheTablesAnswer) {
    auto dict = GetCodeDictService()->GetJSGSCodeDict();
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorMsg(), "系统异常，解密[JSGSConfig.dat]失败。");
    EXPECT_EQ(dict->GetSe("0101", Yuan(10000), "201905", "1", ""), Yuan(790));
    EXPECT_EQ(dict->GetSe("0400", Yuan(10000), "201905", "1", ""), rtl::Currency());
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 2000008);
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorMsg(), "没有任何税种计算公式");
}

TEST_F(JSGSCodeDictTest, TablesThroughTheDictionary) {
    auto dict = GetCodeDictService()->GetJSGSCodeDict();
    rtl::Currency rate, quick;
    dict->GetRateByTable(3, "201905", 3000.01, rate, quick);
    EXPECT_EQ(rate, Yuan(10));
    EXPECT_EQ(quick, Yuan(210));
    dict->GetRateByTable(3, "201709", 4500.01, rate, quick);
    EXPECT_EQ(rate, Yuan(20));
    EXPECT_EQ(quick, Yuan(555));
    dict->GetRateByAfterTaxAmount(1, Yuan(17000), rate, quick);
    EXPECT_EQ(rate, Yuan(10));
    EXPECT_EQ(quick, Yuan(105));
    EXPECT_TRUE(dict->IsAnnualTableMonth("201710"));
    EXPECT_FALSE(dict->IsAnnualTableMonth("201709"));

    ASSERT_TRUE(dict->GetAnnualRate(2, "201905", 709920, rate, quick));
    EXPECT_EQ(rate, Yuan(35));
    EXPECT_EQ(quick, Yuan(85920));
    EXPECT_FALSE(dict->GetAnnualRate(3, "201709", 100000, rate, quick));
    EXPECT_EQ(rate, rtl::Currency());
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1);
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorMsg(), "所得月份低于【201710】时不适用年度税率表。");
}

TEST_F(JSGSCodeDictTest, BasicDeductionFromEntryToLeaveMonth) {
    auto dict = Loaded();
    struct Case {
        const char* Month;
        const char* Params;
        double Total;
    };
    const Case cases[] = {
        {"201905", "", 25000},
        {"201905", "RZRQ=20190315;", 15000},
        {"201905", "LZRQ=20190220;", 10000},
        {"201905", "RZRQ=20190315;LZRQ=20190420;", 10000},
        {"201905", "RZRQ=20180601;", 25000},  // entered in an earlier year: from January
        {"201905", "LZRQ=20191031;", 25000},  // leaves later: up to the month
        {"201905", "RZRQ=20190615;", 0},      // enters after the month: nothing
        {"201912", "rzrq=20191201;", 5000},   // names in any case
    };
    for (const Case& c : cases) {
        rtl::Currency total = Yuan(-1);
        EXPECT_TRUE(dict->GetJCFY(c.Month, total, c.Params)) << c.Params;
        EXPECT_EQ(total, Yuan(c.Total)) << c.Month << " " << c.Params;
    }

    rtl::Currency total = Yuan(-1);
    EXPECT_FALSE(dict->GetJCFY("2019", total, ""));
    EXPECT_EQ(total, Yuan(-1));
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1);
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorMsg(), "2019不是有效的所得月份。");
}

TEST_F(JSGSCodeDictTest, BasicDeductionRepeatsTheLastAnswer) {
    // Before 201710 the monthly deduction comes from the comprehensive parameters' rule.
    const auto deductionRule = [](int amount) {
        return R"({"yzsfykcsLb":[{"yxqq":"20110901","yxqz":"20180930","fykcs":)" +
               std::to_string(amount) + "}]}";
    };
    Env.AddRuleSet(TCodeDictEnv::Agent, "jcfyxxGz", deductionRule(3500));
    auto dict = Loaded();
    rtl::Currency total;
    ASSERT_TRUE(dict->GetJCFY("201709", total, "RZRQ=20170101;"));
    EXPECT_EQ(total, Yuan(9 * 3500));

    Env.AddRuleSet(TCodeDictEnv::Agent, "jcfyxxGz", deductionRule(4000));
    // The same texts, in other letter case: the cached total.
    ASSERT_TRUE(dict->GetJCFY("201709", total, "rzrq=20170101;"));
    EXPECT_EQ(total, Yuan(9 * 3500));
    // Other texts are summed afresh.
    ASSERT_TRUE(dict->GetJCFY("201709", total, "RZRQ=20170201;"));
    EXPECT_EQ(total, Yuan(8 * 4000));
}

// The formula file as the build ships it, in the installation layout of the build tree.
TEST(JSGSShippedFileTest, TheShippedFormulaFileLoads) {
    const std::filesystem::path install = buildpaths::BuildPath("install");
    setenv(svclib::InstallDirEnv, install.c_str(), 1);
    {
        TTaxDictEnv env;
        env.AddRuleSet(TCodeDictEnv::Agent, "sdxxGz", "{}");
        env.Platform().AddSubApp("57", "代扣代缴管理", install / "AppModules/UlvKHD");
        auto dict = GetCodeDictService()->GetJSGSCodeDict();
        EXPECT_EQ(dict->GetErrorInfo()->GetErrorMsg(), "");
        // Labour remuneration: 30 % less 2,000 up to 50,000; business income: 20 % less 10,500.
        EXPECT_EQ(dict->GetSe("0400", Yuan(30000), "201905", "1", ""), Yuan(7000));
        EXPECT_EQ(dict->GetSe("0200", Yuan(100000), "201905", "1", ""), Yuan(9500));
        EXPECT_EQ(dict->GetSe("0903", Yuan(10000), "201905", "1", ""), Yuan(2000));
    }
    unsetenv(svclib::InstallDirEnv);
}

}  // namespace
}  // namespace codedict
