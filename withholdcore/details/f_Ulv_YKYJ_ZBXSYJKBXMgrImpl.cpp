#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYJKBXMgrImpl.h"

#include <exception>
#include <utility>
#include <vector>

#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/Format.h"
#include "withholdcore/core/f_YKYJFieldColumns.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"
#include "withholdcore/details/f_YKYJPlatformPolicies.h"
#include <nlohmann/json.hpp>

namespace withholdcore {

namespace {

constexpr const char* ManagerName = ZBXSYJKBXManagerName;
constexpr auto Qualified = ZBXSYJKBXQualified;
using details::PlatformDBFailedText;
using details::PlatformSQLErrorCode;

// --- the stored columns of a policy, from the field table

using TColumn = TFieldColumn<IUlv_YKYJ_ZBXSYJKBXItem>;

#define ULV_ZBXSYJKBX_COLUMN(...) ULV_MAIN_FIELD_COLUMN(IUlv_YKYJ_ZBXSYJKBXItem, __VA_ARGS__)
const std::vector<TColumn>& Columns() {
    static const std::vector<TColumn> columns = [] {
        std::vector<TColumn> list{ULV_ZBXSYJKBX_ITEM_FIELDS(ULV_ZBXSYJKBX_COLUMN)};
        // The platform's record id has its own column name.
        for (TColumn& c : list)
            if (std::string_view(c.Name) == "PushtotaxID") c.Name = "LSID";
        return list;
    }();
    return columns;
}
#undef ULV_ZBXSYJKBX_COLUMN

const std::string& InsertSQL() {
    static const std::string text = std::string("INSERT INTO ") + ZBXSYJKBXTableName +
                                    " (KJYWRID, SDYF, " + FieldColumnList(Columns()) +
                                    ") VALUES (" + FieldPlaceholders(Columns().size() + 2) + ")";
    return text;
}

const std::string& DeleteSQL() {
    static const std::string text =
        std::string("DELETE FROM ") + ZBXSYJKBXTableName + " WHERE KJYWRID = ? AND SDYF = ?";
    return text;
}

// The policy's columns as the listing selects them, each of the policy table A.
std::string SelectList() {
    std::string list;
    for (const TColumn& c : Columns())
        list += std::string(list.empty() ? "" : ", ") + "A." + c.Name;
    return list;
}

// The columns of the export and the print, in their order.
const std::vector<details::TPolicyColumn>& OutputColumns() {
    using details::TPolicyValue;
    static const std::vector<details::TPolicyColumn> columns{
        {"GH", TPolicyValue::Text, 80},      {"XM", TPolicyValue::Text, 100},
        {"GJ", TPolicyValue::Country, 100},  {"ZZLX", TPolicyValue::CertificateName, 100},
        {"ZZHM", TPolicyValue::Text, 100},   {"SYSBM", TPolicyValue::Text, 140},
        {"NDBF", TPolicyValue::Amount, 0},   {"NDKDKBF", TPolicyValue::Amount, 0},
        {"YDBF", TPolicyValue::Amount, 0},   {"YDKDKBF", TPolicyValue::Amount, 0},
        {"BDSXRQ", TPolicyValue::Text, 140}, {"DKZT", TPolicyValue::DKZTCaption, 140},
        {"SJXGSJ", TPolicyValue::Text, 140}};
    return columns;
}

std::string Member(const details::TAnswerMembers& members, const char* key) {
    const auto found = members.find(key);
    return found == members.end() ? std::string() : found->second;
}

ULV_SERVICE_CLASS(TUlv_YKYJ_ZBXSYJKBXManager);

void RegisterZBXSYJKBXManager() {
    framework::RegisterServiceClass(IUlv_YKYJ_ZBXSYJKBXManager::IID,
                                    &TUlv_YKYJ_ZBXSYJKBXManager_Class);
}

void UnRegisterZBXSYJKBXManager() {
    framework::UnRegisterServiceClass(IUlv_YKYJ_ZBXSYJKBXManager::IID);
}

const framework::TUnitRegistration Registration(RegisterZBXSYJKBXManager,
                                                UnRegisterZBXSYJKBXManager);

}  // namespace

TUlv_YKYJ_ZBXSYJKBXManager::TUlv_YKYJ_ZBXSYJKBXManager()
    : FErrorInfo(framework::CreateErrorInfo()) {
    // Without the dictionary the list stays empty and the listing says so.
    framework::RunGuarded(FErrorInfo.Get(), Qualified("Create"),
                          [&] { FSdxmTableList = details::NewSdxmTableList(); });
}

int32_t TUlv_YKYJ_ZBXSYJKBXManager::DownLoadSYJKBXXX(rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems>& list,
                                                     svclib::IProgressView* progress) {
    auto view = details::ProgressOrDefault(progress);
    view->Start("正在下载保单信息，请稍等", 100, "进度");
    const int32_t result =
        framework::RunGuarded(FErrorInfo.Get(), Qualified("DownLoadSYJKBXXX"), [&]() -> int32_t {
            const auto [first, last] = details::MonthDays(details::CurrentMonth());
            nlohmann::ordered_json body;
            body["skssqq"] = first;
            body["skssqz"] = last;
            view->SetPosition(10);
            std::string answer;
            if (details::PostToPlatform(*FErrorInfo, "J024", CredentialHealth, body.dump(),
                                        answer) != 0)
                return -1;
            view->SetPosition(50);
            std::vector<details::TAnswerMembers> elements;
            if (!details::ReadPolicyAnswer(answer, elements)) {
                framework::DebugLogError("[" + Qualified("DownLoadSYJKBXXX") + "]反馈报文不合法");
                FErrorInfo->SetError(1, "反馈报文不合法");
                return -1;
            }
            if (!list) list = NewZBXSYJKBXItems();
            list->Clear();
            for (const details::TAnswerMembers& m : elements) {
                auto policy = rtl::MakeRef<TUlv_YKYK_ZBXSYJKBXItem>();
                policy->SetPushtotaxID(Member(m, "sxclsjid"));
                policy->SetGJ(Member(m, "gj"));
                policy->SetXM(Member(m, "xm"));
                policy->SetZZLX(details::LocalZZLX(Member(m, "zjlx")));
                policy->SetZZHM(Member(m, "zjhm"));
                policy->SetSYSBM(Member(m, "ssyhm"));
                policy->SetNDBF(details::PlatformAmount(Member(m, "ndbf")));
                policy->SetYDBF(details::PlatformAmount(Member(m, "ydbf")));
                policy->SetNDKDKBF(details::PlatformAmount(Member(m, "ndkdkbf")));
                policy->SetYDKDKBF(details::PlatformAmount(Member(m, "ydkdkbf")));
                policy->SetBQKCJE(policy->GetYDKDKBF());
                policy->SetBDSXRQ(Member(m, "bdsxrq"));
                policy->SetSJXGSJ(Member(m, "sjxgsj"));
                policy->SetBDZT("01");
                if (auto person =
                        details::PersonByCertificate(policy->GetZZLX(), policy->GetZZHM())) {
                    policy->SetNsrID(person->GetNSRID());
                    policy->SetGH(person->GetGH());
                }
                list->AddZBXSYJKBXItem(rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItem>(policy.Get()));
            }
            view->SetPosition(60);
            const int32_t saved =
                details::InOneTransaction({[&] { return SaveObjects(list.Get(), view.Get()); }});
            view->SetPosition(100);
            return saved;
        });
    view->Finish();
    return result;
}

int32_t TUlv_YKYJ_ZBXSYJKBXManager::SaveObjects(IUlv_YKYJ_ZBXSYJKBXItems* list,
                                                svclib::IProgressView*) {
    return framework::RunGuarded(FErrorInfo.Get(), Qualified("SaveObjects"), [&]() -> int32_t {
        const int32_t agent = details::CurrentAgent();
        const std::string sdyf = details::CurrentMonth();
        static const details::TRowStatements statements{ManagerName, DeleteSQL(), InsertSQL(),
                                                        PlatformDBFailedText, PlatformDBFailedText};
        const int32_t count = list ? list->GetCount() : 0;
        const int32_t result = details::ReplaceRows(
            *FErrorInfo, statements, "SaveObjects", {agent, sdyf}, count, [&](int32_t i) {
                std::vector<dbgate::DBParam> params{agent, sdyf};
                auto policy = list->GetZBXSYJKBXItem(i);
                for (const TColumn& c : Columns()) params.push_back(c.Value(*policy));
                return params;
            });
        if (result != 0) FErrorInfo->SetError(PlatformSQLErrorCode, PlatformDBFailedText);
        return result;
    });
}

bool TUlv_YKYJ_ZBXSYJKBXManager::MakeUpQuerySQL(IUlv_YKYJ_ZBXSYJKBXQueryCondition* condition,
                                                TYKYJSQL& sql) {
    return framework::RunGuardedBool(FErrorInfo.Get(), Qualified("MakeUpQuerySQL"), [&] {
        sql = {};
        if (!FSdxmTableList || FSdxmTableList->Count() == 0) {
            FErrorInfo->SetError(1, "查询数据异常，请联系软件开发商。");
            framework::DebugLogError(
                "TUlv_YKYJ_ZBXSYJKBXManager.MakeUpQuerySQL 所得项目列表为空或未指定所得项目。");
            return false;
        }
        const std::string sdyf = details::CurrentMonth();
        const TYKYJSQL deducted = details::DeductedPersonsSQL(*FSdxmTableList, "SYJKBX");
        sql.Add("SELECT " + SelectList() + ", B.SYJKBX FROM " + ZBXSYJKBXTableName +
                " A LEFT JOIN (");
        sql.Add(deducted);
        sql.Add(
            ") B ON A.NSRID = B.NSRID WHERE A.KJYWRID = ? AND date(A.BDSXRQ) <= ? AND "
            "A.SDYF = ?",
            {details::CurrentAgent(), details::MonthDays(sdyf).first, sdyf});
        if (condition) {
            details::AddLikeFilter(sql, "A.XM", condition->GetXM());
            const std::string bdzt = condition->GetBDZT();
            if (!bdzt.empty() && bdzt != "00") sql.Add(" AND A.BDZT = ?", {bdzt});
            details::AddLikeFilter(sql, "A.SYSBM", condition->GetSYSBM());
        }
        sql.Add(" ORDER BY A.rowid");
        return true;
    });
}

bool TUlv_YKYJ_ZBXSYJKBXManager::FillItemByQuery(IUlv_YKYJ_ZBXSYJKBXItem& policy,
                                                 dbgate::IDBQuery& query) {
    return framework::RunGuardedBool(FErrorInfo.Get(), Qualified("FillItemByQuery"), [&] {
        ReadFieldColumns(query, policy, Columns());
        // NULL when the person has no such row: not deducted.
        auto deducted = query.GetRecord()->Field(static_cast<int32_t>(Columns().size()));
        policy.SetDKZT(!deducted->IsNull() && deducted->AsCurrency() > rtl::Currency() ? "1" : "0");
        if (auto person = details::PersonByCertificate(policy.GetZZLX(), policy.GetZZHM()))
            policy.SetGH(person->GetGH());
        return true;
    });
}

int32_t TUlv_YKYJ_ZBXSYJKBXManager::LoadObjects(rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems>& list,
                                                IUlv_YKYJ_ZBXSYJKBXQueryCondition* condition,
                                                svclib::IProgressView* progress) {
    return framework::RunGuarded(FErrorInfo.Get(), Qualified("LoadObjects"), [&]() -> int32_t {
        if (!list) list = NewZBXSYJKBXItems();
        list->Clear();
        auto view = details::ProgressOrDefault(progress);
        TYKYJSQL sql;
        if (!MakeUpQuerySQL(condition, sql) || sql.Empty()) return -1;
        auto query = framework::GlobalVarsMainDB(details::NoMainDBText)->NewQuery();
        query->SetSQL(sql.SQL);
        sql.BindTo(*query);
        if (!query->Open()) {
            FErrorInfo->SetError(1, PlatformDBFailedText);
            framework::DebugLogError("TUlv_YKYJ_ZBXSYJKBXManager.LoadObjects Execute SQL ERROR：" +
                                     sql.SQL);
            return -1;
        }
        const int32_t count = query->GetRecordCount();
        view->SetMax(count - 1);
        const std::string dkzt = condition ? condition->GetDKZT() : std::string();
        for (int32_t i = 0; !query->Eof(); query->Next(), ++i) {
            view->SetPosition(i);
            view->SetCaption(
                rtl::Format("正在加载[%s]信息[%d/%d]，请稍等...", {"商业健康保险", i + 1, count}));
            auto policy = NewZBXSYJKBXItem();
            if (!FillItemByQuery(*policy, *query)) return -1;
            if (!dkzt.empty() && dkzt != policy->GetDKZT()) continue;
            list->AddZBXSYJKBXItem(policy);
        }
        return 0;
    });
}

int32_t TUlv_YKYJ_ZBXSYJKBXManager::ExportObjects(IUlv_YKYJ_ZBXSYJKBXItems* list,
                                                  std::string_view fileName,
                                                  svclib::IProgressView*) {
    framework::TDebugScope scope(Qualified("ExportObjects"));
    try {
        return details::ExportPolicyWorkbook(*FErrorInfo, ZBXSYJKBXExportTemplateName,
                                             OutputColumns(), list, fileName);
    } catch (const std::exception& e) {
        framework::DebugLogError("[" + Qualified("ExportObjects") + "]" + e.what());
        FErrorInfo->SetError(framework::ErrorCodeException, e.what());
        return -1;
    }
}

host::TReportData TUlv_YKYJ_ZBXSYJKBXManager::DoCreatePrintDataSet(IUlv_YKYJ_ZBXSYJKBXItems* list) {
    return details::PolicyDataSet(OutputColumns(), list);
}

int32_t TUlv_YKYJ_ZBXSYJKBXManager::PrintObjects(IUlv_YKYJ_ZBXSYJKBXItems* list) {
    return framework::RunGuarded(FErrorInfo.Get(), Qualified("PrintObjects"), [&] {
        return details::PrintPolicyReport(*FErrorInfo, "rpt_zbxsyjkbx.xml",
                                          DoCreatePrintDataSet(list));
    });
}

std::string TUlv_YKYJ_ZBXSYJKBXManager::BDZTCodeToCaption(std::string_view code) {
    return details::BDZTCaption(code);
}

std::string TUlv_YKYJ_ZBXSYJKBXManager::BDZTCaptionToCode(std::string_view caption) {
    return details::BDZTCode(caption);
}

std::string TUlv_YKYJ_ZBXSYJKBXManager::DKZTCodeToCaption(std::string_view code) {
    return details::DKZTCaption(code);
}

std::string TUlv_YKYJ_ZBXSYJKBXManager::DKZTCaptionToCode(std::string_view caption) {
    return details::DKZTCode(caption);
}

std::string TUlv_YKYJ_ZBXSYJKBXManager::GetBDZTCaptions() { return "全部\r\n有效\r\n中止\r\n终止"; }

rtl::Ref<IUlv_YKYJ_ZBXSYJKBXQueryCondition> TUlv_YKYJ_ZBXSYJKBXManager::NewQueryCondition() {
    auto condition = rtl::MakeRef<TUlv_YKYJ_ZBXSYJKBXQueryCondition>();
    condition->SetBDZT("01");
    return rtl::Ref<IUlv_YKYJ_ZBXSYJKBXQueryCondition>(condition.Get());
}

rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems> TUlv_YKYJ_ZBXSYJKBXManager::NewZBXSYJKBXItems() {
    return rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItems>(rtl::MakeRef<TUlv_YKYK_ZBXSYJKBXItems>().Get());
}

rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItem> TUlv_YKYJ_ZBXSYJKBXManager::NewZBXSYJKBXItem() {
    return rtl::Ref<IUlv_YKYJ_ZBXSYJKBXItem>(rtl::MakeRef<TUlv_YKYK_ZBXSYJKBXItem>().Get());
}

}  // namespace withholdcore
