// The take-over of the platform's health-insurance policies into the month's income rows and the
// health insurance details, and the report of the month's details back to the platform.
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "dbgate/IDBCommand.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/PluginOwned.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYJKBXIntf.h"
#include "withholdcore/core/f_YKYJAccessors.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYJKBXMgrImpl.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"
#include "withholdcore/details/f_YKYJPlatformPolicies.h"
#include <nlohmann/json.hpp>

namespace withholdcore {

namespace {

// The month's details with their persons, as reported back.
constexpr const char* HealthReportSQL =
    "SELECT t1.NDBF, t1.YDBF, t1.BDSXRQ, t1.SYSBM, t1.BQKCJE, t2.XM, t2.ZZLX, t2.ZZHM, t2.GJ "
    "FROM Ulv_YKYJ_SYJKBXMXB t1 JOIN NSRJCXXZB t2 ON t1.NSRID = t2.NSRID AND t2.KJYWRID = "
    "t1.KJYWRID WHERE t1.KJYWRID = ? AND t1.SDYF = ? ORDER BY t1.rowid";

std::string PersonKey(std::string_view zzlx, std::string_view zzhm) {
    return std::string(zzlx) + "=" + std::string(zzhm);
}

// The rows of each person (by certificate type and number), in their order.
std::map<std::string, std::vector<rtl::Ref<IUlv_YKYJ_TaxItem>>> RowsByPerson(
    IUlv_YKYJ_TaxItems* rows) {
    std::map<std::string, std::vector<rtl::Ref<IUlv_YKYJ_TaxItem>>> byPerson;
    const int32_t count = rows ? rows->GetCount() : 0;
    for (int32_t i = 0; i < count; ++i)
        if (auto row = rows->GetTaxItem(i))
            byPerson[PersonKey(row->GetZZLX(), row->GetZZHM())].push_back(row);
    return byPerson;
}

// "yyyy-mm-dd" of a date text, empty for a text that is no date.
std::string DayText(std::string_view text) {
    const auto date = rtl::TryParseDateTime(text);
    return date ? rtl::FormatDateTime("yyyy-mm-dd", *date) : std::string();
}

// The date of a date text, 0 (no date, stored empty) for a text that is no date.
rtl::TDateTime DateOf(std::string_view text) { return rtl::TryParseDateTime(text).value_or(0.0); }

}  // namespace

int32_t TUlv_YKYJ_ZBXSYJKBXManager::VerifyObjects(IUlv_YKYJ_ZBXSYJKBXItems* list,
                                                  IUlv_YKYJ_TaxItems* rows, std::string& param,
                                                  rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems>& accepted) {
    return framework::RunGuarded(FErrorInfo.Get(), Qualified("VerifyObject"), [&]() -> int32_t {
        if (!accepted) accepted = NewZBXSYJKBXItems();
        accepted->Clear();
        // Every policy is checked against the amounts the rows had before this take-over, so a
        // person's second policy is not refused because of the first; the accepted ones add up.
        const auto byPerson = RowsByPerson(rows);
        details::TDeductionsBefore before(rows, details::TOtherDeduction::Health);
        std::map<IUlv_YKYJ_TaxItem*, rtl::Currency> taken;
        std::string lines;
        const int32_t count = list ? list->GetCount() : 0;
        for (int32_t i = 0; i < count; ++i) {
            auto policy = list->GetZBXSYJKBXItem(i);
            if (!policy) continue;
            const auto own = byPerson.find(PersonKey(policy->GetZZLX(), policy->GetZZHM()));
            before.Restore(policy->GetZZLX(), policy->GetZZHM());
            std::string field, message;
            bool passed = policy->Verify(rows, field, param, message) == 0;
            // The row must also take the sum with the person's policies accepted before: what
            // it refuses refuses this policy.
            if (passed && own != byPerson.end())
                for (const auto& row : own->second) {
                    const auto sum = taken.find(row.Get());
                    auto other = details::OtherDeductionsOf(*row);
                    if (sum == taken.end() || !other) continue;
                    other->SetSYJKBX(sum->second + policy->GetBQKCJE());
                    if (!details::RowAccepts(*row, "", message)) {
                        passed = false;
                        break;
                    }
                }
            if (passed) {
                accepted->AddZBXSYJKBXItem(policy);
                if (own != byPerson.end())
                    for (const auto& row : own->second) taken[row.Get()] += policy->GetBQKCJE();
            } else {
                lines += details::TakeOverReportLine(policy->GetXM(), policy->GetZZLX(),
                                                     policy->GetZZHM(), message);
            }
        }
        // The rows of the accepted policies' persons end with their sum, checked as stored.
        for (const auto& [key, own] : byPerson)
            for (const auto& row : own) {
                const auto sum = taken.find(row.Get());
                auto other = details::OtherDeductionsOf(*row);
                if (sum == taken.end() || !other) continue;
                other->SetSYJKBX(sum->second);
                std::string ignored;
                details::RowAccepts(*row, "", ignored);
            }
        FErrorInfo->SetErrorMsg(details::TakeOverReport(lines, count, accepted->GetCount()));
        return 0;
    });
}

int32_t TUlv_YKYJ_ZBXSYJKBXManager::ImportToSDXMMX(IUlv_YKYJ_TaxItems* rows,
                                                   IUlv_YKYJ_ZBXSYJKBXItems* accepted,
                                                   svclib::IProgressView*, std::string_view sdxm) {
    return framework::RunGuarded(FErrorInfo.Get(), Qualified("ImportToSDXMMX"), [&]() -> int32_t {
        auto manager = details::ItemManagerOf(sdxm);
        if (!manager) {
            framework::DebugLogError(rtl::Format("所得项目[%s]不存在", {std::string(sdxm)}));
            return -1;
        }
        auto changed = manager->NewTaxItems();
        const auto byPerson = RowsByPerson(rows);
        // A person's row carries the sum of the person's accepted policies.
        std::map<IUlv_YKYJ_TaxItem*, rtl::Currency> sums;
        const int32_t count = accepted ? accepted->GetCount() : 0;
        for (int32_t i = 0; i < count; ++i) {
            auto policy = accepted->GetZBXSYJKBXItem(i);
            const auto own = byPerson.find(PersonKey(policy->GetZZLX(), policy->GetZZHM()));
            if (own == byPerson.end()) continue;
            for (const auto& row : own->second) {
                // A policy downloaded before its person was added takes the row's person.
                if (policy->GetNsrID().empty()) policy->SetNsrID(row->GetNSRID());
                if (!sums.count(row.Get())) changed->AddTaxItem(row);
                sums[row.Get()] += policy->GetBQKCJE();
            }
        }
        for (int32_t i = 0; i < changed->GetCount(); ++i) {
            auto row = changed->GetTaxItem(i);
            auto other = details::OtherDeductionsOf(*row);
            if (!other) continue;
            other->SetSYJKBX(sums[row.Get()]);
            row->Calc("");
            row->SetGXBZ(1);
        }
        return details::SaveChangedRows(*FErrorInfo, *manager, changed.Get());
    });
}

// A policy's details row of the month is the health details table's row; it is found and updated
// by person and code.
template <>
const details::TKeyedRowStatements& THealthPolicyRecord::DetailStatements() {
    static rtl::TPluginOwned<const details::TKeyedRowStatements> statements;
    return statements.Get([] {
        return SYJKBXTable().KeyedRow({"KJYWRID", "NSRID", "SDYF", "SYSBM"},
                                      {"KJYWRID", "NSRID", "SDYF", "SYSBM"});
    });
}

template <>
std::vector<dbgate::DBParam> THealthPolicyRecord::DetailKeys(IUlv_YKYJ_ZBXSYJKBXItem& policy,
                                                             int32_t agent,
                                                             const std::string& sdyf) {
    return {agent, policy.GetNsrID(), sdyf, policy.GetSYSBM()};
}

// The update finds the row as the exists statement does.
template <>
std::vector<dbgate::DBParam> THealthPolicyRecord::DetailWhere(IUlv_YKYJ_ZBXSYJKBXItem& policy,
                                                              int32_t agent,
                                                              const std::string& sdyf) {
    return DetailKeys(policy, agent, sdyf);
}

// The health row of the policy over the whole month, without remark or data source of its own
// (SJLY 0), stored as the details manager stores its rows.
template <>
std::vector<dbgate::DBParam> THealthPolicyRecord::DetailValues(IUlv_YKYJ_ZBXSYJKBXItem& p,
                                                               int32_t agent,
                                                               const std::string& sdyf) {
    const auto [first, last] = details::MonthDays(sdyf);
    auto row = rtl::MakeRef<TUlv_YKYJ_SYJKBXItem>();
    row->SetKJYWRID(agent);
    row->SetSYSBM(p.GetSYSBM());
    row->SetSDYF(sdyf);
    row->SetQSRQ(DateOf(first));
    row->SetZZRQ(DateOf(last));
    row->SetBZ(std::string());
    row->SetNDBF(p.GetNDBF());
    row->SetYDBF(p.GetYDBF());
    row->SetBQKCJE(p.GetBQKCJE());
    row->SetBDSXRQ(DateOf(p.GetBDSXRQ()));
    row->SetSJLY(0);
    row->SetLSID(p.GetPushtotaxID());
    return SYJKBXRowValues(p.GetNsrID(), *row);
}

int32_t TUlv_YKYJ_ZBXSYJKBXManager::ImportToSYJKMXB(IUlv_YKYJ_ZBXSYJKBXItems* accepted,
                                                    std::string_view, svclib::IProgressView*) {
    return WriteDetails(accepted);
}

int32_t TUlv_YKYJ_ZBXSYJKBXManager::GenerateData(std::string& request, rtl::TDateTime submitTime,
                                                 svclib::IProgressView* progress) {
    return framework::RunGuarded(FErrorInfo.Get(), Qualified("GenerateData"), [&]() -> int32_t {
        request.clear();
        rtl::Ref<IUlv_YKYJ_SYJKBXManager> detailsManager;
        GetYKYJCategoryManager()->GetSYJKBXManager(detailsManager);
        if (!detailsManager) throw rtl::Exception("创建商业健康保险管理接口失败！");
        if (detailsManager->LoadObjects(progress) != 0) {
            FErrorInfo->Assign(detailsManager->GetLastError().Get());
            return -1;
        }
        auto zeroList = detailsManager->GetZeroList();
        if (zeroList && zeroList->GetCount() > 0 &&
            detailsManager->SaveObjects(zeroList.Get(), 0, progress) != 0) {
            FErrorInfo->Assign(detailsManager->GetLastError().Get());
            return -1;
        }
        return ReportBody(
            request, submitTime, HealthReportSQL, "UpLoadSYJKBXXX", [](nlohmann::ordered_json&) {},
            [](dbgate::IDBRecord& r, nlohmann::ordered_json& row) {
                const rtl::Currency ndbf = r.FieldByName("NDBF")->AsCurrency();
                const rtl::Currency ydbf = r.FieldByName("YDBF")->AsCurrency();
                if (ydbf < rtl::Currency()) return false;
                row["xm"] = r.FieldByName("XM")->AsString();
                row["gj"] = r.FieldByName("GJ")->AsString();
                row["zjlx"] = details::PlatformZZLX(r.FieldByName("ZZLX")->AsString());
                row["zjhm"] = r.FieldByName("ZZHM")->AsString();
                row["ssyhm"] = r.FieldByName("SYSBM")->AsString();
                row["bdsxrq"] = DayText(r.FieldByName("BDSXRQ")->AsString());
                if (ndbf > rtl::Currency()) row["ndbf"] = details::ShortestAmountText(ndbf);
                row["ydbf"] = details::ShortestAmountText(ydbf);
                row["bqkcje"] = details::ShortestAmountText(r.FieldByName("BQKCJE")->AsCurrency());
                return true;
            });
    });
}

}  // namespace withholdcore
