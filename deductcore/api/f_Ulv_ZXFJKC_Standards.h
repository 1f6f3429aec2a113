#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "rtl/Currency.h"

// The deduction standards by year: the one table the deduction records' amounts and the wage
// row's cumulative caps both read. Pure data, no services.
namespace deductcore {

// The monthly (or once) amounts of the year that begins a row of this table and runs until the
// next row's year.
struct TYearStandard {
    int32_t FromYear;
    rtl::Currency ChildMonthly;       // per child, at a share of 100
    rtl::Currency ElderOnlyChild;     // an only child's elderly support
    rtl::Currency ElderShareMax;      // a share of the elderly support at most
    rtl::Currency DegreeMonthly;      // degree education
    rtl::Currency QualificationOnce;  // a vocational qualification, once in its year
    rtl::Currency LoanMonthly;        // housing-loan interest, at a share of 100
    rtl::Currency IllnessOwnPart;     // what a patient bears in a year before any deduction
    rtl::Currency IllnessMax;         // a patient's deduction in a year at most
};

// A degree course deducts for at most this many months from its start.
inline constexpr int32_t DegreeMonthsMax = 48;

// A housing loan deducts for at most this many months of repayment, whatever its term.
inline constexpr int32_t LoanMonthsMax = 240;

// The months of repayment a loan of `term` months deducts (0 for no term).
constexpr int32_t LoanDeductMonths(int32_t term) {
    return term <= 0 ? 0 : std::min(term, LoanMonthsMax);
}

namespace standards_detail {
constexpr rtl::Currency Yuan(int64_t units) { return rtl::Currency::FromInt(units); }
// The children's and elderly-support standards rose from 2023.
inline constexpr std::array<TYearStandard, 2> Table = {{
    {2019, Yuan(1000), Yuan(2000), Yuan(1000), Yuan(400), Yuan(3600), Yuan(1000), Yuan(15000),
     Yuan(80000)},
    {2023, Yuan(2000), Yuan(3000), Yuan(1500), Yuan(400), Yuan(3600), Yuan(1000), Yuan(15000),
     Yuan(80000)},
}};
}  // namespace standards_detail

// The standard in force in the year (the first row for earlier years).
constexpr const TYearStandard& StandardOf(int32_t year) {
    const TYearStandard* found = &standards_detail::Table.front();
    for (const TYearStandard& s : standards_detail::Table)
        if (year >= s.FromYear) found = &s;
    return *found;
}

}  // namespace deductcore
