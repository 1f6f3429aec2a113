#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbgate/DBParam.h"
#include "dbgate/IDBCommand.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "framework/BusinessObject.h"
#include "framework/f_Accessors.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "host/IReportData.h"
#include "rtl/Format.h"
#include "rtl/PluginOwned.h"
#include "withholdcore/core/f_YKYJFieldColumns.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"
#include "withholdcore/details/f_YKYJPlatformPolicies.h"
#include <nlohmann/json.hpp>

// The one procedure of the platform's policy managers (health and pension): the month's
// download and its storage, the listing with the deduction state, the export and the print, the
// take-over into the income rows and the details, and the report back. Each manager gives its
// record traits (TTraits) and the steps that differ: the policy of an answer's element, the
// listing's statement, the check, the rows' amounts and the details' values.
//
// TTraits is a TPolicyRecord with its Names.
namespace withholdcore::details {

// The names and codes of one kind of policy.
struct TPolicyNames {
    const char* ClassName;       // the manager's, in its trace and error lines
    const char* TableName;       // the stored policies
    const char* Caption;         // the listing's "正在加载[..]信息"
    const char* ExportTemplate;  // in the client's templates folder
    const char* PrintConfig;     // the print's configuration
    const char* DownloadAction;  // the platform's actions
    const char* UploadAction;
    int32_t Credential;            // CredentialHealth or CredentialPension
    const char* DeductedColumn;    // the income rows' amount: "SYJKBX" or "SYYLBX"
    bool FirstRowPerPerson;        // the take-over's rows: the first of each person only
    const char* DetailsOperation;  // the details' write, as its log lines name it
};

// What each kind of policy defines for itself: its stored columns (from its field table), the
// columns of the export and the print, new records, the policy of one element of the platform's
// answer, and its details row: the statements that write it (from the details table's columns)
// and their values (exists keys, written values, update keys).
template <class Item, class Items, class Condition>
struct TPolicyRecord {
    using TItem = Item;
    using TItems = Items;
    using TCondition = Condition;
    static const std::vector<TFieldColumn<Item>>& Columns();
    static const std::vector<TPolicyColumn>& OutputColumns();
    static rtl::Ref<Item> NewItem();
    static rtl::Ref<Items> NewItems();
    static rtl::Ref<Item> PolicyOf(const TAnswerMembers& members, const std::string& sdyf);
    static const TKeyedRowStatements& DetailStatements();
    static std::vector<dbgate::DBParam> DetailKeys(Item& policy, int32_t agent,
                                                   const std::string& sdyf);
    static std::vector<dbgate::DBParam> DetailValues(Item& policy, int32_t agent,
                                                     const std::string& sdyf);
    static std::vector<dbgate::DBParam> DetailWhere(Item& policy, int32_t agent,
                                                    const std::string& sdyf);
};

// The stored columns of a policy from its field table: the platform's record id has its own
// column name LSID.
template <class TItem>
std::vector<TFieldColumn<TItem>> PolicyColumns(std::vector<TFieldColumn<TItem>> list) {
    for (auto& column : list)
        if (std::string_view(column.Name) == "PushtotaxID") column.Name = "LSID";
    return list;
}

template <class TSelf, class TIntf, class TTraits>
class TPlatformPolicyManager : public framework::TBusinessObjectImpl<TIntf> {
public:
    using TItem = typename TTraits::TItem;
    using TItems = typename TTraits::TItems;
    using TCondition = typename TTraits::TCondition;
    // The list type of the interface the manager implements (each interface names its own).
    using TSdxmTableList = decltype(std::declval<TIntf&>().GetSdxmTableList());

    TPlatformPolicyManager() : FErrorInfo(framework::CreateErrorInfo()) {
        // Without the dictionary the list stays empty and the listing says so.
        framework::RunGuarded(FErrorInfo.Get(), Qualified("Create"),
                              [&] { FSdxmTableList = NewSdxmTableList(); });
    }

    static std::string Qualified(std::string_view operation) {
        return std::string(TTraits::Names.ClassName) + "." + std::string(operation);
    }

    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FErrorInfo; }
    TSdxmTableList GetSdxmTableList() override { return FSdxmTableList; }
    void SetSdxmTableList(TSdxmTableList list) override { FSdxmTableList = std::move(list); }
    std::string DKZTCodeToCaption(std::string_view code) override { return DKZTCaption(code); }
    std::string DKZTCaptionToCode(std::string_view caption) override { return DKZTCode(caption); }

    int32_t ImportToDUDI(TItems* list, std::string_view sdxm,
                         svclib::IProgressView* progress) override {
        if (!list) return -1;
        auto view = ProgressOrDefault(progress);
        view->Start("正在进行自动抵扣，请稍等", 100, "进度");
        const int32_t result =
            framework::RunGuarded(FErrorInfo.Get(), Qualified("ImportToDUDI"), [&]() -> int32_t {
                if (!SyncInfoFormNSRJCXXB()) return -1;
                std::string param;
                framework::GetBaseFuncs()->SetParamValue(param, "SDXM", sdxm);
                rtl::Ref<IUlv_YKYJ_TaxItems> rows;
                if (LoadPersonTaxItems(rows, sdxm) != 0) return -1;
                rtl::Ref<TItems> accepted;
                if (Self().VerifyPolicies(list, rows.Get(), param, accepted) != 0) return -1;
                // The rows and the details together, or neither.
                return InOneTransaction(
                    {[&] { return Self().TakeIntoRows(rows.Get(), accepted.Get(), sdxm); },
                     [&] { return Self().TakeIntoDetails(accepted.Get()); }});
            });
        view->Finish();
        return result;
    }

    int32_t LoadObjects(rtl::Ref<TItems>& list, TCondition* condition,
                        svclib::IProgressView* progress) override {
        return framework::RunGuarded(FErrorInfo.Get(), Qualified("LoadObjects"), [&]() -> int32_t {
            if (!list) list = TTraits::NewItems();
            list->Clear();
            auto view = ProgressOrDefault(progress);
            TYKYJSQL sql;
            if (!Self().MakeUpQuerySQL(condition, sql) || sql.Empty()) return -1;
            auto query = framework::GlobalVarsMainDB(NoMainDBText)->NewQuery();
            query->SetSQL(sql.SQL);
            sql.BindTo(*query);
            if (!query->Open()) {
                FErrorInfo->SetError(1, PlatformDBFailedText);
                LogStatementFailure(TTraits::Names.ClassName, "LoadObjects", " SQL ERROR:", sql.SQL,
                                    query->GetLastError());
                return -1;
            }
            const int32_t count = query->GetRecordCount();
            view->SetMax(count - 1);
            const std::string dkzt = condition ? condition->GetDKZT() : std::string();
            for (int32_t i = 0; !query->Eof(); query->Next(), ++i) {
                view->SetPosition(i);
                view->SetCaption(rtl::Format("正在加载[%s]信息[%d/%d]，请稍等...",
                                             {TTraits::Names.Caption, i + 1, count}));
                auto policy = TTraits::NewItem();
                if (!FillPolicy(*policy, *query)) return -1;
                if (!dkzt.empty() && dkzt != policy->GetDKZT()) continue;
                static_cast<framework::IItems&>(*list).Add(rtl::Query<rtl::IInterface>(policy));
            }
            return 0;
        });
    }

    int32_t ExportObjects(TItems* list, std::string_view fileName,
                          svclib::IProgressView*) override {
        return framework::RunGuarded(FErrorInfo.Get(), Qualified("ExportObjects"), [&] {
            return ExportPolicyWorkbook(*FErrorInfo, TTraits::Names.ExportTemplate,
                                        TTraits::OutputColumns(), list, fileName);
        });
    }

    int32_t PrintObjects(TItems* list) override {
        return framework::RunGuarded(FErrorInfo.Get(), Qualified("PrintObjects"), [&] {
            return PrintPolicyReport(*FErrorInfo, TTraits::Names.PrintConfig,
                                     DoCreatePrintDataSet(list));
        });
    }

    // --- the steps behind the operations, open to the tests
    host::TReportData DoCreatePrintDataSet(TItems* list) {
        return PolicyDataSet(TTraits::OutputColumns(), list);
    }

    // Gives the stored policies without a person the NSRID of their person.
    bool SyncInfoFormNSRJCXXB() {
        return framework::RunGuardedBool(FErrorInfo.Get(), Qualified("SyncInfoFormNSRJCXXB"), [&] {
            return SyncPolicyPersons(*FErrorInfo, TTraits::Names.ClassName,
                                     TTraits::Names.TableName);
        });
    }

protected:
    TSelf& Self() { return static_cast<TSelf&>(*this); }

    // The month's policies from the platform's answer to the download action, stored in place
    // of the month's earlier ones.
    int32_t DownloadPolicies(std::string_view operation, rtl::Ref<TItems>& list,
                             svclib::IProgressView* progress) {
        auto view = ProgressOrDefault(progress);
        view->Start("正在下载保单信息，请稍等", 100, "进度");
        const int32_t result =
            framework::RunGuarded(FErrorInfo.Get(), Qualified(operation), [&]() -> int32_t {
                const std::string sdyf = CurrentMonth();
                const auto [first, last] = MonthDays(sdyf);
                nlohmann::ordered_json body;
                body["skssqq"] = first;
                body["skssqz"] = last;
                view->SetPosition(10);
                std::string answer;
                if (PostToPlatform(*FErrorInfo, TTraits::Names.DownloadAction,
                                   TTraits::Names.Credential, body.dump(), answer) != 0)
                    return -1;
                view->SetPosition(50);
                std::vector<TAnswerMembers> elements;
                if (!ReadPolicyAnswer(answer, elements)) {
                    framework::DebugLogError("[" + Qualified(operation) + "]反馈报文不合法");
                    FErrorInfo->SetError(1, "反馈报文不合法");
                    return -1;
                }
                if (!list) list = TTraits::NewItems();
                list->Clear();
                for (const TAnswerMembers& members : elements) {
                    auto policy = TTraits::PolicyOf(members, sdyf);
                    if (auto person = PersonByCertificate(policy->GetZZLX(), policy->GetZZHM())) {
                        policy->SetNsrID(person->GetNSRID());
                        policy->SetGH(person->GetGH());
                    }
                    static_cast<framework::IItems&>(*list).Add(rtl::Query<rtl::IInterface>(policy));
                }
                view->SetPosition(60);
                const int32_t saved = InOneTransaction({[&] { return SavePolicies(list.Get()); }});
                view->SetPosition(100);
                return saved;
            });
        view->Finish();
        return result;
    }

    // Replaces the current agent's stored policies of the month with the list's.
    int32_t SavePolicies(TItems* list) {
        return framework::RunGuarded(FErrorInfo.Get(), Qualified("SaveObjects"), [&]() -> int32_t {
            const int32_t agent = CurrentAgent();
            const std::string sdyf = CurrentMonth();
            static const TRowStatements statements{TTraits::Names.ClassName, DeleteSQL(),
                                                   InsertSQL(), PlatformDBFailedText,
                                                   PlatformDBFailedText};
            std::vector<rtl::Ref<TItem>> policies;
            const int32_t count = list ? list->GetCount() : 0;
            for (int32_t i = 0; i < count; ++i)
                if (auto policy = rtl::Query<TItem>(list->GetItem(i))) policies.push_back(policy);
            const int32_t result =
                ReplaceRows(*FErrorInfo, statements, "SaveObjects", {agent, sdyf},
                            static_cast<int32_t>(policies.size()), [&](int32_t i) {
                                std::vector<dbgate::DBParam> params{agent, sdyf};
                                for (const auto& c : TTraits::Columns())
                                    params.push_back(c.Value(*policies[i]));
                                return params;
                            });
            if (result != 0) FErrorInfo->SetError(PlatformSQLErrorCode, PlatformDBFailedText);
            return result;
        });
    }

    // The listing's statement over the policy table A and the deducted persons B, the month's
    // policies of the current agent; the manager's filters follow.
    bool BeginQuerySQL(TYKYJSQL& sql, std::string_view where,
                       std::initializer_list<dbgate::DBParam> params) {
        sql = {};
        if (!FSdxmTableList || FSdxmTableList->Count() == 0) {
            FErrorInfo->SetError(1, "查询数据异常，请联系软件开发商。");
            framework::DebugLogError(Qualified("MakeUpQuerySQL") +
                                     " 所得项目列表为空或未指定所得项目。");
            return false;
        }
        std::string list;
        for (const auto& c : TTraits::Columns())
            list += std::string(list.empty() ? "" : ", ") + "A." + c.Name;
        sql.Add("SELECT " + list + ", B." + TTraits::Names.DeductedColumn + " FROM " +
                TTraits::Names.TableName + " A LEFT JOIN (");
        sql.Add(DeductedPersonsSQL(*FSdxmTableList, TTraits::Names.DeductedColumn));
        sql.Add(") B ON A.NSRID = B.NSRID WHERE A.KJYWRID = ? AND " + std::string(where), params);
        return true;
    }

    // The policy from the listing's current record.
    bool FillPolicy(TItem& policy, dbgate::IDBQuery& query) {
        return framework::RunGuardedBool(FErrorInfo.Get(), Qualified("FillItemByQuery"), [&] {
            ReadFieldColumns(query, policy, TTraits::Columns());
            // NULL when the person has no such row: not deducted.
            auto deducted =
                query.GetRecord()->Field(static_cast<int32_t>(TTraits::Columns().size()));
            policy.SetDKZT(!deducted->IsNull() && deducted->AsCurrency() > rtl::Currency() ? "1"
                                                                                           : "0");
            if (auto person = PersonByCertificate(policy.GetZZLX(), policy.GetZZHM()))
                policy.SetGH(person->GetGH());
            return true;
        });
    }

    // The month's rows of the item; -1 for an item without rows of this kind.
    int32_t LoadPersonTaxItems(rtl::Ref<IUlv_YKYJ_TaxItems>& rows, std::string_view sdxm) {
        return framework::RunGuarded(FErrorInfo.Get(), Qualified("LoadTaxItems"), [&]() -> int32_t {
            auto manager = ItemManagerOf(sdxm);
            if (!manager) return -1;
            LoadPersonRows(*manager, rows, TTraits::Names.FirstRowPerPerson);
            return 0;
        });
    }

    // One details row per accepted policy: updated where the exists statement finds one, else
    // inserted, with TTraits::DetailStatements. DetailKeys gives the exists statement's values,
    // DetailValues the written ones (in the statements' column order), DetailWhere the update's
    // key values.
    int32_t WriteDetails(TItems* accepted) {
        const TKeyedRowStatements& statements = TTraits::DetailStatements();
        const std::string& existsSQL = statements.ExistsSQL;
        const std::string& insertSQL = statements.InsertSQL;
        const std::string& updateSQL = statements.UpdateSQL;
        const std::string operation = TTraits::Names.DetailsOperation;
        return framework::RunGuarded(FErrorInfo.Get(), Qualified(operation), [&]() -> int32_t {
            const int32_t agent = CurrentAgent();
            const std::string sdyf = CurrentMonth();
            auto db = framework::GlobalVarsMainDB(NoMainDBText);
            const auto failed = [&](const std::string& sql, std::string_view reason) {
                FErrorInfo->SetError(PlatformSQLErrorCode, PlatformDBFailedText);
                LogStatementFailure(TTraits::Names.ClassName, operation, " SQL ERROR:", sql,
                                    reason);
                return -1;
            };
            const int32_t count = accepted ? accepted->GetCount() : 0;
            for (int32_t i = 0; i < count; ++i) {
                auto policy = rtl::Query<TItem>(accepted->GetItem(i));
                auto query = db->NewQuery();
                TYKYJSQL exists(existsSQL);
                exists.Params = TTraits::DetailKeys(*policy, agent, sdyf);
                query->SetSQL(existsSQL);
                exists.BindTo(*query);
                if (!query->Open()) return failed(existsSQL, query->GetLastError());
                const bool found = !query->Eof();
                query->Close();
                TYKYJSQL statement(found ? updateSQL : insertSQL);
                statement.Params = TTraits::DetailValues(*policy, agent, sdyf);
                if (found) {
                    const auto where = TTraits::DetailWhere(*policy, agent, sdyf);
                    statement.Params.insert(statement.Params.end(), where.begin(), where.end());
                }
                auto command = db->NewCommand();
                command->SetSQL(statement.SQL);
                statement.BindTo(*command);
                if (!command->Execute()) return failed(statement.SQL, command->GetLastError());
            }
            return 0;
        });
    }

    // Reports the month's details back with the upload action: 0 without sending when there
    // are none; the credential used marked at once.
    int32_t ReportBack(std::string_view operation, rtl::TDateTime submitTime,
                       svclib::IProgressView* progress) {
        return framework::RunGuarded(FErrorInfo.Get(), Qualified(operation), [&]() -> int32_t {
            std::string request;
            const int32_t generated = Self().GenerateBody(request, submitTime, progress);
            if (generated != 0) return generated == 1 ? 0 : -1;
            rtl::Ref<IUlv_YKYJ_ZBXSFPZInfo> credential;
            std::string answer;
            if (PostToPlatform(*FErrorInfo, TTraits::Names.UploadAction, TTraits::Names.Credential,
                               request, answer, &credential) != 0) {
                framework::DebugLogError("[" + Qualified(operation) + "] 上传抵扣信息失败。");
                return -1;
            }
            if (MarkCredentialUsed(*FErrorInfo, *credential, rtl::Now()) != 0) {
                framework::DebugLogError("[" + Qualified(operation) + "] 更新身份凭证信息失败。");
                return -1;
            }
            return 0;
        });
    }

    // The report's body from the month's details the statement selects (bound to the agent and
    // the month), one element per record that rowOf gives (false leaves the record out): 0, 1
    // when there are none, -1. header adds the manager's own members before "skssqq".
    int32_t ReportBody(
        std::string& body, rtl::TDateTime submitTime, const std::string& sql,
        std::string_view operation, const std::function<void(nlohmann::ordered_json&)>& header,
        const std::function<bool(dbgate::IDBRecord&, nlohmann::ordered_json&)>& rowOf) {
        const std::string sdyf = CurrentMonth();
        auto query = framework::GlobalVarsMainDB(NoMainDBText)->NewQuery();
        query->SetSQL(sql);
        TYKYJSQL(sql, {CurrentAgent(), sdyf}).BindTo(*query);
        if (!query->Open()) {
            FErrorInfo->SetError(PlatformSQLErrorCode, PlatformDBFailedText);
            LogStatementFailure(TTraits::Names.ClassName, operation, " SQL ERROR:", sql,
                                query->GetLastError());
            return -1;
        }
        if (query->Eof()) return 1;
        const auto [first, last] = MonthDays(sdyf);
        nlohmann::ordered_json json;
        json["pzzldm"] = "BDA0610135";
        header(json);
        json["skssqq"] = first;
        json["skssqz"] = last;
        json["fbscsj"] = rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", submitTime);
        json["mxsjx"] = nlohmann::ordered_json::array();
        for (; !query->Eof(); query->Next()) {
            nlohmann::ordered_json row;
            if (rowOf(*query->GetRecord(), row)) json["mxsjx"].push_back(std::move(row));
        }
        body = json.dump();
        return 0;
    }

    rtl::Ref<framework::IErrorInfo> FErrorInfo;
    TSdxmTableList FSdxmTableList;

private:
    static const std::string& InsertSQL() {
        static rtl::TPluginOwned<const std::string> text;
        return text.Get([] {
            return std::string("INSERT INTO ") + TTraits::Names.TableName + " (KJYWRID, SDYF, " +
                   FieldColumnList(TTraits::Columns()) + ") VALUES (" +
                   FieldPlaceholders(TTraits::Columns().size() + 2) + ")";
        });
    }
    static const std::string& DeleteSQL() {
        static rtl::TPluginOwned<const std::string> text;
        return text.Get([] {
            return std::string("DELETE FROM ") + TTraits::Names.TableName +
                   " WHERE KJYWRID = ? AND SDYF = ?";
        });
    }
};

}  // namespace withholdcore::details
