#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "framework/f_ColumnInfoIntf.h"
#include "framework/f_CommonIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_MgrIntf.h"
#include "viewlib/import/f_FrmShowExcelContent.h"
#include "viewlib/import/f_ImportExcelRole.h"

// The Excel import of income rows and of persons, from the chosen file to the result window:
// the column mapping (no dialog for the standard template), the manager's import into a list of
// correct and a list of faulty rows, and the result window in the calling view.
namespace withholdview::import {

// What a calling view gives the import, and what it keeps between imports (the mapping and the
// result window). Build one with IncomeImportFlow or PersonImportFlow and set the view's own
// submit and export actions.
struct TImportFlow {
    // The view the result window is embedded in.
    QWidget* View = nullptr;
    std::string ConfigKey;
    std::string TemplateFile;
    // The caption of a failed import's result.
    std::string ErrorCaption;
    // The manager's column descriptions (income rows: copies).
    rtl::Ref<framework::IColumnInfos> Columns;
    // Fields left out of the import (the report fill's "SYYLBX" while that deduction is off).
    std::vector<std::string> LeftOutFields;
    // Report fill only: "正在导入数据，请稍候..." while the result is prepared.
    bool ShowSteps = false;
    // A new row list of the manager.
    std::function<rtl::Ref<framework::IItems>()> NewList;
    // The manager's Excel import; 0 or -1 with the reason in LastError.
    std::function<int32_t(const std::string& file, framework::IItems* good,
                          svclib::IProgressView* progress, const TExcelColumnInfoRecs& records,
                          bool reCheck, framework::IItems* failed)>
        Import;
    std::function<rtl::Ref<framework::IErrorInfo>()> LastError;
    TExportErrorsEvent OnExport;
    TSubmitEvent OnSubmit;
    // The view's own re-check; empty: the manager's import again, a failure under "导入结果".
    TReCheckEvent OnReCheck;

    TExcelColumnInfoRecs Records;
    QPointer<TfrmYKYJShowExcelContent> Window;
};

TImportFlow IncomeImportFlow(QWidget* view, withholdcore::IUlv_YKYJ_TaxItemManager* manager);
TImportFlow PersonImportFlow(QWidget* view, payeecore::ITaxNsrManager* manager);

// Runs the import of `fileName`; true when the result window shows. Nothing happens for an
// empty or missing file; a failing step shows its message and ends the import.
bool RunExcelImport(TImportFlow& flow, const std::string& fileName);

}  // namespace withholdview::import
