/*
 * Verifies a user by login account and password, or by a QR code scanned elsewhere, and keeps the
 * person and companies the answer names. The manager picks a processor by request ID; the
 * processor builds a JSON body, posts it through the framework's net manager and writes what it
 * reads back into the manager. Messages travel the other way through error infos: the processor
 * fills its own, and the manager takes it over after each post. The QR login needs its order kept:
 * J071 delivers the code and its identifier, then J072 is asked repeatedly with that identifier,
 * which TQRCodeLoginPoll does under a time limit.
 */
#include "admincore/core/f_DKDJIdentity.h"

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <qrencode.h>

#include <memory>
#include <utility>

#include "admincore/core/f_DKDJIdentityReply.h"
#include "dbgate/DBParam.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "framework/f_Debug.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "framework/net/f_NetIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/JsonDepth.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"

namespace admincore {

namespace {

constexpr int32_t CodeOwn = 1;
constexpr int32_t CodeException = 1000001;
constexpr const char* ErrSystemAbnormal = "系统异常，请联系服务提供商。";
constexpr const char* ErrBadAnswer = "报文格式非法，请联系服务提供商。";
constexpr const char* Waiting = "待扫描二维码。";
constexpr const char* Cancelled = "用户取消扫码登录。";
// Compared as text, because ReadIdentityErrorCode returns numbers in their JSON spelling: both
// 19007 and "19007" in the answer match.
constexpr const char* MaintenanceCode = "19007";
// The longest login account and password, in bytes of the 8-bit text.
constexpr size_t MaxAccountBytes = 60;
constexpr size_t MaxPasswordBytes = 15;

// The bytes are overwritten before clear(), which on its own only sets the length to zero and
// leaves the characters in the buffer. OPENSSL_cleanse is used because a plain memset on a dying
// string may be optimised away.
void Wipe(std::string& text) {
    if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

// --- the request processors

class TNetCommunicationBase : public rtl::TInterfacedObject<INetCommunication> {
public:
    // Only stores the reference: the manager creates its processors inside its own constructor, so
    // nothing may be called on it here.
    TNetCommunicationBase(TIdentityManager& manager, std::string requestID)
        : FRequestID(std::move(requestID)), FManager(manager) {}

    std::string GetRequestID() override { return FRequestID; }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    void SetRequestID(std::string_view value) override { FRequestID = value; }

    // The fixed course of every request; derived classes supply only BuildRequest and the reading
    // of the parsed answer. The result is -1 for a failure, otherwise whatever the derived
    // ParseReponse returns, which for J072 can also be 1, 2 or 3.
    int32_t Post(std::string_view requestID, IIdentityParam* param,
                 svclib::IProgressView* view) override {
        return framework::RunGuarded(FErrorInfo.Get(), "TNetCommunicationBase.Post", [&] {
            // The view may be null: the polling step passes none.
            framework::TFinishedProgress progress(view, "正在处理，请稍候...", 100, "进度");
            nlohmann::json body;
            // BuildRequest has already put its reason into the error info, so nothing is added
            // here and nothing is sent.
            if (!BuildRequest(param, body)) return -1;
            auto net = framework::GlobalVarsJsonNetManager();
            if (!net) throw rtl::Exception("没有可用的网络管理接口。");
            auto info = net->NewNetInfo(requestID);
            if (!info) throw rtl::Exception("创建网络请求失败。");
            std::string text = body.dump();
            info->SetRequestText(text);
            // The serialized body is a second copy of the password and is wiped as soon as the
            // request has its text.
            Wipe(text);
            const int32_t posted = net->HttpPost(info.Get());
            // The body may hold a password: it leaves memory with the request.
            info->SetRequestText("");
            // Read before the result is checked, since a failed post can still carry an answer
            // whose errorCode is needed below.
            const std::string reply = info->GetResponseText();
            if (posted == 0) return ParseReponse(reply);
            if (ReadIdentityErrorCode(reply) == MaintenanceCode) {
                // During maintenance the advice depends on the login switch: state 1 asks the user
                // to try later, while 0 (unknown) and 2 (switched off) point to the local login.
                // The first call of GetLoginState reads the database.
                FErrorInfo->SetError(
                    CodeOwn, FManager.GetLoginState() == 1
                                 ? "税务局端系统正在升级维护，请稍后再试。"
                                 : "税务局端系统正在升级维护，请使用【原本地登录】方式进入系统。");
            } else {
                FErrorInfo->Assign(net->GetErrorInfo().Get());
            }
            return -1;
        });
    }

protected:
    // The body into `body`; false with the reason in the error info.
    virtual bool BuildRequest(IIdentityParam* param, nlohmann::json& body) = 0;
    // Overload for the parsed answer. Post calls the string overload below, which hands on only
    // answers with a "data" object, so implementations need not check HasData.
    virtual int32_t ParseReponse(const TIdentityReply& reply) = 0;

    // The answer read, or -1 when it has no "data" object.
    int32_t ParseReponse(const std::string& text) {
        const TIdentityReply reply = ReadIdentityReply(text);
        if (!reply.HasData) {
            FErrorInfo->SetError(CodeOwn, ErrBadAnswer);
            // The log gets at most the first 2000 bytes of the answer.
            framework::DebugLogError(FRequestID + "反馈报文格式非法：", text.substr(0, 2000));
            return -1;
        }
        return ParseReponse(reply);
    }

    // A missing list is accepted and leaves the known companies as they are; a list that is
    // present but unreadable fails the whole verification.
    bool ParseCompanyList(const TIdentityReply& reply) {
        if (!reply.HasCompanies) return true;
        if (!reply.CompaniesError.empty()) {
            FErrorInfo->SetError(CodeException,
                                 "[TNetCommunicationBase.ParseCompanyList]" + reply.CompaniesError);
            framework::DebugLogError(FErrorInfo->GetErrorMsg());
            return false;
        }
        // Merged into the list already held, not put in its place; only ClearIdentity empties it.
        FManager.AddCompanies(reply.Companies);
        return true;
    }

    // The person of a verifying answer, and its companies; false when these cannot be taken.
    bool TakePerson(const TIdentityReply& reply) {
        FManager.SetPerson(reply.Zrrdah, reply.Xm);
        if (!ParseCompanyList(reply)) return false;
        // Set last, because GetZrrdah and GetCompanyList answer empty until then: a first login
        // whose list is refused exposes neither.
        FManager.SetVerified();
        return true;
    }

    // Serves as the key under which the manager files the processor and as the prefix of the log
    // line for a bad answer. The request itself goes out under the ID passed to Post.
    std::string FRequestID;
    rtl::Ref<framework::IErrorInfo> FErrorInfo = framework::CreateErrorInfo();
    // Not counted: the manager owns its processors.
    TIdentityManager& FManager;
};

// Checks the parameter first; a refused one goes nowhere.
bool VerifiedParam(IIdentityParam* param, framework::IErrorInfo& error, const char* logPrefix) {
    // A null parameter is thrown as an exception, whereas a parameter that fails its own check is
    // an ordinary refusal with a message for the user.
    if (!param) throw rtl::Exception("验证参数为空。");
    std::string reason;
    if (param->Verify(reason) == 0) return true;
    error.SetError(CodeOwn, reason);
    framework::DebugLogError(std::string(logPrefix) + reason);
    return false;
}

class TNetVerifyStaticCode : public TNetCommunicationBase {
public:
    explicit TNetVerifyStaticCode(TIdentityManager& manager)
        : TNetCommunicationBase(manager, "J069") {}
    std::string ClassName() const override { return "TNetVerifyStaticCode"; }

protected:
    bool BuildRequest(IIdentityParam* param, nlohmann::json& body) override {
        if (!VerifiedParam(param, *FErrorInfo,
                           "TNetVerifyStaticCode.BuildRequest ASource.Verify = False，原因："))
            return false;
        std::string password = param->GetPassword();
        // The JSON value holds its own copy, so the local string can be wiped at once.
        body = {{"dlbz", param->GetLoginID()}, {"mm", password}};
        Wipe(password);
        return true;
    }
    int32_t ParseReponse(const TIdentityReply& reply) override {
        return TakePerson(reply) ? 0 : -1;
    }
};

class TNetAcquireQRCode : public TNetCommunicationBase {
public:
    explicit TNetAcquireQRCode(TIdentityManager& manager)
        : TNetCommunicationBase(manager, "J071") {}
    std::string ClassName() const override { return "TNetAcquireQRCode"; }

protected:
    bool BuildRequest(IIdentityParam*, nlohmann::json& body) override {
        // Must be an explicit empty object: a default JSON value is null and would be sent as
        // "null" instead of "{}".
        body = nlohmann::json::object();
        return true;
    }
    int32_t ParseReponse(const TIdentityReply& reply) override {
        auto funcs = framework::GlobalVarsBaseFuncs();
        if (!funcs) throw rtl::Exception("没有可用的公共函数接口。");
        // Identifier and content are stored together, so the picture shown and the identifier
        // queried belong to the same code. The content arrives as Base64 text.
        FManager.SetQRCode(reply.Wybs, funcs->Base64Decode(reply.Ewm));
        return 0;
    }
};

class TNetQRCodeQuery : public TNetCommunicationBase {
public:
    explicit TNetQRCodeQuery(TIdentityManager& manager) : TNetCommunicationBase(manager, "J072") {}
    std::string ClassName() const override { return "TNetQRCodeQuery"; }

protected:
    // LoginID carries the identifier of the code here. TParamRCode::Verify accepts everything, so
    // for that type only a null parameter is stopped.
    bool BuildRequest(IIdentityParam* param, nlohmann::json& body) override {
        if (!VerifiedParam(param, *FErrorInfo,
                           "TNetQRCodeQuery.BuildRequest ASource.Verify = False，原因："))
            return false;
        body = {{"wybs", param->GetLoginID()}};
        return true;
    }
    int32_t ParseReponse(const TIdentityReply& reply) override {
        // The codes are two-character texts. A JSON number 1 would be read as "1", not "01", and
        // so end as an unknown status, as does a missing one.
        const std::string& status = reply.Status;
        if (status == "00") return State(2, TQRCodeLoginPoll::Expired);
        if (status == "01" || status == "02") return State(1, Waiting);
        if (status == "05") return State(3, Cancelled);
        // Only these two codes carry a person; the others report a state and leave the manager's
        // identity untouched.
        if (status == "03" || status == "04") return TakePerson(reply) ? 0 : -1;
        return State(-1, rtl::Format("未知的验证状态【%s】，请联系服务提供商。", {status}));
    }

private:
    // Waiting, too, is written to the error info though it is no failure, because
    // TQRCodeLoginPoll::Step takes its message from there.
    int32_t State(int32_t result, const std::string& text) {
        FErrorInfo->SetError(CodeOwn, text);
        return result;
    }
};

}  // namespace

// --- parameters

TIdentityParamBase::~TIdentityParamBase() { Wipe(FPassword); }

// The old password is wiped before the assignment, which could otherwise free its buffer or leave
// its tail behind. `value` must therefore not point into FPassword.
void TIdentityParamBase::SetPassword(std::string_view value) {
    Wipe(FPassword);
    FPassword = value;
}

// Lengths are counted in GBK bytes, not characters: 7 Chinese characters make 14 bytes and pass as
// a password, 8 make 16 and exceed the limit of 15. Empty fields are reported before long ones,
// and only the first reason found is given.
int32_t TStaticIdentity::Verify(std::string& reason) {
    reason.clear();
    std::string password = rtl::ToGbk(GetPassword());
    const size_t passwordBytes = password.size();
    Wipe(password);
    if (GetLoginID().empty())
        reason = "请输入登录账号。";
    else if (passwordBytes == 0)
        reason = "请输入密码。";
    else if (rtl::ToGbk(GetLoginID()).size() > MaxAccountBytes)
        reason = "登录账号过长。";
    else if (passwordBytes > MaxPasswordBytes)
        reason = "密码过长。";
    return reason.empty() ? 0 : -1;
}

// --- the manager

TIdentityManager::TIdentityManager() : FErrorInfo(framework::CreateErrorInfo()) {
    // Each processor is filed under the ID it reports itself, so a new request kind needs only
    // another entry in this list.
    for (rtl::Ref<INetCommunication> processor :
         {rtl::Ref<INetCommunication>(rtl::MakeRef<TNetVerifyStaticCode>(*this)),
          rtl::Ref<INetCommunication>(rtl::MakeRef<TNetAcquireQRCode>(*this)),
          rtl::Ref<INetCommunication>(rtl::MakeRef<TNetQRCodeQuery>(*this))})
        FProcessors.emplace(processor->GetRequestID(), processor);
}

std::vector<std::string> TIdentityManager::GetCompanyList() {
    return FVerified ? FCompanyList : std::vector<std::string>();
}

rtl::Ref<IIdentityParam> TIdentityManager::NewStaticIdentity() {
    return rtl::MakeRef<TStaticIdentity>();
}

rtl::Ref<IIdentityParam> TIdentityManager::NewQRCodeIdentity() {
    return rtl::MakeRef<TParamRCode>();
}

int32_t TIdentityManager::StaticIdentify(IIdentityParam* param, svclib::IProgressView* view) {
    return framework::RunGuarded(FErrorInfo.Get(), "TIdentityManager.StaticIdentify", [&] {
        if (!param) {
            FErrorInfo->SetError(CodeOwn, ErrSystemAbnormal);
            framework::DebugLogError("TIdentityManager.StaticIdentify AInfo = nil，提示：" +
                                     FErrorInfo->GetErrorMsg());
            return -1;
        }
        // Checked before anything is sent, because J069 would otherwise post the identifier of a
        // QR code as a login account.
        if (param->GetIdenType() != TIdenType::itStatic) {
            FErrorInfo->SetError(CodeOwn, "系统异常，验证参数不合规则。");
            framework::DebugLogError(
                "TIdentityManager.StaticIdentify AInfo.IdenType <> itStatic，提示：" +
                FErrorInfo->GetErrorMsg());
            return -1;
        }
        const int32_t result = DoBusiness("J069", param, view);
        // 1 stands for the account login, 2 for the QR login and 0 for none. A failed attempt
        // keeps the earlier value.
        if (result == 0) FLoginType = 1;
        return result;
    });
}

int32_t TIdentityManager::CompanyAuthVerify(framework::IKjywrInfo* company) {
    return framework::RunGuarded(FErrorInfo.Get(), "TIdentityManager.CompanyAuthVerify", [&] {
        if (company) return 0;
        FErrorInfo->SetError(CodeOwn, ErrSystemAbnormal);
        framework::DebugLogError("TIdentityManager.CompanyAuthVerify 参数AKJYWR = nil，提示：" +
                                 FErrorInfo->GetErrorMsg());
        return -1;
    });
}

bool TIdentityManager::AcquireQRCode(rtl::Ref<IIdentityParam>& param, svclib::IProgressView* view) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TIdentityManager.AcquireQRCode", [&] {
        // `param` may still be null here, as J071 ignores it. On failure the caller's parameter
        // stays unchanged.
        if (DoBusiness("J071", param.Get(), view) != 0) return false;
        if (!param) param = NewQRCodeIdentity();
        // The identifier goes into LoginID, where the J072 request looks for it. A parameter
        // passed in is reused and its former code overwritten.
        param->SetLoginID(FWYBS);
        param->SetQRContent(FQRContent);
        return true;
    });
}

// Returns 0 when verified, 1 while waiting, 2 when expired, 3 when cancelled and -1 on failure.
int32_t TIdentityManager::QueryQRCode(IIdentityParam* param, svclib::IProgressView* view) {
    return framework::RunGuarded(FErrorInfo.Get(), "TIdentityManager.QueryQRCode", [&] {
        const int32_t result = DoBusiness("J072", param, view);
        if (result == 0) FLoginType = 2;
        return result;
    });
}

int32_t TIdentityManager::GetLoginState() {
    // Read once per manager; later changes in the table are not noticed.
    if (!FLoginStateRead) DoInitLoginState();
    return FLoginState;
}

// Forgets the person, the companies and the login type. The fetched QR code and the cached login
// state are kept.
void TIdentityManager::ClearIdentity() {
    FVerified = false;
    FZrrdah.clear();
    FXM.clear();
    FCompanyList.clear();
    FLoginType = 0;
}

// Returns width * width modules row by row, 1 for dark and 0 for light; a code 21 modules wide
// gives 441 entries. An empty result goes with a width of 0.
std::vector<uint8_t> TIdentityManager::GetQRCodeImage(int32_t& width) {
    width = 0;
    if (FQRContent.empty()) return {};
    // The length is passed explicitly, so zero bytes in the content do not end it. Version 0 lets
    // the library choose the smallest size that fits, and the deleter frees the code on each way
    // out.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(FQRContent.size()),
                          reinterpret_cast<const unsigned char*>(FQRContent.data()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code) {
        FErrorInfo->SetError(CodeOwn, "二维码内容无法编码。");
        return {};
    }
    width = code->width;
    std::vector<uint8_t> modules(static_cast<size_t>(width) * static_cast<size_t>(width));
    // Only the lowest bit is the colour; the library keeps other information about the module in
    // the higher bits.
    for (size_t i = 0; i < modules.size(); ++i) modules[i] = code->data[i] & 1;
    return modules;
}

void TIdentityManager::SetPerson(std::string zrrdah, std::string xm) {
    FZrrdah = std::move(zrrdah);
    FXM = std::move(xm);
}

void TIdentityManager::AddCompanies(const std::vector<std::string>& companies) {
    for (const auto& company : companies) {
        bool listed = false;
        // Compared against the growing list, so repeats within the new entries drop out too: A, B
        // plus B, C, C gives A, B, C.
        for (const auto& known : FCompanyList) listed = listed || known == company;
        if (!listed) FCompanyList.push_back(company);
    }
}

void TIdentityManager::SetQRCode(std::string wybs, std::string content) {
    FWYBS = std::move(wybs);
    FQRContent = std::move(content);
}

int32_t TIdentityManager::DoBusiness(std::string_view requestID, IIdentityParam* param,
                                     svclib::IProgressView* view) {
    if (requestID.empty()) {
        FErrorInfo->SetError(CodeOwn, "系统异常，网络请求参数未指定。");
        framework::DebugLogError("TIdentityManager.DoBusiness AID为空，提示：" +
                                 FErrorInfo->GetErrorMsg());
        return -1;
    }
    auto processor = AcquireProcessor(requestID);
    if (!processor) return -1;
    const int32_t result = processor->Post(requestID, param, view);
    // Taken over after success as well as failure, since the states of J072 also reach the caller
    // as messages.
    FErrorInfo->Assign(processor->GetErrorInfo().Get());
    return result;
}

rtl::Ref<INetCommunication> TIdentityManager::AcquireProcessor(std::string_view requestID) {
    auto found = FProcessors.find(requestID);
    if (found != FProcessors.end() && found->second) return found->second;
    FErrorInfo->SetError(CodeOwn, "系统错误，请联系服务提供商。");
    framework::DebugLogError("TIdentityManager.AcquireProcessor " +
                             rtl::Format("请求ID【%s】对应的处理器不存在，提示：%s。",
                                         {std::string(requestID), FErrorInfo->GetErrorMsg()}));
    return nullptr;
}

void TIdentityManager::DoInitLoginState() {
    FLoginState = 0;
    // Set before the read, so a missing table or a failed query is not tried again and the state
    // stays 0.
    FLoginStateRead = true;
    framework::RunGuarded(FErrorInfo.Get(), "TIdentityManager.DoInitLoginState", [&] {
        auto db = framework::GlobalVarsMainDB();
        if (!db || !db->TableExists("PZB_NEW")) return;
        auto query = db->NewQuery();
        if (!query) return;
        query->SetSQL("SELECT GZXX FROM PZB_NEW WHERE LXID=?");
        query->SetParam(0, dbgate::DBParam(std::string("xtcsGz")));
        if (!query->Open()) return;
        for (; !query->Eof(); query->Next()) {
            // Rows of every company: one switched on is enough.
            const auto rules =
                rtl::ParseOutsideJson<nlohmann::json>(query->GetRecord()->Field(0)->AsString());
            if (!rules.is_object()) continue;
            auto list = rules.find("gzLb");
            if (list == rules.end() || !list->is_array()) continue;
            for (const auto& entry : *list) {
                if (!entry.is_object()) continue;
                auto dm = entry.find("dm");
                auto nr = entry.find("nr");
                if (dm == entry.end() || !dm->is_string() || *dm != "smdlkg") continue;
                if (nr == entry.end() || !nr->is_string()) continue;
                if (*nr == "Y") {
                    FLoginState = 1;
                    return;
                }
                // An "N" is only noted and the search goes on, since a later "Y" must win: N then
                // Y gives 1, N alone gives 2, no usable entry gives 0.
                if (*nr == "N") FLoginState = 2;
            }
        }
    });
}

// --- the polling step

TQRCodeLoginPoll::TQRCodeLoginPoll(IIdentityManager& manager, rtl::Ref<IIdentityParam> code,
                                   TClock now, int32_t limitSeconds)
    : FManager(manager),
      FCode(std::move(code)),
      FNow(std::move(now)),
      FDeadline(FNow() + limitSeconds / 86400.0) {}

// Anything but 1 ends the polling. A passed limit gives the same result and text as an expired
// code reported by the service, so the caller handles both alike.
int32_t TQRCodeLoginPoll::Step(std::string& message) {
    // The deadline counts in days: a limit of 180 seconds adds 180 / 86400, about 0.00208. At
    // exactly the deadline the service is still asked.
    if (FNow() > FDeadline) {
        message = Expired;
        return 2;
    }
    const int32_t result = FManager.QueryQRCode(FCode.Get(), nullptr);
    message = FManager.GetErrorInfo()->GetErrorMsg();
    return result;
}

// --- registration with the framework

namespace {

ULV_SERVICE_CLASS(TIdentityManager);

void RegisterIdentityManager() {
    framework::RegisterServiceClass(IIdentityManager::IID, &TIdentityManager_Class);
}

void UnRegisterIdentityManager() { framework::UnRegisterServiceClass(IIdentityManager::IID); }

// Being a namespace-scope constant, it hands the pair of functions to the framework during static
// initialization, without a call from elsewhere.
const framework::TUnitRegistration IdentityManagerRegistration(RegisterIdentityManager,
                                                               UnRegisterIdentityManager);

}  // namespace

}  // namespace admincore
