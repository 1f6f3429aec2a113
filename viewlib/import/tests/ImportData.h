#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "codedict/f_InterLigentMatchDict.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Interface.h"
#include "buildpaths/BuildPaths.h"
#include "testing/Workbook.h"

// What an import needs in the client's folders: the shipped match dictionary and the import
// templates; the matching dictionary's unit linked, which registers its class with the service.
namespace withholdview::import::testenv {

inline void LayImportData(const std::filesystem::path& client) {
    namespace fs = std::filesystem;
    (void)rtl::MakeRef<codedict::TInterLigentMatchDict>();
    const fs::path install = buildpaths::BuildPath("install") / "AppModules/UlvKHD";
    fs::create_directories(client / "Configs");
    fs::create_directories(client / "Help/zy");
    fs::copy_file(install / "Configs/DUDIInfoDict.xml", client / "Configs/DUDIInfoDict.xml",
                  fs::copy_options::overwrite_existing);
    for (const auto& file : fs::directory_iterator(install / "Help/zy"))
        fs::copy_file(file.path(), client / "Help/zy" / file.path().filename(),
                      fs::copy_options::overwrite_existing);
}

using TSheet = testsupport::TSheet;

// Writes the rows with the workbook service of the global variables.
inline std::string WriteWorkbook(const TSheet& rows, const std::filesystem::path& path) {
    std::string error;
    EXPECT_TRUE(testsupport::WriteWorkbook(*framework::GetGlobalVars()->GetExcelService(), rows,
                                           path, error))
        << error;
    return path.string();
}

}  // namespace withholdview::import::testenv
