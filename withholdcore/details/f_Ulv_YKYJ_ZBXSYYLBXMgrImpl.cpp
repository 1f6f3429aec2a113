#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYYLBXMgrImpl.h"

#include <algorithm>
#include <vector>

#include "dbgate/IDBCommand.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/Format.h"
#include "withholdcore/core/f_YKYJFieldColumns.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXMgrImpl.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"
#include "withholdcore/details/f_YKYJPlatformPolicies.h"
#include <nlohmann/json.hpp>

namespace withholdcore {

namespace {

constexpr const char* ClassName = "TUlv_YKYJ_ZBXSYYLBXManager";
constexpr const char* DBFailedText = "执行数据库操作失败，请联系服务商。";
constexpr int32_t ErrorCodeSQL = 1000002;
constexpr const char* ExportTemplateName = "中保信税延养老保险导出模板.xls";
constexpr const char* PrintConfigName = "rpt_zbxsyylbx.xml";

std::string Qualified(std::string_view operation) {
    return std::string(ClassName) + "." + std::string(operation);
}

void LogStatementFailure(std::string_view operation, std::string_view sql,
                         std::string_view reason) {
    details::LogStatementFailure(ClassName, operation, " SQL ERROR:", sql, reason);
}

// --- the stored columns of a policy, from the field table

#define ULV_ZBXSYYLBX_COLUMN(...) ULV_MAIN_FIELD_COLUMN(IUlv_YKYJ_ZBXSYYLBXItem, __VA_ARGS__)
const std::vector<TFieldColumn<IUlv_YKYJ_ZBXSYYLBXItem>>& Columns() {
    static const std::vector<TFieldColumn<IUlv_YKYJ_ZBXSYYLBXItem>> columns = [] {
        std::vector<TFieldColumn<IUlv_YKYJ_ZBXSYYLBXItem>> list{
            ULV_ZBXSYYLBX_ITEM_FIELDS(ULV_ZBXSYYLBX_COLUMN)};
        // The platform's id of the record is kept under the table's own name for it.
        for (auto& column : list)
            if (std::string_view(column.Name) == "PushtotaxID") column.Name = "LSID";
        return list;
    }();
    return columns;
}
#undef ULV_ZBXSYYLBX_COLUMN

const std::string& InsertSQL() {
    static const std::string text = std::string("INSERT INTO ") + ZBXSYYLBXTableName +
                                    " (KJYWRID, SDYF, " + FieldColumnList(Columns()) +
                                    ") VALUES (" + FieldPlaceholders(Columns().size() + 2) + ")";
    return text;
}

const std::string& DeleteSQL() {
    static const std::string text =
        std::string("DELETE FROM ") + ZBXSYYLBXTableName + " WHERE KJYWRID = ? AND SDYF = ?";
    return text;
}

// The columns of the export and of the print, in their order, from the policy's properties.
const std::vector<details::TPolicyColumn>& ListColumns() {
    using V = details::TPolicyValue;
    static const std::vector<details::TPolicyColumn> columns{
        {"GH", V::Text, 80},      {"XM", V::Text, 100},
        {"GJ", V::Country, 100},  {"ZZLX", V::CertificateName, 100},
        {"ZZHM", V::Text, 100},   {"SYYLZHBH", V::Text, 140},
        {"BSJYM", V::Text, 100},  {"YDBF", V::Amount, 0},
        {"NDBF", V::Amount, 0},   {"YDPJBF", V::Amount, 0},
        {"JFQQ", V::Text, 100},   {"JFQZ", V::Text, 100},
        {"SBKCYF", V::Text, 100}, {"DKZT", V::DKZTCaption, 100},
        {"SJXGSJ", V::Text, 140}};
    return columns;
}

// "YYYYMM" of a platform month text such as "2019-03", "201903" or "2019-03-01"; the text as it
// is when it holds no month.
std::string DeclaredMonth(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    if (digits.size() < 6) return text;
    const std::string month = digits.substr(0, 6);
    try {
        details::MonthDays(month);
        return month;
    } catch (const std::exception&) {
        return text;
    }
}

// A new policy from one element of the "J060" answer.
rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItem> PolicyOf(const details::TAnswerMembers& members,
                                           const std::string& sdyf) {
    const auto text = [&](const char* key) {
        const auto found = members.find(key);
        return found == members.end() ? std::string() : found->second;
    };
    auto policy = rtl::MakeRef<TUlv_YKYJ_ZBXSYYLBXItem>();
    policy->SetPushtotaxID(text("sxclsjid"));
    policy->SetGJ(text("gj"));
    policy->SetXM(text("xm"));
    policy->SetZZHM(text("zjhm"));
    policy->SetSYYLZHBH(text("syylzhbh"));
    policy->SetBSJYM(text("bsjym"));
    policy->SetSJXGSJ(text("sjxgsj"));
    policy->SetZZLX(details::LocalZZLX(text("zjlx")));
    policy->SetNDBF(details::PlatformAmount(text("ndbf")));
    policy->SetYDBF(details::PlatformAmount(text("ydbf")));
    policy->SetYDPJBF(details::PlatformAmount(text("ydpjbf")));
    policy->SetJFQQ(text("jfqq"));
    policy->SetJFQZ(text("jfzq"));
    const std::string declared = text("sbkcyf");
    policy->SetSBKCYF(declared.empty() ? sdyf : DeclaredMonth(declared));
    policy->SetBQKCJE(std::min(policy->GetYDBF() + policy->GetYDPJBF(), SyylbxMonthlyCap));
    policy->SetBDZT("01");
    if (auto person = details::PersonByCertificate(policy->GetZZLX(), policy->GetZZHM())) {
        policy->SetNsrID(person->GetNSRID());
        policy->SetGH(person->GetGH());
    }
    return rtl::Query<IUlv_YKYJ_ZBXSYYLBXItem>(policy);
}

// Closes the progress view however the operation ends.
struct TProgressClose {
    svclib::IProgressView& View;
    ~TProgressClose() { View.Finish(); }
};

ULV_SERVICE_CLASS(TUlv_YKYJ_ZBXSYYLBXManager);

void RegisterZBXSYYLBXManager() {
    framework::RegisterServiceClass(IUlv_YKYJ_ZBXSYYLBXManager::IID,
                                    &TUlv_YKYJ_ZBXSYYLBXManager_Class);
}

void UnRegisterZBXSYYLBXManager() {
    framework::UnRegisterServiceClass(IUlv_YKYJ_ZBXSYYLBXManager::IID);
}

const framework::TUnitRegistration Registration(RegisterZBXSYYLBXManager,
                                                UnRegisterZBXSYYLBXManager);

}  // namespace

TUlv_YKYJ_ZBXSYYLBXManager::TUlv_YKYJ_ZBXSYYLBXManager()
    : FLastError(framework::CreateErrorInfo()) {
    // Without the dictionary the list stays empty and the listing says so.
    framework::RunGuarded(FLastError.Get(), Qualified("Create"),
                          [&] { FSdxmTableList = details::NewSdxmTableList(); });
}

int32_t TUlv_YKYJ_ZBXSYYLBXManager::DownLoadSYYLBXXX(rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems>& list,
                                                     svclib::IProgressView* progress) {
    auto view = details::ProgressOrDefault(progress);
    const TProgressClose close{*view};
    view->Start("正在下载保单信息，请稍等", 100, "进度");
    view->SetMax(100);
    return framework::RunGuarded(FLastError.Get(), Qualified("DownLoadSYYLBXXX"), [&]() -> int32_t {
        const std::string sdyf = details::CurrentMonth();
        const auto [first, last] = details::MonthDays(sdyf);
        nlohmann::ordered_json body;
        body["skssqq"] = first;
        body["skssqz"] = last;
        view->SetPosition(10);
        std::string answer;
        if (details::PostToPlatform(*FLastError, "J060", CredentialPension, body.dump(), answer) !=
            0)
            return -1;
        view->SetPosition(50);
        std::vector<details::TAnswerMembers> elements;
        if (!details::ReadPolicyAnswer(answer, elements)) {
            framework::DebugLogError("反馈报文不合法");
            return -1;
        }
        if (!list) list = NewZBXSYYLBXItems();
        list->Clear();
        for (const auto& members : elements) list->Add(PolicyOf(members, sdyf));
        view->SetPosition(60);
        const int32_t result = details::InOneTransaction({[&] { return SaveObjects(list.Get()); }});
        view->SetPosition(100);
        return result;
    });
}

int32_t TUlv_YKYJ_ZBXSYYLBXManager::SaveObjects(IUlv_YKYJ_ZBXSYYLBXItems* list) {
    return framework::RunGuarded(FLastError.Get(), Qualified("SaveObjects"), [&]() -> int32_t {
        if (!list) return -1;
        const int32_t agent = details::CurrentAgent();
        const std::string sdyf = details::CurrentMonth();
        auto command = framework::GlobalVarsMainDB(details::NoMainDBText)->NewCommand();
        const auto run = [&](const std::string& sql, const std::vector<dbgate::DBParam>& values) {
            command->ClearParams();
            command->SetSQL(sql);
            for (size_t i = 0; i < values.size(); ++i)
                command->SetParam(static_cast<int32_t>(i), values[i]);
            if (command->Execute()) return true;
            FLastError->SetError(ErrorCodeSQL, DBFailedText);
            LogStatementFailure("SaveObjects", sql, command->GetLastError());
            return false;
        };
        if (!run(DeleteSQL(), {agent, sdyf})) return -1;
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            auto policy = list->GetZBXSYYLBXItem(i);
            if (!policy) continue;
            std::vector<dbgate::DBParam> values{agent, sdyf};
            for (const auto& column : Columns()) values.push_back(column.Value(*policy));
            if (!run(InsertSQL(), values)) return -1;
        }
        return 0;
    });
}

bool TUlv_YKYJ_ZBXSYYLBXManager::MakeUpQuerySQL(IUlv_YKYJ_ZBXSYYLBXQueryCondition* condition,
                                                TYKYJSQL& statement) {
    return framework::RunGuardedBool(FLastError.Get(), Qualified("MakeUpQuerySQL"), [&] {
        if (!FSdxmTableList || FSdxmTableList->Count() == 0) {
            FLastError->SetError(1, "查询数据异常，请联系软件开发商。");
            framework::DebugLogError("所得项目列表为空或未指定所得项目。");
            return false;
        }
        statement = TYKYJSQL(std::string("SELECT A.*, B.SYYLBX FROM ") + ZBXSYYLBXTableName +
                             " A LEFT JOIN (");
        statement.Add(details::DeductedPersonsSQL(*FSdxmTableList, "SYYLBX"));
        statement.Add(") B ON A.NSRID = B.NSRID WHERE A.KJYWRID = ? AND A.SDYF = ?",
                      {details::CurrentAgent(), details::CurrentMonth()});
        if (condition) {
            details::AddLikeFilter(statement, "A.XM", condition->GetXM());
            details::AddLikeFilter(statement, "A.SYYLZHBH", condition->GetSYYLZHBH());
            details::AddLikeFilter(statement, "A.BSJYM", condition->GetBSJYM());
        }
        statement.Add(" ORDER BY A.rowid");
        return true;
    });
}

bool TUlv_YKYJ_ZBXSYYLBXManager::FillItemByQuery(IUlv_YKYJ_ZBXSYYLBXItem* item,
                                                 dbgate::IDBQuery& query) {
    if (!item) return false;
    return framework::RunGuardedBool(FLastError.Get(), Qualified("FillItemByQuery"), [&] {
        auto record = query.GetRecord();
        for (const auto& column : Columns()) column.Read(*item, *record->FieldByName(column.Name));
        // SYYLBX: 1.00 from the sub-select for a person with the deduction on a row, else NULL.
        item->SetDKZT(record->FieldByName("SYYLBX")->AsCurrency() > rtl::Currency() ? "1" : "0");
        if (auto person = details::PersonByCertificate(item->GetZZLX(), item->GetZZHM()))
            item->SetGH(person->GetGH());
        return true;
    });
}

int32_t TUlv_YKYJ_ZBXSYYLBXManager::LoadObjects(rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems>& list,
                                                IUlv_YKYJ_ZBXSYYLBXQueryCondition* condition,
                                                svclib::IProgressView* progress) {
    return framework::RunGuarded(FLastError.Get(), Qualified("LoadObjects"), [&]() -> int32_t {
        if (!list) list = NewZBXSYYLBXItems();
        list->Clear();
        auto view = details::ProgressOrDefault(progress);
        TYKYJSQL statement;
        if (!MakeUpQuerySQL(condition, statement)) return -1;
        auto query = framework::GlobalVarsMainDB(details::NoMainDBText)->NewQuery();
        query->SetSQL(statement.SQL);
        statement.BindTo(*query);
        if (!query->Open()) {
            FLastError->SetError(1, DBFailedText);
            LogStatementFailure("LoadObjects", statement.SQL, query->GetLastError());
            return -1;
        }
        const int32_t count = query->GetRecordCount();
        const std::string dkzt = condition ? condition->GetDKZT() : std::string();
        view->SetMax(count - 1);
        for (int32_t i = 0; !query->Eof(); query->Next(), ++i) {
            view->SetPosition(i);
            view->SetCaption(
                rtl::Format("正在加载[%s]信息[%d/%d]，请稍等...", {"税延养老保险", i + 1, count}));
            auto policy = NewZBXSYYLBXItem();
            if (!FillItemByQuery(policy.Get(), *query)) return -1;
            if (!dkzt.empty() && dkzt != policy->GetDKZT()) continue;
            list->Add(policy);
        }
        return 0;
    });
}

int32_t TUlv_YKYJ_ZBXSYYLBXManager::ExportObjects(IUlv_YKYJ_ZBXSYYLBXItems* list,
                                                  std::string_view fileName,
                                                  svclib::IProgressView*) {
    return framework::RunGuarded(FLastError.Get(), Qualified("ExportObjects"), [&] {
        return details::ExportPolicyWorkbook(*FLastError, ExportTemplateName, ListColumns(), list,
                                             fileName);
    });
}

host::TReportData TUlv_YKYJ_ZBXSYYLBXManager::DoCreatePrintDataSet(IUlv_YKYJ_ZBXSYYLBXItems* list) {
    return details::PolicyDataSet(ListColumns(), list);
}

int32_t TUlv_YKYJ_ZBXSYYLBXManager::PrintObjects(IUlv_YKYJ_ZBXSYYLBXItems* list) {
    return framework::RunGuarded(FLastError.Get(), Qualified("PrintObjects"), [&] {
        return details::PrintPolicyReport(*FLastError, PrintConfigName, DoCreatePrintDataSet(list));
    });
}

std::string TUlv_YKYJ_ZBXSYYLBXManager::DKZTCodeToCaption(std::string_view code) {
    return details::DKZTCaption(code);
}

std::string TUlv_YKYJ_ZBXSYYLBXManager::DKZTCaptionToCode(std::string_view caption) {
    return details::DKZTCode(caption);
}

rtl::Ref<IUlv_YKYJ_ZBXSYYLBXQueryCondition> TUlv_YKYJ_ZBXSYYLBXManager::NewQueryCondition() {
    return rtl::Query<IUlv_YKYJ_ZBXSYYLBXQueryCondition>(
        rtl::MakeRef<TUlv_YKYJ_ZBXSYYLBXQueryCondition>());
}

rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItems> TUlv_YKYJ_ZBXSYYLBXManager::NewZBXSYYLBXItems() {
    return rtl::Query<IUlv_YKYJ_ZBXSYYLBXItems>(rtl::MakeRef<TUlv_YKYJ_ZBXSYYLBXItems>());
}

rtl::Ref<IUlv_YKYJ_ZBXSYYLBXItem> TUlv_YKYJ_ZBXSYYLBXManager::NewZBXSYYLBXItem() {
    return rtl::Query<IUlv_YKYJ_ZBXSYYLBXItem>(rtl::MakeRef<TUlv_YKYJ_ZBXSYYLBXItem>());
}

}  // namespace withholdcore
