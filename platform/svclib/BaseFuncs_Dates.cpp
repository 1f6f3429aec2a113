#include "svclib/BaseFuncs.h"

#include <cstdio>

#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"

// Months "YYYYMM" and text to date-time.
namespace svclib {

namespace {

struct Month {
    int Year, Number;
};

Month ParseMonth(std::string_view text) {
    std::string t = rtl::Trim(text);
    bool digits = t.size() == 6;
    for (char c : t) digits = digits && c >= '0' && c <= '9';
    int year = digits ? rtl::StrToIntDef(t.substr(0, 4), 0) : 0;
    int month = digits ? rtl::StrToIntDef(t.substr(4, 2), 0) : 0;
    if (year < 1 || month < 1 || month > 12) {
        throw rtl::EConvertError("'" + std::string(text) + "' is not a valid month");
    }
    return {year, month};
}

std::string MonthText(int year, int month) {
    if (year < 1 || year > 9999) {
        throw rtl::EConvertError("month " + std::to_string(year) + "/" + std::to_string(month) +
                                 " is out of range");
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d", year, month);
    return text;
}

}  // namespace

std::string TBaseFuncs::IncMonthText(std::string_view yyyymm, int32_t months) {
    Month m = ParseMonth(yyyymm);
    int64_t index = int64_t(m.Year) * 12 + (m.Number - 1) + months;
    if (index < 12 || index >= int64_t(10000) * 12) {
        throw rtl::EConvertError("'" + std::string(yyyymm) + "' + " + std::to_string(months) +
                                 " months is out of range");
    }
    return MonthText(static_cast<int>(index / 12), static_cast<int>(index % 12) + 1);
}

std::string TBaseFuncs::GetPriorMonth(std::string_view yyyymm) { return IncMonthText(yyyymm, -1); }

std::string TBaseFuncs::GetNextMonth(std::string_view yyyymm) { return IncMonthText(yyyymm, 1); }

rtl::TDateTime TBaseFuncs::FirstDayOfMonth(std::string_view yyyymm) {
    Month m = ParseMonth(yyyymm);
    return rtl::EncodeDate(m.Year, m.Number, 1);
}

rtl::TDateTime TBaseFuncs::LastDayOfMonth(std::string_view yyyymm) {
    Month m = ParseMonth(yyyymm);
    return rtl::EncodeDate(m.Year, m.Number, rtl::DaysInMonth(m.Year, m.Number));
}

std::string TBaseFuncs::FormatMonth(std::string_view yyyymm, std::string_view pattern) {
    return rtl::FormatDateTime(pattern, FirstDayOfMonth(yyyymm));
}

rtl::TDateTime TBaseFuncs::StrToDateTime(std::string_view text) {
    return rtl::ParseTolerantDateTime(text);
}

}  // namespace svclib
