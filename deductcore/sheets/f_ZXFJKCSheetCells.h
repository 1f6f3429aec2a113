#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "deductcore/sheets/f_ZXFJKCSheetLookups.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "xlsreader/contract/ExcelRecord.h"

// How the deduction workbook's cells are read. Cells are named as in a spreadsheet ("D2"); a
// sheet holds columns A to T and rows 1 to 20.
namespace deductview {

// The cell's text with blanks and control characters removed at both ends; empty outside A1:T20
// and for a missing sheet. `column` and `row` count from 0 (D2 is column 3, row 1).
std::string GetTextFromSheet(const xlsreader::TExcelSheetData* sheet, int column, int row);
// The same by the cell's name ("D2"); empty for a name that is no cell.
std::string SheetText(const xlsreader::TExcelSheetData* sheet, std::string_view cell);
// The highest row number (from 1) among 2 to 20 whose columns A to T are not all empty
// (untrimmed); 2 when none is.
int GetRowCountFromSheet(const xlsreader::TExcelSheetData* sheet);

// A month text ("2019-05", exactly 7 characters) with "-01" appended; any other text as it is.
std::string CompleteMonth(std::string_view text);
// A money or percentage cell exactly, with four decimals; 0 when the text is no number.
rtl::Currency SheetAmount(std::string_view text);
// A cell as a whole number; nothing when the text is no number, holds a fraction (never cut
// or rounded) or lies beyond int.
std::optional<int> SheetInteger(std::string_view text);
// The share ratio in percent: "0.5", "50" and "50%" give 50, "1" gives 100; nothing when the
// text is no number or the percentage holds a fraction ("100.5", "0.505").
std::optional<int> SheetRatio(std::string_view text);

// The first and last day of a date's month and year.
rtl::TDateTime StartOfMonth(rtl::TDateTime date);
rtl::TDateTime EndOfMonth(rtl::TDateTime date);
rtl::TDateTime StartOfYear(rtl::TDateTime date);
rtl::TDateTime EndOfYear(rtl::TDateTime date);

// The message of a failed row check: CR LF + the text with its detail number + CR LF.
std::string RowMessage(std::string_view text, int detail);

}  // namespace deductview
