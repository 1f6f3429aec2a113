/*
 * Carries insurance policy amounts into the current month's income rows and saves them. An
 * income-item code picks the wage or labour manager, whose rows of the month are loaded,
 * recalculated and checked one at a time, with refusals collected as report text.
 * TDeductionsBefore has to be built before any amount is written, because it can only put back
 * what it read then. SaveChangedRows gives 0 or -1, the form of result InOneTransaction expects of
 * a step, so a row that was not written can undo the whole group.
 */
#include "withholdcore/details/f_YKYJPlatformTakeOver.h"

#include <set>

#include "codedict/api/f_CodeDictIntf.h"
#include "dbgate/IDBCommand.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/TransactionScope.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "withholdcore/core/f_YKYJAccessors.h"
#include "withholdcore/core/f_YKYJExcelEntries.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"
#include "withholdcore/details/f_YKYJPlatformPolicies.h"

namespace withholdcore::details {

namespace {

rtl::Ref<codedict::ISDXMCodeDict> SDXMDict() {
    auto dicts = framework::GetCodeDictService();
    auto dict = dicts ? dicts->GetSDXMCodeDict() : nullptr;
    if (!dict) throw rtl::Exception("创建编码字典访问接口失败！");
    return dict;
}

rtl::Ref<IUlv_YKYJ_CategoryManager> Category() {
    auto category = GetYKYJCategoryManager();
    if (!category) throw rtl::Exception("创建扣缴所得管理接口失败！");
    return category;
}

}  // namespace

std::string WageItemCode() {
    const std::string code = SDXMDict()->GetZCGZXJCode();
    // Only an empty code is replaced by the default; a missing dictionary has already thrown in
    // SDXMDict.
    return code.empty() ? "0101" : code;
}

std::string LabourItemCode() {
    const std::string code = SDXMDict()->GetLWBCCode();
    return code.empty() ? "0400" : code;
}

// The item's own code comes first and has a default, so the list is never empty. Kinds for which
// the dictionary gives an empty code are left out, which keeps an empty string from counting as a
// labour code.
std::vector<std::string> LabourItemCodes() {
    auto dict = SDXMDict();
    std::vector<std::string> codes{LabourItemCode()};
    for (std::string code : {dict->GetYBLWBCCode(), dict->GetBXYXYLWBCCode(),
                             dict->GetZQJJRLWBCCode(), dict->GetQTLWBCCode()})
        if (!code.empty()) codes.push_back(std::move(code));
    return codes;
}

rtl::Ref<IUlv_YKYJ_TaxItemManager> ItemManagerOf(std::string_view sdxm) {
    // Answered before the dictionary is asked, so an empty code gives nil even where the lookups
    // below would throw.
    if (sdxm.empty()) return {};
    // The view's automatic deduction names the wage group ("0100") and the general labour kind
    // ("0401"); the rows of either are the item manager's.
    const std::string group = SDXMDict()->GetGZXJCode();
    if (sdxm == WageItemCode() || sdxm == (group.empty() ? "0100" : group))
        return YKYJItemManager(*Category(), TYKYJItemKind::GZXJ);
    for (const std::string& code : LabourItemCodes())
        if (sdxm == code) return YKYJItemManager(*Category(), TYKYJItemKind::LWBC);
    return {};
}

std::string ItemNameOf(std::string_view sdxm) { return SDXMDict()->GetNameByCode(sdxm); }

void LoadPersonRows(IUlv_YKYJ_TaxItemManager& manager, rtl::Ref<IUlv_YKYJ_TaxItems>& rows,
                    bool firstPerPerson) {
    if (!rows) rows = manager.NewTaxItems();
    // A list passed in again loses its earlier rows, so repeated loads do not pile up.
    rows->Clear();
    const std::string sdyf = CurrentMonth();
    auto condition = manager.NewQueryCondition();
    // Both ends of the range get the same month, which limits the load to that single month.
    condition->SetSDYF_Q(sdyf);
    condition->SetSDYF_Z(sdyf);
    rtl::Ref<IUlv_YKYJ_TaxItems> loaded;
    manager.LoadObjects(loaded, true, true, condition.Get(), nullptr, nullptr);
    std::set<std::string> seen;
    const int32_t count = loaded ? loaded->GetCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        auto row = loaded->GetTaxItem(i);
        if (!row) continue;
        // insert().second is true only for a key not met before. With firstPerPerson, loaded rows
        // of persons A, B, A give A and B; without it the test stops at its first half and all
        // three are kept.
        if (!firstPerPerson || seen.insert(row->GetZZLX() + "=" + row->GetZZHM()).second)
            rows->AddTaxItem(row);
    }
}

rtl::Ref<IUlv_YKYJ_BQQTKC> OtherDeductionsOf(IUlv_YKYJ_TaxItem& row) {
    if (auto wage = rtl::Query<IUlv_YKYJ_TaxItemGZXJ>(&row)) return wage->GetBQQTKC();
    if (auto labour = rtl::Query<IUlv_YKYJ_TaxItemLWBC>(&row)) return labour->GetBQQTKC();
    return {};
}

std::string RowErrorsText(IUlv_YKYJ_TaxItem& row) {
    std::string text;
    for (const TErrorEntry& entry : ReadErrorEntries(row.GetErrorMsg()))
        text += "\r\n" + entry.Message + "\r\n";
    return text;
}

// Calc runs before Verify so that the check sees figures that match the amounts just written. A
// refused row keeps its new amounts; putting them back is left to TDeductionsBefore::Restore. Text
// is appended to message, so errors of several rows can gather in one string.
bool RowAccepts(IUlv_YKYJ_TaxItem& row, std::string_view rowId, std::string& message) {
    row.Calc("");
    row.Verify(rowId);
    if (!row.HasError()) return true;
    message += RowErrorsText(row);
    return false;
}

TDeductionsBefore::TDeductionsBefore(IUlv_YKYJ_TaxItems* rows, TOtherDeduction kind) : FKind(kind) {
    const int32_t count = rows ? rows->GetCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        auto row = rows->GetTaxItem(i);
        auto other = row ? OtherDeductionsOf(*row) : rtl::Ref<IUlv_YKYJ_BQQTKC>();
        if (!other) continue;
        const rtl::Currency amount =
            kind == TOtherDeduction::Health ? other->GetSYJKBX() : other->GetSYYLBX();
        // The deduction object is kept beside its amount, so Restore can write to it without
        // searching the rows again. A person may have several rows, hence a list under each key.
        FByPerson[row->GetZZLX() + "=" + row->GetZZHM()].push_back({other, amount});
    }
}

// The saved amounts are not used up, so this can be called before each policy of a person. If a
// row held 100 and the first policy made it 300, the call sets it to 100 again before the second
// is checked. An unknown person changes nothing, and the row's totals are not recalculated here.
void TDeductionsBefore::Restore(std::string_view zzlx, std::string_view zzhm) {
    const auto own = FByPerson.find(std::string(zzlx) + "=" + std::string(zzhm));
    if (own == FByPerson.end()) return;
    for (const TSaved& saved : own->second) {
        if (FKind == TOtherDeduction::Health)
            saved.Other->SetSYJKBX(saved.Amount);
        else
            saved.Other->SetSYYLBX(saved.Amount);
    }
}

std::string TakeOverReportLine(std::string_view xm, std::string_view zzlx, std::string_view zzhm,
                               std::string_view message) {
    auto dicts = framework::GetCodeDictService();
    // Without the dictionary the type name is left empty rather than throwing, so a refusal can
    // still be reported.
    auto dict = dicts ? dicts->GetZZLXCodeDict() : nullptr;
    return rtl::Format("姓名[%s] 证照类型[%s] 证照号码[%s] ",
                       {std::string(xm), dict ? dict->GetNameByCode(zzlx) : std::string(),
                        std::string(zzhm)}) +
           std::string(message) + "\r\n\r\n";
}

// Failures are derived, not counted: total 5 with 3 accepted reports 2 failed. Both counts must
// therefore be in the same unit.
std::string TakeOverReport(std::string_view lines, int32_t total, int32_t accepted) {
    return "自动扣除结果信息\r\n" + std::string(framework::ReportRule) + "\r\n\r\n" +
           std::string(lines) +
           rtl::Format("本次需自动扣除%d人，其中成功%d人，失败%d人。",
                       {total, accepted, total - accepted});
}

int32_t SaveChangedRows(framework::IErrorInfo& error, IUlv_YKYJ_TaxItemManager& manager,
                        IUlv_YKYJ_TaxItems* changed) {
    if (!changed || changed->GetCount() == 0) return 0;
    // The mark is reset before saving, so a "1" left from an earlier save cannot pass for success
    // in the check below.
    for (int32_t i = 0; i < changed->GetCount(); ++i)
        changed->GetTaxItem(i)->SetTagValue("SAVERESULT", "0");
    if (manager.SaveObjects(changed, "SAVETYPE=UPDATE;", nullptr) != 0) {
        error.Assign(manager.GetLastError().Get());
        return -1;
    }
    // The batch save answers 0 with a report of the rows it could not write: the details of
    // such a row must not be stored either.
    for (int32_t i = 0; i < changed->GetCount(); ++i) {
        if (changed->GetTaxItem(i)->GetTagValue("SAVERESULT") == "1") continue;
        error.Assign(manager.GetLastError().Get());
        return -1;
    }
    return 0;
}

int32_t InOneTransaction(const std::vector<std::function<int32_t()>>& steps) {
    auto db = framework::GlobalVarsMainDB(NoMainDBText);
    dbgate::TTransactionScope transaction(*db);
    if (!transaction.Started()) throw rtl::Exception(transaction.Error());
    // The first non-zero result returns without reaching Commit, so the scope rolls back as it is
    // destroyed, and later steps do not run. An exception from a step leaves the same way.
    for (const auto& step : steps)
        if (const int32_t result = step(); result != 0) return result;
    if (!transaction.Commit()) throw rtl::Exception(transaction.Error());
    return 0;
}

bool SyncPolicyPersons(framework::IErrorInfo& error, std::string_view className,
                       std::string_view table) {
    // The table name is joined into the SQL text, since a name cannot be bound as a parameter;
    // only these two exact names get through.
    if (table != "Ulv_YKYJ_SYJKBXMXB_ZBX" && table != "Ulv_YKYJ_SYYLBXMXB_ZBX")
        throw rtl::Exception(rtl::Format("保单表[%s]不正确。", {std::string(table)}));
    // The person of the same company only; a policy without one keeps an empty NSRID.
    const std::string sql =
        "UPDATE " + std::string(table) +
        " SET NSRID = COALESCE((SELECT B.NSRID FROM NSRJCXXZB B WHERE B.KJYWRID = " +
        std::string(table) + ".KJYWRID AND B.ZZLX = " + std::string(table) +
        ".ZZLX AND B.ZZHM = " + std::string(table) +
        ".ZZHM LIMIT 1), '') WHERE KJYWRID = ? AND (NSRID IS NULL OR NSRID = '')";
    // Policies that already have an NSRID are not touched. Those left with '' match the WHERE
    // clause again, so a later run finds a person who was added in the meantime.
    auto command = framework::GlobalVarsMainDB(NoMainDBText)->NewCommand();
    command->SetSQL(sql);
    command->SetParam(0, CurrentAgent());
    if (!command->Execute()) {
        error.SetError(1, PlatformDBFailedText);
        LogStatementFailure(className, "SyncInfoFormNSRJCXXB", " SQL ERROR:", sql,
                            command->GetLastError());
        return false;
    }
    return true;
}

}  // namespace withholdcore::details
