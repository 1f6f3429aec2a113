/*
 * Date conversion, version comparison and error logging as free functions that keep no state of
 * their own. Both date functions end in one tolerant parser; a version comparison splits each text
 * into numbers, then walks both lists together.
 */
#include "admincore/core/f_AdminUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"

namespace admincore {

rtl::TDateTime StrToDateTimeDefEx(std::string_view s, rtl::TDateTime def) {
    return rtl::TryParseTolerantDateTime(s).value_or(def);
}

rtl::TDateTime StrToDateTimeDefOf(std::string_view s, rtl::TDateTime def) {
    return StrToDateTimeDefEx(s, def);
}

namespace {

// The numeric parts of a version text; each is capped so that a long run of digits cannot wrap.
std::vector<uint64_t> VersionParts(std::string_view text) {
    // A leading dot also stops the skipping, so ".5" becomes 0 and 5.
    while (!text.empty() && !std::isdigit(static_cast<unsigned char>(text.front())) &&
           text.front() != '.')
        text.remove_prefix(1);
    std::vector<uint64_t> parts{0};
    for (char c : text) {
        if (c == '.') {
            parts.push_back(0);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // Capping after each digit keeps the next product far inside 64 bits; two parts beyond
            // the cap compare equal.
            constexpr uint64_t cap = 1000000000000ULL;
            parts.back() = std::min<uint64_t>(parts.back() * 10 + uint64_t(c - '0'), cap);
        }
    }
    return parts;
}

}  // namespace

int CompareVersions(std::string_view a, std::string_view b) {
    const std::vector<uint64_t> left = VersionParts(a);
    const std::vector<uint64_t> right = VersionParts(b);
    for (size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        // The first unequal part decides: "10.2" beats "9.8" at 10 against 9, while "3.1" equals
        // "V3.1.000".
        const uint64_t l = i < left.size() ? left[i] : 0;
        const uint64_t r = i < right.size() ? right[i] : 0;
        if (l != r) return l < r ? -1 : 1;
    }
    return 0;
}

void DebugLogErrorFmt(std::string_view fmt, std::initializer_list<rtl::FormatArg> args,
                      std::string_view detail, int level) {
    if (!framework::ServiceFactoryExists()) return;
    framework::DebugLogError(rtl::Format(fmt, args), detail, level);
}

}  // namespace admincore
