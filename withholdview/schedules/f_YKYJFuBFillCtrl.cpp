/*
 * Holds the decisions behind an insurance list view: loading the month, allowing the editor to
 * open, copying the template, importing and exporting. FormCreate has to run first, because it
 * sets the month and the editable flag that LoadData passes to the model. Model steps report
 * failure by a nonzero result and leave the text in LastError, which is shown to the user.
 * Exceptions in loading, template download, import and export are logged and go no further. Import
 * and Export share one busy flag, so neither starts while the other is running.
 */
#include "withholdview/schedules/f_YKYJFuBFillCtrl.h"

#include <QString>
#include <algorithm>
#include <filesystem>

#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/views/f_FileInUse.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdview/f_YKYJScheduleMgrs.h"
#include "withholdview/f_YKYJViewCenter.h"

namespace withholdview {

namespace {

constexpr const char* XlsFilter = "导出EXCEL文件（*.xls）|*.xls";
// 200.00 yuan: above it the month's health insurance deserves a second look.
constexpr rtl::Currency HealthBound = rtl::Currency::FromInt(200);

rtl::Ref<svclib::IUIService> UI() { return framework::GlobalVarsUIService(); }
void Say(const std::string& text) { UI()->ShowMessage(text, "", svclib::mkInfo); }

// A null error gives an empty string, so callers can test for missing text without testing the
// pointer.
std::string ErrorText(framework::IErrorInfo* error) {
    return error ? error->GetErrorMsg() : std::string();
}

// Marks the view busy for the length of one request.
struct TBusy {
    // The destructor clears the flag on every way out, including early returns and exceptions.
    // Callers test the flag before constructing this; a nested instance would clear it too early.
    explicit TBusy(bool& flag) : Flag(flag) { Flag = true; }
    ~TBusy() { Flag = false; }
    bool& Flag;
};

}  // namespace

TFuBFillController::TFuBFillController(TInsKind kind) : FKind(kind), FModel(NewInsSchedule(kind)) {}

// The fields are reset first, so without a declaration record the month stays empty and the view
// read-only. A status of 2 also makes it read-only.
void TFuBFillController::FormCreate() {
    SDYF.clear();
    Editable = false;
    if (rtl::Ref<withholdcore::IUlv_DeclareInfo> info = CurrentDeclareInfo()) {
        SDYF = info->GetSDYF();
        Editable = info->GetSBBZ() != 2;
    }
}

std::string TFuBFillController::MonthText() const {
    if (SDYF.empty()) return {};
    return framework::GlobalVarsBaseFuncs()->FormatMonth(SDYF, "yyyy年MM月");
}

// Runs in a fixed order: Init loads the month, rows without an amount are cleared if the month is
// editable, and TakeSummaries then takes the list. A failed step returns before TakeSummaries.
bool TFuBFillController::LoadData() {
    const std::string name = std::string(Texts().ViewLogName) + ".LoadData";
    framework::TDebugScope trace(name);
    try {
        // A declared month is kept as it was declared: nothing copied in, nothing cleared.
        if (FModel->Init(SDYF, Editable) != 0) {
            Say(ErrorText(FModel->LastError()));
            return false;
        }
        if (Editable && FModel->ZeroCount() > 0) {
            if (FModel->ClearZeroList() != 0) {
                Say("历史数据清除异常。");
                framework::DebugLogError(name + ": " + ErrorText(FModel->LastError()));
                return false;
            }
            // Stored rows were removed without asking, so the user is told.
            Say("您本月存在无效数据，已经自动清除。");
        }
        FModel->TakeSummaries();
        return true;
    } catch (const std::exception& e) {
        framework::DebugLogError("[" + name + "]" + e.what());
    }
    return false;
}

// A negative `focused` is refused silently, while a line that is focused but not selected gets a
// message. The row is read only after both tests.
bool TFuBFillController::BeforeEdit(int32_t focused, bool selected) {
    if (focused < 0) return false;
    if (!selected) {
        Say(Texts().NothingSelected);
        return false;
    }
    const TInsSummaryRow row = FModel->Row(focused);
    // The comparison is strict: 200.00 passes without a word, 200.01 brings the warning. It is
    // only advice, and the editor opens either way.
    if (Texts().WarnAbove200 && row.BXHJ > HealthBound)
        Say(rtl::Format("您当前所得月份填写的商业健康保险费为【%s】,已超上限【%s】，请注意。",
                        {row.BXHJ.ToString(2), HealthBound.ToString(2)}));
    return true;
}

std::string TFuBFillController::AskTarget(const char* proposed) {
    namespace fs = std::filesystem;
    std::string target = UI()->SelectSaveFile("保存", XlsFilter, proposed);
    target = QString::fromStdString(target).trimmed().toStdString();
    if (target.empty()) return {};
    std::string extension = fs::path(target).extension().string();
    // Lower-casing makes the test ignore case: "a.XLS" stays as it is, "a" becomes "a.xls" and
    // "a.xlsx" becomes "a.xlsx.xls". The unsigned char parameter matters because tolower is
    // undefined for negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".xls") target += ".xls";
    // The target check: a folder of that name, or a folder that does not exist, stops quietly.
    std::error_code error;
    const fs::path parent = fs::path(target).parent_path();
    // A bare file name has an empty parent and skips the folder test. The error_code overloads
    // report a failing lookup as false instead of throwing.
    if (fs::is_directory(target, error) || (!parent.empty() && !fs::is_directory(parent, error)))
        return {};
    // A copy or export onto a file another program holds would fail unseen.
    if (reportfill::FileInUse(target)) {
        Say(reportfill::FileInUseText(fs::path(target).filename().string()));
        return {};
    }
    return target;
}

bool TFuBFillController::ExportTemplateInUse() {
    // The export reads its template: one another program holds is checked as the target is.
    const std::string templet =
        (std::filesystem::path(framework::GlobalVarsSubAppInfo()->GetTemplatesPath()) /
         Texts().ExportTemplate)
            .string();
    if (!reportfill::FileInUse(templet)) return false;
    Say(rtl::Format("模板文件[%s]正在被使用，请先关闭该模板文件，再进行本操作。", {templet}));
    return true;
}

void TFuBFillController::DownloadTemplate() {
    namespace fs = std::filesystem;
    try {
        // The parts are joined as plain strings, so the separator has to come from one of them; no
        // path operator adds it here.
        const std::string templet =
            framework::GetGlobalVars()->GetDUDIAppInfo()->GetHelpPath() + Texts().TemplateFile;
        std::error_code error;
        // The source is tested before the save dialog opens, so the user is not asked for a name
        // when there is nothing to copy.
        if (!fs::is_regular_file(templet, error)) {
            Say("模板文件不存在！");
            return;
        }
        const std::string target = AskTarget(Texts().TemplateName);
        if (target.empty()) return;
        // The user may have picked an existing file; without overwrite_existing the copy would
        // fail on it.
        fs::copy_file(templet, target, fs::copy_options::overwrite_existing, error);
        if (!error) Say("模板下载成功！");
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + Texts().ViewLogName + ".pcImportPopSelect]" +
                                 e.what());
    }
}

// Works in two stages: the model reads the file and counts persons, then the rows are saved only
// if the user chooses to go on. True is returned only after that save succeeded.
bool TFuBFillController::Import() {
    if (FBusy) return false;
    TBusy busy(FBusy);
    try {
        const std::string file =
            UI()->SelectOpenFile("打开", "导入文件（*.xls;*.xlsx）|*.xls;*.xlsx", "");
        if (file.empty()) return false;
        int32_t persons = 0;
        if (FModel->Import(file, UI()->GetProgressView().Get(), persons) != 0) {
            Say(ErrorText(FModel->LastError()));
            return false;
        }
        framework::IErrorInfo* error = FModel->LastError();
        // With no person read there is nothing to save, so the result is shown without offering to
        // continue.
        if (persons == 0) {
            viewlib::ShowResultInfo(QStringLiteral("导入结果"), error, QStringLiteral("保存;关闭"));
            return false;
        }
        const std::string text = ErrorText(error);
        const int32_t chosen = UI()->ShowResultWindow(text, "继续导入;保存;取消", "结果");
        // With error code 2 the text is the path of a file. It is removed only after the result
        // window has returned, and a failed removal is ignored.
        if (error && error->GetErrorCode() == 2 && !text.empty()) {
            std::error_code ignored;
            std::filesystem::remove(text, ignored);
        }
        // Answer 1 is the first button, which continues the import; any other answer leaves the
        // stored rows untouched.
        if (chosen != 1) return false;
        if (FModel->SaveImported(UI()->GetProgressView().Get()) != 0) {
            Say("导入失败");
            return false;
        }
        NotifyMainView();
        Say("导入成功");
        return true;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + Texts().ViewLogName + ".pcImportPopSelect]" +
                                 e.what());
    }
    return false;
}

void TFuBFillController::Export() {
    if (FBusy) return;
    TBusy busy(FBusy);
    framework::TDebugScope trace("Tfrm_YKYJFuBFill.btnExportClick");
    try {
        // The tests run from cheap to intrusive: an empty list or a busy template ends the export
        // before the user is asked for a file name.
        if (FModel->Count() == 0) {
            Say(rtl::Format(Texts().NoRecords, {MonthText()}));
        } else if (ExportTemplateInUse()) {
            return;
        } else if (const std::string target = AskTarget(Texts().Title); !target.empty()) {
            if (FModel->Export(target) != 0) {
                // The result window is used only when the model left a text to show; otherwise a
                // plain failure message stands in for it.
                if (!ErrorText(FModel->LastError()).empty())
                    viewlib::ShowResultInfo(QStringLiteral("导出结果"), FModel->LastError(),
                                            QStringLiteral("关闭"));
                else
                    Say("导出失败。");
            } else {
                Say("导出成功。");
            }
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_YKYJFuBFill.btnExportClick]") + e.what());
    }
}

// Nothing in this class assigns MainFormHandle, so its owner must set it before an import can
// reach the main view.
void TFuBFillController::NotifyMainView() { PostRefreshMain(MainFormHandle); }

}  // namespace withholdview
