#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/Interface.h"

namespace svclib {

// The name/value set of one exchange: the header values of a request (in the order in which
// their names were first set) and its body file, or the header values and the body of an answer.
// Names compare without regard to ASCII case.
struct IHttpParams : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{AB63AABA-EE9D-4370-B113-95115E326AC8}")
    // Sets the value; a name already present keeps its place and takes the new value.
    virtual void SetValue(std::string_view name, std::string_view value) = 0;
    // Makes the file the body and sets `name` to the file's name without its folder. An empty
    // path removes `name` and the body file.
    virtual void SetFile(std::string_view name, std::string_view filePath) = 0;
    // Empty when absent.
    virtual std::string GetValue(std::string_view name) = 0;
    // Removes every value, the body file and the body.
    virtual void Clear() = 0;
    // Writes the body to `fileName` (replacing it); false when the file cannot be written.
    virtual bool SaveToFile(std::string_view fileName) = 0;

    // --- what the client reads and fills
    virtual int32_t GetCount() = 0;
    // Empty for an index outside the set.
    virtual std::string GetName(int32_t index) = 0;
    // The body file set with SetFile, empty when none.
    virtual std::string GetFilePath() = 0;
    virtual std::string GetBody() = 0;
    virtual void SetBody(std::string body) = 0;

protected:
    ~IHttpParams() = default;
};

// Error codes of IHttpClient::GetLastErrorCode beside libcurl's own codes (1 to 99) and the HTTP
// status of an answer that is not a success (300 to 599).
enum THttpClientError : int32_t {
    hceNone = 0,
    hceNoServer = 1001,        // no server address set
    hceBadAddress = 1002,      // the address is not an http or https address
    hceFile = 1003,            // the body file cannot be read
    hceAnswerTooLarge = 1004,  // the answer exceeds the size bound
    hceCAFile = 1005,          // the CA file set for TLS does not exist
    hceRedirect = 1006,        // a redirect to another server, or too many redirects
    hceCancelled = 1007,       // the caller's cancel flag was set
};
// The text of hceCancelled, also for a wait between requests that a cancel ended.
inline constexpr const char* CancelledText = "网络通信已取消。";

// The HTTP(S) client of the exchanges with the tax authority's services. HTTPS always means
// TLS 1.2 or later with the server's certificate and host name verified. Header values travel
// percent-encoded: every byte outside printable ASCII, the blank and "%" itself become "%XX";
// answer header values are decoded the same way. Every request also carries the values of the
// service factory's shared parameter list. One exchange runs at a time; a post blocks until the
// answer has arrived or the time-out has passed.
struct IHttpClient : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{B090CDDC-4970-4487-9A80-11BCEC534A97}")

    // The client's own request and answer sets, the same objects on every call.
    virtual rtl::Ref<IHttpParams> GetRequestParams() = 0;
    virtual rtl::Ref<IHttpParams> GetResponseParams() = 0;

    // --- settings
    // `address` may begin with "http://" or "https://"; without a scheme the SSL setting picks
    // one. `port` is put into an address that has none. `timeOut` in seconds bounds the whole
    // exchange (0 or less: 300). `kind` and the two reserved values are kept but mean nothing.
    virtual void SetServer(int32_t kind, std::string_view address, int32_t port, int32_t timeOut,
                           int32_t reserved1, int32_t reserved2) = 0;
    // The address prefix of the server with its scheme, as set; empty when no server is set.
    virtual std::string GetBaseUrl() = 0;
    virtual void SetUseSSL(bool useSSL) = 0;
    // The configured SSL method ordinal. Every value means TLS 1.2 or later: the older
    // protocols it may name are never offered.
    virtual void SetSSLVersion(int32_t version) = 0;
    // The PEM file of the certificates to trust instead of the system's; empty for the system's.
    virtual void SetCAFile(std::string_view path) = 0;
    // `kind` follows libcurl's numbering (4 SOCKS4, 5 SOCKS5, 6 SOCKS4a, 7 SOCKS5 resolving
    // names at the proxy, anything else an HTTP proxy); `timeOut` in seconds bounds connecting
    // through it. An empty host turns the proxy off. The environment's proxy settings are never
    // used.
    virtual void SetProxy(int32_t kind, std::string_view host, int32_t port, int32_t timeOut,
                          std::string_view user, std::string_view password) = 0;
    // Deletes each body file after sending it.
    virtual void SetDeleteNetFile(bool deleteFiles) = 0;
    // Lines "Name=Value" (CR LF or LF between them) sent as headers with every request.
    virtual void SetExtraHeaders(std::string_view text) = 0;
    // The folder in which the client appends one line per exchange to "HttpClient.log" (no header
    // values, no bodies). Backslashes become "/" and the folder reported ends with "/".
    virtual void SetLogPath(std::string_view path) = 0;
    virtual std::string GetLogPath() = 0;
    // A text that the log lines carry, set by the caller around an exchange.
    virtual std::string GetCurrentSerial() = 0;
    virtual void SetCurrentSerial(std::string_view serial) = 0;
    // The bound of an answer's body in bytes: a larger answer is refused while it arrives (at
    // once when the server states its length), with hceAnswerTooLarge.
    virtual void SetMaxAnswerSize(int64_t bytes) = 0;
    virtual int64_t GetMaxAnswerSize() = 0;

    // --- state
    // Makes the client ready; true when it is. With `reinitialize` false a ready client stays as
    // it is.
    virtual bool Initialize(bool reinitialize) = 0;
    // Drops open connections, clears the last error and checks the settings: afterwards
    // GetLastErrorCode is 0 when a request can be tried.
    virtual void Reset() = 0;
    virtual int32_t GetLastErrorCode() = 0;
    virtual std::string GetLastErrorText() = 0;
    // Whether the last exchange's request may have reached the server. False only when it
    // failed before any byte of it went out: the settings, the body file, the name or the route,
    // the connection, the TLS handshake or the server's certificate, or a cancel before sending.
    // True for an exchange that was answered, and once a byte was written, whatever failed
    // afterwards (a time-out, a reset, a cut or unreadable answer, a cancel while waiting): the
    // server may then have acted on it.
    virtual bool GetRequestMayHaveArrived() = 0;

    // --- exchanges; each sets the last error (0 on success)
    // Posts to the base address: the request's values as headers in their order, then the
    // shared parameters, then the extra headers (a name already sent is not repeated; names
    // that frame the message, such as Host or Content-Length, are never taken from them), and
    // the request's body file (without one, its body) as the body. Fills `response` with the
    // answer's headers and body. True for a 2xx answer. `flags` is reserved (0).
    virtual bool PostRequest(IHttpParams* request, IHttpParams* response, int32_t flags) = 0;
    // Posts `body` as JSON text to the full address `address` with the shared parameters and
    // the extra headers; `answer` receives the answer's body. True for a 2xx answer. `flags` is
    // reserved (0).
    virtual bool PostStream(std::string_view address, std::string_view body, std::string& answer,
                            int32_t flags) = 0;
    // PostStream with flags 0.
    virtual bool PostData(std::string_view address, std::string_view body, std::string& answer) = 0;

    // The flag the exchanges watch (nullptr: none). Once another thread sets it, the exchange in
    // progress ends within a fraction of a second, and every later one at once, failing with
    // hceCancelled; nothing of an answer is kept. The flag must outlive its being set here.
    virtual void SetCancelFlag(const std::atomic<bool>* cancel) = 0;

protected:
    ~IHttpClient() = default;
};

}  // namespace svclib
