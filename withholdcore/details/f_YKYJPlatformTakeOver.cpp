#include "withholdcore/details/f_YKYJPlatformTakeOver.h"

#include <map>

#include "dbgate/IDBCommand.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/TransactionScope.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"

namespace withholdcore::details {

namespace {

constexpr const char* ClassName = "TUlv_YKYJ_ZBXTakeOver";
constexpr const char* DBFailedText = "执行数据库操作失败，请联系服务商。";

// "YYYYMM" of a platform month text such as "2019-03" or "201903"; empty otherwise.
std::string MonthText(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    return digits.size() >= 6 ? digits.substr(0, 6) : std::string();
}

}  // namespace

int32_t TakeOverPolicies(framework::IErrorInfo& error, TPolicyKind kind,
                         const std::vector<TPlatformPolicy>& policies,
                         IUlv_YKYJ_TaxItemManager& manager, std::string_view itemName,
                         int32_t agent, std::string_view sdyf, std::string& report) {
    return framework::RunGuarded(&error, std::string(ClassName) + ".ImportToDUDI", [&] {
        report.clear();
        if (sdyf.size() != 6) throw rtl::Exception("所得月份不合法。");
        const bool health = kind == TPolicyKind::Health;
        const char* insurance = health ? "商业健康保险" : "税延养老保险";
        auto condition = manager.NewQueryCondition();
        condition->SetSDYF_Q(sdyf);
        condition->SetSDYF_Z(sdyf);
        rtl::Ref<IUlv_YKYJ_TaxItems> rows;
        if (manager.LoadObjects(rows, true, true, condition.Get(), nullptr, nullptr) != 0) {
            error.Assign(manager.GetLastError().Get());
            return -1;
        }
        // The person's policies in their order, persons in the order of their first policy.
        std::vector<std::string> persons;
        std::map<std::string, std::vector<TPlatformPolicy>> byPerson;
        std::string refused;
        int32_t accepted = 0;
        const auto refuse = [&](const TPlatformPolicy& p, const std::string& why) {
            refused += rtl::Format("姓名[%s] 证照号码[%s] ", {p.XM, p.ZZHM}) + why + "\r\n\r\n";
        };
        for (const TPlatformPolicy& p : policies) {
            if (p.NSRID.empty()) {
                refuse(p, "人员信息中不存在该人员，无法自动扣除。");
                continue;
            }
            if (!byPerson.count(p.NSRID)) persons.push_back(p.NSRID);
            byPerson[p.NSRID].push_back(p);
        }
        auto changed = manager.NewTaxItems();
        std::vector<TPlatformPolicy> taken;
        for (const std::string& nsrid : persons) {
            std::vector<TPlatformPolicy>& own = byPerson[nsrid];
            const int32_t index = rows ? rows->IndexOfNSRID(nsrid) : -1;
            auto row = index < 0 ? rtl::Ref<IUlv_YKYJ_TaxItem>() : rows->GetTaxItem(index);
            auto other = row ? OtherDeductionsOf(*row) : rtl::Ref<IUlv_YKYJ_BQQTKC>();
            if (!other) {
                for (const auto& p : own)
                    refuse(p,
                           rtl::Format("未填写[%s]，无需进行自动扣除。", {std::string(itemName)}));
                continue;
            }
            // Checked before any change: a second policy of the person is not refused because
            // of the first.
            const rtl::Currency already = health ? other->GetSYJKBX() : other->GetSYYLBX();
            if (already > rtl::Currency()) {
                for (const auto& p : own)
                    refuse(p, rtl::Format("已在[%s]中税前扣除[%s]%s，无需进行自动扣除。",
                                          {std::string(itemName), std::string(insurance),
                                           already.ToString()}));
                continue;
            }
            rtl::Currency total;
            if (health) {
                for (const auto& p : own) total = total + p.BQKCJE;
            } else {
                std::vector<rtl::Currency> asked;
                rtl::Currency sum;
                for (const auto& p : own) {
                    asked.push_back(p.YDBF);
                    sum = sum + p.YDBF;
                }
                total = PensionMonthLimit(row->GetSRE(), sum);
                const auto shares = ShareCapped(asked, total);
                for (size_t i = 0; i < own.size(); ++i) own[i].BQKCJE = shares[i];
            }
            if (health)
                other->SetSYJKBX(total);
            else
                other->SetSYYLBX(total);
            row->Calc("");
            if (row->HasError()) {
                for (const auto& p : own) refuse(p, "扣除后的所得数据校验未通过。");
                continue;
            }
            row->SetGXBZ(1);
            changed->AddTaxItem(row);
            accepted += static_cast<int32_t>(own.size());
            taken.insert(taken.end(), own.begin(), own.end());
        }

        auto db = framework::GlobalVarsMainDB(NoMainDBText);
        // The rows and the details together, or neither.
        dbgate::TTransactionScope transaction(*db);
        if (!transaction.Started()) throw rtl::Exception(transaction.Error());
        if (changed->GetCount() > 0 &&
            manager.SaveObjects(changed.Get(), "SAVETYPE=UPDATE;", nullptr) != 0) {
            error.Assign(manager.GetLastError().Get());
            return -1;
        }
        const auto [first, last] = MonthDays(sdyf);
        const std::string deleteSQL =
            health ? "DELETE FROM Ulv_YKYJ_SYJKBXMXB WHERE KJYWRID = ? AND NSRID = ? AND SDYF = ? "
                     "AND SYSBM = ?"
                   : "DELETE FROM Ulv_YKYJ_SYYLBXMXB WHERE KJYWRID = ? AND NSRID = ? AND SDYF = ? "
                     "AND SYYLZHBH = ?";
        const std::string insertSQL =
            health ? "INSERT INTO Ulv_YKYJ_SYJKBXMXB (KJYWRID, NSRID, SDYF, SYSBM, QSRQ, ZZRQ, BZ, "
                     "NDBF, YDBF, BQKCJE, BDSXRQ, SJLY, LSID) VALUES (?, ?, ?, ?, ?, ?, '', ?, ?, "
                     "?, ?, 0, ?)"
                   : "INSERT INTO Ulv_YKYJ_SYYLBXMXB (KJYWRID, NSRID, SDYF, SYYLZHBH, SBKCYF_Q, "
                     "SBKCYF_Z, BSJYM, NDBF, YDBF, BQKCJE, SJLY, LSID) VALUES (?, ?, ?, ?, ?, ?, "
                     "?, ?, ?, ?, 0, ?)";
        auto command = db->NewCommand();
        for (const TPlatformPolicy& p : taken) {
            const std::string key = health ? p.SYSBM : p.SYYLZHBH;
            const std::string declared = MonthText(p.SBKCYF);
            const std::vector<dbgate::DBParam> keys{agent, p.NSRID, std::string(sdyf), key};
            const std::vector<dbgate::DBParam> values =
                health ? std::vector<dbgate::DBParam>{agent,
                                                      p.NSRID,
                                                      std::string(sdyf),
                                                      key,
                                                      first,
                                                      last,
                                                      p.NDBF.Round(2),
                                                      p.YDBF.Round(2),
                                                      p.BQKCJE.Round(2),
                                                      p.BDSXRQ,
                                                      p.LSID}
                       : std::vector<dbgate::DBParam>{agent,
                                                      p.NSRID,
                                                      std::string(sdyf),
                                                      key,
                                                      declared,
                                                      declared,
                                                      p.BSJYM,
                                                      p.NDBF.Round(2),
                                                      p.YDBF.Round(2),
                                                      p.BQKCJE.Round(2),
                                                      p.LSID};
            for (const auto* step : {&keys, &values}) {
                command->ClearParams();
                command->SetSQL(step == &keys ? deleteSQL : insertSQL);
                for (size_t i = 0; i < step->size(); ++i)
                    command->SetParam(static_cast<int32_t>(i), (*step)[i]);
                if (!command->Execute()) {
                    error.SetError(1000002, DBFailedText);
                    LogStatementFailure(ClassName, "ImportToDUDI",
                                        " SQL ERROR:", step == &keys ? deleteSQL : insertSQL,
                                        command->GetLastError());
                    return -1;
                }
            }
        }
        if (!transaction.Commit()) throw rtl::Exception(transaction.Error());
        const int32_t count = static_cast<int32_t>(policies.size());
        report = "自动扣除结果信息\r\n" + std::string(51, '=') + "\r\n\r\n" + refused +
                 rtl::Format("本次需自动扣除%d人，其中成功%d人，失败%d人。",
                             {count, accepted, count - accepted});
        return 0;
    });
}

}  // namespace withholdcore::details
