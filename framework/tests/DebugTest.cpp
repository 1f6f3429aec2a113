#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/f_CommonIntf.h"
#include "framework/f_DateText.h"
#include "framework/f_FileText.h"
#include "framework/f_SQLText.h"
#include "rtl/Text.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "testing/FakeServiceFactory.h"
#include "winapi/TempDir.h"

namespace framework {
namespace {

using testsupport::TDebugLine;

struct TraceCase {
    const char* what;
    std::function<void()> call;
    TDebugLine expected;
};

std::vector<TraceCase> TraceCases() {
    return {
        {"enter",
         [] { DebugEnter("TBusinFuncs.UpdateDKDJCSB"); },
         {TDebugLine::Enter, "TBusinFuncs.UpdateDKDJCSB", "", 0}},
        {"leave", [] { DebugLeave("TX.Y", "d"); }, {TDebugLine::Leave, "TX.Y", "d", 0}},
        {"log",
         [] { DebugWriteLog("text", "detail", 3); },
         {TDebugLine::Line, "text", "detail", 3}},
        {"log fmt",
         [] {
             DebugWriteLogFmt("对象[%s]的引用计数[%d]加1", {"TA", 1}, 2, "d");
         },
         {TDebugLine::Line, "对象[TA]的引用计数[1]加1", "d", 2}},
        {"sql",
         [] { DebugWriteSQL("SELECT *\r\nFROM CSB\r\nWHERE 1=1", "", 1); },
         {TDebugLine::Line, "SQL:SELECT * FROM CSB WHERE 1=1", "", 1}},
        {"sql lone breaks",
         [] { DebugWriteSQL("A\nB\rC\n\rD"); },
         {TDebugLine::Line, "SQL:A\nB\rC\n\rD", "", 0}},
        {"separator", [] { DebugWriteSeparator(); }, {TDebugLine::Separator, "", "", 0}},
    };
}

class DebugTest : public ::testing::Test {
protected:
    testsupport::TFakeFactoryScope FScope;
    testsupport::TFakeDebugger& FDebugger = FScope.Debugger();
};

TEST_F(DebugTest, TraceLinesReachTheDebuggerWhenEnabled) {
    for (const auto& c : TraceCases()) {
        FDebugger.Clear();
        c.call();
        ASSERT_EQ(FDebugger.Lines().size(), 1u) << c.what;
        const auto line = FDebugger.Lines()[0];
        EXPECT_EQ(line.Kind, c.expected.Kind) << c.what;
        EXPECT_EQ(line.Text, c.expected.Text) << c.what;
        EXPECT_EQ(line.Detail, c.expected.Detail) << c.what;
        EXPECT_EQ(line.Level, c.expected.Level) << c.what;
    }
}

TEST_F(DebugTest, TraceLinesAreDroppedWhenDisabled) {
    FDebugger.SetEnabled(false);
    for (const auto& c : TraceCases()) c.call();
    EXPECT_TRUE(FDebugger.Lines().empty());
}

TEST_F(DebugTest, ErrorLinesGoToExceptionOrErrorAndIgnoreTheSwitch) {
    struct Case {
        const char* text;
        TDebugLine::TKind kind;
    };
    const Case cases[] = {
        {"[TBusinFuncs.UpdateDKDJCSB]disk full", TDebugLine::Exception},
        {"加载模块：x 基址：7F", TDebugLine::Error},
        {" [not first]", TDebugLine::Error},
        {"", TDebugLine::Error},
    };
    for (bool enabled : {true, false}) {
        FDebugger.SetEnabled(enabled);
        for (const auto& c : cases) {
            FDebugger.Clear();
            DebugLogError(c.text, "d", 4);
            ASSERT_EQ(FDebugger.Lines().size(), 1u) << c.text;
            EXPECT_EQ(FDebugger.Lines()[0].Kind, c.kind) << c.text;
            EXPECT_EQ(FDebugger.Lines()[0].Text, c.text);
            EXPECT_EQ(FDebugger.Lines()[0].Detail, "d");
            EXPECT_EQ(FDebugger.Lines()[0].Level, 4);
        }
    }
}

TEST_F(DebugTest, AFailedStatementsTextIsTracedAndOnlyItsReasonIsAnError) {
    DebugLogFailedSQL("[TX.Save]执行SQL异常，原因：disk full", "UPDATE NSRXX SET XM='张三'");
    EXPECT_EQ(FDebugger.Texts(TDebugLine::Line),
              std::vector<std::string>{"SQL:UPDATE NSRXX SET XM='张三'"});
    EXPECT_EQ(FDebugger.Texts(TDebugLine::Exception),
              std::vector<std::string>{"[TX.Save]执行SQL异常，原因：disk full"});
    // With the trace off only the reason is written.
    FDebugger.Clear();
    FDebugger.SetEnabled(false);
    DebugLogFailedSQL("TX.Save 执行SQL异常", "DELETE FROM NSRXX");
    ASSERT_EQ(FDebugger.Lines().size(), 1u);
    EXPECT_EQ(FDebugger.Lines()[0].Kind, TDebugLine::Error);
    EXPECT_EQ(FDebugger.Lines()[0].Text, "TX.Save 执行SQL异常");
}

TEST_F(DebugTest, ScopeWritesLeaveAlsoWhenLeftByAnException) {
    try {
        TDebugScope scope("TX.Run");
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(FDebugger.Texts(TDebugLine::Enter), std::vector<std::string>{"TX.Run"});
    EXPECT_EQ(FDebugger.Texts(TDebugLine::Leave), std::vector<std::string>{"TX.Run"});
}

// A debugger that fails (memory gone, disk full) must not turn an exception already on its way
// into the end of the process: the leave line of an unwinding scope is dropped instead.
TEST_F(DebugTest, AFailingDebuggerLosesTheLineButNeverRaises) {
    FDebugger.SetFailing(true);
    bool caught = false;
    try {
        TDebugScope scope("TX.Run");
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
        caught = true;
    }
    EXPECT_TRUE(caught);
    for (const auto& c : TraceCases()) EXPECT_NO_THROW(c.call()) << c.what;
    EXPECT_NO_THROW(DebugLogError("[X]y"));
    EXPECT_NO_THROW(DebugLogError("y"));
    FDebugger.SetFailing(false);
    EXPECT_TRUE(FDebugger.Lines().empty());
    DebugLeave("TX.After");
    EXPECT_EQ(FDebugger.Texts(TDebugLine::Leave), std::vector<std::string>{"TX.After"});
}

TEST(DebugWithoutFactory, NothingIsWrittenAndNothingRaised) {
    for (const auto& c : TraceCases()) EXPECT_NO_THROW(c.call()) << c.what;
    EXPECT_NO_THROW(DebugLogError("[X]y"));
}

TEST(FormatSQL, FlagBecomesAQuotedTextWithInnerQuotesDoubled) {
    struct Case {
        const char* fmt;
        std::vector<std::string> args;
        const char* flag;
        const char* expected;
    };
    const Case cases[] = {
        {"SELECT 1 FROM CSB WHERE CSLX=%q and CSM=%q",
         {"A", "B"},
         "%q",
         "SELECT 1 FROM CSB WHERE CSLX='A' and CSM='B'"},
        {"WHERE XM=%Q", {"O'Brien"}, "%q", "WHERE XM='O''Brien'"},
        {"WHERE XM=%q", {"'; DROP TABLE CSB; --"}, "%q", "WHERE XM='''; DROP TABLE CSB; --'"},
        {"WHERE XM=:v AND ZZ=:V", {"张三", "x"}, ":v", "WHERE XM='张三' AND ZZ='x'"},
        {"WHERE XM='%s'", {"plain"}, "%q", "WHERE XM='plain'"},
        {"WHERE XM=%q", {""}, "", "WHERE XM=''"},
    };
    for (const auto& c : cases) {
        std::string got = c.args.size() == 1 ? FormatSQL(c.fmt, {c.args[0]}, c.flag)
                                             : FormatSQL(c.fmt, {c.args[0], c.args[1]}, c.flag);
        EXPECT_EQ(got, c.expected) << c.fmt;
    }
}

TEST(FormatSQL, OtherDirectivesFollowFormat) {
    EXPECT_EQ(FormatSQL("UPDATE T SET A=%d, B=%f WHERE K=%q AND N=%q", {7, 1.5, "k", 12}),
              "UPDATE T SET A=7, B=1.50 WHERE K='k' AND N='12'");
    EXPECT_THROW(FormatSQL("A=%d", {"text"}), rtl::EConvertError);
}

TEST(StrToDateTimeEx, TolerantTextsConvert) {
    struct Case {
        const char* text;
        rtl::TDateTime expected;
    };
    const rtl::TDateTime jan5 = rtl::EncodeDate(2019, 1, 5);
    const Case cases[] = {
        {"2019-01-05", jan5},
        {"2019-1-5", jan5},
        {"2019.1.5", jan5},  // eight characters, but with a dot: separators are replaced
        {"2019/01/05", jan5},
        {"2019年1月5日", jan5},
        {"20190105", jan5},
        {"  2019.01.05  ", jan5},
        {"2019-01-05-", jan5},  // the third dash goes
        {"2019-01-0-5", jan5},  // likewise inside the day
        {"2019-01-05T", jan5},  // letters go
        {"2019-01-05 08:30:00", rtl::EncodeDateTime(2019, 1, 5, 8, 30, 0)},
        {"2019年1月5日 08:30:00", rtl::EncodeDateTime(2019, 1, 5, 8, 30, 0)},
        {"2019/1/5 8:30", rtl::EncodeDateTime(2019, 1, 5, 8, 30, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(StrToDateTimeEx(c.text), c.expected) << c.text;
        EXPECT_DOUBLE_EQ(StrToDateTimeOf(c.text), c.expected) << c.text;
        EXPECT_DOUBLE_EQ(StrToTimeOf(c.text), c.expected) << c.text;
    }
}

TEST(StrToDateTimeEx, FailureIsLoggedWithTheChangedTextAndRaised) {
    testsupport::TFakeFactoryScope scope;
    struct Case {
        const char* text;
        const char* logged;
    };
    const Case cases[] = {
        {"2019.13.45", "2019-13-45转为日期失败，当前日期格式：yyyy/m/d"},
        {"20191345", "2019-13-45转为日期失败，当前日期格式：yyyy/m/d"},
        {"abc", "转为日期失败，当前日期格式：yyyy/m/d"},
    };
    for (const auto& c : cases) {
        scope.Debugger().Clear();
        EXPECT_THROW(StrToDateTimeEx(c.text), rtl::EConvertError) << c.text;
        EXPECT_EQ(scope.Debugger().Texts(TDebugLine::Error), std::vector<std::string>{c.logged});
    }
}

class FileTextTest : public ::testing::Test {
protected:
    std::filesystem::path FFolder = winapi::NewTempFolder("filetext");
    winapi::TRemoveGuard FGuard{FFolder};
};

TEST_F(FileTextTest, SavedBytesLoadBackUnchangedAndSavingReplaces) {
    const std::string file = (FFolder / "a.txt").string();
    const std::string bytes = std::string("line1\r\n中文\0tail", 17);
    SaveStringToFile(bytes, file);
    EXPECT_EQ(LoadStringFromFile(file), bytes);

    SaveStringToFile("short", file);
    EXPECT_EQ(LoadStringFromFile(file), "short");
    SaveStringToFile("", file);
    EXPECT_EQ(LoadStringFromFile(file), "");
}

TEST_F(FileTextTest, MissingFilesAndFoldersRaiseFileErrors) {
    EXPECT_THROW(LoadStringFromFile((FFolder / "absent.txt").string()), rtl::EFileError);
    EXPECT_THROW(SaveStringToFile("x", (FFolder / "no" / "a.txt").string()), rtl::EFileError);
    EXPECT_THROW(LoadStringFromFile(FFolder.string()), rtl::EFileError);
}

// A file the system will not write is named with the reason in words the user can act on, and a
// guarded method hands that text on for the user while its own name stays in the log.
TEST_F(FileTextTest, AFileTheSystemWillNotWriteSaysWhichAndWhy) {
    const std::string missing = (FFolder / "no" / "a.txt").string();
    struct Case {
        const char* Name;
        std::string File;
        std::string Text;
    } cases[] = {
        {"full disk", "/dev/full", "写入文件[/dev/full]失败：磁盘空间不足。"},
        {"missing folder", missing, "创建文件[" + missing + "]失败：文件或文件夹不存在。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.File == "/dev/full" && !std::filesystem::exists(c.File)) continue;
        testsupport::TFakeFactoryScope scope;
        auto error = NewErrorInfoObject();
        EXPECT_EQ(RunGuarded(error.Get(), "TItems.SaveObjects",
                             [&] { SaveStringToFile(std::string(100000, 'x'), c.File); }),
                  -1);
        EXPECT_EQ(error->GetErrorCode(), 1);
        EXPECT_EQ(error->GetErrorMsg(), c.Text);
        EXPECT_EQ(error->GetErrorText(), c.Text);
        EXPECT_EQ(scope.Debugger().Texts(TDebugLine::Exception),
                  std::vector<std::string>{"[TItems.SaveObjects]" + c.Text});
    }
}

TEST_F(FileTextTest, ReportTextsReadBackAsUtf8WhateverTheirEncodingWithinTheBound) {
    const std::string file = (FFolder / "r.~tmp").string();
    const std::string report = "人员信息报送结果\r\n张三：成功";
    struct Case {
        const char* name;
        std::string bytes;
        size_t bound;
        std::string text;
    };
    const std::string gbk = rtl::ToGbk(report);
    const Case cases[] = {
        {"8-bit encoding", gbk, 4096, report},
        {"already UTF-8", report, 4096, report},
        // The bound cuts the second byte of "张": the cut character goes, the rest stays.
        {"cut at the bound", gbk, gbk.find("\n") + 2, "人员信息报送结果\r\n"},
        // UTF-8 cut after one and after two of the three bytes of "张".
        {"UTF-8 cut at the bound", report, report.find("\n") + 2, "人员信息报送结果\r\n"},
        {"UTF-8 cut later", report, report.find("\n") + 3, "人员信息报送结果\r\n"},
        {"empty", "", 4096, ""},
    };
    for (const auto& c : cases) {
        SaveStringToFile(c.bytes, file);
        EXPECT_EQ(LoadReportText(file, c.bound), c.text) << c.name;
    }
    EXPECT_EQ(LoadReportText((FFolder / "absent.~tmp").string(), 4096), "") << "missing file";
}

}  // namespace
}  // namespace framework
