#include "deductcore/sheets/f_ZXFJKCSheetCells.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "rtl/Format.h"
#include "rtl/Text.h"

namespace deductview {

namespace {

int ClampInt(int64_t value) {
    return int(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max()));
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
        if (cell[i] < '0' || cell[i] > '9' || row > 100) return {};
        row = row * 10 + (cell[i] - '0');
    }
    return GetTextFromSheet(sheet, column, row - 1);
}

int GetRowCountFromSheet(const xlsreader::TExcelSheetData* sheet) {
    if (!sheet) return 2;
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

int SheetInteger(std::string_view text) {
    return ClampInt(SheetAmount(text).Raw() / rtl::Currency::Scale);
}

int SheetRatio(std::string_view text) {
    rtl::Currency value;
    if (text.find('%') == std::string_view::npos) {
        value = SheetAmount(text);
        if (value <= rtl::Currency::FromInt(1)) value = rtl::Currency::FromRaw(value.Raw() * 100);
    } else {
        value = SheetAmount(rtl::ReplaceAll(text, "%", ""));
    }
    return ClampInt(value.Round(0).Raw() / rtl::Currency::Scale);
}

rtl::TDateTime StartOfMonth(rtl::TDateTime date) {
    const auto parts = rtl::DecodeDateTime(date);
    return rtl::EncodeDate(parts.Year, parts.Month, 1);
}

rtl::TDateTime EndOfMonth(rtl::TDateTime date) {
    const auto parts = rtl::DecodeDateTime(date);
    return rtl::EncodeDate(parts.Year, parts.Month, rtl::DaysInMonth(parts.Year, parts.Month));
}

rtl::TDateTime StartOfYear(rtl::TDateTime date) { return rtl::EncodeDate(rtl::YearOf(date), 1, 1); }

rtl::TDateTime EndOfYear(rtl::TDateTime date) { return rtl::EncodeDate(rtl::YearOf(date), 12, 31); }

std::string RowMessage(std::string_view text, int detail) {
    return "\r\n" + rtl::Format(text, {detail}) + "\r\n";
}

}  // namespace deductview
