/*
 * Fetches company master data and assessment rules from the tax service as JSON and turns them
 * into company records and database rows. Both downloaders work alike: they put the company's
 * number into the current agent, post a request, check the texts of the answer and fill records
 * through PhraseQyxx. The company downloader builds a list and remembers ticket tokens, while the
 * other refreshes one company, stores its rules in a transaction and then updates the code
 * dictionaries. They share state beyond their own fields: the current agent, the service factory's
 * parameters, the user configuration and the CA manager's token.
 */
#include "admincore/core/f_DKDJDownLoaders.h"

#include <climits>
#include <utility>

#include "admincore/core/f_AdminUtils.h"
#include "framework/ca/f_CAManagerIntf.h"
#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "framework/net/f_NetIntf.h"
#include "dbgate/IDBCommand.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "rtl/JsonDepth.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace admincore {

namespace {

constexpr const char* ErrUnsupportedKind = "注册失败，不支持的注册类型。";
constexpr const char* ErrNoReply = "网络异常，未收到反馈信息。";
constexpr const char* ErrBadCompany = "解析企业信息报文出错。";
constexpr const char* TicketSection = "CurrentNsrsbh_BJ";
constexpr const char* TicketKey = "CurrentNsrsbh";
constexpr const char* BranchListParam = "BTFDWDJXHLIST";

// A member's text: strings as they stand, numbers and flags in their JSON spelling, absent or
// null members empty.
std::string MemberText(const nlohmann::json& object, const char* name) {
    if (!object.is_object()) return {};
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    // The number 1 gives "1" and the flag true gives "true", so a caller comparing with "1"
    // accepts the number and the string "1" but not the flag.
    return it->dump();
}

// Text that is no number and numbers outside 32 bits both give 0: "2147483647" is kept,
// "2147483648" becomes 0. The range is checked before the cast, which would otherwise change the
// value silently.
int32_t IntOrZero(const std::string& text) {
    int64_t number = 0;
    if (!rtl::TryStrToInt64(text, number) || number < INT32_MIN || number > INT32_MAX) return 0;
    return static_cast<int32_t>(number);
}

// The request header is filled from the current agent, so the company asked about stands in
// for it while a request runs; the agent gets its own numbers back on every way out.
class TAgentStandIn {
public:
    explicit TAgentStandIn(std::string_view kjywrbm) : FAgent(framework::GlobalVarsKjywrInfo()) {
        // Without a current agent there is nothing to replace, and the destructor then has nothing
        // to restore.
        if (!FAgent) return;
        // Both old numbers are saved before either is overwritten.
        FSwdjzh = FAgent->GetSWDJZH();
        FKjywrbm = FAgent->GetKJYWRBM();
        FAgent->SetSWDJZH(kjywrbm);
        FAgent->SetKJYWRBM(kjywrbm);
    }
    ~TAgentStandIn() {
        if (!FAgent) return;
        FAgent->SetSWDJZH(FSwdjzh);
        FAgent->SetKJYWRBM(FKjywrbm);
    }
    // A copy would restore the numbers a second time when it is destroyed, perhaps after another
    // request has set its own.
    TAgentStandIn(const TAgentStandIn&) = delete;
    TAgentStandIn& operator=(const TAgentStandIn&) = delete;

private:
    rtl::Ref<framework::IKjywrInfo> FAgent;
    std::string FSwdjzh;
    std::string FKjywrbm;
};

// Result starts as -1, the value that the callers treat as a failed transport.
struct TPosted {
    int32_t Result = -1;
    std::string Reply;
};

// Sends one JSON body under the given action code and returns the transport's result with the
// response text. Missing interfaces throw, so callers run it inside a RunGuarded block.
TPosted Post(std::string_view action, const nlohmann::json& body,
             framework::IErrorInfo& errorInfo) {
    auto net = framework::GlobalVarsJsonNetManager();
    if (!net) throw rtl::Exception("没有可用的网络管理接口。");
    auto info = net->NewNetInfo(action);
    if (!info) throw rtl::Exception("创建网络请求失败。");
    info->SetRequestText(body.dump());
    TPosted posted;
    posted.Result = net->HttpPost(info.Get());
    // The text is taken even after a failed post, because the company download tells an empty
    // reply from one that has content.
    posted.Reply = info->GetResponseText();
    // The reason is copied into the caller's error info here, since the net manager is not handed
    // back to the caller.
    if (posted.Result == -1) errorInfo.Assign(net->GetErrorInfo().Get());
    return posted;
}

// Leaves exactly one entry for the branch list in the service factory's shared parameters. Without
// a factory or parameters it does nothing.
void ReplaceBranchList(const std::string& text) {
    auto factory = framework::GetServiceFactory();
    auto params = factory ? factory->GetParams() : nullptr;
    if (!params) return;
    // The index is searched anew after each deletion, because deleting moves the later entries;
    // this also clears duplicates.
    for (int32_t i = params->IndexOf(BranchListParam); i >= 0; i = params->IndexOf(BranchListParam))
        params->Delete(i);
    params->Add(BranchListParam, text);
}

// The names the refusal of a company text gives the members the clerk sees.
constexpr std::pair<const char*, const char*> CompanyTextLabels[] = {
    {"nsrmc", "纳税人名称"},
    {"bsrxm", "办税人员"},
    {"cwfzrxm", "财务负责人"},
    {"fddbrxm", "法定代表人"},
    {"zcdz", "注册地址"},
    {"zcdlxdh", "联系电话"},
    {"zgswj_mc", "主管税务机关"},
    {"zgswskfj_mc", "主管税务科（分局）"},
    {"hy_mc", "行业"},
    {"djzclx_mc", "登记注册类型"},
    {"kzztdjlx_mc", "课征主体登记类型"},
    {"nsrzt_mc", "纳税人状态"},
    {"shxydm", "统一社会信用代码"},
    {"nsrsbh", "纳税人识别号"},
};

}  // namespace

// Returns the message for the first unacceptable text in jcxx, or an empty string if there is
// none. It changes nothing, so callers can run it before filling a record. Members that are not
// strings are passed over, and kzxx is not examined.
std::string RefusedCompanyText(const nlohmann::json& company) {
    if (!company.is_object()) return {};
    auto jcxx = company.find("jcxx");
    // A malformed company is not refused here. An absent jcxx makes PhraseQyxx throw, and its
    // callers report that as an unreadable company.
    if (jcxx == company.end() || !jcxx->is_object()) return {};
    for (const auto& [member, value] : jcxx->items()) {
        if (!value.is_string()) continue;
        const std::string note = rtl::HiddenCharacterNote(value.get_ref<const std::string&>());
        if (note.empty()) continue;
        // A member without an entry in the label table appears in the message under its JSON name.
        std::string label = member;
        for (const auto& [name, caption] : CompanyTextLabels)
            if (member == name) label = caption;
        return rtl::Format("企业信息[%s]含有不能显示的字符。", {label}) + note;
    }
    return {};
}

// Copies one company of an answer into a record, for both downloaders. Apart from the record it
// may also replace the shared branch list, so texts should be checked with RefusedCompanyText
// beforehand.
void PhraseQyxx(const nlohmann::json& company, framework::IKjywrInfo& record) {
    // Both sections are looked up before the first setter runs, so a missing one throws while the
    // record is still unchanged. Missing members inside them do not throw; they become empty text
    // or 0.
    const nlohmann::json& jcxx = company.at("jcxx");
    const nlohmann::json& kzxx = company.at("kzxx");
    auto text = [&](const char* name) { return MemberText(jcxx, name); };

    const std::string shxydm = text("shxydm");
    // The credit code comes first and the taxpayer number is used only when it is empty. The same
    // value then goes into both number fields of the record.
    record.SetKJYWRBM(shxydm.empty() ? text("nsrsbh") : shxydm);
    record.SetSWDJZH(record.GetKJYWRBM());
    record.SetDJXH(text("djxh"));
    record.SetSWGLM(text("nsrbm"));
    record.SetKJYWRMC(text("nsrmc"));
    record.SetDJRQ(StrToDateTimeDefEx(text("djrq"), rtl::MinDateTime));
    record.SetKZZTDJLX_DM(text("kzztdjlx_dm"));
    record.SetKZZTDJLX_MC(text("kzztdjlx_mc"));
    record.SetBSRXM(text("bsrxm"));
    record.SetCWFZR(text("cwfzrxm"));
    record.SetDWLSGX_DM(text("dwlsgx_dm"));
    record.SetFRDB(text("fddbrxm"));
    record.SetHYDM(text("hy_dm"));
    record.SetHYMC(text("hy_mc"));
    record.SetJJLX(text("djzclx_dm"));
    record.SetJJLXMC(text("djzclx_mc"));
    record.SetLXDH(text("zcdlxdh"));
    record.SetXZQH(text("zcdzxzqhsz_dm"));
    record.SetLXDZ(text("zcdz"));
    record.SetJDXZDM(text("jdxz_dm"));
    record.SetSSGLY_DM(text("ssgly_dm"));
    record.SetYZBM(text("scjydyzbm"));
    record.SetZGSWJG(text("zgswj_dm"));
    record.SetZGSWJGMC(text("zgswj_mc"));
    record.SetZGSWSKFJ_DM(text("zgswskfj_dm"));
    record.SetZGSWSKFJ_MC(text("zgswskfj_mc"));
    record.SetNSRZTMC(text("nsrzt_mc"));
    record.SetGXBZ(1);
    // Derived from the DJXH set above, so it has to come after that setter: an empty number gives
    // "N", any other "Y".
    record.SetXJHZBZ(record.GetDJXH().empty() ? "N" : "Y");

    record.SetSFTDHY(MemberText(kzxx, "sftdhy") == "1");
    record.SetSFZDGS(MemberText(kzxx, "sfzdgs") == "1");
    record.SetFBMSBBABZ(IntOrZero(MemberText(kzxx, "fbmsbbabz")));
    record.SetSFTFDW(IntOrZero(MemberText(kzxx, "istfdw")));
    // The two values count only when kznjba is 1. With kznjba 1 and njbabz absent the record gets
    // 0; with kznjba absent or 0 it gets 1 whatever njbabz says.
    if (IntOrZero(MemberText(kzxx, "kznjba")) == 1) {
        record.SetNJBABZ(IntOrZero(MemberText(kzxx, "njbabz")));
        record.SetNJLQBABZ(IntOrZero(MemberText(kzxx, "njlqbabz")));
    } else {
        record.SetNJBABZ(1);
        record.SetNJLQBABZ(1);
    }
    auto branches = kzxx.find("btfdwlist");
    // Without an array, the record's list and the shared parameter both keep their former content,
    // while an empty array sets both to empty text.
    if (branches != kzxx.end() && branches->is_array()) {
        std::string joined;
        for (const auto& branch : *branches) {
            if (!joined.empty()) joined += ",";
            // Two branches numbered 11 and 12 give "11,12".
            joined += MemberText(branch, "djxh");
        }
        record.SetBTFDWList(joined);
        // The parameter is shared by all companies, so after an answer with several it holds the
        // list of the last one that brought an array.
        ReplaceBranchList(joined);
    }
}

// --- TDKDJCompanyDownLoader

int32_t TDKDJCompanyDownLoader::DoDownLoad(IDKDJRegisteInfo* request,
                                          rtl::Ref<framework::IKjywrInfos>& companies,
                                          svclib::IProgressView* view) {
    // Returns 0 when companies were read, 1 for an empty company list, 2 when no reply text came
    // and -1 for a refused or failed request.
    return framework::RunGuarded(FErrorInfo.Get(), "TDKDJCompanyDownLoader.DoDownLoad", [&] {
        framework::TFinishedProgress progress(view, "正在下载企业信息", 100, "进度");
        if (!request) throw rtl::Exception("没有注册请求。");
        TAgentStandIn standIn(request->GetKJYWRBM());
        const char* action = nullptr;
        nlohmann::json body = nlohmann::json::parse("{}");
        // The kind of registration decides both the action code and what identifies the company:
        // its number alone, its number with a ticket, or a login name with a password.
        switch (request->GetRegisteType()) {
            case 0:
                action = "J034";
                body["nsrsbh"] = request->GetKJYWRBM();
                body["djxh"] = "";
                body["hqkzxx"] = "Y";
                break;
            case 1:
                action = "J035";
                body["nsrsbh"] = request->GetKJYWRBM();
                body["ticket"] = request->GetLoginParam();
                break;
            case 2:
                action = "J036";
                body["name"] = request->GetLoginParam();
                body["password"] = request->GetPassWord();
                body["mobile"] = "";
                break;
            default:
                FErrorInfo->SetErrorMsg(ErrUnsupportedKind);
                return -1;
        }
        TPosted posted = Post(action, body, *FErrorInfo);
        if (posted.Reply.empty()) {
            // The transport's reason (a time-out, a refused connection, an untrusted certificate,
            // a cut connection) tells the clerk more than that nothing came back.
            if (posted.Result != -1 || FErrorInfo->GetErrorMsg().empty())
                FErrorInfo->SetErrorMsg(ErrNoReply);
            return 2;
        }
        // A reply that came with a failed transport is not parsed; Post has already passed on the
        // reason.
        if (posted.Result == -1) return -1;
        return PhraseResponse(posted.Reply, *request, companies);
    });
}

// Turns a reply into the company list in two passes, the first only checking and the second
// filling. The caller's list is reused if there is one and created otherwise.
int32_t TDKDJCompanyDownLoader::PhraseResponse(std::string_view reply, IDKDJRegisteInfo& request,
                                               rtl::Ref<framework::IKjywrInfos>& companies) {
    return framework::RunGuarded(FErrorInfo.Get(), "TDKDJCompanyDownLoader.PhraseResponse", [&] {
        // Parsed before the list is cleared, so a reply that is not valid JSON leaves the caller's
        // companies in place.
        const auto answer = rtl::ParseOutsideJson<nlohmann::json>(reply);
        auto globals = framework::GetGlobalVars();
        if (!companies) companies = globals->NewKjywrInfos();
        companies->Clear();
        const nlohmann::json& data = answer.at("data");
        const nlohmann::json& list = data.at("qylist");
        if (!list.is_array()) throw rtl::Exception("企业列表不是数组。");
        // An answer without companies is a result of its own and sets no error message.
        if (list.empty()) return 1;
        const std::string token = MemberText(data, "token");
        const bool byTicket = request.GetRegisteType() == 1;
        // A text the declaration would carry and the clerk cannot see or GBK cannot write
        // refuses the answer before any company is taken from it.
        for (const auto& one : list) {
            if (std::string refused = RefusedCompanyText(one); !refused.empty()) {
                FErrorInfo->SetErrorMsg(refused);
                return -1;
            }
        }
        for (const auto& one : list) {
            auto company = globals->NewKjywrInfo();
            int32_t filled = -1;
            try {
                PhraseQyxx(one, *company);
                filled = 0;
            } catch (const std::exception& e) {
                framework::DebugLogError(std::string("[TDKDJCompanyDownLoader.PhraseQyxx]") +
                                         e.what());
            }
            if (filled != 0) {
                FErrorInfo->SetErrorMsg(ErrBadCompany);
                // Companies read before the faulty one stay in the list, so a caller must go by
                // the return value and not by the list's content.
                return -1;
            }
            if (byTicket) {
                // Written once per company, so the last company of a ticket answer remains in the
                // configuration.
                if (auto config = framework::GlobalVarsUserConfig())
                    config->WriteValue(TicketSection, TicketKey, company->GetKJYWRBM());
                FTicketTokens.try_emplace(company->GetKJYWRBM(), token);
            }
            // PhraseQyxx does not set this value, as it comes from the request and not from the
            // answer.
            company->SetSBMS(request.GetSBMS());
            companies->Add(company);
        }
        // Reached only when every company was read, so a refused answer does not change the CA
        // manager's token.
        if (auto ca = framework::GlobalVarsCAManager()) ca->SetToken(token);
        return 0;
    });
}

// Knows only companies read by this object through a ticket registration; any other number gives
// an empty string.
std::string TDKDJCompanyDownLoader::GetTicketToken(std::string_view kjywrbm) {
    auto it = FTicketTokens.find(kjywrbm);
    return it == FTicketTokens.end() ? std::string() : it->second;
}

// --- TDKDJHdxxDownLoader

TDKDJHdxxDownLoader::TDKDJHdxxDownLoader(TClock now)
    : FNow(now ? std::move(now) : TClock([] { return rtl::Now(); })) {}

// Asks for the assessment data of one company and updates that same record in place. An empty
// reply is not singled out here as in the company download; PhraseRequest turns it into -1.
int32_t TDKDJHdxxDownLoader::DoDownLoad(framework::IKjywrInfo* company,
                                       svclib::IProgressView* view) {
    return framework::RunGuarded(FErrorInfo.Get(), "TDKDJHdxxDownLoader.DoDownLoad", [&] {
        framework::TFinishedProgress progress(view, "正在下载核定信息", 100, "进度");
        if (!company) throw rtl::Exception("没有要下载核定信息的企业。");
        TAgentStandIn standIn(company->GetKJYWRBM());
        nlohmann::json body = nlohmann::json::parse("{}");
        body["djxh"] = company->GetDJXH();
        body["swjgdm"] = company->GetZGSWJG();
        body["hqkzxx"] = "Y";
        TPosted posted = Post("J042", body, *FErrorInfo);
        if (posted.Result == -1) return -1;
        return PhraseRequest(posted.Reply, *company) == -1 ? -1 : 0;
    });
}

// Works in a fixed order: check the texts, fill the record, store the rules, update the
// dictionaries. A later failure does not undo earlier steps, so the record may be changed although
// -1 is returned, and the rules are already committed when the dictionary update fails.
int32_t TDKDJHdxxDownLoader::PhraseRequest(std::string_view reply,
                                           framework::IKjywrInfo& company) {
    return framework::RunGuarded(FErrorInfo.Get(), "TDKDJHdxxDownLoader.PhraseRequest", [&] {
        if (reply.empty()) {
            framework::DebugLogError("[TDKDJHdxxDownLoader.PhraseRequest]反馈报文不合法");
            return -1;
        }
        const auto answer = rtl::ParseOutsideJson<nlohmann::json>(reply);
        const nlohmann::json& data = answer.at("data");
        const nlohmann::json& qyxx = data.at("qyxx");
        // Fetched together with qyxx before anything is changed, so an answer lacking either part
        // throws with the record untouched.
        const nlohmann::json& gzwj = data.at("gzwj");
        if (std::string refused = RefusedCompanyText(qyxx); !refused.empty()) {
            FErrorInfo->SetErrorMsg(refused);
            return -1;
        }
        try {
            PhraseQyxx(qyxx, company);
        } catch (const std::exception& e) {
            framework::DebugLogError(std::string("[TDKDJCompanyDownLoader.PhraseQyxx]") + e.what());
            FErrorInfo->SetErrorMsg(ErrBadCompany);
            return -1;
        }
        if (DealWithGzxx(gzwj, company) == -1) return -1;
        auto dictionaries = framework::GetCodeDictService();
        if (!dictionaries) throw rtl::Exception("没有可用的代码字典服务。");
        if (dictionaries->UpdateAllDict(0) != 0) {
            FErrorInfo->Assign(dictionaries->GetErrorInfo().Get());
            return -1;
        }
        return 0;
    });
}

// Stores all rule kinds of the answer in one transaction, so that the table never holds a mixture
// of old and new rules after a failure.
int32_t TDKDJHdxxDownLoader::DealWithGzxx(const nlohmann::json& rules,
                                          framework::IKjywrInfo& company) {
    auto db = framework::GlobalVarsMainDB();
    if (!db) throw rtl::Exception("没有可用的数据库连接。");
    // Kept outside the guarded block because the rollback below needs to know, after an exception
    // too, whether a transaction was opened here.
    bool started = false;
    const int32_t result =
        framework::RunGuarded(FErrorInfo.Get(), "TDKDJHdxxDownLoader.DealWithGzxx", [&] {
            if (!rules.is_object()) throw rtl::Exception("核定规则不是对象。");
            started = db->StartTransaction();
            if (!started) {
                FErrorInfo->SetError(CompanyErrorDatabase, CompanyDatabaseFailedText);
                framework::DebugLogError("TDKDJHdxxDownLoader.DealWithGzxx 开始事务失败：" +
                                         db->GetLastError());
                return -1;
            }
            for (const char* kind : HdxxRuleKinds) {
                if (SaveGzxx(rules, kind, company) != 0) return -1;
            }
            if (!db->Commit()) {
                FErrorInfo->SetError(CompanyErrorDatabase, CompanyDatabaseFailedText);
                framework::DebugLogError("TDKDJHdxxDownLoader.DealWithGzxx 提交事务失败：" +
                                         db->GetLastError());
                return -1;
            }
            // Cleared only after a successful commit; a failed commit leaves it set and so still
            // reaches the rollback.
            started = false;
            return 0;
        });
    // Every way out but the commit leaves the table as it was.
    if (started && db->InTransaction()) db->Rollback();
    return result;
}

// Writes one rule kind as a single row per company and kind, updating an existing row and
// inserting otherwise. It neither commits nor rolls back; DealWithGzxx does that, and a result
// other than 0 makes it give up the whole set.
int32_t TDKDJHdxxDownLoader::SaveGzxx(const nlohmann::json& rules, std::string_view kind,
                                      framework::IKjywrInfo& company) {
    auto rule = rules.find(std::string(kind));
    // A kind the answer does not mention counts as success, and its stored row stays as it is.
    if (rule == rules.end()) return 0;
    auto db = framework::GlobalVarsMainDB();
    auto query = db->NewQuery();
    auto command = db->NewCommand();
    if (!query || !command) throw rtl::Exception("创建数据库接口失败。");
    const std::string selectSQL = "SELECT 1 FROM PZB_NEW WHERE KJYWRID=? AND LXID=?";
    framework::DebugWriteSQL(selectSQL);
    query->SetSQL(selectSQL);
    query->SetParam(0, dbgate::DBParam(static_cast<long long>(company.GetKJYWRID())));
    query->SetParam(1, dbgate::DBParam(std::string(kind)));
    if (!query->Open()) {
        FErrorInfo->SetError(CompanyErrorDatabase, CompanyDatabaseFailedText);
        framework::DebugLogError("TDKDJHdxxDownLoader._SaveGzxx 查询失败：" + query->GetLastError());
        return -1;
    }
    const bool exists = query->GetRecordCount() > 0;
    // The query has served its purpose once the row count is known, so it is closed before the
    // same table is written.
    query->Close();
    // Both statements name their five values in the same order, rule text, MD5, time, company and
    // kind, so the one set of bindings below fits either. Reordering the columns of one means
    // reordering the other.
    const std::string sql =
        exists ? "UPDATE PZB_NEW SET GZXX=?,MD5BM=?,GXSJ=? WHERE KJYWRID=? AND LXID=?"
               : "INSERT INTO PZB_NEW(GZXX,MD5BM,GXSJ,KJYWRID,LXID) VALUES(?,?,?,?,?)";
    framework::DebugWriteSQL(sql);
    command->ClearParams();
    command->SetSQL(sql);
    // nlohmann keeps texts as UTF-8 and dumps them unescaped, so GZXX is UTF-8.
    command->SetParam(0, dbgate::DBParam(rule->dump()));
    // Taken from the answer and not computed from the stored text; a rule without the member gets
    // an empty value.
    command->SetParam(1, dbgate::DBParam(MemberText(*rule, "md5")));
    // The time comes from the clock given to the constructor, or from the system if none was
    // given. In this format nn stands for minutes, since mm is the month.
    command->SetParam(2, dbgate::DBParam(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", FNow())));
    command->SetParam(3, dbgate::DBParam(static_cast<long long>(company.GetKJYWRID())));
    command->SetParam(4, dbgate::DBParam(std::string(kind)));
    if (!command->Execute()) {
        FErrorInfo->SetError(CompanyErrorDatabase, CompanyDatabaseFailedText);
        framework::DebugLogError("TDKDJHdxxDownLoader._SaveGzxx 执行失败：" +
                                 command->GetLastError());
        return -1;
    }
    return 0;
}

int32_t TDKDJHdxxDownLoader::DoImportMedia(framework::IKjywrInfo*, std::string_view,
                                           svclib::IProgressView* view) {
    return framework::RunGuarded(FErrorInfo.Get(), "TDKDJHdxxDownLoader.DoImportMedia", [&] {
        framework::TFinishedProgress progress(view, "正在导入介质文件", 100, "进度");
        return 0;
    });
}

}  // namespace admincore
