// The tax-deferred pension schedule's workbooks: the export of policy rows into a copy of the
// export template and the import of a filled-in sheet into per-person summaries with its report.
#include <exception>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_MessagePump.h"
#include "framework/f_WorkbookImport.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/core/f_YKYJAccessors.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXImportRow.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXMgrImpl.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"

namespace withholdcore {

namespace {

namespace fs = std::filesystem;

// The file name only. ExportObjects joins it to the client's templates folder and fails when no
// regular file is found there.
constexpr const char* ExportTemplateName = "税延养老保险扣除情况明细表_导出模板.xls";
// Has to match the text in the template's period cell character for character, spaces included,
// because the export swaps it for the real dates by plain text replacement.
constexpr const char* PensionPeriodPlaceholder = "年    月    日至    年    月    日";
// The export template's detail rows start at row 7; it holds this many of them.
constexpr int32_t PensionFirstRow = 7;
// With the first row at 7 the template covers rows 7 to 25. A longer list needs rows inserted
// before writing, while a shorter one leaves the remaining template rows as they are.
constexpr int32_t PensionTemplateRows = 19;

std::string PensionExcelMethod(std::string_view operation) {
    return "TUlv_YKYJ_SYYLBXManager." + std::string(operation);
}

// The Excel operations store the failure text alone, the log line carries the operation.
template <class F>
int32_t RunExcelGuarded(framework::IErrorInfo& error, std::string_view operation, F&& body) {
    // The body reports expected failures itself by setting the error and returning -1, and that
    // result passes through untouched. Only an exception derived from std::exception is turned
    // into an error text and -1 here.
    try {
        return body();
    } catch (const std::exception& e) {
        framework::DebugLogError("[" + PensionExcelMethod(operation) + "]" + e.what());
        error.SetError(framework::ErrorCodeException, e.what());
    }
    return -1;
}

// Throws instead of returning null, so the export can use the result without a test. It has to be
// called inside RunExcelGuarded, which turns the exception into the stored error.
rtl::Ref<svclib::IExcelService> PensionExcelService() {
    auto excel = GlobalVarsExcelService();
    if (!excel) throw rtl::Exception("创建Excel服务接口失败！");
    return excel;
}

// A null person gives the tag with both parts empty, so report lines can be built without checking
// first.
std::string PersonTag(payeecore::INsrItem* person) {
    return rtl::Format("【%s:%s】", {person ? person->GetXM() : std::string(),
                                     person ? person->GetZZHM() : std::string()});
}

}  // namespace

// --- export

int32_t TUlv_YKYJ_SYYLBXManager::ExportObjects(std::string_view fileName,
                                               IUlv_YKYJ_SYYLBXItems* rows,
                                               svclib::IProgressView* progress) {
    auto view = details::ProgressOrDefault(progress);
    // Remembers whether the progress view was really started, since the checks below can leave the
    // body before that point.
    bool started = false;
    const int32_t result = RunExcelGuarded(*FLastError, "ExportObjects", [&]() -> int32_t {
        // A null list counts as empty and ends in the same message.
        const int32_t count = rows ? rows->GetCount() : 0;
        if (count == 0) {
            FLastError->SetError(1, "没有可导出信息。");
            return -1;
        }
        const std::string templatePath =
            (fs::path(framework::GlobalVarsSubAppInfo()->GetTemplatesPath()) / ExportTemplateName)
                .string();
        std::error_code ec;
        if (!fs::is_regular_file(fs::path(templatePath), ec)) {
            FLastError->SetErrorFmt(1, "出错：在[%s]路径下未找到导出模板。", {templatePath});
            return -1;
        }
        if (fileName.empty()) {
            FLastError->SetError(1, "写文件失败，失败原因：导出文件名为空。");
            return -1;
        }
        // An old file of that name is removed only after the checks above, so a missing template
        // or an empty list does not cost the user the earlier export. A failed removal is not
        // reported here; the save below decides the outcome.
        if (fs::exists(fs::path(fileName), ec)) fs::remove(fs::path(fileName), ec);
        auto excel = PensionExcelService();
        excel->Close();
        if (!excel->Open(templatePath)) {
            FLastError->SetErrorFmt(1, "读取模板文件[%s]出错！", {templatePath});
            return -1;
        }
        auto cells = excel->GetCells();
        // The new rows go in after the first detail row, inside the block, so whatever follows the
        // block moves down. For 25 policies, 6 rows are inserted at row 8 and the details then
        // fill rows 7 to 31.
        if (count > PensionTemplateRows &&
            !cells->InsertRows(PensionFirstRow + 1, count - PensionTemplateRows)) {
            excel->Close();
            FLastError->SetError(framework::ErrorCodeException, "插入列失败！");
            return -1;
        }
        view->Start("正在导出到Excel文件，请稍等", count, "进度");
        started = true;
        auto funcs = framework::GlobalVarsBaseFuncs();
        // The month of the first row stands for the whole sheet, so the rows passed in should
        // share one month. The count check above guarantees that row 0 exists. For 202402 the
        // period reads 2024年02月01日至2024年02月29日.
        const std::string sdyf = rows->GetSYYLBXItem(0)->GetSDYF();
        const std::string period =
            rtl::FormatDateTime("yyyy年MM月dd日", funcs->FirstDayOfMonth(sdyf)) + "至" +
            rtl::FormatDateTime("yyyy年MM月dd日", funcs->LastDayOfMonth(sdyf));
        // Cell calls take the column first and the row second, both counted from zero. Here that
        // is column 0 of row 1.
        cells->WriteText(0, 1,
                         rtl::ReplaceAll(cells->GetCellText(0, 1), PensionPeriodPlaceholder, period));
        auto agent = framework::GlobalVarsKjywrInfo();
        cells->WriteText(3, 4, agent ? agent->GetKJYWRMC() : std::string());
        cells->WriteText(7, 4, agent ? agent->GetKJYWRBM() : std::string());
        // Without the dictionary the document type column stays blank and the export goes on.
        auto zzlx = framework::GetCodeDictService()->GetZZLXCodeDict();
        for (int32_t i = 0; i < count; ++i) {
            auto row = rows->GetSYYLBXItem(i);
            const int32_t r = PensionFirstRow + i;
            const std::string first = row->GetSBKCYF_Q();
            cells->WriteInteger(0, r, i + 1);
            cells->WriteText(1, r, row->GetXM());
            cells->WriteText(2, r, zzlx ? zzlx->GetNameByCode(row->GetZZLX()) : std::string());
            cells->WriteText(3, r, row->GetZZHM());
            cells->WriteText(4, r, row->GetSYYLZHBH());
            // A six-character month such as 202403 is written as 2024年03月. A value of another
            // length is written unchanged, which also keeps substr within its bounds.
            cells->WriteText(
                5, r,
                first.size() == 6 ? first.substr(0, 4) + "年" + first.substr(4, 2) + "月" : first);
            cells->WriteText(6, r, row->GetBSJYM());
            cells->WriteNumber(7, r, row->GetNDBF().ToDouble());
            cells->WriteNumber(8, r, row->GetYDBF().ToDouble());
            cells->WriteNumber(9, r, row->GetBQKCJE().ToDouble());
            view->SetPosition(i + 1);
            // Lets pending window messages run, so the progress view can repaint during a long
            // export.
            framework::ProcessMessages();
        }
        const bool saved = excel->SaveToFile(fileName);
        // The reason is fetched before Close, so that closing cannot replace it.
        const std::string reason = excel->GetLastError();
        excel->Close();
        if (!saved) {
            FLastError->SetErrorFmt(1, "写文件失败，失败原因：%s", {reason});
            return -1;
        }
        // Success stores a message under code 1 too, the code several failures use. Callers must
        // tell the two apart by the return value, not by the error code.
        FLastError->SetError(1, "导出成功！");
        return 0;
    });
    // A view supplied by the caller is finished only if it was started here. The default view is
    // finished in either case.
    if (started || progress == nullptr) view->Finish();
    return result;
}

// --- import

namespace {

// A row of the pension sheet: the row check makes its cells into a policy row, which joins the
// person's summary of the month. Each row is taken or refused on its own: a refused row leaves
// the person's other rows to their own checks, so that none is lost untold and the outcome does
// not hang on the order of the rows (a later row may still replace one of the five policies).
class TSYYLBXRowImport {
public:
    // Keeps references to the manager and both lists, so the object must not outlive them.
    TSYYLBXRowImport(TUlv_YKYJ_SYYLBXManager& manager, IUlv_YKYJ_SYYLBXSummaryItems& list,
                     IUlv_YKYJ_SYYLBXSummaryItems& stored, std::string sdyf)
        : FManager(manager), FList(list), FStored(stored), FSDYF(std::move(sdyf)) {}

    // The cells must hold at least one entry per heading, because the fixed-size span does not
    // check the vector's length. A non-empty message from the row check refuses the row, and that
    // message becomes the reason.
    framework::TParsed<details::TSYYLBXImportRow> ParseRow(const std::vector<std::string>& cells) {
        using TParsed = framework::TParsed<details::TSYYLBXImportRow>;
        details::TSYYLBXImportRow checked = details::CheckSYYLBXImportRow(
            std::span<const std::string, details::SYYLBXImportHeadings.size()>(
                cells.data(), details::SYYLBXImportHeadings.size()),
            FLookup);
        if (!checked.Message.empty()) return TParsed::Refuse(std::move(checked.Message));
        return TParsed::Accept(std::move(checked));
    }

    // Finds the person's summary, builds a policy row from the checked values and then replaces,
    // adds or refuses it. A refusal adds a line to the report and leaves both counters alone.
    void Accept(int32_t r, details::TSYYLBXImportRow checked, framework::TImportReport& report) {
        auto person = checked.Person.Item;
        const std::string nsrid = checked.Person.NSRID;
        auto summary = details::ImportSummaryOf<&IUlv_YKYJ_SYYLBXSummaryItem::GetSYYLBXItems>(
            FList, FStored, nsrid, [&] { return FManager.NewSYYLBXSummaryItem(); });
        if (!summary) {
            report.Add("\r\n" + framework::RowLabel(r) + PersonTag(person.Get()) +
                       "对应的纳税人未填写税延养老保险费，无需填写税延养老保险附表，请检查。\r\n");
            return;
        }
        auto row = FManager.NewSYYLBXItem();
        row->SetSDYF(FSDYF);
        row->SetNsrItem(person);
        row->SetSYYLZHBH(checked.SYYLZHBH);
        row->SetSBKCYF_Q(checked.SBKCYF_Q);
        row->SetSBKCYF_Z(checked.SBKCYF_Z);
        row->SetBSJYM(checked.BSJYM);
        row->SetNDBF(checked.NDBF);
        row->SetYDBF(checked.YDBF);
        row->SetBQKCJE(checked.BQKCJE);
        // Rows without account and code make room; the same account and code is replaced; a
        // new one is added while the person has fewer than the maximum.
        auto policies = summary->GetSYYLBXItems();
        const std::string key = checked.SYYLZHBH + checked.BSJYM;
        bool merged = false;
        // The index advances only when nothing was deleted, because Delete moves the next policy
        // into the current position. If a person has five policies and one lacks both account and
        // code, that one is dropped, the count falls to four and a new policy still fits.
        for (int32_t i = 0; i < policies->GetCount();) {
            auto policy = policies->GetSYYLBXItem(i);
            const std::string existing = policy->GetSYYLZHBH() + policy->GetBSJYM();
            if (existing.empty()) {
                policies->Delete(i);
                continue;
            }
            if (existing == key) {
                // Overwriting in place leaves the number of policies unchanged, so a person
                // already at the maximum can still have an existing policy updated.
                policy->Assign(row.Get());
                merged = true;
                break;
            }
            ++i;
        }
        if (!merged && policies->GetCount() < SYYLBXMaxPolicies) {
            policies->Add(rtl::Query<rtl::IInterface>(row));
            merged = true;
        }
        if (merged) {
            // Counts sheet rows, not policies: two rows with the same account and code add two
            // here but leave one policy.
            ++report.Accepted;
            // Kept per person so that the import can take these rows out of the total if the
            // person's summary is dropped later.
            ++AcceptedOf[nsrid];
            return;
        }
        report.Add("\r\n" + framework::RowLabel(r) + " " + PersonTag(person.Get()) +
                   "对应的纳税人税延养老保险附表最多允许添加5条保单明细，请检查。\r\n");
    }

    // The rows taken per person.
    std::map<std::string, int32_t> AcceptedOf;

private:
    TUlv_YKYJ_SYYLBXManager& FManager;
    IUlv_YKYJ_SYYLBXSummaryItems& FList;
    IUlv_YKYJ_SYYLBXSummaryItems& FStored;
    const std::string FSDYF;
    details::TCompanyPersonLookup FLookup;
};

}  // namespace

// Works in two passes: each sheet row is first merged into a person's summary, then each summary
// is verified as a whole. The return value is 0 even when rows were refused; the outcome is in the
// report stored in the error info.
int32_t TUlv_YKYJ_SYYLBXManager::ImportObjectsFromFile(std::string_view fileName,
                                                       rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItems>& list,
                                                       svclib::IProgressView* progress) {
    auto view = details::ProgressOrDefault(progress);
    const int32_t result = RunExcelGuarded(*FLastError, "ImportObjectsFromFile", [&]() -> int32_t {
        FLastError->Clear();
        // The caller's list is reused when there is one, and emptied so that results of an earlier
        // import do not mix in.
        if (!list) list = NewSYYLBXSummaryItems();
        list->Clear();
        std::error_code ec;
        if (fileName.empty() || !fs::is_regular_file(fs::path(fileName), ec)) {
            FLastError->SetErrorFmt(1, "您选择的导入文件[%s]不存在！", {std::string(fileName)});
            return -1;
        }
        framework::TImportWorkbook book(GlobalVarsExcelService());
        if (!book.Open(fileName)) {
            FLastError->SetError(1, book.TooManyRows() ? book.Reason() : "读取导入文件出错。");
            framework::DebugLogError("[" + PensionExcelMethod("ImportObjectsFromFile") +
                                     "]读取导入文件出错。" + std::string(fileName));
            return -1;
        }
        framework::TCaptionMap captions(details::SYYLBXImportHeadings);
        auto* cells = book.Sheet();
        // The headings must be in row 0. This match comes before the row walk, which takes its
        // column positions from the same caption map.
        if (!cells || !captions.MatchAt(*cells, 0)) {
            FLastError->SetError(1, "您选择的文件非系统模板，请下载系统导入模板进行收入信息填写。");
            return -1;
        }
        const int32_t sheetRows = cells->GetRowCount();
        const std::string sdyf = TUlv_YKYJ_TaxItemManager::CurrentSDYF();
        // Has to run before the row import is built, since that takes a reference to the summaries
        // list prepared for the current month.
        if (Init(sdyf, 0) != 0) return -1;
        TSYYLBXRowImport import(*this, *list, *FSummarys, sdyf);
        framework::TImportReport report(framework::TImportReport::TLineStyle::Block);
        view->Start("正在加载数据，请稍候...", sheetRows, "进度");
        view->SetPosition(0);
        view->Show();
        if (framework::ImportRows(*cells, *view, {}, captions.Columns(), report, import) ==
            framework::TWalkEnd::Cancelled) {
            FLastError->SetError(1, framework::ImportCancelledText);
            return -1;
        }

        view->SetCaption("正在校验数据，请稍候...");
        int32_t done = 0;
        // Runs from the end because a failed summary is deleted inside the loop, which would shift
        // the items still to be visited in a forward walk. The separate counter keeps the progress
        // rising: with three summaries the index goes 2, 1, 0 and the position 0, 1, 2.
        for (int32_t i = list->GetCount() - 1; i >= 0; --i, ++done) {
            view->SetPosition(done);
            auto summary = list->GetSummaryItem(i);
            std::string field;
            const int32_t verdict = VerifyObject(summary.Get(), field, "False");
            if (verdict == 0) continue;
            auto person = summary->GetNsrItem();
            std::string message = FLastError->GetErrorMsg();
            // The tag is put in front only when the message does not already contain the person's
            // document number, so the user can tell whom it concerns without reading it twice.
            if (person && message.find(person->GetZZHM()) == std::string::npos)
                message = PersonTag(person.Get()) + message;
            report.Add("\r\n" + message + "\r\n");
            // Only -1 removes the summary. Another non-zero verdict is reported as well, but the
            // person's rows stay in the list and in the count.
            if (verdict == -1) {
                // With 10 rows accepted and 3 of them belonging to this person, the total drops to
                // 7.
                if (person) report.Accepted -= import.AcceptedOf[person->GetNSRID()];
                list->Delete(i);
            }
        }
        // The heading row is left out of the total, so a sheet of 21 rows is reported as 20.
        framework::SetImportReport(*FLastError,
                                   report.CountsThenLines(sheetRows - 1, report.Accepted));
        return 0;
    });
    view->Finish();
    return result;
}

}  // namespace withholdcore
