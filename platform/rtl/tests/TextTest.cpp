#include "rtl/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>

#include "rtl/Exceptions.h"

namespace rtl {
namespace {

std::string Bytes(std::initializer_list<unsigned char> b) {
    return std::string(b.begin(), b.end());
}

TEST(TextGbkTest, EncodesAndDecodesGbkBytes) {
    const std::string gbk = ToGbk("ab中文");
    EXPECT_EQ(gbk, Bytes({0x61, 0x62, 0xD6, 0xD0, 0xCE, 0xC4}));
    EXPECT_EQ(FromGbk(gbk), "ab中文");
}

TEST(TextGbkTest, CharacterOutsideGbkIsKeptAsGb18030) {
    // U+1F600 has no GBK code; GB18030 gives it four bytes and must give it back.
    const std::string emoji = "\xF0\x9F\x98\x80";
    const std::string gbk = ToGbk("a" + emoji);
    EXPECT_EQ(gbk, Bytes({0x61, 0x94, 0x39, 0xFC, 0x36}));
    EXPECT_EQ(FromGbk(gbk), "a" + emoji);
}

TEST(TextGbkTest, LengthsInGbkBytesAndUtf16Units) {
    struct Case {
        std::string Text;
        size_t Gbk, Utf16;
    };
    std::string chinese37;
    for (int i = 0; i < 37; ++i) chinese37 += "税";
    const Case cases[] = {
        {"", 0, 0},
        {"abc", 3, 3},
        {"ab中文", 6, 4},
        {chinese37, 74, 37},
        {"\xF0\x9F\x98\x80", 4, 2},  // outside GBK and outside the BMP
        {"·", 2, 1},                 // U+00B7 is in GBK
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GbkLength(c.Text), c.Gbk) << c.Text;
        EXPECT_EQ(Utf16Length(c.Text), c.Utf16) << c.Text;
    }
}

TEST(TextGbkTest, InvalidInputIsRefused) {
    const std::string badUtf8[] = {"\xFF", "a\xE4\xB8", "\xED\xA0\x80" /* surrogate */,
                                   "\xC0\xAF" /* overlong */};
    for (const auto& s : badUtf8) {
        EXPECT_THROW(ToGbk(s), EConvertError);
        EXPECT_THROW(GbkLength(s), EConvertError);
    }
    EXPECT_THROW(FromGbk("\xD6"), EConvertError);      // truncated pair
    EXPECT_THROW(FromGbk("\x81\x20"), EConvertError);  // bad trail byte
}

TEST(TextUnicodeTest, Utf16AndUtf32RoundTrip) {
    const std::string text = "a中\xF0\x9F\x98\x80z";
    const std::u16string u16 = Utf8ToUtf16(text);
    EXPECT_EQ(u16, (std::u16string{u'a', u'中', 0xD83D, 0xDE00, u'z'}));
    EXPECT_EQ(Utf16ToUtf8(u16), text);
    const std::u32string u32 = Utf8ToUtf32(text);
    EXPECT_EQ(u32, (std::u32string{U'a', U'中', 0x1F600, U'z'}));
    EXPECT_EQ(Utf32ToUtf8(u32), text);
}

TEST(TextUnicodeTest, InvalidUnitsBecomeReplacementCharacter) {
    EXPECT_EQ(Utf8ToUtf32(std::string("a\xFF") + "b"), (std::u32string{U'a', 0xFFFD, U'b'}));
    EXPECT_EQ(Utf8ToUtf32("\xE4\xB8"), (std::u32string{0xFFFD, 0xFFFD}));
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD800, u'x'}), "\xEF\xBF\xBDx");
    EXPECT_EQ(Utf32ToUtf8(std::u32string{0x110000}), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf16Length("a\xFF"), 2u);
}

TEST(TextUnicodeTest, Utf8Validation) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"plain", true},
        {"中文\xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xE0\x80\xAF", false},      // overlong
        {"\xED\xBF\xBF", false},      // surrogate
        {"\x80", false},              // lone continuation byte
        {"\xE4\xB8", false},          // truncated
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(IsValidUtf8(text), valid) << text;
}

TEST(TextHiddenControlTest, ControlsAndBidiMarksAreFoundAndShownEscaped) {
    struct Case {
        const char* what;
        std::string text;
        bool hidden;
        std::string shown;
    } cases[] = {
        {"plain and Chinese", "张三 abc", false, "张三 abc"},
        {"C0, NUL and DEL", std::string("a\0b\x1b[2Jc\x7f", 9), true,
         "a\\u0000b\\u001B[2Jc\\u007F"},
        {"line break", "a\nb", true, "a\\u000Ab"},
        {"C1 (U+0085, U+009B)", "a\u0085b\u009B", true, "a\\u0085b\\u009B"},
        {"no-break space, the first character past C1, which GBK cannot write", "\u00A0", true,
         "\\u00A0"},
        {"right-to-left override", "张\u202E三", true, "张\\u202E三"},
        {"marks and embeddings", "\u200E\u200F\u202A", true, "\\u200E\\u200F\\u202A"},
        {"isolates", "\u2066\u2069", true, "\\u2066\\u2069"},
        {"neighbours of the bidi ranges: invisible or not in GBK", "\u200D\u2029\u202F\u2065\u206A",
         true, "\\u200D\\u2029\\u202F\\u2065\\u206A"},
        {"a bad byte is escaped, not hidden",
         "a\xFF"
         "b",
         false, "a\\xFFb"},
        {"empty", "", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasHiddenControl(c.text), c.hidden) << c.what;
        EXPECT_EQ(ShownText(c.text), c.shown) << c.what;
    }
    // Cut by characters, an escape counting as the one character it stands for.
    EXPECT_EQ(ShownText("张三李四", 2), "张三…");
    EXPECT_EQ(ShownText("\u202E张三", 2), "\\u202E张…");
    EXPECT_EQ(ShownText("abc", 3), "abc");
}

// A refusal names the first such character by place and code and says why: the box shows nothing
// where an invisible one stands.
TEST(TextHiddenControlTest, TheNoteNamesTheFirstCharacterAndWhy) {
    const std::string invisible = "看不见，请删除。";
    const std::string odd = "不是标准字符，请删除。";
    const std::string gbk = "不能写入申报文件（GBK编码），请删除或改用其他字符。";
    const struct {
        const char* what;
        std::string text;
        std::string note;
    } cases[] = {
        {"nothing refused", "王五 abc", ""},
        {"empty", "", ""},
        {"zero-width space", "王\u200B五", "第2个字符U+200B" + invisible},
        {"only the first is named", "\uFEFF王\u200B", "第1个字符U+FEFF" + invisible},
        {"line break", "王\n五", "第2个字符U+000A" + invisible},
        {"C1 control", "王五\u0085", "第3个字符U+0085" + invisible},
        {"line separator", "王\u2028", "第2个字符U+2028" + invisible},
        {"private use", "王\uE000", "第2个字符U+E000" + odd},
        {"noncharacter", "\uFFFF", "第1个字符U+FFFF" + odd},
        {"emoji: it shows, GBK cannot write it", "王\U0001F600", "第2个字符U+1F600" + gbk},
        {"GB18030 only", "\u4DAE", "第1个字符U+4DAE" + gbk},
        {"bad byte", "王\xFF", "第2个字符的字节\\xFF不是正确的UTF-8编码，请重新输入。"},
    };
    for (const auto& c : cases) EXPECT_EQ(HiddenCharacterNote(c.text), c.note) << c.what;
}

// What a declaration keeps is what a reader sees and what GBK writes; everything else is refused
// as the controls are and shown escaped.
TEST(TextHiddenControlTest, InvisibleUnwritableAndUpperPlaneCharactersAreRefused) {
    struct Case {
        const char* what;
        char32_t cp;
        bool hidden;
    } cases[] = {
        {"zero-width space", 0x200B, true},
        {"zero-width non-joiner", 0x200C, true},
        {"zero-width joiner", 0x200D, true},
        {"word joiner", 0x2060, true},
        {"invisible plus", 0x2064, true},
        {"byte order mark", 0xFEFF, true},
        {"soft hyphen", 0x00AD, true},
        {"Arabic letter mark", 0x061C, true},
        {"line separator", 0x2028, true},
        {"paragraph separator", 0x2029, true},
        {"private use, first", 0xE000, true},
        {"private use, last of the basic plane", 0xF8FF, true},
        {"private use, plane 15", 0xF0000, true},
        {"private use, plane 16", 0x10FFFD, true},
        {"noncharacter U+FFFF", 0xFFFF, true},
        {"noncharacter U+FFFE", 0xFFFE, true},
        {"noncharacter U+FDD0", 0xFDD0, true},
        {"noncharacter U+FDEF", 0xFDEF, true},
        {"noncharacter U+1FFFF", 0x1FFFF, true},
        {"emoji", 0x1F600, true},
        {"ideograph of plane 2", 0x20000, true},
        // GB18030 writes these, GBK does not.
        {"ideograph of extension A", 0x4DAE, true},
        {"n with tilde", 0x00F1, true},
        {"bullet", 0x2022, true},
        {"katakana middle dot", 0x30FB, true},
        {"trade mark sign", 0x2122, true},
        {"ideograph", 0x4E01, false},
        {"last ideograph of the unified block GBK writes", 0x9FA5, false},
        {"compatibility ideograph", 0xFA0C, false},
        {"middle dot of minority names", 0x00B7, false},
        {"e with acute (pinyin)", 0x00E9, false},
        {"u with diaeresis", 0x00FC, false},
        {"euro sign, GBK's byte 0x80", 0x20AC, false},
        {"full-width letter", 0xFF21, false},
        {"full-width digit", 0xFF10, false},
        {"circled digit", 0x2460, false},
        {"ideographic zero", 0x3007, false},
        {"ideographic space", 0x3000, false},
        {"em dash", 0x2014, false},
        {"full-width yen", 0xFFE5, false},
        {"tilde", 0x007E, false},
        {"blank", 0x0020, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsHiddenControl(c.cp), c.hidden);
        const std::string text = "丁" + Utf32ToUtf8(std::u32string(1, c.cp)) + "四";
        EXPECT_EQ(HasHiddenControl(text), c.hidden);
        if (!c.hidden) EXPECT_EQ(ShownText(text), text);
    }
    EXPECT_EQ(ShownText("丁\u200B四"), "丁\\u200B四");
    EXPECT_EQ(ShownText("丁\uFEFF\uE000\uFFFF"), "丁\\uFEFF\\uE000\\uFFFF");
    EXPECT_EQ(ShownText("张三\U0001F600"), "张三\\U0001F600");
    EXPECT_EQ(ShownText("\U0010FFFD"), "\\U0010FFFD");
    EXPECT_EQ(ShownText("䶮"), "\\u4DAE");
    // GB18030, which the byte counts use, writes what GBK refuses: it is no test of the rule.
    EXPECT_FALSE(ToGbk("䶮").empty());
}

TEST(TextWidthTest, FullWidthLettersAndDigitsBecomeAscii) {
    struct Case {
        const char* text;
        std::string half;
    } cases[] = {
        {"ＲＤ０１", "RD01"},
        {"ａｚＡＺ０９", "azAZ09"},
        {"丁Ａ1", "丁A1"},
        // Punctuation, the ideographic space and the neighbours of the ranges stay.
        {"／＠［｀｛\u3000", "／＠［｀｛\u3000"},
        {"", ""},
        {"a\xFF"
         "b",
         "a\xFF"
         "b"},
    };
    for (const auto& c : cases) EXPECT_EQ(HalfWidthLettersDigits(c.text), c.half) << c.text;
}

TEST(TextCaseTest, FoldsAsciiOnly) {
    EXPECT_EQ(UpperCase("abc-XYZ 中文 é"), "ABC-XYZ 中文 é");
    EXPECT_EQ(LowerCase("ABC-xyz 中文 É"), "abc-xyz 中文 É");
}

TEST(TextCaseTest, CompareIgnoresAsciiCase) {
    struct Case {
        const char *A, *B;
        int Sign;
    };
    const Case cases[] = {
        {"abc", "ABC", 0}, {"abc", "abd", -1}, {"ab", "abc", -1}, {"b", "A", 1},
        {"", "", 0},       {"中a", "中A", 0},  {"a_", "aZ", 1},  // "_" sorts after the letters
        {"É", "é", -1},  // non-ASCII bytes compare as they are
        {"N0000012", "N0000012", 0}, {"中文", "中文", 0}, {"N0000012", "n0000012", 0},
        {"N0000012", "N0000013", -1},
    };
    for (const auto& c : cases) {
        const int r = CompareText(c.A, c.B);
        EXPECT_EQ((r > 0) - (r < 0), c.Sign) << c.A << " vs " << c.B;
        EXPECT_EQ(SameText(c.A, c.B), c.Sign == 0) << c.A << " vs " << c.B;
    }
}

TEST(TextCaseTest, PrefixSuffixAndPosition) {
    EXPECT_TRUE(StartsText("SELECT", "select * from t"));
    EXPECT_FALSE(StartsText("selects", "select"));
    EXPECT_TRUE(EndsText(".XLS", "工资.xls"));
    EXPECT_FALSE(EndsText(".xls", "xls"));
    EXPECT_EQ(PosText("WHERE", "select 1 where a where"), 9u);
    EXPECT_EQ(PosText("WHERE", "select 1 where a where", 10), 17u);
    EXPECT_EQ(PosText("x", "abc"), std::string_view::npos);
    EXPECT_EQ(PosText("a", "abc", 4), std::string_view::npos);
    EXPECT_EQ(PosText("", "abc", 3), 3u);
}

TEST(TextCaseTest, NoCaseContainersFindAnyCase) {
    std::unordered_map<std::string, int, TextHashNoCase, TextEqualNoCase> map;
    map["TaxNo"] = 1;
    EXPECT_EQ(map.count(std::string_view("TAXNO")), 1u);
    EXPECT_EQ(map.count(std::string_view("taxno")), 1u);
    EXPECT_EQ(map.count(std::string_view("taxn")), 0u);
    EXPECT_EQ(TextHashNoCase{}("aBc中"), TextHashNoCase{}("AbC中"));

    std::set<std::string, TextLessNoCase> set{"b", "A", "c"};
    EXPECT_EQ(std::vector<std::string>(set.begin(), set.end()),
              (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_TRUE(set.contains(std::string_view("B")));
}

TEST(TextWildcardTest, StarStandsForAnyRunAndLettersIgnoreCase) {
    struct TCase {
        const char* Text;
        const char* Pattern;
        bool Matches;
    };
    const std::vector<TCase> cases = {
        {"A001", "*00*", true},  {"A001", "*a0*", true},   {"A001", "*B*", false},
        {"", "**", true},        {"", "*x*", false},       {"张三丰", "*三*", true},
        {"张三丰", "张*", true}, {"张三丰", "*张", false}, {"abcabd", "*abd", true},
        {"abc", "abc", true},    {"abc", "ab", false},     {"aXbXc", "*X*X*", true},
        // Bytes of other characters compare as they are, never folded.
        {"\xC3\x84", "*\xC3\xA4*", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesWildcard(c.Text, c.Pattern), c.Matches) << c.Text << " ~ " << c.Pattern;
    }
}

TEST(TextTrimTest, RemovesControlsAndBlanksAtTheEnds) {
    EXPECT_EQ(Trim(" \t\r\n a b \x01\x1F "), "a b");
    EXPECT_EQ(TrimLeft("  a  "), "a  ");
    EXPECT_EQ(TrimRight("  a  "), "  a");
    EXPECT_EQ(Trim("   "), "");
    // UTF-8 bytes are above the blank range and must stay.
    EXPECT_EQ(Trim(" 中　"), "中　");
    for (std::string_view text : {" \t a b \x01", "", "  ", "x", " 中　 "})
        EXPECT_EQ(TrimView(text), Trim(text)) << text;
    const std::string_view source = "  ab  ";
    EXPECT_EQ(TrimView(source).data(), source.data() + 2);
}

TEST(TextSplitTest, SplitKeepsEmptyPartsAndJoinReverses) {
    struct Case {
        std::string Text, Delim;
        std::vector<std::string> Parts;
    };
    const Case cases[] = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {",a,,b,", ",", {"", "a", "", "b", ""}},
        {"", ",", {""}},
        {"a::b", "::", {"a", "b"}},
        {"abc", "", {"abc"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Split(c.Text, c.Delim), c.Parts) << c.Text;
        if (!c.Delim.empty()) {
            EXPECT_EQ(Join(c.Parts, c.Delim), c.Text);
        }
    }
    EXPECT_EQ(Join({}, ","), "");
}

TEST(TextReplaceTest, ReplacesEveryOccurrence) {
    EXPECT_EQ(ReplaceAll("aXbXc", "X", "--"), "a--b--c");
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("xx", "x", "xx"), "xxxx");
    EXPECT_EQ(ReplaceAllText("Where a WHERE b", "where", "and"), "and a and b");
    EXPECT_EQ(ReplaceAllText("abc", "x", "y"), "abc");
}

TEST(TextNumberTest, IntegerParsing) {
    struct Case {
        const char* Text;
        bool Ok;
        int64_t Value;
    };
    const Case cases[] = {
        {"0", true, 0},           {" 42 ", true, 42},
        {"+7", true, 7},          {"-2147483648", true, std::numeric_limits<int32_t>::min()},
        {"2147483648", false, 0},  // out of int32 range
        {"", false, 0},           {"  ", false, 0},
        {"1.0", false, 0},        {"12a", false, 0},
        {"+-1", false, 0},        {"- 1", false, 0},
        {"0x10", false, 0},
    };
    for (const auto& c : cases) {
        int32_t v = -99;
        EXPECT_EQ(TryStrToInt(c.Text, v), c.Ok) << c.Text;
        EXPECT_EQ(v, c.Ok ? c.Value : -99) << c.Text;  // untouched on failure
        EXPECT_EQ(StrToIntDef(c.Text, -1), c.Ok ? c.Value : -1) << c.Text;
    }
    int64_t big = 0;
    EXPECT_TRUE(TryStrToInt64("9223372036854775807", big));
    EXPECT_EQ(big, std::numeric_limits<int64_t>::max());
    EXPECT_FALSE(TryStrToInt64("9223372036854775808", big));
    EXPECT_EQ(StrToInt64Def("x", 5), 5);
    EXPECT_EQ(StrToInt64(" -12 "), -12);
}

TEST(TextNumberTest, FloatParsing) {
    struct Case {
        const char* Text;
        bool Ok;
        double Value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5},  {" -0.25 ", true, -0.25}, {"+3", true, 3},   {"1e3", true, 1000},
        {".5", true, 0.5},   {"2.", true, 2},          {"1,5", false, 0}, {"inf", false, 0},
        {"nan", false, 0},   {"1e999", false, 0},      {"", false, 0},    {"-", false, 0},
        {"0x1p3", false, 0}, {"1.5.2", false, 0},
    };
    for (const auto& c : cases) {
        double v = -99;
        EXPECT_EQ(TryStrToFloat(c.Text, v), c.Ok) << c.Text;
        EXPECT_DOUBLE_EQ(v, c.Ok ? c.Value : -99) << c.Text;
        EXPECT_DOUBLE_EQ(StrToFloatDef(c.Text, -1), c.Ok ? c.Value : -1) << c.Text;
    }
}

TEST(TextNumberTest, ThrowingParsersNameTheText) {
    try {
        StrToInt("12x");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'12x' is not a valid integer value");
    }
    try {
        StrToFloat("abc");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
    }
    EXPECT_THROW(StrToInt64(""), EConvertError);
    EXPECT_EQ(StrToInt("-5"), -5);
    EXPECT_DOUBLE_EQ(StrToFloat("0.1"), 0.1);
}

TEST(TextNumberTest, IntToStr) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(IntToStr(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
}

TEST(XmlEscapeTest, MarkupQuotesAndControlCharacters) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    } cases[] = {
        {"plain and Chinese", "张三 abc 123", "张三 abc 123"},
        {"markup", "a<b>&c", "a&lt;b&gt;&amp;c"},
        {"both quotes", "p&'\"1", "p&amp;&apos;&quot;1"},
        {"an entity is escaped again", "&amp;", "&amp;amp;"},
        {"tab and line breaks kept as references", "a\tb\r\nc", "a&#9;b&#13;&#10;c"},
        {"other controls dropped", std::string("a\x01" "b\x1F" "\0" "c", 6), "abc"},
        {"DEL and non-ASCII bytes kept", "\x7F\xE4\xB8\xAD", "\x7F\xE4\xB8\xAD"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(XmlEscape(c.text), c.expected) << c.what;
}

}  // namespace
}  // namespace rtl
