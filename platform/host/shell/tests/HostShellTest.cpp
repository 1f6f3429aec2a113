/*
 * Drives the host from start-up to closing over throw-away fixture installations, partly with
 * plug-in libraries loaded from the build, and checks what its frame, platform manager, portal and
 * demo server answer. Most tests build a shell or a whole THostApp, replace the message box by a
 * collector and then compare texts, handles and page lists exactly. The shell registered with
 * hostlib and the environment variables are shared by the whole process, so tests that set them
 * also take them back. Deferred deletions are flushed by hand where a test checks that a widget is
 * gone.
 */
#include <gtest/gtest.h>

#include "QtShellApp.h"
#include "LoggedInHost.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QStackedWidget>
#include <QThread>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

#include "../DBBackup.h"
#include "../EmbeddedServer.h"
#include "../EntryPlugin.h"
#include "../FunctionTable.h"
#include "../HostApp.h"
#include "../NetConfig.h"
#include "../ShellPlatformManager.h"
#include "testing/BuildPaths.h"
#include "testing/FakeServiceFactory.h"
#include "testing/FixtureInstall.h"
#include "hostlib/HostLib.h"
#include "shellview/startup/FrameMessaging.h"
#include "shellview/startup/ParamString.h"
#include "svclib/BaseFuncs.h"
#include "svclib/InstallDir.h"
#include "winapi/Module.h"

namespace host {
namespace {


std::filesystem::path Built(const char* relative) { return testsupport::BuildPath(relative); }

// A fake factory holding the common functions, over the installation `root`.
class TBaseFuncsScope {
public:
    // The variable is set before the TBaseFuncs instance is made, and FScope, being a member,
    // already exists when the body registers the service in its factory. Both the variable and the
    // factory serve the whole process, so two scopes over different roots must not overlap.
    explicit TBaseFuncsScope(const std::filesystem::path& root) {
        setenv(svclib::InstallDirEnv, root.c_str(), 1);
        FScope.Factory().RegisterService(
            svclib::IBaseFuncs::IID, rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::TBaseFuncs>()));
    }
    // Removes the variable instead of restoring an earlier value; this runs before FScope goes
    // away.
    ~TBaseFuncsScope() { unsetenv(svclib::InstallDirEnv); }

private:
    testsupport::TFakeFactoryScope FScope;
};

// --- the real host over a fixture installation, driving the fixture entry plug-in

struct TStartCase {
    // One start-up run: how the fixture plug-in is told to behave and what the host must make of
    // it. ExitCode is what Start() returns: -1 when the program is to run on, 1 when start-up
    // ended it.
    const char* Name;
    bool Init;
    const char* Reply;
    int ExitCode;
    const char* Log;  // before FreeDLLProc; "<c>" stands for the container's handle
};

class HostStartTest : public ::testing::TestWithParam<TStartCase> {
protected:
    void SetUp() override {
        FInstall.AddFile(Built(ULV_SVCLIB_SO));
        FInstall.AddClient();
        FInstall.WriteServiceConfig({});
        // The test holds its own handle to the library that the host loads from the same path.
        // FixtureConfigure and FixtureLog work only because both handles reach the same loaded
        // instance, and this handle keeps the log readable after app.Finish(). A failed assertion
        // in SetUp keeps the test body from running.
        ASSERT_TRUE(FFixture.Load(Built(ULV_FIXTURE_ENTRY_SO)));
    }
    std::string Log() { return FFixture.Proc<const char* (*)()>("FixtureLog")(); }

    testsupport::TFixtureInstall FInstall;
    winapi::TLibrary FFixture;
};

TEST_P(HostStartTest, DrivesTheStartUpExportsInOrderWithZeroedBuffers) {
    const TStartCase& c = GetParam();
    // The behaviour has to be set before Start(), which is what calls the start-up exports.
    FFixture.Proc<void (*)(bool, const char*)>("FixtureConfigure")(c.Init, c.Reply);
    THostOptions options;
    options.InstallRoot = FInstall.Root();
    options.EntryPlugin = Built(ULV_FIXTURE_ENTRY_SO);
    THostApp app(options);
    std::vector<std::string> boxes;
    // Texts are collected instead of shown. The list must still be empty at the end, so a start
    // that the plug-in refuses ends without a box from the host.
    app.Shell().SetMessageBox([&](const std::string& text) { boxes.push_back(text); });
    EXPECT_EQ(app.Start(), c.ExitCode);
    std::string expected = c.Log;
    // The container's handle is known only once the frame exists, so the table holds a
    // placeholder: with handle 5 the entry would read "ShowFrmView(zeroed,5);". Rows that stop
    // before the view have no placeholder, hence the test for npos.
    const size_t at = expected.find("<c>");
    if (at != std::string::npos)
        expected.replace(at, 3, std::to_string(app.Frame().ContainerHandle()));
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(app.Frame().objectName(), "Tfrm_MainFrame");
    EXPECT_FALSE(app.Splash().isVisible());
    app.Finish();
    // FreeDLLProc is expected exactly once and last in every row, also where InitSubApp answered
    // false.
    EXPECT_EQ(Log(), expected + "FreeDLLProc;");
    EXPECT_TRUE(boxes.empty());
}

// The rows show where the sequence stops. A false InitSubApp ends it after the first export, and
// "ExecuteRet=False" ends it after ExtraInit, so ShowFrmView is not reached. An empty reply is no
// refusal: the host goes on just as with "ExecuteRet=True".
INSTANTIATE_TEST_SUITE_P(
    Table, HostStartTest,
    ::testing::Values(
        TStartCase{"LoggedIn", true, "ExecuteRet=True", -1,
                   "InitSubApp;ExtraInit(zeroed);ShowFrmView(zeroed,<c>);"},
        TStartCase{"InitSubAppFails", false, "ExecuteRet=True", 1, "InitSubApp;"},
        TStartCase{"ExecuteRetFalse", true, "ExecuteRet=False;returncode=1", 1,
                   "InitSubApp;ExtraInit(zeroed);"},
        TStartCase{"NoReplyRunsOn", true, "", -1,
                   "InitSubApp;ExtraInit(zeroed);ShowFrmView(zeroed,<c>);"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The installation is left without the service library that the other start tests add, so Start()
// has to fail before the entry plug-in matters.
TEST(HostStartFailureTest, MissingServiceLibraryEndsWithOne) {
    testsupport::TFixtureInstall install;
    THostOptions options;
    options.InstallRoot = install.Root();
    options.EntryPlugin = Built(ULV_FIXTURE_ENTRY_SO);
    THostApp app(options);
    std::vector<std::string> boxes;
    app.Shell().SetMessageBox([&](const std::string& text) { boxes.push_back(text); });
    EXPECT_EQ(app.Start(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test: the box may
    // carry further detail after the fixed text.
    EXPECT_EQ(boxes[0].rfind(ServiceLibraryFailedText, 0), 0u);
}

TEST(HostStartFailureTest, BackupAtCloseKeepsTheNewestCopies) {
    testsupport::TFixtureInstall install;
    install.AddFile(Built(ULV_SVCLIB_SO));
    install.AddClient();
    install.WriteServiceConfig({});
    THostOptions options;
    options.InstallRoot = install.Root();
    options.EntryPlugin = Built(ULV_FIXTURE_ENTRY_SO);
    THostApp app(options);
    app.Shell().SetMessageBox([](const std::string&) {});
    // A fixed stamp makes the name of the copy predictable: "UlvKHD_" + "20260101120000" + ".db".
    app.SetStampMaker([] { return std::string("20260101120000"); });
    app.Start();
    // The settings go through hostlib, which reaches the shell the running host has registered, so
    // this must come after Start(). The text names /etc as the backup path, yet the copy is looked
    // for below in the installation's own BackupEntry folder.
    hostlib::SetAutoDBSaveRestoreEx("Enable=1;SaveLastCnt=2;BackupPath=/etc;");
    EXPECT_EQ(app.Shell().Backup().SaveLastCnt, 2);
    app.Finish();
    const auto copy = install.Root() / BackupEntry / "UlvKHD_20260101120000.db";
    ASSERT_TRUE(std::filesystem::exists(copy));
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds; what remains must be read and
    // write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// --- the real entry plug-in in a host whose installation has no service library

TEST(ShellViewStartTest, MissingServiceLibraryShowsItsMessageAndFails) {
    testsupport::TFixtureInstall install;
    THostWindows windows;
    THostShell shell(windows, install.Root().string() + "/", {});
    std::vector<std::string> boxes;
    shell.SetMessageBox([&](const std::string& text) { boxes.push_back(text); });
    // The shell is registered before the plug-in is loaded, because the plug-in's message reaches
    // the boxes list through it. It is registered by address, so it is taken out again at the end
    // of the test, before the local shell is destroyed.
    hostlib::RegisterHost(&shell);
    TEntryPlugin plugin;
    ASSERT_TRUE(plugin.Load(Built(ULV_SHELLVIEW_SO))) << plugin.LastError();
    EXPECT_FALSE(plugin.InitSubApp(0));
    EXPECT_EQ(boxes, std::vector<std::string>{"初始化基础服务组件异常，请联系服务提供商。"});
    // Unloading is expected to succeed even though InitSubApp failed just before.
    EXPECT_TRUE(plugin.FreeDLLProc());
    hostlib::RegisterHost(nullptr);
}

// --- frame messages

class FrameMessageTest : public ::testing::Test {
protected:
    // Handlers() runs while FHelp and FInner are not yet constructed, since both are declared
    // after FFrame. That works because the lambdas only capture this and touch the vectors later,
    // when a message arrives.
    FrameMessageTest()
        : FFrame(FWindows, Handlers()), FShell(FWindows, "/nowhere/", {}) {
        FShell.SetFrame(&FFrame);
        hostlib::RegisterHost(&FShell);
    }
    // The body of a destructor runs before the members are destroyed, so hostlib lets go of FShell
    // while it still exists.
    ~FrameMessageTest() override { hostlib::RegisterHost(nullptr); }
    TFrameHandlers Handlers() {
        TFrameHandlers h;
        h.Help = [this](const std::string& code) { FHelp.push_back(code); };
        h.Inner = [this](uintptr_t, const std::string& params) {
            FInner.push_back(params);
            // This text is the reply that SendInnerMessage must hand back to its caller in params.
            return std::string("result=1;");
        };
        return h;
    }
    testsupport::TFixtureInstall FInstall;
    TBaseFuncsScope FFuncs{FInstall.Root()};
    // The order of these members matters. FWindows is handed to both FFrame and FShell and so has
    // to be constructed before them and destroyed after them; likewise FFuncs needs the root of
    // FInstall.
    THostWindows FWindows;
    TMainFrame FFrame;
    THostShell FShell;
    std::vector<std::string> FHelp, FInner;
};

// A page that records the messages the host sends it.
class TRecordingPage : public QWidget {
public:
    std::vector<uint32_t> Messages;

protected:
    // The type is compared before the cast, because the static_cast is valid only for the host's
    // own event type. Returning true marks the message as handled; the page notes its number and
    // does nothing else, so whatever happens to the page afterwards is the host's doing.
    bool event(QEvent* e) override {
        if (e->type() == TWindowMessageEvent::EventType()) {
            Messages.push_back(static_cast<TWindowMessageEvent*>(e)->Msg);
            return true;
        }
        return QWidget::event(e);
    }
};

TEST_F(FrameMessageTest, CallFromAWorkerRunsOnTheGuiThread) {
    std::atomic<bool> done{false};
    intptr_t result = 0;
    bool onGui = false;
    // The call comes from a second thread while this one keeps processing events. The worker waits
    // for the answer of a function that runs here, so joining it at once, without the event loop
    // below, would block both threads for good.
    std::thread worker([&] {
        result = shellview::CallInMainFrameThread([&] {
            onGui = QThread::currentThread() == qApp->thread();
            return 7;
        });
        // Set last: once the loop sees it, result and onGui have been written. It is atomic
        // because both threads use it at the same time.
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(onGui);
}

// Follows one inner message both ways. params is input and output: "enable=0" goes in and the
// handler's "result=1;" comes out, with the reply key visible to neither side. The handler sees
// "enable=0;" with a final ";", the form DeleteParamValue gives a text when it takes a pair out.
TEST_F(FrameMessageTest, InnerMessageGetsTheReplyWithoutItsKey) {
    std::string params = "enable=0";
    EXPECT_EQ(shellview::SendInnerMessage(hostlib::CopyInnerEnable, params), 1);
    EXPECT_EQ(params, "result=1;");
    ASSERT_EQ(FInner.size(), 1u);
    EXPECT_EQ(FInner[0], "enable=0;");
}

TEST_F(FrameMessageTest, PageDestroyedAreaAndHelp) {
    auto* page = new TRecordingPage();
    const THandle handle = FFrame.ShowPage(page, "106-01-00-00-00");
    // The text pairs the function code with the page handle, split by "|", so the frame can tell
    // which page has gone.
    shellview::SendMainFrameCopyData(hostlib::CopyPageDestroyed,
                                     "106-01-00-00-00|" + std::to_string(handle));
    EXPECT_TRUE(FFrame.Pages().empty());
    shellview::SendMainFrameCopyData(hostlib::CopyPageArea, "max");
    EXPECT_FALSE(FFrame.NavigationVisible());
    shellview::SendMainFrameCopyData(hostlib::CopyPageArea, "reset");
    EXPECT_TRUE(FFrame.NavigationVisible());
    shellview::SendMainFrameCopyData(hostlib::CopyFrameFunction, "");
    EXPECT_EQ(FFrame.FrameFunctionNotices(), 1);
    shellview::NotifyMainFrame(hostlib::MsgHelp);
    // Help is asked for after the page was removed, and the frame is still expected to name that
    // page's function code.
    EXPECT_EQ(FHelp, std::vector<std::string>{"106-01-00-00-00"});
}

TEST_F(FrameMessageTest, PagesGetTheHostsMessages) {
    auto* page = new TRecordingPage();
    FFrame.ShowPage(page, "x");
    FFrame.BroadcastToPages(hostlib::MsgPageSkin, 0, 0);
    FFrame.BroadcastToPages(hostlib::MsgPageNotify, 0, 0);
    FFrame.BroadcastToPages(hostlib::MsgPageHostObject, 0, 0);
    FFrame.CloseOtherPages();
    // The list is read after CloseOtherPages() has taken the page out of the frame, so the page
    // object must outlive its removal; deleting it at once would leave this pointer dangling. The
    // order of the numbers is checked too, with the close request last.
    EXPECT_EQ(page->Messages, (std::vector<uint32_t>{hostlib::MsgPageSkin, hostlib::MsgPageNotify,
                                                     hostlib::MsgPageHostObject,
                                                     hostlib::MsgPageClose}));
    EXPECT_TRUE(FFrame.Pages().empty());
}

// With no shell registered there is no frame to find, and each sender that has a result reports
// -1. CallInMainFrameThread must return without waiting, as nobody would run the function.
TEST(NoFrameTest, SendersAnswerMinusOneAndCopyDataIsSkipped) {
    hostlib::RegisterHost(nullptr);
    EXPECT_EQ(shellview::FindMainFrame(), -1);
    EXPECT_EQ(shellview::CallInMainFrameThread([] { return 1; }), -1);
    std::string params = "enable=1";
    EXPECT_EQ(shellview::SendInnerMessage(hostlib::CopyInnerEnable, params), -1);
    // A failed send leaves the caller's text as it was, with no reply key added.
    EXPECT_EQ(params, "enable=1");
    // 1316 without a frame is not sent; the caller goes on.
    shellview::SendMainFrameCopyData(hostlib::CopyFrameFunction, "");
    EXPECT_EQ(shellview::SendMainFrameMessage(hostlib::MsgHelp, 0, 0), -1);
}

// --- the platform manager's shell services

class ShellServicesTest : public ::testing::Test {
protected:
    // FPlatform is built from FInstall.Root(), so FInstall has to stay declared before it. The
    // ports set in the body replace everything that would open a window, which lets the tests
    // count and compare what the platform manager asks for.
    ShellServicesTest() : FPlatform(rtl::MakeRef<TShellPlatformManager>(
                              FInstall.Root(), "", "https://127.0.0.1:8443/dudi", "/ca.pem")) {
        TOpenPorts ports;
        ports.Message = [this](const std::string& text) { FMessages.push_back(text); };
        ports.ShowSettings = [this] { ++FSettings; };
        ports.CallView = [this](const std::filesystem::path& library, const TFunctionEntry& e,
                                std::string_view) {
            FCalled.push_back(library.filename().string() + ":" + e.Export + ":" + e.ViewCode);
            // The answer depends on whether the library is there. The fixture gets no view
            // plug-ins, so a known function is recorded as called and still comes back as not
            // opened.
            return std::filesystem::exists(library);
        };
        FPlatform->SetOpenPorts(ports);
    }
    testsupport::TFixtureInstall FInstall;
    TBaseFuncsScope FFuncs{FInstall.Root()};
    rtl::Ref<TShellPlatformManager> FPlatform;
    std::vector<std::string> FMessages, FCalled;
    int FSettings = 0;
};

TEST_F(ShellServicesTest, OpenFunctionDispatchesByTheTable) {
    struct TCase {
        const char* Code;
        bool Opened;
        const char* Called;
    };
    // The expected call reads library, export and view code. The first row reaches the settings
    // port and no view. Some codes carry their view code after the prefix: "M9300-06-03-02-00" and
    // "57300-06-02-01-01" lead to "06-03-02-00" and "06-02-01-01". A prefix with nothing usable
    // behind it, such as "M9300-06-", calls no view at all.
    const TCase cases[] = {
        {SettingsCentreCode, true, ""},
        {"M9300-02-01-00-00", false, "libpayeeview.so:ShowNSRInfoMgr:300-02-01-00-00"},
        {"M9101-02-01-00-00", false, "libwithholdview.so:InternalViewCenter:06-01-00-00"},
        // A withholding view's own function code.
        {"M9300-06-03-02-00", false, "libwithholdview.so:InternalViewCenter:06-03-02-00"},
        {"57300-06-02-01-01", false, "libwithholdview.so:InternalViewCenter:06-02-01-01"},
        {"M9300-06-", false, ""},
        {"M9300-08-01-00-00", false, ""},
        {"unknown", false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Code);
        FCalled.clear();
        // The caller's pairs stay; a refusal adds its reason and shows nothing itself.
        std::string params = "SDXM=0101";
        EXPECT_EQ(FPlatform->OpenFunction(0, c.Code, params), c.Opened);
        EXPECT_EQ(FCalled, std::string(c.Called).empty() ? std::vector<std::string>{}
                                                         : std::vector<std::string>{c.Called});
        // The reason is appended as a new pair, so "SDXM=0101" gets a ";" in front of ExecuteMsg
        // and none after the text. An opened function leaves params untouched.
        EXPECT_EQ(params, c.Opened ? std::string("SDXM=0101")
                                   : std::string("SDXM=0101;ExecuteMsg=") + NotProvidedText);
    }
    EXPECT_EQ(FMessages, std::vector<std::string>{});
    // Of the eight codes only SettingsCentreCode may reach the settings port.
    EXPECT_EQ(FSettings, 1);
}

TEST_F(ShellServicesTest, OperationsAnswerAsTheHostDoes) {
    EXPECT_EQ(FPlatform->GetCurrentSystemCode(), "M9");
    EXPECT_EQ(FPlatform->GetHostVersion(), TShellPlatformManager::HostVersion);
    EXPECT_EQ(FPlatform->GetTrustedCAFile(), "/ca.pem");
    std::string address, path;
    int32_t port = 0, timeout = 0;
    ASSERT_TRUE(FPlatform->GetHttpServerInfo(address, path, port, timeout, "03"));
    EXPECT_EQ(address, "https://127.0.0.1");
    EXPECT_EQ(port, 8443);
    EXPECT_EQ(path, "dudi");
    FPlatform->SetSubAppCryptType("M9", "0011");
    EXPECT_EQ(FPlatform->GetSubAppCryptType("M9"), "0011");
    // The type is kept per sub-application, so setting it for M9 does not show under 93; a code
    // with nothing set gives an empty text.
    EXPECT_EQ(FPlatform->GetSubAppCryptType("93"), "");
    EXPECT_FALSE(FPlatform->SwitchSubApp("93", "91110000MA0000000X"));
    // Creating the folder does not make the second switch silent: the two calls together must
    // leave two messages.
    std::filesystem::create_directories(FInstall.Root() / "AppModules" / "ZEDUR");
    FPlatform->SwitchSubApp("93", "91110000MA0000000X");
    EXPECT_EQ(FMessages.size(), 2u);
}

TEST_F(ShellServicesTest, StoredTextRoundTripsAndIsNotTheClearText) {
    std::string stored, back;
    ASSERT_TRUE(FPlatform->EncodeStoredText("Passw0rd!", stored));
    EXPECT_NE(stored, "Passw0rd!");
    EXPECT_EQ(stored.find("Passw0rd"), std::string::npos);
    ASSERT_TRUE(FPlatform->DecodeStoredText(stored, back));
    EXPECT_EQ(back, "Passw0rd!");
    std::string damaged = stored;
    // Swaps one character in the middle for a different one, choosing B where an A already stands
    // so that the text really changes. The new character is still a Base64 one, so decoding alone
    // would not notice it and the refusal has to come from a check of the content.
    damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(FPlatform->DecodeStoredText(damaged, back));
    // back still held "Passw0rd!" from the successful call, so an empty text proves that a failed
    // one clears its output.
    EXPECT_EQ(back, "");
    EXPECT_FALSE(FPlatform->DecodeStoredText("not base64 !", back));
    EXPECT_EQ(back, "");
}

TEST(SettingsCentreTest, NoVisibleMenusLeavesPagesOut) {
    const auto all = VisibleSettings("");
    // The names are separated by commas, the blank after the comma is ignored and case does not
    // count: "showtaxinfomgr" hides ShowTaxInfoMgr. Two names given, two entries fewer.
    const auto fewer = VisibleSettings("ShowLogPwdMgr, showtaxinfomgr");
    EXPECT_EQ(fewer.size(), all.size() - 2);
    for (const auto& e : fewer) {
        EXPECT_STRNE(e.Export, "ShowLogPwdMgr");
        EXPECT_STRNE(e.Export, "ShowTaxInfoMgr");
    }
}

TEST(NetSettingsTest, ChecksAndKeepsTheSettings) {
    struct TCase {
        const char* Url;
        int Timeout;
        const char* Error;
    };
    const TCase cases[] = {{"", 60, ""},
                           {"https://tax.example:443", 30, ""},
                           {"ftp://x", 60, BadServerText},
                           {"http://x", 0, BadTimeoutText},
                           {"http://x", 601, BadTimeoutText}};
    for (const TCase& c : cases) EXPECT_EQ(CheckNetSettings({c.Url, c.Timeout}), c.Error) << c.Url;
    testsupport::TFixtureInstall install;
    std::filesystem::create_directories(install.Root() / "Common");
    SaveNetSettings(install.Root(), {"https://tax.example:8443", 20});
    const TNetSettings back = LoadNetSettings(install.Root());
    EXPECT_EQ(back.ServerUrl, "https://tax.example:8443");
    EXPECT_EQ(back.TimeoutSeconds, 20);
    struct stat st {};
    ASSERT_EQ(::stat((install.Root() / NetConfigEntry).c_str(), &st), 0);
    // The settings file, too, must be readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(NetSettingsTest, DialogRefusesABadAddress) {
    testsupport::TFixtureInstall install;
    std::filesystem::create_directories(install.Root() / "Common");
    TNetConfigDialog dialog(install.Root());
    // The address lacks its scheme. Save() must refuse it, keep the reason in Error() and leave
    // the disk alone, which the last check proves by the absence of the file.
    dialog.findChild<QLineEdit*>("ServerUrl")->setText("tax.example");
    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(dialog.Error().toStdString(), BadServerText);
    EXPECT_FALSE(std::filesystem::exists(install.Root() / NetConfigEntry));
}

TEST(BackupTest, KeepsOnlyTheNewestCopies) {
    testsupport::TFixtureInstall install;
    install.AddClient();
    const auto folder = install.Root() / BackupEntry;
    std::string error;
    // The limit is 2, so the third copy pushes out the first. The stamps have a fixed width with
    // the year in front, so their order as text is also their order in time.
    for (const char* stamp : {"20260101000001", "20260101000002", "20260101000003"})
        ASSERT_TRUE(BackupDatabase(install.DatabaseFile(), folder, stamp, 2, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(folder / "UlvKHD_20260101000001.db"));
    EXPECT_TRUE(std::filesystem::exists(folder / "UlvKHD_20260101000003.db"));
    // A source that does not exist must give false.
    EXPECT_FALSE(BackupDatabase(install.Root() / "missing.db", folder, "x", 2, error));
}

// The accepted forms here are one of 18 characters with capital letters and one of 15 digits; the
// same 18 characters with small letters are refused. DemoDjxh has to give the same 20 characters
// for the same number each time, because the demo server's answers are compared with it, and a
// single changed digit must give another result.
TEST(DemoServerTest, WellFormedNumbersAndStableRegistrationNumbers) {
    EXPECT_TRUE(IsWellFormedTaxNumber("91110108MA0000000X"));
    EXPECT_TRUE(IsWellFormedTaxNumber("110108123456789"));
    EXPECT_FALSE(IsWellFormedTaxNumber("91110108ma0000000x"));
    EXPECT_FALSE(IsWellFormedTaxNumber("123"));
    EXPECT_EQ(DemoDjxh("91110108MA0000000X"), DemoDjxh("91110108MA0000000X"));
    EXPECT_EQ(DemoDjxh("91110108MA0000000X").size(), 20u);
    EXPECT_NE(DemoDjxh("91110108MA0000000X"), DemoDjxh("91110108MA0000001X"));
}

}  // namespace
}  // namespace host

#include "host/install/BuiltParts.h"

namespace host {
namespace {

// The real host and entry plug-in over the default installation this build lays out.
class HostLoginTest : public ::testing::TestWithParam<bool> {};

TEST_P(HostLoginTest, LogsTheFixtureCompanyInOrEndsWithTheManagersMessage) {
    const bool company = GetParam();
    testsupport::TFixtureInstall install;
    // Points the user data at the fixture before the host is created, so the run does not use the
    // folder of the person running the tests. It is removed only after Finish(), when the host no
    // longer runs.
    setenv("ULV_USER_DATA_DIR", install.UserDataDir().c_str(), 1);
    TInstallChoice choice;
    choice.DefaultCompany = company;
    choice.PluginFolder = ClientEntry;
    LayOutDefaultInstall(install.Root(), BuiltPartsOfThisProgram(), choice);
    THostOptions options;
    // EntryPlugin is left at its default here, unlike in the start tests, so the host has to find
    // the plug-in in the installation laid out above.
    options.InstallRoot = install.Root();
    THostApp app(options);
    std::vector<std::string> boxes;
    app.Shell().SetMessageBox([&](const std::string& text) { boxes.push_back(text); });
    if (company) {
        EXPECT_EQ(app.Start(), -1);
        EXPECT_EQ(boxes, std::vector<std::string>{});
    } else {
        // No registration view yet: the company manager's message, then the end.
        EXPECT_EQ(app.Start(), 1);
        EXPECT_EQ(boxes, std::vector<std::string>{"系统错误，请联系服务提供商。"});
    }
    app.Finish();
    unsetenv("ULV_USER_DATA_DIR");
}

INSTANTIATE_TEST_SUITE_P(Installations, HostLoginTest, ::testing::Bool(),
                         [](const auto& info) {
                             return std::string(info.param ? "OneCompany" : "NoCompany");
                         });

// The real host logged in, with the withholding view plug-in in the client's folder: the
// functions open their views in the page container.
class HostViewTest : public ::testing::Test {
protected:
    // The host has already started when its fixture object is constructed. -1 means it runs on;
    // with any other code the assertion stops the test before it touches a page.
    void SetUp() override { ASSERT_EQ(FHost.StartCode, -1); }
    qttest::TLoggedInHost FHost;
    // Bound to the application inside FHost, so it has to stay declared after it.
    THostApp& FApp = FHost.App();
};

TEST_F(HostViewTest, WithholdingFunctionShowsTheMainViewInThePageContainer) {
    ASSERT_TRUE(std::filesystem::exists(FHost.Root() / ClientEntry / "libwithholdview.so"));
    const std::string code = "M9101-02-01-00-00";
    ASSERT_STREQ(FindFunction(code)->Name, "综合所得申报");
    std::string params;
    ASSERT_TRUE(FApp.PlatformManager()->OpenFunction(0, code, params)) << params;
    EXPECT_EQ(params, "");
    QWidget* view = FHost.Shown();
    ASSERT_NE(view, nullptr);
    // The class is compared by name through Qt's meta-object, so the test needs no declaration
    // from the plug-in.
    EXPECT_STREQ(view->metaObject()->className(), "withholdview::Tfrm_YKYJView_Main");
    EXPECT_EQ(view->parentWidget(), FApp.Frame().Container());
    EXPECT_TRUE(view->isVisible());
    auto* nav = FApp.Frame().findChild<QListWidget*>("Navigation");
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->currentItem()->text().toStdString(), "综合所得申报");
    // The view got the host's registry: its handle there is the page's, and step 1's income-item
    // chooser opened inside it.
    const THandle page = FApp.Frame().PageOf(code);
    // The handle must lead back to the very same widget, which shows that the plug-in and the host
    // use one registry and not two with numbers of their own.
    EXPECT_EQ(FApp.Windows().FindWindow(page), view);
    auto* chooser = view->findChild<QWidget*>("frm_SelectSDXM");
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->parentWidget()->objectName(), "pnlMain");

    // Opened again: the same page comes to the front.
    ASSERT_TRUE(FApp.PlatformManager()->OpenFunction(0, code, params));
    EXPECT_EQ(FHost.Shown(), view);
    EXPECT_EQ(FApp.Frame().Pages().size(), 1u);

    // Closed by the user: the page goes and the function opens a new view.
    QPointer<QWidget> closed(view);
    view->close();
    // No event loop runs inside the test, so the pending deletion has to be delivered by hand
    // before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    EXPECT_TRUE(FApp.Frame().Pages().empty());
    ASSERT_TRUE(FApp.PlatformManager()->OpenFunction(0, code, params));
    // The old pointer is dead by now and has to be fetched anew. The function code no longer leads
    // to the closed page, so the same call builds a fresh view.
    view = FHost.Shown();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->metaObject()->className(), "withholdview::Tfrm_YKYJView_Main");
    EXPECT_TRUE(view->isVisible());

    // A view the plug-in does not offer yet answers -1: false with the reason, nothing shown.
    params = "NbFuncCode=06-02-01-00;";
    EXPECT_FALSE(FApp.PlatformManager()->OpenFunction(0, "M9300-06-02-01-00", params));
    EXPECT_EQ(shellview::GetParamValue(params, ExecuteMsgName), NotProvidedText);
    // The refusal must not disturb what is on screen: the view opened before stays in front and
    // remains the only page.
    EXPECT_EQ(FHost.Shown(), view);
    EXPECT_EQ(FApp.Frame().Pages().size(), 1u);
    EXPECT_EQ(FHost.Boxes, std::vector<std::string>{});
}

TEST_F(HostViewTest, PersonFunctionShowsThePersonViewInThePageContainer) {
    ASSERT_TRUE(std::filesystem::exists(FHost.Root() / ClientEntry / "libpayeeview.so"));
    const std::string code = "M9300-02-01-00-00";
    ASSERT_STREQ(FindFunction(code)->Name, "人员信息采集");
    std::string params;
    ASSERT_TRUE(FApp.PlatformManager()->OpenFunction(0, code, params)) << params;
    QWidget* view = FHost.Shown();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->objectName().toStdString(), "frmNsrMgrView");
    EXPECT_EQ(view->parentWidget(), FApp.Frame().Container());
    EXPECT_TRUE(view->isVisible());
    // Checks the path from function code to page handle to widget, the same one the withholding
    // view has to satisfy.
    EXPECT_EQ(FApp.Windows().FindWindow(FApp.Frame().PageOf(code)), view);
    // The tabs and the month are shown; the list loads from the view's own timer.
    auto* home = view->findChild<QWidget*>("btnChinese");
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->isVisible());
    EXPECT_EQ(FHost.Boxes, std::vector<std::string>{});
}

TEST_F(HostViewTest, AbsentPlugInAnswersFalseWithItsReason) {
    // "专项附加扣除信息采集": its plug-in is not installed.
    std::string params = "Code=02-01;";
    EXPECT_FALSE(FApp.PlatformManager()->OpenFunction(0, "M9101-02-01-15-00", params));
    EXPECT_EQ(shellview::GetParamValue(params, ExecuteMsgName), NotProvidedText);
    // The reason is added beside the caller's own pair, which must still be readable afterwards.
    EXPECT_EQ(shellview::GetParamValue(params, "Code"), "02-01");
    EXPECT_EQ(FHost.Boxes, std::vector<std::string>{});
    QWidget* before = FHost.Shown();

    // From the navigation the host tells the user.
    auto* nav = FApp.Frame().findChild<QListWidget*>("Navigation");
    ASSERT_NE(nav, nullptr);
    // Emits the signal directly instead of simulating a mouse click. Row 3 has to be an entry
    // whose plug-in is absent, so a change in the order of the navigation can break this test.
    // Unlike the direct call above, this way must show the reason in a box.
    emit nav->itemClicked(nav->item(3));
    EXPECT_EQ(FHost.Boxes, std::vector<std::string>{NotProvidedText});
    EXPECT_EQ(FHost.Shown(), before);
}

}  // namespace
}  // namespace host

#include "rtl/IniFile.h"
#include "svclib/HttpClient.h"

namespace host {
namespace {

TEST(DemoServerTest, AnswersOverHttpsWithItsCertificateTrusted) {
    TEmbeddedServer server("demo-key");
    ASSERT_TRUE(server.Start()) << server.LastError();
    auto client = rtl::MakeRef<svclib::THttpClient>();
    // The client has to know the server's certificate file before the first request; without it
    // the TLS check would have no reason to accept the server.
    client->SetCAFile(server.CertificateFile());
    // Sends one request and gives back the parsed answer. The client is reused, so each call sets
    // the address for its action and clears the previous request first. With the last argument of
    // parse false, a body that is not JSON gives a discarded value instead of an exception.
    auto ask = [&](const std::string& action, const nlohmann::json& body) {
        client->SetServer(0, server.BaseUrl() + "/dudi/service/" + action, 0, 5, 0, 0);
        auto request = client->GetRequestParams();
        request->Clear();
        request->SetBody(body.dump());
        auto response = client->GetResponseParams();
        EXPECT_TRUE(client->PostRequest(request.Get(), response.Get(), 0));
        return nlohmann::json::parse(response->GetBody(), nullptr, false);
    };
    const std::string number = "91110108MA0000000X";
    const auto companies = ask("J034", {{"nsrsbh", number}, {"djxh", ""}, {"hqkzxx", "Y"}});
    ASSERT_EQ(companies["data"]["qylist"].size(), 1u);
    EXPECT_EQ(companies["data"]["qylist"][0]["jcxx"]["djxh"], DemoDjxh(number));
    // The demo company's name ends in the last four characters of its number: "000X" for
    // "91110108MA0000000X".
    EXPECT_EQ(companies["data"]["qylist"][0]["jcxx"]["nsrmc"], "演示企业000X");
    // Asks the other way round: the registration number derived from the tax number must lead back
    // to that tax number.
    const auto assessed = ask("J042", {{"djxh", DemoDjxh(number)}, {"swjgdm", ""}, {"hqkzxx", "Y"}});
    EXPECT_EQ(assessed["data"]["qyxx"]["jcxx"]["nsrsbh"], number);
    EXPECT_EQ(assessed["data"]["gzwj"]["xtcsGz"]["gzLb"][0]["dm"], "smdlkg");
    EXPECT_EQ(assessed["data"]["gzwj"]["xtcsGz"]["gzLb"][0]["nr"], "N");
    // A malformed number is answered with an empty list and not with a failed request.
    EXPECT_TRUE(ask("J034", {{"nsrsbh", "not-a-number"}})["data"]["qylist"].empty());
    const auto login = ask("J069", {{"dlbz", DemoAccount}, {"mm", DemoPassword}});
    EXPECT_EQ(login["data"]["xm"], DemoPersonName);
    const auto code = ask("J071", nlohmann::json::object());
    // The identifier from J071 has to accompany each J072 poll. The first two polls answer "01"
    // and the third "04", so the expected list also fixes DemoQrPolls at 3.
    const std::string wybs = code["data"]["wybs"].get<std::string>();
    std::vector<std::string> states;
    for (int i = 0; i < DemoQrPolls; ++i)
        states.push_back(ask("J072", {{"wybs", wybs}})["data"]["status"].get<std::string>());
    EXPECT_EQ(states, (std::vector<std::string>{"01", "01", "04"}));
}

TEST_F(FrameMessageTest, BalloonsShowAndClose) {
    hostlib::DoPopupBalloon(FFrame.Handle(), "请输入纳税人识别号", hostlib::TBalloonPlacement::Below);
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "Balloon" && w->isVisible()) ++shown;
    EXPECT_EQ(shown, 1);
    hostlib::CloseBalloons();
    // Closing may leave the balloon waiting for its deferred deletion, so that is carried out
    // first. The loop below then accepts no widget of that name, not even a hidden one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->objectName(), "Balloon");
}

}  // namespace
}  // namespace host

namespace host {
namespace {

TEST(HostLibTest, ShellServicesThroughHostlib) {
    testsupport::TFixtureInstall install;
    const std::string client = (install.Root() / "AppModules/UlvKHD").string() + "/";
    // Creates the folder of M9 only. The shell is also given a path for 93 but the test makes no
    // folder there, and the product list below is expected to name M9 alone.
    std::filesystem::create_directories(client);
    THostWindows windows;
    TMainFrame frame(windows, {});
    THostShell shell(windows, install.Root().string() + "/",
                     {{"M9", client}, {"93", install.Root().string() + "/AppModules/ZEDUR/"}});
    shell.SetFrame(&frame);
    hostlib::RegisterHost(&shell);
    EXPECT_EQ(hostlib::GetMainFrameHandle(), frame.Handle());
    EXPECT_EQ(hostlib::GetSubAppPath("M9"), client);
    EXPECT_EQ(hostlib::GetSubAppPath("xx"), "");
    // Here the lookup runs from library path to code, by the folder that holds the library; a path
    // outside the known folders gives an empty text.
    EXPECT_EQ(hostlib::GetSubAppMoudleByPath(client + "libshellview.so"), "M9");
    EXPECT_EQ(hostlib::GetSubAppMoudleByPath("/elsewhere/lib.so"), "");
    EXPECT_EQ(hostlib::GetALLProductCodeList(), std::vector<std::string>{"M9"});
    EXPECT_EQ(hostlib::ktAppVerTypeCode(), "10");
    hostlib::SetSubAppCommonUserConfigParam("M9", "Run", "Last", "x=1;y");
    // Reads the value back with TIniFile itself, past hostlib, to show that it really reached the
    // file. "=" and ";" stand in it unescaped.
    EXPECT_EQ(rtl::TIniFile(hostlib::GetSubAppCommonUserConfigFile("M9")).ReadString("Run", "Last", ""),
              "x=1;y");
    hostlib::SwitchCompanyContext({"91110108MA0000000X", "演示企业", "1"});
    EXPECT_EQ(hostlib::GetCompanyInfoVO().Name, "演示企业");
    EXPECT_EQ(hostlib::FindWindowByClass("Tfrm_MainFrame"), frame.Handle());
    int exitCode = -1;
    // The handler takes the exit code in place of a real end of the event loop, so the test can go
    // on.
    shell.SetExitHandler([&](int code) { exitCode = code; });
    hostlib::requestExit(3);
    EXPECT_EQ(exitCode, 3);
    hostlib::RegisterHost(nullptr);
    // Once the shell is unregistered, hostlib has to answer with its neutral values, -1 for a
    // handle and an empty text, and must not touch the old shell.
    EXPECT_EQ(hostlib::GetMainFrameHandle(), -1);
    EXPECT_EQ(hostlib::GetAppPath(), "");
}

}  // namespace
}  // namespace host

#include "../HostPortal.h"

namespace host {
namespace {

TEST(HostPortalTest, MenusCompaniesTaxClerkAndCaption) {
    THostWindows windows;
    TMainFrame frame(windows, {});
    frame.SetNavigation({{"A", "甲"}, {"B", "乙"}});
    TPortalFrame binding;
    // The callables hold the local frame by reference. The portal is created after the frame and
    // so is released before it, which keeps these references valid.
    binding.MenuCodes = [&] { return frame.MenuCodes(); };
    binding.SetMenuVisible = [&](const std::string& c, bool v) { frame.SetMenuVisible(c, v); };
    binding.SetCaption = [&](const std::string& c) { frame.SetCaption(c); };
    auto portal = rtl::MakeRef<THostPortal>(binding);
    EXPECT_EQ(portal->GetMenuFuncCodes(), (std::vector<std::string>{"A", "B"}));
    // The blank after the comma must not become part of the name "A". Showing A again leaves B
    // hidden, so each call changes just the menus it names.
    portal->SetMenusVisible("B, A", false);
    EXPECT_FALSE(frame.MenuVisible("A"));
    portal->SetMenusVisible("A", true);
    EXPECT_TRUE(frame.MenuVisible("A"));
    EXPECT_FALSE(frame.MenuVisible("B"));

    std::string message, params;
    EXPECT_EQ(portal->AddCompany(0, "u", "91110108MA0000000X", "演示企业", "", message, params), 0);
    const std::string id = portal->GetCompanyId("91110108MA0000000X");
    EXPECT_FALSE(id.empty());
    // Adding the same tax number again also answers 0 but creates no second entry, as the list
    // size below shows.
    EXPECT_EQ(portal->AddCompany(0, "u", "91110108MA0000000X", "演示企业", "", message, params), 0);
    std::vector<std::string> list;
    ASSERT_TRUE(portal->GetCompanyList(list));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(portal->SwitchCompanyContext("91110108MA0000000X"), 0);
    EXPECT_EQ(portal->GetCurrentCompanyName(), "演示企业");
    std::string value;
    ASSERT_TRUE(portal->GetCurrentVOParam("QYDJXH", value));
    // The current company's QYDJXH must equal the id that the portal gave out for its number.
    EXPECT_EQ(value, id);
    EXPECT_EQ(portal->SwitchCompanyContext("unknown"), -1);

    TBsyUser clerk;
    // With no user added yet the answer is -1; after AddBsy the same call gives 0 and fills the
    // name.
    EXPECT_EQ(portal->GetBsyUser(clerk), -1);
    std::string user;
    EXPECT_EQ(portal->AddBsy("13800000000", 0, params, user, message, 0, "admin", "张三"), 0);
    EXPECT_EQ(portal->GetBsyUser(clerk), 0);
    EXPECT_EQ(clerk.Name, "张三");

    portal->SetFrameCaption("扣缴客户端 — 演示企业", 0);
    EXPECT_EQ(frame.Caption(), "扣缴客户端 — 演示企业");
    EXPECT_EQ(portal->DeleteCompany(id, 0, "u", message), 0);
    // The deleted company was the current one, so its key must be gone as well.
    EXPECT_EQ(portal->GetCurrentCompanyKey(), "");
}

}  // namespace
}  // namespace host
