#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Text helpers. Every text inside the program is UTF-8; GBK and UTF-16 appear only at the edges
// where bytes or code units matter (byte-length limits, digests, files a peer reads).
namespace rtl {

// UTF-8 -> GBK bytes. Characters GBK lacks are encoded as GB18030 encodes them (never dropped).
// Throws rtl::EConvertError for text that is not valid UTF-8.
std::string ToGbk(std::string_view utf8);
// GBK (or GB18030) bytes -> UTF-8.
// Throws rtl::EConvertError for byte sequences that are not valid.
std::string FromGbk(std::string_view gbk);
// Length in bytes of the text as GBK (GB18030 for characters GBK lacks).
// Throws rtl::EConvertError for text that is not valid UTF-8.
size_t GbkLength(std::string_view utf8);
// Length in UTF-16 code units (an invalid byte counts as one U+FFFD).
size_t Utf16Length(std::string_view utf8);

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// Code points of the text; invalid bytes become U+FFFD.
std::u32string Utf8ToUtf32(std::string_view utf8);
std::string Utf32ToUtf8(std::u32string_view utf32);
bool IsValidUtf8(std::string_view s);

// Whether the code point is one that no name or other text of a declaration keeps, since a
// reader would not see it as it is or the declaration files could not carry it: a control
// character (C0, DEL, C1); a character that shows nothing or reorders its neighbours (soft
// hyphen U+00AD, U+061C, zero-width U+200B-U+200D, the bidirectional marks, embeddings,
// overrides and isolates U+200E, U+200F, U+202A-U+202E, U+2066-U+2069, U+2060-U+2064, U+FEFF);
// the line and paragraph separators U+2028, U+2029; a private-use character; a noncharacter
// (U+FDD0-U+FDEF, U+xxFFFE, U+xxFFFF); or any character GBK, the encoding of the declaration
// files, cannot write (among them every one beyond the basic plane, such as an emoji).
// "丁\u200B四" would otherwise be a second 丁四 no one can tell apart.
bool IsHiddenControl(char32_t cp);
// Whether the UTF-8 text holds such a character (a bad byte is none).
bool HasHiddenControl(std::string_view utf8);
// What a refusal of a text holding such a character (or a bad UTF-8 byte) adds so that the clerk
// can find what to delete, since the box shows nothing where the character is: the first one's
// place, its code shown escaped and why it is refused, e.g. "第2个字符U+200B看不见，请删除。" or
// "第2个字符U+1F600不能写入申报文件（GBK编码），请删除或改用其他字符。". Empty when there is none.
std::string HiddenCharacterNote(std::string_view utf8);
// An outside value as a message shows it: each such character and each bad UTF-8 byte written
// as an escape ("\u202E", "\U0001F600" beyond the basic plane, "\xFF"), at most `chars`
// characters kept and "…" where it was cut.
std::string ShownText(std::string_view utf8, size_t chars = size_t(-1));

// Full-width Latin letters and digits (U+FF21-U+FF3A, U+FF41-U+FF5A, U+FF10-U+FF19) as their
// ASCII forms, everything else as it is: "ＲＤ０１" gives "RD01", "丁Ａ" gives "丁A".
std::string HalfWidthLettersDigits(std::string_view utf8);

// ASCII-only case folding: other bytes (all of multi-byte UTF-8) stay unchanged.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// Case-insensitive (ASCII letters only) comparison: <0, 0, >0.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
bool StartsText(std::string_view prefix, std::string_view s);
bool EndsText(std::string_view suffix, std::string_view s);
// Position of the first case-insensitive occurrence of `needle`, or npos.
size_t PosText(std::string_view needle, std::string_view s, size_t from = 0);
// Whether `text` matches `pattern`, where "*" stands for any run of characters (ASCII letters
// compared without case).
bool MatchesWildcard(std::string_view text, std::string_view pattern);

// Hash and equality that fold ASCII case, for unordered containers keyed by text.
struct TextHashNoCase {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept;
};
struct TextEqualNoCase {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        return SameText(a, b);
    }
};
struct TextLessNoCase {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        return CompareText(a, b) < 0;
    }
};

// Trim removes ASCII control characters and blanks (<= ' ') at the ends, as the class library did.
std::string Trim(std::string_view s);
// The same without a copy: a view into `s`.
std::string_view TrimView(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// Split at every occurrence of `delim` (empty parts kept: "" gives one empty part).
std::vector<std::string> Split(std::string_view s, std::string_view delim);
std::string Join(const std::vector<std::string>& parts, std::string_view delim);
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);
// Case-insensitive replace of every occurrence.
std::string ReplaceAllText(std::string_view s, std::string_view from, std::string_view to);

// Text made safe for XML element content and for attribute values in either quote: & < > " '
// become entities, tab and line breaks become character references (an attribute keeps them),
// and the other control characters, which XML 1.0 cannot carry at all, are dropped.
std::string XmlEscape(std::string_view s);

// Strict whole-text decimal number parsing (blanks around and a sign allowed; "." is the decimal
// point whatever the locale); false for anything else, including values out of range.
bool TryStrToInt(std::string_view s, int32_t& out);
bool TryStrToInt64(std::string_view s, int64_t& out);
bool TryStrToFloat(std::string_view s, double& out);
// With a default for text that is not a number.
int32_t StrToIntDef(std::string_view s, int32_t def);
int64_t StrToInt64Def(std::string_view s, int64_t def);
double StrToFloatDef(std::string_view s, double def);
// Throws rtl::EConvertError with "'%s' is not a valid integer value" style text.
int32_t StrToInt(std::string_view s);
int64_t StrToInt64(std::string_view s);
double StrToFloat(std::string_view s);

std::string IntToStr(int64_t v);

}  // namespace rtl
