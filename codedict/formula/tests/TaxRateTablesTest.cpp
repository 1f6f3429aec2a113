#include "codedict/formula/TaxRateTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace codedict {
namespace {

using rtl::Currency;

// A published table by taxable amount: the upper bounds of rows 1 to 6, rates and deductions.
struct TPublished {
    const char* Name;
    std::vector<double> TaxableUpper;
    std::vector<int> Rates;
    std::vector<int> Quick;
};

const TPublished kTableA{"A",
                         {1500, 4500, 9000, 35000, 55000, 80000},
                         {3, 10, 20, 25, 30, 35, 45},
                         {0, 105, 555, 1005, 2755, 5505, 13505}};
const TPublished kTableB{"B",
                         {3000, 12000, 25000, 35000, 55000, 80000},
                         {3, 10, 20, 25, 30, 35, 45},
                         {0, 210, 1410, 2660, 4410, 7160, 15160}};
const TPublished kAnnual{"annual",
                         {36000, 144000, 300000, 420000, 660000, 960000},
                         {3, 10, 20, 25, 30, 35, 45},
                         {0, 2520, 16920, 31920, 52920, 85920, 181920}};

// Looks a table up by kind: the monthly table of a month, or the annual table.
using TLookup = TTableRate (*)(int kind, double value);

TTableRate TableA(int kind, double value) { return GetRateByTable(kind, "201709", value); }
TTableRate TableB(int kind, double value) { return GetRateByTable(kind, "201710", value); }

void ExpectRow(const TTableRate& got, const TPublished& t, size_t row) {
    EXPECT_EQ(got.Rate, Currency::FromInt(t.Rates[row])) << "row " << row + 1;
    EXPECT_EQ(got.Quick, Currency::FromInt(t.Quick[row])) << "row " << row + 1;
}

// Every bracket boundary in all three kinds: the bound itself belongs to the row below it and
// one cent more to the row above. The tax and after-tax bounds follow from the taxable ones.
void CheckEveryBoundary(const TPublished& t, TLookup lookup) {
    SCOPED_TRACE(t.Name);
    for (size_t row = 0; row < t.TaxableUpper.size(); ++row) {
        double taxable = t.TaxableUpper[row];
        double tax = taxable * t.Rates[row] / 100 - t.Quick[row];
        double afterTax = taxable - tax;
        struct Kind {
            int Id;
            double Bound;
        } kinds[] = {{kByTaxable, taxable}, {kByTax, tax}, {kByAfterTax, afterTax}};
        for (const Kind& k : kinds) {
            SCOPED_TRACE("kind " + std::to_string(k.Id) + " bound " + std::to_string(k.Bound));
            ExpectRow(lookup(k.Id, k.Bound), t, row);
            ExpectRow(lookup(k.Id, k.Bound + 0.01), t, row + 1);
        }
    }
    for (int kind : {kByTax, kByAfterTax, kByTaxable}) {
        ExpectRow(lookup(kind, 0.01), t, 0);
        ExpectRow(lookup(kind, 0), t, 0);  // 0 and below are taken as 1
        ExpectRow(lookup(kind, -500), t, 0);
        ExpectRow(lookup(kind, 10000000000000.0), t, 6);
        EXPECT_EQ(lookup(kind, 10000000000000.5).Rate, Currency());  // above every bracket
    }
    EXPECT_EQ(lookup(4, 100).Rate, Currency());
    EXPECT_EQ(lookup(0, 100).Quick, Currency());
}

TEST(RateTables, MonthlyTableABoundaries) { CheckEveryBoundary(kTableA, TableA); }

TEST(RateTables, MonthlyTableBBoundaries) { CheckEveryBoundary(kTableB, TableB); }

TEST(RateTables, AnnualTableBoundaries) { CheckEveryBoundary(kAnnual, GetAnnualTableRate); }

TEST(RateTables, NamedCasesInBothScales) {
    // Percent scale: 10 % is 10.0000 (raw 100000).
    EXPECT_EQ(TableB(kByTaxable, 3000.00).Rate.Raw(), 30000);
    EXPECT_EQ(TableB(kByTaxable, 3000.00).Quick.Raw(), 0);
    EXPECT_EQ(TableB(kByTaxable, 3000.01).Rate.Raw(), 100000);
    EXPECT_EQ(TableB(kByTaxable, 3000.01).Quick.Raw(), 2100000);
    EXPECT_EQ(GetAnnualTableRate(kByAfterTax, 709920.00).Rate, Currency::FromInt(35));
    EXPECT_EQ(GetAnnualTableRate(kByAfterTax, 709920.00).Quick, Currency::FromInt(85920));
    EXPECT_EQ(GetAnnualTableRate(kByAfterTax, 709920.01).Rate, Currency::FromInt(45));
    EXPECT_EQ(GetAnnualTableRate(kByAfterTax, 709920.01).Quick, Currency::FromInt(181920));
    EXPECT_EQ(GetAnnualTableRate(kByTaxable, 960000.00).Rate, Currency::FromInt(35));
    EXPECT_EQ(GetAnnualTableRate(kByTaxable, 960000.01).Rate, Currency::FromInt(45));
}

TEST(RateTables, MonthDecidesTheMonthlyTable) {
    struct Case {
        const char* Month;
        int Rate;
        bool Annual;
    } cases[] = {
        {"201709", 10, false}, {"201710", 3, true},  {"202401", 3, true}, {"", 10, false},
        {"2017", 10, false},   {"20171", 10, false}, {"2018", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Month);
        EXPECT_EQ(IsAnnualTableMonth(c.Month), c.Annual);
        EXPECT_EQ(GetRateByTable(kByTaxable, c.Month, 3000).Rate, Currency::FromInt(c.Rate));
    }
}

TEST(RateTables, AfterTaxTableBoundariesOfBothVariants) {
    struct Row {
        const char* UpTo;
        int Rate1, Quick1, Rate2, Quick2;
    } rows[] = {
        {"16305.01", 3, 0, 3, 0},
        {"17460", 10, 105, 3, 0},
        {"43755.01", 10, 105, 10, 105},
        {"48705", 20, 555, 10, 105},
        {"82005.01", 20, 555, 20, 555},
        {"86955", 25, 1005, 20, 555},
        {"296755.01", 25, 1005, 25, 1005},
        {"316005", 30, 2755, 25, 1005},
        {"434505.01", 30, 2755, 30, 2755},
        {"464755", 35, 5505, 30, 2755},
        {"541505.01", 35, 5505, 35, 5505},
        {"629505", 45, 13505, 35, 5505},
        {"9999999999999.9999", 45, 13505, 45, 13505},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.UpTo);
        Currency bound = Currency::Parse(r.UpTo);
        for (int variant : {1, 2}) {
            TTableRate at = GetRateByAfterTaxAmount(variant, bound);
            EXPECT_EQ(at.Rate, Currency::FromInt(variant == 1 ? r.Rate1 : r.Rate2));
            EXPECT_EQ(at.Quick, Currency::FromInt(variant == 1 ? r.Quick1 : r.Quick2));
            if (i + 1 < std::size(rows)) {
                const Row& n = rows[i + 1];
                TTableRate above = GetRateByAfterTaxAmount(variant, bound + Currency::FromRaw(1));
                EXPECT_EQ(above.Rate, Currency::FromInt(variant == 1 ? n.Rate1 : n.Rate2));
                EXPECT_EQ(above.Quick, Currency::FromInt(variant == 1 ? n.Quick1 : n.Quick2));
            }
        }
    }
}

TEST(RateTables, AfterTaxTableNamedCases) {
    EXPECT_EQ(GetRateByAfterTaxAmount(1, Currency::FromInt(17000)).Rate, Currency::FromInt(10));
    EXPECT_EQ(GetRateByAfterTaxAmount(1, Currency::FromInt(17000)).Quick, Currency::FromInt(105));
    // Any variant other than 1 takes the lower rate.
    for (int variant : {2, 0, 7}) {
        EXPECT_EQ(GetRateByAfterTaxAmount(variant, Currency::FromInt(17000)).Rate,
                  Currency::FromInt(3));
        EXPECT_EQ(GetRateByAfterTaxAmount(variant, Currency::FromInt(17000)).Quick, Currency());
    }
    for (Currency amount : {Currency(), Currency::FromInt(-100)}) {
        EXPECT_EQ(GetRateByAfterTaxAmount(1, amount).Rate, Currency::FromInt(3));
        EXPECT_EQ(GetRateByAfterTaxAmount(1, amount).Quick, Currency());
    }
}

}  // namespace
}  // namespace codedict
