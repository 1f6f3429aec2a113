#pragma once

#include <string>
#include <string_view>
#include <vector>

// The formula sets of the individual income tax as the configuration file "JSGSConfig.dat"
// holds them (its plain XML form), and the user parameter texts that fill names of formulas.
namespace codedict {

// One bracket of a formula set. Texts are cut to their widths when read.
struct TDesignFormula {
    std::string qsrq;        // first day of validity "YYYYMMDD"
    std::string zzrq;        // last day of validity
    std::string low;         // lower bound, exclusive
    std::string max;         // upper bound, inclusive, or "max" for none
    std::string jsgs;        // tax formula
    std::string jsgs_kce;    // deduction formula (kept only)
    std::string jsgs_sl;     // rate formula or rate as a fraction (0.03)
    std::string jsgs_sskcs;  // quick deduction formula or amount
    // Set when the text is not empty and is not a number.
    bool KceIsFormula = false;
    bool SlIsFormula = false;
    bool SskcsIsFormula = false;
};

// The formula set of one income item.
struct TTaxType {
    std::string id;
    std::string sdxm;     // income item name
    std::string sdxm_bm;  // income item code, the key of every lookup
    std::string sf_hs;
    std::string qzd;    // threshold, substituted for "qzd"
    std::string case_;  // bracket-selection formula (element "case")
    int count = 0;      // number of brackets
    std::vector<TDesignFormula> formulas;
};

// One user parameter: a name in formulas and the number text that replaces it.
struct TUserList {
    std::string name;
    std::string value;
};

// Result of reading the configuration text. Code 0: Sets holds the sets in file order (none
// when the document has no "individual_income_tax"); otherwise Code and Message tell why.
struct TJSGSConfigRead {
    int Code = 0;
    std::string Message;
    std::vector<TTaxType> Sets;
};

// The dictionary name that the errors of reading quote.
inline constexpr std::string_view kJSGSDictName = "计算公式";

// Reads the plain XML text of "JSGSConfig.dat": every "individual_income_tax" child of the
// document element is a set; its brackets come from "formulas_v2" elements (period from their
// attributes) or, when there are none, from "formulas" elements (valid at any time). Never
// raises: no document element gives 2000005, any other malformed text 1000001.
TJSGSConfigRead ParseJSGSConfig(std::string_view xml);

// Parses "name,value/name,value/": blanks are dropped, every pair ends with "/", names must be
// non-empty and values numbers. The pairs come back longest name first, so that a name is
// replaced before the shorter names it contains. Malformed text gives no pair at all.
std::vector<TUserList> ParseUserParams(std::string_view text);

}  // namespace codedict
