#pragma once

// Workbooks of a test's rows, written by the service library's workbook writer.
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

}  // namespace testsupport
