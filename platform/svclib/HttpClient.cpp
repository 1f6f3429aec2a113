#include "svclib/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "rtl/Format.h"
#include "rtl/Text.h"
#include "svclib/IServiceFactory.h"
#include "winapi/Rendezvous.h"

namespace svclib {

namespace {

constexpr int MaxRedirects = 5;
constexpr int32_t DefaultTimeOut = 300;
constexpr size_t MaxAnswerHeaderBytes = 64 * 1024;
constexpr size_t MaxAnswerHeaderCount = 256;
constexpr const char* LogFileName = "HttpClient.log";

// Names that frame the message; a value set under one of them would let a parameter rewrite the
// request itself, so they are never taken from the parameter sets.
bool IsReservedHeader(std::string_view name) {
    static constexpr std::string_view reserved[] = {"host",
                                                    "content-length",
                                                    "content-type",
                                                    "transfer-encoding",
                                                    "expect",
                                                    "connection",
                                                    "te",
                                                    "upgrade",
                                                    "trailer",
                                                    "keep-alive",
                                                    "proxy-authorization",
                                                    "proxy-connection"};
    const std::string lower = rtl::LowerCase(name);
    return std::find(std::begin(reserved), std::end(reserved), lower) != std::end(reserved);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void EnsureCurlGlobal() {
    static const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)rc;
}

// The parts of an address that decide where a request goes.
struct TOrigin {
    std::string Scheme, Host, Port, Path;
    bool Valid = false;
};

TOrigin ParseOrigin(const std::string& url) {
    TOrigin o;
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return o;
    auto part = [&](CURLUPart which, unsigned flags, std::string& out) {
        char* text = nullptr;
        if (curl_url_get(u.get(), which, &text, flags) != CURLUE_OK) return false;
        out = text;
        curl_free(text);
        return true;
    };
    if (!part(CURLUPART_SCHEME, 0, o.Scheme) || !part(CURLUPART_HOST, 0, o.Host) ||
        !part(CURLUPART_PORT, CURLU_DEFAULT_PORT, o.Port)) {
        return o;
    }
    part(CURLUPART_PATH, 0, o.Path);
    o.Scheme = rtl::LowerCase(o.Scheme);
    o.Host = rtl::LowerCase(o.Host);
    o.Valid = !o.Host.empty() && (o.Scheme == "http" || o.Scheme == "https");
    return o;
}

bool SameOrigin(const std::string& a, const std::string& b) {
    TOrigin x = ParseOrigin(a), y = ParseOrigin(b);
    return x.Valid && y.Valid && x.Scheme == y.Scheme && x.Host == y.Host && x.Port == y.Port;
}

// Inserts ":port" after the host when the address names no port.
std::string WithPort(std::string url, int32_t port) {
    if (port <= 0) return url;
    size_t start = url.find("://");
    if (start == std::string::npos) return url;
    start += 3;
    size_t end = url.find_first_of("/?#", start);
    if (end == std::string::npos) end = url.size();
    std::string_view authority(url.data() + start, end - start);
    size_t at = authority.rfind('@');
    std::string_view hostPort = at == std::string_view::npos ? authority : authority.substr(at + 1);
    bool hasPort = !hostPort.empty() && hostPort.front() == '['
                       ? hostPort.find("]:") != std::string_view::npos
                       : hostPort.find(':') != std::string_view::npos;
    if (!hasPort) url.insert(end, ":" + std::to_string(port));
    return url;
}

// The values of the service factory's shared parameter list, in order; empty when no factory is
// published.
std::vector<std::pair<std::string, std::string>> SharedParams() {
    std::vector<std::pair<std::string, std::string>> out;
    auto* record = static_cast<const FactoryRecord*>(WinLookupClass(FactoryClassName));
    if (record == nullptr || record->GetFactory == nullptr) return out;
    IServiceFactory* raw = nullptr;
    record->GetFactory(&raw);
    auto factory = rtl::Ref<IServiceFactory>::Adopt(raw);
    if (!factory) return out;
    auto params = factory->GetParams();
    if (!params) return out;
    for (int32_t i = 0, n = params->GetCount(); i < n; ++i) {
        out.emplace_back(params->GetName(i), params->GetValue(i));
    }
    return out;
}

// The body of a request, read by libcurl in pieces; rewound before every attempt.
struct TBodySource {
    std::FILE* File = nullptr;
    std::string_view Data;
    size_t Offset = 0;

    static size_t Read(char* buffer, size_t size, size_t count, void* user) {
        auto* self = static_cast<TBodySource*>(user);
        size_t want = size * count;
        if (self->File) {
            size_t got = std::fread(buffer, 1, want, self->File);
            if (got == 0 && std::ferror(self->File)) return CURL_READFUNC_ABORT;
            return got;
        }
        size_t got = std::min(want, self->Data.size() - self->Offset);
        std::memcpy(buffer, self->Data.data() + self->Offset, got);
        self->Offset += got;
        return got;
    }
};

struct TAnswerSink {
    std::string* Body;
    int64_t Max;
    bool TooLarge = false;

    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<TAnswerSink*>(user);
        size_t n = size * count;
        if (static_cast<int64_t>(self->Body->size() + n) > self->Max) {
            self->TooLarge = true;
            return 0;
        }
        self->Body->append(data, n);
        return n;
    }
};

struct THeaderSink {
    std::vector<std::pair<std::string, std::string>>* Headers;
    size_t Bytes = 0;
    bool TooLarge = false;

    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<THeaderSink*>(user);
        size_t n = size * count;
        std::string_view line(data, n);
        // A status line starts a new answer (an interim one or the proxy's CONNECT answer
        // comes before the real one).
        if (line.starts_with("HTTP/")) {
            self->Headers->clear();
            self->Bytes = 0;
            return n;
        }
        self->Bytes += n;
        if (self->Bytes > MaxAnswerHeaderBytes || self->Headers->size() >= MaxAnswerHeaderCount) {
            self->TooLarge = true;
            return 0;
        }
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return n;
        self->Headers->emplace_back(std::string(line.substr(0, colon)),
                                    DecodeHeaderValue(rtl::Trim(line.substr(colon + 1))));
        return n;
    }
};

struct TSlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Whether a byte of the request went out on the transfer just ended. libcurl counts the head's
// bytes as the socket takes them, so a failure to connect, resolve or write counts none. Over
// TLS the count may hold a proxy's CONNECT, which reaches no server: the handshake with the
// server must have been done too.
bool RequestWritten(CURL* h, const std::string& url) {
    long head = 0;
    if (curl_easy_getinfo(h, CURLINFO_REQUEST_SIZE, &head) != CURLE_OK || head <= 0) return false;
    if (ParseOrigin(url).Scheme != "https") return true;
    curl_off_t secured = 0;
    curl_easy_getinfo(h, CURLINFO_APPCONNECT_TIME_T, &secured);
    return secured > 0;
}

}  // namespace

std::string EncodeHeaderValue(std::string_view value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        if (c > ' ' && c < 0x7F && c != '%') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string DecodeHeaderValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        int hi = -1, lo = -1;
        if (value[i] == '%' && i + 2 < value.size()) {
            hi = HexDigit(value[i + 1]);
            lo = HexDigit(value[i + 2]);
        }
        if (hi >= 0 && lo >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

bool IsHeaderName(std::string_view name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
    });
}

// --- THttpParams

int32_t THttpParams::Find(std::string_view name) const {
    for (size_t i = 0; i < FValues.size(); ++i) {
        if (rtl::SameText(FValues[i].first, name)) return static_cast<int32_t>(i);
    }
    return -1;
}

void THttpParams::SetValue(std::string_view name, std::string_view value) {
    std::lock_guard<std::mutex> lock(FLock);
    int32_t i = Find(name);
    if (i >= 0) {
        FValues[i].second = value;
    } else {
        FValues.emplace_back(std::string(name), std::string(value));
    }
}

void THttpParams::SetFile(std::string_view name, std::string_view filePath) {
    std::lock_guard<std::mutex> lock(FLock);
    int32_t i = Find(name);
    if (filePath.empty()) {
        if (i >= 0) FValues.erase(FValues.begin() + i);
        FFileParam.clear();
        FFilePath.clear();
        return;
    }
    std::string fileName = std::filesystem::path(filePath).filename().string();
    if (i >= 0) {
        FValues[i].second = fileName;
    } else {
        FValues.emplace_back(std::string(name), fileName);
    }
    FFileParam = name;
    FFilePath = filePath;
}

std::string THttpParams::GetValue(std::string_view name) {
    std::lock_guard<std::mutex> lock(FLock);
    int32_t i = Find(name);
    return i >= 0 ? FValues[i].second : std::string();
}

void THttpParams::Clear() {
    std::lock_guard<std::mutex> lock(FLock);
    FValues.clear();
    FFileParam.clear();
    FFilePath.clear();
    FBody.clear();
}

bool THttpParams::SaveToFile(std::string_view fileName) {
    std::lock_guard<std::mutex> lock(FLock);
    std::ofstream out(std::filesystem::path(fileName), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(FBody.data(), static_cast<std::streamsize>(FBody.size()));
    out.close();
    return static_cast<bool>(out);
}

int32_t THttpParams::GetCount() {
    std::lock_guard<std::mutex> lock(FLock);
    return static_cast<int32_t>(FValues.size());
}

std::string THttpParams::GetName(int32_t index) {
    std::lock_guard<std::mutex> lock(FLock);
    if (index < 0 || index >= static_cast<int32_t>(FValues.size())) return {};
    return FValues[index].first;
}

std::string THttpParams::GetFilePath() {
    std::lock_guard<std::mutex> lock(FLock);
    return FFilePath;
}

std::string THttpParams::GetBody() {
    std::lock_guard<std::mutex> lock(FLock);
    return FBody;
}

void THttpParams::SetBody(std::string body) {
    std::lock_guard<std::mutex> lock(FLock);
    FBody = std::move(body);
}

// --- THttpClient

struct THttpClient::TCurl {
    CURL* Handle = nullptr;
    // The exchange runs through a multi handle, so that its wait comes back often enough to
    // see the cancel flag.
    CURLM* Multi = nullptr;
    TCurl() {
        EnsureCurlGlobal();
        Handle = curl_easy_init();
        Multi = curl_multi_init();
        if (!Multi && Handle) {
            curl_easy_cleanup(Handle);
            Handle = nullptr;
        }
    }
    ~TCurl() {
        if (Handle) curl_easy_cleanup(Handle);
        if (Multi) curl_multi_cleanup(Multi);
    }
    TCurl(const TCurl&) = delete;
    TCurl& operator=(const TCurl&) = delete;
};

struct THttpClient::TExchange {
    std::string Url;
    std::vector<std::pair<std::string, std::string>> Headers;  // encoded values
    std::string ContentType;
    std::string FilePath;                                            // the body file, or
    std::string_view Data;                                           // the body in memory
    std::vector<std::pair<std::string, std::string>> AnswerHeaders;  // decoded values
    std::string Answer;
    size_t Sent = 0;
    // Set once a byte of a request of this exchange was written.
    bool RequestOut = false;
};

THttpClient::THttpClient()
    : FRequest(rtl::MakeRef<THttpParams>()), FResponse(rtl::MakeRef<THttpParams>()) {}

THttpClient::~THttpClient() = default;

void THttpClient::SetServer(int32_t kind, std::string_view address, int32_t port, int32_t timeOut,
                            int32_t reserved1, int32_t reserved2) {
    (void)kind;
    (void)reserved1;
    (void)reserved2;
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FAddress = rtl::Trim(address);
    FPort = port;
    FTimeOut = timeOut;
}

std::string THttpClient::BaseUrlLocked() const {
    if (FAddress.empty()) return {};
    std::string url = FAddress;
    if (url.find("://") == std::string::npos) url = (FUseSSL ? "https://" : "http://") + url;
    return WithPort(std::move(url), FPort);
}

std::string THttpClient::GetBaseUrl() {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return BaseUrlLocked();
}

void THttpClient::SetUseSSL(bool useSSL) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FUseSSL = useSSL;
}

void THttpClient::SetSSLVersion(int32_t version) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FSSLVersion = version;
}

void THttpClient::SetCAFile(std::string_view path) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FCAFile = path;
}

void THttpClient::SetProxy(int32_t kind, std::string_view host, int32_t port, int32_t timeOut,
                           std::string_view user, std::string_view password) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FProxyKind = kind;
    FProxyHost = rtl::Trim(host);
    FProxyPort = port;
    FProxyTimeOut = timeOut;
    FProxyUser = user;
    FProxyPassword = password;
}

void THttpClient::SetDeleteNetFile(bool deleteFiles) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FDeleteNetFile = deleteFiles;
}

void THttpClient::SetExtraHeaders(std::string_view text) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FExtraHeaders.clear();
    for (const std::string& raw : rtl::Split(rtl::ReplaceAll(text, "\r", ""), "\n")) {
        size_t eq = raw.find('=');
        if (eq == std::string::npos) continue;
        std::string name = rtl::Trim(std::string_view(raw).substr(0, eq));
        if (name.empty()) continue;
        FExtraHeaders.emplace_back(name, raw.substr(eq + 1));
    }
}

void THttpClient::SetLogPath(std::string_view path) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FLogPath = rtl::ReplaceAll(path, "\\", "/");
    if (!FLogPath.empty() && FLogPath.back() != '/') FLogPath += '/';
}

std::string THttpClient::GetLogPath() {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return FLogPath;
}

std::string THttpClient::GetCurrentSerial() {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return FCurrentSerial;
}

void THttpClient::SetCurrentSerial(std::string_view serial) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FCurrentSerial = serial;
}

void THttpClient::SetMaxAnswerSize(int64_t bytes) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FMaxAnswerSize = std::max<int64_t>(bytes, 0);
}

int64_t THttpClient::GetMaxAnswerSize() {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return FMaxAnswerSize;
}

bool THttpClient::Initialize(bool reinitialize) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (FCurl && FCurl->Handle && !reinitialize) return true;
    auto curl = std::make_unique<TCurl>();
    if (!curl->Handle) {
        SetError(CURLE_FAILED_INIT, "网络通信组件初始化失败。");
        return false;
    }
    FCurl = std::move(curl);
    return true;
}

void THttpClient::Reset() {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FCurl.reset();
    SetError(hceNone, "");
    if (!Initialize(false)) return;
    CheckSettingsLocked();
}

std::string THttpClient::CheckSettingsLocked() {
    std::string url = BaseUrlLocked();
    if (url.empty()) {
        SetError(hceNoServer, "未设置服务器地址。");
        return {};
    }
    return CheckAddressLocked(url) ? url : std::string();
}

bool THttpClient::CheckAddressLocked(const std::string& url) {
    std::error_code ec;
    if (!ParseOrigin(url).Valid) {
        SetError(hceBadAddress, "服务器地址不合法：" + url);
    } else if (!FCAFile.empty() && !std::filesystem::is_regular_file(FCAFile, ec)) {
        SetError(hceCAFile, "证书文件不存在：" + FCAFile);
    } else {
        return true;
    }
    return false;
}

int32_t THttpClient::GetLastErrorCode() {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return FLastErrorCode;
}

std::string THttpClient::GetLastErrorText() {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return FLastErrorText;
}

bool THttpClient::GetRequestMayHaveArrived() {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return FRequestMayHaveArrived;
}

void THttpClient::SetError(int32_t code, std::string text) {
    FLastErrorCode = code;
    FLastErrorText = std::move(text);
    FLastErrorDetail.clear();
}

std::string NetFailureKind(int32_t curlCode, long osErrno, bool connected) {
    // A reset shows as a failed send, receive or handshake; its number tells it from the rest.
    const bool reset = osErrno == ECONNRESET;
    // An answer that is no HTTP at all reaches libcurl as an unknown protocol.
    if (connected && curlCode == CURLE_UNSUPPORTED_PROTOCOL) return "服务器返回的数据无法识别";
    switch (curlCode) {
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return "服务器证书不受信任";
        case CURLE_OPERATION_TIMEDOUT:
            return connected ? "服务器应答超时" : "连接服务器超时";
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING:
            return "服务器返回的数据无法识别";
        case CURLE_COULDNT_CONNECT:
            return "无法连接服务器";
        case CURLE_COULDNT_RESOLVE_HOST:
            return "无法解析服务器地址";
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "无法解析代理服务器地址";
        case CURLE_SSL_CONNECT_ERROR:
            return reset ? "连接被服务器重置" : "建立安全连接失败";
        case CURLE_GOT_NOTHING:
            return reset ? "连接被服务器重置" : "服务器未返回数据";
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
            return reset ? "连接被服务器重置" : "网络连接中断";
        default:
            return rtl::Format("网络通信异常（代码%d）", {curlCode});
    }
}

std::vector<std::pair<std::string, std::string>> THttpClient::RequestHeaders(
    std::vector<std::pair<std::string, std::string>> first) {
    std::vector<std::pair<std::string, std::string>> out;
    std::set<std::string> sent;
    auto add = [&](const std::pair<std::string, std::string>& header) {
        const auto& [name, value] = header;
        if (!IsHeaderName(name) || IsReservedHeader(name)) return;
        if (!sent.insert(rtl::LowerCase(name)).second) return;
        out.emplace_back(name, EncodeHeaderValue(value));
    };
    std::for_each(first.begin(), first.end(), add);
    auto shared = SharedParams();
    std::for_each(shared.begin(), shared.end(), add);
    std::for_each(FExtraHeaders.begin(), FExtraHeaders.end(), add);
    return out;
}

bool THttpClient::PerformOnce(TExchange& exchange, const std::string& url, long& status,
                              std::string& location) {
    CURL* h = FCurl->Handle;
    curl_easy_reset(h);
    char errorBuffer[CURL_ERROR_SIZE] = {};

    std::unique_ptr<curl_slist, TSlistDeleter> headers;
    auto append = [&](const std::string& line) {
        curl_slist* next = curl_slist_append(headers.get(), line.c_str());
        if (next) {
            (void)headers.release();
            headers.reset(next);
        }
    };
    for (const auto& [name, value] : exchange.Headers) {
        // "Name;" is libcurl's way of sending a header with an empty value.
        append(value.empty() ? name + ";" : name + ": " + value);
    }
    append("Expect:");
    append("Content-Type: " + exchange.ContentType);

    TBodySource source;
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(nullptr, std::fclose);
    curl_off_t bodySize = 0;
    if (!exchange.FilePath.empty()) {
        file.reset(std::fopen(exchange.FilePath.c_str(), "rb"));
        std::error_code ec;
        auto size = std::filesystem::file_size(exchange.FilePath, ec);
        if (!file || ec) {
            SetError(hceFile, "无法读取请求文件：" + exchange.FilePath);
            return false;
        }
        source.File = file.get();
        bodySize = static_cast<curl_off_t>(size);
    } else {
        source.Data = exchange.Data;
        bodySize = static_cast<curl_off_t>(exchange.Data.size());
    }

    exchange.Answer.clear();
    exchange.AnswerHeaders.clear();
    TAnswerSink answer{&exchange.Answer, FMaxAnswerSize};
    THeaderSink answerHeaders{&exchange.AnswerHeaders};

    const int32_t timeOut = FTimeOut > 0 ? FTimeOut : DefaultTimeOut;
    const bool proxy = !FProxyHost.empty();

    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // HTTP/1.1 keeps the header names as written and their order as given.
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!FCAFile.empty()) {
        // The file is the only anchor: the system's certificate folder, which libcurl consults
        // beside the file by default, would trust every authority the system knows.
        curl_easy_setopt(h, CURLOPT_CAINFO, FCAFile.c_str());
        curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    }
    // The whole exchange's time-out is Transfer's, on the client's clock.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(proxy && FProxyTimeOut > 0 ? FProxyTimeOut : timeOut));
    // An empty proxy also keeps libcurl from taking one from the environment.
    curl_easy_setopt(h, CURLOPT_PROXY, proxy ? FProxyHost.c_str() : "");
    curl_easy_setopt(h, CURLOPT_NOPROXY, "");
    if (proxy) {
        long type = (FProxyKind >= CURLPROXY_SOCKS4 && FProxyKind <= CURLPROXY_SOCKS5_HOSTNAME)
                        ? FProxyKind
                        : static_cast<long>(CURLPROXY_HTTP);
        curl_easy_setopt(h, CURLOPT_PROXYTYPE, type);
        if (FProxyPort > 0) curl_easy_setopt(h, CURLOPT_PROXYPORT, static_cast<long>(FProxyPort));
        if (!FProxyUser.empty()) {
            curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, FProxyUser.c_str());
            curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, FProxyPassword.c_str());
        }
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, bodySize);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &TBodySource::Read);
    curl_easy_setopt(h, CURLOPT_READDATA, &source);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &TAnswerSink::Write);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &THeaderSink::Write);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &answerHeaders);
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(FMaxAnswerSize));

    bool cancelled = false;
    const auto rc = static_cast<CURLcode>(Transfer(std::chrono::seconds(timeOut), cancelled));
    exchange.Sent = static_cast<size_t>(bodySize);
    exchange.RequestOut = exchange.RequestOut || RequestWritten(h, url);
    if (cancelled) {
        exchange.Answer.clear();
        exchange.AnswerHeaders.clear();
        SetError(hceCancelled, CancelledText);
        return false;
    }
    if (answer.TooLarge || answerHeaders.TooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        SetError(hceAnswerTooLarge, "服务器返回的数据超过上限。");
        return false;
    }
    if (rc != CURLE_OK) {
        long osErrno = 0;
        curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osErrno);
        std::string detail = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
        // A reset during the handshake reaches libcurl through the TLS library, which keeps
        // only the words of the system's error.
        if (osErrno == 0 && detail.find(std::strerror(ECONNRESET)) != std::string::npos)
            osErrno = ECONNRESET;
        curl_off_t connectedAfter = 0;
        curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connectedAfter);
        SetError(rc, "网络通信失败：" + NetFailureKind(rc, osErrno, connectedAfter > 0));
        FLastErrorDetail = std::move(detail);
        return false;
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    char* redirect = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect) {
        location = redirect;
    }
    return true;
}

bool THttpClient::Cancelled() const {
    const std::atomic<bool>* cancel = FCancel.load();
    return cancel && cancel->load();
}

void THttpClient::SetClock(TClock clock) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FClock = clock ? std::move(clock) : TClock(std::chrono::steady_clock::now);
}

int32_t THttpClient::Transfer(std::chrono::seconds timeOut, bool& cancelled) {
    // The longest the wait for the socket lasts before the cancel flag and the clock are looked
    // at again.
    constexpr int PollMs = 50;
    CURL* h = FCurl->Handle;
    CURLM* multi = FCurl->Multi;
    const auto deadline = FClock() + timeOut;
    if (curl_multi_add_handle(multi, h) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode rc = CURLE_OK;
    for (;;) {
        if (Cancelled()) {
            cancelled = true;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            rc = CURLE_GOT_NOTHING;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) rc = msg->data.result;
            break;
        }
        if (FClock() >= deadline) {
            rc = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        if (curl_multi_poll(multi, nullptr, 0, PollMs, nullptr) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            break;
        }
    }
    curl_multi_remove_handle(multi, h);
    return static_cast<int32_t>(rc);
}

bool THttpClient::Perform(TExchange& exchange) {
    if (!Initialize(false)) return false;
    SetError(hceNone, "");
    if (Cancelled()) {
        SetError(hceCancelled, CancelledText);
        WriteLog(exchange.Url, 0, 0, 0);
        return false;
    }
    std::string url = exchange.Url;
    long status = 0;
    bool ok = false;
    for (int hop = 0;; ++hop) {
        std::string location;
        status = 0;
        const bool answered = PerformOnce(exchange, url, status, location);
        FRequestMayHaveArrived = exchange.RequestOut || answered;
        if (!answered) break;
        if (status >= 300 && status < 400 && !location.empty()) {
            if (hop == MaxRedirects) {
                SetError(hceRedirect, "服务器转向次数过多：" + url);
                break;
            }
            if (!SameOrigin(url, location)) {
                SetError(hceRedirect, "拒绝转向其他服务器：" + location);
                break;
            }
            url = location;
            continue;
        }
        if (status >= 200 && status < 300) {
            ok = true;
        } else {
            SetError(static_cast<int32_t>(status), rtl::Format("服务器返回错误状态：%d", {status}));
        }
        break;
    }
    WriteLog(url, ok ? status : 0, exchange.Sent, exchange.Answer.size());
    return ok;
}

void THttpClient::WriteLog(const std::string& url, long status, size_t sent, size_t received) {
    if (FLogPath.empty()) return;
    std::error_code ec;
    if (!std::filesystem::is_directory(FLogPath, ec)) return;
    // Only where the request went: no user, no query, since either may carry a secret.
    TOrigin where = ParseOrigin(url);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::ofstream log(FLogPath + LogFileName, std::ios::app);
    log << stamp << " [" << FCurrentSerial << "] POST " << where.Scheme << "://" << where.Host
        << ":" << where.Port << where.Path;
    if (status != 0) {
        log << " -> " << status << ", sent " << sent << " bytes, received " << received
            << " bytes\n";
    } else {
        log << " -> error " << FLastErrorCode << ": " << FLastErrorText;
        if (!FLastErrorDetail.empty()) log << " (" << FLastErrorDetail << ")";
        log << "\n";
    }
}

bool THttpClient::PostRequest(IHttpParams* request, IHttpParams* response, int32_t flags) {
    (void)flags;
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FRequestMayHaveArrived = false;
    if (request == nullptr || response == nullptr) {
        SetError(CURLE_BAD_FUNCTION_ARGUMENT, "请求或应答参数为空。");
        return false;
    }
    TExchange exchange;
    exchange.Url = CheckSettingsLocked();
    if (exchange.Url.empty()) return false;
    std::vector<std::pair<std::string, std::string>> values;
    for (int32_t i = 0, n = request->GetCount(); i < n; ++i) {
        std::string name = request->GetName(i);
        values.emplace_back(name, request->GetValue(name));
    }
    exchange.Headers = RequestHeaders(std::move(values));
    exchange.ContentType = "application/octet-stream";
    exchange.FilePath = request->GetFilePath();
    const std::string body = exchange.FilePath.empty() ? request->GetBody() : std::string();
    exchange.Data = body;

    bool ok = Perform(exchange);
    response->Clear();
    for (const auto& [name, value] : exchange.AnswerHeaders) response->SetValue(name, value);
    response->SetBody(std::move(exchange.Answer));
    if (FDeleteNetFile && !exchange.FilePath.empty()) {
        std::error_code ec;
        std::filesystem::remove(exchange.FilePath, ec);
    }
    return ok;
}

bool THttpClient::PostStream(std::string_view address, std::string_view body, std::string& answer,
                             int32_t flags) {
    (void)flags;
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FRequestMayHaveArrived = false;
    answer.clear();
    TExchange exchange;
    exchange.Url = rtl::Trim(address);
    if (!CheckAddressLocked(exchange.Url)) return false;
    exchange.Headers = RequestHeaders({});
    exchange.ContentType = "application/json; charset=UTF-8";
    exchange.Data = body;
    bool ok = Perform(exchange);
    answer = std::move(exchange.Answer);
    return ok;
}

bool THttpClient::PostData(std::string_view address, std::string_view body, std::string& answer) {
    return PostStream(address, body, answer, 0);
}

const ServiceClass HttpClientClass{
    "THttpClient", []() { return rtl::Query<rtl::IInterface>(rtl::MakeRef<THttpClient>().Get()); }};

}  // namespace svclib
