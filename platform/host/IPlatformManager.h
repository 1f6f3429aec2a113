#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbgate/IDBMechanism.h"
#include "host/IReportData.h"
#include "rtl/Interface.h"

// What the host shell offers the plug-ins. Every plug-in reaches it through the service factory
// (framework::GetPlatformManager); under the host the shell answers, without it a stand-in that
// registers itself under the same GUID.
namespace host {

// The proxy the host is configured to use for outgoing requests.
struct IProxySettings : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{8E2A41C5-7D36-4B90-A1F4-3C9D6E0B5A27}")
    virtual bool GetUseProxy() = 0;
    // The five values in the order the network managers apply them.
    virtual int32_t GetProxyKind() = 0;
    virtual std::string GetProxyHost() = 0;
    virtual int32_t GetProxyPort() = 0;
    virtual std::string GetProxyUser() = 0;
    virtual std::string GetProxyPassword() = 0;

protected:
    ~IProxySettings() = default;
};

// The name under which a refused OpenFunction leaves its reason in the parameter text, and the
// reason for a function the host does not offer.
inline constexpr const char* ExecuteMsgName = "ExecuteMsg";
inline constexpr const char* NotProvidedText = "该功能暂未提供。";

// Folders are absolute and end with "/". Sub-applications are known by their short platform
// codes ("03", "57", "M9", "13", ...); a code the host does not know gives empty texts.
struct IPlatformManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{644D3FE1-3F3E-47E4-A51C-8FC1179C5494}")

    // --- host and current company
    // The database connection the host holds under `name` ("UlvKHDMainCon"); empty when none.
    // The host owns it.
    virtual rtl::Ref<dbgate::IDBMechanism> GetDBConnection(std::string_view name) = 0;
    // "Hvk2" for the edition that runs the network managers at start-up.
    virtual std::string GetEditionCode() = 0;
    virtual std::string GetLoginUserKind() = 0;
    virtual std::string GetHostKind() = 0;
    virtual bool GetHostFlag() = 0;
    // The administrative region code of the current company.
    virtual std::string GetCurrentXZQHDM() = 0;
    // The current company's KJYWRID as decimal text; empty when the host has no current company.
    virtual std::string GetCurrentKJYWRID() = 0;
    virtual std::string GetCurrentKJYWRBM() = 0;
    // The installation folder.
    virtual std::string GetInstallRoot() = 0;
    // The machine's network-adapter (MAC) addresses, one an entry; empty when the host knows
    // none.
    virtual std::vector<std::string> GetMacAddresses() = 0;

    // --- network
    // The acceptance server for a sub-application: fills the outputs it knows; false when the
    // host has none.
    virtual bool GetHttpServerInfo(std::string& address, std::string& actionPath, int32_t& port,
                                   int32_t& timeout, std::string_view subAppCode) = 0;
    // The certificate file the host trusts for its acceptance server (a local server with its own
    // authority); empty: the system's trusted certificates.
    virtual std::string GetTrustedCAFile() = 0;
    // Empty when no proxy is configured.
    virtual rtl::Ref<IProxySettings> GetProxySettings(int32_t kind, int32_t flag) = 0;
    // The server behind a communication name ("GRSDSFSJSCOMMUNICATION") of a sub-application:
    // its address with the scheme ("https://host") and its port; false when the host has none.
    virtual bool GetCommServerInfo(std::string_view name, std::string_view subAppCode,
                                   std::string& address, int32_t& port) = 0;
    // Shows the page of `url` for the panel `panel` (a window handle). Pages open in the
    // desktop's browser; only http and https addresses are opened. False when nothing opened.
    virtual bool ShowWebPage(intptr_t panel, std::string_view url) = 0;

    // --- certificates
    // Decrypts `source` into `target` with the vendor library of the certificate type `typeCode`
    // that the vendor configuration `configPath` names.
    virtual bool DecryptFileByCryptType(std::string_view configPath, std::string_view typeCode,
                                        const std::string& source, const std::string& target) = 0;
    // As above, encrypting; `message` receives the vendor's text on failure.
    virtual bool EncryptFileByCryptType(std::string_view configPath, std::string_view typeCode,
                                        const std::string& source, const std::string& target,
                                        std::string& message) = 0;
    // The certificate type code the user has chosen.
    virtual std::string GetCryptType() = 0;
    // Encrypts a short text for the tax authority with its RSA key: `encrypted` is the Base64
    // text, possibly broken into lines. False when it cannot be encrypted.
    virtual bool RsaEncryptText(std::string_view text, std::string& encrypted) = 0;

    // --- start parameters
    // The whole start-parameter text the host was started with.
    virtual std::string GetStartParams() = 0;
    // One start parameter by name ("ticket", "nsrsbh", "SFCAYH"); empty when absent.
    virtual std::string GetStartParam(std::string_view name) = 0;

    // Tells the host that rows of `table` of a company changed (kind "FULL" for the whole set).
    virtual void NotifyDataChanged(std::string_view table, std::string_view djxh, int32_t flag,
                                   std::string_view kind, std::string_view swdjzh,
                                   std::string_view kjywrid) = 0;

    // --- reports
    // Prints `data` with the report layout of the files `templateFile` and `configFile` (full
    // paths) and the report parameters `params` (name, value); `printerSettings` is the printer
    // settings file. `extraLists`, `window`, `mode` and `copies` are passed through to the
    // printer. False with the printer's reason in `error`.
    virtual bool PrintReport(const std::string& templateFile, const std::string& configFile,
                             const std::vector<std::string>& extraLists, std::string& error,
                             const std::vector<std::pair<std::string, std::string>>& params,
                             const TReportData& data, intptr_t window, int32_t mode, int32_t copies,
                             const std::string& printerSettings) = 0;

    // --- sub-applications
    // The codes of the installed sub-applications, in the host's order.
    virtual std::vector<std::string> GetSubAppCodes() = 0;
    // The code of the sub-application the host is currently running.
    virtual std::string GetCurrentSubAppCode() = 0;
    virtual bool IsSubAppEnabled(std::string_view code) = 0;
    virtual std::string GetSubAppName(std::string_view code) = 0;
    virtual std::string GetSubAppRootPath(std::string_view code) = 0;
    virtual std::string GetSubAppUserDataPath(std::string_view code) = 0;
    virtual std::string GetSubAppProductCode(std::string_view code) = 0;
    virtual std::string GetSubAppVersion(std::string_view code) = 0;
    virtual std::string GetSubAppFrameLowVersion(std::string_view code) = 0;
    // Full paths of the sub-application's database connection file, "SysConfig.ini" and
    // "UserConfig.ini".
    virtual std::string GetSubAppDbcFile(std::string_view code) = 0;
    virtual std::string GetSubAppSysConfigFile(std::string_view code) = 0;
    virtual std::string GetSubAppUserConfigFile(std::string_view code) = 0;

    // --- shell services of the entry plug-ins
    // "M9" when the withholding client itself runs.
    virtual std::string GetCurrentSystemCode() = 0;
    // Opens the function `code` with the parameter string `params` (`flag` 0); false when the
    // host has no such function, its plug-in is not installed or the view did not open. On false
    // the host writes its reason into `params` as "ExecuteMsg" and shows nothing: the caller
    // tells the user.
    virtual bool OpenFunction(int32_t flag, std::string_view code, std::string& params) = 0;
    // Shows the host's network settings (modal).
    virtual void ShowNetConfig() = 0;
    virtual std::string GetHostVersion() = 0;
    // Called after the start-up database upgrade and when the certificate PIN dialog shows.
    virtual void PlatformNotify() = 0;
    // A password in its stored form (encrypted with the installation's secret, Base64) and back;
    // a damaged stored text gives false and an empty text.
    virtual bool EncodeStoredText(std::string_view text, std::string& stored) = 0;
    virtual bool DecodeStoredText(std::string_view stored, std::string& text) = 0;
    // The certificate type kept for the current company in a sub-application.
    virtual std::string GetSubAppCryptType(std::string_view subAppCode) = 0;
    virtual void SetSubAppCryptType(std::string_view subAppCode, std::string_view typeCode) = 0;
    // Passed to the frame (kind, value).
    virtual void PostFrameMessage(int32_t kind, int64_t value) = 0;
    // Switches to the layout of `code` ("93") for the company `taxNumber`; false when that layout
    // is not installed.
    virtual bool SwitchSubApp(std::string_view code, std::string_view taxNumber) = 0;
    // The earlier layout found the current declaration (`wysbh`) stored under another agent.
    virtual void AfterNumberMixUp(std::string_view wysbh) = 0;
    // Asks the host to look for an upgrade.
    virtual bool CheckUpgrade(bool& available, std::string& message) = 0;
    // The installation's inner version type (0: the ordinary one).
    virtual int32_t GetInnerVerType() = 0;

protected:
    ~IPlatformManager() = default;
};

}  // namespace host
