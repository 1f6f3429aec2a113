/*
 * Lets tests run the home page and its rules without a host. A test sets the answer fields, lets
 * the page act and then reads the recording lists. Most plain getters leave no trace, and function
 * openings, program starts, messages, questions, logs, frame messages and exit codes go to lists
 * of their own, so the order between two lists is not known. Paths lie under a temporary folder
 * that lives as long as the object.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "outside/notice/NoticeManager.h"
#include "shellview/home/HomePageRules.h"
#include "winapi/TempDir.h"

// A home-page world whose answers are public fields and which records what the page asked for,
// in order, in Calls.
namespace shellview::home {

class TFakeHomeWorld : public IHomeWorld {
public:
    // Of the folders handed out below, only Root and its "client" folder are created here; code
    // that writes to the others has to create them.
    TFakeHomeWorld() : Root(winapi::NewTempFolder("home")) {
        std::filesystem::create_directories(Root / "client");
        Notices = rtl::MakeRef<notice::TNoticeManager>();
    }
    // The error_code overload keeps a failed deletion from throwing out of the destructor; the
    // folder may then stay behind.
    ~TFakeHomeWorld() {
        std::error_code ec;
        std::filesystem::remove_all(Root, ec);
    }

    std::string SDYF() override { return Sdyf; }
    // The call is recorded even when it is refused. "201904" becomes the new SDYF only if
    // SwitchResult is true; otherwise "201903" stays.
    bool SwitchSDYF(const std::string& month) override {
        Calls.push_back("SwitchSDYF " + month);
        if (SwitchResult) Sdyf = month;
        return SwitchResult;
    }
    std::string Today() override { return TodayText; }
    std::string KJYWRBM() override { return TaxNumber; }
    int SBMS() override { return Sbms; }
    bool BranchNeedsBMBH() override { return NeedsBMBH; }
    std::string RegionCode() override { return Region; }
    std::string XTZXKYNY() override { return MinimumMonth; }
    bool ShowSDYFChangeMessage() override { return ChangeMessageFlag; }
    bool IsShowYHDDYSZ() override { return ShowYHDDYSZ; }
    // def is returned only for a missing key; a stored empty string comes back as it is.
    std::string UserConfig(const std::string& key, const std::string& def) override {
        auto it = Config.find(key);
        return it == Config.end() ? def : it->second;
    }
    void WriteUserConfig(const std::string& key, const std::string& value) override {
        Config[key] = value;
    }
    std::string SubAppCode() override { return "M9"; }
    // Ends in a slash, unlike InstallRoot, so a file name can be appended directly.
    std::string ClientPath() override { return (Root / "client").string() + "/"; }
    std::string InstallRoot() override { return Root.string(); }
    std::filesystem::path TempFolder() override { return Root / "client" / "Temp"; }
    std::filesystem::path PrivateTempFolder() override { return Root / "private"; }
    std::filesystem::path DkdjInfoFile() override { return Root / "config" / "dkdjinfo.ini"; }
    void SetMainViewHandle(QWidget*) override { Calls.push_back("SetMainViewHandle"); }
    std::string StartParam(std::string_view name) override {
        auto it = StartParams.find(std::string(name));
        return it == StartParams.end() ? std::string() : it->second;
    }
    std::string ConfigFileKey() override { return "QzrwKT47PLAMUX"; }
    void CheckCertTypeSetting() override { Calls.push_back("CheckCertTypeSetting"); }
    int SetMenusState() override {
        Calls.push_back("SetMenusState");
        return MenusResult;
    }
    void HideMenu(const std::string& code) override { Calls.push_back("HideMenu " + code); }
    void WarmAddressDictionary() override { Calls.push_back("WarmAddressDictionary"); }
    void ShowSetBMBH() override { Calls.push_back("ShowSetBMBH"); }
    // params goes in and out: it is recorded as received, and a refusal then overwrites it with
    // the ExecuteMsg text. On success it is left untouched.
    bool OpenFunction(const std::string& code, std::string& params) override {
        Opened.push_back(code + "|" + params);
        if (!OpenResult) params = "ExecuteMsg=该功能暂未提供。";
        return OpenResult;
    }
    void PostFrameMessage(int32_t kind, int64_t value) override {
        FrameMessages.emplace_back(kind, value);
    }
    bool SwitchSubApp(const std::string& code, const std::string& taxNumber) override {
        Calls.push_back("SwitchSubApp " + code + " " + taxNumber);
        return true;
    }
    void PlatformNotify() override { Calls.push_back("PlatformNotify"); }
    // token is filled even when TokenResult is false.
    bool CheckToken(std::string& token) override {
        Calls.push_back("CheckToken");
        token = Token;
        return TokenResult;
    }
    void RefreshFrameInfo() override { Calls.push_back("RefreshFrameInfo"); }
    void ReinitPersons() override { Calls.push_back("ReinitPersons"); }
    bool CloseAllOtherForms() override {
        Calls.push_back("CloseAllOtherForms");
        return CloseResult;
    }
    // HasNotices = false plays a host without a notice manager. Otherwise the page gets the same
    // object as Notices, so later SetNotices calls reach it.
    rtl::Ref<notice::INoticeManager> NoticeManager() override {
        return HasNotices ? rtl::Ref<notice::INoticeManager>(Notices.Get()) : nullptr;
    }
    bool StartProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& args) override {
        std::string line = program.string();
        // Arguments are joined by single spaces, so one that contains a space looks like two.
        for (const std::string& a : args) line += " " + a;
        Started.push_back(line);
        return true;
    }
    void SetNamedEvent(const std::string& name) override { Calls.push_back("SetEvent " + name); }
    // Only records the code; the process and the calling code run on.
    void RequestExit(int code) override { ExitCodes.push_back(code); }
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    bool Ask(const std::string& text) override {
        Questions.push_back(text);
        return AnswerYes;
    }
    void Log(const std::string& text) override { Logs.push_back(text); }
    void LogError(const std::string& text) override { Logs.push_back(text); }

    // Fills the notice table with n disputes.
    void SetNotices(int n) {
        static const char* titles[] = {
            "张伟2019年3月工资薪金所得申诉", "李娜劳务报酬所得争议", "王芳稿酬所得申诉",
            "刘洋特许权使用费所得争议",      "陈静工资薪金所得申诉", "杨帆劳务报酬所得申诉",
            "赵磊工资薪金所得争议"};
        std::vector<notice::TNoticeRow> rows;
        // Row 0 gets id 1000 and 2019-04-01, row 9 gets id 1009 and 2019-04-10. Titles repeat from
        // the eighth row on, and the dates are real calendar days for n up to 30.
        for (int i = 0; i < n; ++i)
            rows.push_back({1000 + i, titles[i % 7],
                            "2019-04-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1),
                            "ywlx=GZXJ", "ZYSS"});
        Notices->SetNotices(rows);
    }

    std::filesystem::path Root;
    // The default month is the one before the default TodayText: 201903 against 20190415.
    std::string Sdyf = "201903";
    bool SwitchResult = true;
    bool CloseResult = true;
    std::string TodayText = "20190415";
    std::string TaxNumber = "91310115MA1H7XQ25K";
    int Sbms = 0;
    bool NeedsBMBH = false;
    std::string Region = "31011500";
    std::string MinimumMonth;
    bool ChangeMessageFlag = false;
    bool ShowYHDDYSZ = false;
    std::map<std::string, std::string> Config;
    std::map<std::string, std::string> StartParams;
    int MenusResult = 0;
    bool OpenResult = true;
    bool AnswerYes = false;
    std::string Token = "eyJhbGciOiJIUzI1NiJ9.token";
    bool TokenResult = true;
    bool HasNotices = true;
    rtl::Ref<notice::TNoticeManager> Notices;

    std::vector<std::string> Calls, Opened, Started, Messages, Questions, Logs;
    std::vector<std::pair<int32_t, int64_t>> FrameMessages;
    std::vector<int> ExitCodes;
};

}  // namespace shellview::home
