/*
 * Decides what the home page does when a month is chosen, after the window is first shown and when
 * new notices arrive, and reaches the services and the host through FWorld. For notices,
 * StartNewsThread runs a worker that fetches them and writes a flag file; PollFlag notices and
 * deletes that file, and OnNewsArrived then reloads the list into FNotices, which OpenMessage
 * later reads by index. FNewsLock guards FNewsRunning and FNewsRerun, which the caller and the
 * worker share. FPolling has no lock, so starting and polling belong on one thread.
 */
#include "shellview/home/HomePageRules.h"

#include <unistd.h>

#include <QByteArray>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "rtl/IniFile.h"
#include "framework/cipher/f_VornDESCryptFile.h"
#include "rtl/Thread.h"
#include "viewlib/cells/CellPictures.h"
#include "viewlib/cells/f_MainViewCell.h"
#include "viewlib/cells/f_MainViewData.h"
#include "viewlib/views/RunningMarks.h"
#include "viewlib/views/f_ChannelRules.h"
#include "hostlib/ParamString.h"
#include "shellview/startup/Wrenox.h"

namespace shellview::home {

namespace fs = std::filesystem;

namespace {

QString Q(const char* text) { return QString::fromUtf8(text); }

// The first day of a month given by its first six digits ("YYYYMM", "YYYY-MM" ...); invalid
// when there are not six.
QDate MonthDate(std::string_view text) {
    // Separators are dropped and digits after the sixth are ignored: "2026-11" and "20261114" both
    // give 1 November 2026. A month such as 13 gives an invalid QDate, so callers test isValid().
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    if (digits.size() < 6) return {};
    return QDate(std::stoi(digits.substr(0, 4)), std::stoi(digits.substr(4, 2)), 1);
}

std::string MonthText(const QDate& d) { return d.toString(QStringLiteral("yyyyMM")).toStdString(); }

// Sets the folder to 0700 even if it already existed. Errors go into ec and do not throw, so the
// caller carries on to its file write either way.
void MakePrivateFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
}

}  // namespace

// The worker uses this object's lock and flags, and destroying a std::thread that is still
// joinable ends the process, so the join has to come first.
THomePageRules::~THomePageRules() { JoinNewsWorker(); }

// --- months

QDate THomePageRules::FirstShowMonth() {
    const QDate d = MonthDate(FWorld.SDYF());
    if (!d.isValid()) FWorld.ShowMessage(TextMonthInitFailed);
    return d;
}

QDate THomePageRules::PriorMonthOfToday() {
    const QDate today = MonthDate(FWorld.Today());
    // Crosses the year correctly: "20260114" becomes 1 January 2026 and then 1 December 2025.
    return today.isValid() ? today.addMonths(-1) : QDate();
}

// Runs the refusals in order and switches only when none applies. Each refusal returns the current
// month alone, which puts the picker back and leaves HideRQ and Switched false.
TMonthOutcome THomePageRules::MonthChosen(const QDate& picked) {
    const std::string sdyf = FWorld.SDYF();
    const QDate current = MonthDate(sdyf);
    const std::string month = MonthText(picked);
    // Compared as "YYYYMM" text, so the day within the picked month does not matter.
    if (month == sdyf) return {picked};
    if (picked < QDate(2019, 1, 1)) {
        // The earlier layout is installed where the host lays it, as the frame's switch finds it.
        if (viewlib::SubAppFolderExists(FWorld.InstallRoot(), "ZEDUR")) {
            if (FWorld.Ask(TextAskSwitchLayout)) FWorld.SwitchSubApp("93", FWorld.KJYWRBM());
        } else {
            FWorld.ShowMessage(TextNoEarlierLayout);
        }
        // The picker goes back to the current month whichever answer was given, because this
        // layout never shows a month before January 2019.
        return {current};
    }
    const QDate minimum = MonthDate(FWorld.XTZXKYNY());
    // An empty setting gives an invalid date and so no limit. The minimum month itself is allowed:
    // with "202001", January 2020 passes and December 2019 is refused.
    if (minimum.isValid() && picked < minimum) {
        FWorld.ShowMessage(
            Q(TextBelowMinimumMonth).arg(picked.toString(Q(MonthFormat))).toStdString());
        return {current};
    }
    // This only informs; the switch goes on afterwards. On 14 December 2026 the prior month is 1
    // November, so November and December pass without a message and October brings one.
    if (FWorld.ShowSDYFChangeMessage() && picked < PriorMonthOfToday() && FWorld.SBMS() == 1)
        FWorld.ShowMessage(FWorld.RegionCode().substr(0, 2) == "32" ? TextHistoryMonth32
                                                                    : TextHistoryMonth);
    // The open pages were made for the month they show: they close before it changes, and a
    // page that keeps itself open (an edit not given up) keeps the month.
    if (!FWorld.CloseAllOtherForms()) return {current};
    // The other pages have closed by now, even if the switch fails; in that case the picker
    // returns to the current month and HideRQ is set.
    if (FWorld.SwitchSDYF(month)) return {picked, false, true};
    return {current, true};
}

// --- first show and message 1042

void THomePageRules::FirstShowServices() {
    FWorld.CheckCertTypeSetting();
    // A failure is only logged, so the menu entry and the address dictionary are still dealt with.
    if (FWorld.SetMenusState() != 0) FWorld.Log(TextMenuInitFailed);
    if (!FWorld.IsShowYHDDYSZ()) FWorld.HideMenu(Code("300-07-03-00-00"));
    FWorld.WarmAddressDictionary();
}

void THomePageRules::AfterShow() {
    FWorld.SetNamedEvent(RunEventName);
    if (FWorld.BranchNeedsBMBH()) FWorld.ShowSetBMBH();
    ShowSBFNotice();
    WritePID();
    CheckForcedSecurity();
}

// Exceptions end here as a log entry, so AfterShow still reaches CheckForcedSecurity.
void THomePageRules::WritePID() {
    try {
        WriteRunningPID(FWorld.DkdjInfoFile(), "");
    } catch (const std::exception& e) {
        FWorld.LogError(std::string("[Tfrm_UlvHomePage.WritePID]") + e.what());
    }
}

void THomePageRules::ShowSBFNotice() {
    try {
        if (FWorld.UserConfig("IsShowSBFNotice", "") == "1") return;
        // One argument: the notice program reads it whole; no shell sees it.
        FWorld.StartProgram(InstallNoticeProgram(FWorld.ClientPath()),
                            {"Areacode=" + AreaCode4(FWorld.RegionCode()) +
                             ";Action=notice;nsrsbh=" + FWorld.KJYWRBM()});
        // Written after the start, so an exception above leaves the mark unset and the notice is
        // tried again at the next first show. The mark lies in the current agent's section, so it
        // is kept per company.
        FWorld.WriteUserConfig("IsShowSBFNotice", "1");
    } catch (const std::exception& e) {
        FWorld.LogError(std::string("[Tfrm_UlvHomePage.ShowSBFNotice]") + e.what());
    }
}

void THomePageRules::CheckForcedSecurity() {
    // The default "0" leaves the check off unless the agent's configuration turns it on.
    if (FWorld.UserConfig("qzaqyz", "0") != "1") return;
    if (FWorld.StartParam("ticket") == admincore::CompanySwitchTicket) return;
    FWorld.PlatformNotify();
    std::string token;
    FWorld.CheckToken(token);
}

fs::path THomePageRules::TokenFile() {
    // The name changes daily: on 14 December 2026 it is TOKEN_20261214.ini.
    return FWorld.TempFolder() / ("TOKEN_" + FWorld.Today().substr(0, 8) + ".ini");
}

std::string THomePageRules::TokenHandOverValue(const std::string& token) {
    try {
        const std::string cipher = DESCipherBytes(token, FWorld.ConfigFileKey(), true);
        if (cipher.empty()) return {};
        // The cipher is raw bytes that may hold line breaks or zeros; Base64 keeps the value on
        // one line of the ini text.
        return QByteArray::fromStdString(cipher).toBase64().toStdString();
    } catch (const std::exception& e) {
        FWorld.LogError(std::string("[Tfrm_UlvHomePage.HandOverToken]") + e.what());
        return {};
    }
}

bool THomePageRules::HandOverToken() {
    if (FWorld.StartParam("funcId") != "22") return false;
    std::string token;
    if (FWorld.CheckToken(token)) {
        MakePrivateFolder(FWorld.TempFolder());
        // The token never lies in clear: only its encrypted form, in a 0600 file.
        WriteStringToFile(TokenFile().string(),
                          "[TOKEN]\nVALUE=" + TokenHandOverValue(token) + "\n");
    }
    // Set after the file is written, so whoever waits for the event finds the file complete. It is
    // also set when the token check failed and no file was written, and the exit request follows
    // in both cases.
    FWorld.SetNamedEvent(TokenEventName);
    FWorld.RequestExit(-1);
    return true;
}

// --- counters

bool THomePageRules::RefreshCounters(std::vector<QPointer<TFlowGridCell>>& cells) {
    return RefreshCellCounters(cells);
}

// --- pending items

fs::path THomePageRules::FlagFile() { return FWorld.PrivateTempFolder() / FlagFileName; }

void THomePageRules::StartNewsThread() {
    const fs::path flag = FlagFile();
    std::error_code ec;
    // A flag left by an earlier run would otherwise count as news at the first poll.
    fs::remove(flag, ec);
    FPolling = true;
    MakePrivateFolder(flag.parent_path());
    std::lock_guard<std::mutex> lock(FNewsLock);
    if (FNewsRunning) {
        // The running worker fetches once more and only then writes the flag.
        FNewsRerun = true;
        return;
    }
    // A finished worker stays joinable, and assigning over a joinable std::thread ends the
    // process. Joining under the lock cannot deadlock: FNewsRunning is false only once the worker
    // has left its last locked section.
    if (FNewsThread.joinable()) FNewsThread.join();
    FNewsManager = FWorld.NoticeManager();
    FNewsRunning = true;
    // The worker gets a raw pointer, which FNewsManager keeps alive. Without a manager the worker
    // skips the fetch but still writes the flag, so polling ends.
    FNewsThread = rtl::StartThread(&THomePageRules::RunNewsWorker, this, FNewsManager.Get(), flag);
}

void THomePageRules::RunNewsWorker(notice::INoticeManager* notices, fs::path flag) {
    for (;;) {
        try {
            if (notices) notices->FetchNotices(nullptr);
        } catch (...) {
            // The outside manager's failure leaves the panel as it is.
        }
        // Taken only after the fetch, so StartNewsThread never waits for the notice service. The
        // rerun test and the clearing of FNewsRunning share one lock: a request made during a
        // fetch sets FNewsRerun and gets another round, and a later one finds FNewsRunning false
        // and starts a new thread.
        std::lock_guard<std::mutex> lock(FNewsLock);
        if (FNewsRerun) {
            FNewsRerun = false;
            continue;
        }
        // An exception leaving a thread function ends the process. If the write fails,
        // FNewsRunning is still cleared, and polling stays on without a flag to find.
        try {
            WriteStringToFile(flag.string(), "[info]\nfalg=1\n");
        } catch (...) {
        }
        FNewsRunning = false;
        return;
    }
}

// Also waits for a requested second fetch. Call it without holding FNewsLock, which the worker
// needs in order to finish. A second call does nothing.
void THomePageRules::JoinNewsWorker() {
    if (FNewsThread.joinable()) FNewsThread.join();
}

bool THomePageRules::PollFlag() {
    if (!FPolling) return false;
    const fs::path flag = FlagFile();
    std::error_code ec;
    if (!fs::is_regular_file(flag, ec)) return false;
    // A file whose value cannot be read yet gives the default "0" and is left for the next poll.
    // The key must be spelled as RunNewsWorker writes it.
    if (rtl::TIniFile(flag).ReadString("info", "falg", "0") != "1") return false;
    fs::remove(flag, ec);
    FPolling = false;
    return true;
}

TPendingView THomePageRules::OnNewsArrived() {
    if (rtl::Ref<notice::INoticeManager> m = FWorld.NoticeManager())
        FWorld.PostFrameMessage(FrameMsgNoticeIcon, m->GetNoticeNumber());
    std::string params;
    FWorld.OpenFunction(Code("300-12-01-01-00"), params);
    return GetMessages(true);
}

TPendingView THomePageRules::GetMessages(bool load) {
    TPendingView view;
    if (!load) return view;
    rtl::Ref<notice::INoticeManager> m = FWorld.NoticeManager();
    if (!m) return view;
    rtl::Ref<notice::INoticeCondition> condition = m->NewQueryCondition();
    // Kept as a member because OpenMessage looks up its index in the list loaded last.
    FNotices = m->NewNoticeList();
    if (!condition || !FNotices) return view;
    condition->SetValues("0", 1, "1", "ZYSS");
    if (m->Query(condition.Get(), FNotices.Get()) != 0)
        FWorld.LogError("[Tfrm_UlvHomePage.GetMessages]加载申诉争议失败");
    // The full number, not the number of lines: eight notices give Count 8 and at most five lines.
    view.Count = FNotices->GetCount();
    for (int i = 0; i < std::min(view.Count, 5); ++i) {
        rtl::Ref<notice::INotice> n = FNotices->GetItem(i);
        if (!n) continue;
        view.Lines.push_back({Q(TextDispute) + QString::fromStdString(n->GetBT()),
                              QString::fromStdString(n->GetSJ())});
    }
    return view;
}

std::string THomePageRules::NoticeParams(notice::INotice& n) {
    std::string params = SetParamValue("", "bt", n.GetBT());
    params = SetParamValue(params, "sj", n.GetSJ());
    params = SetParamValue(params, "ywkzzd", n.GetYWKZZD());
    params = SetParamValue(params, "id", std::to_string(n.GetID()));
    return params + ";";
}

TPendingView THomePageRules::OpenMessage(int index) {
    rtl::Ref<notice::INotice> n = FNotices ? FNotices->GetItem(index) : nullptr;
    if (n) {
        // The text goes in with the notice's values and is read again after the call, when it may
        // carry the host's message in ExecuteMsg.
        std::string params = NoticeParams(*n);
        if (!FWorld.OpenFunction(Code("300-12-01-04-00"), params))
            FWorld.Log("[Tfrm_UlvHomePage.OpenMessage]" + GetParamValue(params, "ExecuteMsg"));
    }
    // Reloaded even when the index had no notice or the function did not open, so the panel and
    // the icon number follow the manager's present state.
    TPendingView view = GetMessages(true);
    if (rtl::Ref<notice::INoticeManager> m = FWorld.NoticeManager())
        FWorld.PostFrameMessage(FrameMsgNoticeIcon, m->GetNoticeNumber());
    return view;
}

TPendingView THomePageRules::ShowAllMessages() {
    std::string params = SetParamValue("", "xxlx", "ZYSS") + ";";
    if (!FWorld.OpenFunction(Code("300-12-01-02-00"), params))
        FWorld.Log("[Tfrm_UlvHomePage.ShowAllMessages]" + GetParamValue(params, "ExecuteMsg"));
    return GetMessages(true);
}

}  // namespace shellview::home
