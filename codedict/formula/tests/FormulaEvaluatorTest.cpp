#include "codedict/formula/FormulaEvaluator.h"

#include <gtest/gtest.h>

#include <string>

#include "codedict/formula/FormulaNumber.h"
#include "rtl/Exceptions.h"

namespace codedict {
namespace {

TEST(EvaluateFormula, GivesTheValueAsText) {
    struct Case {
        const char* Formula;
        const char* Value;
    } cases[] = {
        {"1+2*3", "7"},
        {"(1+2)*3", "9"},
        {"10-2-3", "5"},
        {"8/2/2", "2"},
        // Every intermediate result is a 15-digit text.
        {"1/3*3", "0.999999999999999"},
        {"2/3", "0.666666666666667"},
        {"0.1+0.2", "0.3"},
        {"1/100000", "1E-5"},
        {"100000*100000*100000", "1E15"},
        {"12345.67*0.3-2000", "1703.701"},
        {"-5+2", "-3"},
        {"(-2)*3", "-6"},
        {"5>3", "1"},
        {"2>=3", "0"},
        {"2<=2", "1"},
        {"2<3", "1"},
        {"3<>3", "0"},
        {"1+1=2", "1"},
        {"5>3&2>1", "1"},
        {"5>3&0", "0"},
        {"0&x", "0"},  // the right side is not read
        {"5>3:100", "100"},
        {"0:100", "0"},
        {"1:0.50", "0.50"},  // the value's text is kept
        {"0:5+1:7", "0"},    // reads as (0:(5+1)):7
        {"(0:5)+(1:7)", "7"},
        {"max(1,5,3)", "5"},
        {"MAX(2,3)", "3"},
        {"max(0.1+0.2)", "0.3"},
        {"max(0,12000-5000)", "7000"},
        {"max(0,3000-5000)", "0"},
        {"max(-5,0)", "0"},
        {"max(2,max(7,3))*2", "14"},
        {"(+5)", "5"},
        {"(+0.50)", "0.50"},
        // A number as a whole comes back unchanged.
        {"0.030", "0.030"},
        {" 0.030 ", " 0.030 "},
        {"+0.50", "+0.50"},
        {"1E3", "1E3"},
        {"1 2", "2"},  // two operands: the top is the result
        {"", ""},
        {"1#2", "1"},  // "#" ends the expression
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Formula);
        EXPECT_EQ(EvaluateFormula(c.Formula), c.Value);
    }
}

TEST(EvaluateFormula, RefusesTextsThatDoNotConvert) {
    const char* formulas[] = {
        "3*-2",  // the product meets an empty operand when the minus arrives
        "1+x",  "jsje*0.2", "1&x", "max(1,y)", "1.2.3+1", "-",
    };
    for (const char* f : formulas) {
        SCOPED_TRACE(f);
        EXPECT_THROW(EvaluateFormula(f), rtl::EConvertError);
    }
}

TEST(EvaluateFormula, RefusesArithmeticFailures) {
    EXPECT_THROW(EvaluateFormula("1/0"), EFormulaError);
    EXPECT_THROW(EvaluateFormula("0/0"), EFormulaError);
    std::string huge = "999999999999999";
    for (int i = 0; i < 340; ++i) huge += "*999999999999999";
    EXPECT_THROW(EvaluateFormula(huge), EFormulaError);
}

TEST(EvaluateFormula, TakesAtMostTwentyArgumentsOfMax) {
    std::string args = "1";
    for (int i = 2; i <= 20; ++i) args += "," + std::to_string(i);
    EXPECT_EQ(EvaluateFormula("max(" + args + ")"), "20");
    EXPECT_THROW(EvaluateFormula("max(" + args + ",21)"), EFormulaError);
}

TEST(EvaluateFormula, EndsOnMalformedTexts) {
    const char* formulas[] = {
        "1,2)+5", "(", "((1", "))", ")",      ")(",    "max(",      "max()", "1+", "+",   "*",
        "1,2",    ",", ":",   "&&", "max(,)", "(1))(", "max(1,2))", ")max(", "#",  "##1",
    };
    for (const char* f : formulas) {
        SCOPED_TRACE(f);
        try {
            EvaluateFormula(f);
        } catch (const rtl::Exception&) {
            // refused is as good as evaluated
        }
    }
}

TEST(FormulaNumber, ConvertsOnlyPlainNumberTexts) {
    struct Case {
        const char* Text;
        bool Ok;
        long double Value;
    } cases[] = {
        {"12", true, 12},    {" -3.5 ", true, -3.5L}, {"+2", true, 2},       {".5", true, 0.5L},
        {"5.", true, 5},     {"1e3", true, 1000},     {"2E-2", true, 0.02L}, {"", false, 0},
        {" ", false, 0},     {".", false, 0},         {"1e", false, 0},      {"e5", false, 0},
        {"1.2.3", false, 0}, {"--1", false, 0},       {"inf", false, 0},     {"nan", false, 0},
        {"0x10", false, 0},  {"1,5", false, 0},       {"\t1", false, 0},     {"1e99999", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        long double v = 0;
        EXPECT_EQ(TryTextToExtended(c.Text, v), c.Ok);
        if (c.Ok) {
            EXPECT_EQ(v, std::stold(c.Text));
        }
    }
}

TEST(FormulaNumber, ScalesBy10000HalfToEven) {
    struct Case {
        long double Value;
        int64_t Raw;
    } cases[] = {
        // 1/32 and 3/32 are exact, so their products are exact ties.
        {790, 7900000}, {0.03L, 300}, {0.03125L, 312}, {0.09375L, 938}, {-0.03125L, -312},
    };
    for (const auto& c : cases) {
        int64_t raw = -1;
        EXPECT_TRUE(TryScaleBy10000(c.Value, raw));
        EXPECT_EQ(raw, c.Raw) << static_cast<double>(c.Value);
    }
    int64_t raw = 0;
    EXPECT_FALSE(TryScaleBy10000(1e16L, raw));
    EXPECT_FALSE(TryScaleBy10000(-1e16L, raw));
}

}  // namespace
}  // namespace codedict
