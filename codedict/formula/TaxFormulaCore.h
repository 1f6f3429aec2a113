#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codedict/formula/TaxFormulaConfig.h"
#include "codedict/formula/TaxRateTables.h"
#include "rtl/Currency.h"

namespace codedict {

// An error of the tax formula operations; Code 0 means none. Codes and texts are those the
// tax formula dictionary stores in its error info.
struct TFormulaError {
    int Code = 0;
    std::string Message;
};

// What the income-item dictionary says about an item, for the choice of the built-in table.
struct TItemClass {
    bool NonWage = false;             // IsNonWageItem of the item
    std::string RestrictedShareCode;  // the restricted-share transfer item ("0903" once loaded)
};

// Tax, rate and quick deduction of an amount. Rates here are fractions (3 % is 0.03, raw 300).
struct TSeSlSskcs {
    int Result = -1;  // 0 on success
    rtl::Currency Se;
    rtl::Currency Sl;
    rtl::Currency Sskcs;
    TFormulaError Error;
};

struct TAnnualRate {
    bool Ok = false;
    TTableRate Rate;  // percent and quick deduction
    TFormulaError Error;
};

struct TJCFY {
    bool Ok = false;
    rtl::Currency Total;  // cumulative basic deduction
    TFormulaError Error;
};

// The basic deduction of one month ("YYYYMM").
using TMonthlyDeduction = std::function<rtl::Currency(const std::string& month)>;

// 5000.00 for every month: the basic deduction of comprehensive income.
rtl::Currency StandardMonthlyDeduction(const std::string& month);

// The computations of the tax formula dictionary over its formula sets, free of the services
// around it: the caller resolves an empty month to the current income month, asks the
// income-item dictionary for TItemClass, and keeps the result caches. No operation raises.
class TTaxFormulaCore {
public:
    // Reads the plain XML text of "JSGSConfig.dat". A text with formula sets replaces the
    // current ones; a well-formed text without any keeps them. Returns the error (Code 0: read).
    TFormulaError LoadConfig(std::string_view xml);
    void SetFormulaSets(std::vector<TTaxType> sets) { FSets = std::move(sets); }
    const std::vector<TTaxType>& FormulaSets() const { return FSets; }

    // Tax, rate and quick deduction of `amount` for the item in the month. Wage items (and any
    // item that is neither non-wage nor the restricted-share item) from "201710" on use table B
    // by taxable amount; every other item its formula set, with user parameters "name,value/"
    // filling names of the bracket-selection and tax formulas. `kindCode` with "9" as second
    // character reads the rate as a floating-point number, otherwise as a fixed-point one.
    // On failure Result is -1 with the error, and the outputs keep what was computed so far.
    TSeSlSskcs GetSeSlSskcs(std::string_view item, rtl::Currency amount, std::string_view month,
                            std::string_view kindCode, std::string_view userParams,
                            const TItemClass& itemClass) const;
    // One output of GetSeSlSskcs each, whatever its status.
    rtl::Currency GetSe(std::string_view item, rtl::Currency amount, std::string_view month,
                        std::string_view kindCode, std::string_view userParams,
                        const TItemClass& itemClass) const;
    rtl::Currency GetSl(std::string_view item, rtl::Currency amount, std::string_view month,
                        std::string_view kindCode, std::string_view userParams,
                        const TItemClass& itemClass) const;
    rtl::Currency GetSskcs(std::string_view item, rtl::Currency amount, std::string_view month,
                           std::string_view kindCode, std::string_view userParams,
                           const TItemClass& itemClass) const;

    // The rate percentages of the item's brackets valid in the month, with "00" first, sorted
    // as texts, each line ended by CR LF; empty for an unknown item or one without brackets.
    std::string GetSlList(std::string_view item, std::string_view month) const;

    // The rate (fraction, at most 1.0) of the first bracket of the item valid in the month that
    // names one; 1.0 without such a bracket, 0 for an empty item.
    rtl::Currency GetDefaultSl(std::string_view item, std::string_view month) const;

    // The monthly tables (percent and quick deduction), see TaxRateTables.h.
    static TTableRate GetRateByTable(int kind, std::string_view month, double value);
    static TTableRate GetRateByAfterTaxAmount(int variant, rtl::Currency amount);
    static bool IsAnnualTableMonth(std::string_view month);
    // The annual table; refused for months before "201710".
    static TAnnualRate GetAnnualRate(int kind, std::string_view month, double value);

    // The basic deduction summed from the later of January and the entry month `rzrq` up to the
    // earlier of `month` and the leave month `lzrq` ("YYYYMMDD" dates, empty when absent).
    static TJCFY GetJCFY(std::string_view month, std::string_view rzrq, std::string_view lzrq,
                         const TMonthlyDeduction& monthly = StandardMonthlyDeduction);

private:
    const TTaxType* FindSet(std::string_view item) const;
    void FormulaPath(std::string_view item, rtl::Currency amount, std::string_view month,
                     std::string_view kindCode, std::string_view userParams, TSeSlSskcs& out) const;

    std::vector<TTaxType> FSets;
};

}  // namespace codedict
