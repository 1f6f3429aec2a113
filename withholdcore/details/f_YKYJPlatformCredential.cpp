#include "withholdcore/details/f_YKYJPlatformCredential.h"

#include <exception>

#include "dbgate/IDBCommand.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "dbgate/TransactionScope.h"
#include "framework/config/f_InstallSettings.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/JsonDepth.h"
#include "withholdcore/details/f_YKYJDetailsCommon.h"
#include <nlohmann/json.hpp>

namespace withholdcore::details {

namespace {

constexpr const char* ClassName = "TUlv_YKYJ_ZBXZDDKManager";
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

const std::string DeleteSQL =
    "DELETE FROM Ulv_YKYJ_ZBXSFPZXXB WHERE KJYWRID = ? AND SDYF = ? AND PZLX = ?";
const std::string InsertSQL =
    "INSERT INTO Ulv_YKYJ_ZBXSFPZXXB (KJYWRID, SDYF, SFPZ, PZLX, SFSC, SCSJ) "
    "VALUES (?, ?, ?, ?, ?, ?)";
const std::string SelectSQL =
    "SELECT KJYWRID, SDYF, SFPZ, PZLX, SFSC, SCSJ FROM Ulv_YKYJ_ZBXSFPZXXB "
    "WHERE KJYWRID = ? AND SDYF = ? AND PZLX = ?";

}  // namespace

std::optional<std::string> CredentialBody(
    const TCredentialRequest& request,
    const std::function<std::optional<std::string>()>& encryptIdentity) {
    nlohmann::ordered_json body;
    body["yblsh"] = request.Serial;
    body["djxh"] = request.DJXH;
    body["nsrsbh"] = request.NSRSBH;
    const std::string& kind = request.CertKind;
    std::optional<std::string> encrypted;
    if (!kind.empty() && FileKinds.find("," + kind + ",") != std::string_view::npos) {
        encrypted = encryptIdentity();
        if (!encrypted) return std::nullopt;
        body["rzfs"] = Among(kind, {"0017", "0020"}) ? std::string("0032") : kind;
        if (!Among(kind, {"0013", "0023", "0017", "0020"})) body["cafile"] = Base64(*encrypted);
    } else if (kind == "0006") {
        body["rzfs"] = "0001";
        body["sbmm"] = request.Password;
    }
    body["data"] = Among(kind, {"0013", "0023"}) ? Base64(*encrypted) : Base64(request.DJXH);
    if (kind == "0013") body["caxlh"] = request.CertSerial;
    return body.dump();
}

bool ParseCredentialAnswer(std::string_view answer, std::string& credential, std::string& error) {
    credential.clear();
    if (answer.size() > MaxCredentialAnswer || !rtl::JsonNestingWithin(answer)) {
        error = "身份凭证反馈报文不合法。";
        return false;
    }
    const auto json = nlohmann::json::parse(answer, nullptr, false);
    if (!json.is_object()) {
        error = "身份凭证反馈报文不合法。";
        return false;
    }
    const auto data = json.find("data");
    if (data != json.end() && data->is_string()) credential = data->get<std::string>();
    return true;
}

int32_t SaveCredential(framework::IErrorInfo& error, const TCredential& credential) {
    return framework::RunGuarded(&error, std::string(ClassName) + ".SaveSFPZInfo", [&] {
        const std::string stored = framework::EncryptInstallSecret(credential.SFPZ);
        auto db = framework::GlobalVarsMainDB(NoMainDBText);
        // Delete and insert together: a failed insert keeps the credential stored before.
        dbgate::TTransactionScope transaction(*db);
        if (!transaction.Started()) throw rtl::Exception(transaction.Error());
        auto command = db->NewCommand();
        const std::pair<const std::string*, std::vector<dbgate::DBParam>> steps[] = {
            {&DeleteSQL, {credential.KJYWRID, credential.SDYF, credential.PZLX}},
            {&InsertSQL,
             {credential.KJYWRID, credential.SDYF, stored, credential.PZLX, credential.SFSC,
              credential.SCSJ}}};
        for (const auto& [sql, params] : steps) {
            command->ClearParams();
            command->SetSQL(*sql);
            for (size_t i = 0; i < params.size(); ++i)
                command->SetParam(static_cast<int32_t>(i), params[i]);
            if (!command->Execute()) {
                error.SetError(ErrorCodeSQL, DBFailedText);
                LogStatementFailure(ClassName, "SaveSFPZInfo", " SQL ERROR:", *sql,
                                    command->GetLastError());
                return -1;
            }
        }
        if (!transaction.Commit()) throw rtl::Exception(transaction.Error());
        return 0;
    });
}

int32_t LoadCredential(framework::IErrorInfo& error, int32_t agent, std::string_view sdyf,
                       int32_t kind, TCredential& credential) {
    return framework::RunGuarded(&error, std::string(ClassName) + ".LoadCurSFPZInfo", [&] {
        auto query = framework::GlobalVarsMainDB(NoMainDBText)->NewQuery();
        query->SetSQL(SelectSQL);
        query->SetParam(0, agent);
        query->SetParam(1, std::string(sdyf));
        query->SetParam(2, kind);
        if (!query->Open()) {
            error.SetError(ErrorCodeSQL, DBFailedText);
            LogStatementFailure(ClassName, "LoadCurSFPZInfo", " SQL Error:", SelectSQL,
                                query->GetLastError());
            return -1;
        }
        if (query->Eof()) return 0;
        auto record = query->GetRecord();
        std::string plain;
        if (!framework::DecryptInstallSecret(record->FieldByName("SFPZ")->AsString(), plain)) {
            error.SetError(1, "身份凭证无法解密，请重新下载身份凭证信息。");
            return -1;
        }
        credential.KJYWRID = static_cast<int32_t>(record->FieldByName("KJYWRID")->AsInteger());
        credential.SDYF = record->FieldByName("SDYF")->AsString();
        credential.SFPZ = plain;
        credential.PZLX = static_cast<int32_t>(record->FieldByName("PZLX")->AsInteger());
        credential.SFSC = static_cast<int32_t>(record->FieldByName("SFSC")->AsInteger());
        credential.SCSJ = record->FieldByName("SCSJ")->AsString();
        return 0;
    });
}

bool RequireCredential(framework::IErrorInfo& error, int32_t agent, std::string_view sdyf,
                       int32_t kind, std::string& sfpz) {
    TCredential credential;
    if (LoadCredential(error, agent, sdyf, kind, credential) != 0) return false;
    sfpz = credential.SFPZ;
    if (!sfpz.empty()) return true;
    error.SetError(1, NoCredentialText);
    return false;
}

int32_t DownloadCredential(framework::IErrorInfo& error, framework::INetManager& net,
                           const TCredentialRequest& request,
                           const std::function<std::optional<std::string>()>& encryptIdentity,
                           int32_t agent, std::string_view sdyf, int32_t kind) {
    return framework::RunGuarded(&error, std::string(ClassName) + ".DownLoadSFPZInfo", [&] {
        error.Clear();
        auto info = net.NewNetInfo("J059");
        if (!info) {
            error.Assign(net.GetErrorInfo().Get());
            return -1;
        }
        const auto body = CredentialBody(request, encryptIdentity);
        if (!body) {
            if (error.GetErrorMsg().empty()) error.SetError(1, "系统异常，加密失败。");
            return -1;
        }
        info->SetRequestText(*body);
        const int32_t posted = net.HttpPost(info.Get());
        const std::string answer = info->GetResponseText();
        if (posted != 0) {
            error.Assign(net.GetErrorInfo().Get());
            return -1;
        }
        if (answer.empty()) {
            error.SetError(1, "网络异常，未收到局端反馈信息，请稍后重试。");
            return -1;
        }
        TCredential credential;
        std::string reason;
        if (!ParseCredentialAnswer(answer, credential.SFPZ, reason)) {
            error.SetError(1, reason);
            return -1;
        }
        credential.KJYWRID = agent;
        credential.SDYF = std::string(sdyf);
        credential.PZLX = kind;
        return SaveCredential(error, credential);
    });
}

}  // namespace withholdcore::details
