#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rtl {

// Money: a 64-bit integer scaled by 10000 with exact arithmetic.
// Throws rtl::ERangeError from any operation that overflows.
class Currency {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    // Whole units (yuan).
    static constexpr Currency FromInt(int64_t units) { return FromRaw(units * Scale); }
    // The scaled value itself (1.2345 is 12345).
    static constexpr Currency FromRaw(int64_t raw) {
        Currency c;
        c.FRaw = raw;
        return c;
    }
    // The four-decimal value nearest to the binary value of d, exact ties to even (as the
    // processor converts; 2.345 gives 23450 raw). ERangeError outside the range, NaN included.
    static Currency FromDouble(double d);
    static Currency FromLongDouble(long double d);

    // Parses money text: blanks trimmed, "," and "￥" removed, an empty text gives 0, at most four
    // decimals kept (further digits rounded half away from zero); an "E" exponent is allowed.
    // Throws rtl::EConvertError for garbage and for values outside the range.
    static Currency Parse(std::string_view text);
    static std::optional<Currency> TryParse(std::string_view text);

    constexpr int64_t Raw() const { return FRaw; }
    double ToDouble() const { return static_cast<double>(FRaw) / Scale; }
    long double ToLongDouble() const { return static_cast<long double>(FRaw) / Scale; }

    // Common money rounding: to `digits` decimals (0..4), half away from zero.
    Currency Round(int digits = 2) const;
    // Truncation toward zero to `digits` decimals.
    Currency Trunc(int digits = 2) const;

    // "#0.00": at least one integer digit, exactly two decimals (rounded half away from zero).
    std::string ToString() const;
    // Fixed text with `decimals` decimals (0..4), rounded half away from zero.
    std::string ToString(int decimals) const;

    Currency operator+(Currency o) const;
    Currency operator-(Currency o) const;
    Currency operator-() const;
    Currency operator*(int64_t k) const;
    // Product rounded to four decimals, half away from zero.
    Currency operator*(Currency o) const;
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }

    enum class Rounding { HalfAwayFromZero, HalfEven, TowardZero };
    // this / divisor to four decimals with the stated rounding.
    // Throws rtl::Exception for a division by zero.
    Currency Div(Currency divisor, Rounding r = Rounding::HalfAwayFromZero) const;
    Currency Div(int64_t divisor, Rounding r = Rounding::HalfAwayFromZero) const;

    bool IsZero() const { return FRaw == 0; }

    friend constexpr bool operator==(Currency, Currency) = default;
    friend constexpr auto operator<=>(Currency, Currency) = default;

private:
    int64_t FRaw = 0;
};

}  // namespace rtl
