#include "framework/net/f_NetManagerImpl.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "framework/ca/f_CAManagerIntf.h"
#include "framework/ca/f_SHCAManagerIntf.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_BusinFuncsImpl.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "framework/net/f_NetInfoImpl.h"
#include "framework/net/f_NetTransfer.h"
#include "host/IPlatformManager.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/IniFile.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IProgressView.h"
#include "svclib/IUIService.h"

namespace framework {

namespace {

using std::chrono::milliseconds;

// The longest sleep of one round of the default wait, so that events are seen promptly.
constexpr milliseconds PumpSlice{20};

constexpr int32_t DefaultYBFKSJ = 5;
constexpr int32_t DefaultYBQQCS = 2;

rtl::Ref<host::IPlatformManager> Platform() {
    auto platform = GetPlatformManager();
    if (!platform) throw rtl::Exception("创建门户代理平台组件接口失败！");
    return platform;
}

int32_t IntOrDefault(const std::string& text, int32_t def) {
    int32_t value = 0;
    return rtl::TryStrToInt(text, value) ? value : def;
}

}  // namespace

// --- hooks and shared rules

TNetWaitHooks TNetWaitHooks::Default() {
    TNetWaitHooks hooks;
    hooks.Now = [] { return TClock::now(); };
    hooks.Pump = [](milliseconds limit) {
        ProcessMessages();
        std::this_thread::sleep_for(std::min(limit, PumpSlice));
    };
    return hooks;
}

std::string NetRequestSource() {
    auto platform = Platform();
    const std::string edition = platform->GetEditionCode();
    if (edition == "13") return "Nolwex.SJXT";
    const std::string hostKind = platform->GetHostKind();
    if (hostKind.empty() && platform->GetLoginUserKind() == "A02") return "Nolwex.VEVU11";
    if (hostKind != "vevu20" && !platform->GetHostFlag()) return "Nolwex";
    if (rtl::SameText(edition, "Hvk2")) return "Nolwex.Harvk2";
    return "Nolwex.VEVU20";
}

bool IsNetFinalCode(int32_t code) {
    return code == 8001 || code == 9001 || code == 9002 || code == 9999;
}

// --- TNetManager

TNetManager::TNetManager() : FErrorInfo(CreateErrorInfo()) {
    auto client = SharedHttpClient();
    FRequestParams = client->GetRequestParams();
    FResponseParams = client->GetResponseParams();
    ClearOldLogs();
}

void TNetManager::ReportError(std::string_view name, std::string_view message) {
    const std::string text = "[" + std::string(name) + "]" + std::string(message);
    DebugLogError(text);
    FErrorInfo->SetError(-1, text);
}

rtl::Ref<svclib::IHttpClient> TNetManager::SharedHttpClient() {
    auto client = GetHttpClient();
    if (!client) throw rtl::Exception("创建基础网络通信组件接口失败！");
    return client;
}

std::string TNetManager::WorkPath() { return GetGlobalVars()->GetDUDIAppInfo()->GetTempPath(); }

std::string TNetManager::SharedParam(std::string_view name) {
    auto factory = GetServiceFactory();
    auto params = factory ? factory->GetParams() : nullptr;
    return params ? params->GetValueByName(name) : std::string();
}

bool TNetManager::HasSharedParam(std::string_view name) {
    auto factory = GetServiceFactory();
    auto params = factory ? factory->GetParams() : nullptr;
    return params && params->IndexOf(name) >= 0;
}

// --- settings of the client

void TNetManager::ApplyProxy(svclib::IHttpClient& client) {
    auto proxy = Platform()->GetProxySettings(0, 0);
    if (!proxy || !proxy->GetUseProxy()) return;
    // The host hands out its values in the order of the client's arguments; 120 seconds to
    // connect through the proxy.
    client.SetProxy(proxy->GetProxyKind(), proxy->GetProxyHost(), proxy->GetProxyPort(), 120,
                    proxy->GetProxyUser(), proxy->GetProxyPassword());
}

void TNetManager::ApplyServerSettings(svclib::IHttpClient& client, bool withActionPath) {
    auto platform = Platform();
    std::string address, actionPath;
    int32_t port = 0, timeOut = 0;
    const std::string code = GetGlobalVars()->GetDUDIAppInfo()->GetCode();
    if (platform->GetHttpServerInfo(address, actionPath, port, timeOut, code)) {
        address = rtl::Trim(address);
        if (address.compare(0, 5, "https") == 0) {
            client.SetUseSSL(true);
            client.SetSSLVersion(
                static_cast<int32_t>(GetGlobalVars()->GetSysConfig()->GetSSLMethod()));
        }
        std::string url = address + ":" + rtl::IntToStr(port);
        if (withActionPath) url += "/" + rtl::Trim(actionPath);
        client.SetServer(0, url, port, timeOut, 0, 0);
        // A local server signs with its own authority, which the host names.
        if (const std::string ca = platform->GetTrustedCAFile(); !ca.empty()) client.SetCAFile(ca);
    }
    ApplyProxy(client);
}

void TNetManager::SetNetParam() { ApplyServerSettings(*SharedHttpClient(), true); }

int32_t TNetManager::InitClient(svclib::IHttpClient& client, bool withExtraHeaders) {
    if (!client.Initialize(false)) {
        // Kept for the caller of start-up, which shows why the client is not ready.
        const std::string reason = client.GetLastErrorText();
        SetError(-1, reason.empty() ? std::string("初始化网络通信组件失败！")
                                    : rtl::Format("初始化网络通信组件失败：%s", {reason}));
        return -1;
    }
    client.SetDeleteNetFile(SharedParam("DeleteNetFile") != "FALSE");
    if (withExtraHeaders) client.SetExtraHeaders(rtl::Format("TaxId=%s\r\nVersion=", {"06"}));
    return 0;
}

int32_t TNetManager::Init(std::string_view) {
    return Guarded("TNetManager.Init", [&] {
        SetNetParam();
        return InitClient(*SharedHttpClient(), true);
    });
}

int32_t TNetManager::ResetClient() {
    return Guarded("TNetManager.ResetClient", [&] {
        SetNetParam();
        auto client = SharedHttpClient();
        client->Reset();
        return client->GetLastErrorCode();
    });
}

// --- sending

bool TNetManager::RefusedWhileWaiting() {
    if (!TransferWaiting()) return false;
    SetError(1, TransferBusyText);
    return true;
}

int32_t TNetManager::HttpPost(INetInfo* info) {
    return Guarded("TNetManager.HttpPost", [&]() -> int32_t {
        if (info == nullptr || !info->GetRequestHead()) throw rtl::Exception("请求信息为空！");
        // What the record says after this post is about this post alone.
        FErrorInfo->Clear();
        if (RefusedWhileWaiting()) return -1;
        if (ResetClient() != 0) {
            SetError(1, "连接税务局受理服务器失败！");
            return -1;
        }
        DebugWriteLog("连税局网站成功...");
        auto head = info->GetRequestHead();
        const std::string mode = head->GetYBFK();
        if (mode == "2") return SendRequest(*info, 1);
        if (mode == "3") return SendRequest(*info, 2);
        if (mode != "1") return SendRequest(*info, 0);

        int32_t result = SendRequest(*info, 1);
        // Once the request may have reached the server, the server may have taken it: only
        // its feedback can tell, so it must not be told as unsent.
        if (result == -1) return FMayHaveArrived ? TakenWithoutAnswer(*info, false) : -1;
        if (IsNetFinalCode(result)) {
            DebugLogError("[TNetManager.HttpPost]第一次请求反馈错误：" + rtl::IntToStr(result));
            return result;
        }
        // The first answer only says the request was taken; the feedback follows. From here on
        // the request is the server's: a poll that fails, or a cancel, loses only its answer.
        for (int32_t round = 1; round < head->GetYBQQCS(); ++round) {
            if (!WaitWithMessages(head->GetYBFKSJ() * 1000, true))
                return TakenWithoutAnswer(*info, true);
            result = SendRequest(*info, 2);
            if (result == -1 || IsNetFinalCode(result)) return TakenWithoutAnswer(*info, true);
            if (result == 0) break;
        }
        return result;
    });
}

int32_t TNetManager::TakenWithoutAnswer(INetInfo& info, bool taken) {
    // A first post whose transfer failed is told by the client's words alone: "发送请求失败"
    // would say it was not sent.
    const std::string reason =
        !taken && !FTransferFailure.empty() ? FTransferFailure : FErrorInfo->GetErrorMsg();
    DebugLogError(std::string(taken ? "[TNetManager.HttpPost]请求已被受理，未取得处理结果："
                                    : "[TNetManager.HttpPost]请求可能已送达，未取得应答：") +
                  reason);
    // What an earlier answer left in the envelope is not this request's result.
    info.GetResponseFiles()->Clear();
    const bool declaration = info.GetRequestHead()->GetACTION_CODE() == "6012";
    const char* text = declaration ? (taken ? TakenDeclarationText : MaybeTakenDeclarationText)
                                   : (taken ? TakenRequestText : MaybeTakenRequestText);
    SetError(1, rtl::Format(text, {reason}));
    return NetTakenNoAnswer;
}

int32_t TNetManager::SendRequest(INetInfo& info, int32_t mode) {
    FMayHaveArrived = false;
    FTransferFailure.clear();
    if (BuildHttpRequest(info, mode) != 0) return -1;
    auto head = info.GetRequestHead();
    DebugWriteLogFmt("请求/响应码（ACTION_CODE）：%s", {head->GetACTION_CODE()});
    DebugWriteLogFmt("扣缴义务人编码（SENDER ACTION_CODE）：%s", {head->GetSENDER()});
    FResponseParams->Clear();
    SetLogFolder(info);
    auto client = SharedHttpClient();
    TAnswerBoundScope bound(*client, info.GetMaxAnswerBytes());
    std::string reason;
    bool arrived = false;
    const auto post = [&] {
        // A post that ends by throwing may have sent anything.
        arrived = true;
        const bool answered = client->PostRequest(FRequestParams.Get(), FResponseParams.Get(), 0);
        arrived = answered || client->GetRequestMayHaveArrived();
        return answered;
    };
    const bool answered = RunTransfer(*client, post, reason, FTransferHooks());
    // Read after the worker was joined; a transfer refused before it ran leaves it false.
    FMayHaveArrived = arrived;
    if (answered) {
        DebugWriteLog("POST数据成功");
        if (PhraseHttpRespose(info) != 0) return -1;
        return PhraseSBHeadFile(info);
    }
    // Whatever code the client reports, the caller must see that nothing was answered.
    FTransferFailure = reason;
    SetError(-1, reason.empty() ? std::string("向税务局受理服务器发送请求失败！")
                                : rtl::Format("向税务局受理服务器发送请求失败：%s", {reason}));
    return -1;
}

bool TNetManager::WaitWithMessages(int32_t waitMs, bool advance) {
    rtl::Ref<svclib::IProgressView> view;
    if (advance) {
        try {
            if (auto ui = GetUIService()) view = ui->GetProgressView();
        } catch (const std::exception& e) {
            // No view to move on; the wait itself goes on.
            DebugLogError(std::string("[TNetManager.WaitWithMessages]") + e.what());
        }
    }
    int32_t step = 0;
    // A wait shorter than a second has no whole second to advance in.
    if (view && waitMs >= 1000) {
        step = static_cast<int32_t>((view->GetMax() - view->GetPosition()) / (waitMs / 1000.0));
    }
    const auto start = FWaitHooks.Now();
    const milliseconds total(std::max(waitMs, 0));
    const TTransferWaitHooks cancel = FTransferHooks();
    int64_t advancedAt = 0;
    for (;;) {
        auto elapsed = std::chrono::duration_cast<milliseconds>(FWaitHooks.Now() - start);
        if (elapsed >= total) break;
        FWaitHooks.Pump(total - elapsed);
        if (cancel.PollCancel && cancel.PollCancel()) {
            SetError(svclib::hceCancelled, svclib::CancelledText);
            return false;
        }
        elapsed = std::chrono::duration_cast<milliseconds>(FWaitHooks.Now() - start);
        const int64_t seconds = elapsed.count() / 1000;
        if (seconds != advancedAt + 1) continue;
        advancedAt = seconds;
        if (view && view->GetVisible() && view->GetPosition() < view->GetMax()) {
            view->SetPosition(view->GetPosition() + step);
        }
    }
    return true;
}

// --- new envelopes

rtl::Ref<INetInfo> TNetManager::NewNetInfo(std::string_view actionCode) {
    rtl::Ref<INetInfo> info;
    Guarded("TNetManager.NewNetInfo", [&] {
        auto created = rtl::MakeRef<TNetInfo>();
        InitNetInfo(*created, actionCode);
        info = created;
        return 0;
    });
    return info;
}

void TNetManager::InitNetInfo(INetInfo& info, std::string_view actionCode) {
    TDebugScope scope("TNetManager.InitNetInfo");
    try {
        auto root = GetGlobalVars();
        auto app = root->GetDUDIAppInfo();
        auto head = info.GetRequestHead();
        const rtl::TIniFile settings(app->GetPath() + ActionFileName);
        auto read = [&](const char* key, const char* def) {
            return settings.ReadString(actionCode, key, def);
        };
        head->SetHAS_BODY(read("HasBody", "1"));
        head->SetIS_COMPRESS(read("IsCompress", "1"));
        head->SetIS_CRYPT(read("IsCrypt", "1"));
        head->SetACTION_CODE(actionCode);
        head->SetSJJMFS(root->GetCAManager()->GetCryptType());
        auto agent = root->GetKjywrInfo();
        head->SetSENDER(agent->GetKJYWRBM());
        head->SetXJHZBZ(agent->GetXJHZBZ());
        head->SetZZDJXH(agent->GetDJXH());
        head->SetCREATE_DATE(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", rtl::Now()));
        head->SetCPBM(app->GetProductCode());
        head->SetVERSION(app->GetVersion());
        head->SetDZBSZHH(agent->GetDZBSZH());
        head->SetSWJGDM(agent->GetZGSWJG());
        // Empty when no USB-key certificate manager is at hand.
        if (auto shca = SHCAManager()) head->SetCAXLH(shca->GetCANumber());
        head->SetDJXHHZBZ(rtl::IntToStr(agent->GetDJXHGHBZ()));
        head->SetYBFK(read("YBFK", "0"));
        head->SetYBFKSJ(IntOrDefault(read("YBFKSJ", "5"), DefaultYBFKSJ));
        if (head->GetYBFK() == "1") head->SetYBLSH(GetBaseFuncs()->NewSerialNo());
        head->SetYBQQCS(IntOrDefault(read("YBQQCS", "2"), DefaultYBQQCS));
        head->SetJSONUrl(read("JSONUrl", ""));
        head->SetJSONUrlFK(read("JSONUrlFK", "/dudi/service/synfk"));
    } catch (const std::exception& e) {
        // The envelope keeps what was filled; the caller still gets it.
        DebugLogError(std::string("[TNetManager.InitNetInfo]") + e.what());
    }
}

}  // namespace framework
