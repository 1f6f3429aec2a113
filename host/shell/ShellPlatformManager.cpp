/*
 * Answers the platform requests of the plug-ins: it opens functions, names the server, shows web
 * pages, switches layouts and keeps settings per sub-application. Much of the work goes out
 * through ports and callbacks the host sets; each is tested before its call, so an unset one means
 * a refusal or no action. SplitServerUrl serves both server queries and the web address check.
 * Settings are read from their files at each call, so a saved change takes effect without a
 * restart.
 */
#include "ShellPlatformManager.h"

#include "NetConfig.h"

#include "framework/config/f_InstallSettings.h"
#include "host/InstallLayout.h"
#include "rtl/FileSafety.h"
#include "rtl/IniFile.h"
#include "rtl/Text.h"
#include "hostlib/ParamString.h"

namespace host {

namespace fs = std::filesystem;

// Tries the ways to open a function in a fixed order: refusal by the table, settings centre, home
// page, then the plug-in's view. On false, `params` carries the reason under ExecuteMsgName; the
// other parameters are passed through SetParamValue with it.
bool OpenFunctionByTable(std::string_view code, std::string& params,
                         const fs::path& clientFolder, const TOpenPorts& ports) {
    // A withholding view the table's function shows is that function, whoever names it.
    const TFunctionEntry* entry = FunctionShowing(code);
    // Both strings are named locals because `view` is built from their c_str() pointers, and
    // `entry` may point to `view` until the function returns.
    const std::string funcCode(code), viewCode = WithholdViewCode(code);
    const TFunctionEntry view{funcCode.c_str(), "", WithholdViewLibrary, ViewCenterExport,
                              viewCode.c_str()};
    // A table entry has precedence; the entry built here stands in only when the table shows
    // nothing for the code and WithholdViewCode knows it.
    if (!entry && !viewCode.empty()) entry = &view;
    // A function the system does not offer says so, with its reason.
    if (entry && entry->NotOffered) {
        params = shellview::SetParamValue(params, ExecuteMsgName, entry->NotOffered);
        return false;
    }
    if (entry && std::string_view(entry->Code) == SettingsCentreCode) {
        if (ports.ShowSettings) ports.ShowSettings(params);
        return true;
    }
    // When ShowHome is unset or returns false, the home page is tried as an ordinary plug-in view
    // below.
    if (entry && std::string_view(entry->Code) == HomePageCode && ports.ShowHome &&
        ports.ShowHome())
        return true;
    // Plug-in files come from the client's folder only, named by the table.
    if (entry && ports.CallView && ports.CallView(clientFolder / entry->Library, *entry, params))
        return true;
    params = shellview::SetParamValue(params, ExecuteMsgName, NotProvidedText);
    return false;
}

bool SplitServerUrl(std::string_view url, std::string& address, int32_t& port,
                    std::string& path) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return false;
    const std::string_view kind = url.substr(0, scheme);
    if (kind != "http" && kind != "https") return false;
    std::string_view rest = url.substr(scheme + 3);
    const size_t slash = rest.find('/');
    path = slash == std::string_view::npos ? std::string() : std::string(rest.substr(slash + 1));
    rest = rest.substr(0, slash);
    const size_t colon = rest.rfind(':');
    port = kind == "https" ? 443 : 80;
    if (colon != std::string_view::npos) {
        try {
            port = std::stoi(std::string(rest.substr(colon + 1)));
        } catch (const std::exception&) {
            return false;
        }
        rest = rest.substr(0, colon);
    }
    if (rest.empty() || port <= 0 || port > 65535) return false;
    address = std::string(kind) + "://" + std::string(rest);
    return true;
}

TShellPlatformManager::TShellPlatformManager(const fs::path& installRoot, std::string startParams,
                                             std::string serverUrl, std::string caFile)
    : THostPlatformManager(installRoot, std::move(startParams)),
      FRoot(installRoot),
      FServerUrl(std::move(serverUrl)),
      FCAFile(std::move(caFile)) {}

bool TShellPlatformManager::GetHttpServerInfo(std::string& address, std::string& actionPath,
                                              int32_t& port, int32_t& timeout, std::string_view) {
    std::string path;
    if (!SplitServerUrl(FServerUrl, address, port, path)) return false;
    actionPath = path;
    // Read at each request: a time-out saved in the network settings applies to the next one.
    timeout = LoadNetSettings(FRoot).TimeoutSeconds;
    return true;
}

bool TShellPlatformManager::GetCommServerInfo(std::string_view, std::string_view,
                                              std::string& address, int32_t& port) {
    std::string path;
    return SplitServerUrl(FServerUrl, address, port, path);
}

bool IsWebAddress(std::string_view url) {
    std::string address, path;
    int32_t port = 0;
    return SplitServerUrl(url, address, port, path) &&
           url.find_first_of(" \t\r\n\\") == std::string_view::npos;
}

bool TShellPlatformManager::ShowWebPage(intptr_t, std::string_view url) {
    if (!IsWebAddress(url) || !FOpenUrl) return false;
    return FOpenUrl(std::string(url));
}

bool TShellPlatformManager::OpenFunction(int32_t, std::string_view code, std::string& params) {
    return OpenFunctionByTable(code, params, FRoot / ClientEntry, FPorts);
}

void TShellPlatformManager::ShowNetConfig() {
    if (FShowNetConfig) FShowNetConfig();
}

// Turns an exception of the encryption into false and empties `stored`, so no earlier content is
// taken for a result.
bool TShellPlatformManager::EncodeStoredText(std::string_view text, std::string& stored) {
    try {
        stored = framework::EncryptInstallSecret(text);
        return true;
    } catch (const std::exception&) {
        stored.clear();
        return false;
    }
}

bool TShellPlatformManager::DecodeStoredText(std::string_view stored, std::string& text) {
    try {
        // False can come from here without an exception too; `text` is then as
        // DecryptInstallSecret left it.
        return framework::DecryptInstallSecret(stored, text);
    } catch (const std::exception&) {
        text.clear();
        return false;
    }
}

void TShellPlatformManager::PostFrameMessage(int32_t kind, int64_t value) {
    if (FPostFrame) FPostFrame(kind, value);
}

bool TShellPlatformManager::SwitchSubApp(std::string_view code, std::string_view taxNumber) {
    const fs::path library = FRoot / EarlierLayoutEntry / EarlierLayoutPlugin;
    std::error_code ec;
    // The error_code overload makes a missing library a plain false instead of an exception. A
    // refusal by the port ends in the message below, like an unknown code.
    if (code == EarlierLayoutCode && fs::is_regular_file(library, ec) && FPorts.SwitchLayout &&
        FPorts.SwitchLayout(library, std::string(taxNumber)))
        return true;
    // The earlier layout goes back to the current one.
    if (code == "M9" && FPorts.SwitchLayout && FPorts.SwitchLayout({}, std::string(taxNumber)))
        return true;
    if (FPorts.Message) FPorts.Message(NotProvidedText);
    return false;
}

std::string TShellPlatformManager::GetCurrentXZQHDM() {
    const rtl::TIniFile settings((FRoot / HostSettingsEntry).string());
    return rtl::Trim(settings.ReadString("Host", "XZQHDM", DefaultRegionCode));
}

namespace {

// Shared by the getter and the setter, which must use the same key to find each other's values.
constexpr const char* CryptTypeKey = "cryptType";

}  // namespace

// The file belongs to the sub-application and each company has its own section in it, so one
// company's type does not affect another's. Without a current company or a file, or when reading
// throws, the base class answers.
std::string TShellPlatformManager::GetSubAppCryptType(std::string_view subAppCode) {
    const std::string company = FPortal ? FPortal->GetCurrentCompanyKey() : std::string();
    const std::string file = GetSubAppUserConfigFile(subAppCode);
    if (company.empty() || file.empty()) return THostPlatformManager::GetSubAppCryptType(subAppCode);
    try {
        return rtl::TIniFile(file).ReadString(company, CryptTypeKey, "");
    } catch (const std::exception&) {
        return THostPlatformManager::GetSubAppCryptType(subAppCode);
    }
}

void TShellPlatformManager::SetSubAppCryptType(std::string_view subAppCode,
                                               std::string_view typeCode) {
    const std::string company = FPortal ? FPortal->GetCurrentCompanyKey() : std::string();
    const std::string file = GetSubAppUserConfigFile(subAppCode);
    if (company.empty() || file.empty())
        return THostPlatformManager::SetSubAppCryptType(subAppCode, typeCode);
    // Kept for the run as well, so that a file that cannot be written loses nothing now.
    THostPlatformManager::SetSubAppCryptType(subAppCode, typeCode);
    try {
        // The order matters: the folder must exist before the file is written, and the file before
        // it can be made private. A failure in any step is not reported to the caller.
        rtl::CreatePrivateFolders(std::filesystem::path(file).parent_path());
        rtl::TIniFile ini(file);
        ini.WriteString(company, CryptTypeKey, typeCode);
        ini.UpdateFile();
        rtl::MakeFilePrivate(file);
    } catch (const std::exception&) {
    }
}

// Only the value 2, with surrounding blanks ignored, means several companies; a missing file name,
// a missing key or a failed read counts as single-company mode.
bool TShellPlatformManager::MultiCompanyMode() {
    const std::string file = GetSubAppUserConfigFile(GetCurrentSubAppCode());
    if (file.empty()) return false;
    try {
        return rtl::Trim(rtl::TIniFile(file).ReadString("SysConfig", "AppMode", "")) == "2";
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace host
