// The declaration-password, token and account checks of the certificate manager: the JSON
// requests go through the JSON network manager, the file requests "6028" and "6071" through the
// second file-based one. Passwords never reach the log; each check passes only on the answer
// that says so, never on a transport failure or an answer it does not know.
#include "framework/ca/f_CAManagerChecks.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <random>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "framework/ca/f_CAManagerImpl.h"
#include "framework/ca/f_SHCAManagerIntf.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_BusinFuncsImpl.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_FileText.h"
#include "framework/f_VarConstIntf.h"
#include "framework/net/f_NetIntf.h"
#include "host/IPlatformManager.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/JsonDepth.h"
#include "rtl/TaxMLNamespace.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IProgressView.h"
#include "winapi/TempDir.h"

namespace framework {

namespace {

namespace fs = std::filesystem;
using TJson = nlohmann::ordered_json;

constexpr const char* SbmmRuleText = "密码8-20位，由字母、数字和符号中的至少两种组成。";
constexpr const char* BadAnswerText = "解析报文异常，请联系服务提供商。";
constexpr const char* MissingAnswerText = "局端反馈信息缺失。";
constexpr const char* InvalidAnswerLog = "反馈报文不合法";
constexpr const char* TokenFailedText = "令牌验证异常，请联系服务提供商。";
constexpr const char* EncryptFailedText = "加密失败。";
// A refused check must say why: the callers show the message as it stands.
constexpr const char* RsaFailedText = "安全验证数据加密失败，请检查客户端的安全密钥后重试。";
std::string NoTokenText(const std::string& type) {
    return "未取得安全令牌：申报安全类型[" + type +
           "]的令牌须由证书程序在加密时提供，本系统不支持，请在“申报安全设置”中选择其他申报安全类型。";
}
constexpr const char* ProgressTitle = "进度";
// The results of the regional account check.
constexpr const char* ZjwsyhPassed = "0";
constexpr const char* ZjwsyhRefused = "1";
// The certificate types whose token request carries the agent's number encrypted by the host.
constexpr std::string_view RsaTypes =
    ",0014,0017,0016,0019,0020,0022,0018,0015,0010,0021,0013,0023,0026,0031,4402,4404,";

rtl::Ref<IKjywrInfo> Agent() { return GetGlobalVars()->GetKjywrInfo(); }

bool IsOneOf(std::string_view value, std::initializer_list<std::string_view> values) {
    return std::any_of(values.begin(), values.end(),
                       [&](std::string_view v) { return rtl::SameText(v, value); });
}

// A part of a file name taken from data: refused when it could leave the folder.
std::string FileNamePart(std::string_view part) {
    if (part == "." || part == ".." ||
        part.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
        throw rtl::Exception(rtl::Format("文件名中含有不允许的内容：%s", {part}));
    }
    return std::string(part);
}

// The two files of a check that encrypts data, "<agent's code>_<stamp>_Source.xml" and
// "_Target.dat", in a private folder of their own: the plain data never lies in the client's
// shared temporary folder, and the folder goes with both files however the check ends.
class TCheckFiles {
public:
    explicit TCheckFiles(std::string_view prefix)
        : FFolder(winapi::NewTempFolder(prefix)),
          FBase((FFolder.Path() / (FileNamePart(Agent()->GetKJYWRBM()) + "_" +
                                   GetBaseFuncs()->NewFileStamp()))
                    .string()) {}
    std::string Source() const { return FBase + "_Source.xml"; }
    std::string Target() const { return FBase + "_Target.dat"; }

private:
    winapi::TRemoveGuard FFolder;
    std::string FBase;
};

// The certificate number of the USB key; a host whose libraries provide no USB-key manager
// fails the check instead of calling through nothing.
std::string UsbKeyCertificateNumber() {
    auto manager = SHCAManager();
    if (!manager) throw rtl::Exception("创建上海CA管理接口失败！");
    return manager->GetCANumber();
}

// Runs a check between its traces. An exception is logged as "[name]" + its text, handed to
// `onException` and answered by `failResult`.
template <class R, class F>
R RunCheck(std::string_view name, R failResult, F&& body,
           const std::function<void(const std::string&)>& onException = {}) {
    TDebugScope scope(name);
    std::string text;
    try {
        return body();
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
    }
    ReportGuardedError(nullptr, name, text);
    if (onException) onException(text);
    return failResult;
}

// A member of a JSON object as text: a string as it is, null or absent as empty, anything else
// as its JSON text.
std::string Member(const TJson& object, const char* name) {
    if (!object.is_object()) return {};
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// The error code of an answer; "null" is none.
std::string ErrorCode(const TJson& answer) {
    std::string code = rtl::Trim(Member(answer, "errorCode"));
    return code == "null" ? std::string() : code;
}

enum class TPost { Answered, Failed, NotJson };

// Sends `body` as the JSON request of `action` and reads the answer (an answer of type
// "SUCCESS": the manager refuses the others). Failed: `message` is the manager's error text.
TPost PostJson(std::string_view action, const TJson& body, TJson& answer, std::string& message) {
    auto net = GetGlobalVars()->GetNetManagerJson();
    auto info = net->NewNetInfo(action);
    if (info) {
        info->SetRequestText(body.dump());
        if (net->HttpPost(info.Get()) == 0) {
            answer = rtl::ParseOutsideJson<TJson>(info->GetResponseText());
            return answer.is_object() ? TPost::Answered : TPost::NotJson;
        }
    }
    message = net->GetErrorInfo()->GetErrorMsg();
    return TPost::Failed;
}

// Whether the answer reports no error; otherwise `message` is the server's text.
bool AnsweredWithoutError(const TJson& answer, std::string& message) {
    const std::string code = ErrorCode(answer);
    if (code.empty()) return true;
    message = Member(answer, "errorMessage");
    if (message.empty()) message = rtl::Format("局端返回错误代码【%s】。", {code});
    return false;
}

// Shows the progress view while the object lives.
class TProgressShown {
public:
    TProgressShown(svclib::IProgressView& view, std::string_view caption) : FView(view) {
        FView.Start(caption, 100, ProgressTitle);
        FView.Show();
    }
    ~TProgressShown() { FView.Hide(); }
    TProgressShown(const TProgressShown&) = delete;
    TProgressShown& operator=(const TProgressShown&) = delete;

private:
    svclib::IProgressView& FView;
};

int32_t RandomPosition(int32_t from, int32_t to) {
    static thread_local std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int32_t>(from, to)(engine);
}

// The child element, raising when it is missing.
pugi::xml_node FeedbackChild(const pugi::xml_node& parent, const char* name) {
    pugi::xml_node child = parent.child(name);
    if (!child) throw rtl::Exception(rtl::Format("局端反馈文件中缺少节点：%s", {name}));
    return child;
}

std::string FeedbackChildText(const pugi::xml_node& parent, const char* name) {
    return rtl::Trim(FeedbackChild(parent, name).child_value());
}

// Writes the request file of the regional account check; false, logged, when it cannot.
bool WriteZjwsyhRequest(const fs::path& file, std::string_view userName,
                        std::string_view password) {
    constexpr const char* Name = "TCAManager.DoGenerateRpt_ZJWSYH";
    TDebugScope scope(Name);
    try {
        SaveStringToFile(ZjwsyhRequestText(userName, password), file.string());
        return true;
    } catch (const std::exception& e) {
        ReportGuardedError(nullptr, Name, e.what());
    }
    return false;
}

// The answer file "jyjg.xml" among the answer files; empty when there is none.
std::string FindZjwsyhAnswer(INetInfo& info) {
    auto files = info.GetResponseFiles();
    for (int32_t i = 0, n = files ? files->GetCount() : 0; i < n; ++i) {
        auto item = files->GetNetItem(i);
        if (item && rtl::SameText(rtl::Trim(item->GetFileName()), ZjwsyhAnswerFileName))
            return item->GetFilePath();
    }
    return {};
}

}  // namespace

// --- what the checks send

std::string ZjwsyhRequestFileName() { return rtl::Format(ZjwsyhRequestNameFormat, {ZjwsyhAction}); }

std::string ZjwsyhRequestText(std::string_view userName, std::string_view password) {
    const std::string ns = rtl::TaxMLNamespace;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "<taxML xsi:type=\"yhdlxxcx11111request\" bbh=\"String\" xmlbh=\"String\" "
           "xmlmc=\"String\" xsi:schemaLocation=\"\r\n" +
           ns + " TaxMLBw_ZJDS_JY_11111_Request_V1.0.xsd\" xmlns=\"" + ns +
           "\"\r\nxmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n"
           "<name>" +
           rtl::XmlEscape(userName) + "</name><password>" + rtl::XmlEscape(password) +
           "</password><mobile></mobile>\r\n"
           "</taxML>\r\n";
}

bool MeetsSbmmRule(std::string_view password) {
    if (!rtl::IsValidUtf8(password)) return false;
    const std::string bytes = rtl::ToGbk(password);
    if (bytes.size() < 8 || bytes.size() > 20) return false;
    bool digit = false, letter = false, other = false;
    for (char c : bytes) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            letter = true;
        else
            other = true;
    }
    return int(digit) + int(letter) + int(other) >= 2;
}

// --- the declaration password

int32_t TCAManager::VerifySbmm(std::string_view password, std::string& message) {
    message.clear();
    return RunCheck<int32_t>("TfrmSbmm.VerifySbmm", -1, [&]() -> int32_t {
        if (!FJsonMode) return VerifySbmmByFile(password, message);
        if (!FToken.empty()) return 0;
        const TJson body = {{"yblsh", GetBaseFuncs()->NewSerialNo()},
                            {"djxh", Agent()->GetDJXH()},
                            {"sbmm", SbmmDigest(password)}};
        TJson answer;
        switch (PostJson("J118", body, answer, message)) {
            case TPost::Failed:
                return -1;
            case TPost::NotJson:
                message = BadAnswerText;
                return -1;
            case TPost::Answered:
                break;
        }
        if (!AnsweredWithoutError(answer, message)) return -1;
        FToken = Member(answer.value("data", TJson::object()), "token");
        return 0;
    });
}

int32_t TCAManager::VerifySbmmByFile(std::string_view password, std::string& message) {
    auto net = GetGlobalVars()->GetNetManager2();
    auto info = net->NewNetInfo("6028");
    if (!info) {
        message = net->GetErrorInfo()->GetErrorMsg();
        return -1;
    }
    info->GetRequestHead()->SetSBMM(SbmmDigest(password));
    const int32_t code = net->HttpPost(info.Get());
    if (code == 0) {
        FNeedVerify = false;
        return 0;
    }
    message = net->GetErrorInfo()->GetErrorMsg();
    // The server's two answers on the password itself; anything else is no verification.
    if (code == 1) return 2;
    if (code == 2) return 3;
    return -1;
}

int32_t TCAManager::CheckSBMMRule(std::string_view password, std::string& message) {
    message.clear();
    if (MeetsSbmmRule(password)) return 0;
    message = SbmmRuleText;
    return -1;
}

int32_t TCAManager::CheckSFSZSBMM(bool& isSet, std::string& message, rtl::IInterface*) {
    isSet = false;
    message.clear();
    constexpr const char* Name = "TCAManager.CheckSFSZSBMM";
    return RunCheck<int32_t>(Name, -1, [&]() -> int32_t {
        const TJson body = {{"djxh", Agent()->GetDJXH()}, {"yblsh", GetBaseFuncs()->NewSerialNo()}};
        TJson answer;
        switch (PostJson("J030", body, answer, message)) {
            case TPost::Failed:
                return -1;
            case TPost::NotJson:
                DebugLogError(std::string("[") + Name + "]" + InvalidAnswerLog);
                return -1;
            case TPost::Answered:
                break;
        }
        isSet = Member(answer.value("data", TJson::object()), "mmzt") == "1";
        return 0;
    });
}

int32_t TCAManager::ChangeSBMM(std::string_view oldPassword, std::string_view newPassword,
                               std::string& message, rtl::IInterface*) {
    message.clear();
    constexpr const char* Name = "TCAManager.ChangeSBMM";
    return RunCheck<int32_t>(Name, -1, [&]() -> int32_t {
        const TJson body = {{"djxh", Agent()->GetDJXH()},
                            {"yblsh", GetBaseFuncs()->NewSerialNo()},
                            {"oldsbmm", SbmmDigest(oldPassword)},
                            {"newsbmm", SbmmDigest(newPassword)}};
        TJson answer;
        switch (PostJson("J031", body, answer, message)) {
            case TPost::Failed:
                return -1;
            case TPost::NotJson:
                DebugLogError(std::string("[") + Name + "]" + InvalidAnswerLog);
                return -1;
            case TPost::Answered:
                break;
        }
        // "10043" is the refusal of the old password; any other code is no change either.
        return AnsweredWithoutError(answer, message) ? 0 : -1;
    });
}

// --- the regional checks

int32_t TCAManager::Verify_JSWT(std::string_view password, std::string& message) {
    message.clear();
    return RunCheck<int32_t>(
        "TCAManager.Verify_JSWT", -1,
        [&]() -> int32_t {
            const TJson body = {{"djxh", Agent()->GetDJXH()},
                                {"password", GetBaseFuncs()->EncodePassWord(password)}};
            TJson answer;
            switch (PostJson("J039", body, answer, message)) {
                case TPost::Failed:
                    return -1;
                case TPost::NotJson:
                    message = MissingAnswerText;
                    return -1;
                case TPost::Answered:
                    break;
            }
            const std::string type = Member(answer, "type");
            if (type == "SUCCESS") {
                FNeedVerify = false;
                return 0;
            }
            if (type == "ERROR") message = Member(answer, "errorMessage");
            return -1;
        },
        [&](const std::string& text) { message = text; });
}

int32_t TCAManager::Verify_ZJWSYH(std::string_view userName, std::string_view password,
                                  std::string& message) {
    message.clear();
    return RunCheck<int32_t>(
        "TCAManager.Verify_ZJWSYH", -1,
        [&]() -> int32_t {
            // The request holds the password as typed: it is written only into the private
            // folder, which goes with everything in it once the request is sent.
            winapi::TRemoveGuard folder(winapi::NewTempFolder("zjwsyh"));
            const fs::path request = folder.Path() / ZjwsyhRequestFileName();
            if (!WriteZjwsyhRequest(request, userName, password)) {
                message = "组织请求报文出错。";
                return -1;
            }
            return SendZjwsyhRequest(request.string(), message);
        },
        [&](const std::string& text) { message = text; });
}

int32_t TCAManager::SendZjwsyhRequest(const std::string& requestFile, std::string& message) {
    auto funcs = GetBaseFuncs();
    const fs::path folder = fs::path(requestFile).parent_path();
    const std::string base =
        (folder / (std::string("Request_") + ZjwsyhAction + "_" + funcs->NewFileStamp())).string();
    const std::string archive = base + ".dat";
    const std::string encrypted = base + "_Encrpt.dat";
    if (!funcs->CompressFiles(requestFile + "\n", archive)) {
        message = "系统异常，压缩报文失败。";
        return -1;
    }
    if (!funcs->EncryptFile(archive, encrypted, GetGlobalVars()->GetConfigFileKey(), 1)) {
        message = EncryptFailedText;
        return -1;
    }

    auto net = GetGlobalVars()->GetNetManager2();
    auto info = net->NewNetInfo(ZjwsyhAction);
    int32_t code = -1;
    if (info) {
        auto files = info->GetRequestFiles();
        auto item = files->NewItem();
        item->SetFileName(fs::path(encrypted).filename().string());
        item->SetFilePath(encrypted);
        files->Add(item);
        code = net->HttpPost(info.Get());
    }
    if (code != 0) {
        message = net->GetErrorInfo()->GetErrorMsg();
        return -1;
    }

    const std::string answerFile = FindZjwsyhAnswer(*info);
    if (answerFile.empty()) {
        message = "局端反馈文件缺失。";
        return -1;
    }
    pugi::xml_document doc;
    if (!doc.load_file(answerFile.c_str())) throw rtl::Exception("局端反馈文件不是合法的XML。");
    const pugi::xml_node result = FeedbackChild(doc.document_element(), "yhdlxxcx");
    const std::string rtncode = FeedbackChildText(result, "rtncode");
    if (rtncode != ZjwsyhPassed) {
        // "1" is the server's refusal; a code it does not know passes nothing either.
        message = rtncode == ZjwsyhRefused || result.child("rtnmesg")
                      ? FeedbackChildText(result, "rtnmesg")
                      : rtl::Format("局端返回结果代码【%s】。", {rtncode});
        return -1;
    }
    const std::string nsrsbh =
        FeedbackChildText(FeedbackChild(FeedbackChild(result, "yhxxlb"), "yhxx"), "nsrsbh");
    funcs->SetParamValue(message, "NSRSBH", nsrsbh);
    FNeedVerify = false;
    return 0;
}

// --- the identity block and the token

int32_t TCAManager::BuildSFPZRequest(std::string_view params, std::string_view data,
                                     std::string& json) {
    return RunCheck<int32_t>("TCAManager.BuildSFPZRequest", -1, [&]() -> int32_t {
        auto funcs = GetBaseFuncs();
        TJson object = json.empty() ? TJson::object() : TJson::parse(json);
        if (!object.is_object()) throw rtl::Exception("请求报文不是JSON对象。");
        object["yblsh"] = funcs->GetParamValue(params, "YBLSH");
        object["djxh"] = Agent()->GetDJXH();
        object["rzfs"] = "9999";
        object["data"] = funcs->Base64Encode(data);
        const TCheckFiles files("sfpz");
        const std::string source = files.Source();
        const std::string target = files.Target();
        SaveStringToFile(data, source);
        if (!funcs->EncryptFile(source, target, GetGlobalVars()->GetConfigFileKey(), 1)) {
            json = EncryptFailedText;
            return -1;
        }
        object["cafile"] = funcs->Base64Encode(LoadStringFromFile(target));
        if (GetCryptType() == "0013") object["caxlh"] = UsbKeyCertificateNumber();
        json = object.dump();
        return 0;
    });
}

bool TCAManager::CheckToken(svclib::IProgressView* progress, std::string& message) {
    message.clear();
    return RunCheck<bool>(
        "TCAManager.CheckToken", false,
        [&] {
            if (!FToken.empty()) return true;
            auto view = ProgressViewOrDefault(rtl::Ref<svclib::IProgressView>(progress));
            return RequestToken(*view, message);
        },
        [&](const std::string&) { message = TokenFailedText; });
}

bool TCAManager::RequestToken(svclib::IProgressView& view, std::string& message) {
    auto funcs = GetBaseFuncs();
    const std::string type = GetCryptType();
    const std::string djxh = Agent()->GetDJXH();
    TJson body = {{"yblsh", funcs->NewSerialNo()}, {"rzfs", type}};
    std::string data = djxh;
    if (!type.empty() && RsaTypes.find("," + type + ",") != std::string_view::npos) {
        if (type == "0017" || type == "0020")
            body["rzfs"] = "0032";
        else if (type == "0016")
            body["rzfs"] = "9999";
        view.Start("正在准备安全验证，请稍候...", 100, ProgressTitle);
        view.Show();
        view.SetPosition(RandomPosition(10, 39));
        ProcessMessages();
        std::string encrypted;
        const bool ok = GetPlatformManager()->RsaEncryptText(djxh, encrypted);
        view.Hide();
        if (!ok) {
            message = RsaFailedText;
            return false;
        }
        encrypted.erase(std::remove(encrypted.begin(), encrypted.end(), '\n'), encrypted.end());
        data = encrypted;
    } else if (type == "0006" || type == "0004") {
        body["rzfs"] = "9999";
    }

    const TCheckFiles files("token");
    const std::string source = files.Source();
    const std::string target = files.Target();
    SaveStringToFile(data, source);
    if (FOnBeforeEncrypt) FOnBeforeEncrypt(nullptr);
    std::string encryptMessage;
    if (!Encrypt(source, target, encryptMessage)) {
        message = encryptMessage;
        DebugLogError("TCAManager.CheckToken 调用CAManager.Encrypt失败：" + message);
        return false;
    }
    if (FOnAfterEncrypt) FOnAfterEncrypt(nullptr);
    // The host's own token procedure may have set it while it encrypted.
    if (!FToken.empty()) return true;
    if (IsOneOf(type, {"0006", "0016", "4404", "0017"})) {
        // With the declaration password's step attached, the operator was asked and cancelled:
        // the caller stops without a message. Without it, or for the types no step serves, the
        // caller is told why.
        if (!(type == "0006" && FOnAfterEncrypt)) message = NoTokenText(type);
        return false;
    }

    const std::string cafile = funcs->Base64Encode(LoadStringFromFile(target));
    body["data"] = type == "0013" || type == "0023" ? cafile : data;
    body["cafile"] = cafile;
    if (type == "0013") body["caxlh"] = UsbKeyCertificateNumber();
    TJson answer;
    TPost posted;
    {
        TProgressShown shown(view, "正在进行安全验证，请稍候...");
        posted = PostJson("J119", body, answer, message);
    }
    if (posted == TPost::Failed) return false;
    if (posted == TPost::NotJson) {
        message = TokenFailedText;
        return false;
    }
    const std::string token = Member(answer, "data");
    if (!token.empty()) FToken = token;
    return !token.empty();
}

}  // namespace framework
