#pragma once

#include <string_view>

#include "rtl/Currency.h"

// The built-in rate tables of the individual income tax: two monthly tables, the annual table
// of comprehensive income and the after-tax table. Every bracket excludes its lower bound and
// includes its upper bound.
namespace codedict {

// The first month that the monthly table B and the annual table apply to.
inline constexpr std::string_view kAnnualTableMonth = "201710";

// A rate in percent (3 % is 3.0000, raw 30000) and a quick deduction.
struct TTableRate {
    rtl::Currency Rate;
    rtl::Currency Quick;
};

// Kinds of the table lookups: by tax amount, by after-tax amount, by taxable amount.
enum : int { kByTax = 1, kByAfterTax = 2, kByTaxable = 3 };

// True when the month text ("YYYYMM") is not below "201710" (plain text comparison).
bool IsAnnualTableMonth(std::string_view month);

// The monthly table of the month (table A before "201710", table B from then on), looked up by
// `kind` with the value in yuan; a value of 0 or below is taken as 1. An unknown kind, or a
// value above every bracket, gives 0 and 0.
TTableRate GetRateByTable(int kind, std::string_view month, double value);

// The annual table looked up like GetRateByTable (the month is not looked at here).
TTableRate GetAnnualTableRate(int kind, double value);

// The after-tax table: variant 1 takes the higher rate in the overlap of two monthly brackets,
// any other variant the lower one. An amount of 0 or below gives 3 % and 0.
TTableRate GetRateByAfterTaxAmount(int variant, rtl::Currency amount);

}  // namespace codedict
