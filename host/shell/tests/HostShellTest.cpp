#include <gtest/gtest.h>

#include <unistd.h>

#include "QtShellApp.h"
#include "LoggedInHost.h"
#include "RoadDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <set>
#include <functional>
#include <sys/stat.h>
#include <thread>

#include <sqlite3.h>

#include "../DBBackup.h"
#include "../EmbeddedServer.h"
#include "../HostProgressView.h"
#include "../EntryPlugin.h"
#include "../FunctionTable.h"
#include "../HostApp.h"
#include "../HostPortal.h"
#include "host/install/MultiCompanyLauncher.h"
#include "../NetConfig.h"
#include "../ShellPlatformManager.h"
#include "buildpaths/BuildPaths.h"
#include "dbgate/DBMechanism.h"
#include "testing/FakeServiceFactory.h"
#include "testing/FixtureInstall.h"
#include "testing/Screenshot.h"
#include "viewlib/tests/PastedLines.h"
#include "host/IPlatformPortal.h"
#include "host/InstallLayout.h"
#include "host/install/HostInstall.h"
#include "host/install/VendorInstall.h"
#include "host/core/HostPlatformManager.h"
#include "vendors/cryptlib/VendorCrypto.h"
#include "hostlib/HostLib.h"
#include "viewlib/baseforms/FrameMessaging.h"
#include "hostlib/ParamString.h"
#include "rtl/IniFile.h"
#include "svclib/BaseFuncs.h"
#include "svclib/InstallDir.h"
#include "winapi/Module.h"

namespace host {
namespace {


std::filesystem::path Built(const char* relative) { return buildpaths::BuildPath(relative); }

// A fake factory holding the common functions, over the installation `root`.
class TBaseFuncsScope {
public:
    explicit TBaseFuncsScope(const std::filesystem::path& root) {
        setenv(svclib::InstallDirEnv, root.c_str(), 1);
        FScope.Factory().RegisterService(
            svclib::IBaseFuncs::IID, rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::TBaseFuncs>()));
    }
    ~TBaseFuncsScope() { unsetenv(svclib::InstallDirEnv); }

private:
    testsupport::TFakeFactoryScope FScope;
};

// --- the real host over a fixture installation, driving the fixture entry plug-in

// The fixture entry plug-in at `library`, as the host loads it: the test configures it and
// reads what it recorded (the same library object while either holds it).
class TFixtureEntry {
public:
    explicit TFixtureEntry(const std::filesystem::path& library) { FLoaded = FLib.Load(library); }
    bool Loaded() const { return FLoaded; }
    void Configure(bool init, const char* reply) {
        FLib.Proc<void (*)(bool, const char*)>("FixtureConfigure")(init, reply);
    }
    std::string Log() { return FLib.Proc<const char* (*)()>("FixtureLog")(); }
    // "<sub-application> <taxpayer number>" at its last InitSubApp.
    std::string StartedFor() { return FLib.Proc<const char* (*)()>("FixtureStartedFor")(); }

private:
    winapi::TLibrary FLib;
    bool FLoaded = false;
};

// The service library and the client's part, which the host needs to start.
void AddHostParts(testsupport::TFixtureInstall& install) {
    install.AddFile(Built(ULV_SVCLIB_SO));
    install.AddClient();
    install.WriteServiceConfig({});
}

THostOptions FixtureEntryOptions(const std::filesystem::path& root) {
    THostOptions options;
    options.InstallRoot = root;
    options.EntryPlugin = Built(ULV_FIXTURE_ENTRY_SO);
    return options;
}

// The real host over `root` with the fixture entry plug-in; its message boxes are recorded.
struct TFixtureHost {
    explicit TFixtureHost(const std::filesystem::path& root) : App(FixtureEntryOptions(root)) {
        App.Shell().SetMessageBox([this](const std::string& text) { Boxes.push_back(text); });
    }
    // `text` with every "<c>" replaced by the page container's handle.
    std::string WithContainer(std::string text) {
        const std::string handle = std::to_string(App.Frame().ContainerHandle());
        for (size_t at; (at = text.find("<c>")) != std::string::npos;) text.replace(at, 3, handle);
        return text;
    }

    THostApp App;
    std::vector<std::string> Boxes;
};

struct TStartCase {
    const char* Name;
    bool Init;
    const char* Reply;
    int ExitCode;
    const char* Log;  // before FreeDLLProc; "<c>" stands for the container's handle
};

class HostStartTest : public ::testing::TestWithParam<TStartCase> {
protected:
    void SetUp() override {
        AddHostParts(FInstall);
        ASSERT_TRUE(FFixture.Loaded());
    }

    testsupport::TFixtureInstall FInstall;
    TFixtureEntry FFixture{Built(ULV_FIXTURE_ENTRY_SO)};
};

TEST_P(HostStartTest, DrivesTheStartUpExportsInOrderWithZeroedBuffers) {
    const TStartCase& c = GetParam();
    FFixture.Configure(c.Init, c.Reply);
    TFixtureHost host(FInstall.Root());
    THostApp& app = host.App;
    EXPECT_EQ(app.Start(), c.ExitCode);
    const std::string expected = host.WithContainer(c.Log);
    EXPECT_EQ(FFixture.Log(), expected);
    EXPECT_EQ(app.Frame().objectName(), "Tfrm_MainFrame");
    EXPECT_FALSE(app.Splash().isVisible());
    app.Finish();
    EXPECT_EQ(FFixture.Log(), expected + "FreeDLLProc;");
    EXPECT_TRUE(host.Boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostStartTest,
    ::testing::Values(
        TStartCase{"LoggedIn", true, "ExecuteRet=True", -1,
                   "InitSubApp;ExtraInit(zeroed);ShowFrmView(zeroed,<c>);"},
        TStartCase{"InitSubAppFails", false, "ExecuteRet=True", 1, "InitSubApp;"},
        TStartCase{"ExecuteRetFalse", true, "ExecuteRet=False;returncode=1", 1,
                   "InitSubApp;ExtraInit(zeroed);"},
        // The user closed the login: a normal end.
        TStartCase{"LoginEndedByTheUser", true, "ExecuteRet=False;returncode=0", 0,
                   "InitSubApp;ExtraInit(zeroed);"},
        TStartCase{"NoReplyRunsOn", true, "", -1,
                   "InitSubApp;ExtraInit(zeroed);ShowFrmView(zeroed,<c>);"}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- the switch to the earlier layout: the fixture plug-in laid into AppModules/ZEDUR

struct TSwitchCase {
    const char* Name;
    bool Init;
    const char* Reply;
    const char* EarlierLog;  // "<c>": the container's handle
    const char* CurrentLog;  // after its FreeDLLProc: the current layout started again
    const char* Layout;      // the host's sub-application afterwards
    const char* StartedFor;  // what the plug-in that runs now was started for
    bool Failed;
};

class HostSwitchTest : public ::testing::TestWithParam<TSwitchCase> {
protected:
    void SetUp() override {
        AddHostParts(FInstall);
        const auto folder = FInstall.Root() / EarlierLayoutEntry;
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(Built(ULV_FIXTURE_ENTRY_SO), folder / EarlierLayoutPlugin);
        FEarlier = std::make_unique<TFixtureEntry>(folder / EarlierLayoutPlugin);
        ASSERT_TRUE(FCurrent.Loaded());
        ASSERT_TRUE(FEarlier->Loaded());
    }

    testsupport::TFixtureInstall FInstall;
    TFixtureEntry FCurrent{Built(ULV_FIXTURE_ENTRY_SO)};
    std::unique_ptr<TFixtureEntry> FEarlier;
};

TEST_P(HostSwitchTest, EndsTheCurrentEntryAndStartsTheEarlierLayoutFromTheEventLoop) {
    const TSwitchCase& c = GetParam();
    FCurrent.Configure(true, "ExecuteRet=True");
    FEarlier->Configure(c.Init, c.Reply);
    TFixtureHost host(FInstall.Root());
    THostApp& app = host.App;
    app.Shell().SetCompany({"91310115MA1H7XQ25K", "上海明德商贸有限公司", "1"});
    ASSERT_EQ(app.Start(), -1);
    const std::string started =
        host.WithContainer("InitSubApp;ExtraInit(zeroed);ShowFrmView(zeroed,<c>);");
    QPointer<QWidget> page = new QWidget;
    app.Frame().ShowPage(page, "M9100-01-00-00-00");

    ASSERT_TRUE(app.PlatformManager()->SwitchSubApp("93", "91440300MA5F8K2L3P"));
    // A second request while the first waits starts nothing more.
    ASSERT_TRUE(app.PlatformManager()->SwitchSubApp("93", "91440300MA5F8K2L3P"));
    // Nothing happens inside the caller, which runs in the plug-in being unloaded.
    EXPECT_EQ(FCurrent.Log(), started);
    EXPECT_EQ(FEarlier->Log(), "");
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(FEarlier->Log(), host.WithContainer(c.EarlierLog));
    EXPECT_EQ(FCurrent.Log(), started + "FreeDLLProc;" + host.WithContainer(c.CurrentLog));
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(app.Shell().CurSubAppCode(), c.Layout);
    EXPECT_EQ(app.PlatformManager()->GetCurrentSystemCode(), c.Layout);
    EXPECT_EQ((c.Failed ? FCurrent : *FEarlier).StartedFor(), c.StartedFor);
    EXPECT_EQ(app.Shell().CurrentCompany().Code,
              c.Failed ? "91310115MA1H7XQ25K" : "91440300MA5F8K2L3P");
    const bool told = c.Failed && std::string_view(c.Name) != "LoginEndedByTheUser";
    EXPECT_EQ(host.Boxes, told ? std::vector<std::string>{LayoutSwitchFailedText}
                               : std::vector<std::string>{});
    EXPECT_EQ(app.RequestedExit(), -1);
    // At the end only the plug-in that runs gets its FreeDLLProc.
    const std::string earlier = FEarlier->Log(), current = FCurrent.Log();
    app.Finish();
    EXPECT_EQ(FEarlier->Log(), c.Failed ? earlier : earlier + "FreeDLLProc;");
    EXPECT_EQ(FCurrent.Log(), c.Failed ? current + "FreeDLLProc;" : current);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostSwitchTest,
    ::testing::Values(
        TSwitchCase{"Started", true, "ExecuteRet=True",
                    "InitSubApp;ExtraInit(zeroed);ShowFrmView(zeroed,<c>);", "", "93",
                    "93 91440300MA5F8K2L3P", false},
        TSwitchCase{"InitSubAppFails", false, "ExecuteRet=True", "InitSubApp;FreeDLLProc;",
                    "InitSubApp;ExtraInit(zeroed);ShowFrmView(zeroed,<c>);", "M9",
                    "M9 91310115MA1H7XQ25K", true},
        TSwitchCase{"ExecuteRetFalse", true, "ExecuteRet=False;returncode=1",
                    "InitSubApp;ExtraInit(zeroed);FreeDLLProc;",
                    "InitSubApp;ExtraInit(zeroed);ShowFrmView(zeroed,<c>);", "M9",
                    "M9 91310115MA1H7XQ25K", true},
        // The user closed the earlier layout's login: back to the current one, no failure told.
        TSwitchCase{"LoginEndedByTheUser", true, "ExecuteRet=False;returncode=0",
                    "InitSubApp;ExtraInit(zeroed);FreeDLLProc;",
                    "InitSubApp;ExtraInit(zeroed);ShowFrmView(zeroed,<c>);", "M9",
                    "M9 91310115MA1H7XQ25K", true}),
    [](const auto& info) { return std::string(info.param.Name); });

// The earlier layout's own switch back names no company: the current layout starts for the
// company the host holds, which the switch hands it only while it starts. A layout that does not
// start brings back the one that ran before, not always the current one.
TEST_F(HostSwitchTest, BackFromTheEarlierLayoutKeepsTheHeldCompany) {
    FCurrent.Configure(true, "ExecuteRet=True");
    FEarlier->Configure(true, "ExecuteRet=True");
    TFixtureHost host(FInstall.Root());
    THostApp& app = host.App;
    app.Shell().SetCompany({"91310115MA1H7XQ25K", "上海明德商贸有限公司", "1"});
    ASSERT_EQ(app.Start(), -1);
    const std::string params = app.PlatformManager()->GetStartParams();
    ASSERT_TRUE(app.PlatformManager()->SwitchSubApp("93", "91440300MA5F8K2L3P"));
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(app.Shell().CurSubAppCode(), "93");

    ASSERT_TRUE(app.PlatformManager()->SwitchSubApp("M9", ""));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(app.Shell().CurSubAppCode(), "M9");
    EXPECT_EQ(FCurrent.StartedFor(), "M9 91440300MA5F8K2L3P");
    EXPECT_EQ(app.Shell().CurrentCompany().Code, "91440300MA5F8K2L3P");
    EXPECT_EQ(app.PlatformManager()->GetStartParams(), params);

    ASSERT_TRUE(app.PlatformManager()->SwitchSubApp("93", ""));
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(app.Shell().CurSubAppCode(), "93");
    FCurrent.Configure(true, "ExecuteRet=False");
    ASSERT_TRUE(app.PlatformManager()->SwitchSubApp("M9", ""));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(app.Shell().CurSubAppCode(), "93");
    EXPECT_EQ(FEarlier->StartedFor(), "93 91440300MA5F8K2L3P");
    EXPECT_EQ(app.Shell().CurrentCompany().Code, "91440300MA5F8K2L3P");
    EXPECT_EQ(host.Boxes, std::vector<std::string>{LayoutSwitchFailedText});
    EXPECT_EQ(app.RequestedExit(), -1);
    EXPECT_EQ(app.PlatformManager()->GetStartParams(), params);
}

// A page busy in its own work (processing messages inside it) is not destroyed under its feet:
// the switch waits until it is done.
TEST_F(HostSwitchTest, TheSwitchWaitsForABusyPage) {
    FCurrent.Configure(true, "ExecuteRet=True");
    FEarlier->Configure(true, "ExecuteRet=True");
    TFixtureHost host(FInstall.Root());
    THostApp& app = host.App;
    ASSERT_EQ(app.Start(), -1);
    QPointer<QWidget> page = new QWidget;
    app.Frame().ShowPage(page, "M9100-01-00-00-00");
    page->setProperty(hostlib::PageBusyProperty, true);
    ASSERT_TRUE(app.PlatformManager()->SwitchSubApp("93", "91440300MA5F8K2L3P"));
    QCoreApplication::sendPostedEvents();
    QTest::qWait(200);
    EXPECT_FALSE(page.isNull());
    EXPECT_EQ(app.Shell().CurSubAppCode(), "M9");
    EXPECT_EQ(FEarlier->Log(), "");
    page->setProperty(hostlib::PageBusyProperty, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.Shell().CurSubAppCode() == "93"; }));
    EXPECT_TRUE(page.isNull());
}

TEST(HostSwitchRefusedTest, WithoutAnEntryPluginTheAnswerStays) {
    testsupport::TFixtureInstall install;
    AddHostParts(install);
    TFixtureEntry current(Built(ULV_FIXTURE_ENTRY_SO));
    ASSERT_TRUE(current.Loaded());
    current.Configure(true, "ExecuteRet=True");
    TFixtureHost host(install.Root());
    THostApp& app = host.App;
    ASSERT_EQ(app.Start(), -1);
    const std::string started = current.Log();
    const auto folder = install.Root() / EarlierLayoutEntry;
    const auto library = folder / EarlierLayoutPlugin;
    auto layFile = [&](const std::filesystem::path& built) {
        std::filesystem::remove(library);
        std::filesystem::copy_file(built, library);
    };
    struct TCase {
        const char* Name;
        std::function<void()> Lay;
        const char* Code;
    };
    const std::vector<TCase> cases = {
        {"no folder", [] {}, "93"},
        {"empty folder", [&] { std::filesystem::create_directories(folder); }, "93"},
        {"not a library", [&] { std::ofstream(library) << "MZ"; }, "93"},
        {"library without the start-up exports", [&] { layFile(Built(ULV_HOSTLIB_SO)); }, "93"},
        {"another code", [&] { layFile(Built(ULV_FIXTURE_ENTRY_SO)); }, "13"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Lay();
        host.Boxes.clear();
        EXPECT_FALSE(app.PlatformManager()->SwitchSubApp(c.Code, "91440300MA5F8K2L3P"));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(host.Boxes, std::vector<std::string>{NotProvidedText});
        EXPECT_EQ(current.Log(), started);
        EXPECT_EQ(app.Shell().CurSubAppCode(), "M9");
    }
}

TEST(HostStartFailureTest, MissingServiceLibraryEndsWithOne) {
    testsupport::TFixtureInstall install;
    TFixtureHost host(install.Root());
    EXPECT_EQ(host.App.Start(), 1);
    ASSERT_EQ(host.Boxes.size(), 1u);
    EXPECT_EQ(host.Boxes[0].rfind(ServiceLibraryFailedText, 0), 0u);
}

TEST(HostStartFailureTest, BackupAtCloseKeepsTheNewestCopies) {
    testsupport::TFixtureInstall install;
    AddHostParts(install);
    THostApp app(FixtureEntryOptions(install.Root()));
    app.Shell().SetMessageBox([](const std::string&) {});
    app.SetStampMaker([] { return std::string("20260101120000"); });
    app.Start();
    hostlib::SetAutoDBSaveRestoreEx("Enable=1;SaveLastCnt=2;BackupPath=/etc;");
    EXPECT_EQ(app.Shell().Backup().SaveLastCnt, 2);
    app.Finish();
    const auto copy = install.Root() / BackupEntry / "UlvKHD_20260101120000.db";
    ASSERT_TRUE(std::filesystem::exists(copy));
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The host hands out the database its client's connection file names, found as the client finds
// it: also with a file that names the place the installation lay before it was moved.
TEST(HostDatabaseTest, HoldsTheDatabaseOfItsConnectionFileWhereverTheInstallationLies) {
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "absolute, from before the move" : "relative");
        testsupport::TFixtureInstall install;
        AddHostParts(install);
        const std::filesystem::path laid = install.Root().string() + "-laid";
        if (earlier) install.WriteConnectionFile(ConnectionXml((laid / DatabaseEntry).string()));
        THostApp app(FixtureEntryOptions(install.Root()));
        app.Shell().SetMessageBox([](const std::string&) {});
        app.Start();
        auto db = app.PlatformManager()->GetDBConnection(MainConnectionName);
        ASSERT_TRUE(db);
        EXPECT_EQ(dbgate::DataSourceOf(db->GetConnectionString()), install.DatabaseFile().string());
        EXPECT_FALSE(std::filesystem::exists(laid));
        app.Finish();
    }
}

// --- the real entry plug-in in a host whose installation has no service library

TEST(ShellViewStartTest, MissingServiceLibraryShowsItsMessageAndFails) {
    testsupport::TFixtureInstall install;
    THostWindows windows;
    THostShell shell(windows, install.Root().string() + "/", {});
    std::vector<std::string> boxes;
    shell.SetMessageBox([&](const std::string& text) { boxes.push_back(text); });
    hostlib::RegisterHost(&shell);
    TEntryPlugin plugin;
    ASSERT_TRUE(plugin.Load(Built(ULV_SHELLVIEW_SO))) << plugin.LastError();
    EXPECT_FALSE(plugin.InitSubApp(0));
    EXPECT_EQ(boxes, std::vector<std::string>{"初始化基础服务组件异常，请联系服务提供商。"});
    EXPECT_TRUE(plugin.FreeDLLProc());
    // As the host ends it: what the plug-in keeps between the calls goes with its free.
    plugin.ServicesFinal();
    hostlib::RegisterHost(nullptr);
}

// --- frame messages

class FrameMessageTest : public ::testing::Test {
protected:
    FrameMessageTest()
        : FFrame(FWindows, Handlers()), FShell(FWindows, "/nowhere/", {}) {
        FShell.SetFrame(&FFrame);
        hostlib::RegisterHost(&FShell);
    }
    ~FrameMessageTest() override { hostlib::RegisterHost(nullptr); }
    TFrameHandlers Handlers() {
        TFrameHandlers h;
        h.Help = [this](const std::string& code) { FHelp.push_back(code); };
        h.Shown = [this](const std::string& code) { FShownAgain.push_back(code); };
        h.Open = [this](const std::string& code) {
            if (FOpen) FOpen(code);
        };
        h.Inner = [this](uintptr_t, const std::string& params) {
            FInner.push_back(params);
            return std::string("result=1;");
        };
        return h;
    }
    testsupport::TFixtureInstall FInstall;
    TBaseFuncsScope FFuncs{FInstall.Root()};
    THostWindows FWindows;
    TMainFrame FFrame;
    THostShell FShell;
    std::vector<std::string> FHelp, FInner, FShownAgain;
    // What a navigation click does; nothing (a refusal) unless set.
    std::function<void(const std::string&)> FOpen;
};

// A page that records the messages the host sends it.
class TRecordingPage : public QWidget {
public:
    std::vector<uint32_t> Messages;
    int Closed = 0;

protected:
    void closeEvent(QCloseEvent* e) override {
        ++Closed;
        QWidget::closeEvent(e);
    }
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
    std::thread worker([&] {
        result = shellview::CallInMainFrameThread([&] {
            onGui = QThread::currentThread() == qApp->thread();
            return 7;
        });
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(onGui);
}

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
    EXPECT_EQ(FHelp, std::vector<std::string>{"106-01-00-00-00"});
}

TEST_F(FrameMessageTest, PagesGetTheHostsMessages) {
    auto* page = new TRecordingPage();
    FFrame.ShowPage(page, "x");
    FFrame.BroadcastToPages(hostlib::MsgPageSkin, 0, 0);
    FFrame.BroadcastToPages(hostlib::MsgPageNotify, 0, 0);
    FFrame.BroadcastToPages(hostlib::MsgPageHostObject, 0, 0);
    FFrame.CloseOtherPages();
    EXPECT_EQ(page->Messages, (std::vector<uint32_t>{hostlib::MsgPageSkin, hostlib::MsgPageNotify,
                                                     hostlib::MsgPageHostObject,
                                                     hostlib::MsgPageClose}));
    EXPECT_TRUE(FFrame.Pages().empty());
}

// The navigation marks the function shown, also when a view opened it by the withholding code
// of its view; a code of no entry leaves the mark where it was.
TEST_F(FrameMessageTest, NavigationMarksTheFunctionShown) {
    std::vector<TNavEntry> entries;
    for (const TFunctionEntry& e : FunctionTable()) entries.push_back({e.Code, e.Name});
    FFrame.SetNavigation(entries);
    auto* navigation = FFrame.findChild<QListWidget*>("Navigation");
    ASSERT_NE(navigation, nullptr);
    const struct {
        const char* Shown;
        const char* Marked;
    } cases[] = {{"M9300-02-01-00-00", "人员信息采集"},
                 {"M9300-06-01-00-00", "综合所得申报"},
                 {"5A300-06-01-00-00", "综合所得申报"},
                 {"M9300-02-01-00-00", "人员信息采集"},
                 {"M9300-06-09-09-00", "人员信息采集"},
                 {"03101-02-01-00-00", "综合所得申报"},
                 {"03300-02-01-00-00", "人员信息采集"},
                 {"106-01-00-00-00", "人员信息采集"}};
    for (const auto& c : cases) {
        FFrame.ShowPage(new TRecordingPage(), c.Shown);
        ASSERT_NE(navigation->currentItem(), nullptr) << c.Shown;
        EXPECT_EQ(navigation->currentItem()->text().toStdString(), c.Marked) << c.Shown;
    }
}

// A click on an entry that refuses (its reason said, nothing opened) gives the mark back to the
// entry of the page shown, to none without a page; an entry that opens its page takes it.
TEST_F(FrameMessageTest, ARefusingEntryGivesTheMarkBackToThePageShown) {
    std::vector<TNavEntry> entries;
    for (const TFunctionEntry& e : FunctionTable()) entries.push_back({e.Code, e.Name});
    FFrame.SetNavigation(entries);
    FFrame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FFrame));
    auto* navigation = FFrame.findChild<QListWidget*>("Navigation");
    ASSERT_NE(navigation, nullptr);
    auto entry = [&](const char* name) -> QListWidgetItem* {
        for (int i = 0; i < navigation->count(); ++i)
            if (navigation->item(i)->text() == QString::fromUtf8(name)) return navigation->item(i);
        return nullptr;
    };
    auto marked = [&] {
        const QList<QListWidgetItem*> selected = navigation->selectedItems();
        QListWidgetItem* current = navigation->currentItem();
        if (!current && selected.isEmpty()) return std::string();
        if (!current || selected != QList<QListWidgetItem*>{current}) return std::string("?");
        return current->text().toStdString();
    };
    std::vector<std::string> asked;
    const std::string opening = "M9300-02-01-00-00";  // 人员信息采集 opens its page
    FOpen = [&](const std::string& code) {
        asked.push_back(code);
        if (code == opening) FFrame.ShowPage(new TRecordingPage(), code);
    };
    const struct {
        const char* Name;
        const char* ShownFirst;  // the page shown before the click, nullptr for none
        const char* Clicked;
        const char* Marked;
    } cases[] = {{"no page", nullptr, "税款缴纳", ""},
                 {"a page of an entry", "M9300-06-01-00-00", "税款缴纳", "综合所得申报"},
                 {"a page of no entry", "106-01-00-00-00", "税款缴纳", "综合所得申报"},
                 {"an entry that opens", "M9300-06-01-00-00", "人员信息采集", "人员信息采集"},
                 {"refused after it", nullptr, "税款缴纳", "人员信息采集"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.ShownFirst) FFrame.ShowPage(new TRecordingPage(), c.ShownFirst);
        QListWidgetItem* item = entry(c.Clicked);
        ASSERT_NE(item, nullptr);
        asked.clear();
        QTest::mouseClick(navigation->viewport(), Qt::LeftButton, {},
                          navigation->visualItemRect(item).center());
        EXPECT_EQ(asked, std::vector<std::string>{item->data(Qt::UserRole).toString().toStdString()});
        EXPECT_EQ(marked(), c.Marked);
    }
}

// A page that closes gives way to the page shown before it, as a view opened from another
// returns to it; the last one closed leaves the empty page.
TEST_F(FrameMessageTest, ClosedPageShowsThePageBefore) {
    auto* container = qobject_cast<QStackedWidget*>(FFrame.Container());
    ASSERT_NE(container, nullptr);
    auto* main = new TRecordingPage();
    auto* report = new TRecordingPage();
    FFrame.ShowPage(main, "M9300-06-00-00-00");
    FFrame.ShowPage(report, "M9300-06-02-01-00");
    EXPECT_EQ(container->currentWidget(), report);
    auto closed = [&] {
        TWindowMessageEvent message(CONST_UI_MSG_ViewClosed, 0, 0);
        QCoreApplication::sendEvent(container, &message);
    };
    closed();
    EXPECT_EQ(container->currentWidget(), main);
    EXPECT_EQ(FFrame.Pages().size(), 1u);
    closed();
    EXPECT_EQ(container->currentIndex(), 0);
    EXPECT_TRUE(FFrame.Pages().empty());
    // The host hears which function is in front again each time.
    EXPECT_EQ(FShownAgain, (std::vector<std::string>{"M9300-06-00-00-00", ""}));
}

// A view as the view base makes it: it does not know the close message, tells its host window
// that it closes, and may refuse (an edit it can't end).
class TClosingView : public QWidget {
public:
    TClosingView(THostWindows& windows, THandle host) : FWindows(windows), FHost(host) {}
    bool Refuse = false;
    int Asked = 0;

protected:
    void closeEvent(QCloseEvent* e) override {
        ++Asked;
        if (Refuse) return e->ignore();
        FWindows.SendMessage(FHost, CONST_UI_MSG_ViewClosed, 1, 0);
        QWidget::closeEvent(e);
    }

private:
    THostWindows& FWindows;
    THandle FHost;
};

// The close of the other pages (a company switch) reaches the views too, each one itself
// whether or not it is shown; the page shown is asked first, and a refusal stops the close
// there with the refusing page in front.
TEST_F(FrameMessageTest, ClosingTheOtherPagesReachesViewsAndStopsAtARefusal) {
    auto* container = qobject_cast<QStackedWidget*>(FFrame.Container());
    ASSERT_NE(container, nullptr);
    auto* home = new TRecordingPage();
    const QPointer<TRecordingPage> form = new TRecordingPage();
    const QPointer<TClosingView> persons = new TClosingView(FWindows, FFrame.ContainerHandle());
    const QPointer<TClosingView> report = new TClosingView(FWindows, FFrame.ContainerHandle());
    FFrame.ShowPage(home, HomePageCode);
    FFrame.ShowPage(form, "M9300-08-02-00-00");
    FFrame.ShowPage(persons, "M9300-02-01-00-00");
    FFrame.ShowPage(report, "M9300-06-02-01-00");
    report->Refuse = true;
    EXPECT_FALSE(FShell.CloseOtherForms());
    EXPECT_EQ(report->Asked, 1);
    EXPECT_EQ(persons->Asked, 0);
    EXPECT_EQ(FFrame.Pages().size(), 4u);
    EXPECT_EQ(container->currentWidget(), report.data());

    // Another page in front: it closes, and so does the page that does not answer the close
    // message (closed as a window); the refusing one comes to the front.
    FFrame.ShowPage(persons, "M9300-02-01-00-00");
    EXPECT_FALSE(FShell.CloseOtherForms());
    EXPECT_EQ(container->currentWidget(), report.data());
    EXPECT_EQ(FFrame.Pages().size(), 2u);
    EXPECT_EQ(FFrame.PageOf("M9300-06-02-01-00"), FWindows.RegisterWindow(report));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(persons.isNull());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Messages, std::vector<uint32_t>{hostlib::MsgPageClose});
    EXPECT_EQ(form->Closed, 1);

    report->Refuse = false;
    EXPECT_TRUE(FShell.CloseOtherForms());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(report.isNull());
    // The home page stays, in front.
    EXPECT_EQ(FFrame.Pages().size(), 1u);
    EXPECT_EQ(container->currentWidget(), home);
}

// The main window closed from the events a page's work pumps (its progress window shows, or
// the page holds the busy property) or while a dialog is open over it: its pages stay while the
// work runs, even when a loop waits meanwhile; once the work has ended and the loop waits, the
// window closes as asked.
TEST_F(FrameMessageTest, ACloseDuringAPagesWorkWaitsForTheWorkToEnd) {
    THostProgressView progress;
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    QPointer<QWidget> busy;
    const struct {
        const char* Name;
        std::function<void(bool)> Work;
    } works[] = {
        {"progress",
         [&](bool on) {
             if (on)
                 progress.Start("正在保存人员信息", 10, "");
             else
                 progress.Finish();
         }},
        {"busy page", [&](bool on) { busy->setProperty(hostlib::PageBusyProperty, on); }},
        {"dialog", [&](bool on) { dialog.setVisible(on); }},
    };
    for (const auto& w : works) {
        SCOPED_TRACE(w.Name);
        const QPointer<TClosingView> page = new TClosingView(FWindows, FFrame.ContainerHandle());
        busy = page;
        FFrame.ShowPage(page, "M9300-02-01-00-00");
        FFrame.show();
        w.Work(true);
        EXPECT_FALSE(FFrame.close());
        EXPECT_TRUE(FFrame.CloseWaiting());
        EXPECT_FALSE(qttest::RunLoopUntil([&] { return !FFrame.isVisible(); }, 100));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->Asked, 0);
        w.Work(false);
        EXPECT_TRUE(qttest::RunLoopUntil([&] { return !FFrame.isVisible(); }, 5000));
        EXPECT_FALSE(FFrame.CloseWaiting());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(page.isNull());
    }
}

// One function has one page, whichever code names it: the table's function under another
// sub-application's code, or the withholding view code the function shows.
TEST_F(FrameMessageTest, PageOfFindsTheFunctionUnderEachOfItsCodes) {
    const struct {
        const char* Filed;
        const char* Asked;
        bool Found;
    } cases[] = {
        {"M9101-02-01-00-00", "M9101-02-01-00-00", true},
        {"M9101-02-01-00-00", "03300-06-01-00-00", true},
        {"M9101-02-01-00-00", "03101-02-01-00-00", true},
        {"03300-06-01-00-00", "M9101-02-01-00-00", true},
        {"M9300-02-01-00-00", "03300-02-01-00-00", true},
        {"03300-06-02-01-00", "M9300-06-02-01-00", true},
        // Another view, another function.
        {"03300-06-02-01-00", "03300-06-02-01-01", false},
        {"M9101-02-01-00-00", "M9300-02-01-00-00", false},
        {"M9101-02-01-00-00", "M9300-06-02-01-00", false},
        {"M9101-02-01-00-00", "M9", false},
        {"M9101-02-01-00-00", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Filed) + " asked as " + c.Asked);
        auto* page = new TRecordingPage();
        const THandle handle = FFrame.ShowPage(page, c.Filed);
        EXPECT_EQ(FFrame.PageOf(c.Asked), c.Found ? handle : NoWindow);
        FFrame.DestroyPages();
    }
}

TEST(NoFrameTest, SendersAnswerMinusOneAndCopyDataIsSkipped) {
    hostlib::RegisterHost(nullptr);
    EXPECT_EQ(shellview::FindMainFrame(), -1);
    EXPECT_EQ(shellview::CallInMainFrameThread([] { return 1; }), -1);
    std::string params = "enable=1";
    EXPECT_EQ(shellview::SendInnerMessage(hostlib::CopyInnerEnable, params), -1);
    EXPECT_EQ(params, "enable=1");
    // 1316 without a frame is not sent; the caller goes on.
    shellview::SendMainFrameCopyData(hostlib::CopyFrameFunction, "");
    EXPECT_EQ(shellview::SendMainFrameMessage(hostlib::MsgHelp, 0, 0), -1);
}

// --- the platform manager's shell services

class ShellServicesTest : public ::testing::Test {
protected:
    ShellServicesTest() : FPlatform(rtl::MakeRef<TShellPlatformManager>(
                              FInstall.Root(), "", "https://127.0.0.1:8443/dudi", "/ca.pem")) {
        TOpenPorts ports;
        ports.Message = [this](const std::string& text) { FMessages.push_back(text); };
        ports.ShowSettings = [this](std::string_view) { ++FSettings; };
        ports.CallView = [this](const std::filesystem::path& library, const TFunctionEntry& e,
                                std::string_view) {
            FCalled.push_back(library.filename().string() + ":" + e.Export + ":" + e.ViewCode +
                              " as " + e.Code);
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
    const TCase cases[] = {
        {SettingsCentreCode, true, ""},
        {"M9300-02-01-00-00", false,
         "libpayeeview.so:ShowNSRInfoMgr:300-02-01-00-00 as M9300-02-01-00-00"},
        {"M9101-02-01-00-00", false,
         "libwithholdview.so:InternalViewCenter:06-01-00-00 as M9101-02-01-00-00"},
        // The plug-ins name the table's functions under the client's code.
        {"03300-02-01-00-00", false,
         "libpayeeview.so:ShowNSRInfoMgr:300-02-01-00-00 as M9300-02-01-00-00"},
        {"03101-02-01-00-00", false,
         "libwithholdview.so:InternalViewCenter:06-01-00-00 as M9101-02-01-00-00"},
        {"M9", false, ""},
        // A withholding view's own function code: the table's function that shows the view,
        // else the code itself.
        {"03300-06-01-00-00", false,
         "libwithholdview.so:InternalViewCenter:06-01-00-00 as M9101-02-01-00-00"},
        {"M9300-06-03-02-00", false,
         "libwithholdview.so:InternalViewCenter:06-03-02-00 as M9300-06-03-02-00"},
        {"57300-06-02-01-01", false,
         "libwithholdview.so:InternalViewCenter:06-02-01-01 as 57300-06-02-01-01"},
        {"M9300-06-", false, ""},
        // The deduction views by their kinds' codes; the reduction schedule's menu code is not
        // the deduction views'.
        {"M9300-08-01-00-00", false,
         "libdeductview.so:InternalViewCenter:08-01-00-00 as M9300-08-01-00-00"},
        {"03300-08-03-00-00", false,
         "libdeductview.so:InternalViewCenter:08-03-00-00 as M9300-08-03-00-00"},
        {"M9300-08-06-00-00", false,
         "libdeductview.so:InternalViewCenter:08-06-00-00 as M9300-08-06-00-00"},
        {"M9300-08-07-00-00", false, ""},
        {"M9101-02-01-15-00", false, ""},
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
        EXPECT_EQ(params, c.Opened ? std::string("SDXM=0101")
                                   : std::string("SDXM=0101;ExecuteMsg=") + NotProvidedText);
    }
    EXPECT_EQ(FMessages, std::vector<std::string>{});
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
    EXPECT_EQ(timeout, 60);
    {
        // The time-out a clerk saves in the network settings is the one the next request gets.
        std::filesystem::create_directories(FInstall.Root() / "Common");
        TNetConfigDialog dialog(FInstall.Root());
        dialog.show();
        auto* field = dialog.findChild<QLineEdit*>("Timeout");
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, "25");
        QPushButton* save = nullptr;
        for (auto* b : dialog.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("保存")) save = b;
        ASSERT_NE(save, nullptr);
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << dialog.Error().toStdString();
    }
    ASSERT_TRUE(FPlatform->GetHttpServerInfo(address, path, port, timeout, "03"));
    EXPECT_EQ(timeout, 25);
    FPlatform->SetSubAppCryptType("M9", "0011");
    EXPECT_EQ(FPlatform->GetSubAppCryptType("M9"), "0011");
    EXPECT_EQ(FPlatform->GetSubAppCryptType("93"), "");
    EXPECT_FALSE(FPlatform->SwitchSubApp("93", "91110000MA0000000X"));
    std::filesystem::create_directories(FInstall.Root() / "AppModules" / "ZEDUR");
    FPlatform->SwitchSubApp("93", "91110000MA0000000X");
    EXPECT_EQ(FMessages.size(), 2u);
}

TEST_F(ShellServicesTest, TheCertificateTypeIsKeptWithTheCompanyAcrossRuns) {
    auto portal = rtl::MakeRef<THostPortal>(TPortalFrame{});
    std::string message, params;
    portal->AddCompany(0, "", "91440300MA5G8QK21X", "甲公司", "", message, params);
    portal->AddCompany(0, "", "91110105MA01RST07K", "乙公司", "", message, params);
    FPlatform->SetPortal(portal);
    ASSERT_EQ(portal->SwitchCompanyContext("91440300MA5G8QK21X"), 0);
    FPlatform->SetSubAppCryptType(THostPlatformManager::ClientCode, "0011");
    ASSERT_EQ(portal->SwitchCompanyContext("91110105MA01RST07K"), 0);
    EXPECT_EQ(FPlatform->GetSubAppCryptType(THostPlatformManager::ClientCode), "");
    FPlatform->SetSubAppCryptType(THostPlatformManager::ClientCode, "0016");

    // The next run's platform manager, with the portal's companies as the login sets them.
    auto next = rtl::MakeRef<TShellPlatformManager>(FInstall.Root(), "", "", "");
    next->SetPortal(portal);
    ASSERT_EQ(portal->SwitchCompanyContext("91440300MA5G8QK21X"), 0);
    EXPECT_EQ(next->GetSubAppCryptType(THostPlatformManager::ClientCode), "0011");
    EXPECT_EQ(next->GetCryptType(), "0011");
    ASSERT_EQ(portal->SwitchCompanyContext("91110105MA01RST07K"), 0);
    EXPECT_EQ(next->GetSubAppCryptType(THostPlatformManager::ClientCode), "0016");
    // Where the plug-ins read it, for the owner only.
    const std::filesystem::path file = next->GetSubAppUserConfigFile(THostPlatformManager::ClientCode);
    EXPECT_EQ(rtl::TIniFile(file).ReadString("91440300MA5G8QK21X", "cryptType", ""), "0011");
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A fresh company is first offered, and silently given, a type whose security check the
// installation serves; the declaration password is "0006", the code the security page, the login
// check and the registration use.
TEST(ShippedCertTypesTest, TheFirstTypeIsServedAndThePasswordIs0006) {
    std::ifstream in(buildpaths::SourcePath("data/cryptConfig.xml"));
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    const size_t first = xml.find("<NAME>");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(xml.substr(first, 16), "<NAME>0011</NAME");
    const size_t password = xml.find("<NAME>0006</NAME>");
    ASSERT_NE(password, std::string::npos);
    const size_t desc = xml.find("<DESC>", password);
    ASSERT_NE(desc, std::string::npos);
    EXPECT_EQ(xml.substr(desc, xml.find("</DESC>", desc) - desc), "<DESC>申报密码");
}

TEST_F(ShellServicesTest, StoredTextRoundTripsAndIsNotTheClearText) {
    std::string stored, back;
    ASSERT_TRUE(FPlatform->EncodeStoredText("Passw0rd!", stored));
    EXPECT_NE(stored, "Passw0rd!");
    EXPECT_EQ(stored.find("Passw0rd"), std::string::npos);
    ASSERT_TRUE(FPlatform->DecodeStoredText(stored, back));
    EXPECT_EQ(back, "Passw0rd!");
    std::string damaged = stored;
    damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(FPlatform->DecodeStoredText(damaged, back));
    EXPECT_EQ(back, "");
    EXPECT_FALSE(FPlatform->DecodeStoredText("not base64 !", back));
    EXPECT_EQ(back, "");
}

TEST(SettingsCentreTest, NoVisibleMenusLeavesPagesOut) {
    const auto all = VisibleSettings("");
    const auto fewer = VisibleSettings("ShowLogPwdMgr, showtaxinfomgr");
    EXPECT_EQ(fewer.size(), all.size() - 2);
    for (const auto& e : fewer) {
        EXPECT_STRNE(e.Export, "ShowLogPwdMgr");
        EXPECT_STRNE(e.Export, "ShowTaxInfoMgr");
    }
}

// The entry plug-ins name hidden pages by menu code under any sub-application's code, "|"
// after each.
TEST(SettingsCentreTest, NoVisibleMenusByMenuCode) {
    struct Case {
        const char* list;
        std::vector<std::string> hidden;
    };
    const Case cases[] = {
        {"", {}},
        {"M9301-04-06-00-00|", {"ShowPayTaxModeSet"}},
        {"01003-01-02-00-00|", {"ShowLogPwdMgr"}},
        {"01003-01-02-00-00|03301-04-06-00-00|", {"ShowLogPwdMgr", "ShowPayTaxModeSet"}},
        {"M9301-04-07-00-00|", {}},
        {"ShowDeptSet|ShowAppModeSet", {"ShowDeptSet", "ShowAppModeSet"}},
    };
    const size_t all = SettingsExports().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const auto visible = VisibleSettings(c.list);
        EXPECT_EQ(visible.size(), all - c.hidden.size());
        for (const auto& e : visible)
            for (const std::string& h : c.hidden) EXPECT_NE(e.Export, h);
    }
}

TEST(SettingsCentreTest, HiddenFunctionCodesLeavePagesOut) {
    // The earlier layout names functions after its sub-application code, "|"-separated.
    const auto fewer =
        VisibleSettings("93100-04-07-00-00|93100-04-06-00-00|93100-04-03-00-00|01003-01-02-00-00|");
    std::vector<std::string> left;
    for (const auto& e : fewer) left.emplace_back(e.Export);
    EXPECT_EQ(left, (std::vector<std::string>{"ShowTaxInfoMgr", "ShowTaxorInfo", "ShowPayTaxModeSet",
                                              "ShowCompanyInfo", "ShowDownLoadZXFJKC",
                                              "ShowDeptSet", "ShowAppModeSet"}));
}

TEST(ShellPlatformManagerTest, CommunicationServerAndWebPages) {
    testsupport::TFixtureInstall install;
    auto platform = rtl::MakeRef<TShellPlatformManager>(install.Root(), "",
                                                        "https://127.0.0.1:8443/ws", "");
    std::vector<std::string> opened;
    platform->SetOpenUrl([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    std::string address;
    int32_t port = 0;
    ASSERT_TRUE(platform->GetCommServerInfo("GRSDSFSJSCOMMUNICATION", "03", address, port));
    EXPECT_EQ(address, "https://127.0.0.1");
    EXPECT_EQ(port, 8443);

    struct TCase {
        const char* Url;
        bool Opened;
    };
    const TCase cases[] = {{"https://127.0.0.1:8443/spz/index.html", true},
                           {"http://tax.example/a?b=c", true},
                           {"file:///etc/passwd", false},
                           {"javascript:alert(1)", false},
                           {"https://", false},
                           {"https://tax.example/a b", false},
                           {"", false}};
    for (const TCase& c : cases) {
        opened.clear();
        EXPECT_EQ(platform->ShowWebPage(0, c.Url), c.Opened) << c.Url;
        EXPECT_EQ(opened.size(), c.Opened ? 1u : 0u) << c.Url;
    }
    auto noServer = rtl::MakeRef<TShellPlatformManager>(install.Root(), "", "", "");
    EXPECT_FALSE(noServer->GetCommServerInfo("GRSDSFSJSCOMMUNICATION", "03", address, port));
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
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(NetSettingsTest, DialogRefusesABadAddress) {
    testsupport::TFixtureInstall install;
    std::filesystem::create_directories(install.Root() / "Common");
    TNetConfigDialog dialog(install.Root());
    dialog.findChild<QLineEdit*>("ServerUrl")->setText("tax.example");
    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(dialog.Error().toStdString(), BadServerText);
    EXPECT_FALSE(std::filesystem::exists(install.Root() / NetConfigEntry));
}

// What a clerk types in the network settings is one line: three lines pasted over what was typed
// are refused at the field, and 保存 stores what was typed.
TEST(NetSettingsTest, ThreePastedLinesAreRefusedAndWhatWasTypedIsSaved) {
    struct TCase {
        const char* Window;
        const char* Field;
    };
    const TCase cases[] = {{"NetConfigDialog", "ServerUrl"}, {"NetConfigDialog", "Timeout"}};
    const std::pair<const char*, const char*> typed[] = {{"ServerUrl", "https://tax.example/api"},
                                                         {"Timeout", "25"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Window) + "." + c.Field);
        testsupport::TFixtureInstall install;
        std::filesystem::create_directories(install.Root() / "Common");
        TNetConfigDialog dialog(install.Root());
        ASSERT_EQ(dialog.objectName().toStdString(), c.Window);
        dialog.show();
        for (const auto& [field, text] : typed) {
            auto* edit = dialog.findChild<QLineEdit*>(field);
            if (std::string_view(field) == c.Field) {
                testsupport::PasteThreeLinesOver(edit, QString::fromLatin1(text));
            } else {
                QTest::mouseClick(edit, Qt::LeftButton);
                edit->selectAll();
                QTest::keyClicks(edit, QString::fromLatin1(text));
            }
        }
        for (auto* b : dialog.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("保存")) QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(dialog.Error().toStdString(), "");
        const TNetSettings saved = LoadNetSettings(install.Root());
        EXPECT_EQ(saved.ServerUrl, "https://tax.example/api");
        EXPECT_EQ(saved.TimeoutSeconds, 25);
    }
}

TEST(BackupTest, KeepsOnlyTheNewestCopies) {
    testsupport::TFixtureInstall install;
    install.AddClient();
    const auto folder = install.Root() / BackupEntry;
    std::string error;
    for (const char* stamp : {"20260101000001", "20260101000002", "20260101000003"})
        ASSERT_TRUE(BackupDatabase(install.DatabaseFile(), folder, stamp, 2, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(folder / "UlvKHD_20260101000001.db"));
    EXPECT_TRUE(std::filesystem::exists(folder / "UlvKHD_20260101000003.db"));
    EXPECT_FALSE(BackupDatabase(install.Root() / "missing.db", folder, "x", 2, error));
}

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

// The default installation this build lays out, with or without its company, as the user's
// data folder for the run.
class TDefaultInstall {
public:
    explicit TDefaultInstall(bool company) {
        setenv("ULV_USER_DATA_DIR", FInstall.UserDataDir().c_str(), 1);
        TInstallChoice choice;
        choice.DefaultCompany = company;
        LayOutDefaultInstall(FInstall.Root(), BuiltPartsOfThisProgram(), choice);
    }
    ~TDefaultInstall() { unsetenv("ULV_USER_DATA_DIR"); }
    TDefaultInstall(const TDefaultInstall&) = delete;
    TDefaultInstall& operator=(const TDefaultInstall&) = delete;
    const std::filesystem::path& Root() const { return FInstall.Root(); }

private:
    testsupport::TFixtureInstall FInstall;
};

// The real host's encryption by certificate type over a fresh installation: a request sealed
// through the vendor library opens with the key the embedded server is given, the server's
// answer sealed for the client opens in the host; each installation makes its own keys, private
// and kept when laid out again; a missing part gives its message and no target.
class HostVendorCryptTest : public ::testing::Test {
protected:
    static void Write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static mode_t Mode(const std::filesystem::path& p) {
        struct stat st{};
        EXPECT_EQ(stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 0777;
    }
    std::string Config() const {
        return (Install.Root() / ClientEntry / "AppComs/crypt/cryptConfig.xml").string();
    }
    std::string File(const char* name) const { return (Install.Root() / name).string(); }

    TDefaultInstall Install{false};
    THostPlatformManager Platform{Install.Root()};
};

TEST_F(HostVendorCryptTest, SealsForTheEmbeddedServerAndOpensItsAnswers) {
    const std::filesystem::path vendor = Install.Root() / "vendors";
    EXPECT_TRUE(std::filesystem::is_regular_file(vendor / "libulvcrypt.so"));
    EXPECT_EQ(Mode(vendor), 0700u);
    EXPECT_EQ(Mode(vendor / "keys"), 0700u);
    EXPECT_EQ(Mode(vendor / "keys/client-key.pem"), 0600u);
    EXPECT_EQ(Mode(vendor / "demoserver"), 0700u);
    EXPECT_EQ(Mode(vendor / "demoserver/server-key.pem"), 0600u);

    const std::string request = "<djxh>10000000000000000001</djxh>";
    Write(File("plain.xml"), request);
    std::string message;
    ASSERT_TRUE(Platform.EncryptFileByCryptType(Config(), "0011", File("plain.xml"),
                                                File("sealed.dat"), message))
        << message;
    const std::string sealed = Read(File("sealed.dat"));
    EXPECT_EQ(sealed.find(request), std::string::npos);
    const TDemoServerKeys keys = ReadDemoServerKeys(Install.Root());
    std::string opened, error;
    ASSERT_TRUE(vendors::DecryptAtServer(sealed, keys.ServerPrivateKeyPem, opened, error)) << error;
    EXPECT_EQ(opened, request);

    const std::string answer = "<fhxx>成功</fhxx>";
    std::string sealedAnswer;
    ASSERT_TRUE(vendors::EncryptAnswer(answer, keys.ClientPublicKeyPem, sealedAnswer, error));
    Write(File("answer.dat"), sealedAnswer);
    ASSERT_TRUE(
        Platform.DecryptFileByCryptType(Config(), "0011", File("answer.dat"), File("answer.xml")))
        << Platform.LastCryptMessage();
    EXPECT_EQ(Read(File("answer.xml")), answer);

    // Laid out again, the installation keeps its keys; another one has keys of its own.
    const std::string clientKey = Read(vendor / "keys/client-key.pem");
    TInstallChoice choice;
    choice.DefaultCompany = false;
    LayOutDefaultInstall(Install.Root(), BuiltPartsOfThisProgram(), choice);
    EXPECT_EQ(Read(vendor / "keys/client-key.pem"), clientKey);
    EXPECT_EQ(ReadDemoServerKeys(Install.Root()).ServerPrivateKeyPem, keys.ServerPrivateKeyPem);
    testsupport::TFixtureInstall other;
    LayDownVendor(other.Root(), {});
    EXPECT_NE(Read(other.Root() / "vendors/keys/client-key.pem"), clientKey);
    EXPECT_NE(ReadDemoServerKeys(other.Root()).ServerPrivateKeyPem, keys.ServerPrivateKeyPem);
}

TEST_F(HostVendorCryptTest, AMissingPartGivesItsMessage) {
    const std::filesystem::path vendor = Install.Root() / "vendors";
    Write(File("plain.xml"), "x");
    struct TCase {
        const char* Name;
        std::function<void()> Break;
        std::string Config;
        const char* Type;
        std::string Message;
    };
    const std::string library = (vendor / "libulvcrypt.so").string();
    const TCase cases[] = {
        {"no configuration", [] {}, File("none.xml"), "0011", "未配置证书厂商，无法加解密文件。"},
        {"type not listed", [] {}, Config(), "0099", "设置的证书类型[0099]在证书配置文件中找不到。"},
        {"no server key",
         [&] { std::filesystem::remove(vendor / "keys/server-pub.pem"); }, Config(), "0011",
         "无法读取密钥文件[" + (vendor / "keys/server-pub.pem").string() + "]。"},
        {"no library", [&] { std::filesystem::remove(library); }, Config(), "0011",
         "加密DLL不存在[" + library + "]。"},
    };
    for (const TCase& c : cases) {
        c.Break();
        std::string message;
        EXPECT_FALSE(Platform.EncryptFileByCryptType(c.Config, c.Type, File("plain.xml"),
                                                     File("sealed.dat"), message))
            << c.Name;
        EXPECT_EQ(message, c.Message) << c.Name;
        EXPECT_FALSE(std::filesystem::exists(File("sealed.dat"))) << c.Name;
        EXPECT_FALSE(
            Platform.DecryptFileByCryptType(c.Config, c.Type, File("plain.xml"), File("open.xml")))
            << c.Name;
        EXPECT_FALSE(Platform.LastCryptMessage().empty()) << c.Name;
        EXPECT_FALSE(std::filesystem::exists(File("open.xml"))) << c.Name;
    }
}

// A fresh installation under the real host and entry plug-in: the registration wizard opens;
// the identity page of the host's region registers through the demo tax server, the detail
// pages save, and the host runs on with the company logged in. The standard route sends the
// number typed twice (J034); the online-tax-account route ("3300") the demo account (J036),
// whose user name is kept in the user configuration.
struct TRouteCase {
    const char* Region;
    const char* Page;
    std::vector<std::pair<const char*, const char*>> Typed;
    const char* Number;
    // Media mode against a tax server that does not answer: the company is created locally.
    bool MediaOffline = false;
};

class HostRegistrationTest : public ::testing::TestWithParam<TRouteCase> {};

TEST_P(HostRegistrationTest, FreshInstallationRegistersThroughTheWizard) {
    const TRouteCase& c = GetParam();
    TDefaultInstall install(false);
    {
        std::ofstream host(install.Root() / TShellPlatformManager::HostSettingsEntry);
        host << "[Host]\nXZQHDM=" << c.Region << "\n";
    }
    const TDemoServerKeys keys = ReadDemoServerKeys(install.Root());
    TEmbeddedServer server(InstallKey(install.Root(), "ConfigFileKey"), ShippedDemoAccount,
                           ShippedDemoPassword, keys.ServerPrivateKeyPem, keys.ClientPublicKeyPem);
    ASSERT_TRUE(server.Start()) << server.LastError();
    THostOptions options;
    options.InstallRoot = install.Root();
    options.ServerUrl = c.MediaOffline ? std::string("https://127.0.0.1:1") : server.BaseUrl();
    options.CAFile = server.CertificateFile();
    THostApp app(options);
    std::vector<std::string> boxes;
    app.Shell().SetMessageBox([&](const std::string& text) { boxes.push_back(text); });

    // The wizard runs modally inside the start: a user fills its pages from a timer.
    std::vector<std::string> seen;
    std::string backupShown;
    bool walked = false;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* wizard = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "TFrmRegisteCompany" && w->isVisible()) wizard = w;
        if (!wizard || walked) return;
        walked = true;
        timer.stop();
        auto next = [&] {
            QTest::mouseClick(wizard->findChild<QWidget*>("btnNext"), Qt::LeftButton);
        };
        auto page = [&] {
            QWidget* step = wizard->findChild<QWidget*>("pnlStep1");
            const auto children = step->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            return children.isEmpty() ? std::string()
                                      : children.front()->objectName().toStdString();
        };
        auto type = [&](const char* name, const char* text) {
            if (auto* edit = wizard->findChild<QLineEdit*>(name)) edit->setText(text);
        };
        seen.push_back(page());
        if (c.MediaOffline)
            QTest::mouseClick(wizard->findChild<QWidget*>("rbMedia"), Qt::LeftButton);
        for (const auto& [name, text] : c.Typed) type(name, text);
        next();
        seen.push_back(page());
        auto* wage = wizard->findChild<QLabel*>("lblYPJGZ");
        seen.push_back(wage ? wage->text().toStdString() : std::string());
        next();
        seen.push_back(page());
        type("edt_XM", "张伟");
        type("edt_SJ", "13800138000");
        next();
        seen.push_back(page());
        type("edt_PassWord", "abc12345");
        type("edt_QRPassWord", "abc12345");
        next();
        seen.push_back(page());
        if (auto* path = wizard->findChild<QLineEdit*>("edt_Path"))
            backupShown = path->text().toStdString();
        next();
        // Whatever stopped the walk ends the wizard, so that the start returns.
        if (wizard->isVisible()) static_cast<QDialog*>(wizard)->done(2);
    });
    timer.start();
    // The new company has no certificate type recorded: the home page asks once; the user
    // closes the question, keeping the first type.
    int certQuestions = 0;
    QTimer certTimer;
    certTimer.setInterval(20);
    QObject::connect(&certTimer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(w);
            if (dialog && dialog->isVisible() && dialog->findChild<QWidget*>("cbxCertType")) {
                ++certQuestions;
                dialog->reject();
            }
        }
    });
    certTimer.start();
    EXPECT_EQ(app.Start(), -1);
    ASSERT_TRUE(walked);
    EXPECT_EQ(certQuestions, 1);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_EQ(seen[0], c.Page);
    EXPECT_EQ(seen[1], "TframeTaxInfo");
    // The assessed monthly wage with its cents.
    EXPECT_NE(seen[2].find('.'), std::string::npos) << seen[2];
    EXPECT_EQ(seen[2].size() - seen[2].find('.'), 3u) << seen[2];
    EXPECT_EQ(seen[3], "TframeTaxorCollect");
    EXPECT_EQ(seen[4], "TframePWDSet");
    EXPECT_EQ(seen[5], "TframeDBBackup");
    // The backup settings reached the host; the company is the host's current one.
    EXPECT_TRUE(app.Shell().Backup().Enable);
    EXPECT_EQ(app.Shell().Backup().SaveLastCnt, 10);
    // One backup folder: the one the wizard shows is the one the host writes to.
    const auto backups = (install.Root() / BackupEntry).lexically_normal();
    EXPECT_EQ(std::filesystem::path(backupShown).lexically_normal(), backups);
    EXPECT_EQ(std::filesystem::path(app.Shell().Backup().BackupPath).lexically_normal(), backups);
    auto portal = rtl::Query<IPlatformPortal>(app.PlatformManager());
    ASSERT_TRUE(portal);
    EXPECT_EQ(portal->GetCurrentCompanyKey(), c.Number);
    if (std::string(c.Page) == "TframeBaseInfo_ZJ") {
        std::ifstream config(app.PlatformManager()->GetSubAppUserConfigFile(
            app.PlatformManager()->GetCurrentSubAppCode()));
        const std::string text((std::istreambuf_iterator<char>(config)),
                               std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("[NetTaxSystemUserName]"), std::string::npos) << text;
        // The route hands the name over as typed; the INI file keeps no surrounding blanks.
        EXPECT_NE(text.find("=demo\n"), std::string::npos) << text;
    }
    app.Finish();
    EXPECT_FALSE(std::filesystem::is_empty(backups));
}

INSTANTIATE_TEST_SUITE_P(
    Routes, HostRegistrationTest,
    ::testing::Values(TRouteCase{"4403",
                                 "TFrameBaseInfo_STD",
                                 {{"edtNSRSBH", "91310115MA1H7XQ25K"},
                                  {"edtQRNSRSBH", "91310115MA1H7XQ25K"}},
                                 "91310115MA1H7XQ25K"},
                      TRouteCase{"3300",
                                 "TframeBaseInfo_ZJ",
                                 {{"edtName", " demo "}, {"edtPassWord", ShippedDemoPassword}},
                                 DemoAccountNsrsbh},
                      TRouteCase{"4403",
                                 "TFrameBaseInfo_STD",
                                 {{"edtNSRSBH", "91310115MA1H7XQ25K"},
                                  {"edtQRNSRSBH", "91310115MA1H7XQ25K"},
                                  {"edtKJYWRMC", "上海明远信息科技有限公司"}},
                                 "91310115MA1H7XQ25K",
                                 true}),
    [](const auto& info) {
        if (info.param.MediaOffline) return std::string("MediaWithoutAnswer");
        return std::string(info.param.Region == std::string("3300") ? "OnlineTaxAccount"
                                                                    : "Standard");
    });

// What the home page's first show tells the user on this installation: nothing, the fixture
// company has its certificate type recorded.
std::vector<std::string> LoginBoxes() { return {}; }

// The import starts the batch reader from the client's folder: the installation lays it there.
// The multi-company desktop launcher names "<root>/Morvel_SH": the host lays it there, and it
// runs the host on that installation with the launcher's arguments, whatever the paths hold.
TEST(HostInstallTest, TheMultiCompanyLauncherRunsTheHostOnItsInstallation) {
    testsupport::TFixtureInstall install;
    const auto root = install.Root() / "it's a \"root\" $HOME";
    std::filesystem::create_directories(root);
    // The host stand-in tells what it was started with.
    const auto program = install.Root() / "host `x`";
    std::ofstream(program) << "#!/bin/sh\nprintf '%s|%s' \"$ULV_INSTALL_DIR\" \"$1\"\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    ASSERT_TRUE(LayMultiCompanyLauncher(root, program));
    const auto launcher = root / MultiCompanyLauncherEntry;
    EXPECT_EQ(::access(launcher.c_str(), X_OK), 0);
    QProcess run;
    run.start(QString::fromStdString(launcher.string()), {QStringLiteral("a b")});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.readAllStandardOutput().toStdString(), root.string() + "|a b");
    // Laid again: the same launcher stays the file it was; one that says otherwise or lost its
    // mode is replaced. A path no script line can hold is refused.
    const auto state = [&] {
        struct stat st {};
        ::stat(launcher.c_str(), &st);
        return std::pair(st.st_ino, st.st_mode & 07777);
    };
    const auto laid = state();
    EXPECT_TRUE(LayMultiCompanyLauncher(root, program));
    EXPECT_EQ(state(), laid);
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_write);
    EXPECT_TRUE(LayMultiCompanyLauncher(root, program));
    EXPECT_NE(state().first, laid.first);
    EXPECT_EQ(state().second, 0700u);
    const auto other = install.Root() / "other host";
    const auto before = state();
    EXPECT_TRUE(LayMultiCompanyLauncher(root, other));
    EXPECT_NE(state().first, before.first);
    std::ifstream script(launcher);
    const std::string text{std::istreambuf_iterator<char>(script), {}};
    EXPECT_NE(text.find("other host"), std::string::npos);
    EXPECT_FALSE(LayMultiCompanyLauncher(root, install.Root() / "x\ny"));
    EXPECT_FALSE(std::filesystem::exists(launcher.string() + ".part"));
}

TEST(HostInstallTest, TheBatchReaderLiesInTheClientsFolderReadyToRun) {
    TDefaultInstall install(false);
    const auto reader = install.Root() / ClientEntry / "xlsreader";
    EXPECT_EQ(::access(reader.c_str(), X_OK), 0) << reader;
}

TEST(HostLoginTest, LogsTheFixtureCompanyIn) {
    TDefaultInstall install(true);
    THostOptions options;
    options.InstallRoot = install.Root();
    THostApp app(options);
    std::vector<std::string> boxes;
    app.Shell().SetMessageBox([&](const std::string& text) { boxes.push_back(text); });
    EXPECT_EQ(app.Start(), -1);
    EXPECT_EQ(boxes, LoginBoxes());
    app.Finish();
}

// The real host logged in, with the withholding view plug-in in the client's folder: the
// functions open their views in the page container.
class HostViewTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(FHost.StartCode, -1); }
    qttest::TLoggedInHost FHost;
    THostApp& FApp = FHost.App();
};

// The reason a function the system does not offer is answered with; empty for any other text.
std::string NotOfferedReasonOf(const std::string& text) {
    for (const TFunctionEntry& e : FunctionTable())
        if (e.NotOffered && text == e.NotOffered) return text;
    return {};
}

// After login every navigation entry and every home card leads somewhere: its view in front
// (the navigation marking it), the settings centre, or, for a function the system does not
// offer, its reason in words (never the bare "该功能暂未提供。"). The host's own entries (the
// home page, the settings) stay after the menus were set for the company, and the home page
// comes back from any view. 申报表报送 shows the withholding main view at its declaration step.
TEST_F(HostViewTest, EveryEntryAndCardOpensItsViewOrSaysItIsNotProvided) {
    QWidget* home = FHost.Shown();
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(home->objectName(), "Tfrm_UlvHomePage");
    auto* nav = FApp.Frame().findChild<QListWidget*>("Navigation");
    ASSERT_NE(nav, nullptr);
    EXPECT_TRUE(FApp.Frame().MenuVisible(SettingsCentreCode));
    EXPECT_TRUE(FApp.Frame().MenuVisible(HomePageCode));
    testsupport::SaveScreenshot(FApp.Frame(), "host_home_after_login.png");
    // The frame names the product, then the company logged in.
    EXPECT_EQ(FApp.Frame().Caption().rfind(std::string(ProductCode) + " — " + DefaultCompanyName, 0),
              0u)
        << FApp.Frame().Caption();
    // Modal windows on the way (the person view's notice, the settings centre) are closed and
    // remembered.
    std::vector<std::string> modals;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modals.push_back(modal->objectName().toStdString());
            modal->close();
        }
    });
    closer.start();
    // Whatever was clicked: a page of its function in front and marked, a dialog, or the
    // reason of a function not offered (`clicked`: the entry's code, empty for a card).
    std::set<std::string> refusedByCards;
    auto outcome = [&](const std::string& what, const std::string& clicked, size_t boxesBefore,
                       size_t modalsBefore) {
        QTest::qWait(300);
        if (FHost.Boxes.size() > boxesBefore) {
            const std::string said = FHost.Boxes.back();
            EXPECT_EQ(FHost.Boxes.size(), boxesBefore + 1) << what;
            if (clicked.empty()) {
                EXPECT_EQ(NotOfferedReasonOf(said), said) << what << " said: " << said;
                refusedByCards.insert(said);
            } else {
                const TFunctionEntry* entry = FindFunction(clicked);
                ASSERT_NE(entry, nullptr) << what;
                EXPECT_STREQ(said.c_str(), entry->NotOffered ? entry->NotOffered : "(a view)")
                    << what;
            }
            return;
        }
        if (modals.size() > modalsBefore) return;
        QWidget* shown = FHost.Shown();
        ASSERT_NE(shown, nullptr) << what;
        const std::string code = FApp.Shell().CurFuncCode();
        EXPECT_NE(FApp.Frame().PageOf(code), NoWindow) << what << " " << code;
        if (const TFunctionEntry* entry = FunctionShowing(code)) {
            ASSERT_NE(nav->currentItem(), nullptr) << what;
            EXPECT_EQ(nav->currentItem()->text().toStdString(), entry->Name) << what;
        }
    };
    for (int i = 0; i < nav->count(); ++i) {
        QListWidgetItem* item = nav->item(i);
        const std::string what = "navigation " + item->text().toStdString();
        SCOPED_TRACE(what);
        ASSERT_FALSE(item->isHidden());
        const size_t boxes = FHost.Boxes.size(), seen = modals.size();
        const std::string code = item->data(Qt::UserRole).toString().toStdString();
        QTest::mouseClick(nav->viewport(), Qt::LeftButton, {}, nav->visualItemRect(item).center());
        if (code.empty()) continue;  // a heading
        outcome(what, code, boxes, seen);
        if (code == SettingsCentreCode) {
            EXPECT_EQ(std::count(modals.begin(), modals.end(), "SettingsCentre"), 1);
        }
        // The entry that names a step shows it in its page.
        if (const TFunctionEntry* entry = FindFunction(code); entry && entry->Step) {
            QWidget* step = FHost.Shown() ? FHost.Shown()->findChild<QWidget*>(
                                                "frm_YKYJReportDeclare")
                                          : nullptr;
            EXPECT_TRUE(step && step->isVisible()) << what;
        }
    }
    for (int c = 0; c < 9; ++c) {
        // Back to the home page through its entry, then the card.
        QListWidgetItem* homeEntry = nav->item(0);
        ASSERT_EQ(homeEntry->data(Qt::UserRole).toString(), QString::fromLatin1(HomePageCode));
        QTest::mouseClick(nav->viewport(), Qt::LeftButton, {},
                          nav->visualItemRect(homeEntry).center());
        QTest::qWait(100);
        ASSERT_EQ(FHost.Shown(), home) << c;
        EXPECT_EQ(nav->currentItem(), homeEntry);
        auto* grid = home->findChild<QWidget*>("grdViewers");
        ASSERT_NE(grid, nullptr);
        const QList<QWidget*> cells = grid->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(cells.size(), 9);
        // The title and the empty cell at the head of the grid do nothing.
        if (c < 2) continue;
        const std::string what = "card " + std::to_string(c);
        SCOPED_TRACE(what);
        const size_t boxes = FHost.Boxes.size(), seen = modals.size();
        QTest::mouseClick(cells[c], Qt::LeftButton, {}, QPoint(20, 20));
        outcome(what, "", boxes, seen);
        if (c != 2 && FHost.Boxes.size() == boxes && modals.size() == seen)
            EXPECT_NE(FHost.Shown(), home) << what;
    }
    EXPECT_EQ(refusedByCards, (std::set<std::string>{PaymentNotOfferedText,
                                                     ClassifiedNotOfferedText,
                                                     NonResidentNotOfferedText}));
}

TEST_F(HostViewTest, WithholdingFunctionShowsTheMainViewInThePageContainer) {
    ASSERT_TRUE(std::filesystem::exists(FHost.Root() / ClientEntry / "libwithholdview.so"));
    const std::string code = "M9101-02-01-00-00";
    ASSERT_STREQ(FindFunction(code)->Name, "综合所得申报");
    std::string params;
    ASSERT_TRUE(FApp.PlatformManager()->OpenFunction(0, code, params)) << params;
    EXPECT_EQ(params, "");
    QWidget* view = FHost.Shown();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->metaObject()->className(), "withholdview::Tfrm_YKYJView_Main");
    EXPECT_EQ(view->parentWidget(), FApp.Frame().Container());
    EXPECT_TRUE(view->isVisible());
    auto* nav = FApp.Frame().findChild<QListWidget*>("Navigation");
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->currentItem()->text().toStdString(), "综合所得申报");
    // The view got the host's registry: its handle there is the page's, and step 1's income-item
    // chooser opened inside it.
    const THandle page = FApp.Frame().PageOf(code);
    EXPECT_EQ(FApp.Windows().FindWindow(page), view);
    auto* chooser = view->findChild<QWidget*>("frm_SelectSDXM");
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->parentWidget()->objectName(), "pnlMain");

    // Opened again: the same page comes to the front.
    ASSERT_TRUE(FApp.PlatformManager()->OpenFunction(0, code, params));
    EXPECT_EQ(FHost.Shown(), view);
    // The home page and the view.
    EXPECT_EQ(FApp.Frame().Pages().size(), 2u);

    // Closed by the user: the page goes and the function opens a new view.
    QPointer<QWidget> closed(view);
    view->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(FApp.Frame().Pages().size(), 1u);
    ASSERT_TRUE(FApp.PlatformManager()->OpenFunction(0, code, params));
    view = FHost.Shown();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->metaObject()->className(), "withholdview::Tfrm_YKYJView_Main");
    EXPECT_TRUE(view->isVisible());

    // A view the host's entry does not open (the calculation step opens only inside the main
    // view) answers -1: false with the reason, nothing shown.
    params = "NbFuncCode=06-04-00-00;";
    EXPECT_FALSE(FApp.PlatformManager()->OpenFunction(0, "M9300-06-04-00-00", params));
    EXPECT_EQ(shellview::GetParamValue(params, ExecuteMsgName), NotProvidedText);
    EXPECT_EQ(FHost.Shown(), view);
    EXPECT_EQ(FApp.Frame().Pages().size(), 2u);
    EXPECT_EQ(FHost.Boxes, LoginBoxes());
}

TEST_F(HostViewTest, LoggedInUserSeesTheHomePageAndOpensAFunctionFromIt) {
    QWidget* home = FHost.Shown();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->objectName(), "Tfrm_UlvHomePage");
    EXPECT_TRUE(home->isVisible());
    // The month the client works in: the one before today's, never before January 2019.
    const QDate prior = std::max(QDate::currentDate().addMonths(-1), QDate(2019, 1, 1));
    auto* month = home->findChild<QDateEdit*>("dtSDYF");
    ASSERT_NE(month, nullptr);
    EXPECT_TRUE(month->isVisible());
    EXPECT_EQ(month->text(), prior.toString(QString::fromUtf8("yyyy年MM月")));
    auto* grid = home->findChild<QWidget*>("grdViewers");
    ASSERT_NE(grid, nullptr);
    const QList<QWidget*> cells = grid->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(cells.size(), 9);
    auto* pending = home->findChild<QLabel*>("pnlNewCent");
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->text().toStdString(), "暂无待处理事项");
    EXPECT_TRUE(pending->isVisible());
    // The page registered itself as the client's main view.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return FApp.Windows().FindWindow(hostlib::FindWindowByClass("Tfrm_UlvHomePage")) ==
                   home;
        },
        2000));
    // "综合所得申报" opens the withholding view.
    QTest::mouseClick(cells[5], Qt::LeftButton, {}, QPoint(20, 20));
    QWidget* view = FHost.Shown();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->metaObject()->className(), "withholdview::Tfrm_YKYJView_Main");
    EXPECT_EQ(FHost.Boxes, LoginBoxes());
}

// A month chosen on the home page is the month every view shows from then on: the pages opened
// for the month before close, and the withholding view, its header and the bonus list opened
// from it show the new month, the bonus list ready to add to.
TEST_F(HostViewTest, AMonthChosenOnTheHomePageIsTheMonthEveryViewShows) {
    QWidget* home = FHost.Shown();
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(home->objectName(), "Tfrm_UlvHomePage");
    auto* grid = home->findChild<QWidget*>("grdViewers");
    ASSERT_NE(grid, nullptr);
    const QList<QWidget*> cells = grid->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(cells.size(), 9);
    const QString monthFormat = QString::fromUtf8("yyyy年MM月");
    const QDate today = QDate::currentDate();
    const QString before = std::max(today.addMonths(-1), QDate(2019, 1, 1)).toString(monthFormat);
    const QString after = QDate(today.year(), today.month(), 1).toString(monthFormat);
    auto header = [](QWidget* view) {
        auto* label = view ? view->findChild<QLabel*>("lbl_NY") : nullptr;
        return label ? label->text() : QString();
    };

    // "综合所得申报" for the month the client starts in.
    QTest::mouseClick(cells[5], Qt::LeftButton, {}, QPoint(20, 20));
    QPointer<QWidget> view = FHost.Shown();
    ASSERT_NE(view, nullptr);
    ASSERT_STREQ(view->metaObject()->className(), "withholdview::Tfrm_YKYJView_Main");
    ASSERT_TRUE(QTest::qWaitFor([&] { return header(view) == before; }, 5000)) << header(view).toStdString();

    // Home through the navigation, and this month through the picker.
    auto* nav = FApp.Frame().findChild<QListWidget*>("Navigation");
    ASSERT_NE(nav, nullptr);
    const QList<QListWidgetItem*> homes = nav->findItems(QString::fromUtf8("首页"), Qt::MatchExactly);
    ASSERT_EQ(homes.size(), 1);
    QTest::mouseClick(nav->viewport(), Qt::LeftButton, {}, nav->visualItemRect(homes[0]).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return FHost.Shown() == home; }, 5000));
    auto* month = home->findChild<QDateEdit*>("dtSDYF");
    ASSERT_NE(month, nullptr);
    QTest::mouseClick(month, Qt::LeftButton);
    const QString label = today.month() <= 10 ? QString("lbl%1YF").arg(today.month())
                                              : QString("lblYF%1").arg(today.month());
    auto* chosen = home->findChild<QLabel*>(label);
    ASSERT_NE(chosen, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen->isVisible(); }, 5000));
    QTest::mouseClick(chosen, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return month->text() == after; }, 5000))
        << month->text().toStdString();
    // The page made for the month before is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isNull(); }, 5000));

    // Opened again, the view and what it opens show the new month at once.
    QTest::mouseClick(cells[5], Qt::LeftButton, {}, QPoint(20, 20));
    view = FHost.Shown();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return header(view) == after; }, 5000))
        << header(view).toStdString();
    auto* items = view->findChild<QTreeWidget*>("VSTMain");
    ASSERT_NE(items, nullptr);
    const QList<QTreeWidgetItem*> bonus =
        items->findItems(QString::fromUtf8("全年一次性奖金收入"), Qt::MatchExactly, 0);
    ASSERT_EQ(bonus.size(), 1);
    const QRect row = items->visualItemRect(bonus[0]);
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 20, row.center().y()));
    // The bonus list comes in front as a page of its own.
    QAbstractButton* add = nullptr;
    QWidget* list = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            list = FHost.Shown();
            for (auto* b : list ? list->findChildren<QAbstractButton*>("btn_Add") : QList<QAbstractButton*>())
                if (b->isVisible()) add = b;
            return add != nullptr;
        },
        5000));
    EXPECT_EQ(header(list), after);
    EXPECT_TRUE(add->isEnabled());
    EXPECT_EQ(FHost.Boxes, LoginBoxes());
}

// The function opened while the home page is shown, from its card (the cards name it under the
// client's code) or by a plug-in through the platform manager, is the page shown: in front of
// the container, the home page hidden, the navigation and the shell's current function
// following it, as after a navigation click. A card whose view does not open changes nothing.
TEST_F(HostViewTest, FunctionOpenedOverTheHomePageIsShownInFront) {
    QWidget* home = FHost.Shown();
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(home->objectName(), "Tfrm_UlvHomePage");
    auto* grid = home->findChild<QWidget*>("grdViewers");
    ASSERT_NE(grid, nullptr);
    const QList<QWidget*> cells = grid->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(cells.size(), 9);
    QWidget* container = FApp.Frame().Container();
    const std::string homeCode = FApp.Frame().Pages().at(FApp.Windows().RegisterWindow(home));
    auto* nav = FApp.Frame().findChild<QListWidget*>("Navigation");
    ASSERT_NE(nav, nullptr);
    // The person view's notice, shown once per company from its first show, is closed.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    closer.start();
    const struct {
        int Cell;  // -1: opened through the platform manager
        const char* Code;
        // The function its page is shown for: the table's code, also for a withholding view
        // opened by its view code.
        const char* Page;
        const char* View;  // nullptr: the view does not open
        const char* Marked;
    } cases[] = {
        {3, "", "M9300-02-01-00-00", "frmNsrMgrView", "人员信息采集"},
        {5, "", "M9101-02-01-00-00", "frm_YKYJView_Main", "综合所得申报"},
        {-1, "03300-02-01-00-00", "M9300-02-01-00-00", "frmNsrMgrView", "人员信息采集"},
        {-1, "M9101-02-01-00-00", "M9101-02-01-00-00", "frm_YKYJView_Main", "综合所得申报"},
        // "专项附加扣除信息采集" opens the children's education list, marked under the deduction
        // heading; another kind by its code marks its own entry.
        {4, "", "M9300-08-03-00-00", "TFrm_ZXFJKCZNJY", "子女教育支出"},
        {-1, "M9300-08-05-00-00", "M9300-08-05-00-00", "TFrm_ZXFJKCZFDK", "住房贷款利息支出"},
        // "税款缴纳": no payment is offered; the host says so and why.
        {8, "", "M9300-07-01-00-00", nullptr, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Page) + " from cell " + std::to_string(c.Cell));
        ASSERT_EQ(FHost.Shown(), home);
        ASSERT_TRUE(home->isVisible());
        const std::string current = FApp.Shell().CurFuncCode();
        const QListWidgetItem* marked = nav->currentItem();
        std::string params;
        if (c.Cell >= 0)
            QTest::mouseClick(cells[c.Cell], Qt::LeftButton, {}, QPoint(20, 20));
        else
            EXPECT_TRUE(FApp.PlatformManager()->OpenFunction(0, c.Code, params)) << params;
        // What the view's first show runs from the event loop has run.
        QTest::qWait(300);
        if (!c.View) {
            EXPECT_EQ(FHost.Shown(), home);
            EXPECT_TRUE(home->isVisible());
            EXPECT_EQ(FApp.Frame().PageOf(c.Page), NoWindow);
            EXPECT_EQ(nav->currentItem(), marked);
            EXPECT_EQ(FApp.Shell().CurFuncCode(), current);
            continue;
        }
        QWidget* view = FApp.Windows().FindWindow(FApp.Frame().PageOf(c.Page));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->objectName().toStdString(), c.View);
        EXPECT_EQ(FHost.Shown(), view);
        EXPECT_TRUE(view->isVisible());
        EXPECT_FALSE(home->isVisible());
        QWidget* front = container->childAt(container->rect().center());
        EXPECT_TRUE(front == view || view->isAncestorOf(front))
            << (front ? front->objectName().toStdString() : "nothing");
        ASSERT_NE(nav->currentItem(), nullptr);
        EXPECT_EQ(nav->currentItem()->text().toStdString(), c.Marked);
        EXPECT_EQ(FApp.Shell().CurFuncCode(), c.Page);
        EXPECT_EQ(hostlib::GetCurFuncCode(), c.Page);
        // Closed by the user: the home page comes back for the next case, its function the
        // current one again.
        view->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(FApp.Shell().CurFuncCode(), homeCode);
    }
    std::vector<std::string> boxes = LoginBoxes();
    boxes.push_back(PaymentNotOfferedText);
    EXPECT_EQ(FHost.Boxes, boxes);
}

// The withholding main view is one function whichever road opens it: the navigation, the home
// page's card, the person view's "下一步，报表填写" (the view code under the client's code). A
// second road shows the view already open in front, as a second navigation click does; its
// close shows the home page again.
TEST_F(HostViewTest, MainViewOpenedByEveryRoadIsOneView) {
    QWidget* home = FHost.Shown();
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(home->objectName(), "Tfrm_UlvHomePage");
    const std::string homeCode = FApp.Frame().Pages().at(FApp.Windows().RegisterWindow(home));
    auto* grid = home->findChild<QWidget*>("grdViewers");
    ASSERT_NE(grid, nullptr);
    const QList<QWidget*> cells = grid->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(cells.size(), 9);
    auto* nav = FApp.Frame().findChild<QListWidget*>("Navigation");
    ASSERT_NE(nav, nullptr);
    QListWidgetItem* declare = nullptr;
    for (int i = 0; i < nav->count(); ++i)
        if (nav->item(i)->text() == QStringLiteral("综合所得申报")) declare = nav->item(i);
    ASSERT_NE(declare, nullptr);
    auto mainViews = [&] {
        int n = 0;
        for (const auto& [handle, code] : FApp.Frame().Pages())
            if (QWidget* w = FApp.Windows().FindWindow(handle);
                w && w->objectName() == "frm_YKYJView_Main")
                ++n;
        return n;
    };
    auto openNextStep = [&] {
        std::string params;
        EXPECT_TRUE(FApp.PlatformManager()->OpenFunction(0, "03300-06-01-00-00", params))
            << params;
    };
    // Each road first; then the others, each with the home page brought in front between.
    const struct {
        const char* Road;
        std::function<void()> Open;
    } roads[] = {
        {"navigation", [&] { emit nav->itemClicked(declare); }},
        {"card", [&] { QTest::mouseClick(cells[5], Qt::LeftButton, {}, QPoint(20, 20)); }},
        {"下一步", openNextStep},
    };
    for (const auto& first : roads) {
        SCOPED_TRACE(std::string("first ") + first.Road);
        first.Open();
        QTest::qWait(300);
        QWidget* view = FHost.Shown();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->objectName(), "frm_YKYJView_Main");
        for (const auto& again : roads) {
            SCOPED_TRACE(std::string("again ") + again.Road);
            // The home page in front, as when the user goes back to it.
            FApp.Frame().ShowPage(home, homeCode);
            ASSERT_EQ(FHost.Shown(), home);
            again.Open();
            QTest::qWait(100);
            EXPECT_EQ(mainViews(), 1);
            EXPECT_EQ(FHost.Shown(), view);
            EXPECT_TRUE(view->isVisible());
            EXPECT_FALSE(home->isVisible());
            EXPECT_EQ(FApp.Frame().PageOf("M9101-02-01-00-00"),
                      FApp.Windows().RegisterWindow(view));
            EXPECT_EQ(FApp.Shell().CurFuncCode(), "M9101-02-01-00-00");
            EXPECT_EQ(nav->currentItem(), declare);
        }
        // The pages: the home page and the one main view.
        EXPECT_EQ(FApp.Frame().Pages().size(), 2u);
        view->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(FHost.Shown(), home);
        EXPECT_TRUE(home->isVisible());
        EXPECT_EQ(mainViews(), 0);
        EXPECT_EQ(FApp.Shell().CurFuncCode(), homeCode);
    }
    EXPECT_EQ(FHost.Boxes, LoginBoxes());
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
    EXPECT_EQ(FApp.Windows().FindWindow(FApp.Frame().PageOf(code)), view);
    // The tabs and the month are shown; the list loads from the view's own timer.
    auto* home = view->findChild<QWidget*>("btnChinese");
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->isVisible());
    EXPECT_EQ(FHost.Boxes, LoginBoxes());
}

TEST_F(HostViewTest, DeductionEntriesOpenEachKindsList) {
    // The reduction schedule's menu code names no view of the host's table.
    std::string params = "Code=02-01;";
    EXPECT_FALSE(FApp.PlatformManager()->OpenFunction(0, "M9101-02-01-15-00", params));
    EXPECT_EQ(shellview::GetParamValue(params, ExecuteMsgName), NotProvidedText);
    EXPECT_EQ(shellview::GetParamValue(params, "Code"), "02-01");
    EXPECT_EQ(FHost.Boxes, LoginBoxes());

    // From the navigation: each kind's entry under the deduction heading shows its list in the
    // page container, each its own page; the heading opens nothing.
    auto* nav = FApp.Frame().findChild<QListWidget*>("Navigation");
    ASSERT_NE(nav, nullptr);
    auto entry = [&](const char* text) -> QListWidgetItem* {
        for (int i = 0; i < nav->count(); ++i)
            if (nav->item(i)->text() == QString::fromUtf8(text)) return nav->item(i);
        return nullptr;
    };
    QListWidgetItem* heading = entry("专项附加扣除信息采集");
    ASSERT_NE(heading, nullptr);
    EXPECT_FALSE(heading->flags() & Qt::ItemIsSelectable);
    QWidget* before = FHost.Shown();
    QTest::mouseClick(nav->viewport(), Qt::LeftButton, {}, nav->visualItemRect(heading).center());
    QTest::qWait(100);
    EXPECT_EQ(FHost.Shown(), before);
    EXPECT_NE(nav->currentItem(), heading) << "the mark stays on the page shown";
    const struct {
        const char* Entry;
        const char* Code;
        const char* View;
        const char* Caption;
    } kinds[] = {
        {"继续教育支出", "M9300-08-01-00-00", "TFrm_ZXFJKCJXJY", "专项附加扣除_继续教育支出管理"},
        {"住房租金支出", "M9300-08-02-00-00", "TFrm_ZXFJKCZFZJ", "专项附加扣除_住房租金支出管理"},
        {"子女教育支出", "M9300-08-03-00-00", "TFrm_ZXFJKCZNJY", "专项附加扣除_子女教育支出管理"},
        {"大病医疗支出", "M9300-08-04-00-00", "Tfrm_ZXFJKCDBYL", "专项附加扣除_大病医疗支出管理"},
        {"住房贷款利息支出", "M9300-08-05-00-00", "TFrm_ZXFJKCZFDK",
         "专项附加扣除_住房贷款支出管理"},
        {"赡养老人支出", "M9300-08-06-00-00", "Tfrm_ZXFJKCSYLR", "专项附加扣除_赡养老人支出管理"}};
    for (const auto& [text, code, name, title] : kinds) {
        SCOPED_TRACE(text);
        QListWidgetItem* item = entry(text);
        ASSERT_NE(item, nullptr);
        EXPECT_GT(nav->row(item), nav->row(heading));
        QTest::mouseClick(nav->viewport(), Qt::LeftButton, {}, nav->visualItemRect(item).center());
        QTest::qWait(300);
        QWidget* shown = FHost.Shown();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->objectName().toStdString(), name);
        EXPECT_EQ(shown->parentWidget(), FApp.Frame().Container());
        EXPECT_EQ(FApp.Windows().FindWindow(FApp.Frame().PageOf(code)), shown);
        EXPECT_EQ(nav->currentItem(), item);
        // The list says which kind it shows.
        auto* caption = shown->findChild<QLabel*>("lblCaption");
        ASSERT_NE(caption, nullptr);
        EXPECT_TRUE(caption->isVisible());
        EXPECT_EQ(caption->text().toStdString(), title);
    }
    EXPECT_EQ(FHost.Boxes, LoginBoxes());
    // The lists' amounts are registered with Qt by the host, not by the plug-ins it unloads.
    EXPECT_EQ(qttest::TypesRegisteredFromPlugIns(FHost.Root()), std::vector<std::string>{});
}

}  // namespace
}  // namespace host

#include "svclib/HttpClient.h"
#include <map>
#include <QDate>
#include <tuple>

namespace host {
namespace {

// The demo server asked over plain JSON, as the client's requests without a sealed file are.
nlohmann::json AskDemo(TEmbeddedServer& server, const std::string& action,
                       const nlohmann::json& body) {
    auto client = rtl::MakeRef<svclib::THttpClient>();
    client->SetCAFile(server.CertificateFile());
    client->SetServer(0, server.BaseUrl() + "/dudi/service/" + action, 0, 5, 0, 0);
    auto request = client->GetRequestParams();
    request->Clear();
    request->SetBody(body.dump());
    auto response = client->GetResponseParams();
    EXPECT_TRUE(client->PostRequest(request.Get(), response.Get(), 0));
    return nlohmann::json::parse(response->GetBody(), nullptr, false);
}

TEST(DemoServerTest, AnswersOverHttpsWithItsCertificateTrusted) {
    TEmbeddedServer server("demo-key", "demo-clerk", "Clerk2026", "", "");
    ASSERT_TRUE(server.Start()) << server.LastError();
    auto ask = [&](const std::string& action, const nlohmann::json& body) {
        return AskDemo(server, action, body);
    };
    const std::string number = "91110108MA0000000X";
    const auto companies = ask("J034", {{"nsrsbh", number}, {"djxh", ""}, {"hqkzxx", "Y"}});
    ASSERT_EQ(companies["data"]["qylist"].size(), 1u);
    EXPECT_EQ(companies["data"]["qylist"][0]["jcxx"]["djxh"], DemoDjxh(number));
    EXPECT_EQ(companies["data"]["qylist"][0]["jcxx"]["nsrmc"], "演示企业000X");
    // An office whose companies deduct the tax-deferred pension (see DemoRulesTest).
    EXPECT_EQ(companies["data"]["qylist"][0]["jcxx"]["zgswj_dm"], std::string(DemoTaxOffice));
    const auto assessed = ask("J042", {{"djxh", DemoDjxh(number)}, {"swjgdm", ""}, {"hqkzxx", "Y"}});
    EXPECT_EQ(assessed["data"]["qyxx"]["jcxx"]["nsrsbh"], number);
    EXPECT_EQ(assessed["data"]["gzwj"]["xtcsGz"]["gzLb"][0]["dm"], "smdlkg");
    EXPECT_EQ(assessed["data"]["gzwj"]["xtcsGz"]["gzLb"][0]["nr"], "N");
    EXPECT_TRUE(ask("J034", {{"nsrsbh", "not-a-number"}})["data"]["qylist"].empty());
    const auto login = ask("J069", {{"dlbz", "demo-clerk"}, {"mm", "Clerk2026"}});
    EXPECT_EQ(login["data"]["xm"], DemoPersonName);
    const auto code = ask("J071", nlohmann::json::object());
    const std::string wybs = code["data"]["wybs"].get<std::string>();
    std::vector<std::string> states;
    for (int i = 0; i < DemoQrPolls; ++i)
        states.push_back(ask("J072", {{"wybs", wybs}})["data"]["status"].get<std::string>());
    EXPECT_EQ(states, (std::vector<std::string>{"01", "01", "04"}));
}

// A host started from its installation has no build to take a certificate from: the installation
// makes its own, private, kept when laid out again; another installation has another.
TEST(DemoServerTest, ServesWithTheCertificateItsInstallationMade) {
    TDefaultInstall install{false};
    const TDemoServerTls tls = DemoServerTls(install.Root());
    struct stat st {};
    ASSERT_EQ(stat(tls.KeyFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    TEmbeddedServer server("demo-key", "demo-clerk", "Clerk2026", "", "", {}, tls.CertFile,
                           tls.KeyFile);
    ASSERT_TRUE(server.Start()) << server.LastError();
    EXPECT_EQ(server.CertificateFile(), tls.CertFile.string());
    const auto companies =
        AskDemo(server, "J034", {{"nsrsbh", "91110108MA0000000X"}, {"djxh", ""}, {"hqkzxx", "Y"}});
    EXPECT_EQ(companies["data"]["qylist"].size(), 1u) << companies;

    const auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string cert = read(tls.CertFile);
    MakeDemoServerCertificate(install.Root());
    EXPECT_EQ(read(tls.CertFile), cert);
    testsupport::TFixtureInstall other;
    LayDownVendor(other.Root(), {});
    EXPECT_NE(read(DemoServerTls(other.Root()).CertFile), cert);
}

namespace fs = std::filesystem;

TEST(DemoServerTest, AssessesTheYearsHousingFundLimitAndReductionItems) {
    TEmbeddedServer server("demo-key", "demo-clerk", "Clerk2026", "", "");
    ASSERT_TRUE(server.Start()) << server.LastError();
    const std::string number = "91110108MA0000000X";
    AskDemo(server, "J034", {{"nsrsbh", number}, {"djxh", ""}, {"hqkzxx", "Y"}});
    const auto rules = AskDemo(server, "J042", {{"djxh", DemoDjxh(number)}, {"swjgdm", ""},
                                                {"hqkzxx", "Y"}})["data"]["gzwj"];
    const std::string year = QDate::currentDate().toString("yyyy").toStdString();
    const std::string lastYear = QDate::currentDate().addYears(-1).toString("yyyy").toStdString();
    // Each of the two years, as the income month may lie in the year before.
    for (const auto& [kind, list, value, expected] :
         {std::tuple{"gjjxxGz", "sxjeLb", "je", DemoHousingFundLimit},
          std::tuple{"pjgzxxGz", "ypjgzLb", "pjgz", DemoAverageWage}}) {
        SCOPED_TRACE(kind);
        const auto& rows = rules[kind][list];
        ASSERT_EQ(rows.size(), 2u) << rules.dump();
        // Dates as the rule sets write them, compared by their first six digits.
        EXPECT_EQ(rows[0]["yxqq"], lastYear + "0101");
        EXPECT_EQ(rows[1]["yxqq"], year + "0101");
        EXPECT_EQ(rows[1]["yxqz"], year + "1231");
        EXPECT_EQ(rows[1][value], expected);
    }
    // Three times the average wage at 12 %.
    EXPECT_EQ(std::stod(DemoAverageWage) * 3 * 0.12, std::stod(DemoHousingFundLimit));
    for (const char* kind : {"jmxxGz", "jmxxyhGz"}) {
        SCOPED_TRACE(kind);
        ASSERT_FALSE(rules[kind]["jmxxLb"].empty()) << rules.dump();
        // Each item's natures are a list, also when there is one.
        for (const auto& item : rules[kind]["jmxxLb"]) {
            EXPECT_TRUE(item["jmxzLb"].is_array()) << item.dump();
            EXPECT_FALSE(item["jmxzLb"].empty());
        }
    }
}

TEST(DemoServerTest, RemembersItsCompaniesAcrossRestartsInAPrivateFile) {
    testsupport::TFixtureInstall install;
    const fs::path state = install.Root() / "demo" / "state.json";
    fs::create_directories(state.parent_path());
    const std::string number = "91110108MA0000000X";
    const nlohmann::json assessedOf = {{"djxh", DemoDjxh(number)}, {"swjgdm", ""}, {"hqkzxx", "Y"}};
    {
        TEmbeddedServer server("demo-key", "demo-clerk", "Clerk2026", "", "", state);
        ASSERT_TRUE(server.Start()) << server.LastError();
        EXPECT_FALSE(AskDemo(server, "J042", assessedOf).contains("data"));
        AskDemo(server, "J034", {{"nsrsbh", number}, {"djxh", ""}, {"hqkzxx", "Y"}});
        EXPECT_EQ(server.StateError(), "");
    }
    ASSERT_TRUE(fs::exists(state));
    EXPECT_EQ(fs::status(state).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    {
        // Started again: the company's assessment is answered without asking J034 first.
        TEmbeddedServer server("demo-key", "demo-clerk", "Clerk2026", "", "", state);
        ASSERT_TRUE(server.Start()) << server.LastError();
        EXPECT_EQ(server.StateError(), "");
        EXPECT_EQ(AskDemo(server, "J042", assessedOf)["data"]["qyxx"]["jcxx"]["nsrsbh"], number);
    }
    // A damaged file is kept aside and the server starts afresh.
    { std::ofstream(state, std::ios::trunc) << "{\"version\":1,\"companies\":["; }
    TEmbeddedServer server("demo-key", "demo-clerk", "Clerk2026", "", "", state);
    EXPECT_NE(server.StateError().find("state.json.damaged"), std::string::npos)
        << server.StateError();
    EXPECT_TRUE(fs::exists(state.string() + ".damaged"));
    ASSERT_TRUE(server.Start()) << server.LastError();
    EXPECT_FALSE(AskDemo(server, "J042", assessedOf).contains("data"));
}

// Every handler says what it does to the server's state, and what changes it is replayed after a
// restart: a declaration password set by "J031" and changed by file ("6029") holds afterwards.
TEST(DemoServerTest, EveryHandlerThatChangesStateIsReplayedAfterARestart) {
    testsupport::TFixtureInstall install;
    const fs::path state = install.Root() / "demo" / "state.json";
    fs::create_directories(state.parent_path());
    {
        TEmbeddedServer server("demo-key", "demo-clerk", "Clerk2026", "", "", state);
        std::map<std::string, taxsim::TEffect> effects;
        for (const auto& [key, effect] : server.Handlers()) {
            EXPECT_NE(effect, taxsim::TEffect::Undeclared) << key.Value << " does not say";
            effects[key.Value] = effect;
        }
        for (const char* changer : {"J031", "6029", "J063", "J064", "J055", "J131", "J132", "6012",
                                    "6022", "6047", "/taxsim/declared"})
            EXPECT_EQ(effects[changer], taxsim::TEffect::Changes) << changer;
        for (const char* reader : {"J030", "J042", "J057", "J078", "J133", "6028"})
            EXPECT_EQ(effects[reader], taxsim::TEffect::Reads) << reader;
    }
    const std::string number = "91110108MA0000000X";
    const std::string djxh = DemoDjxh(number);
    const std::string first = "4b9d4ce09ca828134e834333031d8fa7";   // MD5 of "First#2026"
    const std::string second = "a59bdb404f99827fc88a4e58c85e543e";  // MD5 of "Second#2026"
    auto verify = [&](TEmbeddedServer& server, const std::string& digest) {
        const auto code =
            AskDemo(server, "J118", {{"yblsh", "1"}, {"djxh", djxh}, {"sbmm", digest}})["errorCode"];
        return code.is_string() ? code.get<std::string>() : std::string();
    };
    {
        TEmbeddedServer server("demo-key", "demo-clerk", "Clerk2026", "", "", state);
        ASSERT_TRUE(server.Start()) << server.LastError();
        AskDemo(server, "J034", {{"nsrsbh", number}, {"djxh", ""}, {"hqkzxx", "Y"}});
        AskDemo(server, "J031", {{"djxh", djxh}, {"yblsh", "1"}, {"oldsbmm", ""}, {"newsbmm", first}});
        auto client = rtl::MakeRef<svclib::THttpClient>();
        client->SetCAFile(server.CertificateFile());
        client->SetServer(0, server.BaseUrl() + "/", 0, 5, 0, 0);
        auto request = client->GetRequestParams();
        request->Clear();
        for (const auto& [name, value] : {std::pair{"ACTION_CODE", "6029"},
                                          std::pair{"ZZDJXH", djxh.c_str()},
                                          std::pair{"SBMM", first.c_str()},
                                          std::pair{"NEWSBMM", second.c_str()}})
            request->SetValue(name, value);
        auto response = client->GetResponseParams();
        ASSERT_TRUE(client->PostRequest(request.Get(), response.Get(), 0));
        EXPECT_EQ(verify(server, second), "");
        EXPECT_EQ(server.StateError(), "");
    }
    TEmbeddedServer server("demo-key", "demo-clerk", "Clerk2026", "", "", state);
    ASSERT_TRUE(server.Start()) << server.LastError();
    EXPECT_EQ(verify(server, second), "");
    EXPECT_NE(verify(server, first), "");
}

// A server killed while it wrote its state leaves a temporary beside it: the next server on that
// state removes it, but not while another server (another process) holds the state.
TEST(DemoServerTest, TheNextServerRemovesTheTemporariesOfAKilledOne) {
    testsupport::TFixtureInstall install;
    const fs::path state = install.Root() / "demo" / "state.json";
    fs::create_directories(state.parent_path());
    const fs::path left = state.parent_path() / ".state.json.Ab12Cd";
    {
        TEmbeddedServer holding("demo-key", "demo-clerk", "Clerk2026", "", "", state);
        std::ofstream(left) << "{\"version\":1,";
        TEmbeddedServer second("demo-key", "demo-clerk", "Clerk2026", "", "", state);
        EXPECT_TRUE(fs::exists(left));
    }
    TEmbeddedServer next("demo-key", "demo-clerk", "Clerk2026", "", "", state);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_EQ(fs::status(state.string() + ".lock").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(FrameMessageTest, BalloonsShowAndClose) {
    hostlib::DoPopupBalloon(FFrame.Handle(), "请输入纳税人识别号", hostlib::TBalloonPlacement::Below);
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "Balloon" && w->isVisible()) ++shown;
    EXPECT_EQ(shown, 1);
    hostlib::CloseBalloons();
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
    EXPECT_EQ(hostlib::GetSubAppMoudleByPath(client + "libshellview.so"), "M9");
    EXPECT_EQ(hostlib::GetSubAppMoudleByPath("/elsewhere/lib.so"), "");
    EXPECT_EQ(hostlib::GetALLProductCodeList(), std::vector<std::string>{"M9"});
    EXPECT_EQ(hostlib::ktAppVerTypeCode(), "10");
    hostlib::SetSubAppCommonUserConfigParam("M9", "Run", "Last", "x=1;y");
    EXPECT_EQ(rtl::TIniFile(hostlib::GetSubAppCommonUserConfigFile("M9")).ReadString("Run", "Last", ""),
              "x=1;y");
    hostlib::SwitchCompanyContext({"91110108MA0000000X", "演示企业", "1"});
    EXPECT_EQ(hostlib::GetCompanyInfoVO().Name, "演示企业");
    EXPECT_EQ(hostlib::FindWindowByClass("Tfrm_MainFrame"), frame.Handle());
    int exitCode = -1;
    shell.SetExitHandler([&](int code) { exitCode = code; });
    hostlib::requestExit(3);
    EXPECT_EQ(exitCode, 3);
    hostlib::RegisterHost(nullptr);
    EXPECT_EQ(hostlib::GetMainFrameHandle(), -1);
    EXPECT_EQ(hostlib::GetAppPath(), "");
}

}  // namespace
}  // namespace host


namespace host {
namespace {

TEST(HostPortalTest, MenusCompaniesTaxClerkAndCaption) {
    THostWindows windows;
    TMainFrame frame(windows, {});
    frame.SetNavigation({{"A", "甲"}, {"B", "乙"}});
    TPortalFrame binding;
    binding.MenuCodes = [&] { return frame.MenuCodes(); };
    binding.SetMenuVisible = [&](const std::string& c, bool v) { frame.SetMenuVisible(c, v); };
    binding.SetCaption = [&](const std::string& c) { frame.SetCaption(c); };
    auto portal = rtl::MakeRef<THostPortal>(binding);
    EXPECT_EQ(portal->GetMenuFuncCodes(), (std::vector<std::string>{"A", "B"}));
    portal->SetMenusVisible("B, A", false);
    EXPECT_FALSE(frame.MenuVisible("A"));
    portal->SetMenusVisible("A", true);
    EXPECT_TRUE(frame.MenuVisible("A"));
    EXPECT_FALSE(frame.MenuVisible("B"));

    std::string message, params;
    EXPECT_EQ(portal->AddCompany(0, "u", "91110108MA0000000X", "演示企业", "", message, params), 0);
    const std::string id = portal->GetCompanyId("91110108MA0000000X");
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(portal->AddCompany(0, "u", "91110108MA0000000X", "演示企业", "", message, params), 0);
    std::vector<std::string> list;
    ASSERT_TRUE(portal->GetCompanyList(list));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(portal->SwitchCompanyContext("91110108MA0000000X"), 0);
    EXPECT_EQ(portal->GetCurrentCompanyName(), "演示企业");
    std::string value;
    ASSERT_TRUE(portal->GetCurrentVOParam("QYDJXH", value));
    EXPECT_EQ(value, id);
    EXPECT_EQ(portal->SwitchCompanyContext("unknown"), -1);

    TBsyUser clerk;
    EXPECT_EQ(portal->GetBsyUser(clerk), -1);
    std::string user;
    EXPECT_EQ(portal->AddBsy("13800000000", 0, params, user, message, 0, "admin", "张三"), 0);
    EXPECT_EQ(portal->GetBsyUser(clerk), 0);
    EXPECT_EQ(clerk.Name, "张三");

    portal->SetFrameCaption("UlvKHD — 演示企业", 0);
    EXPECT_EQ(frame.Caption(), "UlvKHD — 演示企业");
    EXPECT_EQ(portal->DeleteCompany(id, 0, "u", message), 0);
    EXPECT_EQ(portal->GetCurrentCompanyKey(), "");
}

}  // namespace
}  // namespace host

#include <dlfcn.h>

namespace host {
namespace {

// The real host logged in to the fixture company, with the demo tax server, and the entry
// plug-in's multi-company function; the user's steps are polled from timers because the
// function runs modal loops.
class TMultiCompanyHost {
public:
    // `prepare` changes the installation before the host starts.
    explicit TMultiCompanyHost(const char* region = nullptr,
                               const std::function<void(const std::filesystem::path&)>& prepare = {})
        : FInstall(true) {
        if (prepare) prepare(FInstall.Root());
        if (region) {
            std::ofstream host(FInstall.Root() / TShellPlatformManager::HostSettingsEntry);
            host << "[Host]\nXZQHDM=" << region << "\n";
        }
        EXPECT_TRUE(FServer.Start()) << FServer.LastError();
        THostOptions options;
        options.InstallRoot = FInstall.Root();
        options.ServerUrl = FServer.BaseUrl();
        options.CAFile = FServer.CertificateFile();
        FApp = std::make_unique<THostApp>(options);
        FApp->Shell().SetMessageBox([this](const std::string& text) { Boxes.push_back(text); });
        StartCode = FApp->Start();
    }
    ~TMultiCompanyHost() { FApp->Finish(); }
    THostApp& App() { return *FApp; }
    std::filesystem::path Root() const { return FInstall.Root(); }

    // Runs the plug-in's export as the host frame does.
    bool ShowMutilCompanyViewer() {
        const auto library =
            FInstall.Root() / ClientEntry / BuiltPartsOfThisProgram().ShellView.filename();
        void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle) return false;
        using TExport = void (*)(intptr_t, intptr_t, char**);
        auto show = reinterpret_cast<TExport>(dlsym(handle, "ShowMutilCompanyViewer"));
        if (show) show(0, 0, nullptr);
        // NOLOAD took a reference: the host alone decides when the plug-in goes.
        dlclose(handle);
        return show != nullptr;
    }
    static QWidget* Visible(const char* name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) return w;
        return nullptr;
    }
    // Runs `step` once its window shows (the step answers false while it does not).
    void Poll(std::function<bool()> step) {
        QTimer::singleShot(30, [this, step] {
            if (!step()) Poll(step);
        });
    }
    bool Boxed(const char* text) const {
        return std::find(Boxes.begin(), Boxes.end(), text) != Boxes.end();
    }

    int StartCode = 0;
    std::vector<std::string> Boxes;

private:
    TDefaultInstall FInstall;
    TEmbeddedServer FServer{InstallKey(FInstall.Root(), "ConfigFileKey"), ShippedDemoAccount,
                            ShippedDemoPassword,
                            ReadDemoServerKeys(FInstall.Root()).ServerPrivateKeyPem,
                            ReadDemoServerKeys(FInstall.Root()).ClientPublicKeyPem};
    std::unique_ptr<THostApp> FApp;
};

// The logged-in user opens the multi-company function, adds a second company by the standard
// route through the demo tax server, sees both and enters the new one.
TEST(HostCompanyMgrTest, UserAddsASecondCompanyAndEntersIt) {
    TMultiCompanyHost host;
    ASSERT_EQ(host.StartCode, -1);
    auto portal = rtl::Query<IPlatformPortal>(host.App().PlatformManager());
    ASSERT_TRUE(portal);
    const char* added = "91310115MA1H7XQ25K";
    ASSERT_NE(portal->GetCurrentCompanyKey(), added);

    std::vector<int> rows;
    bool saved = false, entered = false, typeAsked = false;
    // The company entered has no security type yet: it is asked for, as at a registration.
    int typeTries = 0;
    std::function<bool()> chooseType = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QStringLiteral("申报安全类型选择")) {
                typeAsked = true;
                QTest::mouseClick(w->findChild<QWidget*>("btnSave"), Qt::LeftButton);
                if (w->isVisible()) static_cast<QDialog*>(w)->reject();
                return true;
            }
        return ++typeTries > 400;
    };
    // A click that opens a modal loop schedules the next step first.
    std::function<bool()> enter = [&] {
        QWidget* mgr = host.Visible("TFrmCompanyMgrView");
        if (!mgr || host.Visible("Tfrm_NewCompany_STD")) return false;
        auto* grid = mgr->findChild<QTableWidget*>("VSTMain");
        rows.push_back(grid->rowCount());
        for (int r = 0; r < grid->rowCount(); ++r) {
            if (grid->item(r, 2)->text() != added) continue;
            const QRect cell = grid->visualRect(grid->model()->index(r, 8));
            entered = true;
            host.Poll(chooseType);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        }
        if (!entered) static_cast<QDialog*>(mgr)->reject();
        return true;
    };
    std::function<bool()> save = [&] {
        QWidget* dialog = host.Visible("Tfrm_NewCompany_STD");
        if (!dialog) return false;
        dialog->findChild<QLineEdit*>("edtNSRSBH")->setText(added);
        dialog->findChild<QLineEdit*>("edtQRNSRSBH")->setText(added);
        saved = true;
        host.Poll(enter);
        QTest::mouseClick(dialog->findChild<QWidget*>("btnSave"), Qt::LeftButton);
        // A refusal leaves the dialog open: close it so that the manager goes on.
        if (dialog->isVisible()) static_cast<QDialog*>(dialog)->reject();
        return true;
    };
    host.Poll([&] {
        QWidget* mgr = host.Visible("TFrmCompanyMgrView");
        if (!mgr) return false;
        rows.push_back(mgr->findChild<QTableWidget*>("VSTMain")->rowCount());
        host.Poll(save);
        QTest::mouseClick(mgr->findChild<QWidget*>("btnAdd"), Qt::LeftButton);
        return true;
    });
    ASSERT_TRUE(host.ShowMutilCompanyViewer());
    EXPECT_TRUE(saved);
    EXPECT_TRUE(entered);
    EXPECT_EQ(rows, (std::vector<int>{1, 2}));
    EXPECT_EQ(portal->GetCurrentCompanyKey(), added);
    EXPECT_TRUE(host.Boxed("保存成功。"));
    EXPECT_TRUE(typeAsked);
    // Nor the check state of the manager's rows.
    EXPECT_EQ(qttest::TypesRegisteredFromPlugIns(host.Root()), std::vector<std::string>{});
    // No poll outlives the test.
    (void)QTest::qWaitFor([&] { return typeAsked || typeTries > 400; });
}

// Two companies in multi-company mode: the login asks which one through the company manager,
// without 删除 at its first display; the user enters the second (not the lowest id). 多企业管理
// in the frame's menu shows the same manager again, now offering 删除.
TEST(HostCompanyMgrTest, LoginWithTwoCompaniesAsksWhichOne) {
    const char* second = "91310115MA1H7XQ25K";
    const char* secondName = "上海明远信息科技有限公司";
    QObject watching;
    QPointer<QWidget> atLogin;
    int rowsAtLogin = 0;
    bool deleteAtLogin = true;
    std::function<void()> choose = [&] {
        QWidget* mgr = TMultiCompanyHost::Visible("TFrmCompanyMgrView");
        auto* grid = mgr ? mgr->findChild<QTableWidget*>("VSTMain") : nullptr;
        if (!grid || grid->rowCount() == 0) {
            QTimer::singleShot(30, &watching, choose);
            return;
        }
        atLogin = mgr;
        rowsAtLogin = grid->rowCount();
        deleteAtLogin = mgr->findChild<QWidget*>("btnDelete")->isVisible();
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 2)->text() == QString::fromUtf8(second))
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualRect(grid->model()->index(r, 8)).center());
        if (mgr->isVisible()) static_cast<QDialog*>(mgr)->reject();
    };
    QTimer::singleShot(30, &watching, choose);
    TMultiCompanyHost host(nullptr, [&](const std::filesystem::path& root) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((root / DatabaseEntry).c_str(), &db), SQLITE_OK);
        const std::string insert =
            std::string("INSERT INTO KJYWRXXB (KJYWRID, KJYWRBM, SWDJZH, KJYWRMC, SBMS, YXBZ, "
                        "REGISTETIME) VALUES (1, '") +
            second + "', '" + second + "', '" + secondName +
            "', 0, 1, '2026-01-05 09:00:00');"
            "INSERT INTO KJYWRXXBMFB (KJYWRID, KJYWRBM, SBMS, YXBZ) VALUES (1, '" + second +
            "', 0, 1);";
        EXPECT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
        rtl::TIniFile ini(root / ClientEntry / "UserData" / "UserConfig.ini");
        ini.WriteString("SysConfig", "AppMode", "2");
        ini.WriteString(second, "cryptType", "0011");
        ini.UpdateFile();
    });
    ASSERT_EQ(host.StartCode, -1);
    ASSERT_FALSE(atLogin.isNull()) << "the login did not ask";
    EXPECT_EQ(rowsAtLogin, 2);
    EXPECT_FALSE(deleteAtLogin);
    auto portal = rtl::Query<IPlatformPortal>(host.App().PlatformManager());
    ASSERT_TRUE(portal);
    EXPECT_EQ(portal->GetCurrentCompanyKey(), second);
    EXPECT_NE(host.App().Frame().Caption().find(secondName), std::string::npos)
        << host.App().Frame().Caption();

    QMainWindow* frame = &host.App().Frame();
    QMenu* menu = frame->findChild<QMenu*>("FrameActions");
    ASSERT_NE(menu, nullptr);
    QMenuBar* bar = frame->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
    QAction* manage = menu->findChild<QAction*>("ShowMutilCompanyViewer");
    ASSERT_NE(manage, nullptr);
    QPointer<QWidget> again;
    bool deleteAgain = false;
    host.Poll([&] {
        QWidget* mgr = host.Visible("TFrmCompanyMgrView");
        if (!mgr) return false;
        again = mgr;
        deleteAgain = mgr->findChild<QWidget*>("btnDelete")->isVisible();
        static_cast<QDialog*>(mgr)->reject();
        return true;
    });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(manage).center());
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(again.data(), atLogin.data());
    EXPECT_TRUE(deleteAgain);
    EXPECT_EQ(portal->GetCurrentCompanyKey(), second);
}

// In the online-tax-account region the add dialog asks the demo account (J036): a wrong
// password is refused and empties both edits; the right one adds the company and keeps the user
// name for it.
TEST(HostCompanyMgrTest, OnlineTaxAccountDialogRefusesThenAdds) {
    TMultiCompanyHost host("3300");
    ASSERT_EQ(host.StartCode, -1);
    std::string afterRefusal = "not tried";
    int rowsAfter = 0;
    std::function<bool()> close = [&] {
        QWidget* mgr = host.Visible("TFrmCompanyMgrView");
        if (!mgr || host.Visible("Tfrm_NewCompany_ZJ")) return false;
        rowsAfter = mgr->findChild<QTableWidget*>("VSTMain")->rowCount();
        static_cast<QDialog*>(mgr)->reject();
        return true;
    };
    std::function<bool()> fill = [&] {
        QWidget* dialog = host.Visible("Tfrm_NewCompany_ZJ");
        if (!dialog) return false;
        auto* name = dialog->findChild<QLineEdit*>("edtName");
        auto* password = dialog->findChild<QLineEdit*>("edtPassWord");
        name->setText("demo");
        password->setText("Wrong0000");
        QTest::mouseClick(dialog->findChild<QWidget*>("btnSave"), Qt::LeftButton);
        afterRefusal = (name->text() + "|" + password->text()).toStdString();
        name->setText(" demo ");
        password->setText(ShippedDemoPassword);
        host.Poll(close);
        QTest::mouseClick(dialog->findChild<QWidget*>("btnSave"), Qt::LeftButton);
        if (dialog->isVisible()) static_cast<QDialog*>(dialog)->reject();
        return true;
    };
    host.Poll([&] {
        QWidget* mgr = host.Visible("TFrmCompanyMgrView");
        if (!mgr) return false;
        host.Poll(fill);
        QTest::mouseClick(mgr->findChild<QWidget*>("btnAdd"), Qt::LeftButton);
        return true;
    });
    ASSERT_TRUE(host.ShowMutilCompanyViewer());
    EXPECT_EQ(afterRefusal, "|");
    EXPECT_EQ(rowsAfter, 2);
    // The portal's context follows the registration (the company manager's own sync); the
    // client's current company is the dialogs' concern and is tested with the dialogs.
    auto portal = rtl::Query<IPlatformPortal>(host.App().PlatformManager());
    EXPECT_EQ(portal->GetCurrentCompanyKey(), DemoAccountNsrsbh);
    EXPECT_TRUE(host.Boxed("保存成功。"));
    auto* manager = host.App().PlatformManager();
    std::ifstream config(manager->GetSubAppUserConfigFile(manager->GetCurrentSubAppCode()));
    const std::string text((std::istreambuf_iterator<char>(config)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[NetTaxSystemUserName]"), std::string::npos) << text;
}

// The frame's 系统 menu, opened and clicked as a user does: it offers the entry plug-in's frame
// actions; 多企业管理 only in multi-company mode, where it opens the company manager.
TEST(HostFrameMenuTest, OffersTheFrameActionsAndOpensTheCompanyManager) {
    TMultiCompanyHost host;
    ASSERT_EQ(host.StartCode, -1);
    QMainWindow* frame = &host.App().Frame();
    QMenu* menu = frame->findChild<QMenu*>("FrameActions");
    ASSERT_NE(menu, nullptr);
    QMenuBar* bar = frame->menuBar();
    auto open = [&] {
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(menu->menuAction()).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
        std::vector<std::string> offered;
        for (QAction* a : menu->actions()) offered.push_back(a->text().toStdString());
        return offered;
    };
    // The switch is offered only where the earlier layout is installed.
    const bool earlier = std::filesystem::exists(host.Root() / "AppModules" / "ZEDUR");
    std::vector<std::string> single = {"用户操作手册"};
    if (earlier) single.insert(single.begin(), "切换版本");
    EXPECT_EQ(open(), single);
    menu->hide();

    auto* manager = host.App().PlatformManager();
    {
        rtl::TIniFile ini(manager->GetSubAppUserConfigFile(manager->GetCurrentSubAppCode()));
        ini.WriteString("SysConfig", "AppMode", "2");
        ini.UpdateFile();
    }
    std::vector<std::string> multi = single;
    multi.insert(multi.begin(), "多企业管理");
    EXPECT_EQ(open(), multi);
    bool managerShown = false;
    host.Poll([&] {
        QWidget* mgr = host.Visible("TFrmCompanyMgrView");
        if (!mgr) return false;
        managerShown = true;
        static_cast<QDialog*>(mgr)->reject();
        return true;
    });
    QAction* manage = menu->findChild<QAction*>("ShowMutilCompanyViewer");
    ASSERT_NE(manage, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(manage).center());
    EXPECT_TRUE(managerShown);
}

// A company filed for department declarations without a department number is asked for it as the
// home page shows.
TEST(HostLoginTest, AsksForAMissingDepartmentNumber) {
    QObject watching;
    bool asked = false;
    std::function<void()> watch = [&] {
        if (QWidget* d = TMultiCompanyHost::Visible("frmSetBMBH")) {
            asked = true;
            static_cast<QDialog*>(d)->reject();
            return;
        }
        QTimer::singleShot(30, &watching, watch);
    };
    QTimer::singleShot(30, &watching, watch);
    TMultiCompanyHost host(nullptr, [](const std::filesystem::path& root) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((root / DatabaseEntry).c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "UPDATE KJYWRXXB SET FBMSBBABZ = 1, BMBH = ''", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    });
    ASSERT_EQ(host.StartCode, -1);
    // The home page asks once it is shown, from its own event.
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked; }, 30000));
}

// The portal answers multi-company mode as the client's user configuration keeps it.
TEST(HostPortalTest, MultiCompanyModeAsConfigured) {
    TMultiCompanyHost host;
    ASSERT_EQ(host.StartCode, -1);
    auto* manager = host.App().PlatformManager();
    auto portal = rtl::Query<IPlatformPortal>(manager);
    ASSERT_TRUE(portal);
    const std::string file = manager->GetSubAppUserConfigFile(manager->GetCurrentSubAppCode());
    struct Case {
        const char* AppMode;
        bool Multi;
    };
    for (const Case& c : {Case{"2", true}, Case{"1", false}, Case{"", false}, Case{" 2 ", true}}) {
        {
            rtl::TIniFile ini(file);
            ini.WriteString("SysConfig", "AppMode", c.AppMode);
            ini.UpdateFile();
        }
        EXPECT_EQ(portal->GetMultiCompanyMode(), c.Multi) << "AppMode=" << c.AppMode;
    }
}

}  // namespace
}  // namespace host
