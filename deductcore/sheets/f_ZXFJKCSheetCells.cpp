/*
 * Turns the raw cell texts of a sheet into trimmed texts, amounts, whole numbers, ratios and month
 * or year limits. Cell names are resolved to zero-based positions, and every read by position
 * passes one bounds check. Numbers are parsed as fixed-point currency and not as floating point,
 * so a fraction is detected exactly instead of being rounded away.
 */
#include "deductcore/sheets/f_ZXFJKCSheetCells.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "rtl/Format.h"
#include "rtl/Text.h"

namespace deductview {

namespace {

// A whole number of an amount within int; nothing for a fraction or beyond.
std::optional<int> WholeInt(rtl::Currency value) {
    // Raw counts the smallest units, so any remainder by Scale is a fraction: 12.5 is refused, 12
    // goes on.
    if (value.Raw() % rtl::Currency::Scale != 0) return std::nullopt;
    const int64_t whole = value.Raw() / rtl::Currency::Scale;
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(whole);
}

}  // namespace

std::string GetTextFromSheet(const xlsreader::TExcelSheetData* sheet, int column, int row) {
    if (!sheet || column < 0 || row < 0 || column >= xlsreader::ReadColumns ||
        row >= xlsreader::ReadRows)
        return {};
    return rtl::Trim(sheet->At(column, row));
}

std::string SheetText(const xlsreader::TExcelSheetData* sheet, std::string_view cell) {
    size_t i = 0;
    int column = -1;
    while (i < cell.size() && cell[i] >= 'A' && cell[i] <= 'Z')
        column = (column + 1) * 26 + (cell[i++] - 'A');
    int row = 0;
    if (i == 0 || i == cell.size() || i > 2) return {};
    for (; i < cell.size(); ++i) {
        // Stopping once the row has passed 100 keeps a long run of digits from overflowing int.
        if (cell[i] < '0' || cell[i] > '9' || row > 100) return {};
        row = row * 10 + (cell[i] - '0');
    }
    // Names count rows from 1, so D2 becomes row 1; D0 becomes -1 and reads as empty.
    return GetTextFromSheet(sheet, column, row - 1);
}

int GetRowCountFromSheet(const xlsreader::TExcelSheetData* sheet) {
    if (!sheet) return 2;
    // Searches upwards from the last row and never looks at the first, so the result is at least
    // 2.
    for (int row = xlsreader::ReadRows - 1; row >= 1; --row)
        for (int column = 0; column < xlsreader::ReadColumns; ++column)
            if (!sheet->At(column, row).empty()) return row + 1;
    return 2;
}

std::string CompleteMonth(std::string_view text) {
    std::string out(text);
    if (xlsreader::Utf8Chars(text) == 7) out += "-01";
    return out;
}

rtl::Currency SheetAmount(std::string_view text) {
    return rtl::Currency::TryParse(rtl::TrimView(text)).value_or(rtl::Currency());
}

std::optional<int> SheetInteger(std::string_view text) {
    const std::string_view digits = rtl::TrimView(text);
    const auto value = digits.empty() ? std::nullopt : rtl::Currency::TryParse(digits);
    return value ? WholeInt(*value) : std::nullopt;
}

std::optional<int> SheetRatio(std::string_view text) {
    const bool percent = text.find('%') != std::string_view::npos;
    const std::string number = rtl::ReplaceAll(text, "%", "");
    const std::string_view digits = rtl::TrimView(number);
    auto value = digits.empty() ? std::nullopt : rtl::Currency::TryParse(digits);
    if (!value) return std::nullopt;
    // A fraction of one is a share: 0.5 is 50%.
    if (!percent && *value > rtl::Currency() && *value <= rtl::Currency::FromInt(1))
        value = rtl::Currency::FromRaw(value->Raw() * 100);
    return WholeInt(*value);
}

rtl::TDateTime StartOfMonth(rtl::TDateTime date) {
    const auto parts = rtl::DecodeDateTime(date);
    return rtl::EncodeDate(parts.Year, parts.Month, 1);
}

rtl::TDateTime EndOfMonth(rtl::TDateTime date) {
    const auto parts = rtl::DecodeDateTime(date);
    // The last day depends on the year too: February ends on 29 in 2020 and on 28 in 2021.
    return rtl::EncodeDate(parts.Year, parts.Month, rtl::DaysInMonth(parts.Year, parts.Month));
}

rtl::TDateTime StartOfYear(rtl::TDateTime date) { return rtl::EncodeDate(rtl::YearOf(date), 1, 1); }

rtl::TDateTime EndOfYear(rtl::TDateTime date) { return rtl::EncodeDate(rtl::YearOf(date), 12, 31); }

std::string RowMessage(std::string_view text, int detail) {
    return "\r\n" + rtl::Format(text, {detail}) + "\r\n";
}

}  // namespace deductview
