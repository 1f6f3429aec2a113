#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "TestFiles.h"
#include "workbook/Converter.h"
#include "workbook/Reader.h"

namespace workbook {
namespace {

// A stand-in for the spreadsheet program: a script that does what `body` says with the
// arguments it gets ($7 the output folder, $8 the input file).
std::filesystem::path FakeConverter(const std::string& body) {
    auto path = winapi::NewTempFile("fakeoffice", ".sh");
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0700);
    return path;
}

// A file no reader understands, as web systems hand out "workbooks" that are HTML pages.
std::filesystem::path HtmlWorkbook() {
    auto path = winapi::NewTempFile("page", ".xls");
    std::ofstream(path) << "<html><table><tr><td>1</td></tr></table></html>";
    return path;
}

class PathGuard {
public:
    explicit PathGuard(const std::string& value)
        : FOld(std::getenv("PATH") ? std::getenv("PATH") : "") {
        setenv("PATH", value.c_str(), 1);
    }
    ~PathGuard() { setenv("PATH", FOld.c_str(), 1); }

private:
    std::string FOld;
};

TEST(ConverterTest, WithoutTheProgramTheErrorSaysSo) {
    PathGuard path(winapi::NewTempFolder("emptypath").string());
    EXPECT_FALSE(FindConverter());
    try {
        OpenWorkbook(HtmlWorkbook());
        ADD_FAILURE();
    } catch (const EWorkbookError& e) {
        EXPECT_EQ(e.GetKind(), EWorkbookError::Kind::Convert);
        std::string msg = e.what();
        EXPECT_NE(msg.find("系统未安装LibreOffice，无法转换后读取。"), std::string::npos) << msg;
        EXPECT_NE(msg.find("无法识别的文件格式"), std::string::npos) << msg;
    }
}

TEST(ConverterTest, FindsTheProgramOnThePath) {
    auto dir = winapi::NewTempFolder("officepath");
    std::filesystem::copy_file(FakeConverter("exit 0"), dir / "soffice");
    chmod((dir / "soffice").c_str(), 0700);
    PathGuard path(":" + dir.string());
    EXPECT_EQ(FindConverter(), dir / "soffice");
}

TEST(ConverterTest, ReadsWhatTheProgramConverted) {
    OpenOptions options;
    options.Convert.Program = FakeConverter(
        "case \"$2 $4 $5 $6\" in \"--headless --convert-to xlsx --outdir\") ;; *) exit 3;; esac\n"
        "name=$(basename \"$8\"); cp '" +
        test::Fixture("absolute_parts.xlsx").string() + "' \"$7/${name%.*}.xlsx\"");
    auto book = OpenWorkbook(HtmlWorkbook(), options);
    EXPECT_EQ(book->SheetNames().front(), "明细");
    EXPECT_EQ(test::ReadAllRows(*book).size(), 3u);
}

// The timeout runs on the given clock, which stands still except where a case makes it show the
// timeout passed once the program has started: a program that would run for ten minutes is then
// ended, and gone when the conversion fails.
TEST(ConverterTest, FailuresAndTimeouts) {
    struct Case {
        const char* Body;
        bool TimesOut;
        const char* Message;
    } cases[] = {
        {"exit 1", false, "转换失败"},
        {"exit 0", false, "转换失败"},  // nothing written
        // The program's number appears whole, once it is written.
        {"echo $$ > \"$7/pid.new\"; mv \"$7/pid.new\" \"$7/pid\"; exec sleep 600", true,
         "转换超时"},
    };
    // The reader's own timeout: on the real clock it would take two minutes to end the program.
    const std::chrono::milliseconds timeout = ConvertOptions{}.Timeout;
    for (auto& c : cases) {
        SCOPED_TRACE(c.Body);
        auto out = winapi::NewTempFolder("convout");
        const std::filesystem::path pidFile = out / "pid";
        const auto clock = [&] {
            const bool started = c.TimesOut && std::filesystem::exists(pidFile);
            return std::chrono::steady_clock::time_point{} +
                   (started ? timeout : std::chrono::milliseconds(0));
        };
        try {
            ConvertToXlsx(HtmlWorkbook(), out, FakeConverter(c.Body), timeout, clock);
            ADD_FAILURE();
        } catch (const EWorkbookError& e) {
            EXPECT_EQ(e.GetKind(), EWorkbookError::Kind::Convert);
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
        if (!c.TimesOut) continue;
        pid_t pid = 0;
        std::ifstream(pidFile) >> pid;
        ASSERT_GT(pid, 0);
        errno = 0;
        EXPECT_EQ(kill(pid, 0), -1) << "the program still runs";
        EXPECT_EQ(errno, ESRCH);
    }
}

TEST(ConverterTest, LimitsAndTextAreNotConverted) {
    OpenOptions options;
    options.Convert.Program = FakeConverter("exit 9");
    options.ReadLimits.MaxParts = 2;
    try {
        OpenWorkbook(test::Fixture("absolute_parts.xlsx"), options);
        ADD_FAILURE();
    } catch (const EWorkbookError& e) {
        EXPECT_EQ(e.GetKind(), EWorkbookError::Kind::Limit);
    }
    auto csv = winapi::NewTempFile("bad", ".csv");
    std::ofstream(csv, std::ios::binary) << "\xFF\xFF\xFF";
    try {
        OpenWorkbook(csv, options);
        ADD_FAILURE();
    } catch (const EWorkbookError& e) {
        EXPECT_EQ(e.GetKind(), EWorkbookError::Kind::Format) << e.what();
    }
    try {
        OpenWorkbook("/nonexistent/a.xlsx", options);
        ADD_FAILURE();
    } catch (const EWorkbookError& e) {
        EXPECT_EQ(e.GetKind(), EWorkbookError::Kind::NotFound);
        EXPECT_STREQ(e.what(), "文件[/nonexistent/a.xlsx]不存在！");
    }
}

}  // namespace
}  // namespace workbook
