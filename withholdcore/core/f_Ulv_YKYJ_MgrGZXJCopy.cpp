// The wage manager's bulk fills of the current income month: zero-income rows for the employees
// without a wage row, and the copy of an earlier month's wage rows.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_FileText.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_MessagePump.h"
#include "rtl/Format.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"

namespace withholdcore {

namespace {

// Both fills write new rows only; a copied row is inserted into the current month and its source
// row stays untouched.
constexpr const char* InsertParams = "SAVETYPE=INSERT;";

// A report in the system's 8-bit encoding in a new temporary file; its path.
std::string WriteReport(const std::string& text) {
    // Each report gets a file of its own, and the path travels to the caller as the text of last
    // error code 2. Nothing here deletes the file.
    const std::string path = framework::GetBaseFuncs()->GetTempFileName(".~tmp");
    framework::SaveStringToFile(rtl::ToGbk(text), path);
    return path;
}

// The texts of the row's problems of type "Error", in their order.
std::vector<std::string> ErrorTexts(IUlv_YKYJ_TaxItem& row) {
    std::vector<std::string> texts;
    // Parsing runs with exceptions off: empty or malformed text gives a discarded value, which is
    // not an array, so the answer is an empty list.
    const auto problems = nlohmann::json::parse(row.GetErrorMsg(), nullptr, false);
    if (!problems.is_array()) return texts;
    for (const auto& problem : problems) {
        // A missing "Type" reads as empty and is passed over. From one problem of type "Error"
        // with text A and one of another type with text B, only A is returned.
        if (!problem.is_object() || problem.value("Type", "") != "Error") continue;
        texts.push_back(problem.value("ErrorMsg", ""));
    }
    return texts;
}

// Throws instead of answering null, so the copy can use the dictionary without testing it.
rtl::Ref<codedict::IZHCSCodeDict> ZHCSDict() {
    auto dict = framework::GetCodeDictService()->GetZHCSCodeDict();
    if (!dict) throw rtl::Exception("创建编码字典访问接口失败！");
    return dict;
}

}  // namespace

// --- zero-income rows

int32_t TUlv_YKYJ_TaxItemManagerGZXJ::GenerateZeroSRObjects(payeecore::INsrItems* nsrs,
                                                            IUlv_YKYJ_TaxItems* items,
                                                            svclib::IProgressView* progress,
                                                            std::string_view params) {
    return framework::RunGuarded(FLastError.Get(), "TTaxItemManager.GenerateZeroSRObjects",
                                 [&]() -> int32_t {
                                     // Initialisation and the refusal of a declared month come
                                     // before any row is made; DoGenerateZeroSRObjects repeats
                                     // neither check and relies on them.
                                     if (EnsureInited() != 0) return -1;
                                     if (RefuseDeclaredMonth() != 0) return -1;
                                     // Supplies a view when the caller passes none, since the
                                     // method below takes it by reference.
                                     auto view = ProgressOrDefault(progress);
                                     return DoGenerateZeroSRObjects(nsrs, items, *view, params);
                                 });
}

// Makes, calculates and verifies one row per person, and only then saves the accepted ones
// together. With 10 persons of whom 2 have rows with errors, 8 rows are saved and the result is
// still 0, with the errors in a report.
int32_t TUlv_YKYJ_TaxItemManagerGZXJ::DoGenerateZeroSRObjects(payeecore::INsrItems* nsrs,
                                                              IUlv_YKYJ_TaxItems* items,
                                                              svclib::IProgressView& progress,
                                                              std::string_view params) {
    return framework::RunGuarded(
        FLastError.Get(), "TUlv_YKYJ_TaxItemManagerGZXJ.DoGenerateZeroSRObjects", [&]() -> int32_t {
            auto funcs = framework::GetBaseFuncs();
            const std::string sdxm = funcs->GetParamValue(params, "SDXM");
            const std::string sjly = funcs->GetParamValue(params, "SJLY");
            auto rows = NewTaxItems();
            if (!rows) throw rtl::Exception("no row list can be made");
            // A null list counts as no persons: nothing is saved and the result is 0.
            const int32_t count = nsrs ? nsrs->GetCount() : 0;
            progress.Start(rtl::Format("正在准备生成数据[%d/%d]，请稍等", {0, count}), count, "");
            std::string report;
            for (int32_t i = 0; i < count; ++i) {
                progress.SetPosition(i + 1);
                progress.SetCaption(rtl::Format("正在准备生成数据[%d/%d]，请稍等", {i + 1, count}));
                framework::ProcessMessages();
                rtl::Ref<IUlv_YKYJ_TaxItem> row;
                // One row that cannot be made gives up the whole run; as saving starts only after
                // the loop, nothing has been written by then.
                if (NewTaxItem(row, sdxm) != 0 || !row) return -1;
                // Person, mark and save type are set before Calc, and the check runs last so that
                // it judges the calculated row.
                row->SetNsrItem(nsrs->GetNsrItem(i));
                row->SetGXBZ(1);
                row->SetTagValue("SAVETYPE", "INSERT");
                row->Calc("");
                // A row with errors is left out and reported; hints keep it.
                if (VerifyObject(row.Get(), "") != 0 && row->HasError()) {
                    // Each text starts its own line, so a row with two errors adds two lines to
                    // the report.
                    for (const auto& text : ErrorTexts(*row)) report += "\r\n" + text;
                    continue;
                }
                // Without SJLY in the parameters the row keeps its own value; a text that is not a
                // number is stored as 0.
                if (!sjly.empty()) row->SetSJLY(rtl::StrToIntDef(rtl::Trim(sjly), 0));
                rows->AddTaxItem(row);
            }
            progress.Finish();
            // An empty list is not handed to the save at all. Here every result but 0 counts as
            // failure, while the copy below stops only at -1.
            if (rows->GetCount() > 0 && SaveObjects(rows.Get(), InsertParams, &progress) != 0) {
                return -1;
            }
            // Without a list from the caller the rows go to the manager's own FAllTaxItems. Either
            // list grows only after the save has succeeded.
            IUlv_YKYJ_TaxItems* target = items ? items : FAllTaxItems.Get();
            if (target) {
                for (int32_t i = 0; i < rows->GetCount(); ++i)
                    target->AddTaxItem(rows->GetTaxItem(i));
            }
            // The result stays 0 when rows were left out, so a caller learns of them only through
            // last error code 2, whose text is the report's path.
            if (!report.empty()) SetLastError(2, WriteReport(report));
            return 0;
        });
}

// --- copy from an earlier month

int32_t TUlv_YKYJ_TaxItemManagerGZXJ::ImportFromPreMonth(std::string_view sourceMonth,
                                                         std::string_view /*unused*/,
                                                         svclib::IProgressView* progress,
                                                         IUlv_YKYJ_TaxItems* saved) {
    return framework::RunGuarded(
        FLastError.Get(), "TUlv_YKYJ_TaxItemManagerGZXJ.ImportFromPreMonth", [&]() -> int32_t {
            if (EnsureInited() != 0) return -1;
            if (RefuseDeclaredMonth() != 0) return -1;
            auto view = ProgressOrDefault(progress);
            auto db = MainDB();
            if (!db) throw rtl::Exception("no database connection");
            // An outer transaction stays with its owner.
            const bool own = !db->InTransaction();
            // Starts a transaction only when none is open, so that removing this would leave the
            // rows of a copy without a common commit.
            if (own && !db->StartTransaction()) {
                SetLastError(1, "数据保存出错。");
                return -1;
            }
            int32_t result = -1;
            try {
                result = DoImportFromPreMonth(sourceMonth, *view, saved);
            } catch (...) {
                // Closes the transaction begun here before the exception goes on; one opened by
                // the caller is left for the caller to end.
                if (own) db->Rollback();
                throw;
            }
            // Inside a caller's transaction the result is handed back as it is, and the caller
            // must commit or roll back according to it.
            if (!own) return result;
            // Only 0 is committed. A result of -1, the 6 of a copy with no row left, and a failed
            // commit all reach the rollback below.
            if (result == 0) {
                if (db->Commit()) return 0;
                SetLastError(1, "数据保存出错。");
                result = -1;
            }
            db->Rollback();
            return result;
        });
}

int32_t TUlv_YKYJ_TaxItemManagerGZXJ::DoImportFromPreMonth(std::string_view sourceMonth,
                                                           svclib::IProgressView& progress,
                                                           IUlv_YKYJ_TaxItems* saved) {
    return framework::RunGuarded(
        FLastError.Get(), "TUlv_YKYJ_TaxItemManagerGZXJ.DoImportFromPreMonth", [&]() -> int32_t {
            const std::string current = CurrentSDYF();
            // The source must be strictly earlier, compared as text, which fits months of equal
            // length: for the current month "202405", both "202405" and "202406" are refused.
            if (!(sourceMonth < std::string_view(current))) {
                SetLastErrorFmt(2002026, "不支持从[%s]所得月份数据生成[%s]所得月份明细数据。",
                                {sourceMonth, current});
                return -1;
            }

            rtl::Ref<IUlv_YKYJ_TaxItems> rows = NewTaxItems();
            auto condition = NewQueryCondition();
            if (!condition) throw rtl::Exception("no query condition can be made");
            // Both ends of the range get the source month, so just that month is loaded.
            condition->SetSDYF_Q(sourceMonth);
            condition->SetSDYF_Z(sourceMonth);
            if (FSDXMCodeList.size() == 1) condition->SetSDXM(FSDXM);
            if (LoadObjects(rows, true, false, condition.Get(), &progress, nullptr) != 0) return -1;
            const int32_t total = rows ? rows->GetCount() : 0;
            progress.Start("进度", total, "");

            // The values of the current month, read once.
            auto funcs = framework::GetBaseFuncs();
            const rtl::TDateTime firstDay = funcs->FirstDayOfMonth(current);
            const rtl::TDateTime lastDay = funcs->LastDayOfMonth(current);
            auto business = framework::GlobalVarsSystemBusinessInfo();
            // Without the business information the income month serves as KJYF too.
            const std::string kjyf = business ? business->GetKJYF() : current;
            auto persons = NsrManager()->GetNsrItems();
            auto zhcs = ZHCSDict();
            const rtl::Currency basicDeduction = zhcs->GetYZSFYKCS();
            // Compares the source month's basic deduction with the present one; only a difference
            // makes the loop overwrite JCFY.
            const bool basicDeductionChanged =
                zhcs->GetYZSFYKCSBySDYF(sourceMonth) != basicDeduction;
            const bool housingCapChanged =
                zhcs->GetZYKCGJJBySDYF(sourceMonth) != zhcs->GetZYKCGJJ();
            // The cap itself is still allowed: with a cap of 3000.00 a row with 3000.00 is copied
            // and one with 3000.01 is refused.
            const rtl::Currency housingCap = zhcs->GetZYKCGJJBySDYF(current).Round(2);
            // The row's annuity is rounded to two places as well before the comparison, so 500.004
            // passes a cap of 500.00.
            const rtl::Currency annuityCap = zhcs->GetZYKCNJBySDYF(current).Round(2);
            auto config = framework::GlobalVarsSysConfig();
            // The housing fund is checked only when its cap differs from that of the source month,
            // the configuration asks for it and GetCXGJJYXKC is off. The annuity check below has
            // no such condition on a changed cap.
            const bool checkHousing =
                housingCapChanged && config && config->GetCheckZFGJJSX() && !config->GetCXGJJYXKC();
            const bool checkAnnuity = config && config->GetCheckNJSX() && !config->GetCXNJYXKC();
            auto zzlx = framework::GetCodeDictService()->GetZZLXCodeDict();

            if (total == 0) {
                SetLastError(2002011, "没有可处理的数据！");
                return -1;
            }

            std::string failures;
            int32_t removed = 0;
            // Runs from the end because refused rows are removed on the way: taking out row 3 of 0
            // to 4 leaves rows 0 to 2 in place. The failures are therefore listed from the last
            // row to the first.
            for (int32_t i = total - 1; i >= 0; --i) {
                progress.SetPosition(i);
                progress.SetCaption(rtl::Format("正在重新算税[%d/%d]", {i + 1, total}));
                framework::ProcessMessages();
                auto row = rows->GetTaxItem(i);
                auto wage = rtl::Query<IUlv_YKYJ_TaxItemGZXJ>(row);
                if (!wage) throw rtl::Exception("a loaded row is not a wage row");
                // Without the dictionary the report shows the bare code of the document type.
                const std::string type =
                    zzlx ? zzlx->GetNameByCode(row->GetZZLX()) : row->GetZZLX();
                const std::string who = rtl::Format("姓名[%s] 证照类型[%s] 证照号码[%s]，",
                                                    {row->GetXM(), type, row->GetZZHM()});
                const std::string whoColon = rtl::Format("姓名：%s 证照类型：%s 证照号码：%s，",
                                                         {row->GetXM(), type, row->GetZZHM()});
                std::string refusal;
                // The first refusal that applies is the only one reported, and existence is tested
                // first because the later tests read the person.
                const int32_t at = persons ? persons->IndexOfNsrID(row->GetNSRID()) : -1;
                auto person = at >= 0 ? persons->GetNsrItem(at) : nullptr;
                if (!person) {
                    refusal = who + "该纳税人不存在。";
                } else if (!person->GetSFGY()) {
                    // This looks at the person's own SFGY and NSRZT, not at a month's change row
                    // as DoFilterNsr does.
                    refusal = who + "人员类型为[非雇员]。";
                } else if (person->GetNSRZT() != 0) {
                    refusal = who + "人员状态为[非正常]。";
                } else if (checkHousing && wage->GetBQZXKC()->GetZFGJJ() > housingCap) {
                    refusal = whoColon + rtl::Format("住房公积金超过本地缴存上限[%s]，无法复制",
                                                     {housingCap.ToString(2)});
                } else if (checkAnnuity && wage->GetBQQTKC()->GetNJ().Round(2) > annuityCap) {
                    refusal = whoColon + rtl::Format("年金超过本地缴存上限[%s]，无法复制",
                                                     {annuityCap.ToString(2)});
                }
                if (!refusal.empty()) {
                    // A refused row leaves the list at once, so it is neither saved nor counted as
                    // copied.
                    rows->RemoveTaxItem(row.Get());
                    failures += refusal + "\r\n";
                    ++removed;
                    continue;
                }
                // Moves the row to the current month; for "202402" the period becomes 1 to 29
                // February 2024.
                row->SetSDYF(current);
                row->SetQSRQ(firstDay);
                row->SetZZRQ(lastDay);
                row->SetKJYF(kjyf);
                // If the basic deduction was 3500 in the source month and is 5000 now, the row
                // gets 5000; if it did not change, the row keeps the JCFY it came with.
                if (basicDeductionChanged) wage->GetBQQTKC()->SetJCFY(basicDeduction);
                // A copied row is calculated anew; the tax withheld in the source month is not this
                // month's.
                row->SetGXBZ(1);
                row->SetYKJSE({});
                // Must stay the last step, since the figures have to follow from the new month,
                // the new deduction and the emptied YKJSE.
                row->Calc("");
            }
            progress.Finish();

            // Taken after the removals and before the save: of 10 loaded rows with 3 refused, the
            // report says 7 copied and 3 failed.
            const int32_t left = rows->GetCount();
            std::string report = framework::ReportBanner(GetSDXMName() + " 复制往月信息") +
                                 rtl::Format("成功复制【%d】条，失败【%d】条", {left, removed});
            if (removed > 0 && !failures.empty()) {
                report += std::string(framework::ReportRule) + "\r\n" + "失败明细信息如下：" +
                          std::string(framework::ReportRule) + failures;
            }
            // With every row refused there is nothing to save. The report is still delivered, and
            // the 6 tells this case from an error.
            if (left == 0) {
                SetLastError(2, WriteReport(report));
                return 6;
            }
            if (SaveObjects(rows.Get(), InsertParams, &progress) == -1) return -1;
            // Set after the save so that the report's path is the last error the caller finds, not
            // something the save left there.
            SetLastError(2, WriteReport(report));
            if (saved) {
                for (int32_t i = 0; i < rows->GetCount(); ++i) {
                    auto row = rows->GetTaxItem(i);
                    // The save can go through without every row being written, so only rows tagged
                    // "1" are handed to the caller.
                    if (row->GetTagValue("SAVERESULT") == "1") saved->AddTaxItem(row);
                }
            }
            return 0;
        });
}

}  // namespace withholdcore
