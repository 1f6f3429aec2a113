#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "FunctionTable.h"
#include "host/core/HostPlatformManager.h"
#include "host/IPlatformPortal.h"
#include "winapi/Module.h"

// The platform manager of the host shell: the host without windows, plus opening functions by
// the shipped table, the network settings, stored-text encryption, frame messages and the switch
// to the earlier layout.
namespace host {

// What opening a function reaches outside the table; the shell binds the real ones.
struct TOpenPorts {
    std::function<void(const std::string& text)> Message;
    // The settings centre, with the caller's parameter text ("NoVisibleMenus").
    std::function<void(std::string_view params)> ShowSettings;
    // Shows the entry plug-in's home page again; false when there is none.
    std::function<bool()> ShowHome;
    // Calls the entry's export in the plug-in file `library`; false when the file or its export
    // is absent or the view did not open.
    std::function<bool(const std::filesystem::path& library, const TFunctionEntry& entry,
                       std::string_view params)>
        CallView;
    // Takes the earlier layout's entry plug-in `library` in hand for the company `taxNumber`
    // and switches to it from the event loop; false when the file is no entry plug-in. An empty
    // `library` goes back to the entry plug-in the host started with.
    std::function<bool(const std::filesystem::path& library, const std::string& taxNumber)>
        SwitchLayout;
};

// Opens `code` through the table; false, with the reason written into `params` as "ExecuteMsg":
// the entry's own for a function the system does not offer, else NotProvidedText when the code
// is unknown, its plug-in is not installed or its view did not open.
bool OpenFunctionByTable(std::string_view code, std::string& params,
                         const std::filesystem::path& clientFolder, const TOpenPorts& ports);

class TShellPlatformManager : public THostPlatformManager {
public:
    // `serverUrl`: the tax server ("https://127.0.0.1:port"); `caFile` the certificate trusted
    // for it (empty: the system's).
    TShellPlatformManager(const std::filesystem::path& installRoot, std::string startParams,
                          std::string serverUrl, std::string caFile);

    void SetOpenPorts(TOpenPorts ports) { FPorts = std::move(ports); }
    // The host's portal, handed out as IPlatformPortal.
    void SetPortal(rtl::Ref<IPlatformPortal> portal) { FPortal = std::move(portal); }
    int32_t QueryInterface(const rtl::Guid& iid, void** out) override {
        if (FPortal && iid == IPlatformPortal::IID) return FPortal->QueryInterface(iid, out);
        return THostPlatformManager::QueryInterface(iid, out);
    }
    void SetNetConfig(std::function<void()> show) { FShowNetConfig = std::move(show); }
    void SetFrameMessages(std::function<void(int32_t, int64_t)> post) {
        FPostFrame = std::move(post);
    }

    bool GetHttpServerInfo(std::string& address, std::string& actionPath, int32_t& port,
                           int32_t& timeout, std::string_view subAppCode) override;
    std::string GetTrustedCAFile() override { return FCAFile; }
    // Every communication name reaches the one tax server the host talks to.
    bool GetCommServerInfo(std::string_view name, std::string_view subAppCode,
                           std::string& address, int32_t& port) override;
    bool ShowWebPage(intptr_t panel, std::string_view url) override;
    // How a page is opened; the shell binds the desktop's browser.
    void SetOpenUrl(std::function<bool(const std::string& url)> open) {
        FOpenUrl = std::move(open);
    }
    bool OpenFunction(int32_t flag, std::string_view code, std::string& params) override;
    void ShowNetConfig() override;
    std::string GetHostVersion() override { return HostVersion; }
    // The region the installation serves: "XZQHDM" of section "Host" in "Common/Host.ini",
    // else DefaultRegionCode (a region of the standard registration route).
    std::string GetCurrentXZQHDM() override;
    bool EncodeStoredText(std::string_view text, std::string& stored) override;
    bool DecodeStoredText(std::string_view stored, std::string& text) override;
    void PostFrameMessage(int32_t kind, int64_t value) override;
    // "93": the earlier layout in AppModules/ZEDUR/ when its entry plug-in is installed; the
    // switch itself happens after the caller returned.
    bool SwitchSubApp(std::string_view code, std::string_view taxNumber) override;
    // "M9" while the withholding client runs, "93" after the switch.
    std::string GetCurrentSystemCode() override { return FSystemCode; }
    // The certificate type is kept with the portal's current company, as "cryptType" of its
    // section of the client's user configuration, so that it outlasts the run; without a current
    // company it is kept for the run only.
    std::string GetSubAppCryptType(std::string_view subAppCode) override;
    void SetSubAppCryptType(std::string_view subAppCode, std::string_view typeCode) override;
    void SetCurrentSystemCode(std::string code) { FSystemCode = std::move(code); }
    // Multi-company mode: "AppMode" 2 in the "SysConfig" section of the current client's user
    // configuration, as the settings page keeps it.
    bool MultiCompanyMode();

    static constexpr const char* HostVersion = "V3.1.0";
    static constexpr const char* HostSettingsEntry = "Common/Host.ini";
    static constexpr const char* DefaultRegionCode = "4403";

    std::string ClassName() const override { return "TShellPlatformManager"; }

private:
    std::filesystem::path FRoot;
    std::string FServerUrl;
    std::string FCAFile;
    TOpenPorts FPorts;
    rtl::Ref<IPlatformPortal> FPortal;
    std::function<void()> FShowNetConfig;
    std::function<void(int32_t, int64_t)> FPostFrame;
    std::function<bool(const std::string&)> FOpenUrl;
    std::string FSystemCode = "M9";
};

// True for an absolute http or https address with a host: the only pages the host opens.
bool IsWebAddress(std::string_view url);

// Splits "https://host:port/path" into the address with its scheme ("https://host"), the port
// and the path; false for a text that is not such an address.
bool SplitServerUrl(std::string_view url, std::string& address, int32_t& port,
                    std::string& path);

}  // namespace host
