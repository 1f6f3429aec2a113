/*
 * Builds a throwaway store in a temporary folder and answers the window's questions from it, from
 * public fields and from maps. A test first adds rows or sets fields, then runs the code under
 * test, and finally reads the vectors in which the calls were recorded. The service objects are
 * all built over the same store, except the hot spot recorder, so rows written with Exec or
 * Declare are the data they work on. Fields are read at the time of the call, so answers can be
 * changed between two steps of a test.
 */
#pragma once

// The main window's world over the earlier layout's stand-in on a fixture database: one company
// logged in, the system month and today injected; configuration in maps; what goes to the host
// and the user is recorded, with queued answers.
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "adminview/mainview/MainViewWorld.h"
#include "dbgate/IDBCommand.h"
#include "framework/f_DefaultProgressView.h"
#include "hostlib/ParamString.h"
#include "outside/zedur/ZedurDeclares.h"
#include "outside/zedur/ZedurMainData.h"
#include "outside/zedur/ZedurServices.h"
#include "rtl/Exceptions.h"
#include "svclib/BaseFuncs.h"
#include "winapi/TempDir.h"

namespace adminview::testworld {

namespace fs = std::filesystem;

// A progress view that only keeps its caption and whether it is shown.
class TRecordingProgress : public framework::TDefaultProgressView {
public:
    void SetCaption(std::string_view caption) override { Caption = caption; }
    std::string GetCaption() override { return Caption; }
    void Show() override { Visible = true; }
    void Hide() override { Visible = false; }
    bool GetVisible() override { return Visible; }
    std::string Caption;
    bool Visible = false;
};

// The feedback service of the stand-in, whose result a test may turn into a file.
class TFileFeedback : public rtl::TInterfacedObject<zedur::IDeclareFeedback> {
public:
    explicit TFileFeedback(rtl::Ref<zedur::IDeclareFeedback> inner) : FInner(std::move(inner)) {}
    std::string ClassName() const override { return "TFileFeedback"; }
    // Counted before the inner service is called, so a fetch that fails is counted too.
    int32_t Fetch(zedur::IDeclareInfos& results, zedur::IDeclareInfos& list,
                  svclib::IProgressView* progress) override {
        ++Fetches;
        return FInner->Fetch(results, list, progress);
    }
    // File decides both this answer and LastResultIsFile, so the two cannot disagree. While it is
    // empty the inner service's text is returned and reported as text; once a test puts a path in
    // it, that path is returned and reported as a file.
    std::string LastResult() override { return File.empty() ? FInner->LastResult() : File; }
    bool LastResultIsFile() override { return !File.empty(); }
    std::string File;
    int Fetches = 0;

private:
    rtl::Ref<zedur::IDeclareFeedback> FInner;
};

// Passes the declarations straight through and puts a wrapper only around the feedback service.
// The wrapper is made once, so its File and Fetches carry over from one Feedback call to the next.
class TFakeDeclareData : public rtl::TInterfacedObject<zedur::IDatabaseAccessService> {
public:
    explicit TFakeDeclareData(zedur::TZedurStore& store)
        : FInner(rtl::MakeRef<zedur::TDatabaseAccessService>(store)),
          Feedback_(rtl::MakeRef<TFileFeedback>(FInner->Feedback())) {}
    std::string ClassName() const override { return "TFakeDeclareData"; }
    rtl::Ref<zedur::IDeclareInfos> AllDeclares() override { return FInner->AllDeclares(); }
    rtl::Ref<zedur::IDeclareFeedback> Feedback() override {
        return rtl::Query<zedur::IDeclareFeedback>(Feedback_.Get());
    }
    // Reaches the concrete feedback object beneath the wrapper, for tests that need more than the
    // interface offers. The reference is good only as long as this object lives.
    zedur::TDeclareFeedback& Inner() { return FInner->FeedbackObject(); }

private:
    // Has to stay above Feedback_: members are initialised in the order of their declaration, and
    // the wrapper is made from FInner->Feedback().
    rtl::Ref<zedur::TDatabaseAccessService> FInner;

public:
    rtl::Ref<TFileFeedback> Feedback_;
};

class TFakeMainViewWorld : public IMainViewWorld {
public:
    // The order matters: the store needs its folder, the company needs the upgraded tables, and
    // the services need the store they are built over.
    TFakeMainViewWorld() {
        Root = winapi::NewTempFolder("adminmain");
        Store = std::make_unique<zedur::TZedurStore>(Root / "AppModules" / "ZEDUR");
        // The clock reads SystemMonthText on each call, so a test moves the system month just by
        // assigning the field. It holds this world's address, so the world must not be copied or
        // moved.
        Store->SetClock([this] { return SystemMonthText; });
        std::string error;
        if (!Store->Upgrade(error)) throw std::runtime_error(error);
        Company = Store->EnterCompany("91310115MA1H7XQ25K", "上海明远信息科技有限公司", error);
        // The row exists only after EnterCompany, and the id it returned selects it.
        Exec("UPDATE KJYWRXX SET ZGSWJGDM = '13102290000' WHERE KJYWRID = " +
             std::to_string(Company));
        Info = rtl::MakeRef<zedur::TSBInfo>(*Store);
        Data = rtl::MakeRef<TFakeDeclareData>(*Store);
        Dict = rtl::MakeRef<zedur::TZedurCodeDict>(*Store);
        DKDJ = rtl::MakeRef<zedur::TDKDJManager>(*Store);
        Reports = rtl::MakeRef<zedur::TReportManageService>(*Store);
        HotSpotRecorder = rtl::MakeRef<zedur::TRDCJManager>();
        MainData = rtl::MakeRef<zedur::TZedurMainData>(*Store);
        Progress = rtl::MakeRef<TRecordingProgress>();
    }
    // The store is released before its folder is deleted, since files still open could keep the
    // folder from being removed. The error code form of remove_all is used so that a failed
    // cleanup does not throw out of a destructor.
    ~TFakeMainViewWorld() {
        Store.reset();
        std::error_code ec;
        fs::remove_all(Root, ec);
    }

    // A failed statement throws with the database's error followed by the SQL, so a test stops at
    // the faulty setup step instead of going on with half its data.
    void Exec(const std::string& sql) {
        auto command = Store->DB()->NewCommand();
        if (!command->ExecuteSQL(sql)) throw std::runtime_error(command->GetLastError() + sql);
    }
    // A declaration of the company (or of `company`) with `details` detail rows.
    void Declare(const std::string& sdyf, const std::string& kind, int mark, int state, int pay = 0,
                 const std::string& tax = "0.00", int awaits = 0, int details = 1,
                 int64_t company = 0, const std::string& wysbh = {}) {
        // A company of 0 means the one logged in; any other id files the declaration under that
        // company.
        const std::string id = std::to_string(company ? company : Company);
        // The arguments land in the columns as mark in SBBZ, state in CLZT, pay in JKZT, tax in
        // YBTSE and awaits in DDFK. Without a wysbh one is composed from month and kind, such as
        // "W201809SB0603", so two declarations of the same month and kind need their own if they
        // are to be told apart.
        Exec("INSERT INTO SBZB (KJYWRID, SDYF, BBLB, WYSBH, SBBZ, CLZT, JKZT, YBTSE, DDFK) "
             "VALUES (" + id + ", '" + sdyf + "', '" + kind + "', '" +
             (wysbh.empty() ? "W" + sdyf + kind : wysbh) + "', " + std::to_string(mark) + ", " +
             std::to_string(state) + ", " + std::to_string(pay) + ", '" + tax + "', " +
             std::to_string(awaits) + ")");
        // Each detail row attaches to the highest SBID, which is the declaration just inserted as
        // long as ids grow. With details at 0 the loop does not run and the declaration stays
        // without rows, a case the business code treats differently.
        for (int i = 0; i < details; ++i)
            Exec("INSERT INTO SBCB (SBID, SDXM) SELECT max(SBID), '0101' FROM SBZB");
    }
    void SetCompanySetting(const std::string& name, const std::string& value) {
        Exec("INSERT OR REPLACE INTO USERPZB (KJYWRID, PZX, PZZ) VALUES (" +
             std::to_string(Company) + ", '" + name + "', '" + value + "')");
    }
    void SetCurrentSDYF(const std::string& month) {
        std::string error;
        Store->SetCurrentSDYF(month, error);
    }

    // Like most accessors here, this hands out the object built in the constructor under its
    // interface, so what a test sets on the concrete field is what the window meets.
    rtl::Ref<zedur::ISBInfo> SBInfo() override { return rtl::Query<zedur::ISBInfo>(Info.Get()); }
    rtl::Ref<zedur::IDatabaseAccessService> DeclareData() override {
        return rtl::Query<zedur::IDatabaseAccessService>(Data.Get());
    }
    rtl::Ref<zedur::IZedurCodeDict> CodeDict() override {
        return rtl::Query<zedur::IZedurCodeDict>(Dict.Get());
    }
    // FailManager plays a manager that cannot be created. It is checked on every call, so a test
    // can let the window start normally and fail it later.
    rtl::Ref<zedur::IDKDJManager> Manager() override {
        if (FailManager) throw rtl::Exception("创建打扣代缴系统管理接口失败！");
        return rtl::Query<zedur::IDKDJManager>(DKDJ.Get());
    }
    rtl::Ref<zedur::IReportManageService> ReportManage() override {
        return rtl::Query<zedur::IReportManageService>(Reports.Get());
    }
    rtl::Ref<zedur::IRDCJManager> HotSpot() override {
        return rtl::Query<zedur::IRDCJManager>(HotSpotRecorder.Get());
    }
    rtl::Ref<dbgate::IDBMechanism> MainConnection() override { return MainData->MainConnection(); }
    // AgentId replaces only the id, and only when a record was found: with 7 set, the caller gets
    // the stored agent's other data under id 7. At 0 the record is left as it is.
    bool Agent(zedur::TZedurAgent& agent) override {
        const bool found = MainData->CurrentAgent(agent);
        if (found && AgentId) agent.Id = AgentId;
        return found;
    }
    // Makes a new object on each call, so nothing is remembered between calls; the returned
    // reference keeps it alive.
    rtl::Ref<svclib::IBaseFuncs> BaseFuncs() override {
        return rtl::Query<svclib::IBaseFuncs>(rtl::MakeRef<svclib::TBaseFuncs>().Get());
    }
    std::string SysConfig(std::string_view key) override {
        auto it = Sys.find(std::string(key));
        return it == Sys.end() ? std::string() : it->second;
    }
    // Section and key are joined with a slash, so "Main" and "Hint" are looked up as "Main/Hint".
    // WriteUserConfig composes the same key, which makes a written value readable at once, and a
    // test can preset one through User.
    std::string UserConfig(std::string_view section, std::string_view key,
                           std::string_view defaultValue) override {
        auto it = User.find(std::string(section) + "/" + std::string(key));
        return it == User.end() ? std::string(defaultValue) : it->second;
    }
    bool WriteUserConfig(std::string_view section, std::string_view key,
                         std::string_view value) override {
        User[std::string(section) + "/" + std::string(key)] = std::string(value);
        return true;
    }
    bool NewLayoutInstalled() override { return NewLayout; }
    std::string RegionCode() override { return Region; }
    std::string SubAppCode() override { return "93"; }
    // The call is noted before it is answered, so refused ones appear in Opened too, as the code
    // and the Handle parameter joined by a bar. Refusal is the default and puts its reason into
    // params as ExecuteMsg, where the caller can read it.
    bool OpenFunction(std::string_view code, std::string& params) override {
        Opened.push_back(std::string(code) + "|" + shellview::GetParamValue(params, "Handle"));
        if (OpenAnswer) return true;
        params = shellview::SetParamValue(params, "ExecuteMsg", "该功能暂未提供。");
        return false;
    }
    bool SwitchSubApp(std::string_view code) override {
        Switched.emplace_back(code);
        return true;
    }
    void AfterNumberMixUp(std::string_view wysbh) override { MixUps.emplace_back(wysbh); }
    int64_t AppHandle() override { return 4242; }
    // Every call is appended instead of keeping the last state, so a test can check the sequence
    // of switches and notice a superfluous one.
    void SetMenu101_02_01_15Visible(bool visible) override { Menu.push_back(visible); }
    void SetMenu101_02_05_02Visible(bool visible) override { Menu0502.push_back(visible); }
    int SetMenusState() override { return MenusStateAnswer; }
    void RefreshReportFillMode() override { ++FillModeRefreshes; }
    QDate Today() override { return TodayDate; }
    void ShowMessage(std::string_view text) override { Messages.emplace_back(text); }
    bool Ask(std::string_view text) override {
        Questions.emplace_back(text);
        return AskAnswer;
    }
    // The three texts are stored as one line in the order title, buttons, content, which is not
    // the order of the parameters.
    int ShowResultWindow(std::string_view fileOrText, std::string_view buttons,
                         std::string_view title) override {
        Results.push_back(std::string(title) + "|" + std::string(buttons) + "|" +
                          std::string(fileOrText));
        return ResultAnswer;
    }
    // The hook runs before the declaration is created, so it sees the page as it is while the
    // dialog is still open. A positive answer then adds a KindWithholding declaration for the
    // month, so the window finds a new record when it reloads; a negative one leaves the data
    // alone.
    bool ShowAddWSBDialog(std::string_view sdyf) override {
        AddDialogs.emplace_back(sdyf);
        if (OnAddDialog) OnAddDialog();
        if (AddAnswer) {
            std::string error;
            Info->CreateDeclare(sdyf, zedur::KindWithholding, 0);
        }
        return AddAnswer;
    }
    void UseCustomHint(bool enable) override { Hints.push_back(enable); }
    rtl::Ref<svclib::IProgressView> ProgressView() override {
        return rtl::Query<svclib::IProgressView>(Progress.Get());
    }
    // Only notes the path; the file stays on disk for the test to look at.
    void DeleteFile(const std::string& path) override { Deleted.push_back(path); }
    // The default stands in only for a key that is absent. A key set to an empty text returns that
    // empty text, which SysConfig cannot tell from a missing one.
    std::string SysConfigOr(std::string_view key, std::string_view defaultValue) override {
        auto it = Sys.find(std::string(key));
        return it == Sys.end() ? std::string(defaultValue) : it->second;
    }
    bool RunsStart() override { return Runs; }
    // The same folder the store was created in, with a closing slash so that file names can be
    // appended directly.
    std::string LayoutFolder() override { return (Root / "AppModules" / "ZEDUR").string() + "/"; }
    bool ShowGuidePage(const std::string& file) override {
        GuidePages.push_back(file);
        return false;
    }
    // Always fails with a fixed text after noting the folder and file, so tests follow the path on
    // which no guide can be run.
    bool RunGuide(const std::string& folder, const std::string& file, std::string& error) override {
        Guides.push_back(folder + "|" + file);
        error = "no navigation";
        return false;
    }
    void Enter(std::string_view) override {}
    void Leave(std::string_view) override {}
    void Log(std::string_view text) override { Logs.emplace_back(text); }

    // Looks for the text anywhere in a line, so a test can name the telling part and need not
    // repeat the full wording.
    bool Logged(const std::string& part) const {
        for (const auto& line : Logs)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    fs::path Root;
    // Independent of TodayDate: moving a test to another month takes a change to both.
    std::string SystemMonthText = "201810";
    std::unique_ptr<zedur::TZedurStore> Store;
    int64_t Company = 0;
    rtl::Ref<zedur::TSBInfo> Info;
    rtl::Ref<TFakeDeclareData> Data;
    rtl::Ref<zedur::TZedurCodeDict> Dict;
    rtl::Ref<zedur::TDKDJManager> DKDJ;
    rtl::Ref<zedur::TReportManageService> Reports;
    rtl::Ref<zedur::TRDCJManager> HotSpotRecorder;
    rtl::Ref<zedur::TZedurMainData> MainData;
    rtl::Ref<TRecordingProgress> Progress;

    std::map<std::string, std::string> Sys, User;
    std::string Region = "11";
    // Only NewLayout and AddAnswer start out positive; questions to the user and requests to open
    // functions are refused unless a test says otherwise.
    bool NewLayout = true, AskAnswer = false, AddAnswer = true, OpenAnswer = false,
         FailManager = false;
    // The id the agent record gives, when set: the record of another agent.
    int64_t AgentId = 0;
    int ResultAnswer = 2;
    // Three days before a deadline of 15 October 2018, so by default a declaration is neither
    // close to its deadline nor overdue.
    QDate TodayDate = QDate(2018, 10, 12);

    std::vector<std::string> Opened, Switched, MixUps, Messages, Questions, Results, AddDialogs,
        Deleted, Logs;
    std::vector<std::string> GuidePages, Guides;
    bool Runs = false;
    std::vector<bool> Menu, Menu0502, Hints;
    int MenusStateAnswer = 0, FillModeRefreshes = 0;
    // Called while the add dialog would be open, to look at the page behind it.
    std::function<void()> OnAddDialog;
};

}  // namespace adminview::testworld
