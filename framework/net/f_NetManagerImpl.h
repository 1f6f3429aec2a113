#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/net/f_NetIntf.h"
#include "framework/net/f_NetTransfer.h"
#include "rtl/Interface.h"
#include "svclib/IHttpClient.h"

// The file-based network manager: requests to the tax authority's acceptance server as header
// values and one body file (the zip of the request files, encrypted), answers the same way, and
// feedback polling for asynchronous actions. The JSON and tax-risk managers derive from it.
namespace framework {

// The clock and the event pump of the waits between feedback polls. A test sets its own, so
// that the rounds of an exchange run without sleeping.
struct TNetWaitHooks {
    using TClock = std::chrono::steady_clock;
    std::function<TClock::time_point()> Now;
    // Lets pending events run for at most `limit`. The default runs the framework's message pump
    // (ProcessMessages) and then sleeps out a short slice of the limit.
    std::function<void(std::chrono::milliseconds limit)> Pump;

    static TNetWaitHooks Default();
};

// An envelope's own answer bound (INetInfo::GetMaxAnswerBytes) on a client, for the time of one
// post; a bound of 0 or less leaves the client's.
class TAnswerBoundScope {
public:
    TAnswerBoundScope(svclib::IHttpClient& client, int64_t bytes) : FClient(client) {
        if (bytes <= 0) return;
        FKept = client.GetMaxAnswerSize();
        FSet = true;
        client.SetMaxAnswerSize(bytes);
    }
    ~TAnswerBoundScope() {
        if (FSet) FClient.SetMaxAnswerSize(FKept);
    }
    TAnswerBoundScope(const TAnswerBoundScope&) = delete;
    TAnswerBoundScope& operator=(const TAnswerBoundScope&) = delete;

private:
    svclib::IHttpClient& FClient;
    int64_t FKept = 0;
    bool FSet = false;
};

// The request source sent as "reqsource" (file requests) or "REQSOURCE" (JSON requests), chosen
// from the host's edition, host kind, login-user kind and host flag.
std::string NetRequestSource();

// Result codes of the server that end an asynchronous exchange after its first request.
bool IsNetFinalCode(int32_t code);

class TNetManager : public TBusinessObjectImpl<INetManager> {
public:
    // The settings file of the actions, in the client's folder.
    static constexpr const char* ActionFileName = "Action.ini";
    // The answer's header file among the unpacked answer files.
    static constexpr const char* SBHeadFileName = "SB_HEAD.xml";
    // What the clerk is told when a request was taken and its polls brought no answer; %s is
    // why the last one failed.
    static constexpr const char* TakenDeclarationText =
        "申报表已送达税务局受理服务器，但未能及时取得申报结果（%s）。"
        "请不要重复申报，稍后点击【获取反馈】按钮获取申报结果。";
    static constexpr const char* TakenRequestText =
        "请求已送达税务局受理服务器，但未能及时取得处理结果（%s）。"
        "请不要重复发送，稍后点击【获取反馈】按钮获取处理结果。";
    // The same when the first request may have reached the server but its answer was lost:
    // whether the server took it only its feedback tells.
    static constexpr const char* MaybeTakenDeclarationText =
        "申报表可能已送达税务局受理服务器，但未能取得应答（%s）。"
        "请不要重复申报，稍后点击【获取反馈】按钮获取申报结果；税务局未收到的，获取反馈后可重新申报"
        "。";
    static constexpr const char* MaybeTakenRequestText =
        "请求可能已送达税务局受理服务器，但未能取得应答（%s）。"
        "请不要重复发送，稍后点击【获取反馈】按钮获取处理结果。";

    // Takes the shared HTTP client's parameter sets and removes the exchange logs of the 6th to
    // the 17th month before the withholding month.
    // Throws rtl::Exception when there is no client.
    TNetManager();

    rtl::Ref<IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    int32_t Init(std::string_view params) override;
    int32_t HttpPost(INetInfo* info) override;
    int32_t ResetClient() override;
    rtl::Ref<INetInfo> NewNetInfo(std::string_view actionCode) override;

    void SetWaitHooks(TNetWaitHooks hooks) { FWaitHooks = std::move(hooks); }
    // Where the wait for a transfer looks for a cancel (f_NetTransfer.h); a test sets its own.
    void SetTransferHooks(TTransferWaitHooks hooks) {
        FTransferHooks = [hooks = std::move(hooks)] { return hooks; };
    }

protected:
    // Runs an operation between its traces; an exception is logged as "[name]" + text, stored
    // with code -1 and answered by -1.
    template <class F>
    int32_t Guarded(std::string_view name, F&& body);
    void ReportError(std::string_view name, std::string_view message);
    // True, with the reason stored, when another request of this thread is still waiting for
    // its answer: the request then must not begin.
    bool RefusedWhileWaiting();
    // Stores the text that the caller shows.
    void SetError(int32_t code, std::string_view text) { FErrorInfo->SetError(code, text); }

    // The shared HTTP client (the service library's "Default" one).
    static rtl::Ref<svclib::IHttpClient> SharedHttpClient();
    // The host's server address for this client (with its action path when asked), SSL when the
    // address is an https one, and the host's proxy when it uses one.
    static void ApplyServerSettings(svclib::IHttpClient& client, bool withActionPath);
    static void ApplyProxy(svclib::IHttpClient& client);
    // Makes the client ready and sets the deletion of sent files ("DeleteNetFile") and, when
    // asked, the extra header text. 0, or -1 with the client's reason stored.
    int32_t InitClient(svclib::IHttpClient& client, bool withExtraHeaders);
    // Makes `folder` (below the network log folder, built from checked parts) the client's log
    // folder and creates it when missing.
    static void SetClientLogFolder(svclib::IHttpClient& client, const std::string& folder);
    // The log folder of a request: the network log folder (winapi::NetworkLogDir()) + "/" + the
    // income month + "/" + each part + "/".
    // Throws rtl::Exception for a part that is not a plain name.
    static std::string RequestLogFolder(std::initializer_list<std::string_view> parts);
    // The client's temporary folder, where request and answer files are made.
    static std::string WorkPath();
    // A shared parameter of the service factory; empty when absent.
    static std::string SharedParam(std::string_view name);
    static bool HasSharedParam(std::string_view name);
    // The wait between feedback polls: lets events run until `milliseconds` have passed and,
    // with `advance`, moves the shared progress view on once a second, so that it reaches about
    // its maximum when the wait ends. False, with the cancel's text stored, when the user
    // cancelled meanwhile.
    bool WaitWithMessages(int32_t milliseconds, bool advance);

    // Fills the request header of a new envelope (Action.ini, agent, client, certificates).
    void InitNetInfo(INetInfo& info, std::string_view actionCode);

private:
    void SetNetParam();
    // One attempt: 0 synchronous, 1 first request of an asynchronous exchange, 2 feedback.
    int32_t SendRequest(INetInfo& info, int32_t mode);
    // The end of an exchange whose first request the server took (`taken`) or may have
    // received, and which brought no answer (the last failure's text kept in the told one):
    // NetTakenNoAnswer.
    int32_t TakenWithoutAnswer(INetInfo& info, bool taken);
    int32_t BuildHttpRequest(INetInfo& info, int32_t mode);
    // The body file of a request; empty after storing the error.
    std::string MakeRequestBody(INetInfo& info, const std::string& isCrypt);
    int32_t PhraseHttpRespose(INetInfo& info);
    int32_t PhraseSBHeadFile(INetInfo& info);
    void SetLogFolder(INetInfo& info);
    void ClearOldLogs();

    rtl::Ref<IErrorInfo> FErrorInfo;
    rtl::Ref<svclib::IHttpParams> FRequestParams;
    rtl::Ref<svclib::IHttpParams> FResponseParams;
    TNetWaitHooks FWaitHooks = TNetWaitHooks::Default();
    // Whether the last attempt's request may have reached the server (the client's word, or
    // an answer came that could not be read).
    bool FMayHaveArrived = false;
    // The client's reason when the last attempt's transfer failed; empty otherwise.
    std::string FTransferFailure;

protected:
    // The hooks of the next transfer's wait: by default taken anew, so that the progress view in
    // use then is the one watched.
    std::function<TTransferWaitHooks()> FTransferHooks = TTransferWaitHooks::Default;
};

template <class F>
int32_t TNetManager::Guarded(std::string_view name, F&& body) {
    TDebugScope scope(name);
    try {
        return body();
    } catch (const std::exception& e) {
        ReportError(name, e.what());
    } catch (...) {
        ReportError(name, "");
    }
    return -1;
}

}  // namespace framework
