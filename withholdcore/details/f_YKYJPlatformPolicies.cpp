#include "withholdcore/details/f_YKYJPlatformPolicies.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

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
#include "framework/f_MessagePump.h"
#include "rtl/Format.h"
#include "withholdcore/core/f_Ulv_YKYJ_IncomeColumns.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/core/f_YKYJAccessors.h"
#include "withholdcore/core/f_YKYJExcelEntries.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"
#include "withholdcore/details/f_YKYJPlatformCredential.h"
#include <nlohmann/json.hpp>

namespace withholdcore::details {

namespace {

constexpr const char* DBFailedText = PlatformDBFailedText;
constexpr int32_t ErrorCodeSQL = PlatformSQLErrorCode;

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

std::string BDZTCode(std::string_view caption) {
    for (const char* code : {"00", "01", "02", "03"})
        if (BDZTCaption(code) == caption) return code;
    return {};
}

std::string DKZTCode(std::string_view caption) {
    for (const char* code : {"0", "1"})
        if (DKZTCaption(code) == caption) return code;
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

std::string ShortestAmountText(rtl::Currency amount) {
    std::string text = amount.ToString(4);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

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
            if (ndbf > rtl::Currency()) row["ndbf"] = ShortestAmountText(ndbf);
            row["ydbf"] = ShortestAmountText(ydbf);
            row["bqkcje"] = ShortestAmountText(r->FieldByName("BQKCJE")->AsCurrency());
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

// --- what the health and the pension policy managers share

int32_t CurrentAgent() {
    auto agent = TUlv_YKYJ_TaxItemManager::CurrentKjywr();
    if (!agent) throw rtl::Exception("当前扣缴义务人信息不可用。");
    return agent->GetKJYWRID();
}

std::string CurrentMonth() { return TUlv_YKYJ_TaxItemManager::CurrentSDYF(); }

bool ReadPolicyAnswer(std::string_view answer, std::vector<TAnswerMembers>& out) {
    out.clear();
    if (answer.size() > MaxPolicyAnswer || !rtl::JsonNestingWithin(answer)) return false;
    const auto json = nlohmann::json::parse(answer, nullptr, false);
    if (!json.is_object()) return false;
    const auto data = json.find("data");
    if (data == json.end() || !data->is_array()) throw rtl::Exception("反馈报文中缺少data节点。");
    if (data->size() > MaxPolicies) throw rtl::Exception("反馈报文中的保单数量超过上限。");
    for (const auto& element : *data) {
        if (!element.is_object()) throw rtl::Exception("反馈报文中的保单格式不正确。");
        TAnswerMembers members;
        for (auto it = element.begin(); it != element.end(); ++it) {
            std::string text;
            if (it->is_string())
                text = it->get<std::string>();
            else if (it->is_number())
                text = it->dump();
            else
                continue;
            if (text.size() > MaxPolicyText || it.key().size() > MaxPolicyText)
                throw rtl::Exception("反馈报文中的保单信息过长。");
            members[it.key()] = std::move(text);
        }
        out.push_back(std::move(members));
    }
    return true;
}

rtl::Currency PlatformAmount(std::string_view text) {
    const std::string trimmed = rtl::Trim(text);
    char* end = nullptr;
    const double value = std::strtod(trimmed.c_str(), &end);
    if (trimmed.empty() || end != trimmed.c_str() + trimmed.size() || !std::isfinite(value) ||
        std::fabs(value) > 9.0e14)
        return {};
    // Four decimals, to nearest: a text with more is not cut short.
    return rtl::Currency::FromDouble(value);
}

namespace {

rtl::Ref<codedict::IZZLXCodeDict> ZZLXDict() {
    auto dicts = framework::GetCodeDictService();
    return dicts ? dicts->GetZZLXCodeDict() : nullptr;
}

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

rtl::Ref<IUlv_YKYJ_ZBXZDDKManager> CredentialManager() {
    rtl::Ref<IUlv_YKYJ_ZBXZDDKManager> manager;
    Category()->GetZBXZDDKManager(manager);
    if (!manager) throw rtl::Exception("创建身份凭证管理接口失败！");
    return manager;
}

// The wage item's code: the wage manager's own, "0101" before the dictionary is loaded.
std::string WageCode() {
    const std::string code = SDXMDict()->GetZCGZXJCode();
    return code.empty() ? "0101" : code;
}

std::string LabourCode() {
    const std::string code = SDXMDict()->GetLWBCCode();
    return code.empty() ? "0400" : code;
}

// The codes the labour rows are stored under: the item's own and its kinds'.
std::vector<std::string> LabourCodes() {
    auto dict = SDXMDict();
    std::vector<std::string> codes{LabourCode()};
    for (std::string code : {dict->GetYBLWBCCode(), dict->GetBXYXYLWBCCode(),
                             dict->GetZQJJRLWBCCode(), dict->GetQTLWBCCode()})
        if (!code.empty()) codes.push_back(std::move(code));
    return codes;
}

}  // namespace

std::string LocalZZLX(std::string_view platformCode) {
    auto dict = ZZLXDict();
    return dict && !platformCode.empty() ? dict->GetCodeByNewCode(platformCode) : std::string();
}

std::string PlatformZZLX(std::string_view localCode) {
    auto dict = ZZLXDict();
    return dict && !localCode.empty() ? dict->GetNewCodeByCode(localCode) : std::string();
}

rtl::Ref<payeecore::INsrItem> PersonByCertificate(std::string_view zzlx, std::string_view zzhm) {
    if (zzlx.empty() || zzhm.empty()) return {};
    auto all = TUlv_YKYJ_TaxItemManager::NsrManager()->GetAllNsrItems();
    const int32_t index = all ? all->IndexOfZZLXZZHM(zzlx, zzhm) : -1;
    return index < 0 ? rtl::Ref<payeecore::INsrItem>() : all->GetNsrItem(index);
}

int32_t PostToPlatform(framework::IErrorInfo& error, std::string_view action, int32_t kind,
                       const std::string& body, std::string& answer,
                       rtl::Ref<IUlv_YKYJ_ZBXSFPZInfo>* credential) {
    answer.clear();
    auto net = framework::GlobalVarsSxfwNetManager();
    if (!net) throw rtl::Exception("创建网络管理接口失败！");
    auto info = net->NewNetInfo(action);
    if (!info) {
        error.Assign(net->GetErrorInfo().Get());
        return -1;
    }
    info->SetRequestText(body);
    auto sfpz = RequireSFPZInfo(*CredentialManager(), kind, error);
    if (!sfpz) return -1;
    info->GetRequestHead()->Setsfpz(sfpz->GetSFPZ());
    if (net->HttpPost(info.Get()) != 0) {
        error.Assign(net->GetErrorInfo().Get());
        return -1;
    }
    answer = info->GetResponseText();
    if (credential) *credential = sfpz;
    return 0;
}

int32_t MarkCredentialUsed(framework::IErrorInfo& error, IUlv_YKYJ_ZBXSFPZInfo& credential,
                           rtl::TDateTime now) {
    auto manager = CredentialManager();
    credential.SetSFSC(1);
    credential.SetSCSJ(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", now));
    if (manager->SaveSFPZInfo(&credential) != 0) {
        error.Assign(manager->GetLastError().Get());
        return -1;
    }
    return 0;
}

std::shared_ptr<rtl::TStringList> NewSdxmTableList() {
    auto list = std::make_shared<rtl::TStringList>();
    list->Add(WageCode() + "=" + GZXJTableName);
    list->Add(LabourCode() + "=" + FGZXJTableName);
    return list;
}

TYKYJSQL DeductedPersonsSQL(const rtl::TStringList& tables, std::string_view amount) {
    if (amount != "SYJKBX" && amount != "SYYLBX") throw rtl::Exception("扣除项目不正确。");
    const int32_t agent = CurrentAgent();
    const std::string sdyf = CurrentMonth();
    TYKYJSQL sql;
    for (int i = 0; i < tables.Count(); ++i) {
        const std::string table = tables.ValueFromIndex(i);
        // Names go into the text: only the two income tables are taken.
        if (table != GZXJTableName && table != FGZXJTableName)
            throw rtl::Exception(rtl::Format("所得项目表[%s]不正确。", {table}));
        if (!sql.Empty()) sql.Add(" UNION ");
        sql.Add("SELECT 1.00 AS " + std::string(amount) + ", NSRID FROM " + table +
                    " WHERE KJYWRID = ? AND SDYF = ?",
                {agent, sdyf});
        if (table == FGZXJTableName) {
            // The labour rows carry the codes of the item's kinds, not the item's own.
            const std::string code = tables.Names(i);
            std::vector<std::string> codes =
                code == LabourCode() ? LabourCodes() : std::vector<std::string>{code};
            sql.Add(" AND SDXM IN (");
            for (size_t c = 0; c < codes.size(); ++c) sql.Add(c ? ", ?" : "?", {codes[c]});
            sql.Add(")");
        }
        sql.Add(" AND " + std::string(amount) + " > 0");
    }
    return sql;
}

void AddLikeFilter(TYKYJSQL& sql, std::string_view column, std::string_view part) {
    if (part.empty()) return;
    std::string pattern = "%";
    for (char c : part) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    sql.Add(" AND " + std::string(column) + " LIKE ? ESCAPE '\\'", {pattern});
}

std::string PolicyColumnText(framework::IBusinessObject& policy, const TPolicyColumn& column) {
    const std::string text = policy.GetPropTextByName(column.Name);
    switch (column.Value) {
        case TPolicyValue::Amount:
            return rtl::Format("%.2f", {rtl::Currency::TryParse(text).value_or(rtl::Currency())});
        case TPolicyValue::Country: {
            auto dicts = framework::GetCodeDictService();
            auto dict = dicts ? dicts->GetGJDQCodeDict() : nullptr;
            return dict ? dict->GetExtByCode(text) : std::string();
        }
        case TPolicyValue::CertificateName: {
            auto dict = ZZLXDict();
            return dict ? dict->GetNameByCode(text) : std::string();
        }
        case TPolicyValue::DKZTCaption:
            return DKZTCaption(text);
        case TPolicyValue::Text:
            break;
    }
    return text;
}

host::TReportData PolicyDataSet(const std::vector<TPolicyColumn>& columns,
                                framework::IItems* list) {
    host::TReportData data;
    for (const TPolicyColumn& c : columns)
        data.Fields.push_back({c.Name,
                               c.Value == TPolicyValue::Amount ? host::TReportFieldKind::Float
                                                               : host::TReportFieldKind::String,
                               c.Value == TPolicyValue::Amount ? 0 : c.Size});
    framework::ProcessMessages();
    const int32_t count = list ? list->GetCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        auto policy = rtl::Query<framework::IBusinessObject>(list->GetItem(i));
        if (!policy) continue;
        std::vector<host::TReportValue> record;
        for (const TPolicyColumn& c : columns) {
            host::TReportValue value;
            if (c.Value == TPolicyValue::Amount)
                value.Number = rtl::Currency::TryParse(policy->GetPropTextByName(c.Name))
                                   .value_or(rtl::Currency())
                                   .ToDouble();
            else
                value.Text = PolicyColumnText(*policy, c);
            record.push_back(std::move(value));
        }
        data.Records.push_back(std::move(record));
        framework::ProcessMessages();
    }
    return data;
}

namespace {

// A message for the user, when a user-interface service is there to show it.
void ShowUserMessage(std::string_view text, svclib::MsgKind kind) {
    if (auto ui = framework::GetUIService()) ui->ShowMessage(text, "提示", kind);
}

}  // namespace

int32_t PrintPolicyReport(framework::IErrorInfo& error, std::string_view configName,
                          const host::TReportData& data) {
    const std::string folder = framework::GetGlobalVars()->GetDUDIAppInfo()->GetReportsPath();
    const std::string config = folder + std::string(configName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(config, ec)) {
        const std::string text = "没有找到相应的配置文件[" + std::string(configName) + "]！";
        ShowUserMessage(text, svclib::mkWarning);
        error.SetError(1, text);
        return -1;
    }
    std::string message;
    if (!framework::GetPlatformManager()->PrintReport(folder + "nsrjcxxNJXX.rav", config, {},
                                                      message, {}, data, 0, 0, 1,
                                                      folder + "PrinterSet.xml")) {
        ShowUserMessage(message, svclib::mkError);
        error.SetError(1, message);
        return -1;
    }
    return 0;
}

int32_t ExportPolicyWorkbook(framework::IErrorInfo& error, std::string_view templateName,
                             const std::vector<TPolicyColumn>& columns, framework::IItems* list,
                             std::string_view fileName) {
    const std::string templatePath =
        (std::filesystem::path(framework::GlobalVarsSubAppInfo()->GetTemplatesPath()) /
         std::string(templateName))
            .string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(templatePath, ec)) {
        error.SetError(1, "导出失败，模板文件不存在。");
        return -1;
    }
    if (fileName.empty()) throw rtl::Exception("导出文件名为空。");
    auto excel = GlobalVarsExcelService();
    if (!excel) throw rtl::Exception("创建Excel服务接口失败！");
    excel->Close();
    if (!excel->Open(templatePath)) {
        error.SetErrorFmt(1, "读取模板文件[%s]出错！", {templatePath});
        return -1;
    }
    excel->GetWorkbook()->SelectSheet(0);
    auto cells = excel->GetCells();
    const int32_t count = list ? list->GetCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        auto policy = rtl::Query<framework::IBusinessObject>(list->GetItem(i));
        if (!policy) continue;
        for (size_t c = 0; c < columns.size(); ++c)
            cells->WriteText(static_cast<int32_t>(c), i + 1,
                             PolicyColumnText(*policy, columns[c]));
    }
    const bool saved = excel->SaveToFile(fileName);
    const std::string reason = saved ? std::string() : excel->GetLastError();
    excel->Close();
    if (!saved) {
        error.SetErrorFmt(1, "写文件失败，失败原因：%s", {reason});
        return -1;
    }
    return 0;
}

rtl::Ref<IUlv_YKYJ_TaxItemManager> ItemManagerOf(std::string_view sdxm) {
    if (sdxm.empty()) return {};
    if (sdxm == WageCode()) {
        rtl::Ref<IUlv_YKYJ_TaxItemManagerGZXJ> wage;
        Category()->GetGZXJManager(wage);
        return rtl::Query<IUlv_YKYJ_TaxItemManager>(wage);
    }
    if (sdxm == LabourCode()) {
        rtl::Ref<IUlv_YKYJ_TaxItemManagerLWBC> labour;
        Category()->GetLWBCManager(labour);
        return rtl::Query<IUlv_YKYJ_TaxItemManager>(labour);
    }
    return {};
}

std::string ItemNameOf(std::string_view sdxm) { return SDXMDict()->GetNameByCode(sdxm); }

void LoadPersonRows(IUlv_YKYJ_TaxItemManager& manager, rtl::Ref<IUlv_YKYJ_TaxItems>& rows) {
    if (!rows) rows = manager.NewTaxItems();
    rows->Clear();
    const std::string sdyf = CurrentMonth();
    auto condition = manager.NewQueryCondition();
    condition->SetSDYF_Q(sdyf);
    condition->SetSDYF_Z(sdyf);
    rtl::Ref<IUlv_YKYJ_TaxItems> loaded;
    manager.LoadObjects(loaded, true, true, condition.Get(), nullptr, nullptr);
    std::set<std::string> seen;
    const int32_t count = loaded ? loaded->GetCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        auto row = loaded->GetTaxItem(i);
        if (row && seen.insert(row->GetZZLX() + "=" + row->GetZZHM()).second) rows->AddTaxItem(row);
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

std::string TakeOverReportLine(std::string_view xm, std::string_view zzlx, std::string_view zzhm,
                               std::string_view message) {
    auto dict = ZZLXDict();
    return rtl::Format("姓名[%s] 证照类型[%s] 证照号码[%s] ",
                       {std::string(xm), dict ? dict->GetNameByCode(zzlx) : std::string(),
                        std::string(zzhm)}) +
           std::string(message) + "\r\n\r\n";
}

std::string TakeOverReport(std::string_view lines, int32_t total, int32_t accepted) {
    return "自动扣除结果信息\r\n" + std::string(51, '=') + "\r\n\r\n" + std::string(lines) +
           rtl::Format("本次需自动扣除%d人，其中成功%d人，失败%d人。",
                       {total, accepted, total - accepted});
}

int32_t SaveChangedRows(framework::IErrorInfo& error, IUlv_YKYJ_TaxItemManager& manager,
                        IUlv_YKYJ_TaxItems* changed) {
    if (!changed || changed->GetCount() == 0) return 0;
    if (manager.SaveObjects(changed, "SAVETYPE=UPDATE;", nullptr) != 0) {
        error.Assign(manager.GetLastError().Get());
        return -1;
    }
    return 0;
}

int32_t InOneTransaction(const std::vector<std::function<int32_t()>>& steps) {
    auto db = framework::GlobalVarsMainDB(NoMainDBText);
    dbgate::TTransactionScope transaction(*db);
    if (!transaction.Started()) throw rtl::Exception(transaction.Error());
    for (const auto& step : steps)
        if (const int32_t result = step(); result != 0) return result;
    if (!transaction.Commit()) throw rtl::Exception(transaction.Error());
    return 0;
}

bool SyncPolicyPersons(framework::IErrorInfo& error, std::string_view className,
                       std::string_view table) {
    if (table != "Ulv_YKYJ_SYJKBXMXB_ZBX" && table != "Ulv_YKYJ_SYYLBXMXB_ZBX")
        throw rtl::Exception(rtl::Format("保单表[%s]不正确。", {std::string(table)}));
    // The person of the same company only; a policy without one keeps an empty NSRID.
    const std::string sql =
        "UPDATE " + std::string(table) +
        " SET NSRID = COALESCE((SELECT B.NSRID FROM NSRJCXXZB B WHERE B.KJYWRID = " +
        std::string(table) + ".KJYWRID AND B.ZZLX = " + std::string(table) +
        ".ZZLX AND B.ZZHM = " + std::string(table) +
        ".ZZHM LIMIT 1), '') WHERE KJYWRID = ? AND (NSRID IS NULL OR NSRID = '')";
    auto command = framework::GlobalVarsMainDB(NoMainDBText)->NewCommand();
    command->SetSQL(sql);
    command->SetParam(0, CurrentAgent());
    if (!command->Execute()) {
        error.SetError(1, DBFailedText);
        LogStatementFailure(className, "SyncInfoFormNSRJCXXB", " SQL ERROR:", sql,
                            command->GetLastError());
        return false;
    }
    return true;
}


}  // namespace withholdcore::details
