/*
 * Checks the client's start-up steps, the reply ExtraInit leaves for the host and the decision
 * whether to start the version switch tool. TFakeWorld answers from fields and lists the steps in
 * Calls, so the tests can compare which steps ran and in what order. InitSubApp runs the early
 * steps and stops at the first failure; ExtraInit handles login and views and answers with
 * key=value pairs in the caller's buffer. In a self-start InitSubApp gets its own answer from
 * ExtraInit. The version switch tests read real files below a temporary folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostlib/ParamString.h"
#include "shellview/startup/Startup.h"

namespace shellview {
namespace {

// Records every call in order; each answer is a field the case sets.
struct TFakeWorld : IStartupWorld {
    // With these defaults a start succeeds and no version switch is pending; a case changes just
    // the answer it is about.
    bool ServiceLib = true, Config = true, Upgrade = true, Login = true, Switch = false;
    std::string LoginMessage = "没有企业";
    // Either of the first two flags makes the start a self-start; with both set, a failed login is
    // still answered as True.
    bool Morvel = false, Nsglrj = false, ThrowInLogin = false;
    std::string SystemCode = "M9";
    std::vector<std::string> Calls, Boxes, Messages, Logs, Errors;
    std::string ConfigPath;

    // The comma operator records the call first and then yields the answer, so a failing step is
    // listed too.
    bool InitServiceLib() override { return Call("InitServiceLib"), ServiceLib; }
    std::string ModuleFolder() override { return "/inst/AppModules/UlvKHD/"; }
    bool LoadServiceConfig(const std::string& path) override {
        ConfigPath = path;
        return Call("LoadServiceConfig"), Config;
    }
    std::string FactoryLastError() override { return "配置文件无法读取"; }
    void SelectProfile(std::string_view name) override { Call("SelectProfile " + std::string(name)); }
    // The message is filled on failure only, so a text shown after a successful upgrade could not
    // come from here.
    bool ExecuteDBUpgrade(std::string& message) override {
        Call("ExecuteDBUpgrade");
        if (!Upgrade) message = "升级数据库失败";
        return Upgrade;
    }
    void PlatformNotify() override { Call("PlatformNotify"); }
    // Plain queries such as this one and the two login flags are left out of Calls, so the exact
    // lists in the tests don't depend on how often they are asked.
    std::string CurrentSystemCode() override { return SystemCode; }
    void RestartAuxiliary() override { Call("RestartAuxiliary"); }
    void StopAuxiliary() override { Call("StopAuxiliary"); }
    void RunDataTransfer() override { Call("RunDataTransfer"); }
    bool IsLogInByMorvel() override { return Morvel; }
    bool SFNSGLRJ() override { return Nsglrj; }
    void CreateViews() override { Call("CreateViews"); }
    // The call is recorded before the throw, and the message is set only when the login fails; an
    // empty LoginMessage plays a login the user closed.
    bool SystemLogin(std::string& message) override {
        Call("SystemLogin");
        if (ThrowInLogin) throw std::runtime_error("boom");
        if (!Login) message = LoginMessage;
        return Login;
    }
    bool CheckVersionSwitch() override { return Call("CheckVersionSwitch"), Switch; }
    void PostToMainView(uint32_t msg) override { Call("Post " + std::to_string(msg)); }
    void InfoMsgBox(std::string_view text) override { Boxes.emplace_back(text); }
    void ShowMessage(std::string_view text) override { Messages.emplace_back(text); }
    void SplashStatus(std::string_view text) override { Call("Splash " + std::string(text)); }
    void CloseSplash() override { Call("CloseSplash"); }
    void Enter(std::string_view) override {}
    void Leave(std::string_view) override {}
    void Log(std::string_view text) override { Logs.emplace_back(text); }
    void LogError(std::string_view text) override { Errors.emplace_back(text); }

    void Call(std::string name) { Calls.push_back(std::move(name)); }
    // Compares the whole entry, so a step recorded with a parameter is found only by its full
    // text, such as "Post 1044".
    bool Called(std::string_view name) const {
        for (const auto& c : Calls)
            if (c == name) return true;
        return false;
    }
};

// --- InitSubApp's failures: each stops start-up with its message and False.
struct TFailCase {
    const char* Name;
    // A plain function pointer is enough because the table's lambdas capture nothing.
    void (*Arrange)(TFakeWorld&);
    const char* Box;      // hostlib message box, or ""
    const char* Message;  // UI service message, or ""
    // The failing step itself. As the last entry in Calls it proves that no recorded step ran
    // after the failure.
    const char* LastCall;
};

class InitSubAppFailureTest : public ::testing::TestWithParam<TFailCase> {};

TEST_P(InitSubAppFailureTest, ShowsItsMessageAndAnswersFalse) {
    const TFailCase& c = GetParam();
    TFakeWorld world;
    c.Arrange(world);
    TStartup startup(world);
    EXPECT_FALSE(startup.InitSubApp());
    // Both lists are compared whole, so a message that appears in the wrong kind of window fails
    // the case as well.
    EXPECT_EQ(world.Boxes, std::string(c.Box).empty() ? std::vector<std::string>{}
                                                      : std::vector<std::string>{c.Box});
    EXPECT_EQ(world.Messages, std::string(c.Message).empty()
                                  ? std::vector<std::string>{}
                                  : std::vector<std::string>{c.Message});
    EXPECT_EQ(world.Calls.back(), c.LastCall);
    EXPECT_FALSE(world.Called("PlatformNotify"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, InitSubAppFailureTest,
    ::testing::Values(
        TFailCase{"ServiceLibraryMissing", [](TFakeWorld& w) { w.ServiceLib = false; },
                  TextServiceLibFailed, "", "InitServiceLib"},
        TFailCase{"ConfigUnreadable", [](TFakeWorld& w) { w.Config = false; },
                  "配置文件无法读取", "", "LoadServiceConfig"},
        TFailCase{"UpgradeFails", [](TFakeWorld& w) { w.Upgrade = false; }, "",
                  "升级数据库失败", "ExecuteDBUpgrade"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(InitSubAppTest, RunsTheStepsInOrderAndLeavesExtraInitToTheHost) {
    TFakeWorld world;
    TStartup startup(world);
    EXPECT_TRUE(startup.InitSubApp());
    // The path is the module folder, which ends in a slash, with ServiceConfig.app added.
    EXPECT_EQ(world.ConfigPath, "/inst/AppModules/UlvKHD/ServiceConfig.app");
    // The list holds neither a login nor views: without a self-start flag that work waits for the
    // host's own call of ExtraInit.
    EXPECT_EQ(world.Calls, (std::vector<std::string>{
                               "InitServiceLib", "LoadServiceConfig", "SelectProfile UlvKHD",
                               "ExecuteDBUpgrade", "PlatformNotify", "RestartAuxiliary",
                               "RunDataTransfer"}));
}

TEST(InitSubAppTest, TransfersDataOnlyWhenThePlatformRunsThisClient) {
    TFakeWorld world;
    // The platform reports a system code other than this client's M9, so the older data must stay
    // untouched while the start still succeeds.
    world.SystemCode = "93";
    TStartup startup(world);
    EXPECT_TRUE(startup.InitSubApp());
    EXPECT_FALSE(world.Called("RunDataTransfer"));
}

// --- the self-start table: who does the work of ExtraInit and what it answers.
struct TSelfStartCase {
    const char* Name;
    bool Morvel, Nsglrj, Login;
    const char* Request;  // the host's ExtraInit buffer
    // Tells whether ExtraInit did the work itself or merely answered.
    bool ViewsCreated;
    const char* Reply;
};

class ExtraInitTest : public ::testing::TestWithParam<TSelfStartCase> {};

TEST_P(ExtraInitTest, AnswersInTheBuffer) {
    const TSelfStartCase& c = GetParam();
    TFakeWorld world;
    world.Morvel = c.Morvel;
    world.Nsglrj = c.Nsglrj;
    world.Login = c.Login;
    TStartup startup(world);
    std::vector<char> buffer(StartBufferSize, '\0');
    std::strcpy(buffer.data(), c.Request);
    // The same buffer carries the request in and the reply out, so pairs the host sent can
    // reappear in the answer.
    startup.ExtraInit(buffer.data(), StartBufferSize);
    EXPECT_EQ(std::string(buffer.data()), c.Reply);
    EXPECT_EQ(world.Called("CreateViews"), c.ViewsCreated);
    // The splash text comes first and the splash closes last in each case, also when the login
    // fails or there is nothing to do.
    EXPECT_EQ(world.Calls.front(), std::string("Splash ") + TextInitializing);
    EXPECT_EQ(world.Calls.back(), "CloseSplash");
}

// In a self-start, an empty request or type 2 is answered True without any work, while type 1 logs
// in. Without a self-start flag the type doesn't matter and the work is done. A failed login gives
// ExecuteRet=False and returncode=1, except when both flags are set. Values from an earlier reply
// are replaced where they stand, and foreign pairs such as k=v stay.
INSTANTIATE_TEST_SUITE_P(
    Table, ExtraInitTest,
    ::testing::Values(
        TSelfStartCase{"SelfStartEmptyBuffer", true, false, true, "", false, "ExecuteRet=True"},
        TSelfStartCase{"SelfStartType2KeepsPairs", true, false, true, "ExecuteType=2;x=1;",
                       false, "ExecuteType=2;x=1;ExecuteRet=True"},
        TSelfStartCase{"SelfStartType1LogsIn", false, true, true, "ExecuteType=1;", true,
                       "ExecuteType=1;ExecuteRet=True"},
        TSelfStartCase{"BothFlagsFailedLoginStillTrue", true, true, false, "ExecuteType=1;",
                       true, "ExecuteType=1;ExecuteRet=True"},
        TSelfStartCase{"OneFlagFailedLoginFalse", true, false, false, "ExecuteType=1;", true,
                       "ExecuteType=1;ExecuteRet=False;returncode=1"},
        TSelfStartCase{"HostStartWhateverType", false, false, true, "ExecuteType=2", true,
                       "ExecuteType=2;ExecuteRet=True"},
        TSelfStartCase{"HostStartFailedLogin", false, false, false, "", true,
                       "ExecuteRet=False;returncode=1"},
        TSelfStartCase{"EarlierValuesReplaced", false, false, false,
                       "ExecuteRet=True;returncode=0;k=v", true,
                       "ExecuteRet=False;returncode=1;k=v;"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ExtraInitTest, FailedLoginShowsTheManagersMessage) {
    TFakeWorld world;
    world.Login = false;
    TStartup startup(world);
    std::vector<char> buffer(StartBufferSize, '\0');
    startup.ExtraInit(buffer.data(), StartBufferSize);
    EXPECT_EQ(world.Messages, std::vector<std::string>{"没有企业"});
}

// A login the user closed fails without a message: no empty box, and the start ends as a
// normal end, not a failure.
TEST(ExtraInitTest, LoginClosedByTheUserShowsNothingAndEndsWithoutFault) {
    TFakeWorld world;
    world.Login = false;
    world.LoginMessage.clear();
    TStartup startup(world);
    std::vector<char> buffer(StartBufferSize, '\0');
    startup.ExtraInit(buffer.data(), StartBufferSize);
    EXPECT_EQ(world.Messages, std::vector<std::string>{});
    // The return code separates the two kinds of failed login: 0 when the user closed it, 1 when
    // it failed with a message.
    EXPECT_STREQ(buffer.data(), "ExecuteRet=False;returncode=0");
    // The next start's failure with a message is a failure again.
    world.LoginMessage = "没有企业";
    // Cleared so that the second reply starts from an empty request and not from the pairs of the
    // first.
    std::fill(buffer.begin(), buffer.end(), '\0');
    startup.ExtraInit(buffer.data(), StartBufferSize);
    EXPECT_STREQ(buffer.data(), "ExecuteRet=False;returncode=1");
}

// A pending switch is answered as a success, but no views are made for a client that is about to
// be replaced.
TEST(ExtraInitTest, PendingVersionSwitchCreatesNoView) {
    TFakeWorld world;
    world.Switch = true;
    TStartup startup(world);
    std::vector<char> buffer(StartBufferSize, '\0');
    startup.ExtraInit(buffer.data(), StartBufferSize);
    EXPECT_STREQ(buffer.data(), "ExecuteRet=True");
    EXPECT_FALSE(world.Called("CreateViews"));
}

// An exception from the login must not reach the host: it is logged with the method's name and
// answered like a failed login.
TEST(ExtraInitTest, ExceptionAnswersFalseAfterTheReplyIsWritten) {
    TFakeWorld world;
    world.ThrowInLogin = true;
    TStartup startup(world);
    std::vector<char> buffer(StartBufferSize, '\0');
    startup.ExtraInit(buffer.data(), StartBufferSize);
    EXPECT_STREQ(buffer.data(), "ExecuteRet=False;returncode=1");
    EXPECT_EQ(world.Errors, std::vector<std::string>{"[ExtraInit]boom"});
}

TEST(ExtraInitTest, ReplyIsBoundedToTheBuffer) {
    TFakeWorld world;
    TStartup startup(world);
    // The full reply "abcdefgh=1;ExecuteRet=True" has 26 characters. In 16 bytes it is cut to 15
    // and the closing zero.
    std::vector<char> buffer(16, '\0');
    std::strcpy(buffer.data(), "abcdefgh=1;");
    startup.ExtraInit(buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_EQ(std::strlen(buffer.data()), 15u);
}

// InitSubApp's answer follows the login, because in a self-start it takes over what ExtraInit
// replied.
TEST(InitSubAppTest, SelfStartAnswersWhatExtraInitReplied) {
    for (bool login : {true, false}) {
        TFakeWorld world;
        world.Morvel = true;
        world.Login = login;
        TStartup startup(world);
        EXPECT_EQ(startup.InitSubApp(), login);
        EXPECT_TRUE(world.Called("CreateViews"));
    }
}

TEST(OnLoginedEventTest, PostsTheLoginMessageToTheMainView) {
    TFakeWorld world;
    TStartup startup(world);
    EXPECT_EQ(startup.OnLoginedEvent(), 0);
    EXPECT_EQ(world.Calls, std::vector<std::string>{"Post 1044"});
}

TEST(FreeDLLProcTest, StopsTheAuxiliaryAndAnswersTrue) {
    TFakeWorld world;
    TStartup startup(world);
    EXPECT_TRUE(startup.FreeDLLProc());
    EXPECT_EQ(world.Calls, std::vector<std::string>{"StopAuxiliary"});
}

}  // namespace
}  // namespace shellview

#include <fstream>

#include <unistd.h>

namespace shellview {
namespace {

// Gives each test a folder named by process and test, so runs at the same time don't see each
// other's files.
class VersionSwitchTest : public ::testing::Test {
protected:
    // Creates the folders but neither Pivlar.ini nor Pivlan.exe, so a test adds exactly the files
    // its case needs.
    void SetUp() override {
        Root = std::filesystem::temp_directory_path() /
               ("vswitch-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root / "client");
        std::filesystem::create_directories(Root / "dudi" / "Pivlan");
    }
    void TearDown() override { std::filesystem::remove_all(Root); }
    void Write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file) << text;
    }
    TVersionSwitch Read() {
        return ReadVersionSwitch((Root / "client").string() + "/", (Root / "dudi").string() + "/");
    }
    std::filesystem::path Root;
};

TEST_F(VersionSwitchTest, DefaultsStartTheToolWhenNothingIsRecorded) {
    Write(Root / "client" / "Pivlar.ini", "");
    Write(Root / "dudi" / "Pivlan.exe", "");
    // An empty Pivlar.ini yields the default arguments, and a missing record file counts as not
    // finished, "0".
    const TVersionSwitch s = Read();
    EXPECT_TRUE(s.ShouldStart());
    EXPECT_EQ(s.Args, "pivlar_dir=Pivlan");
    EXPECT_EQ(s.Done, "0");
}

// Adds the files one at a time: nothing starts with no files or with the ini alone. Once the
// program exists its arguments come from [Run] app, and ShiftFinishDUDI=1 then stops the start
// again.
TEST_F(VersionSwitchTest, FinishedSwitchOrMissingFilesStartNothing) {
    EXPECT_FALSE(Read().ShouldStart());
    Write(Root / "client" / "Pivlar.ini", "[Run]\napp=x y\n");
    EXPECT_FALSE(Read().ShouldStart());
    Write(Root / "dudi" / "Pivlan.exe", "");
    EXPECT_EQ(Read().Args, "x y");
    Write(Root / "dudi" / "Pivlan" / "ShiftTool.cfg", "[Record]\nShiftFinishDUDI=1\n");
    EXPECT_FALSE(Read().ShouldStart());
}

}  // namespace
}  // namespace shellview
