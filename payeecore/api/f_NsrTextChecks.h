#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "rtl/Text.h"

// The special characters a certificate number or a name never holds, shared by the person
// records' checks and the views that check a field before asking the tax authority. Characters
// are compared by code point; bad UTF-8 bytes read as U+FFFD, which the table does not hold.
namespace payeecore {

// Punctuation and symbols, half- and full-width, and U+007F.
inline constexpr std::array<char16_t, 59> TSZFTable = {
    0x007E, 0x003F, 0x0021, 0x0040, 0x0023, 0x0024, 0x0025, 0x005E, 0x0026, 0x002A, 0x007F, 0x005C,
    0x002F, 0x003C, 0x003E, 0x007B, 0x007D, 0x002B, 0x003D, 0x003B, 0x003A, 0x0022, 0x007C, 0xFF5C,
    0x005D, 0x005B, 0xFF5E, 0xFF40, 0xFF0A, 0xFE3F, 0xFF01, 0xFF20, 0xFF06, 0xFF03, 0xFFE5, 0xFF05,
    0x2026, 0x2026, 0x2014, 0x00D7, 0xFF0D, 0xFF3F, 0xFF0B, 0xFF1D, 0xFF3B, 0xFF3D, 0xFF5B, 0xFF5D,
    0x3010, 0x3011, 0xFF3C, 0xFF1A, 0xFF1B, 0x201C, 0x300A, 0x300B, 0x3002, 0xFF1F, 0xFF0F};

// The text holds one of the special characters.
inline bool CheckExistTSZF(std::string_view text) {
    for (char32_t c : rtl::Utf8ToUtf32(text)) {
        if (std::find(TSZFTable.begin(), TSZFTable.end(), c) != TSZFTable.end()) return true;
    }
    return false;
}

// The first eleven special characters, each between single quotes, joined by commas, then "等":
// the list that messages about special characters show.
inline std::string GetTSZFText() {
    std::string text;
    for (size_t i = 0; i < 11; ++i) {
        if (i > 0) text += ",";
        text += "'" + rtl::Utf32ToUtf8(std::u32string(1, TSZFTable[i])) + "'";
    }
    return text + "等";
}

}  // namespace payeecore
