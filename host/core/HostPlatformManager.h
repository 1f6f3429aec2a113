#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dbgate/IDBMechanism.h"
#include "host/IPlatformManager.h"
#include "rtl/Interface.h"

// The host's platform manager as far as a host without windows can answer it: one installation
// running the withholding client, no current company, no acceptance server and no proxy. Answers the plug-ins' questions about folders, codes and start parameters.
namespace host {

class THostPlatformManager : public rtl::TInterfacedObject<IPlatformManager> {
public:
    // The withholding client's platform code, the one it runs under here.
    static constexpr const char* ClientCode = "03";
    static constexpr const char* ClientName = "代扣代缴";
    // The edition that runs the withholding client itself; not the one that starts the network
    // managers.
    static constexpr const char* EditionCodeValue = "M9";
    static constexpr const char* ClientVersion = "V1.0.0";
    static constexpr const char* FrameLowVersion = "V1.0";

    // The installation at `installRoot` (absolute); `startParams` is the start-parameter text
    // ("name=value;..."). The client's folder is <installRoot>/AppModules/UlvKHD/.
    explicit THostPlatformManager(const std::filesystem::path& installRoot,
                                  std::string startParams = {});

    // Hands `db` out as the connection `name`, as the host does for start type "0"; the host
    // keeps it. An empty reference withdraws it.
    void SetDBConnection(std::string_view name, rtl::Ref<dbgate::IDBMechanism> db);

    rtl::Ref<dbgate::IDBMechanism> GetDBConnection(std::string_view name) override;
    std::string GetEditionCode() override { return EditionCodeValue; }
    std::string GetLoginUserKind() override { return {}; }
    std::string GetHostKind() override { return {}; }
    bool GetHostFlag() override { return false; }
    std::string GetCurrentXZQHDM() override { return {}; }
    std::string GetCurrentKJYWRID() override { return {}; }
    std::string GetCurrentKJYWRBM() override { return {}; }
    std::string GetInstallRoot() override { return FInstallRoot; }
    // The adapters of /sys/class/net but the loopback, upper case.
    std::vector<std::string> GetMacAddresses() override;

    bool GetHttpServerInfo(std::string& address, std::string& actionPath, int32_t& port,
                           int32_t& timeout, std::string_view subAppCode) override;
    std::string GetTrustedCAFile() override { return {}; }
    rtl::Ref<IProxySettings> GetProxySettings(int32_t, int32_t) override { return {}; }
    bool GetCommServerInfo(std::string_view, std::string_view, std::string&, int32_t&) override {
        return false;
    }
    // No desktop: no page is shown.
    bool ShowWebPage(intptr_t, std::string_view) override { return false; }

    // Through the vendor library that the crypt configuration `configPath` names for the type,
    // loaded from the installation's vendor folder only. Without the configuration:
    // "未配置证书厂商，无法加解密文件。"; otherwise the configuration's, the loader's or the vendor's
    // text. The decryption has no message argument: LastCryptMessage() keeps it.
    bool DecryptFileByCryptType(std::string_view configPath, std::string_view typeCode,
                                const std::string& source, const std::string& target) override;
    bool EncryptFileByCryptType(std::string_view configPath, std::string_view typeCode,
                                const std::string& source, const std::string& target,
                                std::string& message) override;
    // The certificate type chosen for the current sub-application.
    std::string GetCryptType() override { return GetSubAppCryptType(GetCurrentSubAppCode()); }
    // With the tax server's key in the client's folder (RsaText.h) and the installation's file
    // key; false, logged, without it.
    bool RsaEncryptText(std::string_view text, std::string& encrypted) override;

    std::string GetStartParams() override { return FStartParams; }
    // What the layout starting next reads as the host's start parameters (a switch of layout
    // names its company in them).
    void SetStartParams(std::string params) { FStartParams = std::move(params); }
    // The value of "name=value" in the start parameters, the name compared without case.
    std::string GetStartParam(std::string_view name) override;

    // No view shows the rows yet: nothing to refresh.
    void NotifyDataChanged(std::string_view, std::string_view, int32_t, std::string_view,
                           std::string_view, std::string_view) override {}

    std::vector<std::string> GetSubAppCodes() override { return {ClientCode}; }
    std::string GetCurrentSubAppCode() override { return ClientCode; }
    bool IsSubAppEnabled(std::string_view code) override { return IsClient(code); }
    std::string GetSubAppName(std::string_view code) override;
    std::string GetSubAppRootPath(std::string_view code) override;
    std::string GetSubAppUserDataPath(std::string_view code) override;
    std::string GetSubAppProductCode(std::string_view code) override;
    std::string GetSubAppVersion(std::string_view code) override;
    std::string GetSubAppFrameLowVersion(std::string_view code) override;
    std::string GetSubAppDbcFile(std::string_view code) override;
    std::string GetSubAppSysConfigFile(std::string_view code) override;
    std::string GetSubAppUserConfigFile(std::string_view code) override;

    // There is no printer: the report printer's stand-in writes each report as a PDF file into
    // <installRoot>/Print/, named after the configuration file and numbered.
    bool PrintReport(const std::string& templateFile, const std::string& configFile,
                     const std::vector<std::string>& extraLists, std::string& error,
                     const std::vector<std::pair<std::string, std::string>>& params,
                     const TReportData& data, intptr_t window, int32_t mode, int32_t copies,
                     const std::string& printerSettings) override;
    // The PDF file the last successful print wrote; empty before one.
    std::string GetLastPrintedFile() const { return FLastPrintedFile; }
    // Why the last encryption or decryption by certificate type failed.
    std::string LastCryptMessage() const { return FLastCryptMessage; }

    // A host without windows runs the withholding client itself, opens no function, keeps the
    // certificate type per sub-application in memory and has no other layout.
    std::string GetCurrentSystemCode() override { return "M9"; }
    bool OpenFunction(int32_t, std::string_view, std::string& params) override {
        // The caller's text is its reply copy: the refusal is all there is to read.
        params = std::string(ExecuteMsgName) + "=" + NotProvidedText;
        return false;
    }
    void ShowNetConfig() override {}
    std::string GetHostVersion() override { return ClientVersion; }
    void PlatformNotify() override {}
    // Stored text needs the installation's secret: a host without the framework has none and
    // refuses (false), never storing a password in the clear.
    bool EncodeStoredText(std::string_view, std::string& stored) override {
        stored.clear();
        return false;
    }
    bool DecodeStoredText(std::string_view, std::string& text) override {
        text.clear();
        return false;
    }
    std::string GetSubAppCryptType(std::string_view subAppCode) override;
    void SetSubAppCryptType(std::string_view subAppCode, std::string_view typeCode) override;
    void PostFrameMessage(int32_t, int64_t) override {}
    bool SwitchSubApp(std::string_view, std::string_view) override { return false; }
    // Written to the log: the data of the company needs the service provider's look.
    void AfterNumberMixUp(std::string_view wysbh) override;
    bool CheckUpgrade(bool& available, std::string& message) override {
        available = false;
        message.clear();
        return true;
    }
    // The host's own installation is the ordinary one.
    int32_t GetInnerVerType() override { return 0; }

    std::string ClassName() const override { return "THostPlatformManager"; }

private:
    static bool IsClient(std::string_view code) { return code == ClientCode; }
    // `text` for the client's code, empty for any other.
    static std::string ForClient(std::string_view code, std::string text);

    std::string FInstallRoot;
    std::string FClientPath;
    std::string FStartParams;
    std::string FLastPrintedFile;
    std::string FLastCryptMessage;
    std::map<std::string, rtl::Ref<dbgate::IDBMechanism>, std::less<>> FConnections;
    std::map<std::string, std::string, std::less<>> FCryptTypes;
};

}  // namespace host
