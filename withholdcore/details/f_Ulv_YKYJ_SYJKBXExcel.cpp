// The health insurance schedule's workbooks: the import of a filled-in template and the export of
// detail rows into a copy of the export template.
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
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXImportRow.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXMgrImpl.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"

namespace withholdcore {

namespace {

namespace fs = std::filesystem;

// More lines than any company declares in a month; a larger sheet is refused before it is read.
constexpr int32_t MaxImportRows = 100000;
// The export template's first detail row and the rows it has room for.
constexpr int32_t ExportFirstRow = 6;
constexpr int32_t ExportTemplateRows = 19;
constexpr const char* PeriodPlaceholder = "年    月    日至    年    月    日";

std::string Qualified(std::string_view operation) {
    return "TUlv_YKYJ_SYJKBXManager." + std::string(operation);
}

rtl::Ref<svclib::IExcelService> ExcelService() {
    auto excel = GlobalVarsExcelService();
    if (!excel) throw rtl::Exception("创建Excel服务接口失败！");
    return excel;
}

// The money columns in the order they are read, with their labels.
struct TMoneyColumn {
    int32_t Col;
    void (IUlv_YKYJ_SYJKBXItem::*Set)(rtl::Currency);
    const char* Label;
};
const TMoneyColumn MoneyColumns[] = {
    {8, &IUlv_YKYJ_SYJKBXItem::SetBQKCJE, "本期扣除金额"},
    {6, &IUlv_YKYJ_SYJKBXItem::SetNDBF, "年度保费"},
    {7, &IUlv_YKYJ_SYJKBXItem::SetYDBF, "月度保费"},
};

std::string PersonText(const char* lead, payeecore::INsrItem& person, std::string_view zzlxName) {
    return rtl::Format(std::string(lead) + "姓名【%s】证照类型【%s】证照号码【%s】",
                       {person.GetXM(), std::string(zzlxName), person.GetZZHM()});
}

std::string ChineseDate(rtl::TDateTime date) {
    return rtl::FormatDateTime("yyyy", date) + "年" + rtl::FormatDateTime("mm", date) + "月" +
           rtl::FormatDateTime("dd", date) + "日";
}

}  // namespace

// --- import

int32_t TUlv_YKYJ_SYJKBXManager::ImportObjectsFromFile(
    std::string_view fileName, rtl::Ref<IUlv_YKYJ_SYJKBXSummaryItems>& list,
    svclib::IProgressView* progress) {
    auto view = details::ProgressOrDefault(progress);
    const int32_t result = framework::RunGuardedAs<int32_t>(
        nullptr, Qualified("ImportObjectsFromFile"), -1, [&]() -> int32_t {
            try {
                FErrorInfo->Clear();
                std::error_code ec;
                if (fileName.empty() || !fs::is_regular_file(fs::path(fileName), ec)) {
                    FErrorInfo->SetErrorFmt(1, "您选择的导入文件[%s]不存在！",
                                            {std::string(fileName)});
                    return -1;
                }
                if (!list) list = NewSYJKBXSummaryItems();
                auto excel = ExcelService();
                excel->Close();
                // The heading and at most MaxImportRows rows are read; anything below only
                // counts.
                if (!excel->OpenRows(fileName, MaxImportRows + 1)) {
                    const std::string reason = excel->GetLastError();
                    FErrorInfo->SetError(1, reason.empty() ? "读取文件出错。" : reason);
                    return -1;
                }
                excel->GetWorkbook()->SelectSheet(0);
                auto cells = excel->GetCells();
                const std::vector<std::string_view> headings(
                    details::SYJKBXImportHeadings.begin(), details::SYJKBXImportHeadings.end());
                if (!cells || !details::HasHeadings(*cells, headings)) {
                    FErrorInfo->SetError(
                        1, "您选择的文件非系统模板，请下载系统导入模板进行收入信息填写。");
                    return -1;
                }
                const int32_t rowCount = cells->GetRowCount();
                if (cells->HasMoreRows()) {
                    FErrorInfo->SetErrorFmt(1, "导入文件超过[%d]行，请分批导入。",
                                            {MaxImportRows});
                    return -1;
                }
                view->SetMax(rowCount);
                view->SetPosition(0);
                view->Start("正在导入数据，请稍候...", 100, "进度");
                const std::string month = TUlv_YKYJ_TaxItemManager::CurrentSDYF();
                if (Init(month, 0, false) != 0) return -1;

                auto zzlxDict = framework::GetCodeDictService()->GetZZLXCodeDict();
                auto persons = TUlv_YKYJ_TaxItemManager::NsrManager()->GetAllNsrItems();
                if (!zzlxDict || !persons) throw rtl::Exception("创建编码字典访问接口失败！");
                auto funcs = framework::GlobalVarsBaseFuncs();
                std::set<std::string> failed;
                std::map<std::string, std::string> accepted;  // code -> NSRID
                int32_t acceptedCount = 0;
                std::string report;
                const auto addLine = [&](std::string_view message) {
                    report += "\r\n\r\n" + std::string(message) + "\r\n\r\n";
                };

                for (int32_t r = 1; r < rowCount; ++r) {
                    view->SetPosition(r);
                    framework::ProcessMessages();
                    const std::string zzlxName = rtl::Trim(cells->GetCellText(2, r));
                    const std::string zzhm = rtl::Trim(cells->GetCellText(3, r));
                    if (zzlxName.empty() || zzhm.empty()) {
                        addLine("证照类型[或证照号码]为空，请检查。");
                        continue;
                    }
                    if (zzlxDict->IndexOfName(zzlxName) < 0) {
                        addLine("证照类型不符合校验规则，请检查。");
                        continue;
                    }
                    const int32_t index =
                        persons->IndexOfZZLXZZHM(zzlxDict->GetCodeByName(zzlxName), zzhm);
                    auto person = index < 0 ? rtl::Ref<payeecore::INsrItem>()
                                            : persons->GetNsrItem(index);
                    if (!person) {
                        addLine(rtl::Format("不存在当前纳税人[%s]，请检查。", {zzhm}));
                        continue;
                    }
                    const std::string nsrid = person->GetNSRID();
                    if (failed.count(nsrid)) continue;
                    auto row = NewSYJKBXItem();
                    row->SetNsrItem(person);
                    const std::string sysbm = rtl::Trim(cells->GetCellText(4, r));
                    if (sysbm.empty()) {
                        addLine("税优识别码为空，请检查。");
                        continue;
                    }
                    row->SetSYSBM(sysbm);
                    const std::string dateText = cells->GetCellText(5, r);
                    row->SetBDSXRQ(rtl::TryParseTolerantDateTime(dateText).value_or(0.0));
                    bool lineFailed = false;
                    for (const TMoneyColumn& column : MoneyColumns) {
                        rtl::Currency amount;
                        const auto parsed =
                            details::ParseImportAmount(cells->GetCellText(column.Col, r), amount);
                        if (parsed == details::TImportAmount::NotNumber) {
                            addLine(std::string(column.Label) + "必须是数字。");
                            lineFailed = true;
                            break;
                        }
                        if (parsed == details::TImportAmount::Negative) {
                            addLine(std::string(column.Label) + "不能小于零。");
                            lineFailed = true;
                            break;
                        }
                        ((*row).*column.Set)(amount);
                    }
                    if (lineFailed) {
                        failed.insert(nsrid);
                        continue;
                    }
                    std::string message, field;
                    const int32_t verified = VerifyObject(row.Get(), message, true, field);
                    if (verified == -1) {
                        addLine(message);
                        failed.insert(nsrid);
                        continue;
                    }
                    if (verified == 1) addLine(message);

                    auto taken = accepted.find(sysbm);
                    if (taken == accepted.end()) {
                        auto summary = list->FindByNSRID(nsrid);
                        if (!summary) {
                            auto base = FSummarys->FindByNSRID(nsrid);
                            if (!base) {
                                report += "\r\n" + PersonText("", *person, zzlxName) +
                                          "对应的纳税人未填写商业健康保险费，无需填写商业健康保险附表，请检查。";
                                failed.insert(nsrid);
                                continue;
                            }
                            summary = NewSYJKBXSummaryItem();
                            summary->Assign(base.Get());
                            summary->GetSYJKBXItems()->Clear();
                            list->Add(rtl::Query<rtl::IInterface>(summary));
                        }
                        if (summary->GetSYJKBXItems()->GetCount() > 4) {
                            report += "\r\n" + PersonText(" ", *person, zzlxName) +
                                      "对应的纳税人商业健康保险附表最多允许添加5条保单明细，请检查。";
                            failed.insert(nsrid);
                            continue;
                        }
                        details::MergeImportedRow(*summary->GetSYJKBXItems(), row);
                        ++acceptedCount;
                        accepted.emplace(sysbm, nsrid);
                    } else if (taken->second != nsrid) {
                        auto owner = details::CompanyPerson(taken->second);
                        if (!owner) continue;
                        // The owner's certificate type, not the one of this line.
                        const std::string ownerZzlx = zzlxDict->GetNameByCode(owner->GetZZLX());
                        report += "\r\n" +
                                  rtl::Format(
                                      " 税优识别码【%s】已被姓名【%s】证照类型【%s】证照号码【%s】使用，请勿重复录入",
                                      {sysbm, owner->GetXM(), ownerZzlx, owner->GetZZHM()}) +
                                  "\r\n";
                        failed.insert(nsrid);
                    }
                }

                // Every person's rows must add up to the person's amount.
                for (int32_t i = list->GetCount() - 1; i >= 0; --i) {
                    auto summary = list->GetSummaryItem(i);
                    std::string field;
                    if (VerifyObject(summary.Get(), field, true) != -1) continue;
                    auto person = summary->GetNsrItem();
                    report += "\r\n" +
                              PersonText("", *person,
                                         zzlxDict->GetNameByCode(person->GetZZLX())) +
                              FErrorInfo->GetErrorMsg();
                    list->Delete(i);
                    --acceptedCount;
                }

                // The counts first, then the lines under their own heading.
                const std::string text =
                    details::ReportBanner(rtl::Format(
                        "共读取[%d]条信息，其中[%d]条信息正确，可以导入。",
                        {rowCount - 1, acceptedCount})) +
                    details::ReportBanner("导入信息") + report + "\r\n";
                FErrorInfo->Clear();
                FErrorInfo->SetError(2, framework::SaveReportToTempFile(text));
                return 0;
            } catch (const std::exception& e) {
                framework::DebugLogError("[" + Qualified("ImportObjectsFromFile") + "]" +
                                         e.what());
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
        nullptr, Qualified("ExportObjectsToFile"), -1, [&]() -> int32_t {
            try {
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
                if (fileName.empty()) throw rtl::Exception("导出文件名为空。");
                if (fs::exists(fs::path(fileName), ec)) fs::remove(fs::path(fileName), ec);
                auto excel = ExcelService();
                excel->Close();
                if (!excel->Open(templatePath)) {
                    FErrorInfo->SetErrorFmt(1, "读取模板文件[%s]出错！", {templatePath});
                    return -1;
                }
                excel->GetWorkbook()->SelectSheet(0);
                auto cells = excel->GetCells();
                if (count > ExportTemplateRows &&
                    !cells->InsertRows(ExportFirstRow + 1, count - ExportTemplateRows)) {
                    FErrorInfo->SetError(framework::ErrorCodeException, "插入列失败！");
                    excel->Close();
                    return -1;
                }
                view->Start("正在导出到Excel文件，请稍等", count, "进度");
                auto first = rows->GetSYJKBXItem(0);
                std::string title = cells->GetCellText(0, 1);
                if (const size_t at = title.find(PeriodPlaceholder); at != std::string::npos)
                    title.replace(at, std::string_view(PeriodPlaceholder).size(),
                                  ChineseDate(first->GetQSRQ()) + "至" +
                                      ChineseDate(first->GetZZRQ()));
                cells->WriteText(0, 1, title);
                auto agent = framework::GlobalVarsKjywrInfo();
                cells->WriteText(2, 3, agent ? agent->GetKJYWRMC() : std::string());
                cells->WriteText(6, 3, agent ? agent->GetSWDJZH() : std::string());
                auto zzlxDict = framework::GetCodeDictService()->GetZZLXCodeDict();
                // The minimum date-time (1 January 100) counts as no date, as 0 does.
                const rtl::TDateTime minDate = rtl::EncodeDate(100, 1, 1);
                for (int32_t i = 0; i < count; ++i) {
                    view->SetPosition(i + 1);
                    framework::ProcessMessages();
                    auto row = rows->GetSYJKBXItem(i);
                    const int32_t line = ExportFirstRow + i;
                    cells->WriteInteger(0, line, i + 1);
                    cells->WriteText(1, line, row->GetXM());
                    cells->WriteText(2, line,
                                     zzlxDict ? zzlxDict->GetNameByCode(row->GetZZLX())
                                              : std::string());
                    cells->WriteText(3, line, row->GetZZHM());
                    cells->WriteText(4, line, row->GetSYSBM());
                    const rtl::TDateTime bdsxrq = row->GetBDSXRQ();
                    cells->WriteText(5, line,
                                     bdsxrq == 0 || bdsxrq <= minDate
                                         ? std::string()
                                         : rtl::FormatDateTime("yyyy-mm-dd", bdsxrq));
                    cells->WriteNumber(6, line, row->GetNDBF().ToDouble());
                    cells->WriteNumber(7, line, row->GetYDBF().ToDouble());
                    cells->WriteNumber(8, line, row->GetBQKCJE().ToDouble());
                }
                const bool saved = excel->SaveToFile(fileName);
                const std::string reason = saved ? std::string() : excel->GetLastError();
                excel->Close();
                if (!saved) {
                    FErrorInfo->SetErrorFmt(1, "写文件失败，失败原因：%s", {reason});
                    return -1;
                }
                FErrorInfo->SetError(1, "导出成功！");
                return 0;
            } catch (const std::exception& e) {
                framework::DebugLogError("[" + Qualified("ExportObjectsToFile") + "]" +
                                         e.what());
                FErrorInfo->SetError(framework::ErrorCodeException, e.what());
                return -1;
            }
        });
    view->Finish();
    return result;
}

}  // namespace withholdcore
