#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codedict/f_CodeDictAccessors.h"
#include "codedict/f_ZHCSCodeDict.h"
#include "rtl/Currency.h"
#include "TaxDictTestEnv.h"

namespace codedict {
namespace {

using testenv::TCodeDictEnv;
using testenv::TTaxDictEnv;
using testenv::Yuan;

// Rule sets of every group, two periods each where it matters.
constexpr const char* WageRule = R"({
  "ypjgzLb": [{"yxqq": "20170101", "yxqz": "20171231", "pjgz": "5000"},
              {"yxqq": "20180101", "yxqz": "20191231", "pjgz": 6000}],
  "npjgzLb": [{"yxqq": "20180101", "yxqz": "20191231", "pjgz": "80000"}]})";
constexpr const char* FundRule = R"({
  "sxjeLb": [{"yxqq": "20180101", "yxqz": "20191231", "je": "2800.5"}],
  "sxblLb": [{"yxqq": "20170101", "yxqz": "20191231", "bl": "0.1"}]})";
constexpr const char* DeductionRule = R"({
  "yzsfykcsLb": [{"yxqq": "20060101", "yxqz": "20080229", "fykcs": "1600"},
                 {"yxqq": "20110901", "yxqz": "20180930", "fykcs": "3500"}],
  "wzsfykcsLb": [{"yxqq": "20110901", "yxqz": "20180930", "fykcs": "4800"}],
  "yycyfyfjjcsLb": [{"yxqq": "20110901", "yxqz": "20180930", "fykcs": "1300"}]})";
constexpr const char* HealthRule = R"({
  "kjsdsbgbLb": [{"yxqq": "20170701", "yxqz": "99991231", "bqkcje": "300"}],
  "tdhybgbLb": [{"yxqq": "20170701", "yxqz": "99991231", "bqkcje": "3600"}]})";
constexpr const char* AnnuityRule = R"({
  "njsxLb": [{"yxqq": "20180101", "yxqz": "20191231", "njsx": "900"}]})";

constexpr const char* DeadlineRule = R"(<?xml version="1.0" encoding="UTF-8"?>
<Config><Record>
  <Row><BBZL>1</BBZL><SBQX>20190630</SBQX><SKSQ_Q>20180101</SKSQ_Q><SKSQ_Z>20181231</SKSQ_Z></Row>
  <Row><BBZL>4</BBZL><SBQX>20200331</SBQX><SKSQ_Q>20190101</SKSQ_Q><SKSQ_Z>20191231</SKSQ_Z></Row>
  <Row><BBZL>2</BBZL><SBQX> 20200630 </SBQX><SKSQ_Q>20190101</SKSQ_Q><SKSQ_Z>20191231</SKSQ_Z></Row>
</Record></Config>)";

class ZHCSCodeDictTest : public ::testing::Test {
protected:
    void AddAllRules() {
        for (auto [key, rule] : {std::pair{"pjgzxxGz", WageRule},
                                 {"gjjxxGz", FundRule},
                                 {"jcfyxxGz", DeductionRule},
                                 {"syjkbxxxGz", HealthRule},
                                 {"njxxGz", AnnuityRule}})
            Env.AddRuleSet(TCodeDictEnv::Agent, key, rule);
    }
    rtl::Ref<TZHCSCodeDict> Loaded() {
        auto dict = rtl::MakeRef<TZHCSCodeDict>();
        EXPECT_EQ(dict->UpdateDict(0), 0) << dict->GetErrorInfo()->GetErrorMsg();
        return dict;
    }

    TTaxDictEnv Env;
};

struct TAmounts {
    double DDZGPJGZ, DDZGPJGZ_YEAR, ZYKCGJJ, YZSFYKCS, WZSFYKCS, YYCYFYFJJCS, KJSDSBGB, TDHY;
};

void ExpectAmounts(IZHCSCodeDict& dict, const TAmounts& a, const std::string& what) {
    EXPECT_EQ(dict.GetDDZGPJGZ(), Yuan(a.DDZGPJGZ)) << what;
    EXPECT_EQ(dict.GetDDZGPJGZ_YEAR(), Yuan(a.DDZGPJGZ_YEAR)) << what;
    EXPECT_EQ(dict.GetZYKCGJJ(), Yuan(a.ZYKCGJJ)) << what;
    EXPECT_EQ(dict.GetYZSFYKCS(), Yuan(a.YZSFYKCS)) << what;
    EXPECT_EQ(dict.GetWZSFYKCS(), Yuan(a.WZSFYKCS)) << what;
    EXPECT_EQ(dict.GetYYCYFYFJJCS(), Yuan(a.YYCYFYFJJCS)) << what;
    EXPECT_EQ(dict.GetSYJKBXSX_KJSDSBGB(), Yuan(a.KJSDSBGB)) << what;
    EXPECT_EQ(dict.GetSYJKBXSX_TDHY(), Yuan(a.TDHY)) << what;
}

TEST_F(ZHCSCodeDictTest, LoadsTheValuesOfTheCurrentIncomeMonth) {
    AddAllRules();
    auto dict = Loaded();
    // From 201710 on the basic deductions are fixed whatever the rule says.
    ExpectAmounts(*dict, {6000, 80000, 2800.5, 5000, 5000, 0, 300, 3600}, "201905");
    EXPECT_EQ(dict->GetZYKCNJBySDYF("201905"), Yuan(900));
    EXPECT_EQ(dict->GetBZSSD(), rtl::Currency());
    EXPECT_EQ(dict->GetBXYFYKCBL(), rtl::Currency());
    EXPECT_EQ(dict->GetXSFZGED(), rtl::Currency());
    EXPECT_EQ(dict->GetDictName(), "综合参数");
    EXPECT_EQ(dict->GetLxID(), "1016");

    Env.SetSDYF("201709");
    ASSERT_EQ(dict->UpdateDict(0), 0);
    ExpectAmounts(*dict, {5000, 60000, 1500, 3500, 4800, 1300, 300, 3600}, "201709");

    dict->Clear();
    ExpectAmounts(*dict, {0, 0, 0, 0, 0, 0, 0, 0}, "cleared");
}

TEST_F(ZHCSCodeDictTest, MissingValuesFallBack) {
    struct Case {
        const char* What;
        const char* Wage;
        const char* Fund;
        TAmounts Expected;
        double Annuity;
    };
    const Case cases[] = {
        {"no rules at all", nullptr, nullptr, {0, 0, 0, 5000, 5000, 0, 200, 2400}, 0},
        // Annual wage: twelve monthly ones; fund cap: three wages at the rule's rate; annuity
        // cap: 4 % of three wages.
        {"wage and fund rate only",
         R"({"ypjgzLb":[{"yxqq":"201901","yxqz":"201912","pjgz":6000}]})",
         R"({"sxblLb":[{"yxqq":"201901","yxqz":"201912","bl":"0.1"}]})",
         {6000, 72000, 1800, 5000, 5000, 0, 200, 2400},
         720},
        // Fund cap without amount or rate: the system configuration's rate (0.12).
        {"wage only",
         R"({"ypjgzLb":[{"yxqq":"201901","yxqz":"201912","pjgz":6000}]})",
         nullptr,
         {6000, 72000, 2160, 5000, 5000, 0, 200, 2400},
         720},
    };
    for (const Case& c : cases) {
        Env.Exec("DELETE FROM PZB_NEW");
        if (c.Wage) Env.AddRuleSet(TCodeDictEnv::Agent, "pjgzxxGz", c.Wage);
        if (c.Fund) Env.AddRuleSet(TCodeDictEnv::Agent, "gjjxxGz", c.Fund);
        // Only some groups issued: a rule set of another kind keeps the agent "downloaded".
        Env.AddRuleSet(TCodeDictEnv::Agent, "zzlxGz", "{}");
        auto dict = Loaded();
        ExpectAmounts(*dict, c.Expected, c.What);
        EXPECT_EQ(dict->GetZYKCNJBySDYF("201905"), Yuan(c.Annuity)) << c.What;
    }
}

TEST_F(ZHCSCodeDictTest, MonthlyGettersReadTheRulesForOtherMonths) {
    AddAllRules();
    auto dict = Loaded();
    struct Case {
        const char* What;
        std::function<rtl::Currency(IZHCSCodeDict&)> Get;
        double Expected;
    };
    const Case cases[] = {
        {"deduction from 201710", [](auto& d) { return d.GetYZSFYKCSBySDYF("201710"); }, 5000},
        {"deduction before", [](auto& d) { return d.GetYZSFYKCSBySDYF("201709"); }, 3500},
        {"deduction, older period", [](auto& d) { return d.GetYZSFYKCSBySDYF("200701"); }, 1600},
        {"deduction, no period: loaded", [](auto& d) { return d.GetYZSFYKCSBySDYF("201001"); },
         5000},
        {"no domicile before", [](auto& d) { return d.GetWZSFYKCSBySDYF("201709"); }, 4800},
        {"no domicile from 201710", [](auto& d) { return d.GetWZSFYKCSBySDYF("201809"); }, 5000},
        {"crews before", [](auto& d) { return d.GetYYCYFYFJJCSBySDYF("201709"); }, 1300},
        {"crews from 201710", [](auto& d) { return d.GetYYCYFYFJJCSBySDYF("201801"); }, 0},
        {"wage, current month: loaded", [](auto& d) { return d.GetDDZGPJGZBySDYF("201905"); },
         6000},
        {"wage, other month", [](auto& d) { return d.GetDDZGPJGZBySDYF("201706"); }, 5000},
        {"wage, no period: loaded", [](auto& d) { return d.GetDDZGPJGZBySDYF("201501"); }, 6000},
        {"fund, current month", [](auto& d) { return d.GetZYKCGJJBySDYF("201905"); }, 2800.5},
        // Without an amount for the month: the loaded wage (6000, not that month's 5000).
        {"fund, no amount", [](auto& d) { return d.GetZYKCGJJBySDYF("201706"); }, 2160},
        {"annuity, current month", [](auto& d) { return d.GetZYKCNJBySDYF("201905"); }, 900},
        // Without a cap for the month: 4 % of three of that month's wages.
        {"annuity, no cap", [](auto& d) { return d.GetZYKCNJBySDYF("201706"); }, 600},
    };
    for (const Case& c : cases) EXPECT_EQ(c.Get(*dict), Yuan(c.Expected)) << c.What;
}

TEST_F(ZHCSCodeDictTest, AverageWagePeriodOfAMonth) {
    AddAllRules();
    auto dict = Loaded();
    struct Case {
        const char* Month;
        const char* Start;
        const char* End;
    };
    const Case cases[] = {
        {"201706", "20170101", "20171231"},
        {"201905", "20180101", "20191231"},
        // No entry holds the month: the last entry walked over.
        {"201501", "20180101", "20191231"},
    };
    for (const Case& c : cases) {
        std::string start = "x", end = "x";
        dict->GetDDZGPJGZ_YXQQ(c.Month, start);
        dict->GetDDZGPJGZ_YXQZ(c.Month, end);
        EXPECT_EQ(start, c.Start) << c.Month;
        EXPECT_EQ(end, c.End) << c.Month;
    }
    // Without the rule: what an earlier lookup left.
    Env.Exec("DELETE FROM PZB_NEW WHERE LXID = 'pjgzxxGz'");
    std::string start;
    dict->GetDDZGPJGZ_YXQQ("201706", start);
    EXPECT_EQ(start, "20180101");
}

TEST_F(ZHCSCodeDictTest, AnnualDeclarationDeadline) {
    Env.AddXmlRule(TCodeDictEnv::Agent, "1026", DeadlineRule);
    auto dict = Loaded();
    struct Case {
        const char* Sdyf;
        const char* Kind;
        const char* Expected;
    };
    const Case cases[] = {
        {"201905", "", "20190630"},  // the year before
        {"201912", "", "20200630"},  // December: its own year, the first row of kind 1 to 3
        {"201905", "1", ""},         // a kind selects nothing
        {"201801", "", ""},          // no row for 2017
    };
    for (const Case& c : cases) {
        Env.SetSDYF(c.Sdyf);
        std::string deadline = "x";
        dict->GetSBQX(c.Kind, deadline);
        EXPECT_EQ(deadline, c.Expected) << c.Sdyf << " " << c.Kind;
    }
}

TEST_F(ZHCSCodeDictTest, DeadlineRuleMissingOrMalformed) {
    auto dict = Loaded();
    std::string deadline = "x";
    dict->GetSBQX("", deadline);
    EXPECT_EQ(deadline, "");
    EXPECT_TRUE(Env.Logged("编码字典[申报期限]配置文件不存在！"));

    // Found missing once, the rule is not asked for again until the next load.
    Env.AddXmlRule(TCodeDictEnv::Agent, "1026", DeadlineRule);
    dict->GetSBQX("", deadline);
    EXPECT_EQ(deadline, "");
    ASSERT_EQ(dict->UpdateDict(0), 0);
    dict->GetSBQX("", deadline);
    EXPECT_EQ(deadline, "20190630");

    Env.AddXmlRule(TCodeDictEnv::Agent, "1026", "<Config><Rows/></Config>", "2025-01-01 00:00:00");
    dict->GetSBQX("", deadline);
    EXPECT_EQ(deadline, "");
    EXPECT_TRUE(Env.Logged("编码字典[申报期限]配置文件解析出错，请检查您的配置信息是否正确！"));

    Env.AddXmlRule(TCodeDictEnv::Agent, "1026",
                   "<Config><Record><Row><BBZL>1</BBZL><SBQX>20190630</SBQX>"
                   "<SKSQ_Q>20180101</SKSQ_Q></Row></Record></Config>",
                   "2026-01-01 00:00:00");
    dict->GetSBQX("", deadline);
    EXPECT_EQ(deadline, "");
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1000001);
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorMsg().rfind("[TZHCSCodeDict.GetSBQX]", 0), 0u);
}

TEST_F(ZHCSCodeDictTest, AFailingGroupEndsTheLoad) {
    // The fund cap falls back to the system configuration, which the client's descriptor holds.
    Env.Platform().SubApps.clear();
    auto dict = rtl::MakeRef<TZHCSCodeDict>();
    EXPECT_EQ(dict->UpdateDict(0), -1);
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1000001);
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorMsg().rfind("[TZHCSCodeDict.DoUpdateDict_Gjjxx]", 0),
              0u);
    // The groups after it were not loaded.
    EXPECT_EQ(dict->GetYZSFYKCS(), rtl::Currency());
    EXPECT_EQ(dict->GetSYJKBXSX_KJSDSBGB(), rtl::Currency());
}

TEST_F(ZHCSCodeDictTest, TheServiceHandsOutTheLoadedDictionary) {
    AddAllRules();
    auto dict = GetCodeDictService()->GetZHCSCodeDict();
    ASSERT_TRUE(dict);
    EXPECT_EQ(dict->GetDDZGPJGZ(), Yuan(6000));
    EXPECT_EQ(dict->GetYZSFYKCSBySDYF("201709"), Yuan(3500));
}

}  // namespace
}  // namespace codedict
