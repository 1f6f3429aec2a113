/*
 * Builds the "J059" request body, reads its answer and keeps the credential in a database table
 * with its text encrypted. One list of columns drives the delete, insert and select texts as well
 * as the bound values and the reading back, so all of them share one order. Fetching goes from net
 * info to body, post and parse, and hands the credential text to the caller without storing it.
 * Saving replaces the row under the three key columns, and loading finds it by the same three.
 * Reportable failures come back as -1 with the error object set, while a transaction that cannot
 * begin or commit throws.
 */
#include "withholdcore/details/f_YKYJPlatformCredential.h"

#include <vector>

#include "dbgate/IDBCommand.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBValue.h"
#include "dbgate/TransactionScope.h"
#include "framework/config/f_InstallSettings.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/JsonDepth.h"
#include "rtl/PluginOwned.h"
#include "withholdcore/core/f_YKYJFieldColumns.h"
#include "withholdcore/details/f_Ulv_YKYJ_ZBXZDDKMgrImpl.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"
#include <nlohmann/json.hpp>

// The credential's column: the text encrypted with the installation's key. A column form of the
// framework's stored-field columns, so it lives beside them.
namespace framework::colform {
// An empty tag without data: its type alone selects the StoredField and LoadedField overloads
// below.
struct InstallSecret {};
}  // namespace framework::colform

namespace withholdcore {

// A stored credential that this installation cannot decrypt.
class ECredentialUnreadable : public rtl::Exception {
    using Exception::Exception;
};

}  // namespace withholdcore

namespace framework {

// Encrypts on the way into the parameter, so the plain text is not what gets bound to the
// statement.
inline dbgate::DBParam StoredField(colform::InstallSecret, const std::string& plain) {
    return EncryptInstallSecret(plain);
}

// T cannot be deduced from the arguments, so a caller has to name it; the result is a string
// whichever T is given.
template <class T>
std::string LoadedField(colform::InstallSecret, dbgate::IDBValue& value) {
    std::string plain;
    // Throwing keeps an undecryptable credential apart from one that was stored empty.
    // LoadCredential catches this type and turns it into -1.
    if (!DecryptInstallSecret(value.AsString(), plain))
        throw withholdcore::ECredentialUnreadable("身份凭证无法解密，请重新下载身份凭证信息。");
    return plain;
}

}  // namespace framework

namespace withholdcore::details {

namespace {

constexpr const char* CredentialClassName = "TUlv_YKYJ_ZBXZDDKManager";
constexpr const char* DBFailedText = "执行数据库操作失败，请联系服务商。";
constexpr int32_t ErrorCodeSQL = 1000002;

// Certificate kinds that prove the identity with the encrypted identity file.
constexpr std::string_view FileKinds =
    ",0014,0017,0016,0019,0020,0022,0018,4402,0015,0021,0013,0023,";

bool Among(std::string_view kind, std::initializer_list<std::string_view> kinds) {
    for (auto k : kinds)
        if (k == kind) return true;
    return false;
}

std::string Base64(std::string_view bytes) {
    return framework::GlobalVarsBaseFuncs()->Base64Encode(bytes);
}

// --- the stored columns, from the record's field table

using TCredentialColumn = TFieldColumn<IUlv_YKYJ_ZBXSFPZInfo>;

// Turns the entries of the ULV_SFPZ_FIELDS table into columns of this record type.
#define ULV_SFPZ_COLUMN(...) ULV_FIELD_COLUMN(IUlv_YKYJ_ZBXSFPZInfo, __VA_ARGS__)
const std::vector<TCredentialColumn>& CredentialColumns() {
    static rtl::TPluginOwned<const std::vector<TCredentialColumn>> columns;
    return columns.Get(
        [] { return std::vector<TCredentialColumn>{ULV_SFPZ_FIELDS(ULV_SFPZ_COLUMN)}; });
}
#undef ULV_SFPZ_COLUMN

// "KJYWRID = ? AND SDYF = ? AND PZLX = ?": the row of a company, month and kind.
std::string KeyCondition() {
    std::string text;
    // The placeholders follow the order of the key columns in the field table. SaveCredential
    // collects its keys in the same loop order, but LoadCredential binds company, month and kind
    // to the fixed positions 0, 1 and 2, so reordering the key fields would break the load.
    for (const TCredentialColumn& c : CredentialColumns())
        if (c.Key) text += (text.empty() ? "" : " AND ") + std::string(c.Name) + " = ?";
    return text;
}

const std::string& DeleteSQL() {
    static rtl::TPluginOwned<const std::string> text;
    return text.Get(
        [] { return std::string("DELETE FROM ") + SFPZTableName + " WHERE " + KeyCondition(); });
}

const std::string& InsertSQL() {
    static rtl::TPluginOwned<const std::string> text;
    return text.Get([] {
        // Names and placeholders come from the same list that SaveCredential walks for its values,
        // so a new field needs no change here.
        return std::string("INSERT INTO ") + SFPZTableName + " (" +
               FieldColumnList(CredentialColumns()) + ") VALUES (" +
               FieldPlaceholders(CredentialColumns().size()) + ")";
    });
}

const std::string& SelectSQL() {
    static rtl::TPluginOwned<const std::string> text;
    return text.Get([] {
        return "SELECT " + FieldColumnList(CredentialColumns()) + " FROM " + SFPZTableName +
               " WHERE " + KeyCondition();
    });
}

// The body, or nothing when the encryption failed.
std::optional<std::string> CredentialBody(const TCredentialRequest& request,
                                          const TEncryptIdentity& encryptIdentity) {
    // ordered_json writes the members in the order they are added here; the plain json type would
    // sort them by name.
    nlohmann::ordered_json body;
    body["yblsh"] = request.Serial;
    body["djxh"] = request.DJXH;
    body["nsrsbh"] = request.NSRSBH;
    const std::string& kind = request.CertKind;
    std::optional<std::string> encrypted;
    // The commas around both the list and the kind make the search match whole codes: "0013" is
    // looked up as ",0013,", while a fragment such as "001" finds nothing.
    if (!kind.empty() && FileKinds.find("," + kind + ",") != std::string_view::npos) {
        encrypted = encryptIdentity();
        // Past this point the encrypted text exists for each file kind, which the data member
        // below relies on for "0013" and "0023".
        if (!encrypted) return std::nullopt;
        body["rzfs"] = Among(kind, {"0017", "0020"}) ? std::string("0032") : kind;
        // Kind "0014" sends its own code as rzfs and the encrypted text as cafile. "0017" and
        // "0020" send rzfs "0032" without a cafile, and "0013" and "0023" carry the encrypted text
        // in data instead.
        if (!Among(kind, {"0013", "0023", "0017", "0020"})) body["cafile"] = Base64(*encrypted);
    } else if (kind == "0006") {
        body["rzfs"] = "0001";
        body["sbmm"] = request.Password;
    }
    // "0013" and "0023" are both in FileKinds, so encrypted is set when it is dereferenced. A kind
    // that took neither branch above still gets a data member, made from DJXH, but no rzfs.
    body["data"] = Among(kind, {"0013", "0023"}) ? Base64(*encrypted) : Base64(request.DJXH);
    if (kind == "0013") body["caxlh"] = request.CertSerial;
    return body.dump();
}

}  // namespace

int32_t BuildCredentialRequest(framework::IErrorInfo& error, const TCredentialRequest& request,
                               const TEncryptIdentity& encryptIdentity, std::string& body) {
    error.Clear();
    auto made = CredentialBody(request, encryptIdentity);
    if (!made) {
        // The error was cleared at the start and CredentialBody never sees it, so a message found
        // here was left by encryptIdentity and is more precise than the general one.
        if (error.GetErrorMsg().empty()) error.SetErrorMsg("系统异常，加密失败。");
        framework::DebugLogError(std::string("[") + CredentialClassName +
                                 ".BuildSFPZRequest] 获取CA加密文件失败。");
        return -1;
    }
    // Written on success alone: after -1 the caller's body is unchanged.
    body = std::move(*made);
    return 0;
}

bool ParseCredentialAnswer(std::string_view answer, std::string& credential, std::string& error) {
    credential.clear();
    if (answer.size() > MaxCredentialAnswer || !rtl::JsonNestingWithin(answer)) {
        error = "身份凭证反馈报文不合法。";
        return false;
    }
    // With false as the third argument a syntax error yields a discarded value instead of an
    // exception. That value is not an object, so the next test refuses malformed text and, say, a
    // top-level array alike.
    const auto json = nlohmann::json::parse(answer, nullptr, false);
    if (!json.is_object()) {
        error = "身份凭证反馈报文不合法。";
        return false;
    }
    const auto data = json.find("data");
    // A data member that is absent or not a string still counts as a good answer, so callers have
    // to check for an empty credential themselves.
    if (data != json.end() && data->is_string()) credential = data->get<std::string>();
    return true;
}

int32_t SaveCredential(framework::IErrorInfo& error, IUlv_YKYJ_ZBXSFPZInfo& credential) {
    std::vector<dbgate::DBParam> keys, values;
    for (const TCredentialColumn& c : CredentialColumns()) {
        values.push_back(c.Value(credential));
        // The key is a copy of the value just pushed, so the delete addresses exactly the row that
        // the insert writes.
        if (c.Key) keys.push_back(values.back());
    }
    auto db = framework::GlobalVarsMainDB(NoMainDBText);
    // Delete and insert together: a failed insert keeps the credential stored before.
    dbgate::TTransactionScope transaction(*db);
    if (!transaction.Started()) throw rtl::Exception(transaction.Error());
    auto command = db->NewCommand();
    // The delete has to come first, because the new row carries the same three keys as the one it
    // replaces.
    const std::pair<const std::string*, const std::vector<dbgate::DBParam>*> steps[] = {
        {&DeleteSQL(), &keys}, {&InsertSQL(), &values}};
    for (const auto& [sql, params] : steps) {
        // One command object runs both statements, so the keys bound for the delete are dropped
        // before the insert binds its values.
        command->ClearParams();
        command->SetSQL(*sql);
        for (size_t i = 0; i < params->size(); ++i)
            command->SetParam(static_cast<int32_t>(i), (*params)[i]);
        if (!command->Execute()) {
            error.SetError(ErrorCodeSQL, DBFailedText);
            LogStatementFailure(CredentialClassName, "SaveSFPZInfo", " SQL ERROR:", *sql,
                                command->GetLastError());
            // Returning before Commit leaves the transaction scope to undo a delete that has
            // already run.
            return -1;
        }
    }
    if (!transaction.Commit()) throw rtl::Exception(transaction.Error());
    return 0;
}

int32_t LoadCredential(framework::IErrorInfo& error, int32_t agent, std::string_view sdyf,
                       int32_t kind, IUlv_YKYJ_ZBXSFPZInfo& credential) {
    auto query = framework::GlobalVarsMainDB(NoMainDBText)->NewQuery();
    query->SetSQL(SelectSQL());
    query->SetParam(0, agent);
    query->SetParam(1, std::string(sdyf));
    query->SetParam(2, kind);
    if (!query->Open()) {
        error.SetError(ErrorCodeSQL, DBFailedText);
        LogStatementFailure(CredentialClassName, "LoadCurSFPZInfo", " SQL Error:", SelectSQL(),
                            query->GetLastError());
        return -1;
    }
    // No stored row is also a success, so 0 alone does not tell the caller that a credential was
    // found.
    if (query->Eof()) return 0;
    // Read into a new record first: one that cannot be decrypted leaves the caller's as it was.
    const rtl::Ref<IUlv_YKYJ_ZBXSFPZInfo> loaded = rtl::MakeRef<TUlv_YKYJ_ZBXSFPZInfo>();
    try {
        ReadFieldColumns(*query, *loaded, CredentialColumns());
    } catch (const ECredentialUnreadable& e) {
        error.SetError(1, e.what());
        return -1;
    }
    credential.CopyFrom(loaded.Get());
    return 0;
}

int32_t FetchCredential(framework::IErrorInfo& error, framework::INetManager& net,
                        const std::function<int32_t(std::string&)>& buildRequest,
                        std::string& sfpz) {
    auto info = net.NewNetInfo("J059");
    if (!info) {
        error.Assign(net.GetErrorInfo().Get());
        return -1;
    }
    std::string body;
    // buildRequest has set the error itself, so nothing is added here.
    if (buildRequest(body) != 0) return -1;
    info->SetRequestText(body);
    const int32_t posted = net.HttpPost(info.Get());
    const std::string answer = info->GetResponseText();
    // Tested before the post's result: a failed post without any text gets this general message,
    // while -1 with some text reports the net manager's own error below.
    if (answer.empty()) {
        error.SetErrorMsg("网络异常，未收到局端反馈信息，请稍后重试。");
        return -1;
    }
    if (posted == -1) {
        error.Assign(net.GetErrorInfo().Get());
        return -1;
    }
    std::string reason;
    if (!ParseCredentialAnswer(answer, sfpz, reason)) {
        error.SetError(1, reason);
        return -1;
    }
    return 0;
}

}  // namespace withholdcore::details
