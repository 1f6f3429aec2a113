#pragma once

// One character of each kind that no name or other text of a declaration keeps
// (rtl::IsHiddenControl), for the tests of every road a text comes in by: each road refuses a
// name holding any of them with the words it gives a control character.
namespace testsupport {

struct TRefusedCharacter {
    const char* What;
    const char* Text;  // UTF-8
};

inline constexpr TRefusedCharacter RefusedCharacters[] = {
    {"zero-width space U+200B", "\u200B"},
    {"zero-width non-joiner U+200C", "\u200C"},
    {"zero-width joiner U+200D", "\u200D"},
    {"word joiner U+2060", "\u2060"},
    {"byte order mark U+FEFF", "\uFEFF"},
    {"soft hyphen U+00AD", "\u00AD"},
    {"Arabic letter mark U+061C", "\u061C"},
    {"line separator U+2028", "\u2028"},
    {"paragraph separator U+2029", "\u2029"},
    {"private use U+E000", "\uE000"},
    {"noncharacter U+FFFF", "\uFFFF"},
    {"noncharacter U+FDD0", "\uFDD0"},
    {"emoji U+1F600", "\U0001F600"},
    {"U+4DAE, written by GB18030 but not by GBK", "\u4DAE"},
};

}  // namespace testsupport
