/*
 * Runs the list view's actions that reach beyond it: sending records to the tax authority,
 * fetching feedback and updates, saving the import template and exporting persons' workbooks.
 * Records come in as plain pointers, the manager and the kind's texts come from the shared
 * TZXFJKCListCtrl, and outside services go through the replaceable ZXFJKCActionEnv. Report,
 * FeedBack and Download ask the user, then check the key, then make the request; their bool tells
 * the caller whether to reload. The two exports share MakeExportFolder and ShowExportResult.
 * Reporting, feedback and export need the controller's FormCreate to have run, because a missing
 * manager throws.
 */
#include "deductview/listviews/f_ZXFJKCListActions.h"

#include <cstdio>
#include <filesystem>

#include "deductcore/api/f_Ulv_ZXFJKC_ExportName.h"
#include "deductview/listviews/f_ZXFJKCListCtrl.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_MessagePump.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/PluginOwned.h"
#include "viewlib/controls/ViewAccessors.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/views/f_FileInUse.h"
#include "viewlib/views/f_TaxServerChecks.h"
#include "workbook/Reader.h"

namespace deductview {

using namespace deductcore;
namespace fs = std::filesystem;

namespace {

constexpr const char* TemplateName = "专项附加扣除信息导入模版.xls";

void ShowInfo(const std::string& text) {
    framework::GlobalVarsUIService()->ShowMessage(text, "", svclib::mkInfo);
}

// A failed record counts as well as one still to report, so it can be sent again. Null entries are
// refused here, which lets Report pass its lists through unchecked.
bool Sendable(IUlv_ZXFJKC_SBZB* record) {
    return record && (record->GetSBZT() == SBZTToReport || record->GetSBZT() == SBZTFailed);
}

// Gives an empty string when the manager holds no error info, so the caller can show the result
// without a null test.
std::string ErrorText(IUlv_ZXFJKC_Manager& manager) {
    rtl::Ref<framework::IErrorInfo> error = manager.GetErrorInfo();
    return error ? error->GetErrorMsg() : std::string();
}

}  // namespace

// The entries are lambdas, so each service is looked up when an action runs and not when the
// environment is built.
TZXFJKCActionEnv DefaultZXFJKCActionEnv() {
    TZXFJKCActionEnv env;
    env.DownloadHint = [] { return viewlib::ShowXiaZZXFJKCHint(); };
    env.CaVerify = [] {
        // The check is a hook that may be unset; without one the answer is true and the action
        // goes on.
        auto& checks = withholdview::calctax::TaxServerChecks();
        return !checks.CaVerify || checks.CaVerify();
    };
    env.Category = [] { return viewlib::Ulv_ZXFJKC_CategoryManager(); };
    env.ShowResultInfo = [](const QString& title, framework::IErrorInfo* error,
                            const QString& button) {
        viewlib::ShowResultInfo(title, error, button);
    };
    env.Today = [] { return QDate::currentDate(); };
    env.TemplateFile = [] {
        return framework::GlobalVarsSubAppInfo()->GetHelpPath() + "zy/" + TemplateName;
    };
    return env;
}

// Hands out a reference to one shared environment, so an entry replaced through it applies to the
// actions that run afterwards.
TZXFJKCActionEnv& ZXFJKCActionEnv() {
    static rtl::TPluginOwned<TZXFJKCActionEnv> env;
    return env.Get(DefaultZXFJKCActionEnv);
}

// Throws until the controller's FormCreate has set the manager. The actions call this first, so a
// missing manager shows up before any question or folder dialog. The returned reference also keeps
// the manager alive for the whole action.
rtl::Ref<IUlv_ZXFJKC_Manager> TZXFJKCListActions::Manager() const {
    if (!FCtrl.Manager) throw rtl::Exception("专项附加扣除管理接口为空。");
    return FCtrl.Manager;
}

QString TZXFJKCListActions::Caption() const { return QString::fromUtf8(FCtrl.Info().Caption); }

// A selection takes precedence; with none, all records are candidates. Either way Sendable filters
// them, so the question counts what would be sent: five selected rows with two sendable ones ask
// about 2.
bool TZXFJKCListActions::Report(const std::vector<IUlv_ZXFJKC_SBZB*>& selected,
                                const std::vector<IUlv_ZXFJKC_SBZB*>& all) {
    rtl::Ref<IUlv_ZXFJKC_Manager> manager = Manager();
    rtl::Ref<svclib::IUIService> ui = framework::GlobalVarsUIService();
    rtl::Ref<IUlv_ZXFJKC_SBZBs> list = manager->NewSBZBItems();
    const bool chosen = !selected.empty();
    for (IUlv_ZXFJKC_SBZB* record : chosen ? selected : all)
        if (Sendable(record)) list->AddSBZB(rtl::Ref<IUlv_ZXFJKC_SBZB>(record));
    std::string question;
    if (chosen) {
        if (list->GetCount() == 0) {
            ShowInfo("当前选择的信息无需报送。");
            return false;
        }
        // In UTF-8 the text takes 42 bytes for its 14 Chinese characters, 2 for the brackets and
        // at most 11 for the number, well within 96.
        char text[96];
        std::snprintf(text, sizeof text, "是否对选择的[%d]条信息进行报送？", list->GetCount());
        question = text;
    } else {
        if (list->GetCount() == 0) {
            ShowInfo("当前无待报送记录，无需报送。");
            return false;
        }
        question = "是否对所有待报送的信息进行报送？";
    }
    if (ui->Confirm(question, "") != svclib::mrYes) return false;
    rtl::Ref<svclib::IProgressView> progress = ui->GetProgressView();
    rtl::Ref<IUlv_ZXFJKC_SBZBs> sendable;
    // The manager checks the candidates and returns those to send in a second list; from here on
    // that list is used, not the first. A non-zero result stops the action with the manager's
    // error text.
    if (manager->CheckReportObjects(list.Get(), sendable, progress.Get()) != 0) {
        ui->ShowResultWindow(ErrorText(*manager), "保存;关闭", "结果");
        return false;
    }
    // The check can succeed and still leave nothing to send; then the action ends without a
    // message and without a reload.
    if (!sendable || sendable->GetCount() == 0) return false;
    // The records go to the tax authority: the key is checked first, as before a download.
    if (!ZXFJKCActionEnv().CaVerify()) return false;
    // Both outcomes lead to the return of true below: a failed request reloads the view too, so
    // the rows show the states as they stand after the attempt.
    if (manager->ReportObjects(sendable.Get(), progress.Get()))
        ShowInfo("报送成功，请稍后获取反馈。");
    else
        ZXFJKCActionEnv().ShowResultInfo(Caption() + QStringLiteral("报送出错"),
                                         manager->GetErrorInfo().Get(), QStringLiteral("关闭"));
    return true;
}

// Works on all the records passed in, not on a selection, and takes just those awaiting feedback.
// As with Report, the view reloads after the request whether it succeeded or not.
bool TZXFJKCListActions::FeedBack(const std::vector<IUlv_ZXFJKC_SBZB*>& all) {
    rtl::Ref<IUlv_ZXFJKC_Manager> manager = Manager();
    rtl::Ref<svclib::IUIService> ui = framework::GlobalVarsUIService();
    rtl::Ref<IUlv_ZXFJKC_SBZBs> list = manager->NewSBZBItems();
    for (IUlv_ZXFJKC_SBZB* record : all)
        if (record && record->GetSBZT() == SBZTAwaiting)
            list->AddSBZB(rtl::Ref<IUlv_ZXFJKC_SBZB>(record));
    if (list->GetCount() == 0) {
        ShowInfo("当前无待反馈的记录需要获取反馈。");
        return false;
    }
    if (ui->Confirm("是否确认要从税务局端获取报送反馈结果信息？", "") != svclib::mrYes) return false;
    if (!ZXFJKCActionEnv().CaVerify()) return false;
    if (manager->FeedBackObjects(list.Get(), ui->GetProgressView().Get()))
        ShowInfo("获取反馈成功。");
    else
        ZXFJKCActionEnv().ShowResultInfo(Caption() + QStringLiteral("获取反馈出错"),
                                         manager->GetErrorInfo().Get(), QStringLiteral("关闭"));
    return true;
}

// The hint and the key check come before the category manager is fetched, so a user who declines
// causes no request. This manager is separate from the controller's, which is why Manager() isn't
// called.
bool TZXFJKCListActions::Download() {
    const TZXFJKCActionEnv& env = ZXFJKCActionEnv();
    if (!env.DownloadHint()) return false;
    if (!env.CaVerify()) return false;
    rtl::Ref<IUlv_ZXFJKC_CategoryManager> category = env.Category();
    if (!category) throw rtl::Exception("创建专项附加扣除综合管理接口失败！");
    const int32_t result = category->DownloadUpdates(
        "", framework::GlobalVarsUIService()->GetProgressView().Get());
    // The result window opens after success and failure alike; only a result of 0 makes the view
    // reload.
    env.ShowResultInfo(QStringLiteral("下载结果"), category->GetLastError().Get(),
                       QStringLiteral("关闭"));
    return result == 0;
}

void TZXFJKCListActions::DownloadTemplate() {
    const std::string templet = ZXFJKCActionEnv().TemplateFile();
    std::error_code ec;
    // With an error code passed, the test doesn't throw: a path that can't be examined counts as a
    // missing template.
    if (!fs::is_regular_file(templet, ec)) {
        ShowInfo("模板文件不存在！");
        return;
    }
    // The saved name's extension follows the template's content, so that a spreadsheet program
    // opens it without complaint: a workbook package is ".xlsx", anything else ".xls".
    const std::string ext =
        workbook::DetectFormat(templet) == workbook::FileFormat::Xlsx ? ".xlsx" : ".xls";
    std::string target = framework::GlobalVarsUIService()->SelectSaveFile(
        "保存", "导出EXCEL文件（*" + ext + "）|*" + ext, "专项附加扣除信息" + ext);
    if (target.empty()) return;
    // This may change the name the user picked, so the in-use test, the name check and the copy
    // below must all work on the adjusted path.
    target = TemplateTarget(target, ext);
    // The in-use test goes first: the name check refuses a held file without saying why.
    if (viewlib::FileInUse(target)) {
        ShowInfo(viewlib::FileInUseText(fs::path(target).filename().string()));
        return;
    }
    if (!viewlib::ConfirmFileNameToWrite(target)) return;
    // Without overwrite_existing, copying onto an existing file would be an error. Failures arrive
    // in ec, not as an exception.
    fs::copy_file(templet, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        ShowInfo("模板文件复制失败，请检查所选位置是否可以写入。");
        return;
    }
    ShowInfo(FCtrl.Info().TemplateMessage);
}

// The extension is compared in lower case, but a matching name is returned as typed. An unrelated
// extension counts as part of the name: "abc.v2" with ".xls" gives "abc.v2.xls".
std::string TZXFJKCListActions::TemplateTarget(const std::string& chosen, const std::string& ext) {
    const QString had = QString::fromStdString(fs::path(chosen).extension().string()).toLower();
    if (had == QString::fromStdString(ext)) return chosen;
    // The other workbook extension is replaced; any other name gets the extension added.
    if (had == QStringLiteral(".xls") || had == QStringLiteral(".xlsx"))
        return fs::path(chosen).replace_extension(ext).string();
    return chosen + ext;
}

// The slash is added only if it is missing, so "/data" and "/data/" lead to the same folder. The
// name holds the day but no time, so exports of one day into one place share a folder, and
// existing workbooks can be met there.
std::string TZXFJKCListActions::ExportFolder(const std::string& chosen, const QDate& today) {
    std::string folder = chosen;
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + "专项附加扣除信息(导出)_" + today.toString(QStringLiteral("yyyyMMdd")).toStdString() +
           "/";
}

std::string TZXFJKCListActions::MakeExportFolder() {
    const std::string chosen =
        framework::GlobalVarsUIService()->SelectFolder("选择专项附加扣除信息存储目录", "");
    if (chosen.empty()) return {};
    std::error_code ec;
    const std::string folder = ExportFolder(chosen, ZXFJKCActionEnv().Today());
    // The chosen folder must exist already, since create_directories would otherwise make it too.
    // The comma expression tests ec instead of the return value, because create_directories
    // returns false for a folder that is already there, as on a second export the same day.
    if (!fs::is_directory(chosen, ec) || (fs::create_directories(folder, ec), ec) ||
        !fs::is_directory(folder, ec)) {
        ShowInfo("选择专项附加扣除信息存储目录不可用，请重新选择。");
        return {};
    }
    // The workbooks hold persons' data.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    return folder;
}

// The manager's error info goes to the window in both cases; the flag changes just the title.
void TZXFJKCListActions::ShowExportResult(bool exported) {
    ZXFJKCActionEnv().ShowResultInfo(
        Caption() + (exported ? QStringLiteral("导出成功") : QStringLiteral("导出出错")),
        Manager()->GetErrorInfo().Get(), QStringLiteral("关闭"));
}

void TZXFJKCListActions::ExportAll() {
    rtl::Ref<IUlv_ZXFJKC_Manager> manager = Manager();
    const std::string folder = MakeExportFolder();
    if (folder.empty()) return;
    // A null person list stands where ExportSelected passes its persons. No question about
    // existing workbooks is asked on this path.
    ShowExportResult(manager->ExportNsrObjects(
        nullptr, folder, framework::GlobalVarsUIService()->GetProgressView().Get()));
}

// Collects the persons of the selected records, asks about workbooks that already exist, then
// exports them all in one call. Nothing is written to a workbook before the loop has ended, so a
// cancel needs no undoing; the dated folder stays.
void TZXFJKCListActions::ExportSelected(const std::vector<IUlv_ZXFJKC_SBZB*>& selected,
                                        const TExportFileExists& exists) {
    rtl::Ref<IUlv_ZXFJKC_Manager> manager = Manager();
    if (selected.empty()) {
        ShowInfo("请选择需要导出的人员记录。");
        return;
    }
    const std::string folder = MakeExportFolder();
    if (folder.empty()) return;
    rtl::Ref<payeecore::ITaxNsrManager> nsrManager = payeecore::TaxNsrManager();
    if (!nsrManager) throw rtl::Exception("创建纳税人管理接口失败！");
    rtl::Ref<payeecore::INsrItems> persons = nsrManager->NewNsrItems();
    persons->Clear();
    rtl::Ref<svclib::IUIService> ui = framework::GlobalVarsUIService();
    rtl::Ref<svclib::IProgressView> progress = ui->GetProgressView();
    progress->Start("正在检查数据，请稍后...", 100, "进度");
    progress->SetPosition(0);
    bool noMoreQuestions = false;
    try {
        const auto n = static_cast<int32_t>(selected.size());
        for (int32_t i = 0; i < n; ++i) {
            rtl::Ref<payeecore::INsrItem> person = TZXFJKCListCtrl::PersonOf(selected[size_t(i)]);
            // A record whose person can't be found is left out of the export without a message.
            if (!person) continue;
            persons->AddNsr(person);
            // Integer percentages: three selected records give 33, 66 and 100.
            progress->SetPosition((i + 1) * 100 / n);
            // Lets the window repaint during the loop. The selection holds bare pointers, so its
            // records must stay alive while messages are handled here.
            framework::ProcessMessages();
            // Once the user has ticked the box, the remaining persons are still added above, but
            // the existence test and the question are skipped.
            if (noMoreQuestions) continue;
            std::string question;
            if (!exists(folder, ExportFilePart(person->GetXM()), ExportFilePart(person->GetZZHM()),
                        question))
                continue;
            // Any answer but 1 ends the whole export, not just this person's part.
            if (ui->ConfirmWithCheck(question, "不再提示", noMoreQuestions) != 1) {
                progress->Finish();
                return;
            }
        }
    } catch (...) {
        // Closes the progress view before passing the exception on; otherwise it would stay open
        // over the window.
        progress->Finish();
        throw;
    }
    progress->SetPosition(100);
    framework::ProcessMessages();
    // The checking phase ends here, before the same progress view is handed to the manager for the
    // export itself.
    progress->Finish();
    ShowExportResult(manager->ExportNsrObjects(persons.Get(), folder, progress.Get()));
}

}  // namespace deductview
