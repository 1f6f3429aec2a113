/*
 * Converts text between UTF-8, UTF-16, UTF-32 and GBK, finds characters that are invisible or that
 * GBK cannot hold, and supplies ASCII case-insensitive comparison, trimming, splitting, replacing,
 * XML escaping and number parsing. Work on UTF-8 characters goes through DecodeUtf8 and
 * AppendUtf8, so bad bytes are judged alike: a caller either refuses them, shows them or puts
 * U+FFFD in their place. GBK conversion goes through TIconv, which also builds the table behind
 * IsHiddenControl. Case folding and blank trimming touch ASCII bytes alone, so they leave
 * multi-byte characters whole.
 */
#include "rtl/Text.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include "rtl/Exceptions.h"

namespace rtl {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Lies above U+10FFFF, so it cannot be mistaken for a decoded character, not even for a U+FFFD
// that really stands in the text.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one code point at s[i] and advances i. Overlong forms, surrogates and values above
// U+10FFFF are invalid; an invalid sequence consumes one byte so decoding can resume.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra;
    char32_t cp;
    // The smallest code point that needs this length. A smaller result is an overlong form: C0 80
    // decodes to 0, below 0x80, and is refused.
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return kInvalid;
    }
    // The sequence would run past the end. The caller must pass i below s.size(), so the
    // subtraction cannot wrap.
    if (s.size() - i <= static_cast<size_t>(extra)) {
        ++i;
        return kInvalid;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kInvalid;
        }
        // Each continuation byte adds six bits: for E4 B8 AD, cp goes from 4 to 0x138 and then to
        // 0x4E2D.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kInvalid;
    }
    i += extra + 1;
    return cp;
}

bool IsScalar(char32_t cp) { return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

void AppendUtf8(std::string& out, char32_t cp) {
    // Surrogates and values above U+10FFFF have no UTF-8 form, so the output stays valid UTF-8
    // whatever comes in.
    if (!IsScalar(cp)) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // U+00E9 gives C3 A9: the top bits are 3, the low six 0x29.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// One iconv descriptor per thread and direction: a descriptor keeps shift state and must not be
// shared between threads.
class TIconv {
public:
    // A failed open is not reported here; Convert throws EConvertError when the converter is first
    // used.
    TIconv(const char* to, const char* from) : FCd(iconv_open(to, from)) {}
    ~TIconv() {
        if (FCd != reinterpret_cast<iconv_t>(-1)) iconv_close(FCd);
    }
    // The descriptor has one owner; a copy would close it twice.
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;

    // Converts the whole input; false on an invalid or incomplete sequence.
    bool Convert(std::string_view in, std::string& out) {
        if (FCd == reinterpret_cast<iconv_t>(-1)) {
            throw EConvertError(std::string("text conversion unavailable: ") +
                                std::strerror(errno));
        }
        // Puts the descriptor back in its initial state, so a conversion that failed earlier
        // leaves nothing behind. MakeGbkTable relies on this when it reuses one converter after
        // refusals.
        iconv(FCd, nullptr, nullptr, nullptr, nullptr);
        out.assign(in.size() * 2 + 16, '\0');
        // iconv takes a non-const pointer but does not write to the input.
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        size_t done = 0;
        for (;;) {
            char* dst = out.data() + done;
            size_t dstLeft = out.size() - done;
            size_t r = iconv(FCd, &src, &srcLeft, &dst, &dstLeft);
            // Kept as an offset, not a pointer, because the resize below may move the buffer.
            // iconv has advanced src and srcLeft, so the next round goes on where this one ran out
            // of room.
            done = out.size() - dstLeft;
            if (r != static_cast<size_t>(-1)) break;
            // A full buffer is the one error worth another round; an invalid or cut-off sequence
            // ends the conversion.
            if (errno != E2BIG) return false;
            out.resize(out.size() * 2);
        }
        // Flush any pending shift sequence.
        for (;;) {
            char* dst = out.data() + done;
            size_t dstLeft = out.size() - done;
            size_t r = iconv(FCd, nullptr, nullptr, &dst, &dstLeft);
            done = out.size() - dstLeft;
            if (r != static_cast<size_t>(-1)) break;
            if (errno != E2BIG) return false;
            out.resize(out.size() * 2);
        }
        out.resize(done);
        return true;
    }

private:
    iconv_t FCd;
};

// GB18030 is a superset of GBK with identical bytes for every GBK character; it also encodes the
// characters GBK lacks, so nothing is dropped and byte counts match what a GB18030 peer sees.
constexpr const char* kGbkCharset = "GB18030";

// Turns a refused conversion into an EConvertError that names the source encoding passed in what.
std::string ConvertOrThrow(TIconv& cv, std::string_view in, const char* what) {
    std::string out;
    if (!cv.Convert(in, out)) throw EConvertError(std::string("invalid ") + what + " text");
    return out;
}

unsigned char FoldUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
unsigned char FoldLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Counts NUL as a blank too, besides the other control characters and the space.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Equality of two equally long texts with ASCII case folded.
bool EqualFolded(std::string_view a, std::string_view b) {
    // The bound is a's length, so callers must compare the sizes first; a shorter b would be read
    // past its end.
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldUpper(a[i]) != FoldUpper(b[i])) return false;
    }
    return true;
}

template <class Find>
std::string ReplaceWith(std::string_view s, std::string_view from, std::string_view to, Find find) {
    // An empty search text would match at the same place forever, so the input is returned
    // unchanged.
    if (from.empty()) return std::string(s);
    std::string out;
    size_t start = 0;
    for (size_t p = find(s, start); p != std::string_view::npos; p = find(s, start)) {
        out.append(s.substr(start, p - start));
        out.append(to);
        // The search goes on behind the match in s, so inserted text is not searched again:
        // replacing "a" by "aa" in "aba" gives "aabaa" and ends.
        start = p + from.size();
    }
    out.append(s.substr(start));
    return out;
}

// Parses a whole trimmed text as an integer of type T ("+" and "-" signs allowed).
template <class T>
bool TryParseInteger(std::string_view s, T& out) {
    // Holds the trimmed text that v points into, so it must outlive the parse.
    std::string t = Trim(s);
    std::string_view v = t;
    if (!v.empty() && v[0] == '+') {
        v.remove_prefix(1);
        // from_chars accepts "-" but not "+", so the plus is removed by hand; without this test
        // "+-5" would pass as -5.
        if (!v.empty() && v[0] == '-') return false;
    }
    if (v.empty()) return false;
    T value{};
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // The whole text must be used and fit in T: "12a" is refused, and so is "3000000000" for
    // int32_t. out is written on success alone.
    if (ec != std::errc() || end != v.data() + v.size()) return false;
    out = value;
    return true;
}

template <class T>
T IntegerOrThrow(std::string_view s) {
    T v{};
    if (!TryParseInteger(s, v)) {
        throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    }
    return v;
}

// ASCII reads the same in UTF-8 and GBK: most texts need no converter.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string ToGbk(std::string_view utf8) {
    // Checked here so that every decoder's leniency (surrogates, overlong forms) is refused alike.
    if (!IsValidUtf8(utf8)) throw EConvertError("invalid UTF-8 text");
    if (IsAscii(utf8)) return std::string(utf8);
    // A converter a call: one kept would outlive a library whose free does not end what its code
    // made (the gateway's), and a thread_local one would keep a plug-in loaded after its unload.
    TIconv cv(kGbkCharset, "UTF-8");
    return ConvertOrThrow(cv, utf8, "UTF-8");
}

std::string FromGbk(std::string_view gbk) {
    // ASCII text, the empty text included, is returned without opening a converter.
    if (IsAscii(gbk)) return std::string(gbk);
    TIconv cv("UTF-8", kGbkCharset);
    return ConvertOrThrow(cv, gbk, "GBK");
}

size_t GbkLength(std::string_view utf8) {
    size_t ascii = 0;
    while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) ++ascii;
    if (ascii == utf8.size()) return ascii;
    // The leading ASCII is one byte a character in GBK and is counted without converting. The cut
    // cannot split a character, since bytes below 0x80 do not occur inside a multi-byte one. "ab中"
    // gives 2 + 2 = 4. Invalid UTF-8 in the rest throws EConvertError.
    return ascii + ToGbk(utf8.substr(ascii)).size();
}

size_t Utf16Length(std::string_view utf8) {
    size_t n = 0;
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = DecodeUtf8(utf8, i);
        n += (cp != kInvalid && cp > 0xFFFF) ? 2 : 1;  // an invalid byte becomes one U+FFFD
    }
    return n;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: a character takes no more UTF-16 units than it has UTF-8 bytes, and a
    // bad byte becomes one unit.
    out.reserve(utf8.size());
    for (char32_t cp : Utf8ToUtf32(utf8)) {
        if (cp > 0xFFFF) {
            // Splits the 20 bits left over into two surrogates: U+1F600 leaves 0xF600, which gives
            // D83D and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    // Three bytes a unit is the most needed; a surrogate pair takes four bytes for its two units.
    out.reserve(utf16.size() * 3);
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            // The reverse of the split in Utf8ToUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The second unit is consumed here as well.
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, c);  // a lone surrogate becomes U+FFFD there
    }
    return out;
}

std::u32string Utf8ToUtf32(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = DecodeUtf8(utf8, i);
        out += cp == kInvalid ? kReplacement : cp;
    }
    return out;
}

std::string Utf32ToUtf8(std::u32string_view utf32) {
    std::string out;
    out.reserve(utf32.size());
    for (char32_t cp : utf32) AppendUtf8(out, cp);
    return out;
}

bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        if (DecodeUtf8(s, i) == kInvalid) return false;
    }
    return true;
}

namespace {

// One bit per code point of the basic plane: set when strict GBK (not GB18030) writes it. Built
// once from the converter itself, so the table and the files written agree; beyond the basic
// plane GBK writes nothing.
using TGbkTable = std::array<uint64_t, 0x10000 / 64>;

TGbkTable MakeGbkTable() {
    TGbkTable table{};
    TIconv cv("GBK", "UTF-8");
    std::string in, out;
    for (char32_t cp = 0; cp < 0x10000; ++cp) {
        // AppendUtf8 would write a surrogate as U+FFFD, and the table would then hold the answer
        // for that character instead.
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        in.clear();
        AppendUtf8(in, cp);
        if (cv.Convert(in, out)) table[cp / 64] |= uint64_t(1) << (cp % 64);
    }
    return table;
}

bool GbkWrites(char32_t cp) {
    // Built on the first call, which tries over 60,000 characters; other threads wait for it. If
    // the converter cannot be opened, the exception passes to the caller and the next call builds
    // again.
    static const TGbkTable table = MakeGbkTable();
    // The range test must come first: the table has no word for code points from 0x10000 up.
    return cp < 0x10000 && ((table[cp / 64] >> (cp % 64)) & 1) != 0;
}

// Characters that show nothing or reorder what is around them, besides the controls.
bool IsInvisible(char32_t cp) {
    return cp == 0x00AD || cp == 0x061C || (cp >= 0x200B && cp <= 0x200F) ||
           (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2069) || cp == 0xFEFF;
}

bool IsPrivateUse(char32_t cp) { return (cp >= 0xE000 && cp <= 0xF8FF) || cp >= 0xF0000; }

bool IsNoncharacter(char32_t cp) {
    // The mask catches the last two code points of each plane, such as U+FFFE and U+1FFFF.
    return (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
}

}  // namespace

bool IsHiddenControl(char32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
    if (IsInvisible(cp) || IsPrivateUse(cp) || IsNoncharacter(cp)) return true;
    // Reached by characters that are visible and standard. Those beyond the basic plane, such as
    // U+1F600, count as hidden here because GBK has no form for them.
    return !GbkWrites(cp);
}

bool HasHiddenControl(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = DecodeUtf8(utf8, i);
        // Invalid bytes are passed over, so a false result does not mean that the text is valid
        // UTF-8.
        if (cp != kInvalid && IsHiddenControl(cp)) return true;
    }
    return false;
}

std::string HiddenCharacterNote(std::string_view utf8) {
    constexpr char kHex[] = "0123456789ABCDEF";
    size_t place = 0;
    for (size_t i = 0; i < utf8.size();) {
        // Counts characters from 1, with a bad byte counting as one, so the number in the note is
        // a character position and not a byte offset.
        ++place;
        const size_t from = i;
        const char32_t cp = DecodeUtf8(utf8, i);
        if (cp == kInvalid) {
            // i has already moved past the bad byte, so it is read at the position saved before
            // decoding.
            const auto b = static_cast<unsigned char>(utf8[from]);
            return "第" + std::to_string(place) + "个字符的字节\\x" + kHex[b >> 4] + kHex[b & 0xF] +
                   "不是正确的UTF-8编码，请重新输入。";
        }
        if (!IsHiddenControl(cp)) continue;
        std::string code = "U+";
        // At least four digits, more when the value needs them: U+200B, U+1F600, U+10FFFF.
        const int digits = cp > 0xFFFF ? (cp > 0xFFFFF ? 6 : 5) : 4;
        for (int d = digits - 1; d >= 0; --d) code += kHex[(cp >> (4 * d)) & 0xF];
        const char* why;
        // Follows the order of the tests in IsHiddenControl, so what is left for the last branch
        // is a character refused for GBK alone.
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || IsInvisible(cp))
            why = "看不见，请删除。";
        else if (IsPrivateUse(cp) || IsNoncharacter(cp))
            why = "不是标准字符，请删除。";
        else
            why = "不能写入申报文件（GBK编码），请删除或改用其他字符。";
        return "第" + std::to_string(place) + "个字符" + code + why;
    }
    return {};
}

std::string ShownText(std::string_view utf8, size_t chars) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    size_t seen = 0;
    for (size_t i = 0; i < utf8.size();) {
        // Tested before decoding, so the ellipsis appears when at least one more character
        // follows; a text of exactly chars characters gets none. The limit counts characters of
        // the input, not the longer escapes written for them.
        if (seen++ == chars) return shown + "…";
        const size_t from = i;
        const char32_t cp = DecodeUtf8(utf8, i);
        if (cp == kInvalid) {
            const auto b = static_cast<unsigned char>(utf8[from]);
            // A bad byte FF is shown as the four characters \xFF.
            shown += {'\\', 'x', kHex[b >> 4], kHex[b & 0xF]};
        } else if (IsHiddenControl(cp)) {
            // "\u200B" in the basic plane, "\U0001F600" beyond it.
            const int digits = cp > 0xFFFF ? 8 : 4;
            shown += {'\\', digits == 8 ? 'U' : 'u'};
            for (int d = digits - 1; d >= 0; --d) shown += kHex[(cp >> (4 * d)) & 0xF];
        } else {
            shown.append(utf8.substr(from, i - from));
        }
    }
    return shown;
}

std::string HalfWidthLettersDigits(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const size_t from = i;
        const char32_t cp = DecodeUtf8(utf8, i);
        // Full-width digits, capitals and small letters lie 0xFEE0 above their ASCII forms: U+FF21
        // becomes 0x41, "A". Other full-width signs are copied unchanged.
        if ((cp >= 0xFF10 && cp <= 0xFF19) || (cp >= 0xFF21 && cp <= 0xFF3A) ||
            (cp >= 0xFF41 && cp <= 0xFF5A))
            out += static_cast<char>(cp - 0xFEE0);
        else
            out.append(utf8.substr(from, i - from));  // a bad byte stays as it was
    }
    return out;
}

std::string UpperCase(std::string_view s) {
    std::string out(s);
    // Bytes from 0x80 up pass through FoldUpper unchanged, so UTF-8 characters stay intact and the
    // length does not change.
    for (char& c : out) c = static_cast<char>(FoldUpper(c));
    return out;
}

std::string LowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(FoldLower(c));
    return out;
}

// Folds to upper case as the class library did, so "_" sorts after the letters.
int CompareText(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Unsigned bytes are compared, so non-ASCII text sorts after ASCII. Callers may use the
        // sign of the result, not its size.
        const int d = FoldUpper(a[i]) - FoldUpper(b[i]);
        if (d != 0) return d;
    }
    if (a.size() == b.size()) return 0;
    // When one text begins the other, the shorter sorts first: "ab" comes before "ABC".
    return a.size() < b.size() ? -1 : 1;
}

bool MatchesWildcard(std::string_view text, std::string_view pattern) {
    // Greedy walk with one back-track point: the last "*" seen.
    size_t t = 0, p = 0, star = std::string_view::npos, mark = 0;
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    while (t < text.size()) {
        // Tested before the literal comparison, so a "*" in the pattern is a wildcard even where
        // the text holds a "*" too.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && fold(pattern[p]) == fold(text[t])) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            // Lets the last "*" take one more character and tries the rest of the pattern again.
            // For "abcbd" and "*bd" the first "b" fails at "c"; the walk resumes there and matches
            // from the second "b".
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Stars left at the end match nothing; other pattern characters left over mean no match.
    return p == pattern.size();
}

bool SameText(std::string_view a, std::string_view b) {
    // Most texts compared are the same bytes (keys found by their hash, codes): one memcmp.
    return a.size() == b.size() && (a == b || EqualFolded(a, b));
}

bool StartsText(std::string_view prefix, std::string_view s) {
    // The size test comes first: EqualFolded needs equal lengths, and a short s could not supply
    // them.
    return prefix.size() <= s.size() && EqualFolded(prefix, s.substr(0, prefix.size()));
}

bool EndsText(std::string_view suffix, std::string_view s) {
    return suffix.size() <= s.size() && EqualFolded(suffix, s.substr(s.size() - suffix.size()));
}

size_t PosText(std::string_view needle, std::string_view s, size_t from) {
    // from is tested first so that the subtraction cannot wrap. An empty needle is found at from
    // itself, even at the end of s.
    if (from > s.size() || needle.size() > s.size() - from) return std::string_view::npos;
    for (size_t i = from; i + needle.size() <= s.size(); ++i) {
        if (EqualFolded(needle, s.substr(i, needle.size()))) return i;
    }
    return std::string_view::npos;
}

size_t TextHashNoCase::operator()(std::string_view s) const noexcept {
    // FNV-1a over the folded bytes.
    uint64_t h = 14695981039346656037ull;
    for (char c : s) {
        // Folds as SameText does, so texts equal without case get the same hash, as a hash table
        // keyed that way requires.
        h ^= FoldUpper(c);
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

std::string_view TrimView(std::string_view s) {
    // The result points into s and is valid as long as the text behind s is. A text of blanks
    // alone gives an empty view.
    size_t i = 0, n = s.size();
    while (i < n && IsBlank(s[i])) ++i;
    while (n > i && IsBlank(s[n - 1])) --n;
    return s.substr(i, n - i);
}

std::string TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1])) --n;
    return std::string(s.substr(0, n));
}

std::vector<std::string> Split(std::string_view s, std::string_view delim) {
    std::vector<std::string> parts;
    // An empty delimiter cannot move the search forward, so the whole text becomes the single
    // part.
    if (delim.empty()) {
        parts.emplace_back(s);
        return parts;
    }
    size_t start = 0;
    for (size_t p = s.find(delim); p != std::string_view::npos; p = s.find(delim, start)) {
        parts.emplace_back(s.substr(start, p - start));
        start = p + delim.size();
    }
    // The rest is added even when empty: "a," gives "a" and an empty part, and an empty text gives
    // one empty part.
    parts.emplace_back(s.substr(start));
    return parts;
}

std::string Join(const std::vector<std::string>& parts, std::string_view delim) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out.append(delim);
        out.append(parts[i]);
    }
    return out;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
    // Case-sensitive search; ReplaceAllText shares the loop and differs in using PosText.
    return ReplaceWith(s, from, to,
                       [from](std::string_view t, size_t start) { return t.find(from, start); });
}

std::string ReplaceAllText(std::string_view s, std::string_view from, std::string_view to) {
    return ReplaceWith(
        s, from, to, [from](std::string_view t, size_t start) { return PosText(from, t, start); });
}

std::string XmlEscape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        // One pass over the input, so the "&" of an entity just written is not escaped again.
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '\t':
                // Written as a character reference because an XML parser turns a plain tab or line
                // break in an attribute value into a space.
                out += "&#9;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                // Drops the remaining control characters, which XML 1.0 cannot carry even as
                // references. UTF-8 bytes from 0x80 up pass.
                if (static_cast<unsigned char>(c) >= 0x20) out += c;
        }
    }
    return out;
}

bool TryStrToInt(std::string_view s, int32_t& out) { return TryParseInteger(s, out); }

bool TryStrToInt64(std::string_view s, int64_t& out) { return TryParseInteger(s, out); }

bool TryStrToFloat(std::string_view s, double& out) {
    std::string_view v = TrimView(s);
    // Only plain decimal forms: from_chars would also take "inf", "nan" and hexadecimal.
    bool digit = false;
    for (char c : v) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') {
            // The loop checks characters, not their order; a form such as "1-2" passes here and is
            // refused below because from_chars stops early.
            return false;
        }
    }
    if (!digit) return false;
    // A digit was seen, so v is not empty and v[0] may be read.
    if (v[0] == '+') {
        v.remove_prefix(1);
        if (v.empty() || v[0] == '-' || v[0] == '+') return false;
    }
    double value = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // Refuses leftover characters and values out of range, such as "1e999"; out then keeps its old
    // value.
    if (ec != std::errc() || end != v.data() + v.size()) return false;
    out = value;
    return true;
}

int32_t StrToIntDef(std::string_view s, int32_t def) {
    int32_t v;
    // v has no initial value and is read only after a successful parse.
    return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(std::string_view s, int64_t def) {
    int64_t v;
    return TryStrToInt64(s, v) ? v : def;
}

double StrToFloatDef(std::string_view s, double def) {
    double v;
    return TryStrToFloat(s, v) ? v : def;
}

int32_t StrToInt(std::string_view s) { return IntegerOrThrow<int32_t>(s); }

int64_t StrToInt64(std::string_view s) { return IntegerOrThrow<int64_t>(s); }

double StrToFloat(std::string_view s) {
    double v;
    if (!TryStrToFloat(s, v)) {
        // The message quotes the text as given, before trimming.
        throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
    }
    return v;
}

std::string IntToStr(int64_t v) { return std::to_string(v); }

}  // namespace rtl
