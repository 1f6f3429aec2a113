/*
 * Gives the main window's rules a concrete IMainViewWorld, the interface through which they reach
 * settings, dialogs, services and the date. Most members are only declared here; the inline ones
 * answer with a constant, the system date, the stored folder text or another member. The state is
 * small: the folder handed to the constructor and a certificate notice that is empty at first.
 */
#pragma once

#include <optional>
#include <string>

#include "adminview/mainview/CertificateNotice.h"
#include "adminview/mainview/MainViewWorld.h"

// The main window's world inside the host: the earlier layout's services of its own world, its
// configuration files in the layout's folder, the host's platform manager and hostlib.
namespace adminview {

// TMainViewerRules keeps a plain reference to its world, not ownership, so an instance must
// outlive the rules object built over it.
class TMainViewPluginWorld final : public IMainViewWorld {
public:
    // `folder`: the layout's folder, with a trailing "/".
    explicit TMainViewPluginWorld(std::string folder) : FFolder(std::move(folder)) {}

    rtl::Ref<zedur::ISBInfo> SBInfo() override;
    rtl::Ref<zedur::IDatabaseAccessService> DeclareData() override;
    rtl::Ref<zedur::IZedurCodeDict> CodeDict() override;
    rtl::Ref<zedur::IDKDJManager> Manager() override;
    rtl::Ref<zedur::IReportManageService> ReportManage() override;
    rtl::Ref<zedur::IRDCJManager> HotSpot() override;
    rtl::Ref<dbgate::IDBMechanism> MainConnection() override;
    // The result tells whether `agent` may be read: the rules look at its fields only after true
    // and take false as no agent.
    bool Agent(zedur::TZedurAgent& agent) override;
    rtl::Ref<svclib::IBaseFuncs> BaseFuncs() override;
    // The rules read an empty text as "not set"; an empty XTZXKYYF, for example, puts no lower
    // limit on the month.
    std::string SysConfig(std::string_view key) override;
    std::string UserConfig(std::string_view section, std::string_view key,
                           std::string_view defaultValue) override;
    bool WriteUserConfig(std::string_view section, std::string_view key,
                         std::string_view value) override;
    bool NewLayoutInstalled() override;
    std::string RegionCode() override;
    std::string SubAppCode() override;
    // `params` travels both ways: the rules put "Handle" in and, after a false result, look for
    // "ExecuteMsg" in the same string.
    bool OpenFunction(std::string_view code, std::string& params) override;
    bool SwitchSubApp(std::string_view code) override;
    void AfterNumberMixUp(std::string_view wysbh) override;
    int64_t AppHandle() override;
    void SetMenu101_02_01_15Visible(bool visible) override;
    // Read afresh on each call, so two calls around midnight can give different days.
    QDate Today() override { return QDate::currentDate(); }
    void ShowMessage(std::string_view text) override;
    bool Ask(std::string_view text) override;
    // For the payment offer the rules pass captions joined by ";" and take 1 as consent; any other
    // number counts as a refusal.
    int ShowResultWindow(std::string_view fileOrText, std::string_view buttons,
                         std::string_view title) override;
    bool ShowAddWSBDialog(std::string_view sdyf) override;
    void UseCustomHint(bool enable) override;
    rtl::Ref<svclib::IProgressView> ProgressView() override;
    void DeleteFile(const std::string& path) override;
    bool RunsStart() override { return true; }
    void BindCells() override;
    void CloseSplash() override;
    void SetSplashStatus(std::string_view text) override;
    std::string CurFuncCode() override;
    void CloseOtherForms() override;
    void RequestExit() override;
    bool OpenUrl(std::string_view url) override;
    // No separator is added, so the folder must end in "/": "C:/App/" gives
    // "C:/App/Startup/Notice", while "C:/App" would give "C:/AppStartup/Notice".
    std::string NoticeFolder() override { return FFolder + "Startup/Notice"; }
    rtl::TDateTime Now() override;
    // Forwards to SysConfig(), so a key gives the same answer under both names.
    std::string PluginSysConfig(std::string_view key) override { return SysConfig(key); }
    bool StartMindle(const std::vector<std::string>& args) override;
    // The new client's offer, and the certificate timer over the host's USB-key manager.
    void CheckUpgrade() override;
    bool IdentityCheckPassed() override;
    bool OperatorLoginEnabled() override;
    bool CertificateExpired() override;
    void ShowCertificateOverdue() override;
    std::string SysConfigOr(std::string_view key, std::string_view defaultValue) override;
    void SetMenu101_02_05_02Visible(bool visible) override;
    int SetMenusState() override;
    void RefreshReportFillMode() override;
    std::string LayoutFolder() override { return FFolder; }
    void SetMainViewHandle(const QWidget& window) override;
    void SignalRunning() override;
    void WritePID() override;
    std::string CertType() override;
    void SetSubAppCertType(std::string_view type) override;
    void CheckCertTypeSetting() override;
    void InitPersons() override;
    int PersonCount() override;
    int HealthScanState() override;
    std::string StartFunctionCode() override;
    void RefreshFrameInfo() override;
    int RiskPushCount() override;
    std::string RiskPushUrl() override;
    std::vector<zedur::TKjywrEntry> Companies() override;
    std::string StartParameter(std::string_view name) override;
    std::string UserDataPath() override;
    void ShowHelps(std::string_view code) override;
    void SendEnableToFrame() override;
    void OpenInHostBrowser(std::string_view url, std::string_view options) override;
    void ResetServices() override;
    void Enter(std::string_view name) override;
    void Leave(std::string_view name) override;
    void Log(std::string_view text) override;

private:
    TCertificateNotice& Certificate();

    std::string FFolder;
    // The constructor sets only the folder, so this holds no notice until one is put in.
    std::optional<TCertificateNotice> FCertificate;
};

}  // namespace adminview
