/*
 * Posts one JSON request to the configured server and answers with an envelope of the server's
 * JSON, plain or encrypted, without touching a company database. HttpPost keeps the request, makes
 * sure a service factory runs, and hands over to DoHttpPost, which checks the members, sets up the
 * HTTP client, decrypts, posts and wraps the answer. The free functions supply the single steps:
 * URL checks, finding and reading the server files, zipping in memory. The loaded library and its
 * started flag are one process-wide state that outlives the requests until the gateway unloads.
 * Members that become parts of paths must be checked before InitHttpClient, and the client must be
 * set up before its base URL is read.
 */
#include "svcloader/core/f_OptionWithNoDataBase.h"

#include <curl/curl.h>
#include <pugixml.hpp>
#include <zip.h>


#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "framework/config/f_InstallSettings.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "host/IPlatformManager.h"
#include "host/InstallLayout.h"
#include "rtl/FileSafety.h"
#include "rtl/Format.h"
#include "rtl/IniFile.h"
#include "rtl/JsonDepth.h"
#include "rtl/NoDestructor.h"
#include "rtl/Text.h"
#include "framework/cipher/f_VornDESCryptFile.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IHttpClient.h"
#include "svclib/IListService.h"
#include "svclib/IServiceConfig.h"
#include "svcloader/core/f_PlatformProxyImpl.h"
#include "svcloader/core/f_publicfunc.h"
#include "winapi/Module.h"
#include "winapi/UserFolders.h"

namespace svcloader {

namespace {

namespace fs = std::filesystem;

constexpr const char* ClassTag = "TOptionWithNoDataBase.";
constexpr const char* NccName = "MainCommunication.ncc";
constexpr const char* SysConfigName = "SysConfig.dat";
constexpr const char* DifferFolder = "ds_differ";
constexpr const char* DefaultFolder = "default";
constexpr size_t LightBufferSize = 1024;

std::string Qualified(const char* step) { return std::string(ClassTag) + step; }
// ErrorTag("HttpPost") gives "[TOptionWithNoDataBase.HttpPost]".
std::string ErrorTag(const char* step) { return "[" + Qualified(step) + "]"; }

// The error_code overload keeps a missing or unreadable path from throwing: it simply counts as no
// file. An empty path, which GetServerFiles gives for a file it did not find, is no file either.
bool IsFile(const fs::path& file) {
    std::error_code ec;
    return !file.empty() && fs::is_regular_file(file, ec);
}

bool IsFolder(const fs::path& folder) {
    std::error_code ec;
    return fs::is_directory(folder, ec);
}

// The whole file when it exists and is no larger than MaxServerFileSize.
std::optional<std::string> ReadServerFile(const fs::path& file) {
    std::error_code ec;
    if (!IsFile(file)) return std::nullopt;
    // The size is asked before reading, so an oversized file is never taken into memory.
    const auto size = fs::file_size(file, ec);
    if (ec || size > MaxServerFileSize) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// A whole number of the text, or nothing.
std::optional<int32_t> WholeNumber(std::string_view text) {
    const std::string trimmed = rtl::Trim(text);
    int32_t value = 0;
    const char* end = trimmed.data() + trimmed.size();
    // from_chars stops at the first character that does not fit and reports overflow in ec.
    // Demanding that ptr reached the end refuses "80a", and "3000000000" fails because it exceeds
    // int32_t.
    auto [ptr, ec] = std::from_chars(trimmed.data(), end, value);
    if (trimmed.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// Owns one curl URL handle for its lifetime. curl_url gives null when memory is short; Set then
// returns false, and the cleanup accepts null.
struct TCurlUrl {
    CURLU* Handle = curl_url();
    ~TCurlUrl() { curl_url_cleanup(Handle); }

    bool Set(const std::string& url) {
        return Handle && curl_url_set(Handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    }
    // A part the URL does not have comes back as empty text, so two URLs without a user name
    // compare as equal in KeepsOrigin. curl allocates the value, hence the copy and curl_free.
    std::string Part(CURLUPart part, unsigned flags = 0) const {
        char* value = nullptr;
        if (curl_url_get(Handle, part, &value, flags) != CURLUE_OK || !value) return {};
        std::string out(value);
        curl_free(value);
        return out;
    }
};

// --- the light environment's process-wide state

using TFactoryExport = bool (*)(char*);

// Started records that this code's own InitServiceFactory call succeeded. Stop acts on it, so a
// factory that something else started is not shut down from here.
struct TLightState {
    winapi::TLibrary Library;
    bool Started = false;

    // The export called with a zeroed buffer of `size` bytes that begins with `code`.
    bool Call(const char* name, size_t size = LightBufferSize, std::string_view code = {}) {
        // The export is looked up by name at each call; a library without it gives false and
        // nothing is called.
        auto proc = Library.Proc<TFactoryExport>(name);
        if (!proc) return false;
        std::vector<char> buffer(size, '\0');
        // At most size - 1 bytes are copied, so the zeroed buffer keeps a terminating zero: a
        // buffer of 1024 takes up to 1023 bytes of code.
        if (!code.empty()) std::memcpy(buffer.data(), code.data(), std::min(code.size(), size - 1));
        return proc(buffer.data());
    }

    void Stop() {
        if (!Started) return;
        // Cleared before the call, so a second Stop does nothing even if the export failed.
        Started = false;
        Call("UnServiceFactory");
    }
};

// Never destroyed by the program's end: a request on another thread may still use the factory
// and the service library. The gateway's unload stops them (StopServiceLibraryAtUnload).
TLightState& LightState() {
    static rtl::NoDestructor<TLightState> state;
    return *state;
}

// OpenSSL (libcurl's and the cipher's) ends by an exit handler of its own, registered when it
// first starts. Started as the gateway loads, before the end's first handler is registered, it
// ends after the end closed the request gate, also while the process's first request runs.
[[gnu::constructor]] void StartOutsideLibrariesThenWatchEnd() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    KeepEndHandlerFirst();
}

}  // namespace

// --- pure parts

bool DecodeProtectedMember(std::string_view text, const std::string& key,
                           svclib::IBaseFuncs& funcs, std::string& plain) {
    // Emptied first, so that each failing return leaves no text of an earlier call and no
    // half-decrypted text in plain. DecryptRequestMember relies on this and ignores the result.
    plain.clear();
    if (text.empty()) return false;
    // Base64 gives three bytes for four characters; the cipher keeps the length.
    if (text.size() / 4 * 3 > MaxProtectedPlainSize + 3) return false;
    std::string cipher;
    try {
        cipher = funcs.Base64Decode(text);
    } catch (const std::exception&) {
        return false;
    }
    // The bound above is only an estimate from the text's length; this one checks the bytes really
    // decoded.
    if (cipher.empty() || cipher.size() > MaxProtectedPlainSize) return false;
    if (!shellview::DESDecryptText(cipher, key, plain)) {
        plain.clear();
        return false;
    }
    // A text that decrypts to nothing counts as a failure, not as an empty member.
    return !plain.empty();
}

// The URL is appended to the client's base URL as plain text, so it must start with "/": that ends
// the host and port, which "0/x" after ":443" would otherwise extend to ":4430". Example:
// "/a/b?x=%2F" passes, while "/a%2Fb", "/a/./b" and "//b" are refused.
bool IsPassThroughPath(std::string_view url) {
    if (url.empty() || url.size() > MaxUrlLength || url.front() != '/') return false;
    // Both searches cover the query as well, so "/a?next=//b" is refused although its path is
    // plain.
    if (url.find("//") != std::string_view::npos || url.find("..") != std::string_view::npos)
        return false;
    // Printable ASCII only: a server that decodes or folds characters (full-width dots) could
    // otherwise be led out of the path the check saw.
    for (unsigned char c : url)
        if (c <= ' ' || c >= 0x7f || c == '@' || c == '\\' || c == '#') return false;
    // The path itself needs no escapes; one there could hide "/", "\\" or a dot segment. The
    // query may carry escapes, well-formed ones.
    const size_t query = url.find('?');
    // Without a query, find gives npos and substr takes the whole URL as the path.
    const std::string_view path = url.substr(0, query);
    if (path.find('%') != std::string_view::npos) return false;
    if (query != std::string_view::npos) {
        const std::string_view rest = url.substr(query);
        // The first condition catches an escape cut off at the end: in "?a=%4" the percent sign is
        // at 3 and the size is 5, so 3 + 2 >= 5 refuses it before any character past the end is
        // read.
        for (size_t at = rest.find('%'); at != std::string_view::npos; at = rest.find('%', at + 1))
            if (at + 2 >= rest.size() || !std::isxdigit(static_cast<unsigned char>(rest[at + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(rest[at + 2])))
                return false;
    }
    // A dot segment without "..": "/." and "/./".
    for (size_t at = path.find("/."); at != std::string_view::npos; at = path.find("/.", at + 1))
        if (at + 2 == path.size() || path[at + 2] == '/') return false;
    return true;
}

// Second check after IsPassThroughPath, made by curl's own parser: the base alone and the base
// with the path must name the same scheme, host, user and port. A base or a joined URL that curl
// cannot parse gives false.
bool KeepsOrigin(std::string_view base, std::string_view path) {
    TCurlUrl origin, joined;
    if (!origin.Set(std::string(base)) || !joined.Set(std::string(base) + std::string(path)))
        return false;
    for (CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_USER})
        if (origin.Part(part) != joined.Part(part)) return false;
    return origin.Part(CURLUPART_PORT, CURLU_DEFAULT_PORT) ==
           joined.Part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
}

// Empty text passes, because the members checked with it are optional; a caller that needs a value
// must test for that itself.
bool IsDigitsOrEmpty(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The code's first digits become a folder name in GetServerFiles, so separators and dots must not
// get through.
bool IsLocationCode(std::string_view code) { return code.size() <= 64 && IsDigitsOrEmpty(code); }

// Empty means no month was given. Otherwise the last two of six digits must lie in 1 to 12:
// "202413" gives 1 * 10 + 3 = 13 and is refused, as is "202400". InitHttpClient uses the value as
// a folder name.
bool IsIncomeMonth(std::string_view sdyf) {
    if (sdyf.empty()) return true;
    if (sdyf.size() != 6 || !IsDigitsOrEmpty(sdyf)) return false;
    const int month = (sdyf[4] - '0') * 10 + (sdyf[5] - '0');
    return month >= 1 && month <= 12;
}

// For the code "440300" the folder "4403" is tried, then "44". Each file is chosen separately:
// first from "ds_differ" in that folder, then from the folder itself, then from "default". One
// file may thus be regional and the other the default; a file found nowhere is an empty path.
TServerFiles GetServerFiles(const fs::path& differenceFolder, std::string_view locationCode) {
    // substr from position 0 accepts codes shorter than four digits. An empty code leaves c4
    // empty, and the search then starts in differenceFolder itself.
    const std::string c4(locationCode.substr(0, 4));
    const std::string c2(locationCode.substr(0, 2));
    // Only the first folder that exists is used: if "4403" exists but lacks a file, the search
    // goes on in "default", not in "44".
    std::optional<fs::path> folder;
    if (IsFolder(differenceFolder / c4))
        folder = differenceFolder / c4;
    else if (IsFolder(differenceFolder / c2))
        folder = differenceFolder / c2;

    auto choose = [&](const char* name) {
        fs::path file;
        if (folder) {
            file = *folder / DifferFolder / name;
            if (!IsFile(file)) file = *folder / name;
        }
        if (!IsFile(file)) file = differenceFolder / DefaultFolder / name;
        return IsFile(file) ? file : fs::path();
    };
    return {choose(NccName), choose(SysConfigName)};
}

// Only 0 to 3 are accepted. A missing entry, "7", "abc" or a text the INI reader throws on all
// give 2.
int32_t SSLVersionOf(std::string_view sysConfigText) {
    try {
        const auto value = WholeNumber(
            rtl::TIniFile::FromText(sysConfigText).ReadString("SysConfig", "sSSLVersion", "2"));
        if (value && *value >= 0 && *value <= 3) return *value;
    } catch (const std::exception&) {
    }
    return 2;
}

// Starts from the defaults of TServerInfo and overwrites only what the XML names, so a text that
// does not parse returns the defaults unchanged.
TServerInfo ReadServerInfo(std::string_view nccText) {
    TServerInfo info;
    pugi::xml_document doc;
    constexpr unsigned Options = pugi::parse_default & ~pugi::parse_doctype;
    if (!doc.load_buffer(nccText.data(), nccText.size(), Options, pugi::encoding_auto)) return info;
    // A missing element gives pugixml's null node, whose children are an empty range, so the chain
    // needs no checks on the way.
    for (const pugi::xml_node communication :
         doc.document_element().child("COMMUNICATIONS").children()) {
        if (communication.type() != pugi::node_element) continue;
        if (std::string_view(communication.child("NAME").text().as_string()) !=
            TOptionWithNoDataBase::CommunicationName)
            continue;
        if (const auto timeOut = WholeNumber(communication.child("TIMEOUT").text().as_string()))
            info.TimeOut = *timeOut;
        for (const pugi::xml_node server : communication.child("SERVERS").children()) {
            if (server.type() != pugi::node_element) continue;
            const std::string address = server.child("SERVERIP").text().as_string();
            const std::string port = server.child("PORT").text().as_string();
            const std::string action = server.child("SERVERACTION").text().as_string();
            // The fields are taken one by one and later servers win: a first server with address A
            // and port 80 followed by one with only port 8080 ends as A with 8080.
            if (!address.empty()) info.Address = address;
            if (!port.empty()) {
                // A port that is no number ends the reading with what was found.
                const auto value = WholeNumber(port);
                if (!value) return info;
                info.Port = *value;
            }
            if (!action.empty()) info.Action = action;
        }
    }
    return info;
}

// Zero, negative values and values from MaxTimeOutSeconds upwards all become MaxTimeOutSeconds, so
// a configuration cannot ask for an unlimited wait.
int32_t EffectiveTimeOut(int32_t configured) {
    return configured > 0 && configured < MaxTimeOutSeconds ? configured : MaxTimeOutSeconds;
}

// Builds an archive with one entry and returns its bytes. Empty text means failure, since even a
// small archive has bytes; DoHttpPost tests for that.
std::string ZipInMemory(const std::string& name, std::string_view content) {
    zip_error_t error;
    zip_error_init(&error);
    // No initial data: libzip writes the finished archive into this buffer source, and it is read
    // back from there below.
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!memory) {
        zip_error_fini(&error);
        return {};
    }
    zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!archive) {
        // A failed open leaves the source with the caller. After a successful one the archive owns
        // it.
        zip_source_free(memory);
        return {};
    }
    // The archive's close would free the source: keep it to read the result.
    zip_source_keep(memory);
    // The final 0 tells libzip not to free the data. It is only referenced here and read during
    // zip_close, so content must stay alive until then.
    zip_source_t* file = zip_source_buffer(archive, content.data(), content.size(), 0);
    bool ok = file && zip_file_add(archive, name.c_str(), file, ZIP_FL_ENC_UTF_8) >= 0;
    // zip_file_add takes over the entry's source only when it succeeds; after a failure it must be
    // freed here.
    if (file && !ok) zip_source_free(file);
    if (!ok) {
        // Discarding drops the archive's hold on the memory source; the free after it drops the
        // one added by zip_source_keep. Both are needed.
        zip_discard(archive);
        zip_source_free(memory);
        return {};
    }
    // A failed close leaves the archive open, so it must still be discarded.
    if (zip_close(archive) < 0) {
        zip_discard(archive);
        zip_source_free(memory);
        return {};
    }
    std::string bytes;
    if (zip_source_open(memory) == 0) {
        zip_source_seek(memory, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(memory);
        zip_source_seek(memory, 0, SEEK_SET);
        if (size > 0) {
            bytes.resize(static_cast<size_t>(size));
            // A short read must not pass as an archive, so the result is emptied and counts as a
            // failure.
            if (zip_source_read(memory, bytes.data(), static_cast<zip_uint64_t>(size)) != size)
                bytes.clear();
        }
        zip_source_close(memory);
    }
    zip_source_free(memory);
    return bytes;
}

// --- the light environment

bool StartLightEnvironment(const fs::path& root) {
    return StartServiceLibrary(root, LightBufferSize, {}) == TServiceStart::Running;
}

// A factory that already runs is used as it is, whoever started it, and bufferSize and productCode
// are then ignored. Otherwise the library is loaded, its start export called, and the result tells
// at which step it stopped.
TServiceStart StartServiceLibrary(const fs::path& root, size_t bufferSize,
                                  std::string_view productCode) {
    if (framework::GetServiceFactory()) return TServiceStart::Running;
    TLightState& state = LightState();
    // The library stays loaded when a later step fails, so the next call skips the loading and
    // tries only the start again.
    if (!state.Library.Loaded()) {
        const fs::path library = root / host::ServiceLibraryEntry;
        if (root.empty() || !IsFile(library) || !state.Library.Load(library))
            return TServiceStart::NotLoaded;
    }
    // Looked up separately because Call gives the same false for a missing export and for one that
    // failed.
    if (!state.Library.Proc<TFactoryExport>("InitServiceFactory")) return TServiceStart::NoExport;
    if (!state.Call("InitServiceFactory", bufferSize, productCode)) return TServiceStart::Failed;
    // Set before the factory is checked: once the export succeeded, UnServiceFactory is due at
    // unload even if no factory can be obtained.
    state.Started = true;
    // Exit handlers run in reverse order of registration, and the library just started may have
    // registered its own, so the call made at load is repeated here.
    KeepEndHandlerFirst();
    return framework::GetServiceFactory() ? TServiceStart::Running : TServiceStart::Failed;
}

void StopServiceLibraryAtUnload() {
    TLightState& state = LightState();
    // Must come before the library is unloaded, because UnServiceFactory is code inside it.
    state.Stop();
    // Moved out (an assignment would keep the path's memory): unloaded, nothing left on the heap.
    const winapi::TLibrary gone = std::move(state.Library);
}

// --- the operation

TNoDataBaseContext TNoDataBaseContext::FromProcess() {
    TNoDataBaseContext context;
    context.GatewayFolder = GetDllPath();
    context.Today = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        // localtime_r fills a local structure instead of a shared one, so requests on several
        // threads do not disturb each other. The result is the local day as eight digits.
        localtime_r(&now, &local);
        char text[16] = {};
        std::strftime(text, sizeof text, "%Y%m%d", &local);
        return std::string(text);
    };
    return context;
}

// FRoot reads the member, as the parameter has been moved from by then. Members are initialized in
// the order of their declaration, so FContext must be declared before FRoot.
TOptionWithNoDataBase::TOptionWithNoDataBase(TNoDataBaseContext context)
    : FContext(std::move(context)), FRoot(InstallRootOf(FContext.GatewayFolder)) {}

// Read on first use and then kept for the life of the object; an empty result is not remembered,
// and the next call reads again.
std::string TOptionWithNoDataBase::RequestKey() {
    if (FKey.empty())
        FKey = framework::ReadInstallKeyFrom(
            FRoot, framework::ConfigFileKeyName,
            framework::DefaultInstallKey(framework::ConfigFileKeyName));
    return FKey;
}

bool TOptionWithNoDataBase::HttpPost(const TJson& request, std::string& reply) {
    framework::TDebugScope trace(Qualified("HttpPost"));
    bool ok = false;
    try {
        // Anything that is no object becomes an empty one, which DoHttpPost refuses for its
        // missing url. The later steps can therefore look up members without checking the type.
        FRequest = request.is_object() ? request : TJson::object();
        if (InitDUDIEnvironment(reply)) {
            ok = DoHttpPost(reply);
            FinalDUDIEnvironment();
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(ErrorTag("HttpPost") + e.what());
        reply = FailureReply(ComponentCode, ComponentText);
        ok = false;
    }
    return ok;
}

bool TOptionWithNoDataBase::InitDUDIEnvironment(std::string& reply) {
    framework::TDebugScope trace(Qualified("InitDUDIEnvironment"));
    bool started = false;
    try {
        // Asked before the start, because afterwards a factory exists in either case and its
        // origin could no longer be told.
        const bool running = static_cast<bool>(framework::GetServiceFactory());
        if (StartLightEnvironment(FRoot)) {
            auto factory = framework::GetServiceFactory();
            // The profile is chosen only on a factory of our own: a running one keeps its own.
            if (!running)
                if (auto config = rtl::Query<svclib::IServiceConfig>(factory.Get()))
                    config->SelectProfile(framework::DefaultServiceName);
            // A platform manager already held stays: accessors may point at it.
            if (!factory->GetNamedService(host::IPlatformManager::IID,
                                          framework::DefaultServiceName)) {
                auto platform = rtl::MakeRef<TPlatformProxyManager>(FRoot);
                factory->RegisterNamedService(
                    host::IPlatformManager::IID, framework::DefaultServiceName,
                    rtl::Ref<rtl::IInterface>(rtl::Query<rtl::IInterface>(
                        static_cast<host::IPlatformManager*>(platform.Get()))));
            }
            started = true;
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(ErrorTag("InitDUDIEnvironment") + e.what());
        started = false;
    }
    if (!started) reply = FailureReply(BusinessInfoCode, BusinessInfoText);
    return started;
}

bool TOptionWithNoDataBase::FinalDUDIEnvironment() {
    framework::TDebugScope trace(Qualified("FinalDUDIEnvironment"));
    // The factory stays for the next request and for the full environment: releasing it would
    // leave the accessors' cached services pointing at released objects.
    return static_cast<bool>(framework::GetServiceFactory());
}

// Fills the reply and gives false, so that a step can end with "return Refuse(...)". A null
// logLine logs nothing and adds no detail; for codes other than the two below the detail stays in
// the log.
bool TOptionWithNoDataBase::Refuse(std::string& reply, const char* code, const char* message,
                                   const char* logLine) {
    if (logLine) framework::DebugWriteLog(logLine);
    // What was wrong with the request, or why the post failed, goes back to the program that
    // sent it: the log is not where a program looks.
    const bool told = logLine && (std::string_view(code) == SystemParamCode ||
                                  std::string_view(code) == SendFailedCode);
    reply = FailureReply(code, message, told ? logLine : "");
    return false;
}

// Absent, undecodable and wrongly encrypted members all give empty text. ProtectedText tells
// absent from broken by looking at the raw member first.
std::string TOptionWithNoDataBase::DecryptRequestMember(std::string_view name) {
    try {
        const std::string text = RequestText(FRequest, name);
        if (text.empty()) return {};
        std::string plain;
        DecodeProtectedMember(text, RequestKey(), *framework::GetBaseFuncs(), plain);
        return plain;
    } catch (const std::exception&) {
        return {};
    }
}

bool TOptionWithNoDataBase::InitHttpClient() {
    framework::TDebugScope trace(Qualified("InitHttpClient"));
    try {
        const fs::path difference = FContext.GatewayFolder / "AppComs" / "Difference";
        const TServerFiles files = GetServerFiles(difference, RequestText(FRequest, "locationCode"));

        // Stays in force when SysConfig is missing, too large or does not decrypt with the request
        // key; none of these stops the request.
        int32_t sslVersion = 2;
        if (const auto bytes = ReadServerFile(files.SysConfig)) {
            std::string plain;
            if (shellview::DESDecryptText(*bytes, RequestKey(), plain))
                sslVersion = SSLVersionOf(plain);
        }
        TServerInfo info;
        if (const auto text = ReadServerFile(files.Ncc)) info = ReadServerInfo(*text);

        // DoHttpPost gets the client through the same accessor again and relies on the server set
        // here.
        auto client = framework::GetHttpClient();
        client->Initialize(false);
        const std::string address = rtl::Trim(info.Address);
        const bool https = address.rfind("https", 0) == 0;
        client->SetUseSSL(https);
        // Whatever the configuration names, the client never goes below TLS 1.2.
        if (https) client->SetSSLVersion(sslVersion);
        framework::DebugWriteLog("SSLVersion=" + std::to_string(sslVersion));
        client->SetServer(0, address + ":" + std::to_string(info.Port), info.Port,
                          EffectiveTimeOut(info.TimeOut), 0, 0);
        client->SetCAFile(framework::GetPlatformManager()->GetTrustedCAFile());
        // The light environment has no proxy of its own.
        client->SetProxy(0, "", 0, MaxTimeOutSeconds, "", "");

        std::string deleteNetFile;
        if (auto factory = framework::GetServiceFactory())
            if (auto params = factory->GetParams())
                deleteNetFile = params->GetValueByName("DeleteNetFile");
        // Only the exact text "FALSE" turns this off; a missing parameter leaves it on.
        client->SetDeleteNetFile(deleteNetFile != "FALSE");

        client->SetExtraHeaders(rtl::Format(ExtraHeaderFormat, {TaxId}));

        std::string urlPart = RequestText(FRequest, "url");
        // Without its slashes the URL is a single folder name: "/api/send" logs under "apisend",
        // below the month's folder if sdyf is given.
        std::erase(urlPart, '/');
        fs::path logFolder = winapi::NetworkLogDir();
        if (const std::string sdyf = RequestText(FRequest, "sdyf"); !sdyf.empty())
            logFolder /= sdyf;
        if (!urlPart.empty()) logFolder /= urlPart;
        client->SetLogPath(logFolder.string() + "/");
        try {
            rtl::CreatePrivateFolders(client->GetLogPath());
        } catch (const std::exception& e) {
            // Without its folder the client does not log; the request still goes.
            framework::DebugLogError(ErrorTag("InitHttpClient") + e.what());
        }
        return true;
    } catch (const std::exception& e) {
        framework::DebugLogError(ErrorTag("InitHttpClient") + e.what());
        return false;
    }
}

// Writes the request's values into the factory's parameter list, which is shared by the process.
// They stay there after the request; only the token is taken back, by the scope.
void TOptionWithNoDataBase::InitServiceFactoryParams(TTokenScope& token) {
    framework::TDebugScope trace(Qualified("InitServiceFactoryParams"));
    auto factory = framework::GetServiceFactory();
    if (!factory) throw std::runtime_error("服务工厂不存在。");
    auto params = factory->GetParams();
    auto set = [&](std::string_view name, const std::string& value) {
        // The name may occur more than once and deleting shifts the positions, so IndexOf is asked
        // anew until it gives a negative value; then a single entry is added.
        for (int32_t at = params->IndexOf(name); at >= 0; at = params->IndexOf(name))
            params->Delete(at);
        params->Add(name, value);
    };
    set("DJXH", RequestText(FRequest, "djxh"));
    set("NSRSBH", RequestText(FRequest, "nsrsbh"));
    set("VERSION", framework::GetPlatformManager()->GetSubAppVersion(host::ProductCode));
    set("REQSOURCE", RequestSource);
    // Comes last: if a step before it throws, the scope holds no list and its destructor has
    // nothing to undo.
    token.Take(params);
}

TOptionWithNoDataBase::TTokenScope::TTokenScope(std::string token) : FToken(std::move(token)) {}

// The old token is remembered before Remove deletes it. An empty FToken adds nothing, so a request
// without a token is sent without one rather than with a leftover. FParams is set first, so the
// destructor restores the list even if a later step throws.
void TOptionWithNoDataBase::TTokenScope::Take(rtl::Ref<svclib::INamedStringList> params) {
    FParams = std::move(params);
    if (const int32_t at = FParams->IndexOf(TokenName); at >= 0) FKept = FParams->GetValue(at);
    Remove();
    if (!FToken.empty()) FParams->Add(TokenName, FToken);
}

void TOptionWithNoDataBase::TTokenScope::Remove() {
    for (int32_t at = FParams->IndexOf(TokenName); at >= 0; at = FParams->IndexOf(TokenName))
        FParams->Delete(at);
}

TOptionWithNoDataBase::TTokenScope::~TTokenScope() {
    // Take was never reached, so the list was not changed.
    if (!FParams) return;
    // An exception that leaves a destructor ends the program, so it is caught and logged.
    try {
        Remove();
        // A token someone else of the process set stays theirs.
        if (FKept) FParams->Add(TokenName, *FKept);
    } catch (const std::exception& e) {
        framework::DebugLogError(ErrorTag("InitServiceFactoryParams") + e.what());
    }
}

// An absent member is fine and gives empty text; a present one must decrypt to non-empty, valid
// UTF-8. The UTF-8 test catches a wrong key that still yields some bytes. Callers decide whether
// empty is allowed: token may be, header and body may not.
bool TOptionWithNoDataBase::ProtectedText(std::string_view name, std::string& plain) {
    plain.clear();
    if (RequestText(FRequest, name).empty()) return true;
    plain = DecryptRequestMember(name);
    return !plain.empty() && rtl::IsValidUtf8(plain);
}

// Each refusal fills the reply and ends the step. Nothing is sent until the request is checked,
// decrypted and parsed, and until the final address is known to stay on the configured server.
bool TOptionWithNoDataBase::DoHttpPost(std::string& reply) {
    framework::TDebugScope trace(Qualified("DoHttpPost"));
    try {
        const std::string url = RequestText(FRequest, "url");
        if (url.empty()) return Refuse(reply, SystemParamCode, SystemParamText, "url参数不存在");
        // Parts of paths and names are checked before anything uses them.
        if (!IsPassThroughPath(url))
            return Refuse(reply, SystemParamCode, SystemParamText, "url参数格式不正确");
        if (!IsLocationCode(RequestText(FRequest, "locationCode")))
            return Refuse(reply, SystemParamCode, SystemParamText, "locationCode参数格式不正确");
        if (!IsIncomeMonth(RequestText(FRequest, "sdyf")))
            return Refuse(reply, SystemParamCode, SystemParamText, "sdyf参数格式不正确");
        if (!IsDigitsOrEmpty(RequestText(FRequest, "djxh")))
            return Refuse(reply, SystemParamCode, SystemParamText, "djxh参数格式不正确");

        // A protected member is a text: an object or array there is malformed, not absent.
        for (const char* name : {"header", "body", "token"})
            if (const auto member = FRequest.find(name);
                member != FRequest.end() && member->is_structured())
                return Refuse(reply, SystemParamCode, SystemParamText,
                              "header、body、token参数须为文本");

        if (!InitHttpClient()) return Refuse(reply, ComponentCode, ComponentText, nullptr);

        // contains is asked first, because operator[] on a missing key would add a null member to
        // FRequest.
        if (!FRequest.contains("header") || FRequest["header"].is_null())
            return Refuse(reply, SystemParamCode, SystemParamText, "header参数不存在");
        // A member under another key decrypts to garbage, or not at all: nothing goes out.
        std::string header, body, token;
        if (!ProtectedText("header", header) || !ProtectedText("token", token) ||
            !ProtectedText("body", body))
            return Refuse(reply, SystemParamCode, SystemParamText, "请求参数解密失败");
        if (header.empty())
            return Refuse(reply, SystemParamCode, SystemParamText, "header参数不存在");
        // The reply options are read before anything is sent: options that are no JSON object
        // would otherwise turn an encrypted answer into a plain one.
        const TJson options = rtl::ParseOutsideJson<TJson>(header);
        if (!options.is_object())
            return Refuse(reply, SystemParamCode, SystemParamText, "header参数不是有效的JSON");
        if (body.empty()) return Refuse(reply, SystemParamCode, SystemParamText, "body参数不存在");
        if (rtl::ParseOutsideJson<TJson>(body).is_discarded())
            return Refuse(reply, SystemParamCode, SystemParamText, "body参数不是有效的JSON");

        auto client = framework::GetHttpClient();
        const std::string base = client->GetBaseUrl();
        TCurlUrl server;
        // The base is parsed on its own first, so a missing server address is answered as a
        // sending failure and not blamed on the url by the check that follows.
        if (!server.Set(base))
            return Refuse(reply, SendFailedCode, SendFailedText, "服务器地址未配置");
        if (!KeepsOrigin(base, url))
            return Refuse(reply, SystemParamCode, SystemParamText, "请求地址不正确");

        // Lives until the function returns, so the token is in the shared list while PostStream
        // runs and is removed on each way out, also by an exception.
        TTokenScope scope(token);
        InitServiceFactoryParams(scope);

        std::string answer;
        if (!client->PostStream(base + url, body, answer, 0)) {
            const std::string why = client->GetLastErrorText();
            framework::DebugLogError(ErrorTag("DoHttpPost") + why);
            return Refuse(reply, SendFailedCode, SendFailedText, why.c_str());
        }
        // Checked before parsing, which would need still more memory for an oversized answer.
        if (answer.size() > MaxAnswerSize) {
            framework::DebugLogError(ErrorTag("DoHttpPost") + "返回报文过大。");
            return Refuse(reply, AnswerParseCode, AnswerParseText, nullptr);
        }
        const TJson parsed = rtl::ParseOutsideJson<TJson>(answer);
        if (parsed.is_discarded()) {
            framework::DebugLogError(ErrorTag("DoHttpPost") + "返回报文不是有效的JSON。");
            return Refuse(reply, AnswerParseCode, AnswerParseText, nullptr);
        }

        // Without encryption the parsed answer goes into the envelope as JSON, and "encoding" is
        // not looked at: zipping happens only together with encryption.
        if (!RequestBool(options, "encryption")) {
            reply = WriteReplyText(SuccessEnvelope(parsed));
            return true;
        }
        // The server's own text is encrypted, not a rewritten form of the parsed JSON, so the
        // receiver gets it byte for byte.
        std::string content = answer;
        if (RequestBool(options, "encoding")) {
            // The entry is named djxh, "_", the day and ".json". djxh was checked to be digits or
            // empty, so it cannot bring a path into the archive.
            const std::string name =
                RequestText(FRequest, "djxh") + "_" + FContext.Today() + ".json";
            content = ZipInMemory(name, answer);
            if (content.empty()) return Refuse(reply, SendFailedCode, CompressFailedText, nullptr);
        }
        std::string encrypted;
        try {
            encrypted = shellview::DESCipherBytes(content, RequestKey(), true);
        } catch (const std::exception& e) {
            framework::DebugLogError(ErrorTag("DoHttpPost") + e.what());
        }
        // An exception above leaves encrypted empty, so both kinds of failure end here, and the
        // answer is never passed on in plain form instead.
        if (encrypted.empty()) return Refuse(reply, SendFailedCode, EncryptFailedText, nullptr);
        TJson data = TJson::object();
        // The cipher's output is arbitrary bytes, which a JSON text cannot hold, hence Base64.
        data["text"] = framework::GetBaseFuncs()->Base64Encode(encrypted);
        reply = WriteReplyText(SuccessEnvelope(std::move(data)));
        return true;
    } catch (const std::exception& e) {
        framework::DebugLogError(ErrorTag("DoHttpPost") + e.what());
        return Refuse(reply, ComponentCode, ComponentText, nullptr);
    }
}

}  // namespace svcloader

