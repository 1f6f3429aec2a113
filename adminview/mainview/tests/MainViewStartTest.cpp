// The main window's start, show and messages against recorded operations: which run, in which
// order, under which conditions.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "adminview/mainview/MainViewStart.h"

namespace adminview {
namespace {

// Records every operation that acts; queries answer from the fields.
class TRecordingSteps : public IMainViewStartSteps {
public:
    // One text per step, in the order of the calls; arguments are part of the text, so a wrong
    // argument fails a comparison just as a wrong order does.
    std::vector<std::string> Calls;
    std::map<std::string, std::string> Sys, User;
    std::string Region = "11", System = "93", FuncCode, TaxNumber = "91320100MA1", Office = "23210",
                Cert, FXTS = "0", Url = "https://fxts.example.org/";
    int Due = 0, Risks = 0, Health = 0, Mode = 1;
    int64_t Tick = 1000;
    bool NewLayout = false, OperatorLogin = false, IdentityPassed = true, Expired = false;
    // December is three months after the income month, so a start with these defaults brings no
    // reminders.
    QDate TodayDate{2018, 12, 3}, Income{2018, 9, 1};
    // The full text of the step that is to fail, as Act records it; empty means that none does.
    std::string FailAt;

    // The call is recorded before the throw, so a failing step is itself part of the expected
    // list.
    void Act(const std::string& call) {
        Calls.push_back(call);
        if (call == FailAt) throw std::runtime_error("failed: " + call);
    }

    void CloseSplash() override { Act("CloseSplash"); }
    void SetSplashStatus(std::string_view t) override { Act("SplashStatus " + std::string(t)); }
    void ProcessMessages() override { Act("ProcessMessages"); }
    // The number is written in decimal: message 0x414 appears as "Post 1044".
    void PostToSelf(int msg) override { Act("Post " + std::to_string(msg)); }
    void EnableWindow() override { Act("EnableWindow"); }
    void SendEnableToFrame() override { Act("SendEnableToFrame"); }
    std::string RegionCode() override { return Region; }
    std::string CurSystemCode() override { return System; }
    std::string CurFuncCode() override { return FuncCode; }
    void RefreshFrameInfo() override { Act("RefreshFrameInfo"); }
    void SetMailIcon(std::string_view p) override { Act("SetMailIcon " + std::string(p)); }
    void OpenStartFunction() override { Act("OpenStartFunction"); }
    void OpenInHostBrowser(std::string_view url, std::string_view) override {
        Act("OpenInHostBrowser " + std::string(url));
    }
    void CloseOtherForms() override { Act("CloseOtherForms"); }
    // A key that was not set reads as an empty string, which the start takes as switched off.
    std::string SysConfig(std::string_view key) override { return Sys[std::string(key)]; }
    std::string UserConfig(std::string_view s, std::string_view k, std::string_view d) override {
        // Section and key are joined with a slash, and the caller's default comes back when
        // nothing was stored. A case can set an entry such as "StartUpgrade/DUDIUpdateShowed" in
        // advance.
        auto it = User.find(std::string(s) + "/" + std::string(k));
        return it == User.end() ? std::string(d) : it->second;
    }
    // Stored but not recorded in Calls. A later start on the same object reads the value back, so
    // marks for things done once work across starts.
    void WriteUserConfig(std::string_view s, std::string_view k, std::string_view v) override {
        User[std::string(s) + "/" + std::string(k)] = v;
    }
    std::string FXTSUse() override { return FXTS; }
    bool NewLayoutInstalled() override { return NewLayout; }
    void ShowUpdateStep() override { Act("ShowUpdateStep"); }
    void ShowNoticeIfDue() override { Act("ShowNoticeIfDue"); }
    void RefreshDeclareState() override { Act("RefreshDeclareState"); }
    void InitMenus() override { Act("InitMenus"); }
    void ShowNewLayoutHint(bool shown) override { Act(shown ? "Hint shown" : "Hint hidden"); }
    void InitFunctionCells() override { Act("InitFunctionCells"); }
    void InitNotices() override { Act("InitNotices"); }
    void RefreshCounts() override { Act("RefreshCounts"); }
    void UseCustomHint(bool e) override { Act(e ? "UseCustomHint on" : "UseCustomHint off"); }
    void ShowHelps(std::string_view code) override { Act("ShowHelps " + std::string(code)); }
    void SignalRunning() override { Act("SignalRunning"); }
    void WritePID() override { Act("WritePID"); }
    std::string CertType() override { return Cert; }
    void SetSubAppCertType(std::string_view t) override { Act("SetCertType " + std::string(t)); }
    void ChuanHaoProtection() override { Act("ChuanHaoProtection"); }
    std::string AgentTaxOfficeCode() override { return Office; }
    std::string AgentTaxNumber() override { return TaxNumber; }
    bool ShowJSOnlineTips(std::string_view code) override {
        Act("ShowJSOnlineTips " + std::string(code));
        return true;
    }
    void CheckCertTypeSetting() override { Act("CheckCertTypeSetting"); }
    int CollectFeedbackInfos(bool prev) override {
        Act(prev ? "CollectFeedbackInfos 1" : "CollectFeedbackInfos 0");
        return Due;
    }
    void InitPersons() override { Act("InitPersons"); }
    // Each reading is 250 later than the one before. A time measured between two readings is
    // therefore exactly 250, the value in "HotSpot mainFormFeedback=250".
    int64_t TickCount() override { return Tick += 250; }
    void BeginFeedback() override { Act("BeginFeedback"); }
    void DownLoadFeedback() override { Act("DownLoadFeedback"); }
    void EndFeedback() override { Act("EndFeedback"); }
    void ReportHotSpot(std::string_view n, std::string_view v) override {
        Act("HotSpot " + std::string(n) + "=" + std::string(v));
    }
    void RefreshManager() override { Act("RefreshManager"); }
    void StartSHCATimer() override { Act("StartSHCATimer"); }
    void ShowMessage(std::string_view t) override { Act("Message " + std::string(t)); }
    int RiskPushCount() override { return Risks; }
    std::string RiskPushUrl() override { return Url; }
    QDate Today() override { return TodayDate; }
    QDate IncomeMonth() override { return Income; }
    void ShowWSBCGWJKCGTX(std::string_view m) override { Act("Reminders " + std::string(m)); }
    void CheckJCFY() override { Act("CheckJCFY"); }
    void ShowSDYFPicker() override { Act("ShowSDYFPicker"); }
    int HealthScanState() override { return Health; }
    std::string SubAppCode() override { return "93"; }
    void CheckUpgradeYKYJ() override { Act("CheckUpgradeYKYJ"); }
    void RequestExit() override { Act("RequestExit"); }
    void ResetServices() override { Act("ResetServices"); }
    void CheckStartMindle() override { Act("CheckStartMindle"); }
    void ShowDUDIGuid() override { Act("ShowDUDIGuid"); }
    void ShowAppNotice() override { Act("ShowAppNotice"); }
    // Goes past Act, so FailAt cannot make the logging throw.
    void Log(std::string_view t) override { Calls.push_back("Log " + std::string(t)); }
    int DeclareMode() override { return Mode; }
    bool OperatorLoginEnabled() override { return OperatorLogin; }
    bool IdentityCheckPassed() override { return IdentityPassed; }
    bool CertificateExpired() override { return Expired; }
    void ShowSHCAOverdue() override { Act("ShowSHCAOverdue"); }
};

using TCalls = std::vector<std::string>;

// The start with nothing due: every step that always runs, in order.
const TCalls PlainStart = {
    "CloseSplash", "ProcessMessages", "SignalRunning", "WritePID", "ChuanHaoProtection",
    "CheckCertTypeSetting", "CollectFeedbackInfos 0", "InitPersons",
    "HotSpot mainFormFeedback=250", "RefreshDeclareState", "RefreshManager", "RefreshFrameInfo",
    "CheckJCFY", "ShowSDYFPicker", "SetMailIcon AppCode=93;NormalIcoImg=\\Images\\top_mail_1.png",
    "OpenStartFunction", "CheckUpgradeYKYJ"};

// Works on a copy, so PlainStart stays as it is for the other cases. The steps go in behind the
// first match of after, which must be in the list, because there is no valid place behind the end.
TCalls With(TCalls calls, const std::string& after, const TCalls& added) {
    auto it = std::find(calls.begin(), calls.end(), after);
    calls.insert(it + 1, added.begin(), added.end());
    return calls;
}

// Setup changes the steps before the start object is made. Fails says that the exception must
// leave StartSequence; Expected then lists what ran up to and after the failure.
struct TStartCase {
    const char* Name;
    std::function<void(TRecordingSteps&)> Setup;
    TCalls Expected;
    bool Fails = false;
};

TEST(MainViewStartTest, TheStartRunsItsStepsInOrderUnderTheirConditions) {
    // The three feedback steps belong directly after InitPersons and before the HotSpot entry that
    // reports the time.
    TCalls feedback = With(PlainStart, "InitPersons", {"BeginFeedback", "DownLoadFeedback", "EndFeedback"});
    // A case names its difference from the plain start. For the reminders, today is 2018-10-12 and
    // the income month 2018-09, so the reminder is for 201808. Region "2101" counts as 21 by its
    // first two digits. Risk push needs both FXTS "1" and at least one entry.
    const TStartCase cases[] = {
        {"nothing due", [](TRecordingSteps&) {}, PlainStart},
        {"certificate 0019 in region 21 becomes 0006",
         [](TRecordingSteps& s) { s.Region = "2101"; s.Cert = "0019"; },
         With(PlainStart, "WritePID", {"SetCertType 0006"})},
        {"certificate 0019 elsewhere stays", [](TRecordingSteps& s) { s.Cert = "0019"; }, PlainStart},
        {"Jiangsu shows its notice with the agent's office",
         [](TRecordingSteps& s) { s.Region = "32"; },
         With(PlainStart, "ChuanHaoProtection", {"ShowJSOnlineTips 23210"})},
        {"feedback due is fetched between begin and end",
         [](TRecordingSteps& s) { s.Due = 2; s.Sys["isNeedPreMonthFeedBack"] = "1"; },
         [&] {
             // isNeedPreMonthFeedBack does not add a step but changes the argument of one, so the
             // entry is replaced where it stands.
             TCalls c = feedback;
             *std::find(c.begin(), c.end(), "CollectFeedbackInfos 0") = "CollectFeedbackInfos 1";
             return c;
         }()},
        {"NeedCheckCA starts the timer", [](TRecordingSteps& s) { s.Sys["NeedCheckCA"] = "1"; },
         With(PlainStart, "RefreshManager", {"StartSHCATimer"})},
        {"JZSBFirstHint is shown", [](TRecordingSteps& s) { s.Sys["JZSBFirstHint"] = "先报送人员"; },
         With(PlainStart, "RefreshFrameInfo", {"Message 先报送人员"})},
        {"risk push opens once in use and with entries",
         [](TRecordingSteps& s) { s.FXTS = "1"; s.Risks = 1; },
         With(PlainStart, "RefreshFrameInfo", {"OpenInHostBrowser https://fxts.example.org/"})},
        {"risk push without entries stays closed", [](TRecordingSteps& s) { s.FXTS = "1"; },
         PlainStart},
        {"the month after the income month reminds of the month before it",
         [](TRecordingSteps& s) { s.TodayDate = QDate(2018, 10, 12); },
         With(PlainStart, "RefreshFrameInfo", {"ProcessMessages", "Reminders 201808"})},
        {"a lit health state lights the mail icon", [](TRecordingSteps& s) { s.Health = 1; },
         [] {
             // Only the picture in the text differs, so the entry is found by its beginning and
             // replaced in place; the order stays that of the plain start.
             TCalls c = PlainStart;
             for (auto& call : c)
                 if (call.starts_with("SetMailIcon"))
                     call = "SetMailIcon AppCode=93;NormalIcoImg=\\Images\\top_mail_xhd1.png";
             return c;
         }()},
        {"a failing step 9 still shows the month picker, then ends",
         [](TRecordingSteps& s) { s.FailAt = "InitPersons"; },
         {"CloseSplash", "ProcessMessages", "SignalRunning", "WritePID", "ChuanHaoProtection",
          "CheckCertTypeSetting", "CollectFeedbackInfos 0", "InitPersons", "ShowSDYFPicker"},
         true},
        {"a failing download still ends the feedback",
         [](TRecordingSteps& s) { s.Due = 1; s.FailAt = "DownLoadFeedback"; },
         {"CloseSplash", "ProcessMessages", "SignalRunning", "WritePID", "ChuanHaoProtection",
          "CheckCertTypeSetting", "CollectFeedbackInfos 0", "InitPersons", "BeginFeedback",
          "DownLoadFeedback", "EndFeedback", "ShowSDYFPicker"},
         true},
        {"a failure before step 9 leaves the picker hidden",
         [](TRecordingSteps& s) { s.FailAt = "WritePID"; },
         {"CloseSplash", "ProcessMessages", "SignalRunning", "WritePID"}, true},
    };
    for (const TStartCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingSteps steps;
        c.Setup(steps);
        TMainViewStart start(steps);
        // A failure is not swallowed: EndFeedback and the month picker still run as clean-up where
        // the case lists them, and then the exception reaches the caller.
        if (c.Fails)
            EXPECT_THROW(start.StartSequence(), std::runtime_error);
        else
            EXPECT_NO_THROW(start.StartSequence());
        // The whole list is compared, so a step that is missing, added or moved fails the case.
        EXPECT_EQ(steps.Calls, c.Expected);
    }
}

TEST(MainViewStartTest, RepeatedStartsCheckTheNewClientAndTheRiskPageOnlyOnce) {
    TRecordingSteps steps;
    steps.FXTS = "1";
    steps.Risks = 3;
    // One start object and one set of steps serve all three starts, so whatever marks something as
    // done carries over from one to the next.
    TMainViewStart start(steps);
    start.StartSequence();
    start.StartSequence();
    // Counts exact texts, so an opened page is counted with its address.
    auto count = [&](const std::string& call) {
        return std::count(steps.Calls.begin(), steps.Calls.end(), call);
    };
    EXPECT_EQ(count("CheckUpgradeYKYJ"), 1);
    EXPECT_EQ(count("OpenInHostBrowser https://fxts.example.org/"), 1);
    // Another company's number opens its own page.
    steps.TaxNumber = "91320200MA2";
    start.StartSequence();
    EXPECT_EQ(count("OpenInHostBrowser https://fxts.example.org/"), 2);
}

TEST(MainViewStartTest, FormShowPostsTheStartMessagesAndBuildsCellsAndNotices) {
    struct TCase {
        const char* Name;
        std::function<void(TRecordingSteps&)> Setup;
        TCalls Expected;
    };
    // The posts 1041, 1042 and 1043 are the messages 0x411, 0x412 and 0x413. They go out after the
    // state and the menus are set, but before the cells and notices are built.
    const TCalls shown = {"CloseSplash", "ShowNoticeIfDue", "SplashStatus 正在加载页面，请稍后",
                          "RefreshDeclareState", "InitMenus", "Post 1041", "Post 1042",
                          "Post 1043", "Hint hidden", "InitFunctionCells", "InitNotices"};
    const TCase cases[] = {
        {"plain", [](TRecordingSteps&) {}, shown},
        {"upgrade steps once",
         [](TRecordingSteps& s) { s.Sys["ShowUpgrade"] = "1"; },
         With(shown, "CloseSplash", {"ShowUpdateStep"})},
        {"upgrade steps already shown",
         [](TRecordingSteps& s) {
             // The setting still asks for the upgrade steps, but the user's mark says they were
             // shown, so the list is the plain one.
             s.Sys["ShowUpgrade"] = "1";
             s.User["StartUpgrade/DUDIUpdateShowed"] = "1";
         },
         shown},
        {"new layout installed shows the hint",
         [](TRecordingSteps& s) { s.NewLayout = true; },
         [&] {
             // The hint step runs either way and differs in its argument, so its entry is replaced
             // and not added.
             TCalls c = shown;
             *std::find(c.begin(), c.end(), "Hint hidden") = "Hint shown";
             return c;
         }()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingSteps steps;
        c.Setup(steps);
        // The temporary lives until the end of the statement, which is long enough as FormShow
        // does all of its work before it returns.
        TMainViewStart(steps).FormShow();
        EXPECT_EQ(steps.Calls, c.Expected);
    }
    // A failing notice still sets the splash text and ends the show.
    TRecordingSteps failing;
    failing.FailAt = "ShowNoticeIfDue";
    EXPECT_THROW(TMainViewStart(failing).FormShow(), std::runtime_error);
    // The splash text follows the failed notice, while RefreshDeclareState and all later steps are
    // missing: the exception ends the show right after that.
    EXPECT_EQ(failing.Calls, (TCalls{"CloseSplash", "ShowNoticeIfDue",
                                     "SplashStatus 正在加载页面，请稍后"}));
}

TEST(MainViewStartTest, MessagesFromOutside) {
    struct TCase {
        int Msg;
        intptr_t LParam;
        bool Handled;
        TCalls Expected;
    };
    // LParam matters for 5451: with 3 it is left alone, with 4 it runs the whole show sequence and
    // then posts 1044, which asks for the counts. An unknown number such as 0x416 returns false
    // and runs no step.
    const TCase cases[] = {
        {0x411, 0, true, {"EnableWindow"}},
        {0x412, 0, true, {"CheckStartMindle", "ShowDUDIGuid", "SendEnableToFrame"}},
        {0x414, 0, true, {"RefreshCounts"}},
        {0x415, 0, true, {"ShowAppNotice"}},
        {0xD01, 0, true, {"ResetServices", "CloseOtherForms"}},
        {5451, 3, false, {}},
        {5451, 4, true,
         {"CloseSplash", "ShowNoticeIfDue", "SplashStatus 正在加载页面，请稍后",
          "RefreshDeclareState", "InitMenus", "Post 1041", "Post 1042", "Post 1043", "Hint hidden",
          "InitFunctionCells", "InitNotices", "Post 1044"}},
        {0x416, 0, false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Msg);
        TRecordingSteps steps;
        TMainViewStart start(steps);
        // The return value tells the caller whether the message was taken, so it is checked along
        // with the steps.
        EXPECT_EQ(start.Message(c.Msg, c.LParam), c.Handled);
        EXPECT_EQ(steps.Calls, c.Expected);
    }
}

TEST(MainViewStartTest, OnlyTheHostEndsTheClientByCopyData) {
    TRecordingSteps steps;
    TMainViewStart start(steps);
    // The text must match as a whole: "64710" differs in its last digit, and "647110" merely
    // begins with "64711". Both come from the host and still do nothing, not even a log line.
    start.CopyData("64710", true);
    start.CopyData("647110", true);
    EXPECT_TRUE(steps.Calls.empty());
    // The right text with false for the host is refused, and the refusal leaves one log line and
    // no exit.
    start.CopyData("64711", false);
    ASSERT_EQ(steps.Calls.size(), 1u);
    EXPECT_TRUE(steps.Calls[0].starts_with("Log "));
    start.CopyData("64711", true);
    EXPECT_EQ(steps.Calls.back(), "RequestExit");
}

TEST(MainViewStartTest, ActivationAndTheCertificateTimer) {
    TRecordingSteps steps;
    TMainViewStart start(steps);
    // The current function code is still empty here, so this activation asks for the counts and
    // switches the hint on without showing the helps.
    start.FormActivate();
    steps.FuncCode = "93";
    start.FormActivate();
    // The calls of both activations are in one list: the first two entries are from the one
    // without a function code, the last three from the one with "93", which adds ShowHelps.
    EXPECT_EQ(steps.Calls, (TCalls{"Post 1044", "UseCustomHint on", "Post 1044", "UseCustomHint on",
                                   "ShowHelps 93100-01-00-00-00"}));

    struct TCase {
        const char* Name;
        std::function<void(TRecordingSteps&)> Setup;
        TCalls Expected;
    };
    // Mode 0, an enabled operator login and a system other than "93" each stop the checks: those
    // cases have a failed identity check and still show nothing. An expired certificate is
    // reported only with UseCA set.
    const TCase cases[] = {
        {"all well", [](TRecordingSteps&) {}, {}},
        {"identity check failed",
         [](TRecordingSteps& s) { s.IdentityPassed = false; },
         {std::string("Message ") + TextNoIdentityCheck}},
        {"expired certificate with UseCA",
         [](TRecordingSteps& s) { s.Expired = true; s.Sys["UseCA"] = "1"; }, {"ShowSHCAOverdue"}},
        {"expired certificate without UseCA", [](TRecordingSteps& s) { s.Expired = true; }, {}},
        {"media declaration",
         [](TRecordingSteps& s) { s.Mode = 0; s.IdentityPassed = false; }, {}},
        {"operator login enabled",
         [](TRecordingSteps& s) { s.OperatorLogin = true; s.IdentityPassed = false; }, {}},
        {"another system",
         [](TRecordingSteps& s) { s.System = "13"; s.IdentityPassed = false; }, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingSteps s;
        c.Setup(s);
        // Calls the timer's handler directly, so no real timer or waiting is involved.
        TMainViewStart(s).tmrSHCATimer();
        EXPECT_EQ(s.Calls, c.Expected);
    }
}

}  // namespace
}  // namespace adminview
