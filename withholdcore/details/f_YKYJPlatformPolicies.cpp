#include "withholdcore/details/f_YKYJPlatformPolicies.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "dbgate/IDBCommand.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "dbgate/TransactionScope.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "host/IPlatformManager.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/JsonDepth.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"
#include "withholdcore/details/f_YKYJPlatformCredential.h"
#include <nlohmann/json.hpp>

namespace withholdcore::details {

namespace {

constexpr const char* DBFailedText = "执行数据库操作失败，请联系服务商。";
constexpr int32_t ErrorCodeSQL = 1000002;

// One stored field of a policy: its column, the answer's member that fills it (none for the
// looked-up and worked-out ones) and the policy member, text or amount.
struct TPolicyField {
    const char* Column;
    const char* Key;
    std::string TPlatformPolicy::*Text;
    rtl::Currency TPlatformPolicy::*Amount;
};

using P = TPlatformPolicy;

// The stored fields of each kind, in the column order of their tables.
const std::vector<TPolicyField>& Fields(TPolicyKind kind) {
    static const std::vector<TPolicyField> health{{"LSID", "sxclsjid", &P::LSID, nullptr},
                                                  {"NSRID", nullptr, &P::NSRID, nullptr},
                                                  {"XM", "xm", &P::XM, nullptr},
                                                  {"GJ", "gj", &P::GJ, nullptr},
                                                  {"ZZLX", "zjlx", &P::ZZLX, nullptr},
                                                  {"ZZHM", "zjhm", &P::ZZHM, nullptr},
                                                  {"SYSBM", "ssyhm", &P::SYSBM, nullptr},
                                                  {"NDBF", "ndbf", nullptr, &P::NDBF},
                                                  {"YDBF", "ydbf", nullptr, &P::YDBF},
                                                  {"NDKDKBF", "ndkdkbf", nullptr, &P::NDKDKBF},
                                                  {"YDKDKBF", "ydkdkbf", nullptr, &P::YDKDKBF},
                                                  {"BQKCJE", nullptr, nullptr, &P::BQKCJE},
                                                  {"BDSXRQ", "bdsxrq", &P::BDSXRQ, nullptr},
                                                  {"SJXGSJ", "sjxgsj", &P::SJXGSJ, nullptr},
                                                  {"BDZT", nullptr, &P::BDZT, nullptr}};
    static const std::vector<TPolicyField> pension{{"LSID", "sxclsjid", &P::LSID, nullptr},
                                                   {"NSRID", nullptr, &P::NSRID, nullptr},
                                                   {"XM", "xm", &P::XM, nullptr},
                                                   {"GJ", "gj", &P::GJ, nullptr},
                                                   {"ZZLX", "zjlx", &P::ZZLX, nullptr},
                                                   {"ZZHM", "zjhm", &P::ZZHM, nullptr},
                                                   {"SYYLZHBH", "syylzhbh", &P::SYYLZHBH, nullptr},
                                                   {"BSJYM", "bsjym", &P::BSJYM, nullptr},
                                                   {"NDBF", "ndbf", nullptr, &P::NDBF},
                                                   {"YDBF", "ydbf", nullptr, &P::YDBF},
                                                   {"YDPJBF", "ydpjbf", nullptr, &P::YDPJBF},
                                                   {"JFQQ", "jfqq", &P::JFQQ, nullptr},
                                                   {"JFQZ", "jfzq", &P::JFQZ, nullptr},
                                                   {"SBKCYF", "sbkcyf", &P::SBKCYF, nullptr},
                                                   {"BQKCJE", nullptr, nullptr, &P::BQKCJE},
                                                   {"SJXGSJ", "sjxgsj", &P::SJXGSJ, nullptr},
                                                   {"BDZT", nullptr, &P::BDZT, nullptr}};
    return kind == TPolicyKind::Health ? health : pension;
}

const char* TableOf(TPolicyKind kind) {
    return kind == TPolicyKind::Health ? "Ulv_YKYJ_SYJKBXMXB_ZBX" : "Ulv_YKYJ_SYYLBXMXB_ZBX";
}
const char* AmountOf(TPolicyKind kind) { return kind == TPolicyKind::Health ? "SYJKBX" : "SYYLBX"; }

std::string ColumnList(TPolicyKind kind) {
    std::string list;
    for (const auto& f : Fields(kind)) list += std::string(list.empty() ? "" : ", ") + f.Column;
    return list;
}

// Money text of the platform: a number, else 0.
rtl::Currency AmountFrom(const std::string& text) {
    return rtl::Currency::TryParse(text).value_or(rtl::Currency()).Round(2);
}

void LogFailure(std::string_view operation, const std::string& sql, std::string_view reason) {
    LogStatementFailure("TUlv_YKYJ_ZBXPolicies", operation, " SQL ERROR:", sql, reason);
}

}  // namespace

std::string BDZTCaption(std::string_view code) {
    if (code == "00") return "全部";
    if (code == "01") return "有效";
    if (code == "02") return "中止";
    if (code == "03") return "终止";
    return {};
}

std::string DKZTCaption(std::string_view code) {
    if (code == "0") return "未抵扣";
    if (code == "1") return "已抵扣";
    return {};
}

bool ParsePolicies(TPolicyKind kind, std::string_view answer, std::vector<TPlatformPolicy>& out,
                   std::string& error) {
    out.clear();
    error = "反馈报文不合法";
    if (answer.size() > MaxPolicyAnswer || !rtl::JsonNestingWithin(answer)) return false;
    const auto json = nlohmann::json::parse(answer, nullptr, false);
    if (!json.is_object()) return false;
    const auto data = json.find("data");
    if (data == json.end() || !data->is_array() || data->size() > MaxPolicies) return false;
    for (const auto& element : *data) {
        if (!element.is_object()) return false;
        TPlatformPolicy policy;
        for (const auto& f : Fields(kind)) {
            if (!f.Key) continue;
            const auto member = element.find(f.Key);
            std::string text;
            if (member != element.end() && member->is_string())
                text = member->get<std::string>();
            else if (member != element.end() && member->is_number())
                text = member->dump();
            if (text.size() > MaxPolicyText) return false;
            if (f.Text)
                policy.*f.Text = text;
            else
                policy.*f.Amount = AmountFrom(text);
        }
        policy.BDZT = "01";
        if (kind == TPolicyKind::Health) policy.BQKCJE = policy.YDKDKBF;
        out.push_back(std::move(policy));
    }
    error.clear();
    return true;
}

void LinkPersons(std::vector<TPlatformPolicy>& policies) {
    auto all = TUlv_YKYJ_TaxItemManager::NsrManager()->GetAllNsrItems();
    const int32_t count = all ? all->GetCount() : 0;
    for (auto& policy : policies) {
        for (int32_t i = 0; i < count; ++i) {
            auto person = all->GetNsrItem(i);
            if (!person || person->GetZZLX() != policy.ZZLX || person->GetZZHM() != policy.ZZHM)
                continue;
            policy.NSRID = person->GetNSRID();
            policy.GH = person->GetGH();
            break;
        }
    }
}

int32_t SavePolicies(framework::IErrorInfo& error, TPolicyKind kind, int32_t agent,
                     std::string_view sdyf, const std::vector<TPlatformPolicy>& policies) {
    return framework::RunGuarded(&error, "TUlv_YKYJ_ZBXPolicies.SaveObjects", [&] {
        const std::string table = TableOf(kind);
        const std::string deleteSQL = "DELETE FROM " + table + " WHERE KJYWRID = ? AND SDYF = ?";
        std::string marks;
        for (size_t i = 0; i < Fields(kind).size(); ++i) marks += ", ?";
        const std::string insertSQL = "INSERT INTO " + table + " (KJYWRID, SDYF, " +
                                      ColumnList(kind) + ") VALUES (?, ?" + marks + ")";
        const TRowStatements statements{"TUlv_YKYJ_ZBXPolicies", deleteSQL, insertSQL, DBFailedText,
                                        DBFailedText};
        const int32_t result =
            ReplaceRows(error, statements, "SaveObjects", {agent, std::string(sdyf)},
                        static_cast<int32_t>(policies.size()), [&](int32_t i) {
                            const TPlatformPolicy& p = policies[static_cast<size_t>(i)];
                            std::vector<dbgate::DBParam> params{agent, std::string(sdyf)};
                            for (const auto& f : Fields(kind)) {
                                if (f.Text)
                                    params.emplace_back(p.*f.Text);
                                else
                                    params.emplace_back((p.*f.Amount).Round(2));
                            }
                            return params;
                        });
        if (result != 0) error.SetError(ErrorCodeSQL, DBFailedText);
        return result;
    });
}

int32_t LoadPolicies(framework::IErrorInfo& error, TPolicyKind kind, int32_t agent,
                     std::string_view sdyf, std::string_view bdzt,
                     std::vector<TPlatformPolicy>& out) {
    return framework::RunGuarded(&error, "TUlv_YKYJ_ZBXPolicies.LoadObjects", [&] {
        out.clear();
        const std::string amount = AmountOf(kind);
        // Deducted: an income row of the month with the amount, wages or labour remuneration.
        const std::string deducted =
            "(EXISTS (SELECT 1 FROM Ulv_YKYJ_GZXJB G WHERE G.KJYWRID = A.KJYWRID AND G.SDYF = "
            "A.SDYF AND G.NSRID = A.NSRID AND G." +
            amount +
            " > 0) OR EXISTS (SELECT 1 FROM "
            "Ulv_YKYJ_FGZXJB F WHERE F.KJYWRID = A.KJYWRID AND F.SDYF = A.SDYF AND F.NSRID = "
            "A.NSRID AND F.SDXM = '0401' AND F." +
            amount + " > 0))";
        std::string sql = "SELECT " + ColumnList(kind) + ", " + deducted + " AS DEDUCTED FROM " +
                          TableOf(kind) + " A WHERE A.KJYWRID = ? AND A.SDYF = ?";
        const bool allStates = bdzt.empty() || bdzt == "00";
        if (!allStates) sql += " AND A.BDZT = ?";
        sql += " ORDER BY rowid";
        auto query = framework::GlobalVarsMainDB(NoMainDBText)->NewQuery();
        query->SetSQL(sql);
        query->SetParam(0, agent);
        query->SetParam(1, std::string(sdyf));
        if (!allStates) query->SetParam(2, std::string(bdzt));
        if (!query->Open()) {
            error.SetError(1, DBFailedText);
            LogFailure("LoadObjects", sql, query->GetLastError());
            return -1;
        }
        const auto& fields = Fields(kind);
        for (; !query->Eof(); query->Next()) {
            auto record = query->GetRecord();
            TPlatformPolicy p;
            for (size_t i = 0; i < fields.size(); ++i) {
                auto value = record->Field(static_cast<int32_t>(i));
                if (fields[i].Text)
                    p.*fields[i].Text = value->AsString();
                else
                    p.*fields[i].Amount = value->AsCurrency();
            }
            p.DKZT =
                record->Field(static_cast<int32_t>(fields.size()))->AsInteger() > 0 ? "1" : "0";
            if (auto person = CompanyPerson(p.NSRID)) p.GH = person->GetGH();
            out.push_back(std::move(p));
        }
        return 0;
    });
}

std::pair<std::string, std::string> MonthDays(std::string_view yyyymm) {
    if (yyyymm.size() != 6 ||
        !std::all_of(yyyymm.begin(), yyyymm.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw rtl::Exception("所得月份不合法。");
    const int year = std::stoi(std::string(yyyymm.substr(0, 4)));
    const unsigned month = static_cast<unsigned>(std::stoi(std::string(yyyymm.substr(4, 2))));
    const std::chrono::year_month_day_last last{std::chrono::year{year} /
                                                std::chrono::month{month} / std::chrono::last};
    if (!last.ok()) throw rtl::Exception("所得月份不合法。");
    const std::string prefix =
        std::string(yyyymm.substr(0, 4)) + "-" + std::string(yyyymm.substr(4, 2)) + "-";
    // The last day of a month is never below 28: two digits.
    return {prefix + "01", prefix + std::to_string(static_cast<unsigned>(last.day()))};
}

namespace {

// The shortest decimal text of an amount: 2400 for 2400.00, 200.5 for 200.50.
std::string Shortest(rtl::Currency amount) {
    std::string text = amount.ToString(4);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

int32_t DownloadPolicies(framework::IErrorInfo& error, framework::INetManager& net,
                         TPolicyKind kind, int32_t agent, std::string_view sdyf,
                         std::vector<TPlatformPolicy>& out) {
    const char* action = kind == TPolicyKind::Health ? "J024" : "J060";
    return framework::RunGuarded(&error, std::string("TUlv_YKYJ_ZBXPolicies.") + action, [&] {
        out.clear();
        std::string sfpz;
        const int32_t credentialKind =
            kind == TPolicyKind::Health ? CredentialHealth : CredentialPension;
        if (!RequireCredential(error, agent, sdyf, credentialKind, sfpz)) return -1;
        const auto [first, last] = MonthDays(sdyf);
        nlohmann::ordered_json body;
        body["skssqq"] = first;
        body["skssqz"] = last;
        auto info = net.NewNetInfo(action);
        if (!info) {
            error.Assign(net.GetErrorInfo().Get());
            return -1;
        }
        info->SetRequestText(body.dump());
        info->GetRequestHead()->Setsfpz(sfpz);
        if (net.HttpPost(info.Get()) != 0) {
            error.Assign(net.GetErrorInfo().Get());
            return -1;
        }
        std::string reason;
        if (!ParsePolicies(kind, info->GetResponseText(), out, reason)) {
            error.SetError(1, reason);
            return -1;
        }
        LinkPersons(out);
        return SavePolicies(error, kind, agent, sdyf, out);
    });
}

int32_t ReportDeductions(framework::IErrorInfo& error, framework::INetManager& net,
                         TPolicyKind kind, int32_t agent, std::string_view sdyf,
                         std::string_view fbscsj, std::string_view now) {
    const bool health = kind == TPolicyKind::Health;
    const char* action = health ? "J025" : "J061";
    return framework::RunGuarded(&error, std::string("TUlv_YKYJ_ZBXPolicies.") + action, [&] {
        const int32_t credentialKind = health ? CredentialHealth : CredentialPension;
        TCredential credential;
        if (LoadCredential(error, agent, sdyf, credentialKind, credential) != 0) return -1;
        if (credential.SFPZ.empty()) {
            error.SetError(1, NoCredentialText);
            return -1;
        }
        const std::string sql =
            health ? "SELECT t1.NDBF, t1.YDBF, t1.BQKCJE, t1.BDSXRQ, t1.SYSBM, t2.XM, t2.ZZLX, "
                     "t2.ZZHM, t2.GJ FROM Ulv_YKYJ_SYJKBXMXB t1 JOIN NSRJCXXZB t2 ON t1.NSRID = "
                     "t2.NSRID AND t2.KJYWRID = t1.KJYWRID WHERE t1.KJYWRID = ? AND t1.SDYF = ? "
                     "ORDER BY t1.rowid"
                   : "SELECT t1.NDBF, t1.YDBF, t1.BQKCJE, t1.SBKCYF_Q, t1.SBKCYF_Z, t1.SYYLZHBH, "
                     "t1.BSJYM, t2.XM, t2.ZZLX, t2.ZZHM, t2.GJ FROM Ulv_YKYJ_SYYLBXMXB t1 JOIN "
                     "NSRJCXXZB t2 ON t1.NSRID = t2.NSRID AND t2.KJYWRID = t1.KJYWRID WHERE "
                     "t1.KJYWRID = ? AND t1.SDYF = ? ORDER BY t1.rowid";
        auto query = framework::GlobalVarsMainDB(NoMainDBText)->NewQuery();
        query->SetSQL(sql);
        query->SetParam(0, agent);
        query->SetParam(1, std::string(sdyf));
        if (!query->Open()) {
            error.SetError(ErrorCodeSQL, DBFailedText);
            LogFailure(action, sql, query->GetLastError());
            return -1;
        }
        if (query->Eof()) return 0;
        auto dicts = framework::GetCodeDictService();
        auto zzlx = dicts ? dicts->GetZZLXCodeDict() : nullptr;
        const auto [first, last] = MonthDays(sdyf);
        nlohmann::ordered_json body;
        body["pzzldm"] = "BDA0610135";
        if (!health) body["tbrsf"] = "扣缴义务人";
        body["skssqq"] = first;
        body["skssqz"] = last;
        body["fbscsj"] = std::string(fbscsj);
        body["mxsjx"] = nlohmann::ordered_json::array();
        for (; !query->Eof(); query->Next()) {
            auto r = query->GetRecord();
            const rtl::Currency ndbf = r->FieldByName("NDBF")->AsCurrency();
            const rtl::Currency ydbf = r->FieldByName("YDBF")->AsCurrency();
            if (ydbf < rtl::Currency()) continue;
            nlohmann::ordered_json row;
            row["xm"] = r->FieldByName("XM")->AsString();
            row["gj"] = r->FieldByName("GJ")->AsString();
            row["zjlx"] =
                zzlx ? zzlx->GetNewCodeByCode(r->FieldByName("ZZLX")->AsString()) : std::string();
            row["zjhm"] = r->FieldByName("ZZHM")->AsString();
            if (health) {
                row["ssyhm"] = r->FieldByName("SYSBM")->AsString();
                row["bdsxrq"] = r->FieldByName("BDSXRQ")->AsString().substr(0, 10);
            } else {
                row["syylzhbh"] = r->FieldByName("SYYLZHBH")->AsString();
                row["bsjym"] = r->FieldByName("BSJYM")->AsString();
                const std::string from = r->FieldByName("SBKCYF_Q")->AsString();
                const std::string to = r->FieldByName("SBKCYF_Z")->AsString();
                row["sbkcyfq"] = from.empty() ? std::string() : MonthDays(from).first;
                row["sbkcyfz"] = to.empty() ? std::string() : MonthDays(to).second;
            }
            if (ndbf > rtl::Currency()) row["ndbf"] = Shortest(ndbf);
            row["ydbf"] = Shortest(ydbf);
            row["bqkcje"] = Shortest(r->FieldByName("BQKCJE")->AsCurrency());
            body["mxsjx"].push_back(std::move(row));
        }
        auto info = net.NewNetInfo(action);
        if (!info) {
            error.Assign(net.GetErrorInfo().Get());
            return -1;
        }
        info->SetRequestText(body.dump());
        info->GetRequestHead()->Setsfpz(credential.SFPZ);
        if (net.HttpPost(info.Get()) != 0) {
            error.Assign(net.GetErrorInfo().Get());
            framework::DebugLogError(std::string("[TUlv_YKYJ_ZBXPolicies.") + action +
                                     "] 上传抵扣信息失败。");
            return -1;
        }
        credential.SFSC = 1;
        credential.SCSJ = std::string(now);
        return SaveCredential(error, credential);
    });
}

host::TReportData PolicyPrintData(TPolicyKind kind, const std::vector<TPlatformPolicy>& policies) {
    using host::TReportFieldKind;
    struct TColumn {
        host::TReportField Field;
        std::string TPlatformPolicy::*Text;
        rtl::Currency TPlatformPolicy::*Amount;
    };
    const TReportFieldKind S = TReportFieldKind::String, F = TReportFieldKind::Float;
    const std::vector<TColumn> columns =
        kind == TPolicyKind::Health
            ? std::vector<TColumn>{{{"GH", S, 80}, &P::GH, nullptr},
                                   {{"XM", S, 100}, &P::XM, nullptr},
                                   {{"GJ", S, 100}, &P::GJ, nullptr},
                                   {{"ZZLX", S, 100}, &P::ZZLX, nullptr},
                                   {{"ZZHM", S, 100}, &P::ZZHM, nullptr},
                                   {{"SYSBM", S, 140}, &P::SYSBM, nullptr},
                                   {{"NDBF", F, 0}, nullptr, &P::NDBF},
                                   {{"NDKDKBF", F, 0}, nullptr, &P::NDKDKBF},
                                   {{"YDBF", F, 0}, nullptr, &P::YDBF},
                                   {{"YDKDKBF", F, 0}, nullptr, &P::YDKDKBF},
                                   {{"BDSXRQ", S, 140}, &P::BDSXRQ, nullptr},
                                   {{"DKZT", S, 140}, &P::DKZT, nullptr},
                                   {{"SJXGSJ", S, 140}, &P::SJXGSJ, nullptr}}
            : std::vector<TColumn>{{{"GH", S, 80}, &P::GH, nullptr},
                                   {{"XM", S, 100}, &P::XM, nullptr},
                                   {{"GJ", S, 100}, &P::GJ, nullptr},
                                   {{"ZZLX", S, 100}, &P::ZZLX, nullptr},
                                   {{"ZZHM", S, 100}, &P::ZZHM, nullptr},
                                   {{"SYYLZHBH", S, 140}, &P::SYYLZHBH, nullptr},
                                   {{"BSJYM", S, 100}, &P::BSJYM, nullptr},
                                   {{"YDBF", F, 0}, nullptr, &P::YDBF},
                                   {{"NDBF", F, 0}, nullptr, &P::NDBF},
                                   {{"YDPJBF", F, 0}, nullptr, &P::YDPJBF},
                                   {{"JFQQ", S, 100}, &P::JFQQ, nullptr},
                                   {{"JFQZ", S, 100}, &P::JFQZ, nullptr},
                                   {{"SBKCYF", S, 100}, &P::SBKCYF, nullptr},
                                   {{"DKZT", S, 100}, &P::DKZT, nullptr},
                                   {{"SJXGSJ", S, 140}, &P::SJXGSJ, nullptr}};
    auto dicts = framework::GetCodeDictService();
    auto zzlx = dicts ? dicts->GetZZLXCodeDict() : nullptr;
    host::TReportData data;
    for (const auto& c : columns) data.Fields.push_back(c.Field);
    for (const TPlatformPolicy& p : policies) {
        std::vector<host::TReportValue> record;
        for (const auto& c : columns) {
            host::TReportValue value;
            if (c.Amount)
                value.Number = (p.*c.Amount).ToDouble();
            else if (c.Field.Name == "ZZLX")
                value.Text = zzlx ? zzlx->GetNameByCode(p.ZZLX) : p.ZZLX;
            else if (c.Field.Name == "DKZT")
                value.Text = DKZTCaption(p.DKZT);
            else
                value.Text = p.*c.Text;
            record.push_back(std::move(value));
        }
        data.Records.push_back(std::move(record));
    }
    return data;
}

int32_t PrintPolicies(framework::IErrorInfo& error, TPolicyKind kind,
                      const std::vector<TPlatformPolicy>& policies) {
    return framework::RunGuarded(&error, "TUlv_YKYJ_ZBXPolicies.PrintObjects", [&] {
        const std::string folder = framework::GetGlobalVars()->GetDUDIAppInfo()->GetReportsPath();
        const std::string config =
            kind == TPolicyKind::Health ? "rpt_zbxsyjkbx.xml" : "rpt_zbxsyylbx.xml";
        if (!std::filesystem::exists(folder + config)) {
            error.SetError(1, "没有找到相应的配置文件[" + config + "]！");
            return -1;
        }
        std::string message;
        if (!framework::GetPlatformManager()->PrintReport(
                folder + "nsrjcxxNJXX.rav", folder + config, {}, message, {},
                PolicyPrintData(kind, policies), 0, 0, 1, folder + "PrinterSet.xml")) {
            error.SetError(1, message);
            return -1;
        }
        return 0;
    });
}

std::vector<rtl::Currency> ShareCapped(const std::vector<rtl::Currency>& asked, rtl::Currency cap) {
    std::vector<rtl::Currency> shares;
    rtl::Currency left = std::max(rtl::Currency(), cap);
    for (const rtl::Currency& a : asked) {
        const rtl::Currency share = std::clamp(a, rtl::Currency(), left);
        shares.push_back(share);
        left = left - share;
    }
    return shares;
}

rtl::Currency PensionMonthLimit(rtl::Currency income, rtl::Currency remaining) {
    const rtl::Currency sixPercent = (income * rtl::Currency::FromRaw(600)).Round(2);
    const rtl::Currency cap = rtl::Currency::FromInt(1000);
    return std::max(rtl::Currency(), std::min({sixPercent, cap, remaining}));
}

}  // namespace withholdcore::details
