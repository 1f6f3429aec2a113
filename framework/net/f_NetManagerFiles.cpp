// TNetManager: building a request from the envelope and reading the answer back into it.
#include "framework/net/f_NetManagerImpl.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "framework/ca/f_CAManagerIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/net/f_SBHeadFile.h"
#include "framework/f_FileText.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"
#include "winapi/TempDir.h"
#include "winapi/UserFolders.h"

namespace framework {

namespace {

namespace fs = std::filesystem;

constexpr const char* NoSBHeadText = "当前网络不稳定，请检查网络并稍后重试。";
constexpr const char* NoSBHeadDeclareText =
    "当前网络不稳定，请检查网络后，点击【获取反馈】按钮，获取申报结果。";

// A text that may become one folder or file name part: letters, digits, "_" and "-".
bool IsPlainNamePart(std::string_view part) {
    if (part.empty() || part.size() > 64) return false;
    for (char c : part) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                           (c >= 'a' && c <= 'z') || c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

std::string CheckedNamePart(std::string_view part) {
    if (!IsPlainNamePart(part)) {
        throw rtl::Exception(rtl::Format("文件名中含有不允许的内容：%s", {part}));
    }
    return std::string(part);
}

// "....dat" with `suffix` in place of ".dat".
std::string WithSuffix(const std::string& datFile, std::string_view suffix) {
    return datFile.substr(0, datFile.size() - 4) + std::string(suffix);
}

void RemoveFile(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

// Keeps the HTTP client's serial for the time of an encryption and gives it back afterwards.
class TSerialScope {
public:
    TSerialScope(svclib::IHttpClient& client, std::string_view serial)
        : FClient(client), FKept(client.GetCurrentSerial()) {
        FClient.SetCurrentSerial(serial);
    }
    ~TSerialScope() { FClient.SetCurrentSerial(FKept); }
    TSerialScope(const TSerialScope&) = delete;
    TSerialScope& operator=(const TSerialScope&) = delete;

private:
    svclib::IHttpClient& FClient;
    std::string FKept;
};

}  // namespace

// --- logs

std::string TNetManager::RequestLogFolder(std::initializer_list<std::string_view> parts) {
    auto root = GetGlobalVars();
    std::string folder = winapi::NetworkLogDir().string() + "/" +
                         CheckedNamePart(root->GetSystemBusinessInfo()->GetSDYF()) + "/";
    for (std::string_view part : parts) {
        // An agent without a code has no folder level of its own.
        if (!part.empty()) folder += CheckedNamePart(part) + "/";
    }
    return folder;
}

void TNetManager::SetClientLogFolder(svclib::IHttpClient& client, const std::string& folder) {
    client.SetLogPath(folder);
    const std::string reported = client.GetLogPath();
    std::error_code ec;
    if (!fs::is_directory(reported, ec)) fs::create_directories(reported, ec);
}

void TNetManager::SetLogFolder(INetInfo& info) {
    auto head = info.GetRequestHead();
    SetClientLogFolder(*SharedHttpClient(),
                       RequestLogFolder({head->GetSENDER(), head->GetACTION_CODE()}));
}

void TNetManager::ClearOldLogs() {
    try {
        auto root = GetGlobalVars();
        auto funcs = GetBaseFuncs();
        const std::string logs = winapi::NetworkLogDir().string() + "/";
        std::string month = root->GetSystemBusinessInfo()->GetKJYF();
        for (int i = 0; i < 5; ++i) month = funcs->GetPriorMonth(month);
        for (int i = 0; i < 12; ++i) {
            month = funcs->GetPriorMonth(month);
            std::error_code ec;
            fs::remove_all(logs + CheckedNamePart(month), ec);
        }
    } catch (const std::exception& e) {
        DebugLogError(std::string("[TNetManager.ClearOldLogs]") + e.what());
    }
}

// --- request

std::string TNetManager::MakeRequestBody(INetInfo& info, const std::string& isCrypt) {
    auto root = GetGlobalVars();
    auto funcs = GetBaseFuncs();
    auto head = info.GetRequestHead();
    auto files = info.GetRequestFiles();
    std::string body = WorkPath() + "Request_" + CheckedNamePart(head->GetACTION_CODE()) + "_" +
                       funcs->NewFileStamp() + ".dat";
    // The plain body never stays behind once it is encrypted or a step failed.
    winapi::TRemoveGuard plainGuard(body);

    const int32_t count = files ? files->GetCount() : 0;
    if (head->GetIS_COMPRESS() == "1") {
        std::string list;
        for (int32_t i = 0; i < count; ++i) {
            if (auto item = files->GetNetItem(i)) list += item->GetFilePath() + "\n";
        }
        if (!funcs->CompressFiles(list, body)) {
            SetError(-1, "系统异常，压缩报文失败！");
            return {};
        }
    } else {
        auto item = count == 1 ? files->GetNetItem(0) : nullptr;
        if (!item) {
            SetError(-1, "系统异常，请求报文必须进行压缩！");
            return {};
        }
        fs::copy_file(item->GetFilePath(), body, fs::copy_options::overwrite_existing);
    }

    const std::string encrypted = WithSuffix(body, "_Encrpt.dat");
    if (isCrypt == "1") {
        auto ca = root->GetCAManager();
        TSerialScope serial(*SharedHttpClient(), funcs->NewSerialNo());
        if (auto before = ca->GetOnBeforeEncrypt()) before(nullptr);
        std::string message;
        if (!ca->Encrypt(body, encrypted, message)) {
            RemoveFile(encrypted);
            DebugLogError(message);
            SetError(-1, message);
            return {};
        }
        if (auto after = ca->GetOnAfterEncrypt()) after(nullptr);
        return encrypted;
    }
    if (info.GetForceCrypt() || HasSharedParam("Force_Crypt")) {
        FRequestParams->SetValue("SJJMFS", "0004");
        if (!funcs->EncryptFile(body, encrypted, root->GetConfigFileKey(), 1)) {
            RemoveFile(encrypted);
            DebugLogError("TNetManager.BuildHttpRequest 调用aseFuncs.CommonEncryptFile失败：");
            SetError(1, "申报时总局加密失败。");
            return {};
        }
        return encrypted;
    }
    plainGuard.Release();
    return body;
}

int32_t TNetManager::BuildHttpRequest(INetInfo& info, int32_t mode) {
    return Guarded("TNetManager.BuildHttpRequest", [&] {
        auto root = GetGlobalVars();
        auto funcs = GetBaseFuncs();
        auto ca = root->GetCAManager();
        auto head = info.GetRequestHead();
        svclib::IHttpParams& params = *FRequestParams;
        // The set is the shared client's and outlives the request: a value that this request
        // leaves unset must not go out with the value of an earlier one.
        params.Clear();

        // The order of the header values is part of the protocol.
        const std::string isCrypt = mode == 2 ? "0" : head->GetIS_CRYPT();
        params.SetValue("HAS_BODY", head->GetHAS_BODY());
        params.SetValue("IS_CRYPT", isCrypt);
        params.SetValue("SJJMFS", ca->GetSJJMFS());
        params.SetValue("IS_COMPRESS", head->GetIS_COMPRESS());
        params.SetValue("ACTION_CODE", head->GetACTION_CODE());
        params.SetValue("SENDER", head->GetSENDER());
        params.SetValue("XJHZBZ", head->GetXJHZBZ());
        params.SetValue("ZZDJXH", head->GetZZDJXH());
        params.SetValue("CREATE_DATE", head->GetCREATE_DATE());
        params.SetValue("CPBM", head->GetCPBM());
        params.SetValue("RESERVE", head->GetRESERVE());
        params.SetValue("SBMM", head->GetSBMM());
        params.SetValue("NEWSBMM", head->GetNEWSBMM());
        params.SetValue("WYSBH", head->GetWYSBH());
        params.SetValue("ZYXX", head->GetZYXX());
        params.SetValue("RESUME", head->GetRESUME());
        params.SetValue("RESUME_BEGIN", head->GetRESUME_BEGIN());
        const std::pair<const char*, std::string> optional[] = {
            {"SBPCH", head->GetSBPCH()},     {"SWJGDM", head->GetSWJGDM()},
            {"DZBSZHH", head->GetDZBSZHH()}, {"CAXLH", head->GetCAXLH()},
            {"ZFPCH", head->GetZFPCH()},
        };
        for (const auto& [name, value] : optional) {
            if (!value.empty()) params.SetValue(name, value);
        }

        std::string tag = head->GetTAG();
        if (!tag.empty() && tag.back() != ';') tag += ';';
        if (!funcs->HasParam(tag, "reqsource")) {
            funcs->SetParamValue(tag, "reqsource", NetRequestSource());
        }
        if (!tag.empty()) params.SetValue("TAG", tag);
        params.SetValue("DJXHHZBZ", head->GetDJXHHZBZ());

        if (mode == 1 || mode == 2 || !head->GetYBLSH().empty()) {
            params.SetValue("YBFK", mode == 2 ? "Y" : "N");
            params.SetValue("YBLSH", head->GetYBLSH());
        }
        params.SetValue("VERSION", head->GetVERSION());
        params.SetValue("token", ca->GetToken());

        if (head->GetHAS_BODY() == "1") {
            const std::string body = MakeRequestBody(info, isCrypt);
            if (body.empty()) return -1;
            params.SetFile("DATA", body);
        }
        params.SetValue("ZIPFILENAME", head->GetZIPFILENAME());
        return 0;
    });
}

// --- answer

int32_t TNetManager::PhraseHttpRespose(INetInfo& info) {
    return Guarded("TNetManager.PhraseHttpRespose", [&] {
        auto root = GetGlobalVars();
        auto funcs = GetBaseFuncs();
        auto answer = info.GetResponseHead();
        auto files = info.GetResponseFiles();
        svclib::IHttpParams& params = *FResponseParams;
        // The envelope holds the files of the last answer only.
        files->Clear();

        answer->SetHAS_BODY(params.GetValue("HAS_BODY"));
        answer->SetIS_CRYPT(params.GetValue("IS_CRYPT"));
        answer->SetSJJMFS(rtl::Trim(params.GetValue("SJJMFS")));
        answer->SetIS_COMPRESS(params.GetValue("IS_COMPRESS"));
        answer->SetACTION_CODE(params.GetValue("ACTION_CODE"));
        answer->SetSENDER(params.GetValue("SENDER"));
        answer->SetXJHZBZ(params.GetValue("XJHZBZ"));
        answer->SetZZDJXH(params.GetValue("ZZDJXH"));
        answer->SetCREATE_DATE(params.GetValue("CREATE_DATE"));
        answer->SetCPBM(params.GetValue("CPBM"));
        answer->SetDATA(params.GetValue("DATA"));
        answer->SetZIPFILENAME(params.GetValue("ZIPFILENAME"));
        answer->SetRESERVE(params.GetValue("RESERVE"));
        answer->SetSBMM(params.GetValue("SBMM"));
        answer->SetNEWSBMM(params.GetValue("NEWSBMM"));
        answer->SetWYSBH(params.GetValue("WYSBH"));
        answer->SetZYXX(params.GetValue("ZYXX"));
        answer->SetRESUME(params.GetValue("RESUME"));
        answer->SetRESUME_BEGIN(params.GetValue("RESUME_BEGIN"));
        if (answer->GetHAS_BODY() != "1") return 0;

        const std::string work = WorkPath();
        const std::string bodyFile = work + "Response_" +
                                     CheckedNamePart(answer->GetACTION_CODE()) + "_" +
                                     funcs->NewFileStamp() + ".dat";
        // Once unpacked, neither the received nor the decrypted body is needed any more.
        winapi::TRemoveGuard bodyGuard(bodyFile);
        if (!params.SaveToFile(bodyFile)) {
            throw rtl::EFileError(rtl::Format("无法写入文件：%s", {bodyFile}));
        }
        std::string body = bodyFile;
        const std::string decrypted = WithSuffix(bodyFile, "_Decrpt.dat");
        winapi::TRemoveGuard decryptedGuard(decrypted);
        if (answer->GetIS_CRYPT() == "1") {
            std::string message;
            if (!root->GetCAManager()->Dncrypt(answer->GetSJJMFS(), bodyFile, decrypted, message)) {
                DebugLogError(message);
                SetError(-1, message);
                return -1;
            }
            body = decrypted;
        }

        if (answer->GetIS_COMPRESS() == "1") {
            const std::string folder = work + funcs->NewSerialNo();
            std::string list;
            std::error_code ec;
            fs::create_directories(folder, ec);
            if (ec || !funcs->UnpackFile(body, folder, list)) {
                SetError(-1, "系统异常，解压缩失败！");
                return -1;
            }
            for (const std::string& line : rtl::Split(list, "\n")) {
                const std::string path = rtl::TrimRight(line);
                if (path.empty()) continue;
                auto item = files->NewItem();
                item->SetFileName(fs::path(path).filename().string());
                item->SetFilePath(path);
                files->Add(item);
            }
        }
        if (info.GetRequestHead()->GetACTION_CODE() == "6032") {
            answer->SetZYXX(funcs->MD5(LoadStringFromFile(body)));
        }
        return 0;
    });
}

int32_t TNetManager::PhraseSBHeadFile(INetInfo& info) {
    return Guarded("TNetManager.PhraseSBHeadFile", [&]() -> int32_t {
        auto files = info.GetResponseFiles();
        rtl::Ref<INetFileItem> headItem;
        for (int32_t i = 0, n = files->GetCount(); i < n && !headItem; ++i) {
            auto item = files->GetNetItem(i);
            if (item && item->GetFileName() == SBHeadFileName) headItem = item;
        }
        if (!headItem) {
            DebugLogError("[局端反馈文件中没有反馈头文件！]");
            // A declaration may have been taken even so: the user fetches its feedback later.
            if (info.GetRequestHead()->GetACTION_CODE() == "6012") {
                SetError(1, NoSBHeadDeclareText);
                return 0;
            }
            SetError(1, NoSBHeadText);
            return -1;
        }

        const TSBHead head = ReadSBHead(LoadStringFromFile(headItem->GetFilePath()));
        switch (head.State) {
            case TSBHead::TState::NotXml:
                SetError(1, "局端反馈的头文件不合法，不是合法的XML文件！");
                return -1;
            case TSBHead::TState::NoError:
                return 0;
            case TSBHead::TState::IncompleteError:
                SetError(1, "局端反馈的头文件不合法， 没有错误提示信息！");
                return -1;
            case TSBHead::TState::Error:
                break;
        }
        if (!head.BareCode.empty()) {
            SetError(1, "局端服务器处理结果如下：\r\n[" + head.Code + "]" + head.Text);
        }
        // The caller sees only the business files.
        files->Remove(headItem.Get());
        return head.BareCode.empty() ? 0 : rtl::StrToInt(head.BareCode);
    });
}

}  // namespace framework
