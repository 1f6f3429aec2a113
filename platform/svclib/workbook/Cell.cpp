#include "workbook/Cell.h"

#include <limits>

namespace workbook {

namespace {
// The largest column a workbook has (XFD); guards the arithmetic below, not the readers' limits.
constexpr uint32_t MaxColumnLetters = 3;
constexpr double Days1904 = 1462;
}  // namespace

std::optional<uint32_t> ColumnIndex(std::string_view letters) {
    if (letters.empty() || letters.size() > MaxColumnLetters) return std::nullopt;
    uint32_t v = 0;
    for (char c : letters) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return std::nullopt;
        v = v * 26 + static_cast<uint32_t>(c - 'A' + 1);
    }
    return v - 1;
}

std::string ColumnName(uint32_t col) {
    std::string s;
    uint64_t n = uint64_t(col) + 1;
    while (n > 0) {
        uint64_t r = (n - 1) % 26;
        s.insert(s.begin(), static_cast<char>('A' + r));
        n = (n - 1) / 26;
    }
    return s;
}

std::optional<CellRef> ParseCellRef(std::string_view ref) {
    size_t i = 0;
    if (i < ref.size() && ref[i] == '$') ++i;
    size_t letters = i;
    while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z')))
        ++i;
    auto col = ColumnIndex(ref.substr(letters, i - letters));
    if (!col) return std::nullopt;
    if (i < ref.size() && ref[i] == '$') ++i;
    if (i >= ref.size()) return std::nullopt;
    uint64_t row = 0;
    for (; i < ref.size(); ++i) {
        if (ref[i] < '0' || ref[i] > '9') return std::nullopt;
        row = row * 10 + uint64_t(ref[i] - '0');
        if (row > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    }
    if (row == 0) return std::nullopt;
    return CellRef{*col, static_cast<uint32_t>(row - 1)};
}

std::string CellRefName(uint32_t col, uint32_t row) {
    return ColumnName(col) + std::to_string(uint64_t(row) + 1);
}

rtl::TDateTime SerialToDateTime(double serial, bool date1904) {
    // A negative serial is no date in either system (the spreadsheet shows "####"): it must not
    // pass for the empty date 1899-12-30 of the 1900 system.
    if (!(serial >= 0)) return std::numeric_limits<double>::quiet_NaN();
    if (date1904) return serial + Days1904;
    return serial < 60 ? serial + 1 : serial;
}

double DateTimeToSerial(rtl::TDateTime dt, bool date1904) {
    if (date1904) return dt - Days1904;
    return dt < 61 ? dt - 1 : dt;
}

}  // namespace workbook
