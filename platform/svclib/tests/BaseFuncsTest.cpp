#include "svclib/BaseFuncs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <utility>

#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "winapi/TempDir.h"

namespace svclib {
namespace {

class BaseFuncsTest : public ::testing::Test {
protected:
    rtl::Ref<TBaseFuncs> funcs = rtl::MakeRef<TBaseFuncs>();
};

// --- parameter strings

TEST_F(BaseFuncsTest, ParamValuesWithSeparatorsRoundTrip) {
    const std::string values[] = {
        "",           "plain", "a=b",      "x;y",
        "k=v;k2=v2;", "==;;",  "中文=值;", "C:\\path with blanks\\file.xml"};
    for (const std::string& value : values) {
        std::string params = "FIRST=1;";
        funcs->SetParamValue(params, "SourceFile", value);
        funcs->SetParamValue(params, "LAST", "z");
        EXPECT_EQ(funcs->GetParamValue(params, "sourcefile"), value) << params;
        EXPECT_EQ(funcs->GetParamValue(params, "FIRST"), "1") << params;
        EXPECT_EQ(funcs->GetParamValue(params, "LAST"), "z") << params;
    }
    std::string params;
    funcs->SetParamValue(params, "A", "x=y;z");
    EXPECT_EQ(params, "A=x&eq%y&lim%z;");
}

TEST_F(BaseFuncsTest, SetReplacesInPlaceUnderTheCallersSpelling) {
    struct Case {
        std::string Params, Name, Value, Expected;
    };
    const Case cases[] = {
        {"a=1;b=2", "B", "3", "a=1;B=3;"},
        {"a=1;b=2;c=3;", "b", "", "a=1;b=;c=3;"},
        {"a=1;b=2", "c", "3", "a=1;b=2;c=3;"},
        {";;a=1;;", "c", "3", "a=1;c=3;"},
        {"", "A", "1", "A=1;"},
        {"a=1", "", "x", "a=1"},
        {"flag;a=1", "FLAG", "on", "FLAG=on;a=1;"},
        // Texts as written here, changed in place: the same bytes as written anew.
        {"a=1;b=2;", "B", "3", "a=1;B=3;"},
        {" a = 1 ;b=2;", "A", "x", "A=x;b=2;"},
        {"a=1;a=2;", "A", "3", "A=3;a=2;"},
        {"a=1;b=2;", "c", "x;y=", "a=1;b=2;c=x&lim%y&eq%;"},
        {"a=1;b=2;", "b", "2", "a=1;b=2;"},
        {"a=1; ;b=2;", "b", "3", "a=1;b=3;"},
        // Names holding the separators are escaped as the values are.
        {"x=1;", " a=b ", "2", "x=1;a&eq%b=2;"},
        {"a&eq%b=1;c&lim%d=2;", "c;d", "3", "a&eq%b=1;c&lim%d=3;"},
    };
    for (const Case& c : cases) {
        std::string params = c.Params;
        funcs->SetParamValue(params, c.Name, c.Value);
        EXPECT_EQ(params, c.Expected) << c.Params << " / " << c.Name;
    }
}

TEST_F(BaseFuncsTest, GetHasAndDelete) {
    const std::string params = "ExecuteType=1; Name =x;flag;";
    EXPECT_EQ(funcs->GetParamValue(params, "executetype"), "1");
    EXPECT_EQ(funcs->GetParamValue(params, "name"), "x");
    EXPECT_EQ(funcs->GetParamValue(params, "flag"), "");
    EXPECT_EQ(funcs->GetParamValue(params, "absent"), "");
    EXPECT_EQ(funcs->GetParamValue(params, ""), "");
    EXPECT_TRUE(funcs->HasParam(params, "FLAG"));
    EXPECT_FALSE(funcs->HasParam(params, "absent"));
    EXPECT_FALSE(funcs->HasParam(params, ""));

    std::string text = "a=1;b=2;c=3;B=4";
    funcs->DeleteParam(text, "b");
    EXPECT_EQ(text, "a=1;c=3;");
    funcs->DeleteParam(text, "absent");
    EXPECT_EQ(text, "a=1;c=3;");
    std::string untouched = "x=1";
    funcs->DeleteParam(untouched, "y");
    EXPECT_EQ(untouched, "x=1");
}

// --- identifiers and names

TEST_F(BaseFuncsTest, SerialNumbersAreUniqueUpperHex) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string serial = funcs->NewSerialNo();
        ASSERT_EQ(serial.size(), 32u);
        ASSERT_EQ(serial.find_first_not_of("0123456789ABCDEF"), std::string::npos) << serial;
        seen.insert(serial);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST_F(BaseFuncsTest, FileStampsAreSeventeenDigitsAndStrictlyIncreasing) {
    std::string last;
    for (int i = 0; i < 2000; ++i) {
        std::string stamp = funcs->NewFileStamp();
        ASSERT_EQ(stamp.size(), 17u);
        ASSERT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << stamp;
        ASSERT_GT(stamp, last);
        last = stamp;
    }
    EXPECT_EQ(last.substr(0, 8), rtl::FormatDateTime("yyyymmdd", rtl::Now()));
}

TEST_F(BaseFuncsTest, TempFilesAreNewFilesInThePrivateFolder) {
    std::set<std::string> names;
    for (std::string ext : {".xml", "xml", ""}) {
        std::filesystem::path path = funcs->GetTempFileName(ext);
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
        EXPECT_EQ(path.parent_path(), winapi::PrivateTempDir());
        EXPECT_EQ(path.extension(), ext.empty() ? "" : ".xml");
        names.insert(path.string());
    }
    EXPECT_EQ(names.size(), 3u);
    EXPECT_THROW(funcs->GetTempFileName("../x"), rtl::EFileError);
}

// --- money

TEST_F(BaseFuncsTest, RoundCurrencyRoundsHalfAwayFromZero) {
    struct Case {
        int32_t Digits;
        const char* Amount;
        const char* Expected;
    };
    const Case cases[] = {
        {2, "2.345", "2.35"},   {2, "-2.345", "-2.35"},  {2, "2.3449", "2.34"},
        {0, "2.5", "3"},        {0, "-2.5", "-3"},       {0, "2.4999", "2"},
        {3, "1.0005", "1.001"}, {4, "1.2345", "1.2345"}, {6, "1.2345", "1.2345"},
        {-1, "15", "20"},       {-1, "-15", "-20"},      {-2, "149.99", "100"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(funcs->RoundCurrency(c.Digits, rtl::Currency::Parse(c.Amount)),
                  rtl::Currency::Parse(c.Expected))
            << c.Amount << " to " << c.Digits;
    }
}

TEST_F(BaseFuncsTest, RoundFloatAndFormatCurrency) {
    EXPECT_DOUBLE_EQ(funcs->RoundFloat(2, 2.675), 2.68);
    EXPECT_DOUBLE_EQ(funcs->RoundFloat(2, -2.675), -2.68);
    EXPECT_DOUBLE_EQ(funcs->RoundFloat(0, 0.5), 1.0);
    EXPECT_DOUBLE_EQ(funcs->RoundFloat(-2, 1250.0), 1300.0);
    EXPECT_EQ(funcs->FormatCurrency(rtl::Currency::Parse("1234.5")), "1234.50");
    EXPECT_EQ(funcs->FormatCurrency(rtl::Currency::Parse("0.005")), "0.01");
}

// The rounding without text must give the very double the text gives, near halves above all.
TEST_F(BaseFuncsTest, RoundFloatAsItsText) {
    const auto byText = [](int32_t digits, double v) {
        return rtl::StrToFloat(rtl::FloatToFixed(v, digits));
    };
    const auto same = [&](int32_t digits, double v) {
        const double got = funcs->RoundFloat(digits, v);
        const double want = byText(digits, v);
        EXPECT_TRUE(got == want && std::signbit(got) == std::signbit(want))
            << std::hexfloat << v << " to " << digits << ": " << got << ", text " << want;
    };
    const double edges[] = {0.0,
                            -0.0,
                            1e-20,
                            -0.001,
                            0.005,
                            0.0049999999999999999,
                            0.125,
                            1.005,
                            2.675,
                            -2.675,
                            1.0049999999999,
                            1.00499999999999,
                            1234567.885,
                            999999999.995,
                            9999999999.9949999,
                            0.1 + 0.2,
                            1e10 - 0.005,
                            1e12 / 100,
                            1e12,
                            1e15 + 0.5,
                            std::nextafter(0.015, 0.0),
                            std::nextafter(0.015, 1.0)};
    for (int32_t digits = 0; digits <= 5; ++digits) {
        for (double v : edges) {
            same(digits, v);
            same(digits, -v);
        }
    }
    // Products and quotients of amounts as the formulas make them, and cents a few units of the
    // last place off a half.
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    const auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (int i = 0; i < 20000; ++i) {
        const double cents = static_cast<double>(next() % 100000000000ull);
        const double rate = static_cast<double>(next() % 46) / 100;
        const int32_t digits = static_cast<int32_t>(next() % 5);
        same(digits, cents / 100 * rate);
        same(digits, cents / 7 / 100);
        double half = (std::floor(cents / 10) + 0.5) / std::pow(10.0, digits);
        for (int k = 0; k < 3; ++k) half = std::nextafter(half, 0.0);
        for (int k = 0; k < 6; ++k, half = std::nextafter(half, 1e300)) same(digits, half);
    }
}

// --- months and dates

TEST_F(BaseFuncsTest, MonthArithmetic) {
    EXPECT_EQ(funcs->GetPriorMonth("201901"), "201812");
    EXPECT_EQ(funcs->GetNextMonth("201912"), "202001");
    EXPECT_EQ(funcs->GetNextMonth("202002"), "202003");
    EXPECT_EQ(funcs->IncMonthText("202003", -15), "201812");
    EXPECT_EQ(funcs->IncMonthText("202003", 24), "202203");
    EXPECT_EQ(funcs->IncMonthText(" 202003 ", 0), "202003");
    for (const char* bad : {"", "2019", "201913", "201900", "2019-1", "20190a", "2019011"}) {
        EXPECT_THROW(funcs->GetNextMonth(bad), rtl::EConvertError) << bad;
    }
    EXPECT_THROW(funcs->GetNextMonth("999912"), rtl::EConvertError);
}

TEST_F(BaseFuncsTest, FirstAndLastDayOfMonth) {
    struct Case {
        const char* Month;
        int Year, Number, LastDay;
    };
    const Case cases[] = {
        {"202002", 2020, 2, 29},  {"201902", 2019, 2, 28}, {"190002", 1900, 2, 28},
        {"202012", 2020, 12, 31}, {"202004", 2020, 4, 30},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(funcs->FirstDayOfMonth(c.Month), rtl::EncodeDate(c.Year, c.Number, 1));
        EXPECT_EQ(funcs->LastDayOfMonth(c.Month), rtl::EncodeDate(c.Year, c.Number, c.LastDay))
            << c.Month;
    }
    EXPECT_EQ(funcs->FormatMonth("202002", "yyyy年MM月"), "2020年02月");
    EXPECT_EQ(funcs->FormatMonth("202002", "yyyy-mm-dd"), "2020-02-01");
}

TEST_F(BaseFuncsTest, TextToDateTime) {
    const rtl::TDateTime jan5 = rtl::EncodeDate(2019, 1, 5);
    for (const char* text : {"2019-01-05", "2019/01/05", "2019.1.5", "20190105", " 2019-1-5 "}) {
        EXPECT_EQ(funcs->StrToDateTime(text), jan5) << text;
    }
    EXPECT_DOUBLE_EQ(funcs->StrToDateTime("2019/01/05 08:30:00"),
                     rtl::EncodeDateTime(2019, 1, 5, 8, 30, 0));
    for (const char* bad : {"", "yesterday", "2019-13-01", "2019-02-30"}) {
        EXPECT_THROW(funcs->StrToDateTime(bad), rtl::EConvertError) << bad;
    }
}

// --- digests and encodings

TEST_F(BaseFuncsTest, MD5IsLowerCaseHex) {
    EXPECT_EQ(funcs->MD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(funcs->MD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(funcs->MD5("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST_F(BaseFuncsTest, EncodePassWordIsTheSha256OfTheGbkBytes) {
    EXPECT_EQ(funcs->EncodePassWord("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Of the GBK bytes C3 DC C2 EB, not of the UTF-8 ones.
    EXPECT_EQ(funcs->EncodePassWord("密码"),
              "b236e47c1d5edb97c7469e71cdded8be1a2c0c6c78f64c1da9306db51da3c17c");
    EXPECT_THROW(funcs->EncodePassWord("\xFF"), rtl::EConvertError);
}

TEST_F(BaseFuncsTest, RowTagsCheckOnlyWithTheirSaltAndUnchanged) {
    const std::string salt = "a1b2c3d4e5f";
    const std::string tag = funcs->NewRowTag(salt);
    ASSERT_EQ(tag.size(), 48u);
    EXPECT_EQ(tag.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(funcs->CheckRowTag(tag, salt));
    EXPECT_NE(funcs->NewRowTag(salt), tag);

    std::string changedDigest = tag;
    changedDigest.back() = changedDigest.back() == '0' ? '1' : '0';
    std::string changedNonce = tag;
    changedNonce.front() = changedNonce.front() == '0' ? '1' : '0';
    const std::string refused[] = {changedDigest, changedNonce, tag.substr(1), tag + "0",
                                   "", std::string(48, 'g'), std::string(48, 'A')};
    for (const auto& other : refused) EXPECT_FALSE(funcs->CheckRowTag(other, salt)) << other;
    EXPECT_FALSE(funcs->CheckRowTag(tag, "a1b2c3d4e5g"));
    EXPECT_FALSE(funcs->CheckRowTag(tag, ""));
    EXPECT_THROW(funcs->NewRowTag(""), rtl::EConvertError);
}

// The tag is the nonce's hex, then the first 16 bytes of HMAC-SHA-256(salt, nonce hex): tags of
// known digests check under their salts, also alternating between salts.
TEST_F(BaseFuncsTest, RowTagsOfKnownDigestsCheckUnderTheirSalts) {
    const std::string first = "001122334455667722df294f060fbedaf99cc2706a8e3d76";
    const std::string second = "8899aabbccddeeff86aa16b4cb8542f5177c140393f998fd";
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(funcs->CheckRowTag(first, "a1b2c3d4e5f6"));
        EXPECT_TRUE(funcs->CheckRowTag(second, "另一个安装的盐"));
        EXPECT_FALSE(funcs->CheckRowTag(first, "另一个安装的盐"));
        EXPECT_FALSE(funcs->CheckRowTag(second, "a1b2c3d4e5f6"));
    }
    // Salts of a whole key block and longer (a longer one keys with its digest).
    const std::string longSalt = "salt-of-an-installation-salt-of-an-installation-salt-of-an-"
                                 "installation-";
    const std::pair<std::string, std::string> blockSalts[] = {
        {std::string(64, 's'), "8899aabbccddeeff45b6b30617f321c27dfd55e2d4fb52d5"},
        {longSalt, "0f1e2d3c4b5a6978b4921f618f6b1b04ffd785302da708c7"},
    };
    for (const auto& [salt, tag] : blockSalts) {
        EXPECT_TRUE(funcs->CheckRowTag(tag, salt)) << salt;
        EXPECT_FALSE(funcs->CheckRowTag(tag, salt.substr(1))) << salt;
    }
}

namespace {

// What `make` gives in a forked child of this process; "" when the child failed.
std::string MadeInAForkedChild(const std::function<std::string()>& make) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const pid_t child = fork();
    if (child < 0) return {};
    if (child == 0) {
        close(pipeEnds[0]);
        std::string made;
        try {
            made = make();
        } catch (...) {
        }
        const bool written = write(pipeEnds[1], made.data(), made.size()) ==
                             static_cast<ssize_t>(made.size());
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    char buffer[64] = {};
    size_t got = 0;
    for (ssize_t n; got < sizeof buffer && (n = read(pipeEnds[0], buffer + got,
                                                     sizeof buffer - got)) > 0;)
        got += static_cast<size_t>(n);
    close(pipeEnds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return std::string(buffer, got);
}

}  // namespace

// A forked child draws random bytes of its own: the row tag and the serial number it makes next
// are not the ones its parent makes next from the same drawn bytes.
TEST_F(BaseFuncsTest, AForkedChildDrawsRandomBytesOfItsOwn) {
    const std::string salt = "a1b2c3d4e5f";
    ASSERT_EQ(funcs->NewRowTag(salt).size(), 48u);  // the parent has bytes drawn and unused
    const std::string childTag = MadeInAForkedChild([&] { return funcs->NewRowTag(salt); });
    ASSERT_EQ(childTag.size(), 48u);
    EXPECT_TRUE(funcs->CheckRowTag(childTag, salt));
    EXPECT_NE(childTag.substr(0, 16), funcs->NewRowTag(salt).substr(0, 16));

    ASSERT_EQ(funcs->NewSerialNo().size(), 32u);
    const std::string childSerial = MadeInAForkedChild([&] { return funcs->NewSerialNo(); });
    ASSERT_EQ(childSerial.size(), 32u);
    EXPECT_NE(childSerial, funcs->NewSerialNo());
}

TEST_F(BaseFuncsTest, Base64KnownValuesAndRoundTrip) {
    const std::pair<std::string, std::string> known[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [bytes, text] : known) {
        EXPECT_EQ(funcs->Base64Encode(bytes), text);
        EXPECT_EQ(funcs->Base64Decode(text), bytes);
    }
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(funcs->Base64Decode(funcs->Base64Encode(all)), all);
    EXPECT_EQ(funcs->Base64Decode("Zm9v\r\nYmFy"), "foobar");
}

TEST_F(BaseFuncsTest, Base64RejectsBadText) {
    for (const char* bad : {"Zg=", "Zm9v!", "=Zg=", "Zg==Zg==", "Z===", "====", "Zm9vY", "Zm-v"}) {
        EXPECT_THROW(funcs->Base64Decode(bad), rtl::EConvertError) << bad;
    }
}

}  // namespace
}  // namespace svclib
