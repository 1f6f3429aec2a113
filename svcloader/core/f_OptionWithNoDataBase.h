#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "svcloader/core/f_UlvKHD_ManagerImpl.h"

namespace svclib {
struct IBaseFuncs;
struct INamedStringList;
}  // namespace svclib

// The pass-through of one request to the tax server, without the host and without the
// database: the light environment (the service library's factory and the platform manager
// without the host), the server chosen by the request's region code, the shared HTTP client
// configured for it, the protected members decrypted in memory, the body posted and the answer
// handed back in the reply envelope, as JSON or encrypted (zipped first when asked).
namespace svcloader {

// Bounds of what the pass-through reads.
inline constexpr size_t MaxProtectedPlainSize = 8 * 1024 * 1024;
inline constexpr size_t MaxAnswerSize = 32 * 1024 * 1024;
inline constexpr size_t MaxUrlLength = 1024;
inline constexpr int32_t MaxTimeOutSeconds = 120;
// Server configuration files larger than this are not read.
inline constexpr uintmax_t MaxServerFileSize = 1024 * 1024;

// --- the steps' pure parts (no factory, no files unless named)

// A protected member: Base64 of the DES file cipher's bytes under `key`. False (plain empty)
// for an empty text, one that is not Base64, one whose plain text would exceed
// MaxProtectedPlainSize, or an empty plain text.
bool DecodeProtectedMember(std::string_view text, const std::string& key,
                           svclib::IBaseFuncs& funcs, std::string& plain);

// "url" as the request may give it: a path beginning with "/" of printable ASCII, at most
// MaxUrlLength characters, without "//", "@", "\\", "#", "..", a "." segment or any "%" before
// the query; escapes in the query well-formed.
bool IsPassThroughPath(std::string_view url);
// True when `base` followed by `path` parses as a URL with the scheme, host and port of `base`.
bool KeepsOrigin(std::string_view base, std::string_view path);
// Path parts of the request: "locationCode" digits, "sdyf" "YYYYMM", "djxh" digits; empty is
// allowed for each.
bool IsLocationCode(std::string_view code);
bool IsIncomeMonth(std::string_view sdyf);
bool IsDigitsOrEmpty(std::string_view text);

// The server configuration chosen by the region code under `differenceFolder`; each path empty
// when no file was found.
struct TServerFiles {
    std::filesystem::path Ncc;
    std::filesystem::path SysConfig;
};
TServerFiles GetServerFiles(const std::filesystem::path& differenceFolder,
                            std::string_view locationCode);

// [SysConfig] "sSSLVersion" of the configuration's text: 0 to 3, anything else 2.
int32_t SSLVersionOf(std::string_view sysConfigText);

// The tax server of the .ncc's text: the COMMUNICATIONs named "GRSDSFSJSCOMMUNICATION", later
// servers overwriting earlier ones. TimeOut is 0 when none is given.
struct TServerInfo {
    std::string Address;
    int32_t Port = 0;
    std::string Action;
    int32_t TimeOut = 0;
};
TServerInfo ReadServerInfo(std::string_view nccText);
// The exchange's time-out in seconds: the configured one, MaxTimeOutSeconds when none is
// configured or it is longer.
int32_t EffectiveTimeOut(int32_t configured);

// A zip archive holding one file `name` with `content`, made in memory; empty on failure.
std::string ZipInMemory(const std::string& name, std::string_view content);

// --- the operation

// What the pass-through reads of its surroundings; the defaults ask the running process.
struct TNoDataBaseContext {
    // The gateway's folder, ending with "/".
    std::filesystem::path GatewayFolder;
    // Today as "YYYYMMDD" (names the answer file inside the zip archive).
    std::function<std::string()> Today;

    static TNoDataBaseContext FromProcess();
};

class TOptionWithNoDataBase : public INoDataBaseOptions {
public:
    static constexpr const char* RequestSource = "Nolwex.Harvk2";
    static constexpr const char* CommunicationName = "GRSDSFSJSCOMMUNICATION";
    static constexpr const char* ExtraHeaderFormat = "TaxId=%s\r\nVersion=";
    static constexpr const char* TaxId = "06";

    explicit TOptionWithNoDataBase(TNoDataBaseContext context = TNoDataBaseContext::FromProcess());

    bool HttpPost(const TJson& request, std::string& reply) override;

    // The installation root: the gateway folder up to "AppModules/UlvKHD/"; empty without it.
    const std::filesystem::path& Root() const { return FRoot; }

protected:
    bool InitDUDIEnvironment(std::string& reply);
    bool DoHttpPost(std::string& reply);
    bool FinalDUDIEnvironment();
    bool InitHttpClient();
    // The shared parameter "token" of one request: its own token (none when it has none)
    // while the scope lives; afterwards what was there before.
    class TTokenScope {
    public:
        static constexpr const char* TokenName = "token";
        explicit TTokenScope(std::string token);
        ~TTokenScope();
        TTokenScope(const TTokenScope&) = delete;
        TTokenScope& operator=(const TTokenScope&) = delete;
        void Take(rtl::Ref<svclib::INamedStringList> params);

    private:
        void Remove();
        std::string FToken;
        rtl::Ref<svclib::INamedStringList> FParams;
        std::optional<std::string> FKept;
    };
    // The request's shared parameters, its token through `token`.
    void InitServiceFactoryParams(TTokenScope& token);
    // Empty when the member is empty or does not decrypt.
    std::string DecryptRequestMember(std::string_view name);
    // A protected member's text: true with `plain` empty when the member is absent or empty,
    // false when it does not decrypt to UTF-8 text.
    bool ProtectedText(std::string_view name, std::string& plain);

private:
    std::string RequestKey();
    bool Refuse(std::string& reply, const char* code, const char* message, const char* logLine);

    TNoDataBaseContext FContext;
    std::filesystem::path FRoot;
    TJson FRequest;
    std::string FKey;
};

// The light environment's service library: loaded once and kept; its factory started when no
// factory runs in the process, and stopped only when the gateway goes.
bool StartLightEnvironment(const std::filesystem::path& root);
// The same service library for either environment: a running factory is used as it is;
// otherwise <root>/Common/libsvclib.so is loaded (once) and its factory started with a zeroed
// buffer of `bufferSize` bytes beginning with `productCode`.
enum class TServiceStart { Running, NotLoaded, NoExport, Failed };
TServiceStart StartServiceLibrary(const std::filesystem::path& root, size_t bufferSize,
                                  std::string_view productCode);
// The gateway's unload: stops the factory this gateway started and unloads the service library.
// Never at the program's end, when other threads may still use them.
void StopServiceLibraryAtUnload();

}  // namespace svcloader
