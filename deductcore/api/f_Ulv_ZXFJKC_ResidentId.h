#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "deductcore/api/f_Ulv_ZXFJKC_BaseIntf.h"
#include "framework/f_Accessors.h"
#include "rtl/DateTime.h"
#include "svclib/IBaseFuncs.h"

// What a resident identity card's number ("201") tells of its holder, as the person's own
// record takes it: the editors, the imports and the store fill a row's birth date from it.
namespace deductcore {

inline constexpr std::string_view ResidentIdKind = "201";

// The birth date the number carries; nothing for another kind or a number without a date.
inline std::optional<rtl::TDateTime> BirthOfResidentId(std::string_view zzlx,
                                                       std::string_view zzhm) {
    if (zzlx != ResidentIdKind) return std::nullopt;
    const std::string text = framework::GetBaseFuncs()->GetBirthdayFromSFZ(zzhm);
    const auto date = rtl::TryParseDateTime(text);
    if (!date) return std::nullopt;
    return rtl::DateOf(*date);
}

// A co-supporter holding a resident identity card: its birth date and the relationship "7"
// (兄、弟、姐、妹); another kind changes nothing.
inline void CompleteCoSupporter(IUlv_ZXFJKC_GTSYR& row) {
    const auto born = BirthOfResidentId(row.GetZZLX(), row.GetZZHM());
    if (!born) return;
    row.SetCSRQ(*born);
    row.SetYNSRGX("7");
}

}  // namespace deductcore
