// The reduction schedule's workbooks: the import of a filled-in schedule, the import template with
// its sheet of every reduction item and nature, and the export of the month's detail rows.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_MessagePump.h"
#include "framework/f_WorkbookImport.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/core/f_YKYJAccessors.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXImportRow.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXMgrImpl.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"

namespace withholdcore {

namespace {

namespace fs = std::filesystem;

// The income items the template's reference sheet lists, in this order.
constexpr const char* TemplateSDXM[] = {"0101", "0107", "0108", "0109", "0111",
                                        "0110", "0113", "0401", "0501", "0601"};
// The export template's detail rows (indexes 5 to 9) and its total row.
constexpr int32_t ReductionFirstRow = 5;
// Detail rows up to this index are already laid out in the template; ExportObjects inserts and
// merges the rows beyond it itself.
constexpr int32_t ExportLastTemplateRow = 9;
// Where the total stands while the details fit the template; further detail rows push it down.
constexpr int32_t ExportTotalRow = 10;

std::string ReductionExcelMethod(std::string_view operation) {
    return "TUlv_YKYJ_JMXXManager." + std::string(operation);
}

// The lookups of an import row: the dictionaries and all persons of the company.
class TJMImportLookup : public details::IJMImportLookup {
public:
    // Throws when either dictionary is missing, so the lookups below use both without a null check
    // and the import stops before its first row.
    TJMImportLookup()
        : FSDXM(framework::GetCodeDictService()->GetSDXMCodeDict()), FJMXX(CodeDictJMXXYH()) {
        if (!FSDXM || !FJMXX) throw rtl::Exception("创建编码字典访问接口失败！");
    }

    std::string ZZLXCodeByName(std::string_view name) override {
        return FPersons.ZZLXCodeByName(name);
    }
    details::TJMImportPerson PersonByDocument(std::string_view zzlx,
                                              std::string_view zzhm) override {
        return FPersons.PersonByDocument(zzlx, zzhm);
    }
    // An unknown name gives an empty code; the index is tested first so that GetCodeByName is
    // asked only for names the dictionary holds.
    std::string SDXMCodeByName(std::string_view name) override {
        return FSDXM->IndexOfName(name) < 0 ? std::string() : FSDXM->GetCodeByName(name);
    }
    // The cell may hold either a name or a code. The name is tried first; failing that, the text
    // itself is accepted as a code if the dictionary has a name for it. Otherwise the result is
    // empty.
    std::string JMSXCode(std::string_view text) override {
        std::string code = FJMXX->GetJMSXDMByMC(text);
        if (code.empty() && !FJMXX->GetJMSXMCByDM(text).empty()) code = text;
        return code;
    }
    // Like JMSXCode, but limited to the natures valid for this manner, income item and reduction
    // item together. A text that is not a name is compared with the valid codes, and the
    // dictionary's own spelling is returned, not the cell's. Empty means no match.
    std::string JMXZCode(int32_t jmfs, std::string_view sdxm, std::string_view jmsx,
                         std::string_view text) override {
        std::string code = FJMXX->GetYXJMXZDMByMC(jmfs, sdxm, jmsx, text);
        if (!code.empty()) return code;
        for (const std::string& valid : rtl::Split(FJMXX->GetYXJMXZDM(jmfs, sdxm, jmsx), "\r\n"))
            if (!valid.empty() && rtl::SameText(valid, text)) return valid;
        return {};
    }

private:
    details::TCompanyPersonLookup FPersons;
    rtl::Ref<codedict::ISDXMCodeDict> FSDXM;
    rtl::Ref<codedict::IJMXXYHCodeDict> FJMXX;
};

// Reads back the sheet row number that TJMRowImport::Accept put in the row's tag; the tag carries
// it from reading to the messages of DoJMSummaryVerify.
std::string RowIdOf(IUlv_YKYJ_JMItem& row) {
    return framework::GlobalVarsBaseFuncs()->GetParamValue(row.GetTag(), "RowId");
}

// Gives the sheet rows behind a summary for its messages, such as "3,7"; a summary without a
// detail list gives an empty text.
std::string JoinRowIds(IUlv_YKYJ_JMSummary& summary) {
    std::string ids;
    auto rows = summary.GetJMItems();
    for (int32_t i = 0; rows && i < rows->GetCount(); ++i) {
        if (!ids.empty()) ids += ",";
        ids += RowIdOf(*rows->GetJMItem(i));
    }
    return ids;
}

std::string PersonLabel(payeecore::INsrItem* person) {
    return person ? "【" + person->GetXM() + ":" + person->GetZZHM() + "】" : std::string("【:】");
}

// "YYYY年MM月DD日" of a day of the month "YYYYMM".
std::string ChineseDay(int32_t year, int32_t month, int32_t day) {
    // Fills up with zeros on the left, so 2 at width 2 becomes "02". The size is compared before
    // subtracting because the unsigned difference would wrap for a longer text.
    const auto pad = [](int32_t value, size_t width) {
        std::string text = rtl::IntToStr(value);
        return std::string(text.size() < width ? width - text.size() : 0, '0') + text;
    };
    return pad(year, 4) + "年" + pad(month, 2) + "月" + pad(day, 2) + "日";
}

// Writes the first and last day of the month: "201902" gives 2019年02月01日 至 2019年02月28日. A text
// that is not six characters long, or whose month is not 1 to 12, gives the label alone; a month
// that is not a number becomes 0 and falls out the same way.
std::string PeriodText(std::string_view sdyf) {
    if (sdyf.size() != 6) return "所属期：  ";
    const int32_t year = rtl::StrToIntDef(sdyf.substr(0, 4), 0);
    const int32_t month = rtl::StrToIntDef(sdyf.substr(4, 2), 0);
    if (month < 1 || month > 12) return "所属期：  ";
    // The calendar type works out the length of the month, leap years included: "202002" ends on
    // day 29.
    const std::chrono::year_month_day_last last{std::chrono::year(year) /
                                                std::chrono::month(unsigned(month)) /
                                                std::chrono::last};
    return "所属期：  " + ChineseDay(year, month, 1) + " 至 " +
           ChineseDay(year, month, int32_t(unsigned(last.day())));
}

// Throws instead of returning null, so the template and export code can use the service straight
// away; both call it inside RunGuarded.
rtl::Ref<svclib::IExcelService> ReductionExcelService() {
    auto excel = GlobalVarsExcelService();
    if (!excel) throw rtl::Exception("创建Excel服务接口失败！");
    return excel;
}

}  // namespace

// --- import

namespace {

// A row of the reduction sheet: the row check makes its cells into a detail row of the month.
class TJMRowImport {
public:
    // Reads the agent and the month once, so all rows of one import carry the same values. The
    // manager and the row list are held by reference and must outlive this object, which
    // GetJMItemsFromExcel keeps on its stack.
    TJMRowImport(TUlv_YKYJ_JMXXManager& manager, IUlv_YKYJ_JMItems& rows)
        : FManager(manager),
          FRows(rows),
          FAgent(framework::GlobalVarsKJYWRID()),
          FSDYF(TUlv_YKYJ_TaxItemManager::CurrentSDYF()),
          FFuncs(framework::GlobalVarsBaseFuncs()) {}

    // Turns one row's cells into a checked row or a refusal with its reason. Exceptions become
    // refusals as well, so one bad row does not end the reading of the sheet.
    framework::TParsed<details::TJMImportRow> ParseRow(const std::vector<std::string>& cells) {
        try {
            details::TJMImportCells texts;
            // Copies as many cells as TJMImportCells has places, so the caller must pass at least
            // that many, in the order of the import headings.
            std::copy_n(cells.begin(), texts.size(), texts.begin());
            details::TJMImportRow checked = details::CheckJMImportRow(std::move(texts), FLookup);
            if (!checked.Message.empty())
                return framework::TParsed<details::TJMImportRow>::Refuse(
                    std::move(checked.Message));
            return framework::TParsed<details::TJMImportRow>::Accept(std::move(checked));
        } catch (const std::exception& e) {
            return framework::TParsed<details::TJMImportRow>::Refuse(e.what());
        }
    }

    // Makes the checked values into a detail row and adds it to the list. An exception on the way
    // is reported against this sheet row, and the rows after it can still be taken.
    void Accept(int32_t r, details::TJMImportRow checked, framework::TImportReport& report) {
        try {
            auto row = FManager.NewJMItem();
            row->SetKJYWRID(FAgent);
            row->SetSDXM(checked.SDXM);
            row->SetJMFS(checked.JMFS);
            row->SetSDYF(FSDYF);
            row->SetJMSX(checked.JMSX);
            row->SetJMXZ(checked.JMXZ);
            row->SetJMJE(checked.JMJE);
            // The verification needs both: the item supplies name and document for its messages,
            // the NSRID is part of the key that finds duplicates and summaries.
            row->SetNsrItem(checked.Person.Item);
            row->SetNSRID(checked.Person.NSRID);
            std::string tag;
            // r counts from zero and the stored number from one, so r = 4 is reported as row 5.
            FFuncs->SetParamValue(tag, "RowId", rtl::IntToStr(r + 1));
            row->SetTag(tag);
            FRows.Add(rtl::Query<rtl::IInterface>(row));
            // Counted only once the row is in the list, so a row that throws earlier is not
            // counted as accepted.
            ++report.Accepted;
        } catch (const std::exception& e) {
            report.Refuse(framework::RowLabel(r), e.what());
        }
    }

private:
    TUlv_YKYJ_JMXXManager& FManager;
    IUlv_YKYJ_JMItems& FRows;
    TJMImportLookup FLookup;
    const int32_t FAgent;
    const std::string FSDYF;
    rtl::Ref<svclib::IBaseFuncs> FFuncs;
};

}  // namespace

// Imports in two passes: GetJMItemsFromExcel makes sheet rows into detail rows, then
// DoJMSummaryVerify groups them into summaries and checks those. A result of 0 means the file was
// processed, not that its rows were all accepted; what was refused is told in the report left in
// FErrorInfo.
int32_t TUlv_YKYJ_JMXXManager::ImportJMFromFile(std::string_view fileName,
                                                rtl::Ref<IUlv_YKYJ_JMSummarys>& list,
                                                svclib::IProgressView* progress) {
    // Without a view of the caller's, the user-interface service's shared one shows the import.
    rtl::Ref<svclib::IProgressView> shared;
    if (!progress) {
        try {
            if (auto ui = framework::GlobalVarsUIService()) shared = ui->GetProgressView();
        } catch (const std::exception& e) {
            // Failing to get the shared view is only logged, since the import can run without it.
            framework::DebugLogError("[" + ReductionExcelMethod("ImportJMFromFile") + "]" + e.what());
        }
    }
    // shared is declared outside the try block because it has to hold its reference while the
    // import uses the view. The calls below use view without a null check.
    auto view = details::ProgressOrDefault(progress ? progress : shared.Get());
    const int32_t result =
        framework::RunGuarded(FErrorInfo.Get(), ReductionExcelMethod("ImportJMFromFile"), [&]() -> int32_t {
            // A list passed in is reused and one is created otherwise. Its contents are replaced
            // only in DoJMSummaryVerify, so an import that fails before that leaves the caller's
            // summaries as they were.
            if (!list) list = NewJMSummarys();
            // The rows are matched against the month's summaries: load them when none are held.
            if (EnsureLoaded() != 0) return -1;
            // With the error code overload, a path that cannot be examined counts as a missing
            // file instead of throwing.
            std::error_code ec;
            if (fileName.empty() || !fs::is_regular_file(fs::path(fileName), ec)) {
                FErrorInfo->SetErrorFmt(1, "您选择的导入文件[%s]不存在！", {std::string(fileName)});
                return -1;
            }
            framework::TImportWorkbook book(GlobalVarsExcelService());
            if (!book.Open(fileName)) {
                // The reason given by the workbook takes precedence; the general message is used
                // only when there is none.
                if (book.Reason().empty())
                    FErrorInfo->SetErrorFmt(1, "读取文件[%s]出错！", {std::string(fileName)});
                else
                    FErrorInfo->SetError(1, book.Reason());
                return -1;
            }
            framework::TCaptionMap captions(details::JMImportHeadings);
            auto* cells = book.Sheet();
            // The headings must be found in row 0. The column positions matched here are passed on
            // below, so the cells are read by heading.
            if (!cells || !captions.MatchAt(*cells, 0)) {
                FErrorInfo->SetError(
                    1, "您选择的文件非系统模板，请下载系统导入模板进行减免事项填写。");
                return -1;
            }
            // The heading row is not counted: a sheet of 11 rows gives a maximum of 10.
            view->SetMax(cells->GetRowCount() - 1);
            view->SetPosition(0);
            view->Start("正在加载数据，请稍候...", cells->GetRowCount() - 1, "进度");
            auto rows = NewJMItems();
            int32_t rowsRead = 0;
            std::string readErrors;
            // A read error or a cancel ends the import here, before the caller's list is touched.
            if (GetJMItemsFromExcel(*cells, captions.Columns(), *rows, rowsRead, readErrors,
                                    *view) != 0)
                return -1;
            view->SetCaption("正在校验数据，请稍候...");
            framework::ProcessMessages();
            std::string verifyErrors;
            int32_t accepted = 0;
            // accepted is set by the verification, not by the reading: a row that was read without
            // error but repeats an earlier one counts in rowsRead and not in accepted.
            DoJMSummaryVerify(*list, *rows, verifyErrors, accepted, *view);

            std::string report = details::ReportBanner("减免事项附表 导入信息");
            report += "\r\n";
            report += framework::TImportReport::CountsBanner(rowsRead, accepted);
            report += "\r\n";
            // The report is built for a clean import too, with its counts only; the error part is
            // added when either pass left messages.
            if (!readErrors.empty() || !verifyErrors.empty()) {
                report += "错误信息如下：\r\n";
                if (!readErrors.empty()) report += "\r\n" + readErrors + "\r\n";
                if (!verifyErrors.empty()) report += "\r\n" + verifyErrors + "\r\n";
            }
            framework::SetImportReport(*FErrorInfo, report);
            return 0;
        });
    // The returns above leave only the guarded lambda, so the view is completed and finished on
    // failure and cancel as well.
    view->SetPosition(100);
    view->Finish();
    return result;
}

int32_t TUlv_YKYJ_JMXXManager::GetJMItemsFromExcel(svclib::IExcelSheet& cells,
                                                   std::span<const int32_t> columns,
                                                   IUlv_YKYJ_JMItems& rows, int32_t& rowsRead,
                                                   std::string& errors,
                                                   svclib::IProgressView& progress) {
    return framework::RunGuarded(
        FErrorInfo.Get(), ReductionExcelMethod("GetJMItemsFromExcel"), [&]() -> int32_t {
            TJMRowImport import(*this, rows);
            framework::TImportReport report(framework::TImportReport::TLineStyle::Inline);
            const framework::TWalkEnd end =
                framework::ImportRows(cells, progress, {}, columns, report, import);
            // The count and the messages are handed out before the cancel check, so they are
            // filled for a cancelled walk too.
            rowsRead = report.Read;
            errors = report.Lines();
            if (end == framework::TWalkEnd::Cancelled) {
                FErrorInfo->SetError(1, framework::ImportCancelledText);
                return -1;
            }
            return 0;
        });
}

// First groups the rows into working summaries by person, income item and manner, then checks each
// summary as a whole and moves those that pass into result. A summary that fails is left out with
// all its rows.
void TUlv_YKYJ_JMXXManager::DoJMSummaryVerify(IUlv_YKYJ_JMSummarys& result, IUlv_YKYJ_JMItems& rows,
                                              std::string& errors, int32_t& accepted,
                                              svclib::IProgressView&) {
    framework::RunGuarded(FErrorInfo.Get(), ReductionExcelMethod("DoJMSummaryVerify"), [&] {
        auto zzlx = framework::GetCodeDictService()->GetZZLXCodeDict();
        auto working = NewJMSummarys();
        // Maps each key to the sheet row that used it first, so the message can name both rows.
        std::map<std::string, std::string> seen;
        for (int32_t i = 0; i < rows.GetCount(); ++i) {
            auto row = rows.GetJMItem(i);
            const std::string rowId = RowIdOf(*row);
            const std::string label = "行:" + rowId + " ";
            // The amount is not part of the key: two rows that differ only in amount are
            // duplicates. The first stays and the later one is reported, without the amounts being
            // added.
            const std::string key = row->GetNSRID() + "," + row->GetSDXM() + "," +
                                    rtl::IntToStr(row->GetJMFS()) + "," + row->GetJMSX() + "," +
                                    row->GetJMXZ();
            if (auto earlier = seen.find(key); earlier != seen.end()) {
                details::AppendReportLine(
                    errors, label,
                    rtl::Format("在行%s和行%s中填写了相同的减免事项，请合并后导入。",
                                {earlier->second, rowId}));
                continue;
            }
            seen.emplace(key, rowId);
            rtl::Ref<IUlv_YKYJ_JMSummary> summary;
            // The working list is asked first, so the month's summaries are searched only until a
            // person, item and manner has a working summary; later rows join that one.
            working->FindSummary(row->GetNSRID(), row->GetSDXM(), summary, row->GetJMFS());
            if (!summary) {
                rtl::Ref<IUlv_YKYJ_JMSummary> base;
                // Manner 0 is looked up among the reductions, other values among the exemptions.
                // ImportJMFromFile calls EnsureLoaded beforehand so that these lists are filled.
                auto source = row->GetJMFS() == 0 ? FJSSummarys : FMSSummarys;
                source->FindSummary(row->GetNSRID(), row->GetSDXM(), base, row->GetJMFS());
                // The schedule only details amounts already declared, so a row without a summary
                // in the month has nothing to belong to and is refused.
                if (!base) {
                    auto person = row->GetNsrItem();
                    details::AppendReportLine(
                        errors, label,
                        rtl::Format("姓名【%s】证照类型【%s】证照号码【%"
                                    "s】对应的纳税人未填写减免税额和免税收入，无需填写减免事项附表"
                                    "，请检查。",
                                    {person->GetXM(),
                                     zzlx ? zzlx->GetNameByCode(person->GetZZLX()) : std::string(),
                                     person->GetZZHM()}));
                    continue;
                }
                // The rows are collected in a new summary assigned from the month's one. Its own
                // detail rows are cleared, so the detail total checked below comes from the sheet
                // alone.
                summary = NewJMSummary();
                summary->Assign(base.Get());
                summary->GetJMItems()->Clear();
                working->Add(rtl::Query<rtl::IInterface>(summary));
            }
            summary->GetJMItems()->Add(rtl::Query<rtl::IInterface>(row));
        }

        // Cleared only after the grouping is done, so an exception in the first pass leaves the
        // caller's list unchanged.
        result.Clear();
        // Runs from last to first, so the summaries and their messages come out in the reverse of
        // the working order.
        for (int32_t i = working->GetCount() - 1; i >= 0; --i) {
            auto summary = working->GetSummaryItem(i);
            const std::string label = PersonLabel(summary->GetNsrItem().Get());
            const std::string ids = JoinRowIds(*summary);
            const int32_t count = summary->GetJMItems()->GetCount();
            // The limit holds per summary: with six rows the whole summary is refused, not just
            // the sixth row.
            if (count > 5) {
                details::AppendReportLine(
                    errors, label,
                    rtl::Format("共填写了【%d】条减免事项[行:%s]，系统最多支持添加5条，请修改",
                                {count, ids}));
                continue;
            }
            if (CheckCJLSGLJMSE(*summary) != 0) {
                // The quota failure is recognised by its wording in FErrorInfo. If CheckCJLSGLJMSE
                // words its message differently, this text must change with it, or the report line
                // is lost.
                if (FErrorInfo->GetErrorMsg().find("定额[") != std::string::npos)
                    details::AppendReportLine(
                        errors, label,
                        rtl::Format(
                            "的[残疾、孤老、烈属减征个人所得税]减免税额超过定额[%s]，请修改。[行:%"
                            "s]",
                            {framework::GlobalVarsSysConfig()->GetCJLSGLJMSE().ToString(), ids}));
                continue;
            }
            // The amounts must agree exactly: details of 100.00 and 50.00 need a total of 150.00,
            // and a difference of 0.01 refuses the summary.
            if (summary->GetDetailTotal() != summary->GetJMJE()) {
                details::AppendReportLine(
                    errors, label,
                    rtl::Format("明细减免事项的汇总减免税额与总减免税额不一致，请检查。[行:%s]",
                                {ids}));
                continue;
            }
            result.Add(rtl::Query<rtl::IInterface>(summary));
            // Counts detail rows, not summaries, to compare with the rows read: two accepted
            // summaries with 2 and 3 rows make 5.
            accepted += count;
        }
    });
}

// --- template

int32_t TUlv_YKYJ_JMXXManager::ExportTemplate(std::string_view path,
                                              svclib::IProgressView* progress) {
    // Lays a copy of the installed template at the path and then has WriteTemplateToFile fill that
    // copy, so the installed file itself is not changed.
    auto view = details::ProgressOrDefault(progress);
    const int32_t result =
        framework::RunGuarded(FErrorInfo.Get(), ReductionExcelMethod("ExportTemplate"), [&]() -> int32_t {
            FErrorInfo->Clear();
            if (path.empty()) return -1;
            view->Start("正在下载减免事项附表模板...", 100, "进度");
            const fs::path source =
                fs::path(framework::GlobalVarsSubAppInfo()->GetPath()) / "Help/zy/减免事项导入.xls";
            std::error_code ec;
            fs::copy_file(source, fs::path(path), fs::copy_options::overwrite_existing, ec);
            if (ec) {
                // Removes what a failed copy may have left at the path. Reusing ec is harmless
                // here, as the copy's failure has already been established and the message does
                // not depend on the removal.
                fs::remove(fs::path(path), ec);
                FErrorInfo->SetError(1, "减免事项附表模板下载失败，请重试！");
                return -1;
            }
            view->SetPosition(30);
            return WriteTemplateToFile(path) != 0 ? -1 : 0;
        });
    view->Finish();
    return result;
}

// Expects the template copy to lie at the path already; it opens that file, fills the reference
// sheet and saves it back.
int32_t TUlv_YKYJ_JMXXManager::WriteTemplateToFile(std::string_view path) {
    return framework::RunGuarded(
        FErrorInfo.Get(), ReductionExcelMethod("WriteTemplateToFile"), [&]() -> int32_t {
            auto excel = ReductionExcelService();
            // The service comes from the global variables and may still hold another workbook, so
            // that one is closed before this one is opened.
            excel->Close();
            if (!excel->Open(path)) return -1;
            if (!excel->GetWorkbook()->SelectSheet(1)) return -1;
            auto cells = excel->GetCells();
            // Passed by reference through the loop, so each income item continues below the one
            // before. Rows with a smaller index stay as the template has them.
            int32_t row = 2;
            // An income item without reductions leaves row unchanged, so the next item starts in
            // the same place and no gap appears.
            for (const char* sdxm : TemplateSDXM) WriteJMXXToExcel(0, sdxm, row, *cells);
            // The workbook is saved as .xlsx beside a ".xls" name: it replaces the copy laid
            // there, so the file the clerk chose is the filled template and no second one is left.
            const bool saved = excel->SaveToFile(path);
            std::error_code moved;
            // When no rename is needed, moved stays clear, so the test below covers both the save
            // and the rename.
            if (saved && excel->GetSavedFileName() != path)
                fs::rename(excel->GetSavedFileName(), fs::path(path), moved);
            if (!saved || moved) {
                FErrorInfo->SetError(1, "写文件失败！");
                framework::DebugLogError(
                    "[TUlv_YKYJ_JMXXManager.WriteTemplateToFile]写文件失败 AFilePath = " +
                    std::string(path));
                return -1;
            }
            excel->Close();
            return 0;
        });
}

// Writes one line per pair of reduction item and nature: an item with three natures takes three
// lines, one without natures takes none. On return, row is the next free line.
int32_t TUlv_YKYJ_JMXXManager::WriteJMXXToExcel(int32_t jmfs, std::string_view sdxm, int32_t& row,
                                                svclib::IExcelSheet& cells) {
    auto dict = CodeDictJMXXYH();
    auto sdxmDict = framework::GetCodeDictService()->GetSDXMCodeDict();
    // Drops empty pieces, so a list ending in a line break gives no blank entry: "a\r\nb\r\n"
    // becomes a and b.
    const auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        for (std::string& line : rtl::Split(text, "\r\n"))
            if (!line.empty()) out.push_back(std::move(line));
        return out;
    };
    // Codes and names come as two separate lists and are paired by position, so they must be in
    // the same order.
    const auto codes = lines(dict->GetJMSXDMList(jmfs, sdxm));
    const auto names = lines(dict->GetJMSXMCList(jmfs, sdxm));
    if (codes.empty()) {
        FErrorInfo->SetError(1, "未查询到减免事项信息。");
        return -1;
    }
    const std::string manner = jmfs == 0 ? details::JMFSReductionText : details::JMFSExemptionText;
    const std::string itemName = sdxmDict ? sdxmDict->GetNameByCode(sdxm) : std::string();
    for (size_t i = 0; i < codes.size(); ++i) {
        const auto natureCodes = lines(dict->GetYXJMXZDM(jmfs, sdxm, codes[i]));
        const auto natureNames = lines(dict->GetYXJMXZMC(jmfs, sdxm, codes[i]));
        for (size_t n = 0; n < natureCodes.size(); ++n) {
            cells.WriteText(0, row, manner);
            cells.WriteText(1, row, itemName);
            cells.WriteText(2, row, codes[i]);
            // A name list shorter than the code list gives an empty cell instead of a read past
            // its end; the nature names below are treated the same way.
            cells.WriteText(3, row, i < names.size() ? names[i] : std::string());
            cells.WriteText(4, row, natureCodes[n]);
            cells.WriteText(5, row, n < natureNames.size() ? natureNames[n] : std::string());
            ++row;
            // Makes room for the next line before it is written, so whatever the template holds
            // further down is pushed down and not overwritten.
            cells.InsertRows(row, 1);
        }
    }
    return 0;
}

// --- export

int32_t TUlv_YKYJ_JMXXManager::ExportObjects(IUlv_YKYJ_JMSummarys* jsList,
                                             IUlv_YKYJ_JMSummarys* msList, std::string_view path) {
    return framework::RunGuarded(FErrorInfo.Get(), ReductionExcelMethod("ExportObjects"), [&]() -> int32_t {
        const int32_t jsCount = jsList ? jsList->GetCount() : 0;
        const int32_t msCount = msList ? msList->GetCount() : 0;
        // With no summaries in either list, or without a path, the export ends here before the
        // Excel service is touched. Past this point at least one list has a first summary, which
        // the choice of month below depends on.
        if ((jsCount == 0 && msCount == 0) || path.empty()) return -1;
        const fs::path source =
            fs::path(framework::GlobalVarsSubAppInfo()->GetTemplatesPath()) / "减免信息导出.xls";
        std::error_code ec;
        if (!fs::is_regular_file(source, ec)) {
            FErrorInfo->SetError(1, "减免信息导出模板不存在");
            return -1;
        }
        auto excel = ReductionExcelService();
        excel->Close();
        if (!excel->Open(source.string())) {
            FErrorInfo->SetError(1, excel->GetLastError());
            return -1;
        }
        // From here the workbook is written under the path whatever happens, as far as it got.
        int32_t result = -1;
        // Exceptions are caught here and not left to the outer guard, because the save and the
        // close below still have to run.
        try {
            auto cells = excel->GetCells();
            const std::string sdyf = jsCount > 0 ? jsList->GetSummaryItem(0)->GetSDYF()
                                                 : msList->GetSummaryItem(0)->GetSDYF();
            cells->WriteText(0, 1, PeriodText(sdyf));
            auto agent = framework::GlobalVarsKjywrInfo();
            cells->WriteText(2, 2, agent ? agent->GetKJYWRMC() : std::string());
            cells->WriteText(7, 2, agent ? agent->GetKJYWRBM() : std::string());
            auto sdxmDict = framework::GetCodeDictService()->GetSDXMCodeDict();
            auto jmxx = CodeDictJMXXYH();
            // Row, number and total are declared outside the loops, so they run on from one
            // summary to the next.
            int32_t row = ReductionFirstRow;
            int32_t number = 0;
            rtl::Currency total;
            for (int32_t s = 0; s < jsCount; ++s) {
                auto summary = jsList->GetSummaryItem(s);
                auto rows = summary->GetJMItems();
                auto person = summary->GetNsrItem();
                for (int32_t i = 0; rows && i < rows->GetCount(); ++i, ++row) {
                    auto detail = rows->GetJMItem(i);
                    // Inserted rows lack the template's merged cells, so columns 3 to 4 and 5 to 6
                    // are joined here. That is why the texts below go to columns 3, 5 and 7.
                    if (row > ExportLastTemplateRow) {
                        cells->InsertRows(row, 1);
                        cells->MergeCells(3, row, 4, row);
                        cells->MergeCells(5, row, 6, row);
                    }
                    cells->WriteText(0, row, rtl::IntToStr(++number));
                    cells->WriteText(1, row, person ? person->GetXM() : std::string());
                    cells->WriteText(2, row, person ? person->GetNSRSBH() : std::string());
                    cells->WriteText(3, row, sdxmDict->GetNameByCode(detail->GetSDXM()));
                    cells->WriteText(5, row, jmxx->GetJMSXMCByDM(detail->GetJMSX()));
                    cells->WriteText(7, row, detail->GetJMJE().ToString());
                    total += detail->GetJMJE();
                }
            }
            // With 2 details row ends at 7 and the total stays in row 10. With 7 details, rows 10
            // and 11 were inserted, the total line moved to 12, and row is 12 as well.
            cells->WriteText(7, std::max(row, ExportTotalRow), total.ToString());
            result = 0;
        } catch (const std::exception& e) {
            framework::ReportGuardedError(FErrorInfo.Get(), ReductionExcelMethod("ExportObjects"), e.what());
        }
        // A failed save turns the result into -1 even after a complete fill; a successful save
        // does not lift a -1 left by an exception above.
        if (!excel->SaveToFile(path)) {
            FErrorInfo->SetError(1, "写文件失败！");
            result = -1;
        }
        excel->Close();
        return result;
    });
}

}  // namespace withholdcore
