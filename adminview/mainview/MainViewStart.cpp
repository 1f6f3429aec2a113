/*
 * Runs the main window's show, start and message replies as fixed orders of calls on FSteps, which
 * does the actual work. FormShow prepares the page and posts three messages to the window; Message
 * turns them into enabling the window, the guide and StartSequence, so the long start hangs on its
 * own message instead of a direct call. A repeated show goes through that whole chain again, while
 * FFXTSShown and FNewClientChecked keep parts of it from running twice.
 */
#include "adminview/mainview/MainViewStart.h"

#include <exception>
#include <string>

#include <QString>

namespace adminview {

TGuideFile GuideFile(std::string_view configuredName, std::string_view folder) {
    const QString name = QString::fromUtf8(configuredName.data(), configuredName.size()).trimmed();
    if (name.isEmpty()) return {};
    // The folder is joined as it stands, so it must end with a separator: " myGuide.xml " under
    // "/a/" gives Relative "Guide/myGuide.xml" and Path "/a/Guide/myGuide.xml". Both are filled in
    // for other file types too, so a caller has to look at IsXml.
    TGuideFile guide;
    guide.Relative = "Guide/" + name.toStdString();
    guide.Path = std::string(folder) + guide.Relative;
    guide.IsXml = name.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive);
    return guide;
}

// Pinning the day to the 1st first makes the result the first of the earlier month: 2024-03-31
// gives 2024-02-01.
QDate MonthBefore(const QDate& month) { return QDate(month.year(), month.month(), 1).addMonths(-1); }

void TMainViewStart::FormShow() {
    try {
        FSteps.CloseSplash();
        if (FSteps.SysConfig("ShowUpgrade") == "1" &&
            FSteps.UserConfig("StartUpgrade", "DUDIUpdateShowed", "0") == "0")
            FSteps.ShowUpdateStep();
        FSteps.ShowNoticeIfDue();
    } catch (...) {
        // The status text is the same on success and on failure, but after a failure none of the
        // steps below run and no message is posted.
        FSteps.SetSplashStatus(TextLoadingPage);
        throw;
    }
    FSteps.SetSplashStatus(TextLoadingPage);
    FSteps.RefreshDeclareState();
    FSteps.InitMenus();
    FSteps.PostToSelf(MsgEnable);
    FSteps.PostToSelf(MsgMindleAndGuide);
    FSteps.PostToSelf(MsgStart);
    FSteps.ShowNewLayoutHint(FSteps.NewLayoutInstalled());
    FSteps.InitFunctionCells();
    FSteps.InitNotices();
}

void TMainViewStart::StartSequence() {
    FSteps.CloseSplash();
    FSteps.ProcessMessages();
    FSteps.SignalRunning();
    FSteps.WritePID();
    const std::string region = FSteps.RegionCode();
    if (region.starts_with("21") && FSteps.CertType() == "0019") FSteps.SetSubAppCertType("0006");
    FSteps.ChuanHaoProtection();
    if (region.starts_with("32")) FSteps.ShowJSOnlineTips(FSteps.AgentTaxOfficeCode());
    FSteps.CheckCertTypeSetting();
    const int due = FSteps.CollectFeedbackInfos(FSteps.SysConfig("isNeedPreMonthFeedBack") == "1");
    // From here on a failure still shows the month before it ends the start.
    std::exception_ptr failure;
    try {
        FSteps.InitPersons();
        const int64_t started = FSteps.TickCount();
        if (due > 0) {
            FSteps.BeginFeedback();
            try {
                FSteps.DownLoadFeedback();
            } catch (...) {
                // Closes what BeginFeedback opened before the error travels on; the success path
                // closes it after the inner try, so EndFeedback is called once either way.
                FSteps.EndFeedback();
                throw;
            }
            FSteps.EndFeedback();
        }
        // Reported even when nothing was due; the value is then just the tiny gap between the two
        // tick readings.
        FSteps.ReportHotSpot("mainFormFeedback", std::to_string(FSteps.TickCount() - started));
        FSteps.RefreshDeclareState();
        FSteps.RefreshManager();
        if (FSteps.SysConfig("NeedCheckCA") == "1") FSteps.StartSHCATimer();
        FSteps.RefreshFrameInfo();
        const std::string hint = FSteps.SysConfig("JZSBFirstHint");
        if (!hint.empty()) FSteps.ShowMessage(hint);
        ShowFXTSPage();
        const QDate income = FSteps.IncomeMonth();
        // Reminds only while today lies in the month right after the income month, and then about
        // the month before that one. With income month 2024-03 and today in 2024-04 both sides
        // read "202404", and the reminder is for "202402".
        if (income.isValid() &&
            FSteps.Today().toString("yyyyMM") == income.addMonths(1).toString("yyyyMM")) {
            FSteps.ProcessMessages();
            FSteps.ShowWSBCGWJKCGTX(MonthBefore(income).toString("yyyyMM").toStdString());
        }
        FSteps.CheckJCFY();
    } catch (...) {
        failure = std::current_exception();
    }
    FSteps.ShowSDYFPicker();
    // Rethrown only after the picker, so a failed start sets no mail icon, opens no start function
    // and makes no upgrade check.
    if (failure) std::rethrow_exception(failure);
    const int state = FSteps.HealthScanState();
    FSteps.SetMailIcon("AppCode=" + FSteps.SubAppCode() +
                       ";NormalIcoImg=" + (state == 1 ? MailIconLit : MailIcon));
    FSteps.OpenStartFunction();
    if (!FNewClientChecked) {
        // Set before the call, so a check that throws is not tried again by a later start.
        FNewClientChecked = true;
        FSteps.CheckUpgradeYKYJ();
    }
}

void TMainViewStart::ShowFXTSPage() {
    const std::string number = FSteps.AgentTaxNumber();
    // The number is noted before the conditions are tested, so each number is considered once per
    // object, even if no page was opened for it.
    if (!FFXTSShown.insert(number).second) return;
    if (FSteps.FXTSUse() != "1" || FSteps.RiskPushCount() < 1) return;
    FSteps.OpenInHostBrowser(FSteps.RiskPushUrl(), FXTSOptions);
}

void TMainViewStart::FormActivate() {
    FSteps.PostToSelf(0x414);
    FSteps.UseCustomHint(true);
    if (FSteps.CurFuncCode() == "93") FSteps.ShowHelps("93100-01-00-00-00");
}

void TMainViewStart::tmrSHCATimer() {
    try {
        if (FSteps.DeclareMode() != 1 || FSteps.OperatorLoginEnabled() ||
            FSteps.CurSystemCode() != "93")
            return;
        if (!FSteps.IdentityCheckPassed()) FSteps.ShowMessage(TextNoIdentityCheck);
        if (FSteps.SysConfig("UseCA") == "1" && FSteps.CertificateExpired())
            FSteps.ShowSHCAOverdue();
    } catch (const std::exception& e) {
        // A standard exception ends here in the log, so it does not leave the timer handler.
        FSteps.Log(std::string("[Tfrm_MainViewer.tmrSHCATimer]") + e.what());
    }
}

bool TMainViewStart::Message(int msg, intptr_t lParam) {
    switch (msg) {
        case MsgEnable:
            FSteps.EnableWindow();
            return true;
        case MsgMindleAndGuide:
            FSteps.CheckStartMindle();
            FSteps.ShowDUDIGuid();
            FSteps.SendEnableToFrame();
            return true;
        case MsgStart:
            StartSequence();
            return true;
        case 0x414:
            FSteps.RefreshCounts();
            return true;
        case MsgAppNotice:
            FSteps.ShowAppNotice();
            return true;
        case MsgReset:
            FSteps.ResetServices();
            FSteps.CloseOtherForms();
            return true;
        case MsgShowAgain:
            // Any other parameter is reported as not handled; with 4 the show runs again and posts
            // the start messages anew.
            if (lParam != 4) return false;
            FormShow();
            FSteps.PostToSelf(0x414);
            return true;
        default:
            return false;
    }
}

void TMainViewStart::CopyData(std::string_view text, bool fromHost) {
    if (text != CopyDataExit) return;
    // The exit text counts only with the host's mark; from another sender it is logged and
    // dropped.
    if (!fromHost) {
        FSteps.Log("[Tfrm_MainViewer.WMCopyData] 64711 from another sender dropped");
        return;
    }
    FSteps.RequestExit();
}

}  // namespace adminview
