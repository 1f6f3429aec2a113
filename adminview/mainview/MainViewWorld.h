#pragma once

#include <QDate>
#include <QWidget>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbgate/IDBMechanism.h"
#include "outside/zedur/IDKDJManager.h"
#include "outside/zedur/IDeclareInfo.h"
#include "outside/zedur/IRDCJManager.h"
#include "outside/zedur/IZedurMainData.h"
#include "outside/zedur/IZedurServices.h"
#include "rtl/DateTime.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IProgressView.h"

// What the main window's rules reach: the earlier layout's services and configuration, the host
// and the user. The plug-in binds it to the layout's service world and the host; tests bind the
// layout's stand-in over a fixture database and record the rest.
namespace adminview {

struct IMainViewWorld {
    // --- the earlier layout's services (an accessor that fails throws rtl::Exception)
    virtual rtl::Ref<zedur::ISBInfo> SBInfo() = 0;
    virtual rtl::Ref<zedur::IDatabaseAccessService> DeclareData() = 0;
    virtual rtl::Ref<zedur::IZedurCodeDict> CodeDict() = 0;
    virtual rtl::Ref<zedur::IDKDJManager> Manager() = 0;
    virtual rtl::Ref<zedur::IReportManageService> ReportManage() = 0;
    virtual rtl::Ref<zedur::IRDCJManager> HotSpot() = 0;
    virtual rtl::Ref<dbgate::IDBMechanism> MainConnection() = 0;
    // False without a logged-in agent.
    virtual bool Agent(zedur::TZedurAgent& agent) = 0;
    virtual rtl::Ref<svclib::IBaseFuncs> BaseFuncs() = 0;

    // --- the layout's configuration: [SysConfig] of its system configuration, its user
    // configuration by section
    virtual std::string SysConfig(std::string_view key) = 0;
    // The key's value, `defaultValue` when the key is missing (an empty value stays empty).
    virtual std::string SysConfigOr(std::string_view key, std::string_view defaultValue) {
        std::string value = SysConfig(key);
        return value.empty() ? std::string(defaultValue) : value;
    }
    virtual std::string UserConfig(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) = 0;
    virtual bool WriteUserConfig(std::string_view section, std::string_view key,
                                 std::string_view value) = 0;
    // "AppComs/Main/UlvKHDAppComs.app" lies in the installation.
    virtual bool NewLayoutInstalled() = 0;

    // --- the host
    virtual std::string RegionCode() = 0;
    virtual std::string SubAppCode() = 0;
    // False with the host's reason in `params` ("ExecuteMsg").
    virtual bool OpenFunction(std::string_view code, std::string& params) = 0;
    virtual bool SwitchSubApp(std::string_view code) = 0;
    // The host's follow-up after a declaration number found under another agent.
    virtual void AfterNumberMixUp(std::string_view wysbh) = 0;
    virtual int64_t AppHandle() = 0;
    // The menu of the function "101-02-01-15-00", through the menu manager.
    virtual void SetMenu101_02_01_15Visible(bool visible) = 0;
    // The menu of the function "101-02-05-02-00"; the host keeps it as it is without a menu
    // manager.
    virtual void SetMenu101_02_05_02Visible(bool) {}
    // The menu manager's SetMenusState("00"): 0, or non-zero when the menus could not be set.
    virtual int SetMenusState() { return 0; }
    // Rereads which report each income item is filled into.
    virtual void RefreshReportFillMode() {}
    virtual QDate Today() = 0;

    // --- the user
    virtual void ShowMessage(std::string_view text) = 0;
    // Yes/no.
    virtual bool Ask(std::string_view text) = 0;
    // The result window: the number of the button chosen (1 for the first of the ";"-separated
    // captions); closing counts as the last.
    virtual int ShowResultWindow(std::string_view fileOrText, std::string_view buttons,
                                 std::string_view title) = 0;
    // The add-declaration dialog for the month; true when it added the declaration.
    virtual bool ShowAddWSBDialog(std::string_view sdyf) = 0;
    virtual void UseCustomHint(bool enable) = 0;
    // The shared progress view.
    virtual rtl::Ref<svclib::IProgressView> ProgressView() = 0;
    virtual void DeleteFile(const std::string& path) = 0;

    // --- what the window's start, messages and notices reach of the host and the layout; the
    // defaults reach nothing (the plug-in's world binds what the host offers)
    // The window runs its start sequence and answers the host's messages (the plug-in's world).
    virtual bool RunsStart() { return false; }
    // Binds what the function cells reach (their environment).
    virtual void BindCells() {}
    virtual void CloseSplash() {}
    virtual void SetSplashStatus(std::string_view) {}
    virtual std::string CurSystemCode() { return SubAppCode(); }
    virtual std::string CurFuncCode() { return {}; }
    virtual void RefreshFrameInfo() {}
    virtual void SetNavMenuStyle(std::string_view) {}
    virtual std::string StartFunctionCode() { return {}; }
    // An https address in the desktop's browser; false for any other.
    virtual bool OpenUrl(std::string_view) { return false; }
    virtual void OpenInHostBrowser(std::string_view, std::string_view) {}
    virtual void CloseOtherForms() {}
    virtual void SendEnableToFrame() {}
    virtual void SignalRunning() {}
    virtual void WritePID() {}
    virtual std::string CertType() { return {}; }
    virtual void SetSubAppCertType(std::string_view) {}
    virtual void CheckCertTypeSetting() {}
    virtual void InitPersons() {}
    virtual int PersonCount() { return 0; }
    virtual int RiskPushCount() { return 0; }
    virtual std::string RiskPushUrl() { return {}; }
    virtual std::string PluginSysConfig(std::string_view) { return {}; }
    virtual int HealthScanState() { return 0; }
    virtual std::vector<zedur::TKjywrEntry> Companies() { return {}; }
    virtual std::string StartParameter(std::string_view) { return {}; }
    virtual std::string UserDataPath() { return {}; }
    // The sibling tool with one argument per piece; false when it is not installed.
    virtual bool StartMindle(const std::vector<std::string>&) { return false; }
    // The notice file's folder ("Startup/Notice" of the layout).
    virtual std::string NoticeFolder() { return {}; }
    virtual bool PlatformAllowsNotice() { return false; }
    virtual rtl::TDateTime Now() { return 0; }
    virtual void RequestExit() {}
    virtual void ResetServices() {}
    virtual bool IdentityCheckPassed() { return true; }
    virtual bool CertificateExpired() { return false; }
    virtual bool OperatorLoginEnabled() { return false; }
    virtual void ShowCertificateOverdue() {}
    virtual void CheckUpgrade() {}
    virtual void ShowHelps(std::string_view) {}
    // The layout's folder (sub-application "93"), with a trailing "/"; empty when unknown.
    virtual std::string LayoutFolder() { return {}; }
    // The host's guide page over `file`; false when the host offers none.
    virtual bool ShowGuidePage(const std::string&) { return false; }
    // The host's function navigation of this window over the guide `file` (relative to
    // `folder`); false with the navigation's error text.
    virtual bool RunGuide(const std::string&, const std::string&, std::string& error) {
        error = "宿主未提供功能导航。";
        return false;
    }
    // Stores the window's handle as the layout's main view (ISubAppInfo.MainViewHandle).
    virtual void SetMainViewHandle(const QWidget&) {}
    // The reminders of a month's undeclared or unpaid data (Reminders.h).
    virtual void ShowReminders(std::string_view month);

    virtual void Enter(std::string_view name) = 0;
    virtual void Leave(std::string_view name) = 0;
    virtual void Log(std::string_view text) = 0;

protected:
    ~IMainViewWorld() = default;
};

}  // namespace adminview
