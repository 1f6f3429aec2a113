#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "xlsreader/contract/ExcelRecord.h"

// Batch files: one SQLite file per batch holding the tables "SheetData" (one row per stored row
// of a stored sheet) and "Excel" (one row per workbook with at least one sheet). The reader
// writes a batch under its ".tmp" name and renames it to its ".dat" name when both tables are
// complete: a ".dat" file is always whole.
namespace xlsreader {

// Bounds of a batch file that the reader accepts before it reads a row.
inline constexpr uint64_t MaxBatchFileBytes = 768ull << 20;
inline constexpr int MaxBatchWorkbooks = 500;

// Writes `records` (those with no sheet are left out and take no number) as batch `k` of the
// list `listName` into `folder`; the file is private (0600). Answers the published ".dat" path;
// a ".dat" of that name already there is never replaced (the batch takes another name). Empty
// with the reason in `error` when the batch cannot be written; nothing is left behind then.
std::filesystem::path WriteBatchFile(const std::filesystem::path& folder,
                                     const std::string& listName, int k,
                                     const std::vector<TMyExcel>& records, std::string& error);

// Rebuilds the records of a batch file in their order. False with the reason in `error` when
// the file is not a whole batch: too large, not both tables, a number out of its range, a text
// over its bound, rows missing or twice. Never throws.
bool ReadBatchFile(const std::filesystem::path& file, std::vector<TMyExcel>& records,
                   std::string& error);

}  // namespace xlsreader
