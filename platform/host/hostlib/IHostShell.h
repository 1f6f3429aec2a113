#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

// What the host shell implements for hostlib: the program registers one instance at start-up
// (hostlib::RegisterHost), tests register a fake. Texts are UTF-8; window handles are ids of the
// host's window registry (platform/host/window), -1 for none.
namespace hostlib {

using THandle = int32_t;

// Where a balloon hint points from its anchor.
enum class TBalloonPlacement : int32_t { Below = 0, Above = 1, Right = 2, Left = 3 };

// The skin the host applies; colours as 0xRRGGBB.
struct TSkin {
    uint32_t ModuleBackColor = 0xFFFFFF;
    uint32_t ModuleToolBarColor = 0xEEF3F9;
    uint32_t SysFontColor = 0x333333;
    uint32_t TopBarColor = 0x1D5FA8;
    uint32_t FormBottomBarColor = 0xF5F5F5;
    uint32_t FormTitleFontColor = 0xFFFFFF;
    int32_t SysFontSize = 9;
    std::string SkinScheme = "Default";
    // The dialogs' title picture and logo (a file name, absolute or below the installation),
    // and whether the title picture is stretched; empty: the dialog's own look.
    std::string FormTitleBarBackImg;
    std::string FormTitleBarLogImg;
    bool FormTitleBarBackImgStretch = false;
};

// The host's current company as the entry plug-ins read it.
struct TCompanyInfo {
    std::string Code;  // taxpayer identification number
    std::string Name;
    std::string Id;
};

struct IHostShell {
    // --- splash and dialogs
    virtual void SplashStatus(std::string_view text) = 0;
    virtual void StopSplashStatus() = 0;
    virtual void CloseSplash() = 0;
    // Modal; returns when the user closed it.
    virtual void InfoMsgBox(std::string_view text) = 0;
    virtual void PopupBalloon(THandle anchor, std::string_view text, TBalloonPlacement place) = 0;
    virtual void CloseBalloons() = 0;

    // --- frame and pages
    virtual THandle MainFrameHandle() = 0;
    // Embeds `form` in the window `parent` (the page container when it is the frame) and shows it.
    virtual bool ShowModuleForm(THandle parent, QWidget* form, std::string_view params) = 0;
    // Closes every page but the entry's main page; false when one refused (it stays open, and
    // the pages after it are not asked).
    virtual bool CloseOtherForms() = 0;
    // Window messages to a window of the host's registry: posted (false when there is no such
    // window) or sent (the handler's result, -1 when there is no such window).
    virtual bool PostWindowMessage(THandle window, uint32_t msg, intptr_t wParam,
                                   intptr_t lParam) = 0;
    virtual intptr_t SendWindowMessage(THandle window, uint32_t msg, intptr_t wParam,
                                       intptr_t lParam) = 0;
    // Ends the host's event loop with `code` as the program's exit code.
    virtual void RequestExit(int code) = 0;

    // --- installation and sub-applications
    // The installation root with a trailing "/".
    virtual std::string AppPath() = 0;
    virtual std::string CurSubAppCode() = 0;
    virtual std::string CurFuncCode() = 0;
    // A sub-application's folder with a trailing "/"; empty for a code the host does not know.
    virtual std::string SubAppPath(std::string_view code) = 0;
    virtual std::string UserConfigParam(std::string_view section, std::string_view key,
                                        std::string_view defaultValue) = 0;
    // The host's edition type code ("10": single-company edition).
    virtual std::string AppVerTypeCode() = 0;

    // The first window registered under the object name `name`; -1 when none.
    virtual THandle FindWindowByClass(std::string_view name) = 0;
    // The reply the host stored under `key` while handling an inner message, removed from its
    // list; `found` false (and an empty text) when there is none.
    virtual std::string TakeNamedReply(std::string_view key, bool& found) = 0;

    // The sub-application whose folder holds the library `libraryPath`; empty when none.
    virtual std::string ModuleSubAppCode(std::string_view libraryPath) = 0;
    // The codes of the installed products.
    virtual std::vector<std::string> ProductCodes() = 0;
    // A sub-application's common user-configuration file, and writing a value into it.
    virtual std::string SubAppCommonUserConfigFile(std::string_view code) = 0;
    virtual void SetSubAppCommonUserConfigParam(std::string_view code, std::string_view section,
                                                std::string_view key, std::string_view value) = 0;
    virtual TSkin Skin() = 0;
    virtual TCompanyInfo CurrentCompany() = 0;
    virtual void SwitchCompanyContext(const TCompanyInfo& company) = 0;

    // --- settings
    // "Enable", "HintWhenBak", "BackupPath", "AutoDelete", "SaveLastCnt" replace the host's
    // automatic backup settings.
    virtual void SetAutoDBSaveRestore(std::string_view params) = 0;

protected:
    ~IHostShell() = default;
};

}  // namespace hostlib
