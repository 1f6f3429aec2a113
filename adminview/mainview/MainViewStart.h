#pragma once

#include <QDate>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The earlier layout's main window when it starts and when the host speaks to it: the steps of
// its start, of its show and of its messages in their order and under their conditions, over the
// operations they call (IMainViewStartSteps). The window binds the steps to the layout's
// services and the host; tests record them.
namespace adminview {

inline constexpr int MsgEnable = 0x411;
inline constexpr int MsgMindleAndGuide = 0x412;
inline constexpr int MsgStart = 0x413;
inline constexpr int MsgAppNotice = 0x415;
inline constexpr int MsgReset = 0xD01;
inline constexpr int MsgShowAgain = 5451;
inline constexpr const char* CopyDataExit = "64711";

inline constexpr const char* TextLoadingPage = "正在加载页面，请稍后";
inline constexpr const char* TextNoIdentityCheck =
    "您进入软件时没有通过局端的身份验证，可能影响正常的网络申报。";
inline constexpr const char* FXTSOptions =
    "Title=;HideNativate=1;OpenMode=3;HideHeadBar=0;HideWebBoarder=1;HidePageControl=1;"
    "HideToolBar=1";
inline constexpr const char* TextGuideNotXml =
    "向导差异化配置文件名不合法，应为[.xml]文件。DUDIGuidFileName:";
inline constexpr const char* DefaultGuideName = "myGuide.xml";
inline constexpr const char* UpdateStepEntry = "help/updateStep.xml";
inline constexpr const char* RunningVersion = "2018";
inline constexpr const char* MailIconLit = "\\Images\\top_mail_xhd1.png";
inline constexpr const char* MailIcon = "\\Images\\top_mail_1.png";

// What the start, the show and the messages call. Operations that fail throw.
struct IMainViewStartSteps {
    // --- the host
    virtual void CloseSplash() = 0;
    virtual void SetSplashStatus(std::string_view text) = 0;
    virtual void ProcessMessages() = 0;
    virtual void PostToSelf(int msg) = 0;
    virtual void EnableWindow() = 0;
    virtual void SendEnableToFrame() = 0;
    virtual std::string RegionCode() = 0;
    virtual std::string CurSystemCode() = 0;
    virtual std::string CurFuncCode() = 0;
    virtual void RefreshFrameInfo() = 0;
    virtual void SetMailIcon(std::string_view params) = 0;
    virtual void OpenStartFunction() = 0;
    virtual void OpenInHostBrowser(std::string_view url, std::string_view options) = 0;
    virtual void CloseOtherForms() = 0;

    // --- configuration
    // The system configuration's [SysConfig] key; empty when missing.
    virtual std::string SysConfig(std::string_view key) = 0;
    virtual std::string UserConfig(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) = 0;
    virtual void WriteUserConfig(std::string_view section, std::string_view key,
                                 std::string_view value) = 0;
    // "IsFXTSUse" of "SysConfig.ini" in the plug-in's folder.
    virtual std::string FXTSUse() = 0;
    virtual bool NewLayoutInstalled() = 0;

    // --- the show
    virtual void ShowUpdateStep() = 0;
    virtual void ShowNoticeIfDue() = 0;
    virtual void RefreshDeclareState() = 0;
    virtual void InitMenus() = 0;
    virtual void ShowNewLayoutHint(bool shown) = 0;
    virtual void InitFunctionCells() = 0;
    virtual void InitNotices() = 0;
    virtual void RefreshCounts() = 0;
    virtual void UseCustomHint(bool enable) = 0;
    virtual void ShowHelps(std::string_view code) = 0;

    // --- the start
    virtual void SignalRunning() = 0;
    virtual void WritePID() = 0;
    virtual std::string CertType() = 0;
    virtual void SetSubAppCertType(std::string_view type) = 0;
    virtual void ChuanHaoProtection() = 0;
    virtual std::string AgentTaxOfficeCode() = 0;
    virtual std::string AgentTaxNumber() = 0;
    virtual bool ShowJSOnlineTips(std::string_view taxOfficeCode) = 0;
    virtual void CheckCertTypeSetting() = 0;
    // The number of records whose feedback is due.
    virtual int CollectFeedbackInfos(bool withPreviousMonth) = 0;
    virtual void InitPersons() = 0;
    virtual int64_t TickCount() = 0;
    virtual void BeginFeedback() = 0;
    virtual void DownLoadFeedback() = 0;
    virtual void EndFeedback() = 0;
    virtual void ReportHotSpot(std::string_view name, std::string_view value) = 0;
    virtual void RefreshManager() = 0;
    virtual void StartSHCATimer() = 0;
    virtual void ShowMessage(std::string_view text) = 0;
    virtual int RiskPushCount() = 0;
    virtual std::string RiskPushUrl() = 0;
    virtual QDate Today() = 0;
    virtual QDate IncomeMonth() = 0;
    virtual void ShowWSBCGWJKCGTX(std::string_view month) = 0;
    virtual void CheckJCFY() = 0;
    virtual void ShowSDYFPicker() = 0;
    virtual int HealthScanState() = 0;
    virtual std::string SubAppCode() = 0;
    virtual void CheckUpgradeYKYJ() = 0;

    // --- the messages from outside
    virtual void RequestExit() = 0;
    virtual void ResetServices() = 0;
    virtual void CheckStartMindle() = 0;
    virtual void ShowDUDIGuid() = 0;
    virtual void ShowAppNotice() = 0;
    virtual void Log(std::string_view text) = 0;

    // --- the certificate timer
    virtual int DeclareMode() = 0;
    virtual bool OperatorLoginEnabled() = 0;
    virtual bool IdentityCheckPassed() = 0;
    virtual bool CertificateExpired() = 0;
    virtual void ShowSHCAOverdue() = 0;

protected:
    ~IMainViewStartSteps() = default;
};

class TMainViewStart {
public:
    explicit TMainViewStart(IMainViewStartSteps& steps) : FSteps(steps) {}

    void FormShow();
    void StartSequence();
    void FormActivate();
    void tmrSHCATimer();
    void ShowFXTSPage();

    // A message to the window; true when it was handled here. `fromHost` tells whether the
    // copied data came with the host's mark.
    bool Message(int msg, intptr_t lParam);
    void CopyData(std::string_view text, bool fromHost);

private:
    IMainViewStartSteps& FSteps;
    std::set<std::string> FFXTSShown;
    bool FNewClientChecked = false;
};

// The guide of the window's function navigation: "Guide/" + the configured name (trimmed) in the
// layout's folder. No guide when the name is empty; only an ".xml" file (any case) is run.
struct TGuideFile {
    std::string Relative;
    std::string Path;
    bool IsXml = false;
};
TGuideFile GuideFile(std::string_view configuredName, std::string_view folder);

// The month before and after a "yyyyMM" month.
QDate MonthBefore(const QDate& month);

}  // namespace adminview
