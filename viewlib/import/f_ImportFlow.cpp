/*
 * Takes an Excel import from the chosen file to the result window, in the same way for income
 * items and for persons. The two builder functions pack a manager's columns, list factory, import
 * call and error source into a TImportFlow, and RunExcelImport works through that bundle without
 * knowing the manager. It settles the column mapping, imports into one list for good rows and one
 * for failed rows, gives each list a grid manager and opens the window. The window gets a pointer
 * to the flow's mapping records, so the flow has to stay alive while the window may use them.
 */
#include "viewlib/import/f_ImportFlow.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_ColumnInfoImpl.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_VarConstIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/import/f_FrmImportExcelRole.h"

namespace withholdview::import {

namespace {

QString FlowText(const std::string& s) { return QString::fromStdString(s); }

// A separate object, so that the lists built here do not share column descriptions with the list
// they were taken from.
rtl::Ref<framework::IColumnInfo> CopyOf(framework::IColumnInfo* column) {
    auto copy = framework::CreateColumnInfo();
    copy->Assign(column);
    return copy;
}

// Steps of the shared progress view; closed when the import ends, also by an exception.
struct TSteps {
    // While this is null every step, including the closing one, does nothing; that is how a flow
    // without ShowSteps runs through the same code.
    svclib::IProgressView* View = nullptr;
    void Start() {
        if (View) View->Start("正在导入数据，请稍候...", 100, "");
    }
    void To(int32_t position) {
        if (View) View->SetPosition(position);
    }
    ~TSteps() {
        if (View) View->Finish();
    }
};

}  // namespace

TImportFlow IncomeImportFlow(QWidget* view, withholdcore::IUlv_YKYJ_TaxItemManager* manager) {
    TImportFlow flow;
    flow.View = view;
    flow.ConfigKey = manager->GetSDXM();
    flow.TemplateFile = manager->GetTempletFileName();
    flow.ErrorCaption = "导入结果";
    flow.ShowSteps = true;
    // The callbacks below capture this counted reference, which keeps the manager alive for as
    // long as the flow or a copy of a callback exists.
    rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManager> held(manager);
    flow.Columns = rtl::MakeRef<framework::TColumnInfos>();
    auto own = manager->GetColumnInfos();
    // A manager without column infos leaves the flow with an empty list, not a null one.
    for (int32_t i = 0; own && i < own->GetCount(); ++i)
        flow.Columns->Add(CopyOf(own->GetItem(i).Get()));
    flow.NewList = [held] { return rtl::Ref<framework::IItems>(held->NewTaxItems().Get()); };
    flow.Import = [held](const std::string& file, framework::IItems* good,
                         svclib::IProgressView* progress, const TExcelColumnInfoRecs& records,
                         bool reCheck, framework::IItems* failed) {
        // The flow handles lists as plain IItems, so they are queried back to the type NewList
        // created. The temporary references last until the call returns, which keeps the raw
        // pointers valid during it.
        return held->ImportExcelObjects(file, rtl::Query<withholdcore::IUlv_YKYJ_TaxItems>(good).Get(),
                                        progress, records, reCheck,
                                        rtl::Query<withholdcore::IUlv_YKYJ_TaxItems>(failed).Get());
    };
    flow.LastError = [held] { return held->GetLastError(); };
    return flow;
}

TImportFlow PersonImportFlow(QWidget* view, payeecore::ITaxNsrManager* manager) {
    TImportFlow flow;
    flow.View = view;
    flow.ConfigKey = "NSRJCXXZB";
    flow.TemplateFile =
        framework::GetGlobalVars()->GetDUDIAppInfo()->GetHelpPath() + "zy/人员信息.xls";
    flow.ErrorCaption = "导入纳税人信息";
    rtl::Ref<payeecore::ITaxNsrManager> held(manager);
    // The manager's own list is used here, not a copy as in the income flow, so a change to it
    // through the flow would reach the manager.
    flow.Columns = manager->GetColumnInfos();
    // Without hash indexes: two rows of one document both reach the lists.
    flow.NewList = [held] {
        rtl::Ref<payeecore::INsrItems> list = held->NewNsrItems();
        list->SetHashEnabled(false);
        return rtl::Ref<framework::IItems>(list.Get());
    };
    flow.Import = [held](const std::string& file, framework::IItems* good,
                         svclib::IProgressView* progress, const TExcelColumnInfoRecs& records,
                         bool reCheck, framework::IItems* failed) {
        return held->ImportExcelObjects(file, rtl::Query<payeecore::INsrItems>(good).Get(),
                                        progress, records, reCheck,
                                        rtl::Query<payeecore::INsrItems>(failed).Get());
    };
    flow.LastError = [held] { return held->GetErrorInfo(); };
    return flow;
}

// True only once the result window has been requested. A missing file ends the run silently,
// before any list is created; the error_code overload keeps the file check from throwing.
bool RunExcelImport(TImportFlow& flow, const std::string& fileName) {
    framework::TDebugScope trace("RunExcelImport");
    std::error_code ec;
    if (fileName.empty() || !std::filesystem::is_regular_file(fileName, ec)) return false;
    auto good = flow.NewList();
    auto failed = flow.NewList();
    flow.Records.clear();
    auto ui = framework::GlobalVarsUIService();
    auto progress = ui->GetProgressView();
    rtl::Ref<framework::IColumnInfos> columns = flow.Columns;
    // Fields are left out by field name, and into a new list, so that flow.Columns stays complete
    // for the next run.
    if (!flow.LeftOutFields.empty()) {
        columns = rtl::MakeRef<framework::TColumnInfos>();
        for (int32_t i = 0; i < flow.Columns->GetCount(); ++i) {
            auto column = flow.Columns->GetItem(i);
            const auto& out = flow.LeftOutFields;
            if (std::find(out.begin(), out.end(), column->GetFieldName()) == out.end())
                columns->Add(column);
        }
    }
    std::string errorText;
    if (!GetExcelRoleText(fileName, flow.ConfigKey, columns.Get(), flow.Records, errorText,
                          progress.Get(), flow.TemplateFile)) {
        // Empty when the mapping dialog told the user already or the user closed it.
        if (!errorText.empty()) ui->ShowMessage(errorText, "", svclib::mkError);
        return false;
    }
    // This first pass runs with reCheck false and treats any result but 0 as a failure; the result
    // window is then not opened.
    if (flow.Import(fileName, good.Get(), progress.Get(), flow.Records, false, failed.Get()) != 0) {
        viewlib::ShowResultInfo(FlowText(flow.ErrorCaption), flow.LastError().Get(),
                                QStringLiteral("关闭"));
        return false;
    }
    // Created only after the import, which is handed the same progress view for its own use. From
    // here on the destructor closes the view on every way out.
    TSteps steps;
    if (flow.ShowSteps) {
        steps.View = progress.Get();
        steps.Start();
    }
    steps.To(33);
    // One description per mapping record, so that a cell's column number finds its text.
    auto shown = rtl::MakeRef<framework::TColumnInfos>();
    for (const auto& rec : flow.Records) {
        const int32_t index = columns->IndexOfPropName(rec.PropName);
        if (index >= 0) shown->Add(CopyOf(columns->GetItem(index).Get()));
    }
    steps.To(50);
    rtl::Ref<IBaseVSTMgr> success, failure;
    TBaseVSTMgrClass::CreateBaseVSTMgr(good.Get(), shown.Get(), success);
    TBaseVSTMgrClass::CreateBaseVSTMgr(failed.Get(), shown.Get(), failure);
    steps.To(66);
    // A window left from an earlier run is removed before the new one opens; if there is none, the
    // pointer is null and delete does nothing.
    delete flow.Window.data();
    // Copied into locals so that the default re-check below captures the callbacks themselves and
    // not a reference to the flow.
    auto import = flow.Import;
    auto lastError = flow.LastError;
    TReCheckEvent reCheck = flow.OnReCheck;
    // The default applies only when the flow brings no handler. It repeats the same import with
    // reCheck true, into the lists and records the window passes in, and hands the outcome back
    // through `result`.
    if (!reCheck)
        reCheck = [import, lastError](const std::string& file, framework::IItems* ok,
                                      framework::IItems* bad, TExcelColumnInfoRecs& records,
                                      int& result) {
            result = import(file, ok, framework::GlobalVarsUIService()->GetProgressView().Get(),
                            records, true, bad);
            if (result == -1)
                viewlib::ShowResultInfo(QStringLiteral("导入结果"), lastError().Get(),
                                        QStringLiteral("关闭"));
        };
    // The handler is passed as the local `reCheck`, since flow.OnReCheck stays empty when the
    // default is used.
    flow.Window = ShowImportExcelResult(flow.View, fileName, success, failure, &flow.Records,
                                        flow.OnExport, reCheck, flow.OnSubmit);
    steps.To(100);
    return true;
}

}  // namespace withholdview::import
