#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The frame actions the host calls besides the start-up: whether its navigation channels show,
// and what a click on them does. Replies go back as the pair "ChannelCanVisible" of the caller's
// parameter string, every other pair kept. The plug-in binds the world to the services and
// hostlib; tests bind a recording fake.
namespace shellview {

// The user manual could not be shown: where it is, or that its address is refused.
inline constexpr const char* ManualNotOpenedText =
    "无法打开浏览器显示用户操作手册，请在浏览器中打开以下地址：\n";
inline constexpr const char* ManualAddressInvalidText =
    "系统配置中用户操作手册的地址无效（须以 https:// 开头），请与软件服务商联系。";

inline constexpr const char* ChannelReplyKey = "ChannelCanVisible";
// The registration type codes of the business-income channel, as whole codes between commas.
inline constexpr const char* BusinessIncomeCodes =
    ",410,411,412,413,171,523,420,421,422,423,522,172,290,390,";
// The navigation code of the add-on channel agreed with the host.
inline constexpr const char* WrenoxNavCode = "M9_Wrenox";
inline constexpr const char* TextSystemError = "系统异常，请联系服务提供商。";

struct IFrameActionWorld {
    // The current company's registration type code and taxpayer identification number.
    virtual std::string JJLX() = 0;
    virtual std::string KJYWRBM() = 0;
    // The client descriptor's folder (trailing "/") and code.
    virtual std::string ClientPath() = 0;
    virtual std::string ClientCode() = 0;
    // The application folder (trailing "/").
    virtual std::string AppFolder() = 0;
    virtual std::string InstallRoot() = 0;
    virtual std::string RegionCode() = 0;
    // hostlib's edition type code.
    virtual std::string AppVerTypeCode() = 0;
    // Starts a program with its arguments and does not wait; false when it could not start.
    virtual bool StartProgram(const std::filesystem::path& program,
                              const std::vector<std::string>& args,
                              const std::filesystem::path& folder) = 0;
    // The host's navigation-style setter; false when the host lacks it.
    virtual bool SetCustomNavMenuStyle(const std::string& navCode, const std::string& params) = 0;
    virtual bool SwitchSubApp(const std::string& code, const std::string& taxNumber) = 0;
    virtual void SendFrameCopyData(uintptr_t code, const std::string& text) = 0;
    // The user manual's address (configuration) and the desktop's browser.
    virtual std::string ManualUrl() = 0;
    virtual bool OpenUrl(const std::string& url) = 0;
    // The company manager with its multi-company selector exists.
    virtual bool CompanySelectorReady() = 0;
    virtual void ClearCompanyError() = 0;
    // The selector over the valid companies; false when nothing was chosen.
    virtual bool SelectCompany() = 0;
    // Logs into the chosen company with the shared progress view.
    virtual bool LoginChosenCompany() = 0;
    // Closes every page of the frame but the home page; false when one refused to close.
    virtual bool ClosePages() = 0;
    // Asks for the declaration security type when the company entered has none recorded.
    virtual void CheckCertType() = 0;
    virtual std::string CompanyErrorMessage() = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void Log(const std::string& text) = 0;
    virtual void LogError(const std::string& text) = 0;

protected:
    ~IFrameActionWorld() = default;
};

class TFrameActions {
public:
    explicit TFrameActions(IFrameActionWorld& world) : FWorld(world) {}

    // Each channel query answers into `params`.
    void ShowSCJY_CL(std::string& params);
    void IsShowWrenox_CL(std::string& params);
    void CanSwitchVersionVisible(std::string& params);
    void IsShowMutiCompany(std::string& params);
    void DoWrenoxClick();
    void ShowMutilCompanyViewer();
    void OperationClick();
    void SwitchVersion();

    void InitWrenox();
    void RefreshWrenoxIcon(bool installed);
    // The three icons of the channel, installed or not.
    std::vector<std::string> WrenoxIcons(bool installed);

private:
    void StartInstallNotice(const std::string& args);

    IFrameActionWorld& FWorld;
};

}  // namespace shellview
