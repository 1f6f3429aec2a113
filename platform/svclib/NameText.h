#pragma once

#include <string>
#include <string_view>

#include "rtl/Text.h"

namespace svclib {

// A person's name in the form the tax authority keeps it, for the requests that find a person by
// name: blanks (also the ideographic one) removed at both ends and each run inside reduced to
// one; full-width letters, digits and signs made half-width; the separating dot of a
// transcribed name made the middle dot "·" without blanks beside it, whichever dot was typed
// ("•", "‧", "∙", "⋅", "・", "･", and "." or "．" between two Chinese characters). Text that is
// not UTF-8 comes back as it is. One rule for the library and the plug-ins.
inline std::string ConvertName(std::string_view name) {
    if (!rtl::IsValidUtf8(name)) return std::string(name);
    constexpr char32_t Dot = U'\u00B7';
    const auto isHan = [](char32_t c) {
        return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF);
    };
    const auto isBlank = [](char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; };
    const auto isDot = [](char32_t c) {
        return c == Dot || c == 0x2022 || c == 0x2027 || c == 0x2219 || c == 0x22C5 ||
               c == 0x30FB || c == 0xFF65 || c == 0x0387;
    };

    // Half-width characters, one kind of dot and runs of blanks as one blank.
    std::u32string text;
    for (char32_t c : rtl::Utf8ToUtf32(name)) {
        if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;
        if (isDot(c)) c = Dot;
        if (isBlank(c)) {
            if (!text.empty() && text.back() != U' ') text += U' ';
            continue;
        }
        text += c;
    }
    if (!text.empty() && text.back() == U' ') text.pop_back();
    // A full stop between two Chinese characters (blanks aside) separates a transcribed name.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != U'.') continue;
        size_t before = i, after = i + 1;
        if (before > 0 && text[before - 1] == U' ') --before;
        if (after < text.size() && text[after] == U' ') ++after;
        if (before > 0 && after < text.size() && isHan(text[before - 1]) && isHan(text[after]))
            text[i] = Dot;
    }
    // No blank beside the dot.
    std::u32string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U' ' && ((!out.empty() && out.back() == Dot) ||
                                (i + 1 < text.size() && text[i + 1] == Dot)))
            continue;
        out += text[i];
    }
    return rtl::Utf32ToUtf8(out);
}

}  // namespace svclib
