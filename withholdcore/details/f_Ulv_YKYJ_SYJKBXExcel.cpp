// The health insurance schedule's workbooks: the import of a filled-in template and the export of
// detail rows into a copy of the export template.
#include <filesystem>
#include <map>
#include <set>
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
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXImportRow.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXMgrImpl.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"

namespace withholdcore {

namespace {

namespace fs = std::filesystem;

// The export template's first detail row and the rows it has room for.
constexpr int32_t HealthFirstRow = 6;
constexpr int32_t HealthTemplateRows = 19;
// The export looks for this text byte for byte in the template's title, spaces included, so the
// two must change together. If it is not found, the title goes out unchanged.
constexpr const char* HealthPeriodPlaceholder = "年    月    日至    年    月    日";

// Builds the qualified method name used both for the guarded call and as the prefix of the log
// line, so the two agree.
std::string HealthExcelMethod(std::string_view operation) {
    return "TUlv_YKYJ_SYJKBXManager." + std::string(operation);
}

// Turns a missing service into an exception. The export calls it inside its try block, so the user
// gets this text through the error info and a result of -1.
rtl::Ref<svclib::IExcelService> HealthExcelService() {
    auto excel = GlobalVarsExcelService();
    if (!excel) throw rtl::Exception("创建Excel服务接口失败！");
    return excel;
}

// The lead becomes part of the format string, so it must hold no percent signs. The certificate
// type comes in as a name because the person carries only its code, which the caller has to look
// up.
std::string PersonText(const char* lead, payeecore::INsrItem& person, std::string_view zzlxName) {
    return rtl::Format(std::string(lead) + "姓名【%s】证照类型【%s】证照号码【%s】",
                       {person.GetXM(), std::string(zzlxName), person.GetZZHM()});
}

// Month and day keep their leading zero: 5 March 2024 becomes 2024年03月05日.
std::string ChineseDate(rtl::TDateTime date) {
    return rtl::FormatDateTime("yyyy", date) + "年" + rtl::FormatDateTime("mm", date) + "月" +
           rtl::FormatDateTime("dd", date) + "日";
}

}  // namespace

// --- import

namespace {

// A row of the health sheet: the row parse makes its cells into a policy row, which the
// manager's check passes before it joins the person's summary of the month.
class TSYJKBXRowImport {
public:
    // Manager and lists are kept as references, so they must outlive this object. One instance
    // serves one import, since the failed persons and taken codes pile up from row to row.
    TSYJKBXRowImport(TUlv_YKYJ_SYJKBXManager& manager, IUlv_YKYJ_SYJKBXSummaryItems& list,
                     IUlv_YKYJ_SYJKBXSummaryItems& stored)
        : FManager(manager), FList(list), FStored(stored) {
        // Without persons no row could be matched, so the import stops here. The exception reaches
        // the catch block of ImportObjectsFromFile, which returns -1.
        if (!FLookup.HasPersons()) throw rtl::Exception("创建编码字典访问接口失败！");
    }

    // A refused or passed-over row names its person: the one found, else as the sheet writes
    // it; the walk puts the row's label before it.
    framework::TParsed<details::TSYJKBXImportRow> ParseRow(const std::vector<std::string>& cells) {
        // The span has a fixed size, so the cells must hold at least one entry for each heading.
        // FFailed goes in as well, which lets the parse take account of persons who failed on an
        // earlier row.
        auto parsed = details::ParseSYJKBXImportRow(
            std::span<const std::string, details::SYJKBXImportHeadings.size()>(
                cells.data(), details::SYJKBXImportHeadings.size()),
            FLookup, FFailed);
        // An empty reason is the mark of a good row; only rows with a reason need the person's
        // name put in front.
        if (parsed.Reason.empty()) return parsed;
        const auto& value = parsed.Value;
        // The three person cells are joined only to see whether any of them holds text. With all
        // three blank the reason stays without a name.
        const std::string typed = rtl::Trim(cells[1] + cells[2] + cells[3]);
        if (value.Person.Found && value.Person.Item)
            parsed.Reason = PersonText("", *value.Person.Item, value.ZZLXName) + parsed.Reason;
        else if (!typed.empty())
            parsed.Reason =
                rtl::Format("姓名【%s】证照类型【%s】证照号码【%s】",
                            {rtl::Trim(cells[1]), rtl::Trim(cells[2]), rtl::Trim(cells[3])}) +
                parsed.Reason;
        return parsed;
    }
    void Refused(int32_t, const framework::TParsed<details::TSYJKBXImportRow>& parsed) {
        // A bad row does not by itself block the person. That happens only when the parse sets
        // RejectsPerson.
        if (parsed.Value.RejectsPerson) FFailed.insert(parsed.Value.Person.NSRID);
    }

    // Takes a parsed row through the manager's check, the test for a code already used, the search
    // for the person's summary and the row limit, in that order. Only a row that passes them all
    // is merged and counted. The person must have been found by the parse, because the item is
    // dereferenced without a test.
    void Accept(int32_t r, details::TSYJKBXImportRow checked, framework::TImportReport& report) {
        auto& person = *checked.Person.Item;
        const std::string lead = framework::RowLabel(r) + PersonText("", person, checked.ZZLXName);
        const std::string& nsrid = checked.Person.NSRID;
        // The row belongs to no summary until the merge below, so returning early simply drops it.
        auto row = FManager.NewSYJKBXItem();
        row->SetNsrItem(checked.Person.Item);
        row->SetSYSBM(checked.SYSBM);
        row->SetBDSXRQ(checked.BDSXRQ);
        row->SetBQKCJE(checked.BQKCJE);
        row->SetNDBF(checked.NDBF);
        row->SetYDBF(checked.YDBF);
        std::string message, field;
        const int32_t verified = FManager.VerifyObject(row.Get(), message, true, field);
        // -1 refuses the row and 1 is a warning. After a refusal the person counts as failed for
        // later rows, while rows merged earlier stay in the list.
        if (verified == -1) {
            report.Refuse(lead, message);
            FFailed.insert(nsrid);
            return;
        }
        // A warning keeps the row; its line reads as a refusal's.
        if (verified == 1) report.Refuse(lead, message);

        // Codes are compared across all persons of the import, not just within one. A code is
        // entered only after its row was merged, so a refused row leaves its code free for a later
        // one.
        auto taken = FTaken.find(checked.SYSBM);
        if (taken == FTaken.end()) {
            auto summary = details::ImportSummaryOf<&IUlv_YKYJ_SYJKBXSummaryItem::GetSYJKBXItems>(
                FList, FStored, nsrid, [&] { return FManager.NewSYJKBXSummaryItem(); });
            // A null summary means there is none for this person to join, which is reported as no
            // health insurance amount having been filled in.
            if (!summary) {
                report.Add("\r\n" + lead +
                           "对应的纳税人未填写商业健康保险费，无需填写商业健康保险附表，请检查。");
                FFailed.insert(nsrid);
                return;
            }
            // Tested before the merge: with four rows present a fifth may still join, with five
            // the next is refused.
            if (summary->GetSYJKBXItems()->GetCount() > 4) {
                report.Add("\r\n" + framework::RowLabel(r) +
                           PersonText(" ", person, checked.ZZLXName) +
                           "对应的纳税人商业健康保险附表最多允许添加5条保单明细，请检查。");
                FFailed.insert(nsrid);
                return;
            }
            details::MergeImportedRow(*summary->GetSYJKBXItems(), row);
            ++report.Accepted;
            FTaken.emplace(checked.SYSBM, nsrid);
        } else if (taken->second == nsrid) {
            // The person's policy is taken from its first row.
            report.Add("\r\n" + lead +
                       rtl::Format("税优识别码【%s】重复，本行未导入。", {checked.SYSBM}) + "\r\n");
        } else {
            // The first person to use a code keeps it, and the person of the current row fails.
            // The holder is looked up only to be named in the message; if the lookup finds nobody,
            // a shorter message is used.
            auto owner = details::CompanyPerson(taken->second);
            if (!owner) {
                report.Add("\r\n" + lead +
                           rtl::Format(" 税优识别码【%s】已被使用，请勿重复录入", {checked.SYSBM}) +
                           "\r\n");
                FFailed.insert(nsrid);
                return;
            }
            // The owner's certificate type, not the one of this line.
            const std::string ownerZzlx = FLookup.ZZLX().GetNameByCode(owner->GetZZLX());
            report.Add(
                "\r\n" + lead +
                rtl::Format(
                    " 税优识别码【%s】已被姓名【%s】证照类型【%s】证照号码【%s】使用，请勿重复录入",
                    {checked.SYSBM, owner->GetXM(), ownerZzlx, owner->GetZZHM()}) +
                "\r\n");
            FFailed.insert(nsrid);
        }
    }

    // Lets the check after the walk name certificate types from the same dictionary as the row
    // messages.
    codedict::IZZLXCodeDict& ZZLX() { return FLookup.ZZLX(); }

private:
    TUlv_YKYJ_SYJKBXManager& FManager;
    IUlv_YKYJ_SYJKBXSummaryItems& FList;
    IUlv_YKYJ_SYJKBXSummaryItems& FStored;
    details::TCompanyPersonLookup FLookup;
    // Persons whose later rows are dropped; the codes taken, with their person.
    std::set<std::string> FFailed;
    std::map<std::string, std::string> FTaken;
};

}  // namespace

// Opens the workbook, matches its headings, loads the current month, walks the rows into the list
// and then checks each person's total. Refused rows do not make the import fail: it still returns
// 0, with counts and refusals in the error info. -1 means that the import did not run to its end.
int32_t TUlv_YKYJ_SYJKBXManager::ImportObjectsFromFile(std::string_view fileName,
                                                       rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItems>& list,
                                                       svclib::IProgressView* progress) {
    // Created outside the guarded call so that Finish below is reached by every return inside it.
    auto view = details::ProgressOrDefault(progress);
    const int32_t result = framework::RunGuardedAs<int32_t>(
        nullptr, HealthExcelMethod("ImportObjectsFromFile"), -1, [&]() -> int32_t {
            try {
                FErrorInfo->Clear();
                std::error_code ec;
                // The overload with an error code gives false for an unreadable path instead of
                // throwing, so such a path gets the same message as a missing file.
                if (fileName.empty() || !fs::is_regular_file(fs::path(fileName), ec)) {
                    FErrorInfo->SetErrorFmt(1, "您选择的导入文件[%s]不存在！",
                                            {std::string(fileName)});
                    return -1;
                }
                // A list passed in is added to, not emptied. A new one is assigned at once, so the
                // caller may hold a list even when the result is -1.
                if (!list) list = NewSYJKBXSummaryItems();
                framework::TImportWorkbook book(GlobalVarsExcelService());
                if (!book.Open(fileName)) {
                    FErrorInfo->SetError(1, book.Error());
                    return -1;
                }
                framework::TCaptionMap captions(details::SYJKBXImportHeadings);
                auto* cells = book.Sheet();
                // The headings must be in the sheet's first row. The match also yields the column
                // positions that the row walk uses later.
                if (!cells || !captions.MatchAt(*cells, 0)) {
                    FErrorInfo->SetError(
                        1, "您选择的文件非系统模板，请下载系统导入模板进行收入信息填写。");
                    return -1;
                }
                const int32_t rowCount = cells->GetRowCount();
                view->SetMax(rowCount);
                view->SetPosition(0);
                view->Start("正在导入数据，请稍候...", 100, "进度");
                const std::string month = TUlv_YKYJ_TaxItemManager::CurrentSDYF();
                // Has to come before the row import is built, which binds to FSummarys as the
                // stored data. On failure no message is set here, so the error info stays as Init
                // left it.
                if (Init(month, 0, false) != 0) return -1;

                TSYJKBXRowImport import(*this, *list, *FSummarys);
                framework::TImportReport report(framework::TImportReport::TLineStyle::Block);
                framework::TImportRows how;
                // Empty rows are not skipped by the walk, so ParseRow must cope with a row whose
                // person cells are all blank.
                how.Walk.SkipEmpty = false;
                if (framework::ImportRows(*cells, *view, how, captions.Columns(), report, import) ==
                    framework::TWalkEnd::Cancelled) {
                    // Cancelling ends the import before the totals are checked, and rows already
                    // merged are still in the list.
                    FErrorInfo->SetError(1, framework::ImportCancelledText);
                    return -1;
                }

                // Every person's rows must add up to the person's amount.
                for (int32_t i = list->GetCount() - 1; i >= 0; --i) {
                    auto summary = list->GetSummaryItem(i);
                    std::string field;
                    // Only -1 removes a person; a warning leaves the summary in place. The reason
                    // is read from the shared error info below, before the next check can replace
                    // it.
                    if (VerifyObject(summary.Get(), field, true) != -1) continue;
                    auto person = summary->GetNsrItem();
                    report.Add(
                        "\r\n" +
                        PersonText("", *person, import.ZZLX().GetNameByCode(person->GetZZLX())) +
                        FErrorInfo->GetErrorMsg());
                    // Deleting shifts the later entries down, which is why the loop runs from the
                    // end: the indexes still to come stay valid.
                    list->Delete(i);
                    --report.Accepted;
                }

                // Written last because the checks above use the same error info. The heading is
                // taken off the row count, so a sheet of 21 rows is reported as 20.
                framework::SetImportReport(*FErrorInfo,
                                           report.CountsThenLines(rowCount - 1, report.Accepted));
                return 0;
            } catch (const std::exception& e) {
                framework::DebugLogError("[" + HealthExcelMethod("ImportObjectsFromFile") + "]" + e.what());
                FErrorInfo->SetError(framework::ErrorCodeException, e.what());
                return -1;
            }
        });
    view->Finish();
    return result;
}

// --- export

int32_t TUlv_YKYJ_SYJKBXManager::ExportObjectsToFile(std::string_view fileName,
                                                     IUlv_YKYJ_SYJKBXItems* rows,
                                                     svclib::IProgressView* progress) {
    auto view = details::ProgressOrDefault(progress);
    const int32_t result = framework::RunGuardedAs<int32_t>(
        nullptr, HealthExcelMethod("ExportObjectsToFile"), -1, [&]() -> int32_t {
            try {
                // A null list is treated like an empty one. Past this test there is at least one
                // row, which the title relies on when it reads row 0.
                const int32_t count = rows ? rows->GetCount() : 0;
                if (count == 0) {
                    FErrorInfo->SetError(1, "没有可导出信息。");
                    return -1;
                }
                const std::string templatePath =
                    (fs::path(framework::GlobalVarsSubAppInfo()->GetTemplatesPath()) /
                     SYJKBXExportTemplateName)
                        .string();
                std::error_code ec;
                if (!fs::is_regular_file(fs::path(templatePath), ec)) {
                    FErrorInfo->SetErrorFmt(1, "出错：在[%s]路径下未找到导出模板。",
                                            {templatePath});
                    return -1;
                }
                // Ends in the catch block below, so an empty name is reported with the exception
                // code instead of 1.
                if (fileName.empty()) throw rtl::Exception("导出文件名为空。");
                // An error while removing the old file is not reported at this point; the export
                // goes on, and the outcome is decided by SaveToFile.
                if (fs::exists(fs::path(fileName), ec)) fs::remove(fs::path(fileName), ec);
                auto excel = HealthExcelService();
                // The service is obtained from a global getter, so a workbook it may still have
                // open is closed before the template is loaded.
                excel->Close();
                if (!excel->Open(templatePath)) {
                    FErrorInfo->SetErrorFmt(1, "读取模板文件[%s]出错！", {templatePath});
                    return -1;
                }
                excel->GetWorkbook()->SelectSheet(0);
                auto cells = excel->GetCells();
                // Rows are added only beyond the template's room: 25 details give InsertRows(7,
                // 6), while 19 or fewer insert nothing. Inserting after the first detail row keeps
                // the new rows inside the detail area.
                if (count > HealthTemplateRows &&
                    !cells->InsertRows(HealthFirstRow + 1, count - HealthTemplateRows)) {
                    FErrorInfo->SetError(framework::ErrorCodeException, "插入列失败！");
                    excel->Close();
                    return -1;
                }
                view->Start("正在导出到Excel文件，请稍等", count, "进度");
                // The period in the title is that of the first row alone; the other rows' dates
                // are not compared with it.
                auto first = rows->GetSYJKBXItem(0);
                // Cell calls take the column first and then the row, so this is column 0 of row 1.
                std::string title = cells->GetCellText(0, 1);
                if (const size_t at = title.find(HealthPeriodPlaceholder); at != std::string::npos)
                    title.replace(
                        at, std::string_view(HealthPeriodPlaceholder).size(),
                        ChineseDate(first->GetQSRQ()) + "至" + ChineseDate(first->GetZZRQ()));
                cells->WriteText(0, 1, title);
                auto agent = framework::GlobalVarsKjywrInfo();
                // Without agent information both heading cells are written as empty text, and the
                // export carries on.
                cells->WriteText(2, 3, agent ? agent->GetKJYWRMC() : std::string());
                cells->WriteText(6, 3, agent ? agent->GetSWDJZH() : std::string());
                auto zzlxDict = framework::GetCodeDictService()->GetZZLXCodeDict();
                // The minimum date-time (1 January 100) counts as no date, as 0 does.
                const rtl::TDateTime minDate = rtl::EncodeDate(100, 1, 1);
                for (int32_t i = 0; i < count; ++i) {
                    view->SetPosition(i + 1);
                    // Keeps the window responsive during a long export. This loop has no test for
                    // cancelling.
                    framework::ProcessMessages();
                    auto row = rows->GetSYJKBXItem(i);
                    const int32_t line = HealthFirstRow + i;
                    // The running number starts at 1 while the index starts at 0: the first detail
                    // stands in row 6 with number 1.
                    cells->WriteInteger(0, line, i + 1);
                    cells->WriteText(1, line, row->GetXM());
                    cells->WriteText(
                        2, line,
                        zzlxDict ? zzlxDict->GetNameByCode(row->GetZZLX()) : std::string());
                    cells->WriteText(3, line, row->GetZZHM());
                    cells->WriteText(4, line, row->GetSYSBM());
                    const rtl::TDateTime bdsxrq = row->GetBDSXRQ();
                    cells->WriteText(5, line,
                                     bdsxrq == 0 || bdsxrq <= minDate
                                         ? std::string()
                                         : rtl::FormatDateTime("yyyy-mm-dd", bdsxrq));
                    // The three amounts are written as numbers, not text, so that the sheet can
                    // calculate with them.
                    cells->WriteNumber(6, line, row->GetNDBF().ToDouble());
                    cells->WriteNumber(7, line, row->GetYDBF().ToDouble());
                    cells->WriteNumber(8, line, row->GetBQKCJE().ToDouble());
                }
                const bool saved = excel->SaveToFile(fileName);
                // The reason is fetched before Close, so that closing the workbook cannot disturb
                // it.
                const std::string reason = saved ? std::string() : excel->GetLastError();
                excel->Close();
                if (!saved) {
                    FErrorInfo->SetErrorFmt(1, "写文件失败，失败原因：%s", {reason});
                    return -1;
                }
                // Success also sets code 1, the same code as several failures above. Callers must
                // judge by the return value, not by the error code.
                FErrorInfo->SetError(1, "导出成功！");
                return 0;
            } catch (const std::exception& e) {
                framework::DebugLogError("[" + HealthExcelMethod("ExportObjectsToFile") + "]" + e.what());
                FErrorInfo->SetError(framework::ErrorCodeException, e.what());
                return -1;
            }
        });
    view->Finish();
    return result;
}

}  // namespace withholdcore
