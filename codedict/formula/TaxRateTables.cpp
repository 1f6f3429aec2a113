#include "codedict/formula/TaxRateTables.h"

#include <array>
#include <cstdint>

namespace codedict {

namespace {

// One row of a seven-row table: its upper bounds per kind; the lower bound is the upper bound
// of the row before (or kLowest), and the last row reaches kHighest.
struct TRateRow {
    int Rate;  // percent
    int Quick;
    double UpperByTax;
    double UpperByAfterTax;
    double UpperByTaxable;
};

using TRateTable = std::array<TRateRow, 7>;

constexpr double kLowest = -0.000000001;
constexpr double kHighest = 10000000000000.0;

// Before "201710".
constexpr TRateTable kMonthlyTableA = {{
    {3, 0, 45, 1455, 1500},
    {10, 105, 345, 4155, 4500},
    {20, 555, 1245, 7755, 9000},
    {25, 1005, 7745, 27255, 35000},
    {30, 2755, 13745, 41255, 55000},
    {35, 5505, 22495, 57505, 80000},
    {45, 13505, kHighest, kHighest, kHighest},
}};

// From "201710".
constexpr TRateTable kMonthlyTableB = {{
    {3, 0, 90, 2910, 3000},
    {10, 210, 990, 11010, 12000},
    {20, 1410, 3590, 21410, 25000},
    {25, 2660, 6090, 28910, 35000},
    {30, 4410, 12090, 42910, 55000},
    {35, 7160, 20840, 59160, 80000},
    {45, 15160, kHighest, kHighest, kHighest},
}};

constexpr TRateTable kAnnualTable = {{
    {3, 0, 1080, 34920, 36000},
    {10, 2520, 11880, 132120, 144000},
    {20, 16920, 43080, 256920, 300000},
    {25, 31920, 73080, 346920, 420000},
    {30, 52920, 145080, 514920, 660000},
    {35, 85920, 250080, 709920, 960000},
    {45, 181920, kHighest, kHighest, kHighest},
}};

double UpperBound(const TRateRow& row, int kind) {
    switch (kind) {
        case kByTax:
            return row.UpperByTax;
        case kByAfterTax:
            return row.UpperByAfterTax;
        default:
            return row.UpperByTaxable;
    }
}

TTableRate Lookup(const TRateTable& table, int kind, double value) {
    if (value <= 0) value = 1;
    if (kind != kByTax && kind != kByAfterTax && kind != kByTaxable) return {};
    double lower = kLowest;
    for (const TRateRow& row : table) {
        double upper = UpperBound(row, kind);
        if (lower < value && value <= upper) {
            return {rtl::Currency::FromInt(row.Rate), rtl::Currency::FromInt(row.Quick)};
        }
        lower = upper;
    }
    return {};
}

// One row of the after-tax table: amounts compared as fixed-point values.
struct TAfterTaxRow {
    int64_t AboveRaw;
    int64_t UpToRaw;
    int Rate1, Quick1;  // variant 1
    int Rate2, Quick2;  // every other variant
};

// Between the after-tax amounts of 12 times a bound of table A taxed at the lower rate and just
// above it taxed at the higher rate, variant 1 keeps the higher rate and variant 2 the lower.
constexpr std::array<TAfterTaxRow, 13> kAfterTaxTable = {{
    {0, 163050100, 3, 0, 3, 0},
    {163050100, 174600000, 10, 105, 3, 0},
    {174600000, 437550100, 10, 105, 10, 105},
    {437550100, 487050000, 20, 555, 10, 105},
    {487050000, 820050100, 20, 555, 20, 555},
    {820050100, 869550000, 25, 1005, 20, 555},
    {869550000, 2967550100, 25, 1005, 25, 1005},
    {2967550100, 3160050000, 30, 2755, 25, 1005},
    {3160050000, 4345050100, 30, 2755, 30, 2755},
    {4345050100, 4647550000, 35, 5505, 30, 2755},
    {4647550000, 5415050100, 35, 5505, 35, 5505},
    {5415050100, 6295050000, 45, 13505, 35, 5505},
    {6295050000, 99999999999999999, 45, 13505, 45, 13505},
}};

}  // namespace

bool IsAnnualTableMonth(std::string_view month) { return month >= kAnnualTableMonth; }

TTableRate GetRateByTable(int kind, std::string_view month, double value) {
    return Lookup(IsAnnualTableMonth(month) ? kMonthlyTableB : kMonthlyTableA, kind, value);
}

TTableRate GetAnnualTableRate(int kind, double value) { return Lookup(kAnnualTable, kind, value); }

TTableRate GetRateByAfterTaxAmount(int variant, rtl::Currency amount) {
    TTableRate result{rtl::Currency::FromInt(3), rtl::Currency()};
    for (const TAfterTaxRow& row : kAfterTaxTable) {
        if (row.AboveRaw < amount.Raw() && amount.Raw() <= row.UpToRaw) {
            bool first = variant == 1;
            result.Rate = rtl::Currency::FromInt(first ? row.Rate1 : row.Rate2);
            result.Quick = rtl::Currency::FromInt(first ? row.Quick1 : row.Quick2);
        }
    }
    return result;
}

}  // namespace codedict
