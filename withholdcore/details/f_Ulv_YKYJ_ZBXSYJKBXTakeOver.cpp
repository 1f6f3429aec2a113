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
#include "withholdcore/api/f_Ulv_YKYJ_SYJKBXIntf.h"
#include "withholdcore/core/f_YKYJAccessors.h"
#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYJKBXMgrImpl.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"
#include "withholdcore/details/f_YKYJPlatformPolicies.h"
#include <nlohmann/json.hpp>

namespace withholdcore {

namespace {

constexpr const char* ManagerName = ZBXSYJKBXManagerName;
constexpr auto Qualified = ZBXSYJKBXQualified;
using details::PlatformDBFailedText;
using details::PlatformSQLErrorCode;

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

}  // namespace

int32_t TUlv_YKYJ_ZBXSYJKBXManager::ImportToDUDI(IUlv_YKYJ_ZBXSYJKBXItems* list,
                                                 std::string_view sdxm,
                                                 svclib::IProgressView* progress) {
    if (!list) return -1;
    auto view = details::ProgressOrDefault(progress);
    view->Start("正在进行自动抵扣，请稍等", 100, "进度");
    const int32_t result =
        framework::RunGuarded(FErrorInfo.Get(), Qualified("ImportToDUDI"), [&]() -> int32_t {
            if (!SyncInfoFormNSRJCXXB()) return -1;
            std::string param;
            framework::GetBaseFuncs()->SetParamValue(param, "SDXM", sdxm);
            rtl::Ref<IUlv_YKYJ_TaxItems> rows;
            if (LoadTaxItems(rows, sdxm, nullptr) != 0) return -1;
            rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems> accepted;
            if (VerifyObjects(list, rows.Get(), param, accepted) != 0) return -1;
            // The rows and the details together, or neither.
            return details::InOneTransaction(
                {[&] { return ImportToSDXMMX(rows.Get(), accepted.Get(), nullptr, sdxm); },
                 [&] { return ImportToSYJKMXB(accepted.Get(), sdxm, nullptr); }});
        });
    view->Finish();
    return result;
}

bool TUlv_YKYJ_ZBXSYJKBXManager::SyncInfoFormNSRJCXXB() {
    return framework::RunGuardedBool(FErrorInfo.Get(), Qualified("SyncInfoFormNSRJCXXB"), [&] {
        return details::SyncPolicyPersons(*FErrorInfo, ManagerName, ZBXSYJKBXTableName);
    });
}

int32_t TUlv_YKYJ_ZBXSYJKBXManager::LoadTaxItems(rtl::Ref<IUlv_YKYJ_TaxItems>& rows,
                                                 std::string_view sdxm, svclib::IProgressView*) {
    return framework::RunGuarded(FErrorInfo.Get(), Qualified("LoadTaxItems"), [&]() -> int32_t {
        auto manager = details::ItemManagerOf(sdxm);
        if (!manager) return -1;
        details::LoadPersonRows(*manager, rows, /*firstPerPerson=*/true);
        return 0;
    });
}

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

int32_t TUlv_YKYJ_ZBXSYJKBXManager::ImportToSYJKMXB(IUlv_YKYJ_ZBXSYJKBXItems* accepted,
                                                    std::string_view, svclib::IProgressView*) {
    return framework::RunGuarded(FErrorInfo.Get(), Qualified("ImportToSYJKMXB"), [&]() -> int32_t {
        static const std::string existSQL =
            "SELECT 1 FROM Ulv_YKYJ_SYJKBXMXB WHERE KJYWRID = ? AND NSRID = ? AND SDYF = ? AND "
            "SYSBM = ?";
        static const std::string insertSQL =
            "INSERT INTO Ulv_YKYJ_SYJKBXMXB (KJYWRID, SYSBM, SDYF, NSRID, QSRQ, ZZRQ, BZ, NDBF, "
            "YDBF, BQKCJE, BDSXRQ, SJLY, LSID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
        static const std::string updateSQL =
            "UPDATE Ulv_YKYJ_SYJKBXMXB SET KJYWRID = ?, SYSBM = ?, SDYF = ?, NSRID = ?, QSRQ = ?, "
            "ZZRQ = ?, BZ = ?, NDBF = ?, YDBF = ?, BQKCJE = ?, BDSXRQ = ?, SJLY = ?, LSID = ? "
            "WHERE KJYWRID = ? AND NSRID = ? AND SDYF = ? AND SYSBM = ?";
        const int32_t agent = details::CurrentAgent();
        const std::string sdyf = details::CurrentMonth();
        const auto [first, last] = details::MonthDays(sdyf);
        auto db = framework::GlobalVarsMainDB(details::NoMainDBText);
        const auto failed = [&](const std::string& sql, std::string_view reason) {
            FErrorInfo->SetError(PlatformSQLErrorCode, PlatformDBFailedText);
            details::LogStatementFailure(ManagerName, "ImportToSYJKMXB", " SQL ERROR:", sql,
                                         reason);
            return -1;
        };
        const int32_t count = accepted ? accepted->GetCount() : 0;
        for (int32_t i = 0; i < count; ++i) {
            auto p = accepted->GetZBXSYJKBXItem(i);
            const std::vector<dbgate::DBParam> keys{agent, p->GetNsrID(), sdyf, p->GetSYSBM()};
            auto query = db->NewQuery();
            query->SetSQL(existSQL);
            for (size_t k = 0; k < keys.size(); ++k)
                query->SetParam(static_cast<int32_t>(k), keys[k]);
            if (!query->Open()) return failed(existSQL, query->GetLastError());
            const bool exists = !query->Eof();
            query->Close();
            std::vector<dbgate::DBParam> values{agent,
                                                p->GetSYSBM(),
                                                sdyf,
                                                p->GetNsrID(),
                                                first,
                                                last,
                                                std::string(),
                                                p->GetNDBF().Round(2),
                                                p->GetYDBF().Round(2),
                                                p->GetBQKCJE().Round(2),
                                                DayText(p->GetBDSXRQ()),
                                                0,
                                                p->GetPushtotaxID()};
            if (exists) values.insert(values.end(), keys.begin(), keys.end());
            const std::string& sql = exists ? updateSQL : insertSQL;
            auto command = db->NewCommand();
            command->SetSQL(sql);
            for (size_t k = 0; k < values.size(); ++k)
                command->SetParam(static_cast<int32_t>(k), values[k]);
            if (!command->Execute()) return failed(sql, command->GetLastError());
        }
        return 0;
    });
}

int32_t TUlv_YKYJ_ZBXSYJKBXManager::UpLoadSYJKBXXX(rtl::TDateTime submitTime,
                                                   svclib::IProgressView* progress) {
    return framework::RunGuarded(FErrorInfo.Get(), Qualified("UpLoadSYJKBXXX"), [&]() -> int32_t {
        std::string request;
        const int32_t generated = GenerateData(request, submitTime, progress);
        if (generated != 0) return generated == 1 ? 0 : -1;
        rtl::Ref<IUlv_YKYJ_ZBXSFPZInfo> credential;
        std::string answer;
        if (details::PostToPlatform(*FErrorInfo, "J025", CredentialHealth, request, answer,
                                    &credential) != 0) {
            framework::DebugLogError("[" + Qualified("UpLoadSYJKBXXX") + "] 上传抵扣信息失败。");
            return -1;
        }
        if (details::MarkCredentialUsed(*FErrorInfo, *credential, rtl::Now()) != 0) {
            framework::DebugLogError("[" + Qualified("UpLoadSYJKBXXX") +
                                     "] 更新身份凭证信息失败。");
            return -1;
        }
        return 0;
    });
}

int32_t TUlv_YKYJ_ZBXSYJKBXManager::GenerateData(std::string& request, rtl::TDateTime submitTime,
                                                 svclib::IProgressView* progress) {
    return framework::RunGuarded(FErrorInfo.Get(), "GenerateData", [&]() -> int32_t {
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
        static const std::string sql =
            "SELECT t1.NDBF, t1.YDBF, t1.BDSXRQ, t1.SYSBM, t1.BQKCJE, t2.XM, t2.ZZLX, t2.ZZHM, "
            "t2.GJ FROM Ulv_YKYJ_SYJKBXMXB t1 JOIN NSRJCXXZB t2 ON t1.NSRID = t2.NSRID AND "
            "t2.KJYWRID = t1.KJYWRID WHERE t1.KJYWRID = ? AND t1.SDYF = ? ORDER BY t1.rowid";
        const std::string sdyf = details::CurrentMonth();
        auto query = framework::GlobalVarsMainDB(details::NoMainDBText)->NewQuery();
        query->SetSQL(sql);
        query->SetParam(0, details::CurrentAgent());
        query->SetParam(1, sdyf);
        if (!query->Open()) {
            FErrorInfo->SetError(PlatformSQLErrorCode, PlatformDBFailedText);
            details::LogStatementFailure(ManagerName, "UpLoadSYJKBXXX", " SQL ERROR:", sql,
                                         query->GetLastError());
            return -1;
        }
        if (query->Eof()) return 1;
        const auto [first, last] = details::MonthDays(sdyf);
        nlohmann::ordered_json body;
        body["pzzldm"] = "BDA0610135";
        body["skssqq"] = first;
        body["skssqz"] = last;
        body["fbscsj"] = rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", submitTime);
        body["mxsjx"] = nlohmann::ordered_json::array();
        for (; !query->Eof(); query->Next()) {
            auto r = query->GetRecord();
            const rtl::Currency ndbf = r->FieldByName("NDBF")->AsCurrency();
            const rtl::Currency ydbf = r->FieldByName("YDBF")->AsCurrency();
            if (ydbf < rtl::Currency()) continue;
            nlohmann::ordered_json row;
            row["xm"] = r->FieldByName("XM")->AsString();
            row["gj"] = r->FieldByName("GJ")->AsString();
            row["zjlx"] = details::PlatformZZLX(r->FieldByName("ZZLX")->AsString());
            row["zjhm"] = r->FieldByName("ZZHM")->AsString();
            row["ssyhm"] = r->FieldByName("SYSBM")->AsString();
            row["bdsxrq"] = DayText(r->FieldByName("BDSXRQ")->AsString());
            if (ndbf > rtl::Currency()) row["ndbf"] = details::ShortestAmountText(ndbf);
            row["ydbf"] = details::ShortestAmountText(ydbf);
            row["bqkcje"] = details::ShortestAmountText(r->FieldByName("BQKCJE")->AsCurrency());
            body["mxsjx"].push_back(std::move(row));
        }
        request = body.dump();
        return 0;
    });
}

}  // namespace withholdcore
