/*
 * Each check is a pure function over its text, built from small character predicates. Most checks
 * run a predicate over the bytes through AllOf, which refuses empty text; CheckZZHMOfKind decodes
 * UTF-8 first and tests whole code points, since it also admits Hanzi.
 */
#include "svclib/BaseFuncs.h"

#include <algorithm>

#include "rtl/Text.h"

// Form checks of contact data and certificate numbers. They look at the form only: whether a
// mailbox, a phone line or a certificate exists is not known here.
namespace svclib {

namespace {

bool IsDigitCode(char32_t c) { return c >= '0' && c <= '9'; }
bool IsLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsHanzi(char32_t c) { return c >= 0x4E00 && c <= 0x9FA5; }

template <class Pred>
bool AllOf(std::string_view text, Pred pred) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
        // The cast keeps bytes from 0x80 up in the range 128 to 255, outside the ASCII ranges, so
        // a multi-byte UTF-8 character fails each predicate used here.
        return pred(static_cast<unsigned char>(c));
    });
}

bool IsEmailLocalChar(char32_t c) {
    return IsDigitCode(c) || IsLetter(c) || c == '.' || c == '_' || c == '%' || c == '+' ||
           c == '-';
}

bool IsLocalPart(std::string_view local) {
    if (local.empty() || local.size() > 64 || !AllOf(local, IsEmailLocalChar)) return false;
    // The predicate lets dots through, so their placement is tested here: ".a", "a." and "a..b"
    // all fail.
    return local.front() != '.' && local.back() != '.' && local.find("..") == std::string::npos;
}

bool IsDomainLabel(std::string_view label) {
    if (label.empty() || label.size() > 63) return false;
    if (label.front() == '-' || label.back() == '-') return false;
    return AllOf(label, [](char32_t c) { return IsDigitCode(c) || IsLetter(c) || c == '-'; });
}

bool IsDomain(std::string_view domain) {
    const auto labels = rtl::Split(domain, ".");
    if (labels.size() < 2) return false;
    for (const auto& label : labels)
        if (!IsDomainLabel(label)) return false;
    const std::string& top = labels.back();
    return top.size() >= 2 && AllOf(top, IsLetter);
}

}  // namespace

bool TBaseFuncs::CheckEmail(std::string_view text) {
    if (text.size() > 254) return false;
    const size_t at = text.find('@');
    if (at == std::string_view::npos || text.find('@', at + 1) != std::string_view::npos)
        return false;
    return IsLocalPart(text.substr(0, at)) && IsDomain(text.substr(at + 1));
}

bool TBaseFuncs::CheckMobile(std::string_view text) {
    // The length test comes first because it makes the two index reads valid. With digits already
    // ensured, the second one can only be 3 to 9, so "12" at the start fails and "13" passes.
    return text.size() == 11 && IsDigitsOnly(text) && text[0] == '1' && text[1] >= '3';
}

bool TBaseFuncs::CheckPostcode(std::string_view text) {
    return text.size() == 6 && IsDigitsOnly(text);
}

bool TBaseFuncs::IsDigitsAndLetters(std::string_view text) {
    return AllOf(text, [](char32_t c) { return IsDigitCode(c) || IsLetter(c); });
}

bool TBaseFuncs::IsDigitsOnly(std::string_view text) { return AllOf(text, IsDigitCode); }

bool TBaseFuncs::CheckZZHMOfKind(std::string_view zzlx, std::string_view number) {
    if (zzlx != "30" && zzlx != "40") return false;
    const std::u32string chars = rtl::Utf8ToUtf32(number);
    // The limits count characters, not bytes: four Hanzi take 12 bytes in UTF-8 but count as 4.
    if (chars.size() < 4 || chars.size() > 20) return false;
    const bool allowed = std::all_of(chars.begin(), chars.end(), [](char32_t c) {
        return IsDigitCode(c) || IsLetter(c) || IsHanzi(c);
    });
    // At least one digit is required: "AB12" passes, "ABCD" does not.
    return allowed && std::any_of(chars.begin(), chars.end(), IsDigitCode);
}

}  // namespace svclib
