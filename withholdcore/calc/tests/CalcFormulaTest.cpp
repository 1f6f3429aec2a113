/*
 * Checks the monthly tax formulas of the income items against cases worked by hand. A case builds
 * one item for a month, sets its inputs, calls CalcTax and compares the amounts read back through
 * the getters. CalcTax answers 0 or -1, and the later tests pin where the reason of a -1 is found:
 * in the item's own error information, in the formula dictionary or in the log. Inputs must be set
 * before CalcTax, and the dictionary test comes first because the expected figures elsewhere rest
 * on its brackets.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "CalcTestEnv.h"
#include "withholdcore/calc/f_YKYJCalcItem.h"

// Each case is worked by hand from the law in force since 2019: the annual table for cumulative
// wages (3/10/20/25/30/35/45 % above 36000, 144000, 300000, 420000, 660000, 960000 with quick
// deductions 0/2520/16920/31920/52920/85920/181920), the basic deduction of 5000 a month, the
// labour prepayment table (20 % up to 20000, 30 % less 2000 up to 50000, 40 % less 7000 above),
// 20 % for manuscripts and franchise fees, and the monthly table (3/10/20/25/30/35/45 % above
// 3000, 12000, 25000, 35000, 55000, 80000 with quick deductions 0/210/1410/2660/4410/7160/15160)
// for the annual bonus divided by twelve and for annuities spread over months. The fixture reads
// these figures from the dictionaries of this repository, and the first test checks them there.
namespace withholdcore {
namespace {

using testenv::Money;
using testenv::TCalcEnv;

// Makes the concrete item T but hands it out through IYKYJCalcItem, so one loop can drive items of
// different classes. The month is set here because the dictionary lookups of CalcTax depend on it.
template <class T>
rtl::Ref<IYKYJCalcItem> NewInMonth(std::string_view sdyf) {
    auto item = rtl::Query<IYKYJCalcItem>(rtl::MakeRef<T>());
    item->SetSDYF(sdyf);
    return item;
}

rtl::TDateTime Day(int year, int month, int day) { return rtl::EncodeDate(year, month, day); }

// The results every formula case checks.
struct TResult {
    // The amounts are decimal text for Money. JCFY is the deduction the item ends up with, which
    // is 0 for single payments even when something else was set before the calculation.
    const char* JCFY;
    const char* YNSSDE;
    // In percent: "3" means 3 %.
    const char* SL;
    // The quick deduction as the table gives it. For an annuity spread over months it is that of
    // one month, not multiplied by the months.
    const char* SSKCS;
    const char* YNSE;
    // What is left to withhold: the tax less the reduction and less what was already withheld,
    // held at 0 when that goes negative.
    const char* YBTSE;
};

// Uses EXPECT throughout, so one wrong amount does not hide the other five. The label names the
// amount, and the caller's SCOPED_TRACE names the case.
void ExpectResult(IYKYJCalcItem& item, const TResult& r) {
    EXPECT_EQ(item.GetJCFY(), Money(r.JCFY)) << "JCFY";
    EXPECT_EQ(item.GetYNSSDE(), Money(r.YNSSDE)) << "YNSSDE";
    EXPECT_EQ(item.GetSL(), Money(r.SL)) << "SL";
    EXPECT_EQ(item.GetSSKCS(), Money(r.SSKCS)) << "SSKCS";
    EXPECT_EQ(item.GetYNSE(), Money(r.YNSE)) << "YNSE";
    EXPECT_EQ(item.GetYBTSE(), Money(r.YBTSE)) << "YBTSE";
}

class CalcFormulaTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so a test starts with an Env of its own,
    // while the cases looped over inside one test share it.
    TCalcEnv Env;
};

// If this test fails, look at the dictionary data before the formulas: the other cases presuppose
// these brackets.
TEST_F(CalcFormulaTest, TheDictionariesHoldTheFiguresTheCasesAreWorkedFrom) {
    auto dict = Env.FormulaDict();
    rtl::Currency rate, quick;
    struct Bracket {
        double Upper;
        int Rate;
        int Quick;
    };
    // Each amount is the top of its bracket and still belongs to it: 36000 gives 3 %, not 10 %.
    // The last bracket has no top, so a very large amount stands in for one.
    const Bracket annual[] = {{36000, 3, 0},       {144000, 10, 2520},  {300000, 20, 16920},
                              {420000, 25, 31920}, {660000, 30, 52920}, {960000, 35, 85920},
                              {9.9e12, 45, 181920}};
    for (const Bracket& b : annual) {
        // The lookup must succeed before its output parameters mean anything, hence ASSERT here
        // and EXPECT for the figures.
        ASSERT_TRUE(dict->GetAnnualRate(3, "201905", b.Upper, rate, quick));
        EXPECT_EQ(rate, rtl::Currency::FromInt(b.Rate)) << b.Upper;
        EXPECT_EQ(quick, rtl::Currency::FromInt(b.Quick)) << b.Upper;
    }
    const Bracket monthly[] = {{3000, 3, 0},       {12000, 10, 210},  {25000, 20, 1410},
                               {35000, 25, 2660},  {55000, 30, 4410}, {80000, 35, 7160},
                               {9.9e12, 45, 15160}};
    for (const Bracket& b : monthly) {
        // The monthly table is asked with a monthly amount; the callers divide first, by twelve
        // for a bonus or by the number of months for an annuity.
        dict->GetRateByTable(3, "201905", b.Upper, rate, quick);
        EXPECT_EQ(rate, rtl::Currency::FromInt(b.Rate)) << b.Upper;
        EXPECT_EQ(quick, rtl::Currency::FromInt(b.Quick)) << b.Upper;
    }
    // The first two amounts are the inclusive tops of their brackets; the third is one cent above
    // 50000, enough to reach 40 %.
    const Bracket labour[] = {{20000, 20, 0}, {50000, 30, 2000}, {50000.01, 40, 7000}};
    for (const Bracket& b : labour) {
        rtl::Currency tax;
        // Answers 0 on success, unlike the annual lookup, which answers true.
        ASSERT_EQ(dict->GetSeSlSskcs("0400", rtl::Currency::FromDouble(b.Upper), tax, rate, quick,
                                     "201905", "1", ""),
                  0);
        // This lookup gives the rate as a fraction, 0.2 for 20 %, where the two tables above give
        // percent; hence the factor of 100.
        EXPECT_EQ(rate * 100, rtl::Currency::FromInt(b.Rate)) << b.Upper;
        EXPECT_EQ(quick, rtl::Currency::FromInt(b.Quick)) << b.Upper;
    }
    rtl::Currency total;
    // Twelve months of 5000. The test of the annual bounds relies on this 60000 when it adds the
    // same sum to each income.
    ASSERT_TRUE(dict->GetJCFY("201912", total, ""));
    EXPECT_EQ(total, Money("60000"));
}

// --- wages, cumulative for the year

// The person's dates as the basic deduction reads them.
struct TEmployment {
    // rtl::MinDateTime stands for no entry date, and the deduction then counts from January. A
    // date in mid-month counts the whole month: entry on 15 March gives March, April and May by
    // May.
    rtl::TDateTime Entry;
    // 0 means no leave date.
    rtl::TDateTime Leave;
    // Decides whether Leave counts: it ends the deduction only for a person who is not an
    // employee.
    bool Employee;
};

// The cumulative amounts of the year so far.
struct TWageAmounts {
    // Income from January up to and including the case's month, not that of the month alone.
    const char* SRE;
    const char* ZXKC;
    const char* ZXFJKC;
    const char* QTKC;
    // Tax withheld in the earlier months. It is taken off the year's tax and does not change the
    // taxable amount.
    const char* YKJSE;
};

// Follows the cumulative method: the year's income less 5000 for each counted month and less the
// three deductions, taxed by the annual table, less the tax already withheld. For February, 20000
// - 10000 - 2000 - 2000 = 6000, at 3 % is 180, and 180 - 90 leaves 90.
TEST_F(CalcFormulaTest, WagesAreTaxedCumulativelyFromTheEntryMonth) {
    struct Case {
        const char* Name;
        const char* SDYF;
        TEmployment Person;
        TWageAmounts In;
        TResult Result;
    };
    // An entry in an earlier year counts from January of the income year, so February has two
    // months of deduction, 10000.
    const TEmployment before = {Day(2018, 6, 1), 0, true};
    const TEmployment noEntry = {rtl::MinDateTime, 0, true};
    // Same dates as employeeLeaves, with only the flag different. In June this person gets January
    // to April, 4 x 5000 = 20000, and the employee gets six months, 30000.
    const TEmployment leaves = {Day(2018, 1, 1), Day(2019, 4, 20), false};
    const TEmployment employeeLeaves = {Day(2018, 1, 1), Day(2019, 4, 20), true};
    const Case cases[] = {
        {"January: 10000 - 5000 - 1000 - 1000 = 3000 at 3 %",
         "201901",
         before,
         {"10000", "1000", "1000", "0", "0"},
         {"5000", "3000", "3", "0", "90", "90"}},
        {"February: 20000 - 10000 - 2000 - 2000 = 6000 at 3 %, 90 withheld in January",
         "201902",
         before,
         {"20000", "2000", "2000", "0", "90"},
         {"10000", "6000", "3", "0", "180", "90"}},
        {"May, entered 15 March: three months of 5000; 45000 - 15000 - 8000 = 22000",
         "201905",
         {Day(2019, 3, 15), 0, true},
         {"45000", "4500", "3000", "500", "400"},
         {"15000", "22000", "3", "0", "660", "260"}},
        {"no entry date: from January",
         "201903",
         noEntry,
         {"30000", "0", "0", "0", "0"},
         {"15000", "15000", "3", "0", "450", "450"}},
        {"a non-employee's leave on 20 April ends the deduction with April",
         "201906",
         leaves,
         {"40000", "0", "0", "0", "0"},
         {"20000", "20000", "3", "0", "600", "600"}},
        {"an employee's leave date is not used",
         "201906",
         employeeLeaves,
         {"40000", "0", "0", "0", "0"},
         {"30000", "10000", "3", "0", "300", "300"}},
        {"deductions above the income: taxable 0, the first bracket",
         "201901",
         noEntry,
         {"3000", "500", "0", "0", "0"},
         {"5000", "0", "3", "0", "0", "0"}},
        {"withheld more than due: nothing more to withhold",
         "201902",
         noEntry,
         {"20000", "0", "0", "0", "500"},
         {"10000", "10000", "3", "0", "300", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The case name doubles as the person's id, so each case has a person of its own in the
        // shared Env.
        auto person = Env.AddPerson({.NSRID = c.Name,
                                     .XM = "张三",
                                     .RZSGRQ = c.Person.Entry,
                                     .LZRQ = c.Person.Leave,
                                     .SFGY = c.Person.Employee});
        auto item = NewInMonth<TYKYJCalcItemWage>(c.SDYF);
        // The wage item reads the entry and leave dates from this person when it counts the months
        // of the basic deduction, so the person must be attached before CalcTax.
        item->SetNsrItem(person);
        item->SetSRE(Money(c.In.SRE));
        item->SetZXKC(Money(c.In.ZXKC));
        item->SetZXFJKC(Money(c.In.ZXFJKC));
        item->SetQTKC(Money(c.In.QTKC));
        item->SetYKJSE(Money(c.In.YKJSE));
        // A failed ASSERT leaves the whole test, so later cases are not run; the item's message is
        // printed to show why the calculation stopped.
        ASSERT_EQ(item->CalcTax(), 0) << item->GetLastError()->GetErrorMsg();
        // Nothing sets this total in the test: the wage item adds it up itself from the three
        // deductions.
        EXPECT_EQ(item->GetKCXMHJ(), Money(c.In.ZXKC) + Money(c.In.ZXFJKC) + Money(c.In.QTKC));
        ExpectResult(*item, c.Result);
        // Equal to the tax because no case here sets a reduction.
        EXPECT_EQ(item->GetYINGKJSE(), Money(c.Result.YNSE));
    }
}

// December, entered before the year: 60000 of basic deduction; the cumulative taxable income is
// the income less 60000. At each bound and one cent above, the tax is continuous: the higher
// rate's quick deduction makes up for the bracket below.
TEST_F(CalcFormulaTest, EveryBoundOfTheAnnualTable) {
    // Because the tax is continuous, YNSE alone cannot show a wrong bracket: 36000.01 at 3 % also
    // rounds to 1080. SL and SSKCS are what tell the two sides of a bound apart.
    struct Case {
        const char* YNSSDE;
        const char* SL;
        const char* SSKCS;
        const char* YNSE;  // round2(YNSSDE x SL / 100) - SSKCS
    };
    const Case cases[] = {
        {"0.01", "3", "0", "0"},  // 0.0003 rounds to 0
        {"36000", "3", "0", "1080"},
        {"36000.01", "10", "2520", "1080"},  // 3600.001 -> 3600.00 - 2520
        {"144000", "10", "2520", "11880"},
        {"144000.01", "20", "16920", "11880"},  // 28800.002 -> 28800.00 - 16920
        {"300000", "20", "16920", "43080"},
        {"300000.01", "25", "31920", "43080"},  // 75000.0025 -> 75000.00 - 31920
        {"420000", "25", "31920", "73080"},
        {"420000.01", "30", "52920", "73080"},  // 126000.003 -> 126000.00 - 52920
        {"660000", "30", "52920", "145080"},
        {"660000.01", "35", "85920", "145080"},  // 231000.0035 -> 231000.00 - 85920
        {"960000", "35", "85920", "250080"},
        {"960000.01", "45", "181920", "250080"},  // 432000.0045 -> 432000.00 - 181920
        {"1000000", "45", "181920", "268080"},
        {"100000.57", "10", "2520", "7480.06"},  // 10000.057 -> 10000.06 - 2520
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.YNSSDE);
        auto item = NewInMonth<TYKYJCalcItemWage>("201912");
        item->SetNsrItem(Env.AddPerson({.NSRID = c.YNSSDE}));
        // Adding the year's deduction back makes the taxable amount come out at exactly the bound:
        // 96000 - 60000 = 36000.
        item->SetSRE(Money(c.YNSSDE) + Money("60000"));
        ASSERT_EQ(item->CalcTax(), 0) << item->GetLastError()->GetErrorMsg();
        ExpectResult(*item, {"60000", c.YNSSDE, c.SL, c.SSKCS, c.YNSE, c.YNSE});
    }
}

// --- labour, manuscript and franchise: one payment each, FY as the income row computes it
// (800 up to an income of 4000, else 20 % of the income rounded to the cent).

struct TPaymentCase {
    const char* Name;
    // A factory rather than an item, so the table can mix classes and each case still calculates
    // on a fresh object.
    std::function<rtl::Ref<IYKYJCalcItem>()> Make;
    const char* SRE;
    // The fee is an input: CalcTax takes it as given and does not derive it from SRE.
    const char* FY;
    // Exempt income. For manuscripts the caller supplies the 30 % here, as 30 % of income less
    // fee: (4000 - 800) x 30 % = 960. The item itself applies no 70 % factor, as the manuscript
    // case without exempt income shows.
    const char* MSSR;
    TResult Result;
};

// The three kinds share one calculation, SRE - FY - MSSR, and differ in the rate: labour climbs
// through the brackets, while manuscripts and franchise fees stay at 20 % however large the
// payment.
TEST_F(CalcFormulaTest, PaymentsAtTheirFeeAndBracketBounds) {
    const auto labour = [] { return NewInMonth<TYKYJCalcItemLabor>("201905"); };
    const auto manuscript = [] { return NewInMonth<TYKYJCalcItemRoyalty>("201905"); };
    const auto franchise = [] { return NewInMonth<TYKYJCalcItemFranchise>("201905"); };
    // Two cents above a labour bound show the rounding, where one cent would not: 20000.01 at 30 %
    // is 6000.003 and rounds back to 6000.00, while 20000.02 gives 6000.006 and rounds up to
    // 6000.01.
    const TPaymentCase cases[] = {
        {"labour: 800 less the fee of 800 is nothing",
         labour,
         "800",
         "800",
         "0",
         {"0", "0", "20", "0", "0", "0"}},
        {"labour: 4000 less 800 = 3200 at 20 %",
         labour,
         "4000",
         "800",
         "0",
         {"0", "3200", "20", "0", "640", "640"}},
        {"labour: 4000.01 less 20 % (800.002 -> 800.00) = 3200.01; 640.002 -> 640.00",
         labour,
         "4000.01",
         "800",
         "0",
         {"0", "3200.01", "20", "0", "640", "640"}},
        {"labour: 25000 less 5000 = 20000, the top of the 20 % bracket",
         labour,
         "25000",
         "5000",
         "0",
         {"0", "20000", "20", "0", "4000", "4000"}},
        {"labour: 20000.02 at 30 % less 2000: 6000.006 -> 6000.01 - 2000",
         labour,
         "25000.02",
         "5000",
         "0",
         {"0", "20000.02", "30", "2000", "4000.01", "4000.01"}},
        {"labour: 62500 less 12500 = 50000, the top of the 30 % bracket",
         labour,
         "62500",
         "12500",
         "0",
         {"0", "50000", "30", "2000", "13000", "13000"}},
        {"labour: 50000.02 at 40 % less 7000: 20000.008 -> 20000.01 - 7000",
         labour,
         "62500.02",
         "12500",
         "0",
         {"0", "50000.02", "40", "7000", "13000.01", "13000.01"}},
        {"labour: tax-exempt income comes off the taxable amount",
         labour,
         "10000",
         "2000",
         "1000",
         {"0", "7000", "20", "0", "1400", "1400"}},
        {"manuscript: 4000 - 800 = 3200, 70 % of it = 2240 at 20 %",
         manuscript,
         "4000",
         "800",
         "960",
         {"0", "2240", "20", "0", "448", "448"}},
        {"manuscript: 10000 - 2000 = 8000, 70 % = 5600 at 20 %",
         manuscript,
         "10000",
         "2000",
         "2400",
         {"0", "5600", "20", "0", "1120", "1120"}},
        {"manuscript: 4000.01 - 800 = 3200.01, 30 % exempt 960.00; 448.002 -> 448.00",
         manuscript,
         "4000.01",
         "800",
         "960",
         {"0", "2240.01", "20", "0", "448", "448"}},
        {"manuscript: a taxable 1000.00 at 20 % is 200.00",
         manuscript,
         "1000",
         "0",
         "0",
         {"0", "1000", "20", "0", "200", "200"}},
        {"franchise: 4000 - 800 = 3200 at 20 %",
         franchise,
         "4000",
         "800",
         "0",
         {"0", "3200", "20", "0", "640", "640"}},
        {"franchise: no higher bracket, 50000 - 10000 = 40000 at 20 %",
         franchise,
         "50000",
         "10000",
         "0",
         {"0", "40000", "20", "0", "8000", "8000"}},
        {"franchise: 4000.01, fee 800.00; 640.002 -> 640.00",
         franchise,
         "4000.01",
         "800",
         "0",
         {"0", "3200.01", "20", "0", "640", "640"}},
    };
    for (const TPaymentCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto item = c.Make();
        item->SetSRE(Money(c.SRE));
        item->SetFY(Money(c.FY));
        item->SetMSSR(Money(c.MSSR));
        item->SetJCFY(Money("123"));  // not the payment's: set to 0
        ASSERT_EQ(item->CalcTax(), 0) << item->GetLastError()->GetErrorMsg();
        ExpectResult(*item, c.Result);
    }
}

// --- the annual one-off bonus: the rate and quick deduction of the monthly table for one
// twelfth, applied to the whole bonus.

TEST_F(CalcFormulaTest, AnnualBonusAtTheCliffsOfTheMonthlyTable) {
    // The quick deduction is taken once from the whole bonus although the bracket comes from a
    // twelfth of it, so the tax jumps at each bound: one cent more than 36000 raises it from 1080
    // to 3390.
    struct Case {
        const char* SRE;
        const char* SL;
        const char* SSKCS;
        const char* YNSE;
    };
    // The twelfth must not be rounded to cents before the lookup: 36000.01 / 12 is 3000.0008,
    // which belongs to the 10 % bracket, but 3000.00 would still fall under 3 %.
    const Case cases[] = {
        {"36000", "3", "0", "1080"},             // 3000 a month
        {"36000.01", "10", "210", "3390"},       // 3600.001 -> 3600.00 - 210
        {"144000", "10", "210", "14190"},        // 12000 a month
        {"144000.01", "20", "1410", "27390"},    // 28800.002 -> 28800.00 - 1410
        {"300000", "20", "1410", "58590"},       // 25000 a month
        {"300000.01", "25", "2660", "72340"},    // 75000.0025 -> 75000.00 - 2660
        {"420000", "25", "2660", "102340"},      // 35000 a month
        {"420000.01", "30", "4410", "121590"},   // 126000.003 -> 126000.00 - 4410
        {"660000", "30", "4410", "193590"},      // 55000 a month
        {"660000.01", "35", "7160", "223840"},   // 231000.0035 -> 231000.00 - 7160
        {"960000", "35", "7160", "328840"},      // 80000 a month
        {"960000.01", "45", "15160", "416840"},  // 432000.0045 -> 432000.00 - 15160
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.SRE);
        // With no wage figures set there is no shortfall to deduct, so the whole bonus is taxable
        // and JCFY is 0.
        auto item = NewInMonth<TYKYJCalcItemQNJ>("201905");
        item->SetSRE(Money(c.SRE));
        ASSERT_EQ(item->CalcTax(), 0) << item->GetLastError()->GetErrorMsg();
        ExpectResult(*item, {"0", c.SRE, c.SL, c.SSKCS, c.YNSE, c.YNSE});
    }
}

TEST_F(CalcFormulaTest, AnnualBonusTakesTheWagesShortfallAndKeepsItsDeductionTotal) {
    // The month's wage of 3000 falls 2000 short of the basic deduction of 5000; the loaded
    // other deductions are 1000 though the parts add up to 300.
    auto item = NewInMonth<TYKYJCalcItemQNJ>("201905");
    item->SetSRE(Money("39000"));
    item->SetDYGZ(Money("3000"));
    item->SetDYGZJCFY(Money("5000"));
    // The shortfall, 5000 - 3000, is handed in ready-made. It is what the result reports as JCFY,
    // not the full 5000.
    item->SetYGZXJSDYJCFYECE(Money("2000"));
    // Set on purpose to differ from the parts: the bonus deducts this loaded total, so using QTKC
    // instead would give a taxable 36700.
    item->SetKCXMHJ(Money("1000"));
    item->SetQTKC(Money("300"));
    item->SetYKJSE(Money("80"));
    ASSERT_EQ(item->CalcTax(), 0) << item->GetLastError()->GetErrorMsg();
    // 39000 - 2000 - 1000 = 36000: 3000 a month, 3 %.
    ExpectResult(*item, {"2000", "36000", "3", "0", "1080", "1000"});
    // The wage and annuity items overwrite this total with the sum of the parts; the bonus item
    // must leave it alone.
    EXPECT_EQ(item->GetKCXMHJ(), Money("1000"));
}

// --- annuity received: the prepared taxable total spread over FTYFS months; each month taxed
// by the monthly table, the quick deduction taken once a month.

TEST_F(CalcFormulaTest, AnnuitySpreadOverMonths) {
    struct Case {
        const char* Name;
        const char* Total;
        // 0 is a valid input: it must lead to no tax at the lowest rate, not to a division by
        // zero.
        uint32_t Months;
        const char* SL;
        const char* SSKCS;
        const char* YNSE;
    };
    // Rounding belongs after the multiplication by the months. For 10000 over 3, one month's tax
    // is 123.33333 and three make 369.99999, so 370.00; rounding each month to 123.33 first would
    // give 369.99.
    const Case cases[] = {
        {"36000 over 12: 3000 a month at 3 %, 90 x 12", "36000", 12, "3", "0", "1080"},
        {"60000 over 12: 5000 a month, (500 - 210) x 12", "60000", 12, "10", "210", "3480"},
        {"10000 over 3: 3333.3333 a month, (333.33333 - 210) x 3 = 369.99999 -> 370.00", "10000", 3,
         "10", "210", "370"},
        {"received in one month: 2000 at 3 %", "2000", 1, "3", "0", "60"},
        {"no months: nothing a month, no tax", "36000", 0, "3", "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto item = NewInMonth<TYKYJCalcItemNJLQ>("201905");
        item->SetSRE(Money("99999"));  // the run has prepared YNSSDE; SRE is not used
        // An input here, where the other items calculate it; CalcTax leaves it unchanged.
        item->SetYNSSDE(Money(c.Total));
        item->SetFTYFS(c.Months);
        // The two deductions only feed the total KCXMHJ, 10 + 5 = 15. They are not taken off the
        // taxable amount, which is already prepared.
        item->SetZXKC(Money("10"));
        item->SetQTKC(Money("5"));
        ASSERT_EQ(item->CalcTax(), 0) << item->GetLastError()->GetErrorMsg();
        ExpectResult(*item, {"0", c.Total, c.SL, c.SSKCS, c.YNSE, c.YNSE});
        EXPECT_EQ(item->GetKCXMHJ(), Money("15"));
    }
}

// --- reductions and what is left to withhold

TEST_F(CalcFormulaTest, AReductionUpToTheTaxPassesAndOneCentMoreFails) {
    // A manuscript taxable 1000.00 owes 200.00.
    auto person =
        Env.AddPerson({.NSRID = "P1", .XM = "张三", .ZZLX = "201", .ZZHM = "110101199001011234"});
    // Two subtractions are checked in turn: YNSE - JMSE gives YINGKJSE, and that less YKJSE gives
    // YBTSE. Only the first can refuse the item; too much already withheld merely leaves 0.
    struct Case {
        const char* JMSE;
        const char* YKJSE;
        int32_t Answer;
        // Goes negative when the reduction is refused: 200 - 200.01 = -0.01 is still stored in the
        // item although CalcTax answers -1.
        const char* YINGKJSE;
        const char* YBTSE;
    };
    const Case cases[] = {
        {"0", "0", 0, "200", "200"},
        {"50", "0", 0, "150", "150"},
        {"50", "100", 0, "150", "50"},
        {"50", "150.01", 0, "150", "0"},  // withheld more than due: nothing, never below 0
        {"200", "0", 0, "0", "0"},        // equal to the tax
        {"200.01", "0", -1, "-0.01", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.JMSE);
        auto item = NewInMonth<TYKYJCalcItemRoyalty>("201905");
        item->SetNsrItem(person);
        item->SetSRE(Money("1000"));
        item->SetJMSE(Money(c.JMSE));
        item->SetYKJSE(Money(c.YKJSE));
        // EXPECT, not ASSERT, because the amounts must be checked for the refused case too.
        EXPECT_EQ(item->CalcTax(), c.Answer);
        EXPECT_EQ(item->GetYNSE(), Money("200"));
        EXPECT_EQ(item->GetYINGKJSE(), Money(c.YINGKJSE));
        EXPECT_EQ(item->GetYBTSE(), Money(c.YBTSE));
        if (c.Answer != 0) {
            // Code 1 marks a reason worded for the user; it names the person, the document and the
            // income item so that the row can be found.
            EXPECT_EQ(item->GetLastError()->GetErrorCode(), 1);
            EXPECT_EQ(item->GetLastError()->GetErrorMsg(),
                      "姓名【张三】证照类型【居民身份证】证照号码【110101199001011234】"
                      "所得项目【稿酬所得】应纳税额不能小于减免税额。");
        }
    }
}

TEST_F(CalcFormulaTest, TheReductionMessageNamesTheWageGroup) {
    auto item = NewInMonth<TYKYJCalcItemWage>("201901");
    // No ZZLX is given, yet the message below shows the same document type as for "201" in the
    // test before.
    item->SetNsrItem(Env.AddPerson({.NSRID = "P1", .XM = "李四", .ZZHM = "X1"}));
    item->SetSRE(Money("10000"));  // 5000 taxable, 150 tax
    item->SetJMSE(Money("150.01"));
    EXPECT_EQ(item->CalcTax(), -1);
    EXPECT_EQ(item->GetLastError()->GetErrorMsg(),
              "姓名【李四】证照类型【居民身份证】证照号码【X1】所得项目【工资薪金所得】"
              "应纳税额不能小于减免税额。");
}

// February after a January of 10000 with a reduction of 15: the year's tax fell to 0 below the
// year's reduction. Only a month that carries a reduction of its own is refused.
TEST_F(CalcFormulaTest, AnEarlierReductionAboveTheYearsTaxRefusesOnlyAMonthWithItsOwn) {
    // The cumulative income stays at 10000 while the deduction grows to 2 x 5000, so the taxable
    // amount and the tax are 0 against a reduction of 15. The 135 already withheld is January's
    // 150 less that 15.
    const struct {
        const char* Name;
        // Not given and "0" are different: without a month's figure the item falls back to
        // refusing, while an explicit 0 lets it pass.
        const char* MonthJMSE;  // nullptr: not given
        int32_t Answer;
    } cases[] = {{"not given", nullptr, -1}, {"none of its own", "0", 0}, {"its own", "5", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto item = NewInMonth<TYKYJCalcItemWage>("201902");
        item->SetNsrItem(Env.AddPerson({.NSRID = "P1", .XM = "李四", .ZZHM = "X1"}));
        item->SetSRE(Money("10000"));
        item->SetJMSE(Money("15"));
        item->SetYKJSE(Money("135"));
        // The setter is reached through the wage class, not the interface. A cast of a reference
        // throws std::bad_cast if the item were of another class.
        if (c.MonthJMSE)
            dynamic_cast<TYKYJCalcItemWage&>(*item).SetMonthJMSE(Money(c.MonthJMSE));
        EXPECT_EQ(item->CalcTax(), c.Answer);
        EXPECT_EQ(item->GetYNSE(), Money("0"));
        EXPECT_EQ(item->GetYBTSE(), Money("0"));
        // Checked only when the item passes: 0 - 15 is then held at 0, whereas a refused item may
        // carry a negative amount, as in the test of the one-cent excess.
        if (c.Answer == 0) EXPECT_EQ(item->GetYINGKJSE(), Money("0")) << "never below 0";
    }
}

// --- refused input, refused lookups and failures

TEST_F(CalcFormulaTest, InputOutsideItsBoundsIsRefusedBeforeAnyStep) {
    // No person is attached in these cases, so the messages name only the field, unlike the
    // message about the reduction.
    struct Case {
        const char* Name;
        std::function<rtl::Ref<IYKYJCalcItem>()> Make;
        const char* SRE;
        const char* MSSR;
        const char* Message;
    };
    const auto wage = [] { return NewInMonth<TYKYJCalcItemWage>("201901"); };
    const auto bonus = [] { return NewInMonth<TYKYJCalcItemQNJ>("201901"); };
    const auto annuity = [] { return NewInMonth<TYKYJCalcItemNJLQ>("201901"); };
    const Case cases[] = {
        {"negative income", wage, "-0.01", "0", "【收入额】不能小于0。"},
        {"exempt above income", wage, "100", "100.01", "【免税收入】不能大于收入额。"},
        {"bonus, negative income", bonus, "-1", "0", "【收入额】不能小于0。"},
        {"annuity, exempt above income", annuity, "0", "0.01", "【免税收入】不能大于收入额。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto item = c.Make();
        item->SetSRE(Money(c.SRE));
        item->SetMSSR(Money(c.MSSR));
        // A marker value: finding 7 again after the refusal shows that CalcTax stopped before
        // writing the taxable amount.
        item->SetYNSSDE(Money("7"));
        EXPECT_EQ(item->CalcTax(), -1);
        EXPECT_EQ(item->GetLastError()->GetErrorCode(), 1);
        EXPECT_EQ(item->GetLastError()->GetErrorMsg(), c.Message);
        EXPECT_EQ(item->GetYNSSDE(), Money("7"));
    }
    // Equal exempt income is allowed.
    auto item = wage();
    // The bound is inclusive: only exempt income greater than the income is refused.
    item->SetSRE(Money("100"));
    item->SetMSSR(Money("100"));
    EXPECT_EQ(item->CalcTax(), 0);
}

// When a lookup refuses, CalcTax answers -1 but leaves the item's own message empty. A caller that
// wants to show a reason must also ask the dictionary's error information.
TEST_F(CalcFormulaTest, ARefusedLookupLeavesTheReasonWithTheDictionary) {
    struct Case {
        const char* Name;
        std::function<rtl::Ref<IYKYJCalcItem>()> Make;
        // Empty means that the wording is not pinned; the test then only requires that the
        // dictionary gives some text.
        const char* DictionaryMessage;
    };
    const Case cases[] = {
        {"wage month before the annual table", [] { return NewInMonth<TYKYJCalcItemWage>("201709"); },
         "所得月份低于【201710】时不适用年度税率表。"},
        {"wage month that is no month", [] { return NewInMonth<TYKYJCalcItemWage>("2019"); },
         "2019不是有效的所得月份。"},
        {"labour month without a formula bracket", [] { return NewInMonth<TYKYJCalcItemLabor>("201805"); },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto item = c.Make();
        item->SetSRE(Money("10000"));
        EXPECT_EQ(item->CalcTax(), -1);
        EXPECT_EQ(item->GetLastError()->GetErrorMsg(), "");
        auto dictError = Env.FormulaDict()->GetErrorInfo();
        EXPECT_NE(dictError->GetErrorMsg(), "");
        if (*c.DictionaryMessage) {
            EXPECT_EQ(dictError->GetErrorMsg(), c.DictionaryMessage);
        }
    }
}

TEST_F(CalcFormulaTest, WithoutTheFormulaDictionaryEachStepFailsInItsOwnWay) {
    // Makes the formula dictionary unavailable for the rest of this test; it has to come before
    // the items calculate.
    Env.SetWithoutFormulas(true);
    struct Case {
        const char* Name;
        std::function<rtl::Ref<IYKYJCalcItem>()> Make;
        // Three outcomes occur: 0 with no text, 1 with a text for the user, and 1000001 with the
        // tag of the method in front of the text.
        int32_t Code;
        const char* Message;
        const char* Trace;
    };
    const Case cases[] = {
        // The basic deduction traces its own line and leaves the error information as it was
        // created (code 0, no text).
        {"wage", [] { return NewInMonth<TYKYJCalcItemWage>("201905"); }, 0, "",
         "TYKYJCalcItemWage.CalcJCFY 计算累计减除费用时调用计税公式字典获取单月减除费用异常。"},
        {"labour", [] { return NewInMonth<TYKYJCalcItemLabor>("201905"); }, 1000001,
         "[TYKYJCalcItemBase.CalcTax]创建编码字典访问接口失败！", "[TYKYJCalcItemBase.CalcTax]"},
        {"annual bonus", [] { return NewInMonth<TYKYJCalcItemQNJ>("201905"); }, 1000001,
         "[TYKYJCalcItemQNJ.CalcTax]创建编码字典访问接口失败！", "[TYKYJCalcItemQNJ.CalcTax]"},
        {"annuity", [] { return NewInMonth<TYKYJCalcItemNJLQ>("201905"); }, 1, "计算年金领取税款异常。",
         "TYKYJCalcItemNJLQ.CalcTax"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto item = c.Make();
        item->SetSRE(Money("10000"));
        // Each item gets every input, whether it reads it or not. The annuity works from YNSSDE
        // and FTYFS, the others start from SRE.
        item->SetYNSSDE(Money("10000"));
        item->SetFTYFS(1);
        EXPECT_EQ(item->CalcTax(), -1);
        EXPECT_EQ(item->GetLastError()->GetErrorCode(), c.Code);
        EXPECT_EQ(item->GetLastError()->GetErrorMsg(), c.Message);
        // The log has to be checked as well: for the wage item the error information stays blank,
        // so this line is the only trace of the cause.
        EXPECT_TRUE(Env.Logged(c.Trace));
    }
    // Manuscripts ask no dictionary for their rate.
    auto item = NewInMonth<TYKYJCalcItemRoyalty>("201905");
    // The fixed 20 % needs no lookup, so the usual 200 comes out even with the dictionary
    // unavailable.
    item->SetSRE(Money("1000"));
    EXPECT_EQ(item->CalcTax(), 0);
    EXPECT_EQ(item->GetYNSE(), Money("200"));
}

TEST_F(CalcFormulaTest, AnExceptionIsReportedWithItsTagAndKeepsTheAmountsSoFar) {
    auto item = NewInMonth<TYKYJCalcItemRoyalty>("201905");
    // The largest value the type can hold. It passes the input check, being neither negative nor
    // below the exempt income; subtracting a fee of -1 then adds to it and leaves the range.
    item->SetSRE(rtl::Currency::FromRaw(std::numeric_limits<int64_t>::max()));
    item->SetFY(Money("-1"));  // the taxable amount overflows
    // The deductions are totalled before the taxable amount is calculated, so this 3 must still be
    // found in KCXMHJ after the failure.
    item->SetZXKC(Money("3"));
    EXPECT_EQ(item->CalcTax(), -1);
    EXPECT_EQ(item->GetLastError()->GetErrorCode(), 1000001);
    // rfind with position 0 tests for a prefix: the tag is fixed, while the exception's own text
    // after it is left open.
    EXPECT_EQ(item->GetLastError()->GetErrorMsg().rfind("[TYKYJCalcItemBase.CalcTax]", 0), 0u);
    EXPECT_EQ(item->GetKCXMHJ(), Money("3"));
    EXPECT_TRUE(Env.Logged("[TYKYJCalcItemBase.CalcTax]"));
}

}  // namespace
}  // namespace withholdcore
