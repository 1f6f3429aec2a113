#include "rtl/Format.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "rtl/Exceptions.h"
#include "rtl/FloatText.h"

namespace rtl {
namespace {

// FloatToChars' text, which must be FloatToStr's.
std::string FloatChars(double v) {
    char buf[FloatToCharsRoom];
    return std::string(buf, FloatToChars(v, buf));
}

TEST(FloatToStr, GeneralTextWithFifteenDigits) {
    struct Case {
        double Value;
        const char* Text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {123.0, "123"},
        {-123.0, "-123"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {0.1 + 0.2, "0.3"},
        {2.345, "2.345"},
        {1234.567, "1234.567"},
        {1234567890.123456789, "1234567890.12346"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {1234567890123456.0, "1.23456789012346E15"},
        {-1e15, "-1E15"},
        {1e100, "1E100"},
        {0.0001, "0.0001"},
        {0.000442615029219009, "0.000442615029219009"},
        {0.00001, "1E-5"},  // the plain form stops at 0.0001
        {0.0000442615029219009, "4.42615029219009E-5"},
        {1.5e-7, "1.5E-7"},
        {-2.5e-10, "-2.5E-10"},
        {1e-300, "1E-300"},
        {0.00009999999999999999, "0.0001"},  // rounding to 15 digits decides the form
        {9999999999999999.0, "1E16"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {-std::numeric_limits<double>::max(), "-1.79769313486232E308"},  // the longest text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(FloatToStr(c.Value), c.Text);
        EXPECT_EQ(FloatChars(c.Value), c.Text);
        EXPECT_EQ(FloatToStr(static_cast<long double>(c.Value)), c.Text);
    }
    EXPECT_EQ(FloatToStr(1.0L / 3.0L), "0.333333333333333");
}

// Amounts of whole cents take a shorter way to their text; it must give the digits the general
// way gives, at the cents' edges, at powers of ten and up to where the plain form ends.
TEST(FloatToStr, WholeCentsGiveTheGeneralText) {
    const double values[] = {0.01,   -0.01,  0.05,   0.1,    -0.1,   0.5,      0.07,
                             0.7,    1.0,    10.0,   100.0,  99.99,  100.01,   -100.5,
                             0.3,    1234.56, 4999.99, 49999.99, 5000.01, 1e12, 1e13 - 0.01,
                             -9999999999999.99, 123456789012.34, 0.29, 0.57, 1.15, 2.675,
                             1.005,  0.015,  0.001,  0.0049, 12345.678, 1e13, 3e13 + 0.5};
    for (const double v : values) {
        SCOPED_TRACE(v);
        EXPECT_EQ(FloatToStr(v), FloatToStr(static_cast<long double>(v)));
        EXPECT_EQ(FloatChars(v), FloatToStr(static_cast<long double>(v)));
    }
    // Every cent of a range and sums of cents, as amounts are added up.
    double sum = 0;
    for (int cents = -20000; cents <= 20000; ++cents) {
        const double v = cents / 100.0;
        sum += v * 3.7;
        ASSERT_EQ(FloatToStr(v), FloatToStr(static_cast<long double>(v))) << cents;
        ASSERT_EQ(FloatToStr(sum), FloatToStr(static_cast<long double>(sum))) << sum;
        const double big = 98765432.0 + v;
        ASSERT_EQ(FloatToStr(big), FloatToStr(static_cast<long double>(big))) << cents;
    }
    EXPECT_EQ(FloatToStr(0.05), "0.05");
    EXPECT_EQ(FloatToStr(-1234.5), "-1234.5");
    EXPECT_EQ(FloatToStr(49999.99), "49999.99");
}

TEST(FloatToFixed, RoundsHalfAwayFromZeroOnTheDecimalValue) {
    struct Case {
        double Value;
        int Decimals;
        const char* Text;
    } cases[] = {
        {2.345, 2, "2.35"},        {-2.345, 2, "-2.35"},
        {1.005, 2, "1.01"},  // the double is 1.00499999999999989...
        {2.344999, 2, "2.34"},     {1234.567, 2, "1234.57"},
        {0.0, 2, "0.00"},          {-0.001, 2, "0.00"},
        {-0.005, 2, "-0.01"},      {0.5, 0, "1"},
        {-0.5, 0, "-1"},           {0.4, 0, "0"},
        {9.995, 2, "10.00"},       {99.5, 0, "100"},
        {0.05, 1, "0.1"},          {0.0001, 2, "0.00"},
        {123.0, 4, "123.0000"},    {1e20, 2, "100000000000000000000.00"},
        {1.5e-7, 8, "0.00000015"}, {1.0 / 3.0, 20, "0.33333333333333300000"},
        {12.5, -1, "13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Value << " to " << c.Decimals);
        EXPECT_EQ(FloatToFixed(c.Value, c.Decimals), c.Text);
    }
}

TEST(Format, Directives) {
    const Currency money = Currency::FromRaw(12345670);  // 1234.567
    struct Case {
        std::string Text;
        std::string Expected;
    } cases[] = {
        {Format("%s and %s", {"a", std::string("b")}), "a and b"},
        {Format("%s|%s|%s", {42, 2.5, money}), "42|2.5|1234.567"},
        {Format("%s", {Currency::FromInt(100)}), "100"},
        {Format("%d", {-17}), "-17"},
        {Format("%d", {std::numeric_limits<int64_t>::min()}), "-9223372036854775808"},
        {Format("%d", {4000000000u}), "4000000000"},
        {Format("%f", {2.345}), "2.35"},  // two decimals by default
        {Format("%.2f", {2.345}), "2.35"},
        {Format("%.2f", {-2.345}), "-2.35"},
        {Format("%.4f", {0.1 + 0.2}), "0.3000"},
        {Format("%.0f", {2.5}), "3"},
        {Format("%f", {money}), "1234.57"},
        {Format("%.4f", {money}), "1234.5670"},
        {Format("%.6f", {money}), "1234.567000"},
        {Format("%.2f", {Currency::FromRaw(-23450)}), "-2.35"},
        {Format("%.2f", {7}), "7.00"},
        {Format("%x", {255}), "FF"},
        {Format("%.4x", {255}), "00FF"},
        {Format("%x", {-1}), "FFFFFFFFFFFFFFFF"},
        {Format("%q", {"it's"}), "'it''s'"},
        {Format("%q", {""}), "''"},
        {Format("%q", {12}), "'12'"},
        {Format("100%%", {}), "100%"},
        {Format("%%s", {}), "%s"},
        {Format("%S=%D", {"k", 1}), "k=1"},
        {Format("no directives", {1}), "no directives"},
        {Format("%s", {static_cast<const char*>(nullptr)}), ""},
        {Format("姓名[%s]证件号码[%s]", {"张三", "110"}), "姓名[张三]证件号码[110]"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Text, c.Expected);
}

TEST(Format, WidthPrecisionAndPadding) {
    struct Case {
        std::string Text;
        std::string Expected;
    } cases[] = {
        {Format("%s-%.2d%s", {"qr", 3, ".bmp"}), "qr-03.bmp"},
        {Format("%.2d", {123}), "123"},
        {Format("%.3d", {-5}), "-005"},
        {Format("[%5d]", {42}), "[   42]"},
        {Format("[%-5d]", {42}), "[42   ]"},
        {Format("[%05d]", {-42}), "[-0042]"},
        {Format("[%2d]", {12345}), "[12345]"},
        {Format("[%8.2f]", {3.14159}), "[    3.14]"},
        {Format("[%08.2f]", {-3.14159}), "[-0003.14]"},
        {Format("[%6s]", {"ab"}), "[    ab]"},
        {Format("[%-6s]", {"ab"}), "[ab    ]"},
        {Format("[%06s]", {"ab"}), "[    ab]"},
        {Format("[%4s]", {"张三"}), "[  张三]"},  // widths count characters, not bytes
        {Format("[%.2s]", {"张三丰"}), "[张三]"},
        {Format("[%.3s]", {"ab"}), "[ab]"},
        {Format("[%6q]", {"a"}), "[   'a']"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Text, c.Expected);
}

TEST(Format, InvalidOrIncompatibleDirectivesThrow) {
    struct Case {
        const char* Name;
        std::string (*Run)();
    };
    const Case cases[] = {
        {"missing argument", [] { return Format("%d", {}); }},
        {"second argument missing", [] { return Format("%s %s", {"only one"}); }},
        {"float for %d", [] { return Format("%d", {2.5}); }},
        {"currency for %d", [] { return Format("%d", {Currency::FromInt(1)}); }},
        {"text for %d", [] { return Format("%d", {"12"}); }},
        {"float for %x", [] { return Format("%x", {1.0}); }},
        {"text for %f", [] { return Format("%f", {"1.5"}); }},
        {"star width",
         [] {
             return Format("%*d", {3, 4});
         }},
        {"unknown type", [] { return Format("%z", {1}); }},
        {"point without precision", [] { return Format("%.f", {1.0}); }},
        {"percent at the end", [] { return Format("trailing %", {1}); }},
        {"width at the end", [] { return Format("%5", {1}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_THROW(c.Run(), EConvertError);
    }
    try {
        Format("x=%d", {"y"});
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Format 'x=%d' invalid or incompatible with argument");
    }
}

}  // namespace
}  // namespace rtl
