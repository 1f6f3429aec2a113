#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Moving cell references when rows are inserted into a sheet: every reference to a row at or
// below the insertion point moves down, so a range that spans the point grows.
namespace workbook {

// One reference ("B7", "$B$7") or range ("A1:H11"), or several separated by blanks (as a
// list of ranges is written); rows are 0-based, `at` is the first row that moves.
std::string ShiftRefList(std::string_view refs, uint32_t at, uint32_t count);

// The references of a formula (or a defined name) that point into sheet `sheetName`: those
// qualified with that name, and unqualified ones when `unqualifiedIsSheet` (the formula lives on
// that sheet). Texts in quotes, function names and other sheets' references stay untouched.
std::string ShiftFormula(std::string_view formula, uint32_t at, uint32_t count,
                         std::string_view sheetName, bool unqualifiedIsSheet);

}  // namespace workbook
