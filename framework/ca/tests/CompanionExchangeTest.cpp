/*
 * Checks the exchange with a companion program that takes its command from an ini file and answers
 * in the same file. The first tests cover the parameter text, a list of name=value pairs that the
 * exchange writes and parses. The others put a program beside the exchange file, either the built
 * companion or a short shell script that forces one situation, then run a command and look at the
 * result, the returned text, the run code and what is left on disk. Success needs both a "Return"
 * of "0" and a clean exit. Secret parameters travel in a separate temporary file that must be gone
 * afterwards.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "framework/ca/f_CompanionExchange.h"
#include "rtl/IniFile.h"
#include "testing/FakeServiceFactory.h"
#include "vendors/usbkey/TestFiles.h"
#include "vendors/usbkey/UsbKeyApi.h"
#include "vendors/usbkey/UsbKeyStore.h"
#include "winapi/TempDir.h"

namespace framework {
namespace {

namespace fs = std::filesystem;
namespace usbkey = vendors::usbkey;
using TX = TCompanionExchange;

// Separators inside a value are escaped: ";" becomes "&lim%" and "=" becomes "&eq%", so "a;b.xml"
// is stored as "a&lim%b.xml" and cannot split the list. The text is trimmed first, which is why a
// blank text gets no leading ";". An empty name changes nothing beyond that trimming, so " a=1 "
// comes back as "a=1".
TEST(CompanionParamTest, SetParamValue) {
    struct TCase {
        const char* Text;
        const char* Name;
        const char* Value;
        const char* Expected;
    };
    const TCase cases[] = {
        {"", "SourceFile", "a;b.xml", "SourceFile=a&lim%b.xml"},
        {"  ", "k", "x=y", "k=x&eq%y"},
        // Replaced in place under the caller's spelling; the other pairs keep their order.
        {"a=1;NAME=2;c=3", "Name", "x", "a=1;Name=x;c=3"},
        {"NAME=2;c=3", "name", "x", "name=x;c=3"},
        {"a=1;NAME=2", "name", "", "a=1;name="},
        // Appended; a text ending with ";" keeps its separator.
        {"a=1", "b", "2", "a=1;b=2"},
        {"a=1;", "b", "2", "a=1;;b=2"},
        // A name written without a value, and one that only begins like the name.
        {"a;b=2", "A", "1", "A=1;b=2"},
        {"ab=1", "a", "2", "ab=1;a=2"},
        {" a=1 ", "", "2", "a=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TX::SetParamValue(c.Text, c.Name, c.Value), c.Expected)
            << c.Text << " / " << c.Name;
}

// Reading undoes the escapes and also turns a written-out \r\n, four characters in the text, into
// a real line break. Names match without regard to case and only as a whole: "b" in "ab=1;b=2"
// gives "2". A name that is not there gives an empty string, just like an empty value.
TEST(CompanionParamTest, GetParamValue) {
    struct TCase {
        const char* Text;
        const char* Name;
        const char* Expected;
    };
    const TCase cases[] = {
        {"SourceFile=a&lim%b.xml", "sourcefile", "a;b.xml"},
        {"x=1;ResultMsgStr=line1\\r\\nline2", "ResultMsgStr", "line1\r\nline2"},
        {"k=a&eq%b;m=2", "K", "a=b"},
        {"ab=1;b=2", "b", "2"},
        {"a=1", "missing", ""},
        {"", "a", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TX::GetParamValue(c.Text, c.Name), c.Expected) << c.Text << " / " << c.Name;
    // What one writes the other reads.
    const std::string text = TX::SetParamValue(TX::SetParamValue("", "UserPIN", "p;w=d"),
                                               "RevenueEncCertFile", "/k/SHPub.cer");
    EXPECT_EQ(TX::GetParamValue(text, "userpin"), "p;w=d");
    EXPECT_EQ(TX::GetParamValue(text, "RevenueEncCertFile"), "/k/SHPub.cer");
}

// A missing file reads as empty text, which the timeout test relies on: its process number then
// becomes 0 and is caught.
std::string CompanionFileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder with a program of the test's making (a shell script) or the built companion program
// beside the exchange file, and a fake factory that collects the log.
class CompanionExchangeTest : public ::testing::Test {
protected:
    CompanionExchangeTest() : FFolder(winapi::NewTempFolder("companion")), FGuard(FFolder) {}
    ~CompanionExchangeTest() override { unsetenv(usbkey::DeviceEnv); }

    // The stream is a temporary and closes before the permissions change, so the script is
    // complete and no longer open for writing when it is started. The execute right is needed
    // because the exchange starts the file itself.
    void WriteProgram(std::string_view script) {
        std::ofstream(Program()) << "#!/bin/sh\n" << script << "\n";
        fs::permissions(Program(), fs::perms::owner_all);
    }
    // Returns void so that ASSERT can be used, which leaves this helper only, not the calling
    // test. The program inherits the environment, so the key store has to be announced before the
    // first command runs.
    void InstallCompanion(std::string_view pin) {
        fs::copy_file(usbkey::BuiltCompanionProgram(), Program());
        std::string error;
        ASSERT_TRUE(usbkey::CreateKeyStore(FFolder / "key",
                                           {.Pin = std::string(pin),
                                            .SerialHex = "0C0FFEE0",
                                            .NotBefore = 1577836800,
                                            .NotAfter = 1893456000},
                                           error))
            << error;
        setenv(usbkey::DeviceEnv, (FFolder / "key").c_str(), 1);
    }
    fs::path Program() const { return FFolder / "ulvcaserv"; }
    // Opens the file anew on each call, so it shows what the last exchange left on disk. The "?"
    // tells a key that is absent from one that is present but empty.
    std::string Key(const char* key) {
        return rtl::TIniFile(FFolder / TX::ExchangeFileName).ReadString(TX::Section, key, "?");
    }
    bool Logged(std::string_view text) {
        for (const auto& line : FScope.Debugger().Lines())
            if (line.Text.find(text) != std::string::npos) return true;
        return false;
    }

    // FGuard is built from FFolder, so the folder has to be declared before it.
    fs::path FFolder;
    winapi::TRemoveGuard FGuard;
    testsupport::TFakeFactoryScope FScope;
};

TEST_F(CompanionExchangeTest, CommandsOfTheCompanionProgram) {
    InstallCompanion("8888");
    TX exchange(FFolder, "ulvcaserv");
    std::string output;
    const std::string pin = TX::SetParamValue("", "UserPIN", "8888");
    ASSERT_TRUE(exchange.Execute(TX::CmdVerifyPin, pin, "", output));
    ASSERT_TRUE(exchange.Execute(TX::CmdCertNumber, pin, "", output));
    EXPECT_EQ(TX::GetParamValue(output, "CAXLH"), "0C0FFEE0");
    ASSERT_TRUE(exchange.Execute(TX::CmdExpiry, pin, "", output));
    // The store was created with NotAfter 1893456000, which in seconds since 1970 is midnight UTC
    // on 1 January 2030.
    EXPECT_EQ(TX::GetParamValue(output, "CADate"), "20300101000000Z");
    EXPECT_EQ(Key("Return"), "0");

    // A refused command answers with the key's message and code.
    EXPECT_FALSE(
        exchange.Execute(TX::CmdVerifyPin, TX::SetParamValue("", "UserPIN", "1"), "", output));
    EXPECT_EQ(TX::GetParamValue(output, "ResultMsgStr"), "PIN码错误。");
    // Read as a 64-bit number and then cut to 32 bits, so the check holds whether the code is
    // written as 2181300279 or as the signed -2113667017.
    EXPECT_EQ(static_cast<uint32_t>(std::stoll(TX::GetParamValue(output, "LastCode"))),
              0x82040037u);
    EXPECT_EQ(Key("Return"), "1");
    // The program itself ended normally. A refused command shows in "Return", not in the run code,
    // so callers need to look at both.
    EXPECT_EQ(exchange.LastRunCode(), 0);
}

// The script saves the exchange file as it saw it, takes the path that follows
// "initParam=InitParamFile=", strips the carriage return, and copies that file along with its
// access mode. Its relative names work because the program runs in its own folder.
TEST_F(CompanionExchangeTest, ThePinNeverLiesInTheExchangeFile) {
    // The program keeps what it was given.
    WriteProgram(
        "cp CAParam.ini seen.ini\n"
        "f=$(sed -n 's/^initParam=InitParamFile=//p' CAParam.ini | tr -d '\\r')\n"
        "cp \"$f\" material.txt\nstat -c %a \"$f\" > mode.txt");
    TX exchange(FFolder, "ulvcaserv");
    std::string output;
    // The result is not checked: the script writes no answer, and only the files it saved matter
    // here.
    exchange.Execute(TX::CmdVerifyPin, "UserPIN=S3cret", "", output);
    EXPECT_EQ(CompanionFileText(FFolder / "seen.ini").find("S3cret"), std::string::npos);
    EXPECT_EQ(CompanionFileText(FFolder / "material.txt"), "UserPIN=S3cret");
    EXPECT_EQ(CompanionFileText(FFolder / "mode.txt"), "600\n");
    // Gone after the exchange, and nothing left in the exchange file.
    const std::string initParam =
        rtl::TIniFile(FFolder / "seen.ini").ReadString(TX::Section, "initParam", "");
    const fs::path material = TX::GetParamValue(initParam, "InitParamFile");
    // The secret file lies in the private temporary folder, away from the exchange file, and mode
    // 600 limits it to its owner.
    EXPECT_EQ(material.parent_path(), winapi::PrivateTempDir());
    EXPECT_FALSE(fs::exists(material));
    EXPECT_EQ(Key("initParam"), "");
}

TEST_F(CompanionExchangeTest, AnswersThatDoNotCount) {
    struct TCase {
        const char* Script;
        const char* Output;
    };
    const TCase cases[] = {
        // "Return" "0" with a failing exit code.
        {"printf '[CONFIG]\\r\\nReturn=0\\r\\noutParam=x=1\\r\\n' > CAParam.ini; exit 3", "x=1"},
        // No answer at all: the "Return" "0" of an earlier command was cleared before the run.
        {"exit 0", ""},
        // Ended by a signal.
        {"kill -9 $$", ""},
    };
    for (const auto& c : cases) {
        // Plants a successful answer from an earlier command. If it were not cleared before the
        // run, a program that writes nothing would seem to have succeeded with "stale=1".
        rtl::TIniFile ini(FFolder / TX::ExchangeFileName);
        ini.WriteString(TX::Section, "Return", "0");
        ini.WriteString(TX::Section, "outParam", "stale=1");
        ini.UpdateFile();
        WriteProgram(c.Script);
        TX exchange(FFolder, "ulvcaserv");
        // One variable carries the input in and the answer out. The failing exit still delivers
        // "x=1", so the output can be filled although the call returns false, while the two silent
        // programs leave it empty.
        std::string params = "SourceFile=a";
        EXPECT_FALSE(exchange.CallSHCAServ(params, 0)) << c.Script;
        EXPECT_EQ(params, c.Output) << c.Script;
    }
}

TEST_F(CompanionExchangeTest, MissingProgram) {
    TX exchange(FFolder, "ulvcaserv");
    std::string params = "SourceFile=a";
    EXPECT_FALSE(exchange.CallSHCAServ(params, 3));
    // When nothing ran, the caller's text stays as it was, unlike after a run without an answer,
    // which empties it. The command had already been written to the exchange file, as InParam
    // shows.
    EXPECT_EQ(params, "SourceFile=a");
    EXPECT_EQ(Key("InParam"), "SourceFile=a");
    EXPECT_EQ(exchange.LastRunCode(), rfMissing);
    // A missing companion is said once, as a trace line: the request itself may still succeed.
    EXPECT_FALSE(exchange.CallSHCAServ(params, 3));
    const std::string missing = "[CallSHCAServ]" + Program().string() + "不存在。";
    // The comparison covers the whole list, so it also proves that the second call on the same
    // object added no further line.
    EXPECT_EQ(FScope.Debugger().Texts(testsupport::TDebugLine::Line),
              std::vector<std::string>{missing});
    EXPECT_TRUE(FScope.Debugger().Texts(testsupport::TDebugLine::Exception).empty());
    EXPECT_TRUE(FScope.Debugger().Texts(testsupport::TDebugLine::Error).empty());
    // The key material goes also when nothing ran.
    std::string output;
    EXPECT_FALSE(exchange.Execute(3, "UserPIN=1", "", output));
    EXPECT_EQ(Key("initParam"), "");
}

TEST_F(CompanionExchangeTest, ATimedOutProgramIsEnded) {
    // The shell writes its own process number, and exec then turns that same process into sleep.
    // The number in pid.txt is therefore the process that the timeout has to end, with no child
    // left out of sight.
    WriteProgram("echo $$ > pid.txt\nexec sleep 30");
    TX exchange(FFolder, "ulvcaserv", 2000);
    std::string params = "in=1";
    EXPECT_FALSE(exchange.CallSHCAServ(params, 5));
    EXPECT_EQ(params, "in=1");
    EXPECT_EQ(exchange.LastRunCode(), rfTimedOut);
    EXPECT_TRUE(Logged("[CallSHCAServ]程序等待超时，超时时间2分钟。"));
    const pid_t pid = std::atoi(CompanionFileText(FFolder / "pid.txt").c_str());
    // An unreadable number gives 0, and kill with 0 would address the test's own process group, so
    // the test stops here.
    ASSERT_GT(pid, 0);
    // Signal 0 delivers nothing and only asks whether the process exists. ESRCH means that it was
    // ended and also waited for, since a finished process that nobody has collected would still be
    // found.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

// The script answers 42 only if its first argument is 7 and it runs in the program's folder;
// otherwise it answers 1. The single number thus checks the arguments, the working folder and the
// passing on of the exit code.
TEST_F(CompanionExchangeTest, RunAndWait) {
    WriteProgram("[ \"$1\" = 7 ] && [ \"$(pwd)\" = \"" + FFolder.string() +
                 "\" ] && exit 42\nexit 1");
    std::string message;
    EXPECT_EQ(TX::RunAndWait(Program(), message, 5000, {"7"}), 42);
    EXPECT_EQ(message, "");
    // A file that cannot be run.
    fs::permissions(Program(), fs::perms::owner_read | fs::perms::owner_write);
    // Without the execute right the file exists but cannot be started. That has a code of its own,
    // apart from rfMissing, and fills the message that a completed run leaves empty.
    EXPECT_EQ(TX::RunAndWait(Program(), message, 5000, {"7"}), rfStartFailed);
    EXPECT_EQ(message, "创建进程失败。");
}

}  // namespace
}  // namespace framework
