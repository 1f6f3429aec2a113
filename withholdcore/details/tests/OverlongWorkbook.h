#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "testing/HeapPeak.h"
#include "testing/Workbook.h"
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

// An import workbook with the template's headings and rows of one text in every heading's
// column down to the last row a sheet has (1,048,575 rows in all).
template <class Headings>
std::string MillionRowWorkbook(const std::filesystem::path& file, const Headings& headings) {
    std::vector<std::string> head(std::begin(headings), std::end(headings));
    testsupport::WriteLongWorkbook(file, {head}, 1048575,
                                   std::vector<std::string>(head.size(), "1"));
    return file.string();
}

// What `import` answers; it must take less than 100 MB of heap at its worst.
template <class Import>
int32_t ImportInLittleMemory(Import&& import) {
    int32_t answer = 0;
    const size_t peak = testsupport::HeapPeak([&] { answer = import(); }).value_or(0);
    EXPECT_LT(peak, size_t{100} << 20);
    return answer;
}

}  // namespace withholdcore::testenv
