/*
 * Pins down a fixed-point money type that keeps an amount as a signed 64-bit count of
 * ten-thousandths, so that 1.2345 has the raw value 12345. The tests are mostly tables whose rows
 * go through one operation and are compared as raw integers or exact text. Different rules hold
 * for ties: parsing, decimal rounding, products and text output take them away from zero,
 * conversion from a double takes them to the even neighbour, and division lets the caller choose.
 * Amounts beyond the 64-bit range must throw instead of wrapping.
 */
#include "rtl/Currency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rtl/Exceptions.h"

namespace rtl {
namespace {

// As amounts the limits are 922337203685477.5807 and -922337203685477.5808. The negative side
// reaches one unit further, so the smallest amount has no positive counterpart.
constexpr int64_t kMaxRaw = std::numeric_limits<int64_t>::max();
constexpr int64_t kMinRaw = std::numeric_limits<int64_t>::min();

// Builds an amount straight from its units, so that neither text parsing nor a double's rounding
// affects the input of the other tests.
Currency Raw(int64_t raw) { return Currency::FromRaw(raw); }

// Blank text counts as zero, not as an error, and grouping commas, a leading full-width yen sign
// and an exponent are read. Digits past the fourth decimal are rounded, not refused: 1.23454 gives
// 12345 and 1.23455 gives 12346. "25E-6" is a quarter of a unit and gives 0, and a zero mantissa
// stays 0 whatever its exponent. Both ends of the range must be reachable to the last unit.
TEST(CurrencyParse, AcceptsMoneyText) {
    struct Case {
        const char* Text;
        int64_t Raw;
    } cases[] = {
        {"1,234.50", 12345000},
        {"\xEF\xBF\xA5"
         "100",
         1000000},  // "￥100"
        {"\xEF\xBF\xA5 1,000", 10000000},
        {"", 0},
        {"   ", 0},
        {"  12.3\t", 123000},
        {"-0.5", -5000},
        {"+7", 70000},
        {".5", 5000},
        {"5.", 50000},
        {"000012.0000", 120000},
        {"1.23454", 12345},
        {"1.23455", 12346},  // fifth decimal rounds half away from zero
        {"-1.23455", -12346},
        {"0.00004999", 0},
        {"0.00005", 1},
        {"1E3", 10000000},
        {"1.5e-2", 150},
        {"25E-6", 0},
        {"0E99999999999", 0},
        {"0", 0},
        {"-0", 0},
        {"-12", -120000},
        {"-0.0001", -1},
        {"12.3456", 123456},
        {"99999999999999.9999", 999999999999999999},
        {"123456789012345.1234", 1234567890123451234},
        {"922337203685477.5807", kMaxRaw},
        {"-922337203685477.5808", kMinRaw},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Currency::Parse(c.Text).Raw(), c.Raw);
        auto t = Currency::TryParse(c.Text);
        // Ends the test here when there is no value, since the next line dereferences the
        // optional.
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->Raw(), c.Raw);
    }
}

// Parse and TryParse must refuse the same texts, one by throwing and the other with an empty
// result. Near the range, two texts lie one unit beyond either end, and 1E15 would need 10^19
// units where about 9.22 * 10^18 fit.
TEST(CurrencyParse, RejectsGarbageAndValuesOutOfRange) {
    const char* cases[] = {"abc",
                           "1.2.3",
                           "1..2",
                           "-.",
                           "12.34-",
                           "-",
                           ".",
                           "1e",
                           "12a",
                           "1 000",
                           "--1",
                           "+-1",
                           "0x10",
                           "1.5%",
                           "NaN",
                           "1e+",
                           "1,2x",
                           "922337203685477.5808",
                           "-922337203685477.5809",
                           "1E15",
                           "1E99999999"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Currency::Parse(text), EConvertError);
        EXPECT_FALSE(Currency::TryParse(text).has_value());
    }
}

TEST(CurrencyParse, ErrorNamesTheText) {
    try {
        Currency::Parse("12x");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'12x' is not a valid floating point value");
    }
}

TEST(CurrencyFromDouble, RoundsTheBinaryValueHalfToEven) {
    struct Case {
        double Value;
        int64_t Raw;
    } cases[] = {
        {0.0, 0},
        {2.345, 23450},  // no early rounding to two decimals
        {-2.345, -23450},
        {1234.567, 12345670},
        {0.1 + 0.2, 3000},
        {0.03125, 312},  // exact ties go to the even neighbour
        {0.09375, 938},
        {-0.03125, -312},
        {0.00005, 1},  // the double lies just above the tie
        {0.00015, 1},  // ... and this one just below
        {1.00005, 10001},
        {1e-9, 0},
        {-1e-300, 0},
        {922337203685477.0, 9223372036854770000},
        {-922337203685477.5, -9223372036854775000},
        // The ends of the double's own range: subnormals, the smallest normal, powers of two.
        {std::numeric_limits<double>::denorm_min(), 0},
        {-std::numeric_limits<double>::denorm_min(), 0},
        {std::numeric_limits<double>::min(), 0},
        {0.5, 5000},
        {1.0, 10000},
        {-1.0, -10000},
        {4096.0, 40960000},
        {std::ldexp(1.0, 49), 5629499534213120000},
        {std::ldexp(1.0, -15), 0},  // 0.30517578125 ten-thousandths
        {std::ldexp(1.0, -14), 1},  // 0.6103515625
        {std::ldexp(3.0, -16), 0},  // 0.457763671875
        {0.99999999999999989, 10000},
        {5000.01, 50000100},
        {-49999.99, -499999900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(Currency::FromDouble(c.Value).Raw(), c.Raw);
        // Widening a double to long double keeps its value, so both conversions must agree on each
        // row.
        EXPECT_EQ(Currency::FromLongDouble(c.Value).Raw(), c.Raw);
    }
}

// Doubles of this size lie 0.125 apart, so 922337203685477.6 is held as 922337203685477.625, past
// the greatest amount. Infinity and NaN have no count of units and must be refused the same way.
TEST(CurrencyFromDouble, OutOfRangeThrows) {
    const double cases[] = {1e15,
                            -1e15,
                            922337203685477.6,
                            1e300,
                            std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (double d : cases) {
        SCOPED_TRACE(d);
        EXPECT_THROW(Currency::FromDouble(d), ERangeError);
    }
}

TEST(CurrencyFromDouble, ToDoubleRoundTrips) {
    EXPECT_DOUBLE_EQ(Raw(12345).ToDouble(), 1.2345);
    // -98765.4321 has no exact double, but the nearest one is close enough to round back to the
    // same unit.
    EXPECT_EQ(Currency::FromDouble(Raw(-987654321).ToDouble()).Raw(), -987654321);
}

// Round takes a tie away from zero, Trunc drops the further digits toward zero. With 2 digits the
// step is 100 units: 23450 lies midway between 23400 and 23500, so Round gives 23500 and Trunc
// 23400. Near the limit kMaxRaw ends in 07 and goes down to a multiple of 100, so it does not
// overflow.
TEST(CurrencyRound, HalfAwayFromZeroOnTheScaledInteger) {
    struct Case {
        int64_t Raw;
        int Digits;
        int64_t Rounded;
        int64_t Truncated;
    } cases[] = {
        {23450, 2, 23500, 23400},     // 2.345 -> 2.35
        {-23450, 2, -23500, -23400},  // -2.345 -> -2.35
        {23449, 2, 23400, 23400},
        {50, 2, 100, 0},  // 0.005
        {-50, 2, -100, 0},
        {49, 2, 0, 0},
        {-49, 2, 0, 0},
        {-23451, 2, -23500, -23400},
        {kMaxRaw, 2, 9223372036854775800, 9223372036854775800},
        {25000, 0, 30000, 20000},  // 2.5 -> 3
        {-25000, 0, -30000, -20000},
        {12345, 4, 12345, 12345},
        {12345, 3, 12350, 12340},
        {12345, 1, 12000, 12000},
        {kMinRaw, 4, kMinRaw, kMinRaw},
        // Already without further digits: kept as they are.
        {23400, 2, 23400, 23400},
        {-23400, 2, -23400, -23400},
        {-30000, 0, -30000, -30000},
        {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Raw << " digits " << c.Digits);
        EXPECT_EQ(Raw(c.Raw).Round(c.Digits).Raw(), c.Rounded);
        EXPECT_EQ(Raw(c.Raw).Trunc(c.Digits).Raw(), c.Truncated);
    }
    // Without an argument two decimals are kept.
    EXPECT_EQ(Raw(23450).Round().Raw(), 23500);
}

// Only 0 to 4 digits make sense for a type with four decimals. kMaxRaw ends in .5807, so rounding
// it to a whole number would need 9223372036854780000 units, more than 64 bits hold.
TEST(CurrencyRound, RejectsBadDigitsAndOverflow) {
    EXPECT_THROW(Raw(1).Round(5), ERangeError);
    EXPECT_THROW(Raw(1).Round(-1), ERangeError);
    EXPECT_THROW(Raw(1).Trunc(5), ERangeError);
    EXPECT_THROW(Raw(kMaxRaw).Round(0), ERangeError);  // rounds up past the range
    EXPECT_THROW(Raw(kMinRaw).Round(0), ERangeError);
}

// Ties go away from zero here too, and the carry may lengthen the number: 9.995 becomes "10.00".
// The sign depends on the rounded digits, so -0.001 prints as "0.00" but -0.005 as "-0.01". The
// rounded value need not fit the type: kMaxRaw prints with no decimals although Round(0) throws
// for it.
TEST(CurrencyToString, HashZeroPointZeroZero) {
    struct Case {
        int64_t Raw;
        int Decimals;
        const char* Text;
    } cases[] = {
        {12345670, 2, "1234.57"},
        {0, 2, "0.00"},
        {5000, 2, "0.50"},
        {-10, 2, "0.00"},  // no "-0.00"
        {-50, 2, "-0.01"},
        {23450, 2, "2.35"},
        {-23450, 2, "-2.35"},
        {99950, 2, "10.00"},
        {1000000000, 2, "100000.00"},
        {12345, 0, "1"},
        {15000, 0, "2"},
        {12345, 4, "1.2345"},
        {-12345, 3, "-1.235"},
        {kMaxRaw, 4, "922337203685477.5807"},
        {kMaxRaw, 2, "922337203685477.58"},
        {kMinRaw, 2, "-922337203685477.58"},
        {kMinRaw, 4, "-922337203685477.5808"},  // the largest magnitude
        {kMaxRaw, 0, "922337203685478"},  // the text is exact past the range
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Raw << " decimals " << c.Decimals);
        EXPECT_EQ(Raw(c.Raw).ToString(c.Decimals), c.Text);
    }
    EXPECT_EQ(Raw(12345670).ToString(), "1234.57");
    EXPECT_THROW(Raw(1).ToString(5), ERangeError);
}

// 0.1 is exactly 1000 units, so sums can be compared with ==, which fails for 0.1 + 0.2 in
// doubles.
TEST(CurrencyArithmetic, IsExact) {
    Currency a = Currency::Parse("0.1"), b = Currency::Parse("0.2");
    EXPECT_EQ(a + b, Currency::Parse("0.3"));
    EXPECT_EQ((b - a - a).Raw(), 0);
    EXPECT_EQ((-a).Raw(), -1000);
    EXPECT_EQ((Raw(12345) * 3).Raw(), 37035);
    EXPECT_EQ((Raw(12345) * -3).Raw(), -37035);
    Currency sum;
    // A thousand additions must land on 100 to the unit; the same loop over doubles would drift.
    for (int i = 0; i < 1000; ++i) sum += a;
    EXPECT_EQ(sum, Currency::FromInt(100));
    sum -= Currency::FromInt(100);
    EXPECT_TRUE(sum.IsZero());
    EXPECT_LT(Raw(-1), Raw(0));
    EXPECT_GT(Currency::FromInt(1), Raw(9999));
}

// Each operation is pushed just past an end of the range. kMaxRaw / 2 + 1 is 2^62, and doubling it
// gives 2^63, one more than the greatest raw value. The last check lands exactly on the limit,
// which must still be allowed.
TEST(CurrencyArithmetic, OverflowThrows) {
    EXPECT_THROW(Raw(kMaxRaw) + Raw(1), ERangeError);
    EXPECT_THROW(Raw(kMinRaw) - Raw(1), ERangeError);
    EXPECT_THROW(-Raw(kMinRaw), ERangeError);
    EXPECT_THROW(Raw(kMaxRaw / 2 + 1) * 2, ERangeError);
    EXPECT_THROW(Currency::FromInt(1000000000) * Currency::FromInt(1000000000), ERangeError);
    EXPECT_THROW(Raw(kMaxRaw).Div(Raw(1)), ERangeError);  // 0.0001 as divisor multiplies by 10000
    EXPECT_EQ(Raw(kMaxRaw - 1) + Raw(1), Raw(kMaxRaw));
}

// Multiplying two raw values gives units of 10^-8, so the product has to be scaled down by 10000
// and rounded once. 12345 * 12345 is 152399025, which is 15239.9025 units and becomes 15240.
TEST(CurrencyArithmetic, ProductRoundsToFourDecimals) {
    struct Case {
        int64_t A, B, Product;
    } cases[] = {
        {15000, 25000, 37500},  // 1.5 * 2.5 = 3.75
        {1, 5000, 1},           // 0.0001 * 0.5 = 0.00005 -> 0.0001
        {-1, 5000, -1},
        {1, 4999, 0},
        {12345, 12345, 15240},  // 1.52399025
        {-12345, 12345, -15240},
        {1000000, -1000000, -100000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.A << " * " << c.B);
        EXPECT_EQ((Raw(c.A) * Raw(c.B)).Raw(), c.Product);
    }
}

// Away is the default rounding. The raw quotient is A * 10000 / B: for 3 and 20000 it is 1.5,
// giving 2, 2 and 1, and for 5 and -20000 it is -2.5, giving -3, -2 and -2.
TEST(CurrencyArithmetic, DivisionRoundsAsStated) {
    using R = Currency::Rounding;
    struct Case {
        int64_t A, B;  // raw values: A / B as amounts
        int64_t Away, Even, Toward;
    } cases[] = {
        {100000, 30000, 33333, 33333, 33333},  // 10 / 3
        {20000, 30000, 6667, 6667, 6666},      // 2 / 3
        {-20000, 30000, -6667, -6667, -6666},
        {1, 20000, 1, 0, 0},  // 0.0001 / 2: a tie
        {3, 20000, 2, 2, 1},  // 0.0003 / 2: a tie, even is up
        {-3, 20000, -2, -2, -1},
        {5, -20000, -3, -2, -2},
        {70000, 70000, 10000, 10000, 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.A << " / " << c.B);
        EXPECT_EQ(Raw(c.A).Div(Raw(c.B)).Raw(), c.Away);
        EXPECT_EQ(Raw(c.A).Div(Raw(c.B), R::HalfEven).Raw(), c.Even);
        EXPECT_EQ(Raw(c.A).Div(Raw(c.B), R::TowardZero).Raw(), c.Toward);
        // Dividing by a whole number gives the same as dividing by that amount.
        if (c.B % Currency::Scale == 0) {
            // The whole-number divisor is a plain count and not raw units, so 20000 is passed as
            // 2.
            EXPECT_EQ(Raw(c.A).Div(c.B / Currency::Scale).Raw(), c.Away);
            EXPECT_EQ(Raw(c.A).Div(c.B / Currency::Scale, R::HalfEven).Raw(), c.Even);
            EXPECT_EQ(Raw(c.A).Div(c.B / Currency::Scale, R::TowardZero).Raw(), c.Toward);
        }
    }
}

TEST(CurrencyArithmetic, DivisionByZeroThrows) {
    EXPECT_THROW(Raw(1).Div(Currency()), Exception);
    EXPECT_THROW(Raw(1).Div(int64_t(0)), Exception);
    // This is an overflow and not a division by zero: the result would be kMaxRaw + 1. The same
    // division on plain 64-bit integers is undefined behaviour in C++, so it has to be caught
    // beforehand.
    EXPECT_THROW(Raw(kMinRaw).Div(int64_t(-1)), ERangeError);
}

}  // namespace
}  // namespace rtl
