#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "excel/ExcelService.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_VarConstIntf.h"
#include "buildpaths/BuildPaths.h"
#include "viewlib/forms/DlgBase.h"
#include "viewlib/tests/QtTestApp.h"
#include "winapi/TempDir.h"
#include "withholdcore/core/tests/ItemMgrTestEnv.h"
#include "viewlib/import/tests/ImportData.h"

// The item managers' environment (agent 7, month 201903, four persons) with the service
// library's workbook service, the shipped match dictionary and import templates in the client's
// folders, and a private folder for the workbooks of a test.
namespace withholdview::import::testenv {

// The service library's workbook service, the matching dictionary, the shipped match dictionary
// and import templates in the client's folders of `env`.
inline void InstallImportFiles(payeecore::testenv::TNsrDBEnv& env) {
    env.Factory().ClassList()->AddClass(svclib::IExcelService::IID.ToString(),
                                        &svclib::ExcelServiceClass);
    LayImportData(env.Platform().SubApps.front().RootPath);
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
