#include "rtl/DateTime.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <optional>
#include <utility>

#include "rtl/Exceptions.h"
#include "rtl/Text.h"

namespace rtl {

namespace {

constexpr int64_t kMSecsPerDay = 86400000;
// Serial day numbers of 0001-01-01 and 9999-12-31.
constexpr int64_t kFirstDay = -693593;
constexpr int64_t kLastDay = 2958465;
// Days from 1970-01-01 back to 1899-12-30.
constexpr int64_t kUnixEpochSerial = 25569;

// Days since 1970-01-01 of a proleptic Gregorian date (era-based, valid for all years).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// The class library's rule: the whole part (toward zero) is the day, the fraction's absolute
// value is the time, so a date before 1899-12-30 keeps a positive time of day.
TDateTime Combine(TDateTime date, TDateTime time) { return date < 0 ? date - time : date + time; }

TDateTime FracAbs(TDateTime dt) { return std::fabs(dt - std::trunc(dt)); }

struct DayAndTime {
    int64_t Day;   // serial day number
    int64_t MSec;  // milliseconds since midnight
};

std::optional<DayAndTime> TrySplit(TDateTime dt) {
    if (!std::isfinite(dt) || dt < double(kFirstDay - 1) || dt > double(kLastDay + 1))
        return std::nullopt;
    DayAndTime r{static_cast<int64_t>(std::trunc(dt)),
                 static_cast<int64_t>(std::nearbyint(FracAbs(dt) * kMSecsPerDay))};
    if (r.MSec == kMSecsPerDay) {
        // A time that rounds up to midnight belongs to the next day in the time's direction.
        r.MSec = 0;
        r.Day += dt < 0 ? -1 : 1;
    }
    if (r.Day < kFirstDay || r.Day > kLastDay) return std::nullopt;
    return r;
}

DayAndTime SplitDateTime(TDateTime dt) {
    auto r = TrySplit(dt);
    if (!r) throw EConvertError("Invalid date and time value");
    return *r;
}

bool IsValidTime(int hour, int minute, int second, int ms) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
           ms >= 0 && ms < 1000;
}

// Appends v with zeros in front up to `width` characters: no text of its own for every part (a
// save writes two dates a row).
void AppendPadded(std::string& out, int64_t v, int width) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    const int size = static_cast<int>(end - digits);
    if (size < width) out.append(static_cast<size_t>(width - size), '0');
    out.append(digits, static_cast<size_t>(size));
}

// Reads 1..maxDigits digits at `pos`.
bool ReadNumber(std::string_view s, size_t& pos, int minDigits, int maxDigits, int& out) {
    int n = 0, count = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && count < maxDigits) {
        n = n * 10 + (s[pos++] - '0');
        ++count;
    }
    out = n;
    return count >= minDigits && (pos >= s.size() || s[pos] < '0' || s[pos] > '9');
}

bool Expect(std::string_view s, size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

// "hh:nn" or "hh:nn:ss" from `pos` to the end.
std::optional<TDateTime> ParseTimePart(std::string_view s, size_t pos) {
    int h = 0, n = 0, sec = 0;
    if (!ReadNumber(s, pos, 1, 2, h) || !Expect(s, pos, ':') || !ReadNumber(s, pos, 1, 2, n))
        return std::nullopt;
    if (pos < s.size() && (!Expect(s, pos, ':') || !ReadNumber(s, pos, 1, 2, sec)))
        return std::nullopt;
    if (pos != s.size() || !IsValidTime(h, n, sec, 0)) return std::nullopt;
    return EncodeTime(h, n, sec);
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

std::optional<TDateTime> TryEncodeDate(int year, int month, int day) {
    if (!IsValidDate(year, month, day)) return std::nullopt;
    return static_cast<TDateTime>(DaysFromCivil(year, month, day) + kUnixEpochSerial);
}

TDateTime EncodeDate(int year, int month, int day) {
    if (auto d = TryEncodeDate(year, month, day)) return *d;
    throw EConvertError("Invalid argument to date encode");
}

TDateTime EncodeTime(int hour, int minute, int second, int ms) {
    if (!IsValidTime(hour, minute, second, ms))
        throw EConvertError("Invalid argument to time encode");
    return static_cast<TDateTime>(((hour * 60 + minute) * 60 + second) * 1000 + ms) / kMSecsPerDay;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms) {
    return Combine(EncodeDate(year, month, day), EncodeTime(hour, minute, second, ms));
}

bool IsValidDateTime(TDateTime dt) { return TrySplit(dt).has_value(); }

DateParts DecodeDateTime(TDateTime dt) {
    DayAndTime dm = SplitDateTime(dt);
    DateParts p;
    CivilFromDays(dm.Day - kUnixEpochSerial, p.Year, p.Month, p.Day);
    p.Hour = static_cast<int>(dm.MSec / 3600000);
    p.Minute = static_cast<int>(dm.MSec / 60000 % 60);
    p.Second = static_cast<int>(dm.MSec / 1000 % 60);
    p.MilliSecond = static_cast<int>(dm.MSec % 1000);
    return p;
}

TDateTime DateOf(TDateTime dt) { return std::trunc(dt); }

TDateTime TimeOf(TDateTime dt) { return FracAbs(dt); }

TDateTime IncMonth(TDateTime dt, int months) {
    DateParts p = DecodeDateTime(dt);
    int64_t index = int64_t(p.Year) * 12 + (p.Month - 1) + months;
    int64_t year = index >= 0 ? index / 12 : (index - 11) / 12;
    int month = static_cast<int>(index - year * 12) + 1;
    if (year < 1 || year > 9999) throw EConvertError("Invalid argument to date encode");
    int day = std::min(p.Day, DaysInMonth(static_cast<int>(year), month));
    return Combine(EncodeDate(static_cast<int>(year), month, day), FracAbs(dt));
}

TDateTime IncDay(TDateTime dt, int days) { return Combine(std::trunc(dt) + days, FracAbs(dt)); }

int YearOf(TDateTime dt) { return DecodeDateTime(dt).Year; }

int MonthOf(TDateTime dt) { return DecodeDateTime(dt).Month; }

int DayOf(TDateTime dt) { return DecodeDateTime(dt).Day; }

int YearsBetween(TDateTime from, TDateTime to) {
    if (to < from) std::swap(from, to);
    const DateParts a = DecodeDateTime(from);
    const DateParts b = DecodeDateTime(to);
    int years = b.Year - a.Year;
    if (b.Month < a.Month || (b.Month == a.Month && b.Day < a.Day)) --years;
    return years;
}

TDateTime Now() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                          tm.tm_sec, ms < 0 ? 0 : ms);
}

TDateTime Date() { return std::trunc(Now()); }

std::string FormatDateTime(std::string_view pattern, TDateTime dt) {
    const DateParts p = DecodeDateTime(dt);
    std::string out;
    char lastToken = 0;  // the previous pattern letter, upper-cased; "m" after "h" is minutes
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '"' || c == '\'') {
            size_t end = pattern.find(c, i + 1);
            if (end == std::string_view::npos) end = pattern.size();
            out.append(pattern.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        size_t count = 1;
        while (i + count < pattern.size() && pattern[i + count] == c) ++count;
        char token = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
        if (c == 'm' && lastToken == 'H') token = 'N';
        switch (token) {
            case 'Y':
                count <= 2 ? AppendPadded(out, p.Year % 100, 2) : AppendPadded(out, p.Year, 4);
                break;
            case 'M':
                AppendPadded(out, p.Month, count >= 2 ? 2 : 1);
                break;
            case 'D':
                AppendPadded(out, p.Day, count >= 2 ? 2 : 1);
                break;
            case 'H':
                AppendPadded(out, p.Hour, count >= 2 ? 2 : 1);
                break;
            case 'N':
                AppendPadded(out, p.Minute, count >= 2 ? 2 : 1);
                break;
            case 'S':
                AppendPadded(out, p.Second, count >= 2 ? 2 : 1);
                break;
            case 'Z':
                AppendPadded(out, p.MilliSecond, count >= 3 ? 3 : 1);
                break;
            default:
                out.append(count, c);
                break;
        }
        if (token >= 'A' && token <= 'Z') lastToken = token;
        i += count;
    }
    return out;
}

std::optional<TDateTime> TryParseDateTime(std::string_view text, char dateSep) {
    const std::string s = Trim(text);
    size_t pos = 0;
    int y = 0, m = 0, d = 0;
    if (!ReadNumber(s, pos, 4, 4, y) || !Expect(s, pos, dateSep)) return ParseTimePart(s, 0);
    if (!ReadNumber(s, pos, 1, 2, m) || !Expect(s, pos, dateSep) || !ReadNumber(s, pos, 1, 2, d))
        return std::nullopt;
    auto date = TryEncodeDate(y, m, d);
    if (!date) return std::nullopt;
    if (pos == s.size()) return date;
    if (s[pos] != ' ') return std::nullopt;
    while (pos < s.size() && s[pos] == ' ') ++pos;
    auto time = ParseTimePart(s, pos);
    if (!time) return std::nullopt;
    return Combine(*date, *time);
}

TDateTime ParseDateTime(std::string_view text, char dateSep) {
    if (auto dt = TryParseDateTime(text, dateSep)) return *dt;
    throw EConvertError("'" + std::string(text) + "' is not a valid date and time");
}

std::string NormaliseDateText(std::string_view s) {
    const std::string_view trimmed = TrimView(s);
    std::string text;
    if (trimmed.size() == 8 &&
        std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // "20190105" -> "2019-01-05"
        text.append(trimmed.substr(0, 4)).append("-").append(trimmed.substr(4, 2)).append("-");
        text.append(trimmed.substr(6, 2));
        return text;
    }
    text = ReplaceAll(trimmed, ".", "-");
    text = ReplaceAll(text, "/", "-");
    text = ReplaceAll(text, "年", "-");
    text = ReplaceAll(text, "月", "-");
    text = ReplaceAll(text, "日", "");
    // Keeps digits, blanks, ":" and the first two "-".
    std::string out;
    int dashes = 0;
    for (char c : text) {
        if (c == '-') {
            if (++dashes <= 2) out += c;
        } else if ((c >= '0' && c <= '9') || c == ' ' || c == ':') {
            out += c;
        }
    }
    return out;
}

std::optional<TDateTime> TryParseTolerantDateTime(std::string_view text) {
    if (auto dt = TryParseDateTime(text)) return dt;
    return TryParseDateTime(NormaliseDateText(text));
}

TDateTime ParseTolerantDateTime(std::string_view text) {
    if (auto dt = TryParseDateTime(text)) return *dt;
    return ParseDateTime(NormaliseDateText(text));
}

}  // namespace rtl
