#pragma once

#include <string>

// One character of each kind that no name or other text of a declaration keeps
// (rtl::IsHiddenControl), for the tests of every road a text comes in by: each road refuses a
// name holding any of them with the words it gives a control character, followed by the
// character's place, its code and why (rtl::HiddenCharacterNote), so that the clerk can find
// what the box does not show.
namespace testsupport {

inline constexpr const char* Invisible = "看不见，请删除。";
inline constexpr const char* NotStandard = "不是标准字符，请删除。";
inline constexpr const char* NotGbk = "不能写入申报文件（GBK编码），请删除或改用其他字符。";

struct TRefusedCharacter {
    const char* What;
    const char* Text;  // UTF-8
    const char* Code;  // as the refusal names it
    const char* Why;
};

inline constexpr TRefusedCharacter RefusedCharacters[] = {
    {"zero-width space U+200B", "\u200B", "U+200B", Invisible},
    {"zero-width non-joiner U+200C", "\u200C", "U+200C", Invisible},
    {"zero-width joiner U+200D", "\u200D", "U+200D", Invisible},
    {"word joiner U+2060", "\u2060", "U+2060", Invisible},
    {"byte order mark U+FEFF", "\uFEFF", "U+FEFF", Invisible},
    {"soft hyphen U+00AD", "\u00AD", "U+00AD", Invisible},
    {"Arabic letter mark U+061C", "\u061C", "U+061C", Invisible},
    {"line separator U+2028", "\u2028", "U+2028", Invisible},
    {"paragraph separator U+2029", "\u2029", "U+2029", Invisible},
    {"private use U+E000", "\uE000", "U+E000", NotStandard},
    {"noncharacter U+FFFF", "\uFFFF", "U+FFFF", NotStandard},
    {"noncharacter U+FDD0", "\uFDD0", "U+FDD0", NotStandard},
    {"emoji U+1F600", "\U0001F600", "U+1F600", NotGbk},
    {"U+4DAE, written by GB18030 but not by GBK", "\u4DAE", "U+4DAE", NotGbk},
};

// What a refusal adds after its own words for a text whose `place`th character (from 1) is `c`.
inline std::string RefusalNote(const TRefusedCharacter& c, int place) {
    return "第" + std::to_string(place) + "个字符" + c.Code + c.Why;
}

}  // namespace testsupport
