#include "codedict/formula/TaxFormulaCore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace codedict {
namespace {

using rtl::Currency;

Currency Money(const char* text) { return Currency::Parse(text); }

// Sets of a configuration: labour remuneration with the prepayment brackets, an item with a
// threshold and user parameters, one whose rate changes with the period, broken ones.
const char* const kConfig = R"(<JSGSConfig>
  <individual_income_tax>
    <sdxm_bm>0400</sdxm_bm><qzd>0</qzd><case>max(jsje,0)</case>
    <formulas_v2 qsrq="20190101" zzrq="99991231">
      <design_formulas><low>0</low><max>20000</max><jsgs>max(jsje,0)*0.2</jsgs>
        <jsgs_sl>0.2</jsgs_sl><jsgs_sskcs>0</jsgs_sskcs></design_formulas>
      <design_formulas><low>20000</low><max>50000</max><jsgs>jsje*0.3-2000</jsgs>
        <jsgs_sl>0.3</jsgs_sl><jsgs_sskcs>2000</jsgs_sskcs></design_formulas>
      <design_formulas><low>50000</low><max>max</max><jsgs>jsje*0.4-7000</jsgs>
        <jsgs_sl>0.4</jsgs_sl><jsgs_sskcs>7000</jsgs_sskcs></design_formulas>
    </formulas_v2>
  </individual_income_tax>
  <individual_income_tax>
    <sdxm_bm>0800</sdxm_bm><qzd>800</qzd><case>jsje-qzd</case>
    <formulas_v2 qsrq="20190101" zzrq="20191231">
      <design_formulas><low>0</low><max>max</max><jsgs>(jsje-qzd)*0.1</jsgs>
        <jsgs_sl>0.1</jsgs_sl><jsgs_sskcs>qzd/8</jsgs_sskcs></design_formulas>
    </formulas_v2>
    <formulas_v2 qsrq="20200101" zzrq="99991231">
      <design_formulas><low>0</low><max>max</max><jsgs>(jsje-qzd)*0.2</jsgs>
        <jsgs_sl>jsje&gt;1000:0.2</jsgs_sl><jsgs_sskcs>0</jsgs_sskcs></design_formulas>
    </formulas_v2>
  </individual_income_tax>
  <individual_income_tax>
    <sdxm_bm>0600</sdxm_bm><case>ab+a</case>
    <formulas_v2 qsrq="20190101" zzrq="99991231">
      <design_formulas><low>0</low><max>max</max><jsgs>jsje*ab+a</jsgs>
        <jsgs_sl>0.03125</jsgs_sl><jsgs_sskcs>0</jsgs_sskcs></design_formulas>
    </formulas_v2>
  </individual_income_tax>
  <individual_income_tax><sdxm_bm>0900</sdxm_bm><case>jsje</case></individual_income_tax>
  <individual_income_tax>
    <sdxm_bm>1000</sdxm_bm><case>jsje</case>
    <formulas_v2 qsrq="20190101" zzrq="99991231">
      <design_formulas><low>0</low><max>100</max><jsgs>jsje/0</jsgs>
        <jsgs_sl>0.3</jsgs_sl><jsgs_sskcs>5</jsgs_sskcs></design_formulas>
      <design_formulas><low>100</low><max>200</max><jsgs>jsje</jsgs>
        <jsgs_sl>0.3</jsgs_sl><jsgs_sskcs>x/1</jsgs_sskcs></design_formulas>
      <design_formulas><low>200</low><max>300</max><jsgs>jsje</jsgs>
        <jsgs_sl></jsgs_sl><jsgs_sskcs>0</jsgs_sskcs></design_formulas>
      <design_formulas><low>abc</low><max>max</max><jsgs>jsje</jsgs></design_formulas>
    </formulas_v2>
  </individual_income_tax>
</JSGSConfig>)";

const TItemClass kNonWage{true, "0903"};

// A bracket at any amount, valid in the period, naming a rate.
TDesignFormula RateBracket(const char* qsrq, const char* zzrq, const char* rate) {
    TDesignFormula f;
    f.qsrq = qsrq;
    f.zzrq = zzrq;
    f.jsgs_sl = rate;
    return f;
}

TTaxType SetOf(const char* item, std::vector<TDesignFormula> brackets) {
    TTaxType set;
    set.sdxm_bm = item;
    set.formulas = std::move(brackets);
    return set;
}
const TItemClass kWage{false, "0903"};

class TaxFormulaCoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Core.LoadConfig(kConfig).Code, 0); }

    TSeSlSskcs Calc(const char* item, const char* amount, const char* month = "202401",
                    const char* userParams = "", const char* kindCode = "1") const {
        return Core.GetSeSlSskcs(item, Money(amount), month, kindCode, userParams, kNonWage);
    }

    TTaxFormulaCore Core;
};

TEST_F(TaxFormulaCoreTest, BuiltInBranchTaxesWagesWithTableB) {
    struct Case {
        const char* Amount;
        const char* Month;
        int64_t RateRaw;
        const char* Quick;
        const char* Tax;
    } cases[] = {
        {"10000.00", "201907", 1000, "210", "790"},      {"3000.00", "202401", 300, "0", "90"},
        {"3000.01", "201710", 1000, "210", "90.001"},    {"0", "202401", 300, "0", "0"},
        {"100000.00", "202401", 4500, "15160", "29840"}, {"0.01", "202401", 300, "0", "0.0003"},
        {"0.02", "202401", 300, "0", "0.0006"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Amount);
        TSeSlSskcs r = Core.GetSeSlSskcs("0101", Money(c.Amount), c.Month, "1", "", kWage);
        EXPECT_EQ(r.Result, 0);
        EXPECT_EQ(r.Sl.Raw(), c.RateRaw);
        EXPECT_EQ(r.Sskcs, Money(c.Quick));
        EXPECT_EQ(r.Se, Money(c.Tax));
    }
    // The three single-output forms.
    EXPECT_EQ(Core.GetSe("0101", Money("10000"), "201907", "1", "", kWage), Money("790"));
    EXPECT_EQ(Core.GetSl("0101", Money("10000"), "201907", "1", "", kWage).Raw(), 1000);
    EXPECT_EQ(Core.GetSskcs("0101", Money("10000"), "201907", "1", "", kWage), Money("210"));
}

TEST_F(TaxFormulaCoreTest, FormulaPathForNonWageRestrictedShareAndEarlyMonths) {
    // Non-wage and the restricted-share item go through their formula sets.
    EXPECT_EQ(Calc("0400", "30000").Se, Money("7000"));
    TSeSlSskcs share = Core.GetSeSlSskcs("0903", Money("100"), "202401", "1", "", kWage);
    EXPECT_EQ(share.Error.Code, 2000010);
    // A wage item before "201710" has no built-in table.
    TSeSlSskcs early = Core.GetSeSlSskcs("0400", Money("30000"), "201709", "1", "", kWage);
    EXPECT_EQ(early.Error.Code, 2000015);
}

TEST_F(TaxFormulaCoreTest, LabourRemunerationBrackets) {
    struct Case {
        const char* Amount;
        int64_t RateRaw;
        const char* Quick;
        const char* Tax;
    } cases[] = {
        {"0", 2000, "0", "0"},  // 0 counts as 0.001 and falls above the low bound 0
        {"-50", 2000, "0", "0"},
        {"4000", 2000, "0", "800"},
        {"20000.00", 2000, "0", "4000"},
        {"20000.01", 3000, "2000", "4000.003"},
        {"50000.00", 3000, "2000", "13000"},
        {"50000.01", 4000, "7000", "13000.004"},
        {"1000000", 4000, "7000", "393000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Amount);
        TSeSlSskcs r = Calc("0400", c.Amount);
        EXPECT_EQ(r.Result, 0) << r.Error.Message;
        EXPECT_EQ(r.Sl.Raw(), c.RateRaw);
        EXPECT_EQ(r.Sskcs, Money(c.Quick));
        EXPECT_EQ(r.Se, Money(c.Tax));
    }
}

TEST_F(TaxFormulaCoreTest, ThresholdAndPeriodChooseTheBracket) {
    // 2019: (1800 - 800) * 0.1, quick deduction qzd/8.
    TSeSlSskcs r2019 = Calc("0800", "1800", "201906");
    EXPECT_EQ(r2019.Result, 0) << r2019.Error.Message;
    EXPECT_EQ(r2019.Se, Money("100"));
    EXPECT_EQ(r2019.Sl.Raw(), 1000);
    EXPECT_EQ(r2019.Sskcs, Money("100"));
    // 2020 on: the same bounds, another period, a rate formula.
    TSeSlSskcs r2020 = Calc("0800", "1800", "202001");
    EXPECT_EQ(r2020.Se, Money("200"));
    EXPECT_EQ(r2020.Sl.Raw(), 2000);
    // The case value 800 - 800 = 0 still finds the bracket above 0.
    EXPECT_EQ(Calc("0800", "800", "202001").Result, 0);
    // Before every period: no bracket fits.
    TSeSlSskcs old = Calc("0800", "1800", "201812");
    EXPECT_EQ(old.Error.Code, 2000015);
    EXPECT_EQ(old.Error.Message, "配置文件中[0800]的公式配置上下界不对");
}

TEST_F(TaxFormulaCoreTest, UserParametersReplaceLongerNamesFirst) {
    // case ab+a = 3, tax 100*2+1 = 201; replacing "a" first would leave "1b".
    TSeSlSskcs r = Calc("0600", "100", "202401", "a,1/ab,2/");
    EXPECT_EQ(r.Result, 0) << r.Error.Message;
    EXPECT_EQ(r.Se, Money("201"));
    for (const char* bad : {"a,1", "a,x/", "a,1/b,2"}) {
        SCOPED_TRACE(bad);
        TSeSlSskcs f = Calc("0600", "100", "202401", bad);
        EXPECT_EQ(f.Error.Code, 2000017);
        EXPECT_EQ(f.Error.Message, "用户参数不合格式");
    }
    // Without parameters the names stay and the case formula fails.
    EXPECT_EQ(Calc("0600", "100").Error.Code, 2000011);
}

TEST_F(TaxFormulaCoreTest, KindCodeChoosesHowTheRateIsRead) {
    // 0.03125 is 312.5 ten-thousandths: the fixed-point reading rounds half away from zero,
    // the floating-point one ("9" as second character) half to even.
    EXPECT_EQ(Calc("0600", "100", "202401", "a,1/ab,2/", "1").Sl.Raw(), 313);
    EXPECT_EQ(Calc("0600", "100", "202401", "a,1/ab,2/", "19").Sl.Raw(), 312);
}

TEST_F(TaxFormulaCoreTest, ReportsEachFailure) {
    struct Case {
        const char* Item;
        const char* Amount;
        int Code;
        const char* Message;
    } cases[] = {
        {"", "100", 2000009, "所得项目为空"},
        {"9999", "100", 2000010, "没找到对应公式"},
        {"0400", "20000000000000", 2000013, "输入值太大！"},
        {"0900", "100", 2000014, "该项目配置中没有公式"},
        {"1000", "50", 2000016, "计算出现错误，检查输入合法性"},
        {"1000", "150", 2000016, "计算出现错误，检查输入合法性"},
        {"1000", "250", 2000016, "计算出现错误，检查输入合法性"},
        {"1000", "350", 1000001,
         "[TJSGSCodeDict.GetSeSlSskcs]'abc' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Item) + " " + c.Amount);
        TSeSlSskcs r = Calc(c.Item, c.Amount);
        EXPECT_EQ(r.Result, -1);
        EXPECT_EQ(r.Error.Code, c.Code);
        EXPECT_EQ(r.Error.Message, c.Message);
    }
    TTaxFormulaCore empty;
    TSeSlSskcs none = empty.GetSeSlSskcs("0400", Money("100"), "202401", "1", "", kNonWage);
    EXPECT_EQ(none.Error.Code, 2000008);
    EXPECT_EQ(none.Error.Message, "没有任何税种计算公式");
}

TEST_F(TaxFormulaCoreTest, FailedCallsKeepPresetsOrWhatWasComputed) {
    // Presets: tax and quick deduction 0, the item's default rate.
    TSeSlSskcs old = Calc("0400", "30000", "201812");
    EXPECT_EQ(old.Se, Currency());
    EXPECT_EQ(old.Sskcs, Currency());
    EXPECT_EQ(old.Sl, Currency::FromInt(1));  // no bracket valid in 2018: 1.0
    // The rate and quick deduction were computed before the tax formula failed.
    TSeSlSskcs broken = Calc("1000", "50");
    EXPECT_EQ(broken.Sl.Raw(), 3000);
    EXPECT_EQ(broken.Sskcs, Money("5"));
    EXPECT_EQ(broken.Se, Currency());
}

TEST_F(TaxFormulaCoreTest, DefaultRate) {
    struct Case {
        const char* Item;
        const char* Month;
        int64_t Raw;
    } cases[] = {
        {"", "202401", 0},         {"0400", "202401", 2000},
        {"0800", "201905", 1000},  {"0800", "202005", 10000},  // the rate there is a formula: 1.0
        {"0800", "201801", 10000},                             // no bracket in the period
        {"9999", "202401", 10000}, {"1000", "202401", 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Item) + " " + c.Month);
        EXPECT_EQ(Core.GetDefaultSl(c.Item, c.Month).Raw(), c.Raw);
    }
    TTaxFormulaCore core;
    core.SetFormulaSets({SetOf("ab", {RateBracket("20190101", "99991231", " 1.5 ")})});
    EXPECT_EQ(core.GetDefaultSl("AB", "202401"), Currency::FromInt(1));  // capped at 1.0
}

TEST_F(TaxFormulaCoreTest, RateList) {
    EXPECT_EQ(Core.GetSlList("0400", "202401"), "00\r\n20\r\n30\r\n40\r\n");
    EXPECT_EQ(Core.GetSlList("0800", "201905"), "00\r\n10\r\n");
    EXPECT_EQ(Core.GetSlList("0800", "202005"), "00\r\n");  // a formula rate gives nothing
    EXPECT_EQ(Core.GetSlList("0400", "201801"), "00\r\n");
    EXPECT_EQ(Core.GetSlList("0900", "202401"), "");
    EXPECT_EQ(Core.GetSlList("9999", "202401"), "");
    EXPECT_EQ(Core.GetSlList("", "202401"), "");
    EXPECT_EQ(Core.GetSlList("0400", ""), "");

    TTaxFormulaCore core;
    std::vector<TDesignFormula> brackets;
    for (const char* rate : {"0.2", "0.03", "0.1", "45", "x"})
        brackets.push_back(RateBracket("00000000", "99999999", rate));
    core.SetFormulaSets({SetOf("0500", brackets)});
    EXPECT_EQ(core.GetSlList("0500", "202401"), "00\r\n03\r\n10\r\n20\r\n45\r\n");
}

TEST_F(TaxFormulaCoreTest, LoadingWithoutSetsKeepsTheFormerSets) {
    EXPECT_EQ(Core.LoadConfig("<JSGSConfig/>").Code, 0);
    EXPECT_EQ(Core.FormulaSets().size(), 5u);
    TFormulaError missing = Core.LoadConfig("");
    EXPECT_EQ(missing.Code, 2000005);
    EXPECT_EQ(Core.FormulaSets().size(), 5u);
    EXPECT_EQ(Core.LoadConfig("<r><individual_income_tax><sdxm_bm>1</sdxm_bm>"
                              "</individual_income_tax></r>")
                  .Code,
              0);
    EXPECT_EQ(Core.FormulaSets().size(), 1u);
}

TEST(TaxFormulaCoreStatic, AnnualRateOnlyFromTheAnnualTableMonth) {
    TAnnualRate early = TTaxFormulaCore::GetAnnualRate(kByTaxable, "201709", 50000);
    EXPECT_FALSE(early.Ok);
    EXPECT_EQ(early.Error.Code, 1);
    EXPECT_EQ(early.Error.Message, "所得月份低于【201710】时不适用年度税率表。");
    TAnnualRate ok = TTaxFormulaCore::GetAnnualRate(kByTaxable, "201710", 50000);
    EXPECT_TRUE(ok.Ok);
    EXPECT_EQ(ok.Rate.Rate, Currency::FromInt(10));
    EXPECT_EQ(ok.Rate.Quick, Currency::FromInt(2520));
    EXPECT_TRUE(TTaxFormulaCore::GetAnnualRate(9, "202401", 50000).Ok);  // no row: still true
    EXPECT_EQ(TTaxFormulaCore::GetRateByTable(kByTaxable, "201709", 3000).Rate,
              Currency::FromInt(10));
    EXPECT_EQ(TTaxFormulaCore::GetRateByAfterTaxAmount(1, Currency::FromInt(17000)).Rate,
              Currency::FromInt(10));
    EXPECT_TRUE(TTaxFormulaCore::IsAnnualTableMonth("201710"));
}

TEST(TaxFormulaCoreStatic, BasicDeductionFromEntryToLeaveMonth) {
    struct Case {
        const char* Month;
        const char* Rzrq;
        const char* Lzrq;
        const char* Total;
    } cases[] = {
        {"201905", "", "", "25000"},
        {"201901", "", "", "5000"},
        {"201912", "", "", "60000"},
        {"201905", "20190315", "", "15000"},  // from the entry month
        {"201905", "20180315", "", "25000"},  // entered in an earlier year: from January
        {"201905", "", "20190220", "10000"},  // up to the leave month
        {"201905", "", "20190820", "25000"},  // leaving later changes nothing
        {"201905", "20190315", "20190420", "10000"},
        {"201905", "20190715", "", "0"},      // entry after the month
        {"201905", "", "20181120", "55000"},  // left in an earlier year: that year's months
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Month) + " " + c.Rzrq + " " + c.Lzrq);
        TJCFY r = TTaxFormulaCore::GetJCFY(c.Month, c.Rzrq, c.Lzrq);
        EXPECT_TRUE(r.Ok) << r.Error.Message;
        EXPECT_EQ(r.Total, Money(c.Total));
    }
}

TEST(TaxFormulaCoreStatic, BasicDeductionAsksEveryMonthOnce) {
    std::vector<std::string> asked;
    auto monthly = [&](const std::string& month) {
        asked.push_back(month);
        return Money("3500.5");
    };
    TJCFY r = TTaxFormulaCore::GetJCFY("201903", "20190101", "", monthly);
    EXPECT_EQ(r.Total, Money("10501.5"));
    EXPECT_EQ(asked, (std::vector<std::string>{"201903", "201902", "201901"}));
}

// The months walked back over, year changes and texts that are no plain month included.
TEST(TaxFormulaCoreStatic, BasicDeductionWalksBackMonthByMonth) {
    using Months = std::vector<std::string>;
    struct Case {
        const char* Month;
        const char* Rzrq;
        Months Asked;
    } cases[] = {
        {"202603", "", {"202603", "202602", "202601"}},
        {"201911", "20191001", {"201911", "201910"}},
        // A month number past 12 counts down from itself.
        {"202614", "20261201", {"202614", "202613", "202612"}},
        // An entry "month" of -1 in a later year: on into the year before.
        {"202602", "2027-1", {"202602", "202601", "202512", "202511"}},
        // Year 0001 before its January is "012", which is no month of six digits.
        {"000101", "0002-1", {"000101", "012", "1112"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Month) + " " + c.Rzrq);
        Months asked;
        TJCFY r = TTaxFormulaCore::GetJCFY(c.Month, c.Rzrq, "", [&](const std::string& month) {
            asked.push_back(month);
            return Money("1");
        });
        EXPECT_TRUE(r.Ok) << r.Error.Message;
        EXPECT_EQ(asked, c.Asked);
        EXPECT_EQ(r.Total, Currency::FromInt(static_cast<int64_t>(c.Asked.size())));
    }
}

TEST(TaxFormulaCoreStatic, BasicDeductionRefusesInvalidMonths) {
    struct Case {
        const char* Month;
        const char* Rzrq;
        const char* Message;
    } cases[] = {
        {"2019", "", "2019不是有效的所得月份。"},
        {"201900", "", "201900不是有效的所得月份。"},
        {"2019xx", "", "2019xx不是有效的所得月份。"},
        {"201905", "2019aa01", "2019aa不是有效的所得月份。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Month);
        TJCFY r = TTaxFormulaCore::GetJCFY(c.Month, c.Rzrq, "");
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Error.Code, 1);
        EXPECT_EQ(r.Error.Message, c.Message);
    }
}

}  // namespace
}  // namespace codedict
