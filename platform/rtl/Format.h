#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "rtl/CompactString.h"
#include "rtl/Currency.h"

namespace rtl {

// One argument of Format.
class FormatArg {
public:
    FormatArg(int v) : FValue(int64_t(v)) {}
    FormatArg(unsigned v) : FValue(int64_t(v)) {}
    FormatArg(long v) : FValue(int64_t(v)) {}
    FormatArg(long long v) : FValue(int64_t(v)) {}
    FormatArg(unsigned long v) : FValue(int64_t(v)) {}
    FormatArg(unsigned long long v) : FValue(int64_t(v)) {}
    FormatArg(double v) : FValue(v) {}
    FormatArg(long double v) : FValue(static_cast<double>(v)) {}
    FormatArg(Currency v) : FValue(v) {}
    FormatArg(const char* v) : FValue(std::string_view(v ? v : "")) {}
    FormatArg(std::string_view v) : FValue(v) {}
    FormatArg(const std::string& v) : FValue(std::string_view(v)) {}
    FormatArg(const TCompactString& v) : FValue(v.View()) {}

    using Value = std::variant<int64_t, double, Currency, std::string_view>;
    const Value& Get() const { return FValue; }

private:
    Value FValue;
};

// The class library's Format for the directives the system uses:
//   %s  text (a number is written as its text: FloatToStr for a float, a Currency without
//       trailing zeros); %.Ns keeps the first N characters
//   %d  integer (a Currency or float argument is an error)
//   %f  fixed with 2 decimals by default; %.Nf with N decimals; a Currency or an integer is
//       exact, a float is rounded as FloatToFixed does
//   %x  hexadecimal upper case; %.Nd / %Nd / %-Nd / %0Nd widths and zero padding
//   %q  text between single quotes, inner single quotes doubled (the doubling of SQLite's %q)
//   %%  a percent sign
// Width and precision may be given, widths count characters; "*" is not supported.
// Throws rtl::EConvertError ("Format '%s' invalid or incompatible with argument") for a
// directive without a matching argument, or of the wrong kind.
std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args);

// The general float text of the class library: at most 15 significant digits, no trailing zeros,
// plain notation for exponents from -4 to 14 (0.0001 <= |v| < 1E15 after rounding), otherwise
// "d.dddE[-]x" with an "E" exponent without "+" and without leading zeros (1E15, 1.5E-7, 1E-5).
// NaN and infinities give "NAN", "INF", "-INF".
std::string FloatToStr(double v);
std::string FloatToStr(long double v);

// Fixed text with `decimals` decimals, rounded half away from zero on the value's 15 significant
// digits (so 1.005 gives "1.01" although the double lies just below it).
std::string FloatToFixed(double v, int decimals);

}  // namespace rtl
