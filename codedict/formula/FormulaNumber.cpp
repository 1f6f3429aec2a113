#include "codedict/formula/FormulaNumber.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "rtl/Format.h"

namespace codedict {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the "C" pattern itself: from_chars alone would also take "inf", "nan" and hex forms.
bool IsPlainNumber(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == s.size();
}

}  // namespace

bool TryTextToExtended(std::string_view text, long double& value) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (!IsPlainNumber(text)) return false;
    if (text[0] == '+') text.remove_prefix(1);  // from_chars takes "-" only
    long double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

long double TextToExtended(std::string_view text) {
    long double v = 0;
    if (!TryTextToExtended(text, v)) {
        throw rtl::EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    }
    return v;
}

std::string ExtendedToText(long double value) {
    if (!std::isfinite(value)) throw EFormulaError("Floating point overflow");
    return rtl::FloatToStr(value);
}

bool TryScaleBy10000(long double value, int64_t& raw) {
    long double scaled = std::rint(value * 10000.0L);  // the default rounding: half to even
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr long double kLimit = 9223372036854775808.0L;
    if (!std::isfinite(scaled) || scaled >= kLimit || scaled <= -kLimit) return false;
    raw = static_cast<int64_t>(scaled);
    return true;
}

}  // namespace codedict
