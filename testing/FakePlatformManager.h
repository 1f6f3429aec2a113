#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dbgate/IDBMechanism.h"
#include "host/IPlatformManager.h"
#include "host/IPlatformPortal.h"
#include "rtl/Interface.h"
#include "svclib/IServiceFactory.h"

// A host platform manager for tests: every answer is a public field the test sets, and the
// calls that change something are recorded.
namespace testsupport {

struct TFakeSubApp {
    std::string Code;
    std::string Name;
    // Folders end with "/".
    std::string RootPath;
    std::string UserDataPath;
    std::string ProductCode;
    std::string Version;
    std::string FrameLowVersion;
    std::string DbcFile;
    std::string SysConfigFile;
    std::string UserConfigFile;
    bool Enabled = true;
};

struct TFakeDataChange {
    std::string Table, DJXH;
    int32_t Flag = 0;
    std::string Kind, SWDJZH, KJYWRID;
};

class TFakePlatformManager : public rtl::TInterfacedObject<host::IPlatformManager> {
public:
    rtl::Ref<dbgate::IDBMechanism> GetDBConnection(std::string_view name) override;
    std::string GetEditionCode() override { return EditionCode; }
    std::string GetLoginUserKind() override { return LoginUserKind; }
    std::string GetHostKind() override { return HostKind; }
    bool GetHostFlag() override { return HostFlag; }
    std::string GetCurrentXZQHDM() override { return CurrentXZQHDM; }
    std::string GetCurrentKJYWRID() override { return CurrentKJYWRID; }
    std::string GetCurrentKJYWRBM() override { return CurrentKJYWRBM; }
    std::string GetInstallRoot() override { return InstallRoot; }
    std::vector<std::string> GetMacAddresses() override { return MacAddresses; }

    // Fills the outputs from HttpServer when HasHttpServer is set.
    bool GetHttpServerInfo(std::string& address, std::string& actionPath, int32_t& port,
                           int32_t& timeout, std::string_view subAppCode) override;
    std::string GetTrustedCAFile() override { return TrustedCAFile; }
    rtl::Ref<host::IProxySettings> GetProxySettings(int32_t, int32_t) override { return Proxy; }
    // Records "name|code"; answers HttpServer's address and port when HasHttpServer is set.
    bool GetCommServerInfo(std::string_view name, std::string_view subAppCode,
                           std::string& address, int32_t& port) override;
    // Records "panel|url"; answers WebPageResult.
    bool ShowWebPage(intptr_t panel, std::string_view url) override;

    // With CryptResult set the source is copied to the target as it is.
    bool DecryptFileByCryptType(std::string_view configPath, std::string_view typeCode,
                                const std::string& source, const std::string& target) override;
    bool EncryptFileByCryptType(std::string_view configPath, std::string_view typeCode,
                                const std::string& source, const std::string& target,
                                std::string& message) override;
    std::string GetCryptType() override { return CryptType; }
    // Records the text; answers RsaResult with RsaText.
    bool RsaEncryptText(std::string_view text, std::string& encrypted) override {
        RsaTexts.emplace_back(text);
        if (RsaResult) encrypted = RsaText;
        return RsaResult;
    }

    std::string GetStartParams() override { return StartParams; }
    std::string GetStartParam(std::string_view name) override;

    void NotifyDataChanged(std::string_view table, std::string_view djxh, int32_t flag,
                           std::string_view kind, std::string_view swdjzh,
                           std::string_view kjywrid) override;

    std::vector<std::string> GetSubAppCodes() override;
    std::string GetCurrentSubAppCode() override { return CurrentSubAppCode; }
    bool IsSubAppEnabled(std::string_view code) override;
    std::string GetSubAppName(std::string_view code) override {
        return Field(code, &TFakeSubApp::Name);
    }
    std::string GetSubAppRootPath(std::string_view code) override {
        return Field(code, &TFakeSubApp::RootPath);
    }
    std::string GetSubAppUserDataPath(std::string_view code) override {
        return Field(code, &TFakeSubApp::UserDataPath);
    }
    std::string GetSubAppProductCode(std::string_view code) override {
        return Field(code, &TFakeSubApp::ProductCode);
    }
    std::string GetSubAppVersion(std::string_view code) override {
        return Field(code, &TFakeSubApp::Version);
    }
    std::string GetSubAppFrameLowVersion(std::string_view code) override {
        return Field(code, &TFakeSubApp::FrameLowVersion);
    }
    std::string GetSubAppDbcFile(std::string_view code) override {
        return Field(code, &TFakeSubApp::DbcFile);
    }
    std::string GetSubAppSysConfigFile(std::string_view code) override {
        return Field(code, &TFakeSubApp::SysConfigFile);
    }
    std::string GetSubAppUserConfigFile(std::string_view code) override {
        return Field(code, &TFakeSubApp::UserConfigFile);
    }

    // Records the print and answers PrintResult with PrintError, or hands it to Printer.
    bool PrintReport(const std::string& templateFile, const std::string& configFile,
                     const std::vector<std::string>& extraLists, std::string& error,
                     const std::vector<std::pair<std::string, std::string>>& params,
                     const host::TReportData& data, intptr_t window, int32_t mode, int32_t copies,
                     const std::string& printerSettings) override;

    std::string GetCurrentSystemCode() override { return CurrentSystemCode; }
    // Records the call and answers OpenResult; a refusal leaves RefusedParams as the reply.
    bool OpenFunction(int32_t, std::string_view code, std::string& params) override {
        OpenedFunctions.emplace_back(std::string(code) + "|" + params);
        if (!OpenResult) params = RefusedParams;
        return OpenResult;
    }
    void ShowNetConfig() override { ++NetConfigShown; }
    std::string GetHostVersion() override { return HostVersion; }
    void PlatformNotify() override { ++PlatformNotifyCalls; }
    // A visible, reversible stand-in for the host's encryption: "stored:" + the text.
    bool EncodeStoredText(std::string_view text, std::string& stored) override {
        stored = "stored:" + std::string(text);
        return true;
    }
    bool DecodeStoredText(std::string_view stored, std::string& text) override {
        text.clear();
        if (stored.substr(0, 7) != "stored:") return false;
        text = std::string(stored.substr(7));
        return true;
    }
    std::string GetSubAppCryptType(std::string_view code) override {
        auto it = SubAppCryptTypes.find(code);
        return it == SubAppCryptTypes.end() ? std::string() : it->second;
    }
    void SetSubAppCryptType(std::string_view code, std::string_view type) override {
        SubAppCryptTypes[std::string(code)] = std::string(type);
    }
    void PostFrameMessage(int32_t kind, int64_t value) override {
        FrameMessages.emplace_back(kind, value);
    }
    bool SwitchSubApp(std::string_view code, std::string_view taxNumber) override {
        SwitchedSubApps.emplace_back(std::string(code) + "|" + std::string(taxNumber));
        return SwitchResult;
    }
    void AfterNumberMixUp(std::string_view wysbh) override { MixUps.emplace_back(wysbh); }
    bool CheckUpgrade(bool& available, std::string& message) override {
        available = false;
        message.clear();
        return true;
    }
    int32_t GetInnerVerType() override { return InnerVerType; }
    int32_t InnerVerType = 0;

    std::string ClassName() const override { return "TFakePlatformManager"; }
    std::vector<std::string> MixUps;
    // Hands out Portal for the host portal's interface when it is set, as a host with a portal
    // does.
    int32_t QueryInterface(const rtl::Guid& iid, void** out) override {
        if (Portal && iid == host::IPlatformPortal::IID) return Portal->QueryInterface(iid, out);
        return TInterfacedObject::QueryInterface(iid, out);
    }

    // Adds (or replaces) a sub-application with its own folder `folder`, a "UserData/" folder
    // below it and its three files in it. The folders are not created.
    TFakeSubApp& AddSubApp(std::string_view code, std::string_view name,
                           const std::filesystem::path& folder);
    // Registers this object with the factory as its platform manager (the name "Default").
    void RegisterWith(svclib::IServiceFactory& factory);

    // --- answers
    // Empty: a host without a portal.
    rtl::Ref<host::IPlatformPortal> Portal;
    std::map<std::string, rtl::Ref<dbgate::IDBMechanism>, std::less<>> Connections;
    std::string EditionCode;
    std::string LoginUserKind;
    std::string HostKind;
    bool HostFlag = false;
    std::string CurrentXZQHDM;
    std::string CurrentKJYWRID;
    std::string CurrentKJYWRBM;
    std::string InstallRoot;
    std::vector<std::string> MacAddresses;
    bool HasHttpServer = false;
    struct {
        std::string Address, ActionPath;
        int32_t Port = 0, Timeout = 0;
    } HttpServer;
    rtl::Ref<host::IProxySettings> Proxy;
    std::string TrustedCAFile;
    bool CryptResult = true;
    std::string CryptMessage;
    std::string CryptType;
    bool RsaResult = true;
    std::string RsaText;
    std::string StartParams;
    std::map<std::string, std::string, std::less<>> StartParamValues;
    std::string CurrentSubAppCode;
    // In the host's order.
    std::vector<TFakeSubApp> SubApps;
    std::string CurrentSystemCode = "M9";
    std::string HostVersion = "V3.0.181";
    bool OpenResult = true;
    std::string RefusedParams = std::string(host::ExecuteMsgName) + "=" + host::NotProvidedText;
    bool SwitchResult = true;
    std::map<std::string, std::string, std::less<>> SubAppCryptTypes;

    // --- records
    int GetDBConnectionCalls = 0;
    std::vector<std::string> HttpServerCodes;
    std::vector<std::string> CommServerNames;
    bool WebPageResult = true;
    std::vector<std::string> WebPages;
    std::vector<TFakeDataChange> DataChanges;
    std::vector<std::string> RsaTexts;
    // "code|params" per call.
    std::vector<std::string> OpenedFunctions;
    std::vector<std::string> SwitchedSubApps;
    std::vector<std::pair<int32_t, int64_t>> FrameMessages;
    int NetConfigShown = 0;
    int PlatformNotifyCalls = 0;
    bool PrintResult = true;
    std::string PrintError;
    struct TPrint {
        std::string TemplateFile, ConfigFile, PrinterSettings;
        std::vector<std::pair<std::string, std::string>> Params;
        host::TReportData Data;
    };
    std::vector<TPrint> Prints;
    // When set, each recorded print goes on to this printer (the host's, say), which answers.
    std::function<bool(const TPrint&, std::string& error)> Printer;

private:
    const TFakeSubApp* Find(std::string_view code) const;
    // The field of the sub-application, empty for an unknown code.
    std::string Field(std::string_view code, std::string TFakeSubApp::*field) const;
};

}  // namespace testsupport
