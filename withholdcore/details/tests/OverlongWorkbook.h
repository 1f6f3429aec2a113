#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "workbook/Writer.h"

namespace withholdcore::testenv {

// An import workbook with the template's headings and, from row 100002 on (past the 100000 rows
// an import takes), 700 rows of one number in the last column: read whole, it passes the Excel
// service's bound of ten million cells.
template <class Headings>
std::string OverlongWorkbook(const std::filesystem::path& file, const Headings& headings) {
    workbook::WorkbookWriter book(file);
    const size_t sheet = book.AddSheet();
    uint32_t col = 0;
    for (std::string_view heading : headings) book.WriteText(sheet, 0, col++, heading);
    for (uint32_t row = 100001; row < 100701; ++row) book.WriteNumber(sheet, row, 16383, 7);
    book.Close();
    return file.string();
}

}  // namespace withholdcore::testenv
