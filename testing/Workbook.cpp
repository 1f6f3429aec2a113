#include "testing/Workbook.h"

namespace testsupport {

bool WriteWorkbook(svclib::IExcelService& excel, const TSheet& rows,
                   const std::filesystem::path& path, std::string& error) {
    excel.Close();
    auto sheet = excel.GetCells();
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].empty())
                sheet->WriteText(static_cast<int32_t>(c), static_cast<int32_t>(r), rows[r][c]);
    const bool ok = excel.SaveToFile(path.string());
    if (!ok) error = excel.GetLastError();
    excel.Close();
    return ok;
}

}  // namespace testsupport
