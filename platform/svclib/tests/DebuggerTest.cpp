/*
 * Checks where the log goes and what reaches it. The free-function tests set environment variables
 * for one case at a time and compare the folder that UserDataDir, LogDir and NetworkLogDir then
 * derive. The fixture tests point the user data folder at a temporary one before a TDebugger is
 * made, call its writing methods, and read the daily file back as text. Some also capture standard
 * error, to tell the lines that go to both places from those that stay in the file.
 */
#include "svclib/Debugger.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "TestEnvironment.h"
#include "rtl/DateTime.h"
#include "winapi/TempDir.h"
#include "winapi/UserFolders.h"

namespace svclib {
namespace {

using testing::TEnvGuard;

// A file that is absent or cannot be opened reads as an empty string instead of failing here. A
// check that expects some text then fails, but one that expects a text to be missing would pass,
// so the tests pair the two kinds.
std::string ReadLogText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(UserDataDirTest, SettingsInOrderOfPrecedence) {
    struct Case {
        const char *UserData, *XdgData, *Home, *Expected;
    };
    const Case cases[] = {
        {"/data/ulv", "/xdg", "/home/u", "/data/ulv"},
        {nullptr, "/xdg", "/home/u", "/xdg/ulvkhd"},
        {"", "/xdg", "/home/u", "/xdg/ulvkhd"},
        {"relative", "also/relative", "/home/u", "/home/u/.local/share/ulvkhd"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/share/ulvkhd"},
    };
    for (const Case& c : cases) {
        // The guards live in the loop body, so they are destroyed before the next case sets its
        // own values. UserDataDir has to read the environment at each call for this table to work:
        // a result kept from the first case would fail the second.
        TEnvGuard a("ULV_USER_DATA_DIR", c.UserData);
        TEnvGuard b("XDG_DATA_HOME", c.XdgData);
        TEnvGuard h("HOME", c.Home);
        EXPECT_EQ(UserDataDir(), std::filesystem::path(c.Expected));
    }
}

// The log goes to the user data named for the run, else beside the installation named for it or,
// when none is named, the one a module of the process published (the gateway's), else to the
// user's data folder.
TEST(LogDirTest, FollowsTheInstallationInUse) {
    struct Case {
        const char* UserData;
        const char* Install;
        const char* Published;
        const char* Expected;
    };
    const Case cases[] = {
        {"/data/u", "/opt/ulv", nullptr, "/data/u/log"},
        {nullptr, "/opt/ulv", nullptr, "/opt/ulv/log"},
        {nullptr, "relative/ulv", nullptr, "/home/x/.local/share/ulvkhd/log"},
        {nullptr, nullptr, nullptr, "/home/x/.local/share/ulvkhd/log"},
        {nullptr, nullptr, "/srv/ulv", "/srv/ulv/log"},
        {nullptr, "/opt/ulv", "/srv/ulv", "/opt/ulv/log"},
        {"/data/u", nullptr, "/srv/ulv", "/data/u/log"},
        {nullptr, nullptr, "relative/ulv", "/home/x/.local/share/ulvkhd/log"},
    };
    // The address of this variable, not its value, names the publisher. Being static it keeps one
    // address through all the cases, so the withdrawal names the same owner as the publication.
    static const char owner = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        TEnvGuard a("ULV_USER_DATA_DIR", c.UserData);
        TEnvGuard b("ULV_INSTALL_DIR", c.Install);
        TEnvGuard d("XDG_DATA_HOME", nullptr);
        TEnvGuard h("HOME", "/home/x");
        if (c.Published) ASSERT_TRUE(winapi::PublishInstallationInUse(c.Published, &owner));
        // Withdraws at the end of each case, also when an expectation has failed, so that a folder
        // published for one case cannot decide the next. It runs as well for the cases that
        // published nothing.
        struct TWithdraw {
            ~TWithdraw() { winapi::WithdrawInstallationInUse(&owner); }
        } withdraw;
        EXPECT_EQ(LogDir(), std::filesystem::path(c.Expected));
        // The network exchanges' logs lie below it.
        EXPECT_EQ(winapi::NetworkLogDir(),
                  std::filesystem::path(c.Expected) / "NetworkInteraction");
    }
}

class DebuggerTest : public ::testing::Test {
protected:
    // The folder must be declared before the guard, whose initializer reads its path. Members are
    // destroyed in reverse order, so the guard goes while the path it was given still exists.
    std::filesystem::path dataDir = winapi::NewTempFolder("userdata");
    TEnvGuard env{"ULV_USER_DATA_DIR", dataDir.c_str()};
};

TEST_F(DebuggerTest, WritesStampedLinesIntoTheDailyFileOfTheUserDataFolder) {
    auto debugger = rtl::MakeRef<TDebugger>();
    // The name carries the day: a run on 31 January 2024 expects log/svclib-20240131.log below the
    // temporary folder.
    const auto file =
        dataDir / "log" / ("svclib-" + rtl::FormatDateTime("yyyymmdd", rtl::Now()) + ".log");
    EXPECT_EQ(debugger->CurrentFile(), file);
    EXPECT_TRUE(debugger->GetEnabled());

    debugger->WriteSeparator();
    debugger->EnterProc("TBusinFuncs.Update", "");
    debugger->WriteLine("加载模块：x", "detail", 0);
    debugger->LeaveProc("TBusinFuncs.Update", "done");
    debugger->WriteError("plain error", "", 0);

    std::string text = ReadLogText(file);
    // Matches a stamp at the start of the text or after a line break, such as "2024-01-31
    // 12:00:00.123 [4711] ". The five writing calls above must give five stamps, one for each
    // line.
    std::regex stamp(R"((^|\n)\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \[\d+\] )");
    EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), stamp),
                            std::sregex_iterator()),
              5);
    EXPECT_NE(text.find("------"), std::string::npos);
    // The line break directly after the name shows that an empty detail adds no " | ", unlike the
    // LeaveProc line below with its "done".
    EXPECT_NE(text.find(">> TBusinFuncs.Update\n"), std::string::npos);
    EXPECT_NE(text.find("加载模块：x | detail\n"), std::string::npos);
    EXPECT_NE(text.find("<< TBusinFuncs.Update | done\n"), std::string::npos);
    EXPECT_NE(text.find("ERROR plain error\n"), std::string::npos);
}

// Standard error carries the error channel: every error and exception line, never a trace line
// (a statement's text among them), also one that begins with "[".
TEST_F(DebuggerTest, ErrorAndExceptionLinesAlsoGoToStderrTraceLinesNever) {
    auto debugger = rtl::MakeRef<TDebugger>();
    ::testing::internal::CaptureStderr();
    debugger->WriteError("[TKjywr.Load]disk full", "", 0);
    debugger->WriteError("not bracketed", "", 0);
    debugger->WriteException("boom", "", 0);
    debugger->WriteLine("[Trace]line", "", 0);
    debugger->WriteLine("SQL:SELECT 1", "", 0);
    debugger->EnterProc("TX.Run", "");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ERROR [TKjywr.Load]disk full"), std::string::npos) << err;
    EXPECT_NE(err.find("ERROR not bracketed"), std::string::npos) << err;
    EXPECT_NE(err.find("EXCEPTION boom"), std::string::npos) << err;
    EXPECT_EQ(err.find("[Trace]line"), std::string::npos) << err;
    EXPECT_EQ(err.find("SQL:"), std::string::npos) << err;
    EXPECT_EQ(err.find("TX.Run"), std::string::npos) << err;
    // The file keeps every line.
    const std::string file = ReadLogText(debugger->CurrentFile());
    EXPECT_NE(file.find("not bracketed"), std::string::npos);
    EXPECT_NE(file.find("[Trace]line"), std::string::npos);
    EXPECT_NE(file.find("SQL:SELECT 1"), std::string::npos);
}

TEST_F(DebuggerTest, DisabledKeepsOnlyErrorAndExceptionLines) {
    auto debugger = rtl::MakeRef<TDebugger>();
    debugger->SetEnabled(false);
    EXPECT_FALSE(debugger->GetEnabled());
    debugger->WriteSeparator();
    debugger->EnterProc("Enter", "");
    debugger->WriteLine("trace", "", 0);
    debugger->LeaveProc("Leave", "");
    debugger->WriteError("kept error", "", 0);
    ::testing::internal::CaptureStderr();
    // The capture around this call keeps the exception line out of the test's own output. The last
    // argument, 3, must show up in the file as "(3) " before the word EXCEPTION.
    debugger->WriteException("kept exception", "", 3);
    ::testing::internal::GetCapturedStderr();

    std::string text = ReadLogText(debugger->CurrentFile());
    for (const char* dropped : {"------", "Enter", "trace", "Leave"}) {
        EXPECT_EQ(text.find(dropped), std::string::npos) << dropped;
    }
    EXPECT_NE(text.find("ERROR kept error"), std::string::npos);
    EXPECT_NE(text.find("(3) EXCEPTION kept exception"), std::string::npos);
}

TEST_F(DebuggerTest, TheLogIsReadableByItsUserOnly) {
    // Under this mask plain creation would give folders 0755 and files 0644, so the 0700 and 0600
    // expected below must come from the debugger itself. The old mask is put back at the end
    // because it belongs to the whole process.
    const mode_t oldMask = ::umask(022);
    auto modeOf = [](const std::filesystem::path& p) {
        return static_cast<unsigned>(std::filesystem::status(p).permissions());
    };
    std::filesystem::path file;
    {
        // The inner scope releases the first debugger before the mode is changed, so the second
        // one meets a file that already exists and must both tighten it and append to it.
        auto debugger = rtl::MakeRef<TDebugger>(dataDir / "logs" / "svclib");
        debugger->WriteError("a line", "", 0);
        file = debugger->CurrentFile();
    }
    EXPECT_EQ(modeOf(dataDir / "logs"), 0700u);
    EXPECT_EQ(modeOf(dataDir / "logs" / "svclib"), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);

    // A log file an older run left open to others is closed on the next line.
    ::chmod(file.c_str(), 0644);
    rtl::MakeRef<TDebugger>(dataDir / "logs" / "svclib")->WriteError("another line", "", 0);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_NE(ReadLogText(file).find("a line"), std::string::npos);
    EXPECT_NE(ReadLogText(file).find("another line"), std::string::npos);
    ::umask(oldMask);
}

TEST_F(DebuggerTest, AnUnwritableFolderLosesLinesQuietly) {
    // A regular file stands where a parent folder is needed, so "log" cannot be created below it.
    // This fails even for root, whom folder permissions would not stop.
    auto blocker = winapi::NewTempFile("blocker");
    auto debugger = rtl::MakeRef<TDebugger>(blocker / "log");
    EXPECT_NO_THROW(debugger->WriteLine("lost", "", 0));
}

}  // namespace
}  // namespace svclib
