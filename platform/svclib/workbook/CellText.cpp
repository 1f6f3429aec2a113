#include "workbook/CellText.h"

#include <cmath>

#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace workbook {

namespace {

// A date is shown to the second.
double Seconds(double value) { return std::round(value * 86400.0); }

// The date, with the time of day when it has one.
std::string DateText(double value, const char* datePattern, const char* dateTimePattern) {
    double seconds = Seconds(value);
    bool hasTime = std::fmod(seconds, 86400.0) != 0;
    return rtl::FormatDateTime(hasTime ? dateTimePattern : datePattern, seconds / 86400.0);
}

}  // namespace

bool IsShowableDate(double value) { return rtl::IsValidDateTime(Seconds(value) / 86400.0); }

std::string BatchCellText(const Cell& cell) {
    switch (cell.Type) {
        case CellType::Empty:
            return {};
        case CellType::Text:
        case CellType::Error:
            return cell.Text;
        case CellType::Bool:
            if (cell.IsFormula) return cell.Number != 0 ? "TRUE" : "FALSE";
            return cell.Number != 0 ? "-1" : "0";
        case CellType::Number:
            return rtl::FloatToStr(cell.Number);
        case CellType::Date:
            if (cell.IsFormula) {
                // The stored result is the serial number itself, whatever the format shows.
                double stored;
                if (rtl::TryStrToFloat(cell.Text, stored)) return rtl::FloatToStr(stored);
                return rtl::FloatToStr(DateTimeToSerial(cell.Number, false));
            }
            return DateText(cell.Number, "yyyymmdd", "yyyymmdd hh:nn:ss");
    }
    return {};
}

std::string DisplayText(const Cell& cell) {
    switch (cell.Type) {
        case CellType::Empty:
            return {};
        case CellType::Text:
        case CellType::Error:
            return cell.Text;
        case CellType::Bool:
            return cell.Number != 0 ? "TRUE" : "FALSE";
        case CellType::Number:
            return rtl::FloatToStr(cell.Number);
        case CellType::Date:
            return DateText(cell.Number, "yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss");
    }
    return {};
}

bool FixedDigits(std::string_view s, size_t pos, size_t len, int& value) {
    if (pos > s.size() || len > s.size() - pos) return false;
    value = 0;
    for (size_t i = pos; i < pos + len; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

}  // namespace workbook
