// The earlier layout's start-up and frame actions over a recording world: what each path shows,
// logs and answers, and in which order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "adminview/startup/AdminStartup.h"
#include "hostlib/ParamString.h"
#include "winapi/TempDir.h"

namespace adminview {
namespace {

// Stands in for the program around TAdminStartup: each override answers from a public field or a
// fixed value, and calls with an outside effect mostly leave a text in Calls, so one vector
// comparison checks both what happened and in which order. Plain queries such as FileExists,
// LoginCheck or DUDIPath leave no entry. The defaults describe a start that succeeds, so a test
// changes just the field it is about.
class TRecordingWorld : public IAdminWorld {
public:
    // What the world holds; tests change it before a call.
    bool Getter = false;
    bool ConfigExists = true;
    // Zero lets the start go on; the failure table uses 2 for a configuration whose digest does
    // not match.
    int DecryptResult = 0;
    bool SvclibLoads = true;
    bool ConfigTextLoads = true;
    // Either this flag or SelfStart is enough to make the start load the company module and log
    // in; with both false that step is left out.
    bool LogInByMorvel = true;
    bool SelfStart = false;
    bool SelfInit = true;
    // Answer to every ReadUserConfig call, whatever key is asked for. "0" lets the upgrade notice
    // appear, "1" holds it back.
    std::string NSGLHasShowed = "0";
    bool CompanyModuleExists = true;
    bool IpcExists = false;
    TModuleLoad CompanyLoad = TModuleLoad::Loaded;
    std::string CompanyReply = "ExecuteType=1;ExecuteRet=True;";
    int32_t LoginCheckResult = 0;
    std::string DJZCLX;
    std::string Version = "V2.1.0";
    std::vector<std::string> Products;
    std::string SysConfigUrl;
    std::string DateFormat = "yyyy/M/d";
    std::string SystemCode = "93";
    bool ManualExists = true;
    std::string SaveTarget = "/home/u/手册.docx";
    std::string Root = "/opt/ulv/";
    // Simulated milliseconds. TickCount moves it by 5 on each reading and ExecuteDBUpgrade by 40,
    // which makes the recorded timings exact numbers instead of measured ones.
    int64_t Clock = 1000;

    std::vector<std::string> Calls;  // every outside call in order
    std::vector<std::string> Shown;  // message boxes, "info:" or "ui:"
    std::vector<std::string> Logs;
    std::map<std::string, std::string> CommonConfig;
    std::string SharedValue;
    std::vector<std::string> StartedArgs;
    std::string StartedProgram;
    // Stays 0 until EndProcess is called, so 0 after a check means the client was allowed to go
    // on.
    int EndCode = 0;

    void Note(std::string call) { Calls.push_back(std::move(call)); }

    bool HasFactoryGetter() override { return Getter; }
    std::string SubAppFolder() override { return Root + "AppModules/ZEDUR/"; }
    // The bytes are filled in even when the answer is false, so a caller has to go by the result
    // and not by whether it received text.
    bool ReadWholeFile(const std::string& path, std::string& bytes) override {
        Note("read:" + path);
        bytes = "packaged";
        return ConfigExists;
    }
    // Ignores its input and hands out a readable configuration even for a failing result; the
    // start must stop because of the code returned, not because the text is empty.
    int DecryptConfig(std::string_view, std::string& plain) override {
        plain = "[ZEDUR]\nPlugin1=libzedur.so\n";
        return DecryptResult;
    }
    bool Loadsvclib(const std::string& file) override {
        Note("loadsvclib:" + file);
        return SvclibLoads;
    }
    // A successful load turns HasFactoryGetter true, which is the state a second InitServiceLib
    // meets. A refused load leaves it false, and the text shown then comes from FactoryLastError.
    bool LoadConfigText(const std::string& folder, const std::string&) override {
        Note("config:" + folder);
        if (ConfigTextLoads) Getter = true;
        return ConfigTextLoads;
    }
    std::string FactoryLastError() override { return "服务配置目录无效"; }
    void SelectProfile(std::string_view name) override { Note("profile:" + std::string(name)); }
    bool IsLogInByMorvel() override { return LogInByMorvel; }
    bool SFNSGLRJ() override { return SelfStart; }
    bool SelfInitFunc() override { return SelfInit; }
    std::string DUDIPath() override { return Root; }
    std::string HelpPath() override { return Root + "AppModules/ZEDUR/Help/"; }
    std::string ReadUserConfig(std::string_view, std::string_view, std::string_view) override {
        return NSGLHasShowed;
    }
    void ShowUpgradeNotice(const std::string& file) override { Note("notice:" + file); }
    void RecordTiming(std::string_view step, int64_t ms) override {
        Note("timing:" + std::string(step) + "=" + std::to_string(ms));
    }
    // The extra 40 ms lie between the two clock readings around the upgrade: 40 plus the 5 of the
    // closing reading gives the expected "ExecuteDBUpgrade=45".
    void ExecuteDBUpgrade() override {
        Note("upgrade");
        Clock += 40;
    }
    void RunRepair(std::string_view name) override { Note("repair:" + std::string(name)); }
    void AfterStart(bool value) override { Note(value ? "afterstart:1" : "afterstart:0"); }
    // Throws after noting the call, so every full start in these tests also proves that an
    // exception from the idle step neither leaves InitSubApp nor keeps the last timing from being
    // recorded.
    void AfterStartIdle() override {
        Note("afterstartidle");
        throw std::runtime_error("ignored");
    }
    void RegisterOnlineAccountCallback() override { Note("callback"); }
    int32_t LoginCheck() override { return LoginCheckResult; }
    std::string ManagerErrorMsg() override { return "尚未登录企业，请重新登录。"; }
    int64_t CurrentCompanyId() override { return 7; }
    std::string CompanyDJZCLX() override { return DJZCLX; }
    void SetSharedValue(std::string_view name, const std::string& value) override {
        SharedValue = std::string(name) + "=" + value;
    }
    void ResetMainDatabase() override { Note("resetdb"); }
    void UnloadManager() override { Note("unload"); }
    // The 5 is an arbitrary answer different from 0, which shows that ShowOnlineHelps hands this
    // result back unchanged.
    int32_t LearningCentre(const std::string& params) override {
        Note("learning:" + params);
        return 5;
    }
    void OpenHelp(std::string_view key) override { Note("help:" + std::string(key)); }
    // Matches on the end of the path, so the three known files are found in whatever folder the
    // caller builds. Any other path counts as missing.
    bool FileExists(const std::string& path) override {
        if (path.ends_with(CompanyModuleName)) return CompanyModuleExists;
        if (path.ends_with(IpcLibraryName)) return IpcExists;
        if (path.ends_with(ManualName)) return ManualExists;
        return false;
    }
    void StartIpc(const std::string& path) override { Note("ipc:" + path); }
    void StopIpc() override { Note("stopipc"); }
    // Fills in the system error for every outcome, including Loaded. The two load failures must
    // carry "cannot open" into their log line, while a successful start must not log it.
    TModuleLoad LoadCompanyModule(const std::string& path, std::string& systemError) override {
        Note("company:" + path);
        systemError = "cannot open";
        return CompanyLoad;
    }
    std::string CallCompanyModule(const std::string& params) override {
        Note("login:" + params);
        return CompanyReply;
    }
    std::string InstallRoot() override { return Root; }
    std::string AppFolder() override { return Root; }
    std::string PlatformVersion() override { return Version; }
    std::string CurrentSystemCode() override { return SystemCode; }
    bool IsRunOnHvk() override { return false; }
    std::vector<std::string> ProductCodes() override { return Products; }
    std::string FrameAppCode() override { return "KT"; }
    std::string CommonUserConfigFile(std::string_view code) override {
        return Root + "Config/" + std::string(code) + ".ini";
    }
    // Flattens the three parts into one map key, for example "02/Params/cpbm"; a later write to
    // the same key replaces the earlier value.
    void SetCommonUserConfig(std::string_view code, std::string_view section, std::string_view key,
                             std::string_view value) override {
        CommonConfig[std::string(code) + "/" + std::string(section) + "/" + std::string(key)] =
            value;
    }
    bool ChannelMessage(uint32_t msg, const std::string& params) override {
        Note("channel:" + std::to_string(msg) + ":" + params);
        return true;
    }
    bool SwitchSubApp(std::string_view code) override {
        Note("switch:" + std::string(code));
        return true;
    }
    bool ShowMainWindow(intptr_t, const std::string&) override {
        Note("mainwindow");
        return true;
    }
    std::string ReadPluginSysConfig(std::string_view, std::string_view) override {
        return SysConfigUrl;
    }
    bool OpenUrl(const std::string& url) override {
        Note("open:" + url);
        return true;
    }
    // Kept apart from Calls, so a test of an installation looks at StartedProgram and StartedArgs,
    // and an empty StartedProgram means nothing was started. A second start would overwrite the
    // first.
    bool StartProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& args) override {
        StartedProgram = program.string();
        StartedArgs = args;
        return true;
    }
    // Notes the four dialog arguments joined by "|" and answers with SaveTarget; an empty
    // SaveTarget plays the user cancelling the dialog.
    std::string SaveFileName(std::string_view title, std::string_view name, std::string_view ext,
                             std::string_view filter) override {
        Note("save:" + std::string(title) + "|" + std::string(name) + "|" + std::string(ext) +
             "|" + std::string(filter));
        return SaveTarget;
    }
    bool CopyNewFile(const std::string& from, const std::string& to) override {
        Note("copy:" + from + ">" + to);
        return true;
    }
    std::string ShortDateFormat() override { return DateFormat; }
    // Returns to its caller, unlike a real end of the process, so code following the call still
    // runs in a test.
    void EndProcess(int code) override { EndCode = code; }
    // Adds before answering: the first reading is 1005, the next 1010. Two readings with nothing
    // between them are therefore 5 apart, as in "InitServiceLib=5".
    int64_t TickCount() override { return Clock += 5; }
    // The prefixes here and in ShowMessage keep the two kinds of box distinguishable in the one
    // Shown list.
    void InfoMsgBox(std::string_view text) override { Shown.push_back("info:" + std::string(text)); }
    void ShowMessage(std::string_view text) override { Shown.push_back("ui:" + std::string(text)); }
    void SplashStatus(std::string_view text) override { Note("splash:" + std::string(text)); }
    void CloseSplash() override { Note("closesplash"); }
    void Enter(std::string_view) override {}
    void Leave(std::string_view) override {}
    void Log(std::string_view text) override { Logs.push_back(std::string(text)); }
    // Log adds no prefix, so an expected line without "E:" or "D:" also fixes the level at which
    // it was written.
    void LogError(std::string_view text) override { Logs.push_back("E:" + std::string(text)); }
    void DebugOutput(std::string_view text) override { Logs.push_back("D:" + std::string(text)); }
};

// googletest builds a new fixture for each test, so no recording carries over from one to the
// next. World has to stay declared before Startup, because members are initialised in that order
// and Startup is constructed from World.
class AdminStartupTest : public ::testing::Test {
protected:
    TRecordingWorld World;
    TAdminStartup Startup{World};
};

TEST_F(AdminStartupTest, AStartRunsItsStepsInOrderAndRecordsTheirTimes) {
    // The IPC library is absent by default; with it present the "ipc:" step takes its place in the
    // expected order.
    World.IpcExists = true;
    ASSERT_TRUE(Startup.InitSubApp());
    const std::string folder = World.SubAppFolder();
    // Compared as a whole, so an added, dropped or moved step fails the test. AmendKJYWRID stands
    // before the company module's login and the other eight repairs after it, as the repair lists
    // in StartupRepairs.h require.
    const std::vector<std::string> expected = {
        "closesplash",
        "read:" + folder + "ServiceConfig.app",
        "loadsvclib:" + folder + "libsvclib.so",
        "config:" + folder,
        "profile:ZEDUR",
        "notice:" + folder + "Startup/UpgradePlate/UpdatePlateConfig_DUDI.xml",
        "timing:InitServiceLib=5",
        "splash:正在进行数据库升级，请耐心等待",
        "upgrade",
        "timing:ExecuteDBUpgrade=45",
        "closesplash",
        "ipc:" + folder + "libFerrat.so",
        "repair:AmendKJYWRID",
        "company:" + World.Root + "AppModules/ZEDUR/libCastorel.so",
        "login:ExecuteType=1;",
        "repair:ModifyCryptType_JS",
        "repair:ModifyCryptType_HLJ",
        "repair:SetNsrItemsBaiMingDan",
        "repair:RepairDeclareInfos",
        "repair:DeleteSXUpdateTools",
        "repair:TransferSBMMtoDB",
        "repair:ModifyDBBackupConfig",
        "repair:ClearNsrjcxxInUserConfig",
        "afterstart:1",
        "afterstartidle",
        "timing:InitSubAppExtra=5",
    };
    EXPECT_EQ(World.Calls, expected);
    EXPECT_EQ(World.Logs, (std::vector<std::string>{"*************Start InitSubApp*************",
                                                    "*************Middle InitSubApp*************",
                                                    "*************End InitSubApp*************"}));
    EXPECT_TRUE(World.Shown.empty());
}

// A false SelfInitFunc does not cut the start short: the final timing is still recorded, and just
// the answer changes.
TEST_F(AdminStartupTest, TheResultIsTheSelfInitFlagAndTheNoticeShowsOnce) {
    World.SelfInit = false;
    World.NSGLHasShowed = "1";
    EXPECT_FALSE(Startup.InitSubApp());
    for (const auto& call : World.Calls) EXPECT_FALSE(call.starts_with("notice:")) << call;
    EXPECT_EQ(World.Calls.back(), "timing:InitSubAppExtra=5");
}

TEST_F(AdminStartupTest, WithoutTheSelfStartModeTheHostLogsIn) {
    World.LogInByMorvel = false;
    World.SelfStart = false;
    EXPECT_TRUE(Startup.InitSubApp());
    for (const auto& call : World.Calls) EXPECT_FALSE(call.starts_with("company:")) << call;
    World.Calls.clear();
    // The first start left the getter set; clearing it makes the second one on the same Startup go
    // through the service library again. LogInByMorvel is still false here, so SelfStart alone
    // brings about the login.
    World.Getter = false;
    World.SelfStart = true;
    EXPECT_TRUE(Startup.InitSubApp());
    EXPECT_NE(std::find(World.Calls.begin(), World.Calls.end(), "login:ExecuteType=1;"),
              World.Calls.end());
}

// Each failure of the start: what the user sees, what the log says, and the start answers False.
TEST_F(AdminStartupTest, FailuresOfTheStartShowTheirTextAndAnswerFalse) {
    // Arrange is a plain function pointer, so the lambdas in the table must not capture anything;
    // all they may change is the world passed to them.
    struct Case {
        const char* Name;
        void (*Arrange)(TRecordingWorld&);
        std::string Shown;   // empty: no box at all
        std::string Logged;  // a log line that must be there; empty for none
    };
    // Rows follow the order of the start. The first four fail while the service library is set up
    // and use the "info:" box; the next three fail at the company module and use the "ui:" box
    // plus a log line. A refused login is silent here.
    const Case cases[] = {
        {"configuration missing", [](TRecordingWorld& w) { w.ConfigExists = false; },
         std::string("info:") + TextConfigMissing, ""},
        {"digest mismatch", [](TRecordingWorld& w) { w.DecryptResult = 2; },
         std::string("info:") + TextConfigBroken, ""},
        {"service library missing", [](TRecordingWorld& w) { w.SvclibLoads = false; },
         std::string("info:") + TextSvclibFailed, ""},
        {"configuration refused", [](TRecordingWorld& w) { w.ConfigTextLoads = false; },
         "info:服务配置目录无效", ""},
        {"company module missing", [](TRecordingWorld& w) { w.CompanyModuleExists = false; },
         std::string("ui:") + TextCompanyModuleMissing,
         std::string("LoadLoginView 企业管理动态库丢失，提示：") + TextCompanyModuleMissing},
        {"company module does not load",
         [](TRecordingWorld& w) { w.CompanyLoad = TModuleLoad::LoadFailed; },
         std::string("ui:") + TextCompanyModuleLoadFailed,
         std::string("LoadLoginView 加载Castorel.dll失败，详情：cannot open，提示：") +
             TextCompanyModuleLoadFailed},
        {"company module without its export",
         [](TRecordingWorld& w) { w.CompanyLoad = TModuleLoad::ExportMissing; },
         std::string("ui:") + TextCompanyModuleBroken,
         std::string("LoadLoginView 加载Castorel.dll失败，详情：cannot open，提示：") +
             TextCompanyModuleBroken},
        {"login refused",
         [](TRecordingWorld& w) { w.CompanyReply = "ExecuteType=1;ExecuteRet=False;"; }, "", ""},
    };
    for (const Case& c : cases) {
        // A new world for each row, since a start changes the getter, the clock and the
        // recordings, and a leftover would hide or fake the next failure.
        TRecordingWorld world;
        c.Arrange(world);
        TAdminStartup startup(world);
        EXPECT_FALSE(startup.InitSubApp()) << c.Name;
        EXPECT_EQ(world.Shown,
                  c.Shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Shown})
            << c.Name;
        if (!c.Logged.empty())
            EXPECT_NE(std::find(world.Logs.begin(), world.Logs.end(), c.Logged), world.Logs.end())
                << c.Name;
        // Nothing after a failed login: the start stops there.
        EXPECT_EQ(std::find(world.Calls.begin(), world.Calls.end(), "repair:ModifyCryptType_JS"),
                  world.Calls.end())
            << c.Name;
    }
}

// Empty Calls means that not even the splash screen is closed or the configuration read again once
// the service library is up.
TEST_F(AdminStartupTest, ASecondServiceStartAnswersTrueAtOnce) {
    ASSERT_TRUE(Startup.InitServiceLib());
    World.Calls.clear();
    EXPECT_TRUE(Startup.InitServiceLib());
    EXPECT_TRUE(World.Calls.empty());
}

TEST_F(AdminStartupTest, ABackslashInTheShortDateFormatEndsTheClient) {
    World.DateFormat = "yyyy\\MM\\dd";
    Startup.CheckIsDefaultDateFormat();
    EXPECT_EQ(World.EndCode, -1);
    EXPECT_EQ(World.Shown, std::vector<std::string>{std::string("ui:") + TextDateFormat});
    EXPECT_EQ(World.Logs.back(), "系统暂不支持当前电脑自定义日期格式: yyyy\\MM\\dd");

    // The same format under system code "97" is accepted: EndCode keeps its initial 0.
    TRecordingWorld other;
    other.DateFormat = "yyyy\\MM\\dd";
    other.SystemCode = "97";
    TAdminStartup(other).CheckIsDefaultDateFormat();
    EXPECT_EQ(other.EndCode, 0);
}

// The online account callback is registered before the login check, so it appears even when the
// window is refused. A nonzero LoginCheck blocks the window, and the text shown is the manager's
// own.
TEST_F(AdminStartupTest, TheMainWindowNeedsALoggedInCompany) {
    EXPECT_TRUE(Startup.ShowFrmView(3, "a=1;"));
    EXPECT_EQ(World.Calls, (std::vector<std::string>{"callback", "mainwindow"}));
    World.Calls.clear();
    World.LoginCheckResult = 1;
    EXPECT_FALSE(Startup.ShowFrmView(3, ""));
    EXPECT_EQ(World.Calls, std::vector<std::string>{"callback"});
    EXPECT_EQ(World.Shown, std::vector<std::string>{"ui:尚未登录企业，请重新登录。"});
}

TEST_F(AdminStartupTest, ChannelQueriesAnswerAndKeepTheOtherPairs) {
    // "42" is the beginning of the visible "421" yet answers "0", so a shortened code does not
    // count; an empty one is hidden as well.
    const struct {
        const char* DJZCLX;
        const char* Visible;
    } cases[] = {{"421", "1"}, {"523", "1"}, {"42", "0"}, {"2", "0"}, {"", "0"}, {"110", "0"}};
    for (const auto& c : cases) {
        World.DJZCLX = c.DJZCLX;
        std::string params = "AppCode=93;";
        Startup.ShowSCJY_CL(params);
        EXPECT_EQ(shellview::GetParamValue(params, "ChannelCanVisible"), c.Visible) << c.DJZCLX;
        EXPECT_EQ(shellview::GetParamValue(params, "AppCode"), "93");
    }

    // This query looks at the real disk and not through FileExists, which would answer false for
    // the folder, hence a temporary root. Root gets a trailing "/" because the world builds its
    // paths by plain concatenation.
    const std::filesystem::path root = winapi::NewTempFolder("adminroot");
    winapi::TRemoveGuard guard(root);
    World.Root = root.string() + "/";
    std::filesystem::create_directories(root / "AppModules");
    std::string params;
    // A plain file of the right name must not count as the folder. The unnamed stream closes at
    // the end of this statement, before the file is removed below.
    std::ofstream(root / "AppModules" / "UlvKHD") << "a file";
    Startup.CanSwitchVersionVisible(params);
    EXPECT_EQ(shellview::GetParamValue(params, "ChannelCanVisible"), "0");
    std::filesystem::remove(root / "AppModules" / "UlvKHD");
    std::filesystem::create_directories(root / "AppModules" / "UlvKHD");
    // Reuses params, which already holds "ChannelCanVisible=0", so this also checks that the
    // answer replaces the earlier pair.
    Startup.CanSwitchVersionVisible(params);
    EXPECT_EQ(shellview::GetParamValue(params, "ChannelCanVisible"), "1");
}

TEST_F(AdminStartupTest, TheLeftPictureOpensOnlyAWebAddress) {
    // Surrounding blanks are cut off before the address is opened, and the scheme is matched
    // without regard to case while the address keeps its spelling. Blank text, a program path and
    // a "file:" address open nothing and answer false.
    const struct {
        const char* Url;
        bool Result;
        const char* Opened;  // empty: nothing opened
    } cases[] = {{"   ", false, ""},
                 {"", false, ""},
                 {" https://www.example.cn/a ", true, "open:https://www.example.cn/a"},
                 {"HTTP://x.cn", true, "open:HTTP://x.cn"},
                 {"/usr/bin/xterm", false, ""},
                 {"file:///etc/passwd", false, ""}};
    for (const auto& c : cases) {
        TRecordingWorld world;
        world.SysConfigUrl = c.Url;
        EXPECT_EQ(TAdminStartup(world).LeftBottomImageClick(), c.Result) << c.Url;
        EXPECT_EQ(world.Calls, std::string(c.Opened).empty()
                                   ? std::vector<std::string>{}
                                   : std::vector<std::string>{c.Opened})
            << c.Url;
    }
}

TEST_F(AdminStartupTest, TheChannelClickInstallsAMissingProductFirst) {
    const std::string params =
        "AppCode=SCJY;MenuCaption=生产经营;childViewID=9;switchmode=2;downloadProductCode=P1;"
        "downloadUrl=https://d.example.cn/p1.zip;LocalFile=p1.zip;";
    // A lower-case "v" and a third number are accepted as platform version 3. With Products empty,
    // P1 counts as not installed, so the installer has to start.
    World.Version = "v3.0.2";
    EXPECT_TRUE(Startup.DudiInitSCJY(params));
    EXPECT_EQ(World.StartedProgram, World.Root + "AppModules/OnlineInstall/RavelinTool/Ravelin.exe");
    // The installer receives its parameters through a file: the argument names the "02"
    // configuration, the same one the values checked below were written to.
    EXPECT_EQ(World.StartedArgs,
              std::vector<std::string>{"NewProParamFile=" + World.Root + "Config/02.ini"});
    EXPECT_EQ(World.CommonConfig["02/Params/cpbm"], "P1");
    EXPECT_EQ(World.CommonConfig["02/Params/IsRunOnHvk"], "0");
    // The bare file name from the parameters is stored as a full path inside the installer's
    // folder.
    EXPECT_EQ(World.CommonConfig["02/Params/LocalFile"],
              World.Root + "AppModules/OnlineInstall/RavelinTool/p1.zip");
    EXPECT_EQ(World.CommonConfig["02/Params/FrameCode"], "KT");
    // The message goes out after the installer was started. It carries on the caption, view and
    // switch mode, adds isshowview, emView and MenuSelect, and leaves out the three download
    // parameters.
    EXPECT_EQ(World.Calls.back(),
              "channel:1360:AppCode=SCJY;isshowview=1;MenuCaption=生产经营;childViewID=9;"
              "emView=1;switchmode=2;MenuSelect=1");

    // Installed already, another platform version, or a local file with a folder: no install.
    const struct {
        // Each row breaks one condition for installing and keeps the others. Joined to the
        // installer's folder, "../x.sh" would name a file outside it. The click still answers true
        // in every row.
        const char* Version;
        std::vector<std::string> Products;
        const char* LocalFile;
    } skipped[] = {{"V3.0", {"P1"}, "p1.zip"}, {"V2.9", {}, "p1.zip"}, {"V3.0", {}, "../x.sh"},
                   {"V3.0", {}, "a/b.zip"}};
    for (const auto& s : skipped) {
        TRecordingWorld world;
        world.Version = s.Version;
        world.Products = s.Products;
        EXPECT_TRUE(TAdminStartup(world).DudiInitSCJY(
            shellview::SetParamValue(params, "LocalFile", s.LocalFile)));
        EXPECT_TRUE(world.StartedProgram.empty()) << s.Version << s.LocalFile;
    }
}

TEST_F(AdminStartupTest, OnlineHelpGoesToTheLearningCentreWhenAskedByType) {
    // The learning centre gets the whole parameter string, whereas ordinary help gets just the
    // value of "code" and the answer is 0.
    EXPECT_EQ(Startup.ShowOnlineHelps("Type=2;"), 5);
    EXPECT_EQ(Startup.ShowOnlineHelps("code=1;"), 0);
    EXPECT_EQ(World.Calls, (std::vector<std::string>{"learning:Type=2;", "help:1"}));
}

TEST_F(AdminStartupTest, TheManualIsSavedAsACopyOrReportedMissing) {
    Startup.OperationClick();
    const std::string manual = World.HelpPath() + ManualName;
    EXPECT_EQ(World.Calls, (std::vector<std::string>{
                               "save:保存|Tavrel用户手册.docx|.docx|(*.docx)|*.docx",
                               "copy:" + manual + ">" + World.SaveTarget}));
    World.Calls.clear();
    // Cancelled dialog: the single call left is the save dialog itself, with no copy after it.
    World.SaveTarget.clear();
    Startup.OperationClick();
    EXPECT_EQ(World.Calls.size(), 1u);
    World.ManualExists = false;
    Startup.OperationClick();
    // Comparing the whole list also shows that the saved copy and the cancelled dialog before it
    // brought up no message.
    EXPECT_EQ(World.Shown, std::vector<std::string>{std::string("ui:") + TextManualMissing + manual});
}

// The company number is stored under PreKjywrID, and the IPC is stopped before the database is
// reset and the manager unloaded. SetSharedValue leaves no entry in Calls, so its place in that
// order is not checked here.
TEST_F(AdminStartupTest, UnloadingRemembersTheCompanyAndSwitchingGoesBack) {
    EXPECT_TRUE(Startup.FreeDLLProc());
    EXPECT_EQ(World.SharedValue, "PreKjywrID=7");
    EXPECT_EQ(World.Calls, (std::vector<std::string>{"stopipc", "resetdb", "unload"}));
    World.Calls.clear();
    Startup.SwitchVersion();
    EXPECT_EQ(World.Calls, std::vector<std::string>{"switch:M9"});
}

}  // namespace
}  // namespace adminview
