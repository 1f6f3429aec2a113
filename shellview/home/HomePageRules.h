#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <QDate>
#include <QPointer>
#include <QString>

class QWidget;

#include "outside/notice/INoticeManager.h"
#include "viewlib/views/RunningMarks.h"

// The rules of the home page, free of widgets: the month change, the counters of the function
// cells, the pending items and their news worker, and the steps after the first show. The page
// binds the world to the services and the host; tests bind a recording fake.
namespace shellview::home {

class TFlowGridCell;

inline constexpr uint32_t MsgSetMainView = 1041;
inline constexpr uint32_t MsgAfterShow = 1042;
inline constexpr uint32_t MsgCompanySwitched = 1043;
inline constexpr uint32_t MsgRefresh = 1044;
inline constexpr uint32_t MsgPersonsChanged = 3329;
// The frame message under which the host shows the notice number on its notice icon.
inline constexpr int32_t FrameMsgNoticeIcon = 1346;

inline constexpr const char* TextMonthInitFailed = "当前所得月份初始化失败。";
inline constexpr const char* TextMenuInitFailed = "初始化菜单失败！";
inline constexpr const char* TextAskSwitchLayout =
    "当前版面只用于办理2019年及之后的业务，是否需要切换版面？";
inline constexpr const char* TextNoEarlierLayout =
    "当前版面只用于办理2019年及之后的业务，不支持2018年及之前的业务办理";
inline constexpr const char* TextBelowMinimumMonth =
    "您选择的所得月份[%1]小于系统最小可用月份，请重新选择。";
inline constexpr const char* TextHistoryMonth32 =
    "因税局要求，目前可对近一年内的更正数据进行在线申报发送，近3个月每个月可发送3次，其他月份每月可"
    "发送1次。其他历史月份无法完成在线申报发送，请在申报发送前，通过【系统设置-申报管理-"
    "申报模式设置"
    "】功能修改为【介质申报】后，导出申报介质包前往税局大厅申报。";
inline constexpr const char* TextHistoryMonth =
    "因税局要求，历史月份无法完成在线申报发送，请在申报发送前，通过【系统设置-申报管理-申报模式设置"
    "】功能修改为【介质申报】后，导出申报介质包前往税局大厅申报！";
inline constexpr const char* TextNoPending = "暂无待处理事项";
inline constexpr const char* TextDispute = "【争议申诉】";
inline constexpr const char* MonthFormat = "yyyy年MM月";
inline constexpr const char* TokenEventName = "HARVK_TOKEN";
inline constexpr const char* FlagFileName = "MessFalg.ini";

struct IHomeWorld {
    // --- the company and its months
    virtual std::string SDYF() = 0;
    // ISystemBusinessInfo.SwitchSDYF with the shared progress view.
    virtual bool SwitchSDYF(const std::string& month) = 0;
    // "YYYYMMDD" of today.
    virtual std::string Today() = 0;
    virtual std::string KJYWRBM() = 0;
    virtual int SBMS() = 0;
    // The branch-declaration flag is 1 and the department number is empty.
    virtual bool BranchNeedsBMBH() = 0;
    virtual std::string RegionCode() = 0;
    // The system configuration: minimum usable month ("YYYYMM", empty: none) and flags.
    virtual std::string XTZXKYNY() = 0;
    virtual bool ShowSDYFChangeMessage() = 0;
    virtual bool IsShowYHDDYSZ() = 0;
    // The current agent's section of the user configuration.
    virtual std::string UserConfig(const std::string& key, const std::string& def) = 0;
    virtual void WriteUserConfig(const std::string& key, const std::string& value) = 0;

    // --- the client
    virtual std::string SubAppCode() = 0;
    // The withholding client's folder, with a trailing "/".
    virtual std::string ClientPath() = 0;
    // The installation's root, where the host lays each layout's folder.
    virtual std::string InstallRoot() = 0;
    // The client's temporary folder, where the token requester reads the day's token file.
    virtual std::filesystem::path TempFolder() = 0;
    // The process's private temporary folder (0700), for the news worker's flag file.
    virtual std::filesystem::path PrivateTempFolder() = 0;
    // "dkdjinfo.ini" in the user's configuration folder.
    virtual std::filesystem::path DkdjInfoFile() = 0;
    // Stores the page's handle in the host's window registry as the client's main view.
    virtual void SetMainViewHandle(QWidget* page) = 0;
    virtual std::string StartParam(std::string_view name) = 0;
    virtual std::string ConfigFileKey() = 0;

    // --- services and host
    virtual void CheckCertTypeSetting() = 0;
    virtual int SetMenusState() = 0;
    virtual void HideMenu(const std::string& code) = 0;
    virtual void WarmAddressDictionary() = 0;
    virtual void ShowSetBMBH() = 0;
    virtual bool OpenFunction(const std::string& code, std::string& params) = 0;
    virtual void PostFrameMessage(int32_t kind, int64_t value) = 0;
    virtual bool SwitchSubApp(const std::string& code, const std::string& taxNumber) = 0;
    virtual void PlatformNotify() = 0;
    // The certificate manager's CheckToken; on success `token` is its token.
    virtual bool CheckToken(std::string& token) = 0;
    virtual void RefreshFrameInfo() = 0;
    // The person manager's UnInit and Init.
    virtual void ReinitPersons() = 0;
    // False when a page refused to close (it stays open).
    virtual bool CloseAllOtherForms() = 0;
    // Empty when the notice manager cannot be obtained. Called from the news worker too.
    virtual rtl::Ref<notice::INoticeManager> NoticeManager() = 0;
    virtual bool StartProgram(const std::filesystem::path& program,
                              const std::vector<std::string>& args) = 0;
    virtual void SetNamedEvent(const std::string& name) = 0;
    // hostlib's requestExit.
    virtual void RequestExit(int code) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    virtual bool Ask(const std::string& text) = 0;
    virtual void Log(const std::string& text) = 0;
    virtual void LogError(const std::string& text) = 0;

protected:
    ~IHomeWorld() = default;
};

// The pending-items panel.
struct TPendingView {
    struct TLine {
        QString Text;
        QString Date;
    };
    int Count = 0;
    // At most five.
    std::vector<TLine> Lines;
    bool HasMore() const { return Count > 0; }
};

// What the picker shows after a month was chosen.
struct TMonthOutcome {
    QDate Picker;
    bool HideRQ = false;
    // The month was switched: the page posts MsgRefresh to itself.
    bool Switched = false;
};

class THomePageRules {
public:
    explicit THomePageRules(IHomeWorld& world) : FWorld(world) {}
    ~THomePageRules();

    // --- months
    // The first day of SDYF; invalid when SDYF is empty (after telling the user).
    QDate FirstShowMonth();
    // The picker was closed on `picked`: the whole switch with its questions.
    TMonthOutcome MonthChosen(const QDate& picked);
    // The month before today's, as its first day.
    QDate PriorMonthOfToday();

    // --- the steps of the first show that need no widgets, in order: certificate type, menus,
    // address dictionary. The page then builds its cells and loads the pending items.
    void FirstShowServices();
    // Message 1042 after the page's own steps: run event, department dialog, install notice,
    // process id, forced security.
    void AfterShow();
    void WritePID();
    void ShowSBFNotice();
    void CheckForcedSecurity();
    // True when the client was started to hand out a token and has asked the host to end.
    bool HandOverToken();
    // The hand-over value: the token DES-encrypted as the configuration files are, in Base64;
    // empty when it cannot be encrypted.
    std::string TokenHandOverValue(const std::string& token);
    std::filesystem::path TokenFile();

    // --- counters: walks the refresh list from its end, drops what no longer refreshes, asks
    // each counter line for its text and shows the description of the person cell exactly when
    // all its counters are zero. True when a cell's visible lines changed (it was repainted).
    static bool RefreshCounters(std::vector<QPointer<TFlowGridCell>>& cells);

    // --- pending items
    std::filesystem::path FlagFile();
    // Deletes the flag file, enables polling and runs the news worker; while one runs it only
    // marks that the worker fetches once more before it writes the flag.
    void StartNewsThread();
    bool Polling() const { return FPolling; }
    // One poll: true when the news arrived (the flag was read, the file deleted, polling off).
    bool PollFlag();
    // The notice number to the host's icon, the notice function, then the list reloaded.
    TPendingView OnNewsArrived();
    // The empty panel; with `load` the notices of kind "ZYSS" from the notice manager.
    TPendingView GetMessages(bool load);
    TPendingView OpenMessage(int index);
    TPendingView ShowAllMessages();
    // Waits for the news worker (the page's end; tests).
    void JoinNewsWorker();

    // The parameter text of OpenMessage for one notice.
    static std::string NoticeParams(notice::INotice& n);

private:
    void RunNewsWorker(notice::INoticeManager* notices, std::filesystem::path flag);
    std::string Code(const char* groups) { return FWorld.SubAppCode() + groups; }

    IHomeWorld& FWorld;
    rtl::Ref<notice::INoticeList> FNotices;
    bool FPolling = false;
    std::mutex FNewsLock;
    bool FNewsRunning = false;
    bool FNewsRerun = false;
    std::thread FNewsThread;
    // Kept while the worker runs; replaced only when none does.
    rtl::Ref<notice::INoticeManager> FNewsManager;
};

}  // namespace shellview::home
