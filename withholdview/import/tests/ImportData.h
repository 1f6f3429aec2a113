#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codedict/f_InterLigentMatchDict.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Interface.h"
#include "testing/BuildPaths.h"

// What an import needs in the client's folders: the shipped match dictionary and the import
// templates; the matching dictionary's unit linked, which registers its class with the service.
namespace withholdview::import::testenv {

inline void LayImportData(const std::filesystem::path& client) {
    namespace fs = std::filesystem;
    (void)rtl::MakeRef<codedict::TInterLigentMatchDict>();
    const fs::path install = testsupport::BuildPath("install") / "AppModules/UlvKHD";
    fs::create_directories(client / "Configs");
    fs::create_directories(client / "Help/zy");
    fs::copy_file(install / "Configs/DUDIInfoDict.xml", client / "Configs/DUDIInfoDict.xml",
                  fs::copy_options::overwrite_existing);
    for (const auto& file : fs::directory_iterator(install / "Help/zy"))
        fs::copy_file(file.path(), client / "Help/zy" / file.path().filename(),
                      fs::copy_options::overwrite_existing);
}

using TSheet = std::vector<std::vector<std::string>>;

// Writes the rows (empty texts stay blank) with the service library's workbook writer.
inline std::string WriteWorkbook(const TSheet& rows, const std::filesystem::path& path) {
    auto excel = framework::GetGlobalVars()->GetExcelService();
    excel->Close();
    auto sheet = excel->GetCells();
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].empty())
                sheet->WriteText(static_cast<int32_t>(c), static_cast<int32_t>(r), rows[r][c]);
    EXPECT_TRUE(excel->SaveToFile(path.string())) << excel->GetLastError();
    excel->Close();
    return path.string();
}

}  // namespace withholdview::import::testenv
