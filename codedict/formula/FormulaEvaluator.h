#pragma once

#include <string>
#include <string_view>

namespace codedict {

// Evaluates a formula whose names have already been replaced by numbers: "+", "-", "*", "/",
// the comparisons ">", "<", ">=", "<=", "=", "<>" (giving "1" or "0"), "&" (and), ":" (a
// condition, ":" and a value give the value or "0"), parentheses and max(...).
// Every intermediate result is written as a 15-digit text before it is used again, so the
// digits of a chain such as 1/3*3 ("0.999999999999999") are part of the result.
// A text that is a number as a whole comes back unchanged. A text that does not convert, a
// division by zero or an overflow raises (rtl::EConvertError, EFormulaError); malformed texts
// give whatever the reductions leave, and the evaluation always ends.
std::string EvaluateFormula(std::string_view formula);

}  // namespace codedict
