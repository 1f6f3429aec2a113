#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <string>

#include "MainFrame.h"
#include "Splash.h"
#include "host/window/HostWindows.h"
#include "hostlib/IHostShell.h"

// The host's side of hostlib: splash, frame, pages, window messages from any thread, the
// installation's folders and the automatic backup settings.
namespace host {

// The automatic database backup the entry plug-in configures.
struct TBackupSettings {
    bool Enable = false;
    bool HintWhenBak = false;
    std::string BackupPath;
    bool AutoDelete = false;
    int SaveLastCnt = 5;
};

class THostShell final : public hostlib::IHostShell {
public:
    // `installRoot` ends with "/"; `subApps` maps codes to folders (ending with "/").
    THostShell(THostWindows& windows, std::string installRoot,
               std::map<std::string, std::string, std::less<>> subApps);

    void SetFrame(TMainFrame* frame) { FFrame = frame; }
    void SetSplash(TSplash* splash) { FSplash = splash; }
    // What InfoMsgBox shows through; a modal box by default. Tests and the screenshots replace it.
    void SetMessageBox(std::function<void(const std::string&)> box) { FMessageBox = std::move(box); }
    // Called with the exit code when a plug-in asks the host to end.
    void SetExitHandler(std::function<void(int)> handler) { FExit = std::move(handler); }
    void SetMultiCompanyMode(std::function<bool()> mode) { FMultiCompanyMode = std::move(mode); }
    const TBackupSettings& Backup() const { return FBackup; }
    int ExitCode() const { return FExitCode; }

    void SplashStatus(std::string_view text) override;
    void StopSplashStatus() override {}
    void CloseSplash() override;
    void InfoMsgBox(std::string_view text) override;
    void PopupBalloon(hostlib::THandle anchor, std::string_view text,
                      hostlib::TBalloonPlacement place) override;
    void CloseBalloons() override;
    hostlib::THandle MainFrameHandle() override;
    bool ShowModuleForm(hostlib::THandle parent, QWidget* form, std::string_view params) override;
    bool CloseOtherForms() override;
    bool PostWindowMessage(hostlib::THandle window, uint32_t msg, intptr_t wParam,
                           intptr_t lParam) override;
    intptr_t SendWindowMessage(hostlib::THandle window, uint32_t msg, intptr_t wParam,
                               intptr_t lParam) override;
    void RequestExit(int code) override;
    std::string AppPath() override { return FInstallRoot; }
    std::string CurSubAppCode() override { return FSubAppCode; }
    std::string CurFuncCode() override { return FCurFunc; }
    std::string SubAppPath(std::string_view code) override;
    std::string UserConfigParam(std::string_view section, std::string_view key,
                                std::string_view defaultValue) override;
    // "10": the single-company edition; "20" while multi-company mode is configured.
    std::string AppVerTypeCode() override {
        return FMultiCompanyMode && FMultiCompanyMode() ? "20" : "10";
    }
    hostlib::THandle FindWindowByClass(std::string_view name) override;
    std::string TakeNamedReply(std::string_view key, bool& found) override;
    void SetAutoDBSaveRestore(std::string_view params) override;
    std::string ModuleSubAppCode(std::string_view libraryPath) override;
    std::vector<std::string> ProductCodes() override;
    // "<sub-application folder>UserData/CommonUserConfig.ini"; empty for an unknown code.
    std::string SubAppCommonUserConfigFile(std::string_view code) override;
    void SetSubAppCommonUserConfigParam(std::string_view code, std::string_view section,
                                        std::string_view key, std::string_view value) override;
    hostlib::TSkin Skin() override { return {}; }
    hostlib::TCompanyInfo CurrentCompany() override { return FCompany; }
    void SwitchCompanyContext(const hostlib::TCompanyInfo& company) override;

    void SetCurFuncCode(std::string code) { FCurFunc = std::move(code); }
    // The layout the host runs ("M9", or "93" after the switch).
    void SetCurSubAppCode(std::string code) { FSubAppCode = std::move(code); }
    // The company a layout is started for, without touching the caption.
    void SetCompany(hostlib::TCompanyInfo company) { FCompany = std::move(company); }

private:
    std::function<bool()> FMultiCompanyMode;
    THostWindows& FWindows;
    std::string FInstallRoot;
    std::map<std::string, std::string, std::less<>> FSubApps;
    QPointer<TMainFrame> FFrame;
    QPointer<TSplash> FSplash;
    std::function<void(const std::string&)> FMessageBox;
    std::function<void(int)> FExit;
    std::vector<QPointer<QWidget>> FBalloons;
    TBackupSettings FBackup;
    std::string FCurFunc;
    std::string FSubAppCode = "M9";
    hostlib::TCompanyInfo FCompany;
    int FExitCode = 0;
};

}  // namespace host
