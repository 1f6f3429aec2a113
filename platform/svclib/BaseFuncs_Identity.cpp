#include "svclib/BaseFuncs.h"

#include <array>

#include "rtl/DateTime.h"
#include "rtl/Text.h"

// Resident identity numbers: six digits of region, the birth date (yyyymmdd, or yymmdd in the
// old 15-digit form), a sequence of three digits whose last one tells the sex, and in the
// 18-character form a check character over the first 17 digits (ISO 7064 MOD 11-2).
namespace svclib {

namespace {

constexpr std::array<int, 17> CheckWeights = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
constexpr char CheckChars[] = "10X98765432";

// Province-level region codes, the first two digits of every number.
constexpr std::array<std::string_view, 35> RegionCodes = {
    "11", "12", "13", "14", "15", "21", "22", "23", "31", "32", "33", "34",
    "35", "36", "37", "41", "42", "43", "44", "45", "46", "50", "51", "52",
    "53", "54", "61", "62", "63", "64", "65", "71", "81", "82", "91"};

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view s) {
    for (char c : s)
        if (!IsDecimalDigit(c)) return false;
    return !s.empty();
}

char CheckCharOf(std::string_view first17) {
    int sum = 0;
    for (size_t i = 0; i < CheckWeights.size(); ++i) sum += (first17[i] - '0') * CheckWeights[i];
    return CheckChars[sum % 11];
}

bool KnownRegion(std::string_view number) {
    for (std::string_view code : RegionCodes)
        if (number.substr(0, 2) == code) return true;
    return false;
}

// The birth date of a 15- or 18-character number as year, month, day texts.
struct TBirthDigits {
    std::string Year, Month, Day;
};

bool BirthDigitsOf(std::string_view number, TBirthDigits& out) {
    if (number.size() == 18) {
        out = {std::string(number.substr(6, 4)), std::string(number.substr(10, 2)),
               std::string(number.substr(12, 2))};
        return true;
    }
    if (number.size() == 15) {
        out = {"19" + std::string(number.substr(6, 2)), std::string(number.substr(8, 2)),
               std::string(number.substr(10, 2))};
        return true;
    }
    return false;
}

}  // namespace

std::string TBaseFuncs::SFZ15To18(std::string_view number) {
    if (number.size() != 15 || !AllDigits(number)) return std::string(number);
    std::string result = std::string(number.substr(0, 6)) + "19" + std::string(number.substr(6));
    result += CheckCharOf(result);
    return result;
}

std::string TBaseFuncs::GetBirthdayFromSFZ(std::string_view number) {
    TBirthDigits birth;
    if (!BirthDigitsOf(number, birth)) return "";
    return birth.Year + "-" + birth.Month + "-" + birth.Day;
}

int32_t TBaseFuncs::GetSexFromSFZ(std::string_view number) {
    size_t pos = number.size() == 18 ? 16 : number.size() == 15 ? 14 : std::string_view::npos;
    if (pos == std::string_view::npos || !IsDecimalDigit(number[pos])) return -1;
    return (number[pos] - '0') % 2 == 1 ? 1 : 2;
}

int32_t TBaseFuncs::CheckSFZ(std::string_view number, std::string& message) {
    message.clear();
    if (number.size() != 15 && number.size() != 18) {
        message = "身份证号码应为15位或18位。";
        return -1;
    }
    const std::string_view body = number.substr(0, number.size() == 18 ? 17 : 15);
    if (!AllDigits(body)) {
        message =
            number.size() == 18 ? "身份证号码前17位只能是数字。" : "15位身份证号码只能是数字。";
        return -1;
    }
    if (!KnownRegion(number)) {
        message = "身份证号码的地区码不正确。";
        return -1;
    }
    TBirthDigits birth;
    BirthDigitsOf(number, birth);
    const int year = rtl::StrToIntDef(birth.Year, 0);
    if (year < 1900 ||
        !rtl::IsValidDate(year, rtl::StrToIntDef(birth.Month, 0), rtl::StrToIntDef(birth.Day, 0))) {
        message = "身份证号码中的出生日期不正确。";
        return -1;
    }
    if (number.size() == 18 && rtl::UpperCase(number.substr(17))[0] != CheckCharOf(body)) return 1;
    return 0;
}

}  // namespace svclib
