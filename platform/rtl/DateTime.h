#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rtl {

// Days since 1899-12-30 as a double; the fraction is the time of day.
using TDateTime = double;

// 1 January of the year 100, midnight: the earliest value the class library knew.
constexpr TDateTime MinDateTime = -657434.0;

struct DateParts {
    int Year = 1899, Month = 12, Day = 30;
    int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);

// Throws rtl::EConvertError for an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int ms = 0);
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int ms = 0);
std::optional<TDateTime> TryEncodeDate(int year, int month, int day);
// Whether dt is a moment of the years 1 to 9999 (what decoding and formatting take).
bool IsValidDateTime(TDateTime dt);
// Throws rtl::EConvertError outside the years 1 to 9999.
DateParts DecodeDateTime(TDateTime dt);

TDateTime DateOf(TDateTime dt);
TDateTime TimeOf(TDateTime dt);
// Adds months, clamping the day to the target month's length (2019-01-31 + 1 = 2019-02-28).
TDateTime IncMonth(TDateTime dt, int months = 1);
TDateTime IncDay(TDateTime dt, int days = 1);
int YearOf(TDateTime dt);
int MonthOf(TDateTime dt);
int DayOf(TDateTime dt);
// Whole years between two moments as birthdays count them (a person born on 29 February
// has a birthday on 1 March in other years); the order of the two does not matter.
int YearsBetween(TDateTime from, TDateTime to);

// The current local date and time; tests inject their own clock where the date matters.
TDateTime Now();
TDateTime Date();

// Locale-free formatting with the class library's pattern letters:
// yyyy yy mm m dd d (date), hh h nn n ss s zzz (time); "mm" right after "hh"/"h" means minutes,
// "MM" is always the month. Other characters are copied; text in quotes is copied literally.
std::string FormatDateTime(std::string_view pattern, TDateTime dt);

// Parses "yyyy-mm-dd", "yyyy-m-d", "yyyy-mm-dd hh:nn:ss", "yyyy-mm-dd hh:nn", "hh:nn:ss", "hh:nn"
// with the given date separator and ":" as the time separator; blanks around trimmed.
std::optional<TDateTime> TryParseDateTime(std::string_view text, char dateSep = '-');
// Throws rtl::EConvertError "'%s' is not a valid date and time".
TDateTime ParseDateTime(std::string_view text, char dateSep = '-');

// The typed forms of a date brought into the fixed "yyyy-mm-dd" form: after trimming, eight digits
// become "yyyy-mm-dd"; otherwise ".", "/", "年" and "月" become "-" and "日" goes; then only
// digits, blanks, ":" and the first two "-" stay.
std::string NormaliseDateText(std::string_view s);
// Tolerant text to date-time: the fixed forms above, else the normalised text ("2019.1.5",
// "2019/01/05", "2019年1月5日", "20190105", each with or without a time).
std::optional<TDateTime> TryParseTolerantDateTime(std::string_view text);
// Throws rtl::EConvertError naming the normalised text when nothing fits.
TDateTime ParseTolerantDateTime(std::string_view text);

}  // namespace rtl
