// The actions of the person management view on the ticked persons and the whole month: deleting,
// exporting, the template, submitting and the feedback, and passing on to the report fill.
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include "framework/ca/f_CAManagerIntf.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "host/IPlatformManager.h"
#include "host/window/IHostWindows.h"
#include "payeeview/f_FrmNsrMgrView.h"
#include "payeeview/f_IncrementalDataTransfer.h"
#include "payeeview/f_frmConfirmIncrementalTrans.h"
#include "payeeview/f_PayeeViewPublic.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSafety.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/views/f_TaxServerChecks.h"

namespace payeeview {

namespace {

// Pairs of label and pattern separated by "|", shared by the dialogs that offer .xls alone;
// DoExport spells out its own filter because it adds a text pair.
constexpr const char* XlsFilter = "导出EXCEL文件（*.xls）|*.xls";
constexpr const char* InUseText = "文件正在被使用，请先关闭该文件，再进行本操作。";
constexpr const char* MediaModeText =
    "您当前选择的是介质申报模式，系统暂不支持网上报送人员信息，请在申报表报送功能下，"
    "点击【导出申报文件】带至大厅申报";

// Exceptions in these handlers end here as a log line. For name "DoExport" and the text "x" the
// line reads "[TfrmNsrMgrView.DoExport]x". A caller may pass the name of a button handler instead
// of the method's own, so search the log by the literal given in the catch.
void LogMgrActionError(std::string_view name, const std::exception& e) {
    framework::DebugLogError("[TfrmNsrMgrView." + std::string(name) + "]" + e.what());
}

// Callers write Progress().Get() inside the call's argument list: the temporary Ref lives until
// that full expression ends, so the raw pointer covers the whole request but must not be stored.
rtl::Ref<svclib::IProgressView> Progress() {
    return framework::GlobalVarsUIService()->GetProgressView();
}

// The target test: a name in an existing folder that is not itself a folder.
bool TargetAccepted(const std::string& target) {
    namespace fs = std::filesystem;
    // The error_code overloads turn a missing or unreadable path into false instead of an
    // exception.
    std::error_code ec;
    const fs::path path(target);
    // A bare name such as "a.xls" has no parent path, so the current folder "." is tested in its
    // place.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    return !target.empty() && fs::is_directory(folder, ec) && !fs::is_directory(path, ec);
}

// An existing file that cannot be opened for writing is taken as held by another program.
bool InUse(const std::string& target) {
    std::error_code ec;
    // Must come before the probe: opening for append creates a missing file, which would leave an
    // empty one behind and say nothing about another program.
    if (!std::filesystem::exists(target, ec)) return false;
    // Append mode leaves the existing content alone; without it the probe would truncate the file
    // it only wants to test.
    std::ofstream probe(target, std::ios::app | std::ios::binary);
    return !probe.is_open();
}

// True means the message has been shown and the caller has to stop. Run TargetAccepted first,
// since a folder also fails to open for writing and would be reported here as a file in use.
bool ShowInUse(const std::string& target) {
    if (!InUse(target)) return false;
    ShowMessage("\"" + target + "\"" + InUseText);
    return true;
}

// Online work needs business info with a non-empty DJXH. A missing info object counts like an
// empty DJXH: the message is shown and false is returned, so callers just return.
bool OnlineMode() {
    auto agent = framework::GlobalVarsKjywrInfo();
    if (agent && !agent->GetDJXH().empty()) return true;
    ShowMessage(MediaModeText);
    return false;
}

// The page the import's result window lies on: the whole view, hidden with the window.
class TImportPage : public QWidget {
public:
    // A child of the view that covers its whole area. It starts hidden and filters the view's
    // events to learn of size changes; Hold makes it visible.
    explicit TImportPage(QWidget* view) : QWidget(view) {
        setObjectName("pnlImport");
        setAutoFillBackground(true);
        setGeometry(view->rect());
        view->installEventFilter(this);
        hide();
    }
    // Shown over the view while `window` is.
    void Hold(QWidget* window) {
        // Hold may be called again with the same window: Qt keeps one registration per filter
        // object, so the events are not handled twice.
        window->installEventFilter(this);
        // The size is taken afresh here, then raise() puts the page above the view's other
        // children, including those created after it.
        setGeometry(parentWidget()->rect());
        show();
        raise();
    }

protected:
    // Serves two senders: a resize of the view is copied to the page, and a hide of the held
    // window takes the page away. Qt also sends Hide when an ancestor disappears, but isHidden()
    // is true only for a widget hidden explicitly, so the page stays when just the view is hidden.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == parent()) {
            if (e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        } else if (e->type() == QEvent::Hide && static_cast<QWidget*>(watched)->isHidden()) {
            // Closed itself (not hidden along with the view).
            hide();
        }
        // Nothing is swallowed; the view and the window still handle their events themselves.
        return false;
    }
};

// Controls that start a request are off while one runs (the progress view pumps events).
class TBusyMenu {
public:
    // Disables for the lifetime of the object, so an early return or an exception enables the menu
    // again too. Keep it in the narrowest scope that spans the request.
    explicit TBusyMenu(QWidget* menu) : FMenu(menu) { FMenu->setEnabled(false); }
    ~TBusyMenu() { FMenu->setEnabled(true); }
    // A copy would enable the menu in its own destructor while the first object still guards a
    // running request.
    TBusyMenu(const TBusyMenu&) = delete;
    TBusyMenu& operator=(const TBusyMenu&) = delete;

private:
    QWidget* FMenu;
};

}  // namespace

// Asks with the persons' names, deletes through the manager, then mirrors the deletion in the
// working list and redraws the grid. An answer other than yes leaves everything as it was.
void TfrmNsrMgrView::DeleteNSR() {
    try {
        const std::vector<payeecore::INsrItem*> selected = SelectedPersons();
        if (selected.empty()) {
            ShowMessage("请选择您要删除的纳税人信息。");
            return;
        }
        std::vector<std::string> names;
        for (payeecore::INsrItem* p : selected) names.push_back(p->GetXM());
        if (framework::GlobalVarsUIService()->Confirm(DeleteQuestion(names), "") != svclib::mrYes)
            return;
        rtl::Ref<payeecore::INsrItems> list = NsrManager->NewNsrItems();
        for (payeecore::INsrItem* p : selected) list->AddNsr(rtl::Ref<payeecore::INsrItem>(p));
        const int32_t result =
            NsrManager->SaveObjects(list.Get(), "SAVETYPE=DELETE;", false, Progress().Get());
        // Shown before the result is tested, so a failed deletion is explained as well.
        viewlib::ShowResultInfo(QStringLiteral("删除结果"), NsrManager->GetErrorInfo().Get(),
                                QStringLiteral("关闭"));
        // With -1 the persons stay in the working list and the grid is not redrawn.
        if (result == -1) return;
        RemoveFromQueryItems(list.Get());
        ShowGridData(false, false);
    } catch (const std::exception& e) {
        LogMgrActionError("DeleteNSR", e);
    }
}

// Has its own catch, so an error here is logged and DeleteNSR still goes on to redraw the grid.
void TfrmNsrMgrView::RemoveFromQueryItems(payeecore::INsrItems* list) {
    try {
        rtl::Ref<payeecore::INsrItems> work = NsrManager->GetWorkNsrItems();
        // Runs over the deleted persons, not over the list being shrunk, so removing an entry
        // cannot shift the index; a null list ends the loop at once.
        for (int32_t i = 0; list && i < list->GetCount(); ++i)
            work->RemoveNsrItem(list->GetNsrItem(i).Get());
    } catch (const std::exception& e) {
        LogMgrActionError("RemoveFromQueryItems", e);
    }
}

void TfrmNsrMgrView::DoExportSelectedClick() {
    try {
        DoExport(SelectedPersons(), ForeignTab);
    } catch (const std::exception& e) {
        LogMgrActionError("DoExport", e);
    }
}

// Exports the working list, not the ticked persons. An empty list returns quietly, because
// DoExport would otherwise ask the user to select persons.
void TfrmNsrMgrView::DoExportAllClick() {
    try {
        rtl::Ref<payeecore::INsrItems> work = NsrManager->GetWorkNsrItems();
        // Sorts the shared working list itself, so the new order outlasts the export.
        SortBySavedColumn(work.Get());
        std::vector<payeecore::INsrItem*> all;
        for (int32_t i = 0; i < work->GetCount(); ++i) all.push_back(work->GetNsrItem(i).Get());
        if (all.empty()) return;
        DoExport(all, ForeignTab);
    } catch (const std::exception& e) {
        LogMgrActionError("DoExport", e);
    }
}

// Common path of both export commands. The tab only shapes the proposed file name; which persons
// go out is decided by the caller, and which columns by the grid's current visibility.
void TfrmNsrMgrView::DoExport(const std::vector<payeecore::INsrItem*>& persons, int32_t tab) {
    try {
        if (persons.empty()) {
            ShowMessage("请选择您要导出的纳税人信息。");
            return;
        }
        const std::string chosen = framework::GlobalVarsUIService()->SelectSaveFile(
            "导出纳税人信息", "导出EXCEL文件（*.xls）|*.xls|导出文本文件（*.txt）|*.txt",
            ExportProposedName(tab));
        // A cancelled dialog yields an empty name; one of blanks only is treated alike.
        if (rtl::Trim(chosen).empty()) return;
        // The kind is derived from the chosen name and then fixes the extension: 0 gives .txt, any
        // other value .xls. The same number goes into the export info, so the file name and the
        // format agree.
        const int32_t kind = ExportFileKind(chosen);
        const std::string file = WithExtension(chosen, kind == 0 ? ".txt" : ".xls");
        if (!TargetAccepted(file)) return;
        rtl::Ref<framework::IExportInfo> info = NsrManager->NewExportInfo();
        info->SetFileName(file);
        info->SetFileType(kind);
        info->SetExportRange(1);
        rtl::Ref<payeecore::INsrItems> list = NsrManager->NewNsrItems();
        list->SetHashEnabled(false);
        for (payeecore::INsrItem* p : persons) list->AddNsr(rtl::Ref<payeecore::INsrItem>(p));
        info->SetItems(rtl::Query<framework::IItems>(list));
        // The flags go back whatever the export does.
        struct TRestore {
            // Declared before SetExportFlagsFromGrid runs, so its destructor also undoes a change
            // that stopped halfway with an exception.
            TfrmNsrMgrView* View;
            ~TRestore() { View->RestoreExportFlags(); }
        } restore{this};
        // The export flags belong to the manager's column infos, not to this one export, which is
        // why they are changed just before it and put back at the end of the scope.
        SetExportFlagsFromGrid();
        NsrManager->ExprotObjects(info.Get(), Progress().Get());
        viewlib::ShowResultInfo(QStringLiteral("导出结果"), NsrManager->GetErrorInfo().Get(),
                                QStringLiteral("关闭"));
    } catch (const std::exception& e) {
        LogMgrActionError("DoExport", e);
    }
}

// Works in two passes: the grid's columns are written into GridVisibility as name and "1" or "0",
// then each column info is saved and set from that text. A visible column with PropName "XM" is
// stored as "1", so the column info named "XM" is exported.
void TfrmNsrMgrView::SetExportFlagsFromGrid() {
    SavedExportFlags.clear();
    GridVisibility.clear();
    auto funcs = framework::GlobalVarsBaseFuncs();
    for (int i = 0; i < GridViewer->Columns.Count(); ++i) {
        viewlib::TVSTColumn* c = GridViewer->Columns.GetColumn(i);
        // A column without a property name has nothing to be matched by.
        if (c->PropName.isEmpty()) continue;
        funcs->SetParamValue(GridVisibility, S(c->PropName), c->Visible ? "1" : "0");
    }
    rtl::Ref<framework::IColumnInfos> columns = NsrManager->GetColumnInfos();
    for (int32_t i = 0; i < columns->GetCount(); ++i) {
        rtl::Ref<framework::IColumnInfo> c = columns->GetItem(i);
        // The old flag is saved before the new one is set. If an exception breaks the loop, the
        // saved entries cover exactly the columns reached so far.
        SavedExportFlags.emplace_back(c->GetPropName(), c->GetIsExport());
        // Only a stored "1" switches a column on; any other text leaves it out of the export.
        c->SetIsExport(funcs->GetParamValue(GridVisibility, c->GetPropName()) == "1");
    }
}

void TfrmNsrMgrView::RestoreExportFlags() {
    // This runs from a destructor, where an escaping exception would terminate the program, so it
    // is caught and logged here.
    try {
        rtl::Ref<framework::IColumnInfos> columns = NsrManager->GetColumnInfos();
        // Flags are matched by position, not by the saved name, so the column order must not
        // change during an export. The second bound stops at the last saved entry when saving was
        // cut short.
        for (int32_t i = 0; i < columns->GetCount() && i < int32_t(SavedExportFlags.size()); ++i)
            columns->GetItem(i)->SetIsExport(SavedExportFlags[size_t(i)].second);
    } catch (const std::exception& e) {
        LogMgrActionError("DoExport", e);
    }
}

void TfrmNsrMgrView::DownloadTemplate() {
    namespace fs = std::filesystem;
    try {
        std::error_code ec;
        if (!fs::is_regular_file(TemplateFile, ec)) {
            ShowMessage("模板文件不存在！");
            return;
        }
        const std::string chosen =
            framework::GlobalVarsUIService()->SelectSaveFile("保存", XlsFilter, "人员信息.xls");
        if (rtl::Trim(chosen).empty()) return;
        const std::string target = WithExtension(chosen, ".xls");
        // The order matters: the target is known to be no folder before the write probe opens it.
        if (!TargetAccepted(target) || ShowInUse(target)) return;
        // Replaces an existing file; a failure is put into ec and ends the method before the
        // success message.
        fs::copy_file(TemplateFile, target, fs::copy_options::overwrite_existing, ec);
        if (ec) return;
        // The copy takes the shipped file's mode; the user fills persons into it.
        rtl::MakeFilePrivate(target);
        ShowMessage("人员信息模板下载成功！");
    } catch (const std::exception& e) {
        LogMgrActionError("N_ModuleDownloadClick", e);
    }
}

// A cancelled dialog and a path that is no regular file both give an empty string, so the caller
// has one case to test.
std::string TfrmNsrMgrView::SelectImportFile() {
    const std::string file = framework::GlobalVarsUIService()->SelectOpenFile(
        "导入Excel文件", "导入文件（*.xls;*.xlsx）|*.xls;*.xlsx", "");
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return {};
    return file;
}

// Prepares the page and the flow on first use, runs the import with the menu off, then lays the
// page under the result window if one was shown. Saving, rechecking and exporting the errors come
// later through the callbacks.
void TfrmNsrMgrView::DoImportExcel() {
    try {
        const std::string file = SelectImportFile();
        if (file.empty()) return;
        if (!pnlImport) pnlImport = new TImportPage(this);
        // The flow is set up once and reused by later imports, so the callbacks capture only the
        // view and get each run's lists as arguments.
        if (!ImportFlow.Import) {
            ImportFlow = withholdview::import::PersonImportFlow(pnlImport, NsrManager.Get());
            ImportFlow.TemplateFile = TemplateFile;
            ImportFlow.OnSubmit = [this](framework::IItems* succeeded, int& result) {
                SaveImportedPersons(succeeded, result);
            };
            ImportFlow.OnReCheck = [this](const std::string& name, framework::IItems* succeeded,
                                          framework::IItems* failed,
                                          withholdview::import::TExcelColumnInfoRecs& records,
                                          int& result) {
                RecheckImport(name, succeeded, failed, records, result);
            };
            ImportFlow.OnExport = [this](framework::IItems* failed,
                                         framework::IColumnInfos* columns, int& result) {
                ExportImportErrors(failed, columns, result);
            };
        }
        bool shown = false;
        {
            // The inner block ends the guard before the result window is held, so the menu is
            // enabled again as soon as the import run returns.
            TBusyMenu busy(pnlMenu);
            shown = withholdview::import::RunExcelImport(ImportFlow, file);
        }
        if (shown && ImportFlow.Window)
            static_cast<TImportPage*>(pnlImport)->Hold(ImportFlow.Window);
    } catch (const std::exception& e) {
        LogMgrActionError("DoImportExcel", e);
    }
}

void TfrmNsrMgrView::SaveImportedPersons(framework::IItems* succeeded, int& result) {
    // Preset to failure, so that a return before the save, as for a list of the wrong type, does
    // not look like success to the flow.
    result = -1;
    try {
        rtl::Ref<payeecore::INsrItems> persons = rtl::Query<payeecore::INsrItems>(succeeded);
        if (!persons) return;
        // From the last row up: of two rows with one document, the later one is kept.
        rtl::Ref<payeecore::INsrItems> list = NsrManager->NewNsrItems();
        list->SetHashEnabled(false);
        std::set<std::pair<std::string, std::string>> documents;
        // insert() reports whether the pair of document kind and number is new. For rows A, B, A2,
        // where A and A2 share a document, the walk takes A2 and B and skips A, leaving the list
        // as A2, B.
        for (int32_t i = persons->GetCount() - 1; i >= 0; --i) {
            rtl::Ref<payeecore::INsrItem> p = persons->GetNsrItem(i);
            if (documents.insert({p->GetZZLX(), p->GetZZHM()}).second) list->AddNsr(p);
        }
        TBusyMenu busy(pnlMenu);
        result = NsrManager->SaveObjects(list.Get(), "SAVETYPE=INSERT;", false, Progress().Get());
        if (result == -1) {
            viewlib::ShowResultInfo(QStringLiteral("保存结果"), NsrManager->GetErrorInfo().Get(),
                                    QStringLiteral("关闭"));
            return;
        }
        // The saved persons (the earlier row of a document was not saved).
        rtl::Ref<payeecore::INsrItems> work = NsrManager->GetWorkNsrItems();
        // The list was built from the last row up, so walking it backwards restores the file's
        // order: A2, B is added as B, A2.
        for (int32_t i = list->GetCount() - 1; i >= 0; --i) work->AddNsr(list->GetNsrItem(i));
        const int32_t home = NsrManager->GetImportZGJCount();
        const int32_t abroad = NsrManager->GetImportWJRCount();
        // Moves to the tab where the imported persons are: only home persons opens one, only
        // foreign persons the other. With both kinds, or neither, the current tab is just
        // reloaded.
        if (home > 0 && abroad == 0)
            btnChineseClick();
        else if (abroad > 0 && home == 0)
            btnForeignerClick();
        else
            LoadData(true);
        ShowCounts();
        // Reached only after a successful save; it empties the list the flow handed in, so the
        // same rows are not saved again from it.
        persons->Clear();
    } catch (const std::exception& e) {
        LogMgrActionError("SaveImportedPersons", e);
        result = -1;
    }
}

// Reads the file again into the flow's two lists, using the column records passed in. The outcome
// goes back through result: -1 for a failed read or an exception, otherwise the manager's value.
void TfrmNsrMgrView::RecheckImport(const std::string& file, framework::IItems* succeeded,
                                   framework::IItems* failed,
                                   withholdview::import::TExcelColumnInfoRecs& records,
                                   int& result) {
    result = -1;
    try {
        TBusyMenu busy(pnlMenu);
        result = NsrManager->ImportExcelObjects(
            file, rtl::Query<payeecore::INsrItems>(succeeded).Get(), Progress().Get(), records,
            true, rtl::Query<payeecore::INsrItems>(failed).Get());
        if (result == -1)
            viewlib::ShowResultInfo(QStringLiteral("导入纳税人信息"),
                                    NsrManager->GetErrorInfo().Get(), QStringLiteral("关闭"));
    } catch (const std::exception& e) {
        LogMgrActionError("RecheckImport", e);
        result = -1;
    }
}

// Writes the refused rows to a new .xls with the columns the flow supplies. The result argument is
// not touched, so the caller keeps the value it passed in.
void TfrmNsrMgrView::ExportImportErrors(framework::IItems* failed, framework::IColumnInfos* columns,
                                        int& /*result*/) {
    try {
        // The business info may be absent; its two parts of the proposed name are then empty. With
        // parts A, B and C the name is 人员信息错误数据_A_B(C).
        auto agent = framework::GlobalVarsKjywrInfo();
        const std::string proposed =
            rtl::Format("人员信息错误数据_%s_%s(%s)",
                        {framework::GlobalVarsSystemBusinessInfo()->GetSDYF(),
                         agent ? agent->GetKJYWRMC() : "", agent ? agent->GetKJYWRBM() : ""});
        const std::string chosen = framework::GlobalVarsUIService()->SelectSaveFile(
            "导出纳税人信息", XlsFilter, proposed);
        if (rtl::Trim(chosen).empty()) return;
        const std::string target = WithExtension(chosen, ".xls");
        if (!TargetAccepted(target) || ShowInUse(target)) return;
        NsrManager->ExportExcelObjects(target, rtl::Query<payeecore::INsrItems>(failed).Get(),
                                       Progress().Get(), columns);
        viewlib::ShowResultInfo(QStringLiteral("导出结果"), NsrManager->GetErrorInfo().Get(),
                                QStringLiteral("关闭"));
    } catch (const std::exception& e) {
        LogMgrActionError("ExportImportErrors", e);
    }
}

// A refused batch is reported under its number also when the refusal is a plain text (the
// server's answer): a message box alone would not say which of the batches failed.
void TfrmNsrMgrView::ShowBatchResult(const QString& title, framework::IErrorInfo* error) {
    if (!error) return;
    // An empty message also goes to ShowResultInfo, since a result view with no text would tell
    // the user nothing.
    const std::string message = error->GetErrorMsg();
    // Code 2: the message names a result file, which ShowResultInfo shows under the title.
    if (error->GetErrorCode() != 2 && !message.empty())
        viewlib::ResultInfoUi().ResultView(title, QString::fromStdString(message),
                                           QStringLiteral("保存;关闭"));
    else
        viewlib::ShowResultInfo(title, error, QStringLiteral("保存;关闭"));
}

// Collects the persons still to be sent, asks, passes the certificate and password checks, then
// posts them whole or in batches. Each check can end the method, and nothing is posted before the
// last one has passed.
void TfrmNsrMgrView::SubmitPersons() {
    try {
        if (!OnlineMode()) return;
        // Taken from GetNsrItems, not from the working list that the export uses, so the ticks and
        // the shown tab have no influence.
        rtl::Ref<payeecore::INsrItems> month = NsrManager->GetNsrItems();
        rtl::Ref<payeecore::INsrItems> list = NsrManager->NewNsrItems();
        list->SetHashEnabled(false);
        int32_t added = 0;
        bool awaiting = false;
        for (int32_t i = 0; i < month->GetCount(); ++i) {
            rtl::Ref<payeecore::INsrItem> p = month->GetNsrItem(i);
            QCoreApplication::processEvents();
            // Noted before the next line skips the person: SBZT 1 is not sent again, but it
            // decides which message appears when nothing is left to send.
            awaiting = awaiting || p->GetSBZT() == 1;
            if (p->GetSBZT() != 0) continue;
            // An abnormal person never registered stays out.
            if (p->GetNSRZT() == 1 && p->GetZZRDJXH().empty()) continue;
            // Counts the persons to be sent who have no ZZRDJXH yet; the number is used only in
            // the confirm question.
            if (p->GetZZRDJXH().empty()) ++added;
            list->AddNsr(p);
        }
        if (list->GetCount() == 0) {
            // A batch whose post failed on its way waits here too: only its feedback frees it.
            ShowMessage(awaiting ? "已报送的人员信息正在等待反馈，请先点击【获取反馈】查看结果。"
                                 : "系统未检测到有待报送的人员需要提交。");
            return;
        }
        auto ui = framework::GlobalVarsUIService();
        if (ui->Confirm(SubmitQuestion(list->GetCount(), added, SystemParam("sbcsqz")), "") !=
            svclib::mrYes)
            return;
        auto& checks = withholdview::calctax::TaxServerChecks();
        // The hooks are optional: an unset one is skipped, a set one must return true for the
        // submission to go on.
        if (checks.CaVerify && !checks.CaVerify()) return;
        std::string message;
        if (checks.CheckToken && !checks.CheckToken(Progress().Get(), message)) {
            // No message: the operator cancelled the declaration password.
            if (!message.empty()) ShowMessage(message);
            return;
        }
        rtl::Ref<framework::ICAManager> ca = framework::GlobalVarsCAManager();
        // The exception is caught at the end of this method, so a missing interface is logged and
        // nothing is sent.
        if (!ca) throw rtl::Exception("创建CA管理接口失败！");
        if (ca->BuildSFPZRequest("", "", message) != 0) {
            ShowMessage(message);
            return;
        }
        // Up to SubmitBatch persons go in one post, and its failure is shown without a batch
        // number.
        const int32_t count = list->GetCount();
        bool failed = false;
        if (count <= SubmitBatch) {
            if (NsrManager->DeclareNSRJCXX(list.Get(), "", Progress().Get()) == -1) {
                failed = true;
                viewlib::ShowResultInfo(QStringLiteral("人员信息报送结果"),
                                        NsrManager->GetErrorInfo().Get(),
                                        QStringLiteral("保存;关闭"));
            }
        } else {
            // start steps through the list while n is the number shown to the user. If SubmitBatch
            // were 100, 250 persons would give starts 0, 100 and 200 and batches of 100, 100 and
            // 50.
            for (int32_t start = 0, n = 1; start < count; start += SubmitBatch, ++n) {
                rtl::Ref<payeecore::INsrItems> batch = NsrManager->NewNsrItems();
                batch->SetHashEnabled(false);
                for (int32_t i = start; i < count && i < start + SubmitBatch; ++i)
                    batch->AddNsr(list->GetNsrItem(i));
                if (NsrManager->DeclareNSRJCXX(batch.Get(), "", Progress().Get()) == -1) {
                    // A failed batch does not stop the loop; the later ones are still posted, and
                    // the flag only suppresses the final success message.
                    failed = true;
                    ShowBatchResult(QString("第%1批人员信息报送结果").arg(n),
                                    NsrManager->GetErrorInfo().Get());
                }
            }
        }
        if (!failed) ShowMessage("人员信息报送成功，请稍后获取反馈。");
        // Reloads after failures too, because some batches may have gone through and changed their
        // persons' state.
        LoadData(true);
    } catch (const std::exception& e) {
        LogMgrActionError("btnBSDJClick", e);
    }
}

// Any result other than 0 shows the manager's report, 0 a plain message. The grid is reloaded in
// both cases, since the answer can change the persons' state.
void TfrmNsrMgrView::FetchFeedback() {
    try {
        if (!OnlineMode()) return;
        if (NsrManager->FeedBackNSRJCXX(Progress().Get()) != 0)
            viewlib::ShowResultInfo(QStringLiteral("人员信息反馈结果"),
                                    NsrManager->GetErrorInfo().Get(), QStringLiteral("保存;关闭"));
        else
            ShowMessage("人员信息反馈已完成。");
        LoadData(true);
    } catch (const std::exception& e) {
        LogMgrActionError("btnHQFKClick", e);
    }
}

// Asks this view itself whether it may be left, by the same close query message the host would
// use, and opens the other function only if it agrees.
void TfrmNsrMgrView::OpenReportFill() {
    try {
        TCloseQueryRec rec;
        host::TWindowMessageEvent message(CloseQueryMessage, 0, reinterpret_cast<intptr_t>(&rec));
        // Must be sendEvent: the message carries the address of a local record and the answer is
        // read on the next line, so a queued event would come too late.
        QCoreApplication::sendEvent(this, &message);
        if (!rec.CanClose) return;
        rtl::Ref<host::IPlatformManager> platform = framework::GlobalVarsPlatformManager();
        if (!platform) throw rtl::Exception("主程序未提供功能打开接口。");
        std::string reply;
        platform->OpenFunction(0, framework::GlobalVarsSubAppInfo()->GetCode() + "300-06-01-00-00",
                               reply);
    } catch (const std::exception& e) {
        LogMgrActionError("btnSBBBSClick", e);
    }
}

void TfrmNsrMgrView::SyncClerks() {
    // Off before the confirm dialog opens and on again at the last line, which is also reached
    // after an exception, as the catch does not return.
    btnClerkSyn->setEnabled(false);
    try {
        if (ConfirmClerkTrans(this)) {
            std::string message;
            bool ok = false;
            {
                // No other action starts from a click made while the progress pumps events.
                setEnabled(false);
                // Runs with the whole view disabled. An exception here would skip the line that
                // enables it, hence the same call in the catch.
                ok = IncrementalTrans(Progress().Get(), message);
                setEnabled(true);
            }
            ShowMessage(message);
            if (ok) {
                std::string initMessage;
                // After a successful transfer the manager is initialised again before the tab is
                // shown, so that the grid is filled from the new data.
                NsrManager->Init(initMessage, Progress().Get());
                btnChineseClick();
            }
        }
    } catch (const std::exception& e) {
        setEnabled(true);
        LogMgrActionError("btnClerkSynClick", e);
    }
    btnClerkSyn->setEnabled(true);
}

}  // namespace payeeview
