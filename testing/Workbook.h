#pragma once

// Workbooks of a test's rows, written by the service library's workbook writer.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "excel/IExcelService.h"

namespace testsupport {

using TSheet = std::vector<std::vector<std::string>>;

// Writes the rows (empty texts stay blank) through `excel`, which is closed afterwards; false
// with the writer's reason in `error`.
bool WriteWorkbook(svclib::IExcelService& excel, const TSheet& rows,
                   const std::filesystem::path& path, std::string& error);

// How a long workbook writes an empty text: a cell with nothing in it, or a cell holding the
// empty text (which a reader counts as a cell).
enum class TEmptyCells { Blank, EmptyText };

// A sheet of `rows` rows, written row by row so that a test can hand an import a file of a
// million rows without holding it: the rows of `head` first, then `row` as every further row
// (made into text once, so that writing costs little more than copying). The workbook is a deflated .xlsx of one sheet with inline texts; the text file is
// comma-separated UTF-8. Throw std::runtime_error when the file cannot be written.
void WriteLongWorkbook(const std::filesystem::path& path, const TSheet& head, int32_t rows,
                       const std::vector<std::string>& row,
                       TEmptyCells empty = TEmptyCells::Blank);
void WriteLongText(const std::filesystem::path& path, const TSheet& head, int32_t rows,
                   const std::vector<std::string>& row);

}  // namespace testsupport
