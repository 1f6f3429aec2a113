#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "workbook/Cell.h"

namespace workbook {

// A cell's text by the batch reader's rules: true "-1", false "0"; numbers in their general form
// (15 significant digits); dates "yyyymmdd", with a time of day "yyyymmdd hh:nn:ss"; errors by
// name; a formula gives its stored result as text, its boolean result as "TRUE" or "FALSE" and a
// number result in general form also under a date format.
std::string BatchCellText(const Cell& cell);

// A cell's text as the Excel and text services show it: numbers in general form, dates
// "yyyy-mm-dd" (with a time of day "yyyy-mm-dd hh:nn:ss"), booleans "TRUE" or "FALSE", errors by
// name.
std::string DisplayText(const Cell& cell);

// Whether the texts above can show a date cell of this value (years 1 to 9999 once rounded to
// the second); the readers refuse a date cell that is not.
bool IsShowableDate(double value);

// The number that the `len` characters of `s` from `pos` spell, all of them digits ("2019" of a
// stored date); false when `s` is shorter or one of them is no digit. The readers' date texts.
bool FixedDigits(std::string_view s, size_t pos, size_t len, int& value);

}  // namespace workbook
