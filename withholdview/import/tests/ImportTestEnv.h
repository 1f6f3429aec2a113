#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "codedict/f_InterLigentMatchDict.h"
#include "excel/ExcelService.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_VarConstIntf.h"
#include "testing/BuildPaths.h"
#include "viewlib/forms/DlgBase.h"
#include "viewlib/tests/QtTestApp.h"
#include "winapi/TempDir.h"
#include "withholdcore/core/tests/ItemMgrTestEnv.h"

// The item managers' environment (agent 7, month 201903, four persons) with the service
// library's workbook service, the shipped match dictionary and import templates in the client's
// folders, and a private folder for the workbooks of a test.
namespace withholdview::import::testenv {

using TSheet = std::vector<std::vector<std::string>>;

// The service library's workbook service, the matching dictionary, the shipped match dictionary
// and import templates in the client's folders of `env`.
inline void InstallImportFiles(payeecore::testenv::TNsrDBEnv& env) {
    namespace fs = std::filesystem;
    // Links the matching dictionary's unit, which registers its class with the service.
    (void)rtl::MakeRef<codedict::TInterLigentMatchDict>();
    env.Factory().ClassList()->AddClass(svclib::IExcelService::IID.ToString(),
                                        &svclib::ExcelServiceClass);
    const fs::path client = env.Platform().SubApps.front().RootPath;
    const fs::path install = testsupport::BuildPath("install") / "AppModules/UlvKHD";
    fs::create_directories(client / "Configs");
    fs::create_directories(client / "Help/zy");
    fs::copy_file(install / "Configs/DUDIInfoDict.xml", client / "Configs/DUDIInfoDict.xml",
                  fs::copy_options::overwrite_existing);
    for (const auto& file : fs::directory_iterator(install / "Help/zy"))
        fs::copy_file(file.path(), client / "Help/zy" / file.path().filename(),
                      fs::copy_options::overwrite_existing);
}

// Writes the rows (empty texts stay blank) with the workbook service as `path`.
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

// The texts of a workbook's first row.
inline std::vector<std::string> WorkbookHeader(const std::string& file) {
    auto excel = framework::GetGlobalVars()->GetExcelService();
    excel->Close();
    EXPECT_TRUE(excel->Open(file));
    auto sheet = excel->GetCells();
    std::vector<std::string> header;
    for (int32_t c = 0; c < sheet->GetColCount(); ++c) header.push_back(sheet->GetCellText(c, 0));
    excel->Close();
    return header;
}

class TImportEnv : public withholdcore::testenv::TItemMgrEnv {
public:
    TImportEnv() { InstallImportFiles(Env); }

    static rtl::Ref<framework::IUserConfig> UserConfig() {
        return framework::GetGlobalVars()->GetUserConfig();
    }
    static std::string ConfigsPath() {
        return framework::GetGlobalVars()->GetDUDIAppInfo()->GetConfigsPath();
    }
    static std::string HelpPath() {
        return framework::GetGlobalVars()->GetDUDIAppInfo()->GetHelpPath();
    }

    // A workbook of the private folder.
    std::string Workbook(const TSheet& rows, const std::string& name = "import.xlsx") {
        return WriteWorkbook(rows, Folder / name);
    }

    std::filesystem::path Folder = winapi::NewTempFolder("import");
    winapi::TRemoveGuard FolderGuard{Folder};
};

// Answers modal dialogs with a script instead of a user; counts the dialogs shown.
class TScriptedRunner : public viewlib::IModalRunner {
public:
    TScriptedRunner() { viewlib::SetModalRunner(this); }
    ~TScriptedRunner() { viewlib::SetModalRunner(nullptr); }
    int Exec(QDialog& dialog) override {
        ++Calls;
        dialog.show();
        QApplication::processEvents();
        if (Script) Script(dialog);
        return dialog.result();
    }
    std::function<void(QDialog&)> Script;
    int Calls = 0;
};

}  // namespace withholdview::import::testenv
