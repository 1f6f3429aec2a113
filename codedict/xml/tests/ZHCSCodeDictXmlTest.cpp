#include <gtest/gtest.h>

#include <string>

#include "codedict/f_CodeDictAccessors.h"
#include "codedict/xml/f_ZHCSCodeDict_XML.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Text.h"
#include "XmlRuleTestEnv.h"

namespace codedict {
namespace {

using testenv::TXmlRuleEnv;

rtl::Currency Yuan(double amount) { return rtl::Currency::FromDouble(amount); }

// The current income month lies in the second average-wage period of the rule file.
class ZHCSCodeDictXmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        Env.AddFixtureRule("1016", "parameters.xml");
        Dict = GetCodeDictService()->GetZHCSCodeDict();
        ASSERT_TRUE(Dict);
        ASSERT_EQ(Dict->GetErrorInfo()->GetErrorCode(), 1);
    }

    TXmlRuleEnv Env{"201806"};
    rtl::Ref<IZHCSCodeDict> Dict;
};

TEST_F(ZHCSCodeDictXmlTest, AmountsOfTheCurrentMonthWithTheirDefaults) {
    struct Case {
        const char* What;
        rtl::Currency Actual;
        rtl::Currency Expected;
    };
    const Case cases[] = {
        {"average wage: the row of the month", Dict->GetDDZGPJGZ(), Yuan(6000)},
        {"no annual list: twelve months", Dict->GetDDZGPJGZ_YEAR(), Yuan(72000)},
        {"housing fund: 3 x wage x rate", Dict->GetZYKCGJJ(), Yuan(2160)},
        {"scalar element", Dict->GetBXYFYKCBL(), Yuan(0.25)},
        {"scalar element of 0", Dict->GetBZSSD(), Yuan(0)},
        {"no repair maximum: 800.00", Dict->GetXSFZGED(), Yuan(800)},
        {"basic deduction: the row of the month", Dict->GetYZSFYKCS(), Yuan(3500)},
        {"list without rows: its default", Dict->GetWZSFYKCS(), Yuan(4800)},
        {"no crew list", Dict->GetYYCYFYFJJCS(), Yuan(0)},
        {"no health lists: 200.00", Dict->GetSYJKBXSX_KJSDSBGB(), Yuan(200)},
        {"no health lists: 2400.00", Dict->GetSYJKBXSX_TDHY(), Yuan(2400)},
        {"no annuity row: 4 % of three wages", Dict->GetZYKCNJBySDYF("201806"), Yuan(720)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Actual, c.Expected) << c.What;
}

TEST_F(ZHCSCodeDictXmlTest, OtherMonthsAreReadFromTheKeptRuleFile) {
    struct Case {
        const char* What;
        rtl::Currency Actual;
        rtl::Currency Expected;
    };
    const Case cases[] = {
        {"wage of an earlier period", Dict->GetDDZGPJGZBySDYF("201705"), Yuan(5500)},
        {"no row: the list's default", Dict->GetDDZGPJGZBySDYF("201905"), Yuan(5000)},
        {"housing fund over that month's wage", Dict->GetZYKCGJJBySDYF("201705"), Yuan(1980)},
        {"deduction after the annual-table change: the list's", Dict->GetYZSFYKCSBySDYF("201905"),
         Yuan(5000)},
        {"no value for the month: the loaded one", Dict->GetYZSFYKCSBySDYF("200501"), Yuan(3500)},
        {"no crew list: the loaded 0", Dict->GetYYCYFYFJJCSBySDYF("201905"), Yuan(0)},
        {"annuity row", Dict->GetZYKCNJBySDYF("201905"), Yuan(900)},
        {"no annuity row: over that month's wage", Dict->GetZYKCNJBySDYF("201705"), Yuan(660)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Actual, c.Expected) << c.What;
}

TEST_F(ZHCSCodeDictXmlTest, ValidityOfTheAverageWage) {
    std::string from, to;
    Dict->GetDDZGPJGZ_YXQQ("201705", from);
    Dict->GetDDZGPJGZ_YXQZ("201705", to);
    EXPECT_EQ(from + "-" + to, "20170101-20171231");
    // No row holds the month: the last row walked over.
    Dict->GetDDZGPJGZ_YXQQ("201905", from);
    EXPECT_EQ(from, "20180101");

    // Before any rule file was read: the current calendar year.
    auto fresh = rtl::MakeRef<TZHCSCodeDict_XML>();
    fresh->GetDDZGPJGZ_YXQZ("201705", to);
    EXPECT_EQ(to, rtl::IntToStr(rtl::YearOf(rtl::Now())) + "1231");
}

TEST_F(ZHCSCodeDictXmlTest, ReloadWithoutARuleFileKeepsTheRuleFileForOtherMonths) {
    Env.RemoveXmlRules();
    EXPECT_EQ(Dict->UpdateDict(0), -1);
    EXPECT_EQ(Dict->GetErrorInfo()->GetErrorCode(), 2000005);
    EXPECT_EQ(Dict->GetDDZGPJGZ(), Yuan(0));
    EXPECT_EQ(Dict->GetXSFZGED(), Yuan(0));
    EXPECT_EQ(Dict->GetDDZGPJGZBySDYF("201705"), Yuan(5500));
    // The current month answers the amount, now 0.
    EXPECT_EQ(Dict->GetDDZGPJGZBySDYF("201806"), Yuan(0));
}

TEST_F(ZHCSCodeDictXmlTest, ValuesThatAreNoNumberReadAsZero) {
    Env.RemoveXmlRules();
    Env.AddXmlRule(TXmlRuleEnv::Agent, "1016",
                   R"(<ZHCS><XSFZGED>abc</XSFZGED><DDZGPJGZ_LIST DEFAULT="x">)"
                   R"(<ROW QSRQ="20180101" ZZRQ="20181231" VALUE="7000"/></DDZGPJGZ_LIST>)"
                   R"(<WZSFYKCS_LIST DEFAULT="4800"><ROW QSRQ="201801" ZZRQ="201812" VALUE="?"/>)"
                   R"(</WZSFYKCS_LIST></ZHCS>)");
    ASSERT_EQ(Dict->UpdateDict(0), 0);
    EXPECT_EQ(Dict->GetXSFZGED(), Yuan(800));
    // A bad default does not stop the rows from being read.
    EXPECT_EQ(Dict->GetDDZGPJGZ(), Yuan(7000));
    // A bad value of the matching row: what was reached before it.
    EXPECT_EQ(Dict->GetWZSFYKCS(), Yuan(4800));
    EXPECT_TRUE(Env.Logged("获取缺省值报异常："));
    EXPECT_TRUE(Env.Logged("[TZHCSCodeDict.GetFloatNode]"));
    EXPECT_TRUE(Env.Logged("[TZHCSCodeDict.GetFloatNodeSDYF]"));
}

}  // namespace
}  // namespace codedict
