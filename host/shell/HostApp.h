#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "EntryPlugin.h"
#include "HostShell.h"
#include "MainFrame.h"
#include "ShellPlatformManager.h"
#include "Splash.h"
#include "ViewPlugins.h"
#include "host/core/ServiceLibrary.h"
#include "host/window/HostWindows.h"

// The host shell's start and end: splash and frame, the service library with the host's
// platform manager, the entry plug-in driven through its start-up exports, and at the end its
// FreeDLLProc, the automatic backup and the service library's end.
namespace host {

struct THostOptions {
    std::filesystem::path InstallRoot;
    // Absolute; empty: <root>/AppModules/UlvKHD/libshellview.so.
    std::filesystem::path EntryPlugin;
    // The tax server and the certificate trusted for it; empty: none.
    std::string ServerUrl;
    std::string CAFile;
    std::string StartParams = "STARTTYPE=1;";
};

inline constexpr const char* ServiceLibraryFailedText = "无法加载基础服务组件：";
inline constexpr const char* EntryLoadFailedText = "无法加载入口模块：";
inline constexpr const char* LayoutSwitchFailedText = "切换版面失败，将返回当前版面。";

class THostApp {
public:
    explicit THostApp(THostOptions options);
    ~THostApp();
    THostApp(const THostApp&) = delete;
    THostApp& operator=(const THostApp&) = delete;

    // Runs the start; the exit code to end with, or -1 while the host runs on.
    int Start();
    // FreeDLLProc, the backup when enabled, the service library's end. Safe to call twice.
    void Finish();
    // The tax server and its certificate when they are known only after construction; before
    // Start.
    void SetTaxServer(std::string url, std::string caFile) {
        FOptions.ServerUrl = std::move(url);
        FOptions.CAFile = std::move(caFile);
    }

    TMainFrame& Frame() { return *FFrame; }
    TSplash& Splash() { return *FSplash; }
    THostShell& Shell() { return *FShell; }
    THostWindows& Windows() { return FWindows; }
    TShellPlatformManager* PlatformManager() { return FPlatform.Get(); }
    // The code a plug-in asked to end with (requestExit), -1 while none.
    int RequestedExit() const { return FRequestedExit; }
    // The last backup's file stamp maker; tests fix it.
    void SetStampMaker(std::function<std::string()> stamp) { FStamp = std::move(stamp); }

private:
    // "NoVisibleMenus" of `params` when it names one, else of the host's own configuration; the
    // host's own 系统设置 (no parameters) asks the entry plug-in's ShowSystemSetting first. The
    // centre closes once a page from it opens.
    void OpenSettingsCentre(std::string_view params = {});
    // The entry plug-in's home page in front again; false when it shows none.
    bool ShowHome();
    // The earlier layout's main window back in front (首页, or a page closed over it): what the
    // other pages changed (a declaration, the persons) shows without reopening it.
    void RefreshEarlierHome();
    // Loads the earlier layout's entry plug-in and queues the switch to it; false when the file
    // is no entry plug-in.
    bool TakeEarlierLayout(const std::filesystem::path& library, const std::string& taxNumber);
    // Runs from the event loop once no page is busy in its own work: the current entry plug-in
    // ends and is unloaded, the taken one starts in the same frame; when its start fails the
    // layout that ran before starts again.
    void SwitchLayout();
    // Starts FEntry as the layout `code` for the company `taxNumber`: its login goes on with that
    // company ("SwitchKjywrbm" in the start parameters while it starts) instead of asking for one.
    int StartSwitchedEntry(const std::string& taxNumber);
    // The entry plug-in of the layout `code`.
    std::filesystem::path LayoutLibrary(const std::string& code) const;
    // FreeDLLProc, the pages (their classes live in the plug-in) and the library.
    void EndEntry();
    void SetLayoutCode(const std::string& code);
    // The view of a function of the table, from its plug-in, shown in the page container.
    bool ShowView(const std::filesystem::path& library, const TFunctionEntry& entry,
                  std::string_view params);

    THostOptions FOptions;
    THostWindows FWindows;
    std::unique_ptr<TMainFrame> FFrame;
    std::unique_ptr<TSplash> FSplash;
    std::unique_ptr<THostShell> FShell;
    TServiceLibrary FService;
    rtl::Ref<TShellPlatformManager> FPlatform;
    std::unique_ptr<TEntryPlugin> FEntry;
    // The earlier layout's plug-in, loaded, until the event loop switches to it.
    std::unique_ptr<TEntryPlugin> FPendingLayout;
    std::string FPendingTaxNumber;
    std::string FPendingCode;
    // Entry plug-ins of earlier layouts: the service world may still hold what they left in it
    // (accessor variables, callbacks), so they stay loaded until it has ended.
    std::vector<std::unique_ptr<TEntryPlugin>> FRetired;
    TViewPlugins FViews{FWindows};
    std::function<std::string()> FStamp;
    // The database the host's connection reaches; empty when it holds none.
    std::filesystem::path FDatabaseFile;
    bool FServiceStarted = false;
    // The entry plug-in's ShowSystemSetting is running (it opens the centre in its turn).
    bool FInSystemSetting = false;
    bool FFinished = false;
    int FRequestedExit = -1;
};

}  // namespace host
