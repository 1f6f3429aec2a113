// The platform pension manager's take-over of the checked policies into the month's income rows
// and the pension details, and the report of the month's details back to the platform.
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dbgate/IDBCommand.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/PluginOwned.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYYLBXMgrIntf.h"
#include "withholdcore/core/f_YKYJAccessors.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYYLBXMgrImpl.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"
#include "withholdcore/details/f_YKYJPlatformPolicies.h"
#include <nlohmann/json.hpp>

namespace withholdcore {

namespace {

// The month's details with their persons, as reported back.
constexpr const char* PensionReportSQL =
    "SELECT t1.NDBF, t1.YDBF, t1.SYYLZHBH, t1.BSJYM, t1.SBKCYF_Q, t1.SBKCYF_Z, t1.BQKCJE, t2.XM, "
    "t2.ZZLX, t2.ZZHM, t2.GJ FROM Ulv_YKYJ_SYYLBXMXB t1 JOIN NSRJCXXZB t2 ON t1.NSRID = t2.NSRID "
    "AND t2.KJYWRID = t1.KJYWRID WHERE t1.KJYWRID = ? AND t1.SDYF = ? ORDER BY t1.rowid";

// The shortest decimal text of an amount: "2400" for 2400.00, "200.5" for 200.50.
std::string AmountText(rtl::Currency amount) { return rtl::Format("%s", {amount}); }

// The first or the last day of a stored month "YYYYMM"; empty for a text that is no month.
std::string DayOfMonth(const std::string& yyyymm, bool first) {
    try {
        const auto days = details::MonthDays(yyyymm);
        return first ? days.first : days.second;
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

int32_t TUlv_YKYJ_ZBXSYYLBXManager::VerifyObjects(IUlv_YKYJ_ZBXSYYLBXItems* list,
                                                  IUlv_YKYJ_TaxItems* rows,
                                                  rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems>& passed,
                                                  std::string_view param) {
    return framework::RunGuarded(FErrorInfo.Get(), Qualified("VerifyObjects"), [&]() -> int32_t {
        if (!list) return -1;
        if (!passed) passed = NewZBXSYYLBXItems();
        passed->Clear();
        details::TDeductionsBefore before(rows, details::TOtherDeduction::Pension);
        std::string lines;
        const int32_t count = list->GetCount();
        for (int32_t i = 0; i < count; ++i) {
            auto policy = list->GetZBXSYYLBXItem(i);
            if (!policy) continue;
            before.Restore(policy->GetZZLX(), policy->GetZZHM());
            std::string fieldName, message;
            if (policy->Verify(rows, fieldName, param, message) == 0) passed->Add(policy);
            if (!message.empty())
                lines += details::TakeOverReportLine(policy->GetXM(), policy->GetZZLX(),
                                                     policy->GetZZHM(), message);
        }
        FErrorInfo->SetErrorMsg(details::TakeOverReport(lines, count, passed->GetCount()));
        return 0;
    });
}

int32_t TUlv_YKYJ_ZBXSYYLBXManager::ImportToSDXMMX(IUlv_YKYJ_TaxItems* rows,
                                                   IUlv_YKYJ_ZBXSYYLBXItems* passed,
                                                   std::string_view sdxm) {
    return framework::RunGuarded(FErrorInfo.Get(), Qualified("ImportToSDXMMX"), [&]() -> int32_t {
        auto manager = details::ItemManagerOf(sdxm);
        if (!manager) {
            framework::DebugLogError(rtl::Format("所得项目[%s]不存在", {sdxm}));
            return -1;
        }
        auto changed = manager->NewTaxItems();
        const int32_t policyCount = passed ? passed->GetCount() : 0;
        // What each policy asks, before any row gives it its share.
        std::vector<rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItem>> policies;
        std::vector<rtl::Currency> asked;
        for (int32_t i = 0; i < policyCount; ++i) {
            policies.push_back(passed->GetZBXSYYLBXItem(i));
            asked.push_back(policies.back()->GetBQKCJE());
        }
        const auto samePerson = [](auto& a, auto& b) {
            return a.GetZZLX() == b.GetZZLX() && a.GetZZHM() == b.GetZZHM();
        };
        const int32_t rowCount = rows ? rows->GetCount() : 0;
        std::set<std::string> done;
        for (int32_t r = 0; r < rowCount; ++r) {
            auto first = rows->GetTaxItem(r);
            if (!done.insert(first->GetZZLX() + "=" + first->GetZZHM()).second) continue;
            std::vector<size_t> own;
            rtl::Currency sum;
            for (size_t p = 0; p < policies.size(); ++p) {
                if (!samePerson(*policies[p], *first)) continue;
                own.push_back(p);
                sum += asked[p];
            }
            if (own.empty()) continue;
            // The person's deduction (what the policies ask, at most the monthly cap) is shared
            // among the person's rows in their order, each taking up to 6 % of its own income:
            // the rows add up to it, however many periods the month has.
            std::vector<rtl::Ref<IUlv_YKYJ_TaxItem>> personRows;
            std::vector<rtl::Currency> rowLimits;
            for (int32_t k = r; k < rowCount; ++k) {
                auto row = rows->GetTaxItem(k);
                if (!samePerson(*row, *first)) continue;
                personRows.push_back(row);
                rowLimits.push_back(details::PensionMonthLimit(row->GetSRE(), SyylbxMonthlyCap));
            }
            const auto rowShares = details::ShareCapped(rowLimits, std::min(sum, SyylbxMonthlyCap));
            rtl::Currency total;
            for (size_t k = 0; k < personRows.size(); ++k) {
                auto other = details::OtherDeductionsOf(*personRows[k]);
                if (!other) throw rtl::Exception("所得项目不含税延养老保险。");
                other->SetSYYLBX(rowShares[k]);
                personRows[k]->Calc("");
                total += other->GetSYYLBX();
                changed->AddTaxItem(personRows[k]);
            }
            // The policies share the same total in their order, so the details add up to the
            // rows' deductions.
            std::vector<rtl::Currency> ownAsked;
            for (size_t p : own) ownAsked.push_back(asked[p]);
            const auto shares = details::ShareCapped(ownAsked, total);
            for (size_t k = 0; k < own.size(); ++k) policies[own[k]]->SetBQKCJE(shares[k]);
        }
        return details::SaveChangedRows(*FErrorInfo, *manager, changed.Get());
    });
}

// A policy's details row of the month is the pension details table's row (the person's id and
// the policy row's stored fields) with the policy's platform id after it. It is found by person,
// account and check code and updated by person and account.
template <>
const details::TKeyedRowStatements& TPensionPolicyRecord::DetailStatements() {
    static rtl::TPluginOwned<const details::TKeyedRowStatements> statements;
    return statements.Get([] {
        return SYYLBXTable().KeyedRow({"KJYWRID", "NSRID", "SDYF", "SYYLZHBH", "BSJYM"},
                                      {"KJYWRID", "NSRID", "SDYF", "SYYLZHBH"}, {"LSID"});
    });
}

template <>
std::vector<dbgate::DBParam> TPensionPolicyRecord::DetailKeys(IUlv_YKYJ_ZBXSYYLBXItem& p,
                                                              int32_t agent,
                                                              const std::string& sdyf) {
    return {agent, p.GetNsrID(), sdyf, p.GetSYYLZHBH(), p.GetBSJYM()};
}

// The pension row of the policy's figures in the agent's month, without data source of its own
// (SJLY 0), stored as the details manager stores its rows.
template <>
std::vector<dbgate::DBParam> TPensionPolicyRecord::DetailValues(IUlv_YKYJ_ZBXSYYLBXItem& p,
                                                                int32_t agent,
                                                                const std::string& sdyf) {
    auto row = rtl::MakeRef<TUlv_YKYJ_SYYLBXItem>();
    row->SetKJYWRID(agent);
    row->SetSDYF(sdyf);
    row->SetSYYLZHBH(p.GetSYYLZHBH());
    row->SetSBKCYF_Q(p.GetSBKCYF());
    row->SetSBKCYF_Z(p.GetSBKCYF());
    row->SetBSJYM(p.GetBSJYM());
    row->SetNDBF(p.GetNDBF());
    row->SetYDBF(p.GetYDBF() + p.GetYDPJBF());
    row->SetBQKCJE(p.GetBQKCJE());
    row->SetSJLY(0);
    auto values = SYYLBXRowValues(p.GetNsrID(), *row);
    values.emplace_back(p.GetPushtotaxID());
    return values;
}

template <>
std::vector<dbgate::DBParam> TPensionPolicyRecord::DetailWhere(IUlv_YKYJ_ZBXSYYLBXItem& p,
                                                               int32_t agent,
                                                               const std::string& sdyf) {
    return {agent, p.GetNsrID(), sdyf, p.GetSYYLZHBH()};
}

int32_t TUlv_YKYJ_ZBXSYYLBXManager::ImportToSYYLMXB(IUlv_YKYJ_ZBXSYYLBXItems* passed) {
    return WriteDetails(passed);
}

int32_t TUlv_YKYJ_ZBXSYYLBXManager::UpLoadSYYLBXXX(rtl::TDateTime submitTime,
                                                   svclib::IProgressView* progress) {
    return framework::RunGuarded(FErrorInfo.Get(), Qualified("UpLoadSYYLBXXX"), [&]() -> int32_t {
        rtl::Ref<IUlv_YKYJ_ZBXZDDKManager> credentials;
        GetYKYJCategoryManager()->GetZBXZDDKManager(credentials);
        if (!credentials) throw rtl::Exception("创建身份凭证管理接口失败！");
        if (!RequireSFPZInfo(*credentials, CredentialPension, *FErrorInfo)) return -1;
        return ReportBack("UpLoadSYYLBXXX", submitTime, progress);
    });
}

int32_t TUlv_YKYJ_ZBXSYYLBXManager::GenerateData(rtl::TDateTime submitTime,
                                                 svclib::IProgressView* progress,
                                                 std::string& body) {
    return framework::RunGuarded(FErrorInfo.Get(), Qualified("GenerateData"), [&]() -> int32_t {
        const int32_t agent = details::CurrentAgent();
        const std::string sdyf = details::CurrentMonth();
        // The pension details manager's zero list goes back to storage first, as it stands.
        rtl::Ref<IUlv_YKYJ_SYYLBXManager> schedule;
        GetYKYJCategoryManager()->GetSYYLBXManager(schedule);
        if (!schedule) throw rtl::Exception("创建税延养老保险管理接口失败！");
        auto condition = schedule->NewQueryCondition();
        condition->SetKJYWRID(agent);
        condition->SetSDYF(sdyf);
        rtl::Ref<IUlv_YKYJ_SYYLBXSummaryItems> loaded;
        if (schedule->LoadObjects(condition.Get(), loaded, progress) != 0) {
            FErrorInfo->Assign(schedule->GetLastError().Get());
            return -1;
        }
        auto zero = schedule->GetZeroList();
        if (zero && zero->GetCount() > 0 &&
            schedule->SaveObjects(zero.Get(), "SAVETYPE=DELETE;", progress) != 0) {
            FErrorInfo->Assign(schedule->GetLastError().Get());
            return -1;
        }
        return ReportBody(
            body, submitTime, PensionReportSQL, "GenerateData",
            [](nlohmann::ordered_json& json) { json["tbrsf"] = "扣缴义务人"; },
            [](dbgate::IDBRecord& r, nlohmann::ordered_json& row) {
                const auto text = [&](const char* name) { return r.FieldByName(name)->AsString(); };
                const rtl::Currency ndbf = r.FieldByName("NDBF")->AsCurrency();
                const rtl::Currency ydbf = r.FieldByName("YDBF")->AsCurrency();
                // A negative premium is no deduction to report.
                if (ydbf < rtl::Currency()) return false;
                row["xm"] = text("XM");
                row["gj"] = text("GJ");
                row["zjlx"] = details::PlatformZZLX(text("ZZLX"));
                row["zjhm"] = text("ZZHM");
                row["syylzhbh"] = text("SYYLZHBH");
                row["bsjym"] = text("BSJYM");
                row["sbkcyfq"] = DayOfMonth(text("SBKCYF_Q"), true);
                row["sbkcyfz"] = DayOfMonth(text("SBKCYF_Z"), false);
                if (ndbf > rtl::Currency()) row["ndbf"] = AmountText(ndbf);
                row["ydbf"] = AmountText(ydbf);
                row["bqkcje"] = AmountText(r.FieldByName("BQKCJE")->AsCurrency());
                return true;
            });
    });
}

}  // namespace withholdcore
