#pragma once

#include <string>
#include <string_view>

namespace codedict {

// Evaluates a formula whose names have already been replaced by numbers: "+", "-", "*", "/",
// the comparisons ">", "<", ">=", "<=", "=", "<>" (giving "1" or "0"), "&" (and), ":" (a
// condition, ":" and a value give the value or "0"), parentheses and max(...).
// Every intermediate result is written as a 15-digit text before it is used again, so the
// digits of a chain such as 1/3*3 ("0.999999999999999") are part of the result.
// A text that is a number as a whole comes back unchanged. Malformed texts give whatever the
// reductions leave, and the evaluation always ends.
// Throws rtl::EConvertError for a text that does not convert, codedict::EFormulaError for a
// division by zero or an overflow.
std::string EvaluateFormula(std::string_view formula);

}  // namespace codedict
