// The tax-deferred pension schedule's workbooks: the export of policy rows into a copy of the
// export template and the import of a filled-in sheet into per-person summaries with its report.
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_MessagePump.h"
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

constexpr const char* ExportTemplateName = "税延养老保险扣除情况明细表_导出模板.xls";
constexpr const char* PeriodPlaceholder = "年    月    日至    年    月    日";
// More rows than any company declares in a month; a larger sheet is refused before it is read.
constexpr int32_t MaxImportRows = 100000;
// The export template's detail rows start at row 7; it holds this many of them.
constexpr int32_t ExportFirstRow = 7;
constexpr int32_t ExportTemplateRows = 19;

std::string Qualified(std::string_view operation) {
    return "TUlv_YKYJ_SYYLBXManager." + std::string(operation);
}

// The Excel operations store the failure text alone, the log line carries the operation.
template <class F>
int32_t RunExcelGuarded(framework::IErrorInfo& error, std::string_view operation, F&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        framework::DebugLogError("[" + Qualified(operation) + "]" + e.what());
        error.SetError(framework::ErrorCodeException, e.what());
    }
    return -1;
}

rtl::Ref<svclib::IExcelService> ExcelService() {
    auto excel = GlobalVarsExcelService();
    if (!excel) throw rtl::Exception("创建Excel服务接口失败！");
    return excel;
}

// The lookups of an import row: the document types and all persons of the company.
class TSYYLBXImportLookup : public details::ISYYLBXImportLookup {
public:
    TSYYLBXImportLookup()
        : FZZLX(framework::GetCodeDictService()->GetZZLXCodeDict()),
          FPersons(TUlv_YKYJ_TaxItemManager::NsrManager()->GetAllNsrItems()) {
        if (!FZZLX) throw rtl::Exception("创建编码字典访问接口失败！");
    }

    std::string ZZLXCodeByName(std::string_view name) override {
        return FZZLX->IndexOfName(name) < 0 ? std::string() : FZZLX->GetCodeByName(name);
    }
    details::TJMImportPerson PersonByDocument(std::string_view zzlx,
                                              std::string_view zzhm) override {
        details::TJMImportPerson found;
        const int32_t index = FPersons ? FPersons->IndexOfZZLXZZHM(zzlx, zzhm) : -1;
        if (index < 0) return found;
        found.Item = FPersons->GetNsrItem(index);
        if (!found.Item) return found;
        found.Found = true;
        found.NSRID = found.Item->GetNSRID();
        found.NSRZT = found.Item->GetNSRZT();
        return found;
    }

private:
    rtl::Ref<codedict::IZZLXCodeDict> FZZLX;
    rtl::Ref<payeecore::INsrItems> FPersons;
};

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
    bool started = false;
    const int32_t result = RunExcelGuarded(*FLastError, "ExportObjects", [&]() -> int32_t {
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
        if (fs::exists(fs::path(fileName), ec)) fs::remove(fs::path(fileName), ec);
        auto excel = ExcelService();
        excel->Close();
        if (!excel->Open(templatePath)) {
            FLastError->SetErrorFmt(1, "读取模板文件[%s]出错！", {templatePath});
            return -1;
        }
        auto cells = excel->GetCells();
        if (count > ExportTemplateRows &&
            !cells->InsertRows(ExportFirstRow + 1, count - ExportTemplateRows)) {
            excel->Close();
            FLastError->SetError(framework::ErrorCodeException, "插入列失败！");
            return -1;
        }
        view->Start("正在导出到Excel文件，请稍等", count, "进度");
        started = true;
        auto funcs = framework::GlobalVarsBaseFuncs();
        const std::string sdyf = rows->GetSYYLBXItem(0)->GetSDYF();
        const std::string period =
            rtl::FormatDateTime("yyyy年MM月dd日", funcs->FirstDayOfMonth(sdyf)) + "至" +
            rtl::FormatDateTime("yyyy年MM月dd日", funcs->LastDayOfMonth(sdyf));
        cells->WriteText(0, 1,
                         rtl::ReplaceAll(cells->GetCellText(0, 1), PeriodPlaceholder, period));
        auto agent = framework::GlobalVarsKjywrInfo();
        cells->WriteText(3, 4, agent ? agent->GetKJYWRMC() : std::string());
        cells->WriteText(7, 4, agent ? agent->GetKJYWRBM() : std::string());
        auto zzlx = framework::GetCodeDictService()->GetZZLXCodeDict();
        for (int32_t i = 0; i < count; ++i) {
            auto row = rows->GetSYYLBXItem(i);
            const int32_t r = ExportFirstRow + i;
            const std::string first = row->GetSBKCYF_Q();
            cells->WriteInteger(0, r, i + 1);
            cells->WriteText(1, r, row->GetXM());
            cells->WriteText(2, r, zzlx ? zzlx->GetNameByCode(row->GetZZLX()) : std::string());
            cells->WriteText(3, r, row->GetZZHM());
            cells->WriteText(4, r, row->GetSYYLZHBH());
            cells->WriteText(
                5, r,
                first.size() == 6 ? first.substr(0, 4) + "年" + first.substr(4, 2) + "月" : first);
            cells->WriteText(6, r, row->GetBSJYM());
            cells->WriteNumber(7, r, row->GetNDBF().ToDouble());
            cells->WriteNumber(8, r, row->GetYDBF().ToDouble());
            cells->WriteNumber(9, r, row->GetBQKCJE().ToDouble());
            view->SetPosition(i + 1);
            framework::ProcessMessages();
        }
        const bool saved = excel->SaveToFile(fileName);
        const std::string reason = excel->GetLastError();
        excel->Close();
        if (!saved) {
            FLastError->SetErrorFmt(1, "写文件失败，失败原因：%s", {reason});
            return -1;
        }
        FLastError->SetError(1, "导出成功！");
        return 0;
    });
    if (started || progress == nullptr) view->Finish();
    return result;
}

// --- import

int32_t TUlv_YKYJ_SYYLBXManager::ImportObjectsFromFile(std::string_view fileName,
                                                       rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItems>& list,
                                                       svclib::IProgressView* progress) {
    auto view = details::ProgressOrDefault(progress);
    const int32_t result = RunExcelGuarded(*FLastError, "ImportObjectsFromFile", [&]() -> int32_t {
        FLastError->Clear();
        if (!list) list = NewSYYLBXSummaryItems();
        list->Clear();
        std::error_code ec;
        if (fileName.empty() || !fs::is_regular_file(fs::path(fileName), ec)) {
            FLastError->SetErrorFmt(1, "您选择的导入文件[%s]不存在！", {std::string(fileName)});
            return -1;
        }
        auto excel = ExcelService();
        excel->Close();
        // The heading and at most MaxImportRows rows are read; anything below only counts.
        if (!excel->OpenRows(fileName, MaxImportRows + 1)) {
            FLastError->SetError(1, "读取导入文件出错。");
            framework::DebugLogError("[" + Qualified("ImportObjectsFromFile") +
                                     "]读取导入文件出错。" + std::string(fileName));
            return -1;
        }
        auto cells = excel->GetCells();
        const std::vector<std::string_view> headings(details::SYYLBXImportHeadings.begin(),
                                                     details::SYYLBXImportHeadings.end());
        if (!cells || !details::HasHeadings(*cells, headings)) {
            FLastError->SetError(1, "您选择的文件非系统模板，请下载系统导入模板进行收入信息填写。");
            return -1;
        }
        const int32_t sheetRows = cells->GetRowCount();
        if (cells->HasMoreRows()) {
            FLastError->SetErrorFmt(1, "导入文件超过[%d]行，请分批导入。", {MaxImportRows});
            return -1;
        }
        const std::string sdyf = TUlv_YKYJ_TaxItemManager::CurrentSDYF();
        if (Init(sdyf, 0) != 0) return -1;
        TSYYLBXImportLookup lookup;
        std::set<std::string> rejected;
        std::map<std::string, int32_t> acceptedOf;
        int32_t accepted = 0;
        std::string messages;
        view->Start("正在加载数据，请稍候...", sheetRows, "进度");
        view->SetPosition(0);
        view->Show();
        for (int32_t r = 1; r < sheetRows; ++r) {
            view->SetPosition(r);
            framework::ProcessMessages();
            if (cells->IsRowEmpty(r)) continue;
            const std::string label = rtl::Format("行:%d ", {r + 1});
            details::TSYYLBXImportCells texts;
            for (size_t c = 0; c < texts.size(); ++c)
                texts[c] = cells->GetCellText(static_cast<int32_t>(c), r);
            const details::TSYYLBXImportRow checked =
                details::CheckSYYLBXImportRow(texts, lookup, rejected);
            if (checked.Skipped) continue;
            if (!checked.Message.empty()) {
                messages += "\r\n" + label + "\r\n" + checked.Message + "\r\n\r\n";
                continue;
            }
            auto person = checked.Person.Item;
            const std::string nsrid = checked.Person.NSRID;
            auto summary = list->FindByNSRID(nsrid);
            if (!summary) {
                auto base = FSummarys->FindByNSRID(nsrid);
                if (!base) {
                    messages +=
                        "\r\n" + label + PersonTag(person.Get()) +
                        "对应的纳税人未填写税延养老保险费，无需填写税延养老保险附表，请检查。\r\n";
                    rejected.insert(nsrid);
                    continue;
                }
                summary = NewSYYLBXSummaryItem();
                summary->Assign(base.Get());
                summary->GetSYYLBXItems()->Clear();
                list->Add(rtl::Query<rtl::IInterface>(summary));
            }
            auto row = NewSYYLBXItem();
            row->SetSDYF(sdyf);
            row->SetNsrItem(person);
            row->SetSYYLZHBH(checked.SYYLZHBH);
            row->SetSBKCYF_Q(checked.SBKCYF_Q);
            row->SetSBKCYF_Z(checked.SBKCYF_Z);
            row->SetBSJYM(checked.BSJYM);
            row->SetNDBF(checked.NDBF);
            row->SetYDBF(checked.YDBF);
            row->SetBQKCJE(checked.BQKCJE);
            // Rows without account and code make room; the same account and code is
            // replaced; a new one is added while the person has fewer than the maximum.
            auto policies = summary->GetSYYLBXItems();
            const std::string key = checked.SYYLZHBH + checked.BSJYM;
            bool merged = false;
            for (int32_t i = 0; i < policies->GetCount();) {
                auto policy = policies->GetSYYLBXItem(i);
                const std::string existing = policy->GetSYYLZHBH() + policy->GetBSJYM();
                if (existing.empty()) {
                    policies->Delete(i);
                    continue;
                }
                if (existing == key) {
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
                ++accepted;
                ++acceptedOf[nsrid];
                continue;
            }
            messages += "\r\n" + label + " " + PersonTag(person.Get()) +
                        "对应的纳税人税延养老保险附表最多允许添加5条保单明细，请检查。\r\n";
            rejected.insert(nsrid);
        }

        view->SetCaption("正在校验数据，请稍候...");
        int32_t done = 0;
        for (int32_t i = list->GetCount() - 1; i >= 0; --i, ++done) {
            view->SetPosition(done);
            auto summary = list->GetSummaryItem(i);
            std::string field;
            const int32_t verdict = VerifyObject(summary.Get(), field, "False");
            if (verdict == 0) continue;
            auto person = summary->GetNsrItem();
            std::string message = FLastError->GetErrorMsg();
            if (person && message.find(person->GetZZHM()) == std::string::npos)
                message = PersonTag(person.Get()) + message;
            messages += "\r\n" + message + "\r\n";
            if (verdict == -1) {
                if (person) accepted -= acceptedOf[person->GetNSRID()];
                list->Delete(i);
            }
        }
        std::string report = details::ReportBanner(rtl::Format(
            "共读取[%d]条信息，其中[%d]条信息正确，可以导入。", {sheetRows - 1, accepted}));
        report += details::ReportBanner("导入信息");
        report += messages + "\r\n";
        FLastError->Clear();
        FLastError->SetError(2, framework::SaveReportToTempFile(report));
        return 0;
    });
    view->Finish();
    return result;
}

}  // namespace withholdcore
