#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rtl/Interface.h"
#include "svclib/IHttpClient.h"
#include "svclib/ServiceClass.h"

namespace svclib {

// Header values on the wire: every byte outside "!".."~" and "%" itself as "%XX" (upper-case
// hex), so that texts of any encoding, blanks at either end and line breaks arrive unchanged.
std::string EncodeHeaderValue(std::string_view value);
// The reverse; a "%" not followed by two hex digits stays as it is.
std::string DecodeHeaderValue(std::string_view value);
// True for a non-empty HTTP token (the characters a header name may have).
bool IsHeaderName(std::string_view name);

class THttpParams : public rtl::TInterfacedObject<IHttpParams> {
public:
    void SetValue(std::string_view name, std::string_view value) override;
    void SetFile(std::string_view name, std::string_view filePath) override;
    std::string GetValue(std::string_view name) override;
    void Clear() override;
    bool SaveToFile(std::string_view fileName) override;
    int32_t GetCount() override;
    std::string GetName(int32_t index) override;
    std::string GetFilePath() override;
    std::string GetBody() override;
    void SetBody(std::string body) override;
    std::string ClassName() const override { return "THttpParams"; }

private:
    int32_t Find(std::string_view name) const;

    std::mutex FLock;
    std::vector<std::pair<std::string, std::string>> FValues;
    std::string FFileParam, FFilePath, FBody;
};

// What a transfer failure was, in words a clerk or the help desk can act on ("服务器证书不受信任",
// "连接服务器超时", "连接被服务器重置", ...): libcurl's code, the system's error number of the
// failed call (0 when none) and whether the connection had been made (a time-out then waited
// for the answer, and an unknown protocol is an answer that is no HTTP).
std::string NetFailureKind(int32_t curlCode, long osErrno, bool connected = false);

// IHttpClient over libcurl. Redirects are followed only to the same scheme, host and port (at
// most 5), re-posting the same body; answers are bounded in size (MaxAnswerSize) and so are
// their headers.
class THttpClient : public rtl::TInterfacedObject<IHttpClient> {
public:
    // The largest answer any request needs: a document of 64 MiB carried as Base64 in JSON, with
    // room. A larger answer is refused while it arrives, before anything is built from it.
    static constexpr int64_t DefaultMaxAnswerSize = int64_t{96} << 20;
    // The time an exchange's time-out is measured on.
    using TClock = std::function<std::chrono::steady_clock::time_point()>;

    THttpClient();
    ~THttpClient() override;

    rtl::Ref<IHttpParams> GetRequestParams() override { return FRequest; }
    rtl::Ref<IHttpParams> GetResponseParams() override { return FResponse; }
    void SetServer(int32_t kind, std::string_view address, int32_t port, int32_t timeOut,
                   int32_t reserved1, int32_t reserved2) override;
    std::string GetBaseUrl() override;
    void SetUseSSL(bool useSSL) override;
    void SetSSLVersion(int32_t version) override;
    void SetCAFile(std::string_view path) override;
    void SetProxy(int32_t kind, std::string_view host, int32_t port, int32_t timeOut,
                  std::string_view user, std::string_view password) override;
    void SetDeleteNetFile(bool deleteFiles) override;
    void SetExtraHeaders(std::string_view text) override;
    void SetLogPath(std::string_view path) override;
    std::string GetLogPath() override;
    std::string GetCurrentSerial() override;
    void SetCurrentSerial(std::string_view serial) override;
    void SetMaxAnswerSize(int64_t bytes) override;
    int64_t GetMaxAnswerSize() override;
    bool Initialize(bool reinitialize) override;
    void Reset() override;
    int32_t GetLastErrorCode() override;
    std::string GetLastErrorText() override;
    bool GetRequestMayHaveArrived() override;
    bool PostRequest(IHttpParams* request, IHttpParams* response, int32_t flags) override;
    bool PostStream(std::string_view address, std::string_view body, std::string& answer,
                    int32_t flags) override;
    bool PostData(std::string_view address, std::string_view body, std::string& answer) override;
    void SetCancelFlag(const std::atomic<bool>* cancel) override { FCancel = cancel; }
    // The clock of the time-outs (the steady clock unless set): an exchange that has not ended
    // when it shows the time-out passed fails as timed out. Read while an exchange runs, on the
    // exchange's thread.
    void SetClock(TClock clock);
    std::string ClassName() const override { return "THttpClient"; }

private:
    struct TExchange;
    struct TCurl;

    std::string BaseUrlLocked() const;
    void SetError(int32_t code, std::string text);
    // The base address when the settings allow a request; else empty with the error set.
    std::string CheckSettingsLocked();
    // False with the error set when `url` is no http(s) address or the CA file is missing.
    bool CheckAddressLocked(const std::string& url);
    // One exchange (following same-origin redirects): fills `headers` and `answer`.
    bool Perform(TExchange& exchange);
    bool PerformOnce(TExchange& exchange, const std::string& url, long& status,
                     std::string& location);
    // Runs the prepared transfer until it ends, the cancel flag is set (`cancelled`) or the clock
    // shows `timeOut` passed (CURLE_OPERATION_TIMEDOUT); libcurl's code of its end.
    int32_t Transfer(std::chrono::seconds timeOut, bool& cancelled);
    bool Cancelled() const;
    // Header lines of one request: `first` in order, the shared parameters, the extra headers.
    std::vector<std::pair<std::string, std::string>> RequestHeaders(
        std::vector<std::pair<std::string, std::string>> first);
    void WriteLog(const std::string& url, long status, size_t sent, size_t received);

    mutable std::recursive_mutex FLock;
    std::unique_ptr<TCurl> FCurl;
    rtl::Ref<THttpParams> FRequest;
    rtl::Ref<THttpParams> FResponse;

    std::string FAddress;
    int32_t FPort = 0;
    int32_t FTimeOut = 0;
    bool FUseSSL = false;
    int32_t FSSLVersion = 0;
    std::string FCAFile;
    int32_t FProxyKind = 0;
    std::string FProxyHost;
    int32_t FProxyPort = 0;
    int32_t FProxyTimeOut = 0;
    std::string FProxyUser, FProxyPassword;
    bool FDeleteNetFile = false;
    std::vector<std::pair<std::string, std::string>> FExtraHeaders;
    std::string FLogPath;
    std::string FCurrentSerial;
    int64_t FMaxAnswerSize = DefaultMaxAnswerSize;
    TClock FClock = std::chrono::steady_clock::now;
    // Read by the exchange without the lock: it is set while an exchange runs.
    std::atomic<const std::atomic<bool>*> FCancel{nullptr};

    int32_t FLastErrorCode = 0;
    std::string FLastErrorText;
    // libcurl's own words of the last failure, for the exchange log only.
    std::string FLastErrorDetail;
    bool FRequestMayHaveArrived = false;
};

extern const ServiceClass HttpClientClass;

}  // namespace svclib
