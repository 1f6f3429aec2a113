/*
 * Holds the work shared around platform policies: translating codes, limiting amounts, reading
 * answers, posting requests, building queries and writing reports and workbooks. A posted request
 * carries a credential in its head, and that credential can be handed back to the caller, to be
 * marked as used and saved. Answers become maps of member texts, whose amounts PlatformAmount can
 * convert. Reports and workbooks are both driven by a column list and share PolicyColumnText for
 * their texts. Failures meant for the user return -1 with the error set, while missing services
 * and invalid arguments mostly throw.
 */
#include "withholdcore/details/f_YKYJPlatformPolicies.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "codedict/api/f_CodeDictIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_MessagePump.h"
#include "host/IPlatformManager.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/JsonDepth.h"
#include "rtl/Text.h"
#include "withholdcore/core/f_Ulv_YKYJ_IncomeColumns.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/core/f_YKYJAccessors.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"
#include <nlohmann/json.hpp>

namespace withholdcore::details {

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

// Finds the code by trying the listed ones through BDZTCaption, so the caption texts stand in one
// place: "有效" gives "01", an unknown caption gives an empty text. A new state has to be added to
// that function and to this list.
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

std::pair<std::string, std::string> MonthDays(std::string_view yyyymm) {
    // The digit test has to come before std::stoi, which would also accept a sign or leading
    // blanks, as in "+1".
    if (yyyymm.size() != 6 ||
        !std::all_of(yyyymm.begin(), yyyymm.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw rtl::Exception("所得月份不合法。");
    const int year = std::stoi(std::string(yyyymm.substr(0, 4)));
    const unsigned month = static_cast<unsigned>(std::stoi(std::string(yyyymm.substr(4, 2))));
    const std::chrono::year_month_day_last last{std::chrono::year{year} /
                                                std::chrono::month{month} / std::chrono::last};
    // Refuses months such as "00" or "13", which pass the digit test. "202402" goes on and gives
    // "2024-02-01" and "2024-02-29".
    if (!last.ok()) throw rtl::Exception("所得月份不合法。");
    const std::string prefix =
        std::string(yyyymm.substr(0, 4)) + "-" + std::string(yyyymm.substr(4, 2)) + "-";
    // The last day of a month is never below 28: two digits.
    return {prefix + "01", prefix + std::to_string(static_cast<unsigned>(last.day()))};
}

std::string ShortestAmountText(rtl::Currency amount) {
    // Four decimals put a point before the zeros to be removed, so the stripping stops there:
    // "12.5000" becomes "12.5", and "100.0000" becomes "100." and then "100", keeping the zeros of
    // the whole part.
    std::string text = amount.ToString(4);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// Serves the requests in their order until the cap is used up: 300, 500 and 400 under a cap of 600
// get 300, 300 and 0. The result has one share per request, at the same index.
std::vector<rtl::Currency> ShareCapped(const std::vector<rtl::Currency>& asked, rtl::Currency cap) {
    std::vector<rtl::Currency> shares;
    rtl::Currency left = std::max(rtl::Currency(), cap);
    for (const rtl::Currency& a : asked) {
        // left starts at zero or more and loses at most itself, so the bounds given to clamp stay
        // in order. A negative request gets 0.
        const rtl::Currency share = std::clamp(a, rtl::Currency(), left);
        shares.push_back(share);
        left = left - share;
    }
    return shares;
}

rtl::Currency PensionMonthLimit(rtl::Currency income, rtl::Currency remaining) {
    // Raw 600 is 0.06 in units of four decimals. An income of 12345.67 gives 740.7402, rounded to
    // 740.74; 20000 gives 1200, which the cap of 1000 then limits. A negative income or remainder
    // ends as 0.
    const rtl::Currency sixPercent = (income * rtl::Currency::FromRaw(600)).Round(2);
    const rtl::Currency cap = rtl::Currency::FromInt(1000);
    return std::max(rtl::Currency(), std::min({sixPercent, cap, remaining}));
}

int32_t CurrentAgent() {
    auto agent = TUlv_YKYJ_TaxItemManager::CurrentKjywr();
    if (!agent) throw rtl::Exception("当前扣缴义务人信息不可用。");
    return agent->GetKJYWRID();
}

std::string CurrentMonth() { return TUlv_YKYJ_TaxItemManager::CurrentSDYF(); }

// Fails in two ways: false when the text is too large, too deeply nested or no JSON object, an
// exception when the object's content is not a list of policies within the limits. After an
// exception out may already hold the policies read before the faulty one.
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
            // Numbers are kept as JSON text, so 1200.50 arrives as "1200.5". Booleans, nulls,
            // arrays and nested objects are skipped, and their names are then missing from the
            // map.
            std::string text;
            if (it->is_string())
                text = it->get<std::string>();
            else if (it->is_number())
                text = it->dump();
            else
                continue;
            // The sizes count bytes, so a Chinese text in UTF-8 reaches the limit with about a
            // third as many characters.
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
    // The whole text has to be a number: "12.5元" leaves a rest and gives zero, as does a blank
    // text. strtod also reads "inf" and "nan", hence the test for finite values. Callers cannot
    // tell a refused text from a true zero.
    if (trimmed.empty() || end != trimmed.c_str() + trimmed.size() || !std::isfinite(value) ||
        std::fabs(value) > 9.0e14)
        return {};
    // Four decimals, to nearest: a text with more is not cut short.
    return rtl::Currency::FromDouble(value);
}

namespace {

// Nil when the dictionary service is absent, so callers test the result before using it.
rtl::Ref<codedict::IZZLXCodeDict> ZZLXDict() {
    auto dicts = framework::GetCodeDictService();
    return dicts ? dicts->GetZZLXCodeDict() : nullptr;
}

rtl::Ref<IUlv_YKYJ_ZBXZDDKManager> CredentialManager() {
    auto category = GetYKYJCategoryManager();
    if (!category) throw rtl::Exception("创建扣缴所得管理接口失败！");
    rtl::Ref<IUlv_YKYJ_ZBXZDDKManager> manager;
    category->GetZBXZDDKManager(manager);
    if (!manager) throw rtl::Exception("创建身份凭证管理接口失败！");
    return manager;
}

}  // namespace

std::string LocalZZLX(std::string_view platformCode) {
    auto dict = ZZLXDict();
    // The empty text stands both for an empty code and for a missing dictionary.
    return dict && !platformCode.empty() ? dict->GetCodeByNewCode(platformCode) : std::string();
}

std::string PlatformZZLX(std::string_view localCode) {
    auto dict = ZZLXDict();
    return dict && !localCode.empty() ? dict->GetNewCodeByCode(localCode) : std::string();
}

rtl::Ref<payeecore::INsrItem> PersonByCertificate(std::string_view zzlx, std::string_view zzhm) {
    // Without this a blank certificate in the input could be matched with a person whose own is
    // blank.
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
    // Obtained before anything is posted; RequireSFPZInfo receives the error object, so its
    // failure is passed on without a new text.
    auto sfpz = RequireSFPZInfo(*CredentialManager(), kind, error);
    if (!sfpz) return -1;
    info->GetRequestHead()->Setsfpz(sfpz->GetSFPZ());
    if (net->HttpPost(info.Get()) != 0) {
        error.Assign(net->GetErrorInfo().Get());
        return -1;
    }
    answer = info->GetResponseText();
    // Handed out after a successful post, so a caller that marks it as used does so for a request
    // that was really sent.
    if (credential) *credential = sfpz;
    return 0;
}

int32_t MarkCredentialUsed(framework::IErrorInfo& error, IUlv_YKYJ_ZBXSFPZInfo& credential,
                           rtl::TDateTime now) {
    auto manager = CredentialManager();
    // Both fields are set on the caller's object before the save, so the object still carries them
    // when the save fails.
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
    // Each line has the form code=table, which DeductedPersonsSQL takes apart again with Names and
    // ValueFromIndex.
    list->Add(WageItemCode() + "=" + GZXJTableName);
    list->Add(LabourItemCode() + "=" + FGZXJTableName);
    return list;
}

TYKYJSQL DeductedPersonsSQL(const rtl::TStringList& tables, std::string_view amount) {
    // The amount's name goes into the SQL text as a column and an alias, where no parameter can
    // stand, so it is limited to these two names.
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
        // The constant 1.00 marks that a person has the deduction and is not its amount. As the
        // rows then differ by NSRID alone, UNION merges a person found in both tables into one
        // row.
        sql.Add("SELECT 1.00 AS " + std::string(amount) + ", NSRID FROM " + table +
                    " WHERE KJYWRID = ? AND SDYF = ?",
                {agent, sdyf});
        if (table == FGZXJTableName) {
            // The labour rows carry the codes of the item's kinds, not the item's own.
            const std::string code = tables.Names(i);
            std::vector<std::string> codes =
                code == LabourItemCode() ? LabourItemCodes() : std::vector<std::string>{code};
            sql.Add(" AND SDXM IN (");
            // Placeholder and value are added together, which keeps the parameters in step with
            // the text: two codes give "SDXM IN (?, ?)".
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
        // Escapes the LIKE wildcards and the escape character itself, so "a_b" becomes "%a\_b%"
        // and matches a real underscore. The column name is inserted as it stands and has to be a
        // fixed one.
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
            // A text that is no amount is shown as 0.00.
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
    // The count is read once while messages are handled after each record, so the list must keep
    // its length until the loop ends.
    const int32_t count = list ? list->GetCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        auto policy = rtl::Query<framework::IBusinessObject>(list->GetItem(i));
        if (!policy) continue;
        std::vector<host::TReportValue> record;
        for (const TPolicyColumn& c : columns) {
            host::TReportValue value;
            // Amounts go in as numbers to match the Float kind declared for their field; the other
            // columns use the text shared with the workbook export.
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
    // File names are appended directly, so the reports path has to end with a separator.
    const std::string folder = framework::GetGlobalVars()->GetDUDIAppInfo()->GetReportsPath();
    const std::string config = folder + std::string(configName);
    std::error_code ec;
    // The overload with an error code gives false for an unreadable path instead of throwing, so
    // that case gets the same message.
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
        error.SetErrorMsg("导出失败，模板文件不存在。");
        return -1;
    }
    if (fileName.empty()) throw rtl::Exception("导出文件名为空。");
    auto excel = GlobalVarsExcelService();
    if (!excel) throw rtl::Exception("创建Excel服务接口失败！");
    // Closes a workbook that may still be open on the service before the template is loaded.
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
        // Columns are filled in list order. Policies start at row 1, leaving the template's row 0
        // alone, and an item skipped above leaves its row unfilled because the row follows i.
        for (size_t c = 0; c < columns.size(); ++c)
            cells->WriteText(static_cast<int32_t>(c), i + 1, PolicyColumnText(*policy, columns[c]));
    }
    const bool saved = excel->SaveToFile(fileName);
    // The reason is read before Close, which could otherwise replace the service's last error.
    const std::string reason = saved ? std::string() : excel->GetLastError();
    excel->Close();
    if (!saved) {
        error.SetErrorFmt(1, "写文件失败，失败原因：%s", {reason});
        return -1;
    }
    return 0;
}

}  // namespace withholdcore::details
