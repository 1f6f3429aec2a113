#include "rtl/Currency.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "rtl/Exceptions.h"
#include "rtl/Text.h"

namespace rtl {

namespace {

using Int128 = __int128;
using UInt128 = unsigned __int128;

constexpr int64_t kPow10[] = {1, 10, 100, 1000, 10000};
// Magnitude of the most negative raw value.
constexpr UInt128 kMaxNegative = UInt128(std::numeric_limits<int64_t>::max()) + 1;

int64_t CheckedRaw(Int128 v) {
    if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min())
        throw ERangeError("Currency value out of range");
    return static_cast<int64_t>(v);
}

int64_t UnitFor(int digits) {
    if (digits < 0 || digits > 4) throw ERangeError("Currency digits must be 0..4");
    return kPow10[4 - digits];
}

// num / den rounded as asked; every money rounding goes through here.
Int128 RoundedDiv(Int128 num, Int128 den, Currency::Rounding r) {
    if (den == 0) throw Exception("Division by zero");
    Int128 q = num / den;  // truncates toward zero
    Int128 rem = num % den;
    if (rem == 0 || r == Currency::Rounding::TowardZero) return q;
    UInt128 absRem = rem < 0 ? UInt128(-rem) : UInt128(rem);
    UInt128 absDen = den < 0 ? UInt128(-den) : UInt128(den);
    UInt128 twice = absRem * 2;
    bool up = twice > absDen ||
              (twice == absDen && (r == Currency::Rounding::HalfAwayFromZero || (q % 2) != 0));
    if (!up) return q;
    return ((num < 0) != (den < 0)) ? q - 1 : q + 1;
}

Currency FromMagnitude(bool negative, UInt128 magnitude) {
    if (magnitude > (negative ? kMaxNegative : kMaxNegative - 1))
        throw ERangeError("Currency value out of range");
    Int128 v = negative ? -Int128(magnitude) : Int128(magnitude);
    return Currency::FromRaw(static_cast<int64_t>(v));
}

// Reads money text after the caller removed separators and blanks; false for garbage or a value
// out of range. Digits beyond the fourth decimal round half away from zero.
bool ParseMoney(std::string_view s, Currency& out) {
    if (s.empty()) {
        out = Currency();
        return true;
    }
    size_t i = 0;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
    // The digits are those of the whole part then those of the fraction, read in place.
    const size_t wholeStart = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    const std::string_view whole = s.substr(wholeStart, i - wholeStart);
    std::string_view fraction;
    if (i < s.size() && s[i] == '.') {
        const size_t fractionStart = ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        fraction = s.substr(fractionStart, i - fractionStart);
    }
    const size_t count = whole.size() + fraction.size();
    if (count == 0) return false;
    auto digit = [&](size_t k) {
        return k < whole.size() ? whole[k] : fraction[k - whole.size()];
    };
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
        size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            // Beyond this any non-zero value is out of range or rounds to zero anyway.
            if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
            ++i;
        }
        if (i == start) return false;
        if (expNegative) exponent = -exponent;
    }
    if (i != s.size()) return false;

    size_t lead = 0;
    while (lead < count && digit(lead) == '0') ++lead;
    if (lead == count) {
        out = Currency();
        return true;
    }
    // The significant digits are digit(lead) ...; the value is 0.D1D2... * 10^point, and `keep`
    // digits lie at or above the fourth decimal.
    const long long significant = static_cast<long long>(count - lead);
    long long point = static_cast<long long>(whole.size()) - static_cast<long long>(lead) + exponent;
    long long keep = point + 4;
    if (keep > 19) return false;
    // At most 19 digits and the rounding step: below 10^19 + 1, which 64 bits hold.
    uint64_t magnitude = 0;
    for (long long k = 0; k < keep; ++k) {
        int d = k < significant ? digit(lead + static_cast<size_t>(k)) - '0' : 0;
        magnitude = magnitude * 10 + static_cast<uint64_t>(d);
    }
    if (keep >= 0 && keep < significant && digit(lead + static_cast<size_t>(keep)) >= '5')
        ++magnitude;
    if (magnitude > (negative ? kMaxNegative : kMaxNegative - 1)) return false;
    out = FromMagnitude(negative, magnitude);
    return true;
}

std::string StripMoneyText(std::string_view text) {
    static constexpr std::string_view kYuanSign = "\xEF\xBF\xA5";  // "￥"
    std::string s = ReplaceAll(text, kYuanSign, "");
    s = ReplaceAll(s, ",", "");
    return Trim(s);
}

// Whether StripMoneyText would leave the text as it is: the loads parse millions of amounts,
// nearly all plain.
bool PlainMoneyText(std::string_view text) {
    if (text.empty()) return true;
    if (TrimView(text).size() != text.size()) return false;
    // A loop rather than find_first_of, which searches the set for every byte.
    for (char c : text)
        if (c == ',' || c == '\xEF') return false;
    return true;
}

// "[-]digits[.digits]" with at most 14 whole digits and 4 decimals, the form stored amounts
// take, in one pass; false leaves every other text to ParseMoney.
bool ParseShortMoney(std::string_view s, Currency& out) {
    const bool negative = !s.empty() && s[0] == '-';
    size_t i = negative ? 1 : 0;
    const size_t wholeStart = i;
    uint64_t magnitude = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        magnitude = magnitude * 10 + static_cast<uint64_t>(s[i] - '0');
    const size_t wholeDigits = i - wholeStart;
    if (wholeDigits > 14) return false;
    size_t decimals = 0;
    if (i < s.size() && s[i] == '.') {
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            if (++decimals > 4) return false;
            magnitude = magnitude * 10 + static_cast<uint64_t>(s[i] - '0');
        }
    }
    if (i != s.size() || wholeDigits + decimals == 0) return false;
    for (; decimals < 4; ++decimals) magnitude *= 10;
    out = FromMagnitude(negative, magnitude);
    return true;
}

bool ParseMoneyText(std::string_view text, Currency& out) {
    if (ParseShortMoney(text, out)) return true;
    if (PlainMoneyText(text)) return ParseMoney(text, out);
    return ParseMoney(StripMoneyText(text), out);
}

}  // namespace

namespace {

// The amount n * 2^shift (n: the binary mantissa times 10000) to its nearest four decimals,
// half to even; exact, since it works on the binary value itself.
Currency FromScaledMantissa(bool negative, UInt128 n, int shift) {
    if (shift >= 0) return FromMagnitude(negative, n << shift);
    int s = -shift;
    if (s >= 127) return Currency();
    UInt128 q = n >> s;
    UInt128 rem = n & ((UInt128(1) << s) - 1);
    UInt128 half = UInt128(1) << (s - 1);
    if (rem > half || (rem == half && (q & 1) != 0)) ++q;
    return FromMagnitude(negative, q);
}

}  // namespace

// The same value as through long double, without its slow extended-precision steps: every
// REAL a query reads as an amount comes through here.
Currency Currency::FromDouble(double d) {
    if (!std::isfinite(d)) throw ERangeError("Currency value out of range");
    if (d == 0) return Currency();
    constexpr int kDigits = std::numeric_limits<double>::digits;
    // The mantissa and exponent frexp and ldexp would give, read from the bits: d = m * 2^(e -
    // 53) with m = 2^52 + the stored fraction for a normal double.
    constexpr int kFractionBits = kDigits - 1;
    const uint64_t bits = std::bit_cast<uint64_t>(d);
    const int biased = static_cast<int>((bits >> kFractionBits) & 0x7FF);
    // A subnormal double lies far below half a ten-thousandth.
    if (biased == 0) return Currency();
    const int e = biased - 1022;
    if (e + 14 > 126) throw ERangeError("Currency value out of range");
    const uint64_t m =
        (bits & ((uint64_t{1} << kFractionBits) - 1)) | (uint64_t{1} << kFractionBits);
    return FromScaledMantissa(d < 0, static_cast<UInt128>(m) * 10000, e - kDigits);
}

Currency Currency::FromLongDouble(long double d) {
    if (!std::isfinite(d)) throw ERangeError("Currency value out of range");
    if (d == 0) return Currency();
    // Exact: d = m * 2^(e - digits) with an integer m, so d * 10000 is an integer times a power
    // of two and the rounding below sees the binary value itself, not a decimal approximation.
    constexpr int kDigits = std::numeric_limits<long double>::digits;
    static_assert(kDigits + 14 < 128, "mantissa times 10000 must fit 128 bits");
    int e = 0;
    long double frac = std::frexp(std::fabs(d), &e);
    if (e + 14 > 126) throw ERangeError("Currency value out of range");
    UInt128 n = static_cast<UInt128>(std::ldexp(frac, kDigits)) * 10000;
    return FromScaledMantissa(d < 0, n, e - kDigits);
}

Currency Currency::Parse(std::string_view text) {
    Currency c;
    if (!ParseMoneyText(text, c))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return c;
}

std::optional<Currency> Currency::TryParse(std::string_view text) {
    Currency c;
    if (!ParseMoneyText(text, c)) return std::nullopt;
    return c;
}

Currency Currency::Round(int digits) const {
    const int64_t unit = UnitFor(digits);
    // Most amounts already have no more digits.
    if (FRaw % unit == 0) return *this;
    // Half away from zero in 64 bits (the quotient and remainder fit; the stored rows round
    // every amount): only the product can leave the range.
    int64_t q = FRaw / unit;
    const int64_t rem = FRaw % unit;
    if ((rem < 0 ? -rem : rem) * 2 >= unit && rem != 0) q += FRaw < 0 ? -1 : 1;
    return FromRaw(CheckedRaw(Int128(q) * unit));
}

Currency Currency::Trunc(int digits) const {
    int64_t unit = UnitFor(digits);
    return FromRaw(FRaw / unit * unit);
}

std::string Currency::ToString() const { return ToString(2); }

std::string Currency::ToString(int decimals) const {
    int64_t unit = UnitFor(decimals);
    // Rounding may step just past the raw range at its ends; the text is still exact.
    Int128 q = RoundedDiv(FRaw, unit, Rounding::HalfAwayFromZero);
    UInt128 mag = q < 0 ? UInt128(-q) : UInt128(q);
    // |q| is at most |FRaw| + 1 <= 2^63 + 1, so 64 bits hold it; written from the last digit
    // backwards into a buffer that holds its twenty digits, point and sign.
    uint64_t m = static_cast<uint64_t>(mag);
    char buffer[32];
    char* end = buffer + sizeof buffer;
    char* p = end;
    for (int k = 0; k < decimals; ++k, m /= 10) *--p = char('0' + int(m % 10));
    if (decimals > 0) *--p = '.';
    do {
        *--p = char('0' + int(m % 10));
        m /= 10;
    } while (m != 0);
    if (q < 0) *--p = '-';
    return std::string(p, end);
}

Currency Currency::operator+(Currency o) const {
    return FromRaw(CheckedRaw(Int128(FRaw) + o.FRaw));
}

Currency Currency::operator-(Currency o) const {
    return FromRaw(CheckedRaw(Int128(FRaw) - o.FRaw));
}

Currency Currency::operator-() const { return FromRaw(CheckedRaw(-Int128(FRaw))); }

Currency Currency::operator*(int64_t k) const { return FromRaw(CheckedRaw(Int128(FRaw) * k)); }

Currency Currency::operator*(Currency o) const {
    // |a*b| < 2^126, no 128-bit overflow.
    return FromRaw(
        CheckedRaw(RoundedDiv(Int128(FRaw) * o.FRaw, Scale, Rounding::HalfAwayFromZero)));
}

Currency Currency::Div(Currency divisor, Rounding r) const {
    return FromRaw(CheckedRaw(RoundedDiv(Int128(FRaw) * Scale, divisor.FRaw, r)));
}

Currency Currency::Div(int64_t divisor, Rounding r) const {
    return FromRaw(CheckedRaw(RoundedDiv(FRaw, divisor, r)));
}

}  // namespace rtl
