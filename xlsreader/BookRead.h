#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include "xlsreader/contract/ExcelRecord.h"

// One workbook into its record: the names of its first sheets and the texts of A1:T20 of each,
// by the batch reader's cell rules.
namespace xlsreader {

// Reads `file` directly (never through the converter) into `out`, whose FileName becomes
// `shownPath` cut to its bound. The read stops as soon as `cancel` is set. False with the
// reader's message in `detail` when the file cannot be read, a cell holds more than MaxCellChars
// characters or the texts together pass MaxRecordTextBytes. A workbook refused for its size
// (not for `cancel`) has a `detail` that begins with ReasonTooLarge. Never throws.
bool ReadBook(const std::filesystem::path& file, const std::string& shownPath,
              const std::atomic<bool>* cancel, TMyExcel& out, std::string& detail);

}  // namespace xlsreader
