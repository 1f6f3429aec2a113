#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/Exceptions.h"

// Number texts of the formula evaluator: every operand and every intermediate result is a text,
// so these two conversions decide which digits survive each operation.
namespace codedict {

// An evaluation that cannot go on: a division by zero, an overflow, too many function arguments.
class EFormulaError : public rtl::Exception {
    using Exception::Exception;
};

// Converts a number text in the "C" convention: optional blanks around, an optional sign, digits
// with at most one "." (at least one digit), an optional exponent ("E" or "e", optional sign,
// digits). Anything else, an empty text and a value outside the extended range are failures.
bool TryTextToExtended(std::string_view text, long double& value);

// As TryTextToExtended.
// Throws rtl::EConvertError naming the text when it does not convert.
long double TextToExtended(std::string_view text);

// The value rounded to 15 significant digits, plain (0.1, 12, -3.5) from 0.0001 to below 1E15
// and 0, otherwise scientific (1.5E-6, 1E20).
// Throws codedict::EFormulaError for a value that is not finite.
std::string ExtendedToText(long double value);

// value * 10000 computed in extended precision and rounded half to even: the fixed-point form
// of amounts and rates. False when the result does not fit 64 bits.
bool TryScaleBy10000(long double value, int64_t& raw);

}  // namespace codedict
