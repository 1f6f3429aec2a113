/*
 * Checks TsfLog by writing through it and comparing the bytes that reach the file. Where a test
 * reads the log back, the log lives in an inner block, so that its destruction has written out the
 * buffered lines first. The tests cover line format, order, threads, refused names and the two
 * size limits: one for a file found too large, one for a run that writes too much.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "rtl/Exceptions.h"
#include "winapi/TempDir.h"
#include "xlsreader/SfLog.h"

namespace xlsreader {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the "\r\n" endings as they are. A file that cannot be opened reads as an empty
// string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SfLogTest : public ::testing::Test {
protected:
    // Line times are expected in UTC, so the zone is fixed before a log is made; tzset makes the C
    // library take up the new value.
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    fs::path FFolder = winapi::NewTempFolder("sflog");
    winapi::TRemoveGuard FGuard{FFolder};
    fs::path FFile = FFolder / "xlsreader.log";
};

TEST_F(SfLogTest, LinesCarryTheirTimeAndFollowWhatTheFileHeld) {
    std::ofstream(FFile, std::ios::binary) << "earlier line\r\n";
    // 2019-01-31 08:30:00.045 UTC
    const auto at = std::chrono::system_clock::time_point(std::chrono::milliseconds(1548923400045));
    {
        // A fixed clock replaces the real one, so both lines carry the same known time.
        TsfLog log(FFile, [at] { return at; });
        log.Write("命令行：/w/Files1.txt");
        log.Write("second");
    }
    EXPECT_EQ(ReadAll(FFile),
              "earlier line\r\n"
              "2019-01-31 08:30:00 045 命令行：/w/Files1.txt\r\n"
              "2019-01-31 08:30:00 045 second\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(FFile.c_str(), &st), 0);
}

TEST_F(SfLogTest, MoreThanABufferBetweenFlushesIsWrittenWhole) {
    const std::string text(1000, 'x');
    size_t expected = 0;
    {
        TsfLog log(FFile);
        for (int i = 0; i < 1500; ++i) log.Write(text + std::to_string(i));
        // A line is a 24-character time prefix, the text, its number and "\r\n". For 1500 lines
        // that is 1,539,000 bytes plus 4,890 digits.
        for (int i = 0; i < 1500; ++i) expected += 24 + text.size() + std::to_string(i).size() + 2;
    }
    const std::string all = ReadAll(FFile);
    EXPECT_EQ(all.size(), expected);
    EXPECT_NE(all.find(text + "1499\r\n"), std::string::npos);
    // In the order they were appended.
    EXPECT_LT(all.find(text + "0\r\n"), all.find(text + "1\r\n"));
}

TEST_F(SfLogTest, LinesFromManyThreadsAreAllWritten) {
    {
        TsfLog log(FFile);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&log, t] {
                // `t` is captured by value because the loop changes it while threads run.
                for (int i = 0; i < 500; ++i) log.Write("t" + std::to_string(t));
            });
        for (auto& th : threads) th.join();
        log.Flush();
        log.Write("after flush");
    }
    const std::string all = ReadAll(FFile);
    size_t lines = 0;
    for (char c : all) lines += c == '\n';
    // Four threads of 500 lines, plus the one written after the flush.
    EXPECT_EQ(lines, 2001u);
    EXPECT_NE(all.find("after flush\r\n"), std::string::npos);
}

TEST_F(SfLogTest, ABlankNameOrAnUnwritableFileIsRefused) {
    try {
        TsfLog log("  ");
        FAIL() << "a blank name was taken";
    } catch (const rtl::EFileError& e) {
        EXPECT_STREQ(e.what(), "Log FileName not \"\"");
    }
    // The parent folder does not exist, and the log is expected to throw instead of creating it.
    EXPECT_THROW(TsfLog(FFolder / "missing" / "x.log"), rtl::EFileError);
}

TEST_F(SfLogTest, AnOversizedLogIsSetAsideAndTheFileIsPrivate) {
    // One byte over the limit is enough to move the old content to ".1".
    std::ofstream(FFile, std::ios::binary) << std::string(TsfLog::MaxFileBytes + 1, 'o');
    { TsfLog log(FFile); log.Write("fresh"); }
    EXPECT_EQ(fs::file_size(fs::path(FFile.string() + ".1")), TsfLog::MaxFileBytes + 1);
    EXPECT_TRUE(std::regex_search(ReadAll(FFile), std::regex("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\d{3} fresh\r\n$")));
    struct stat st {};
    ASSERT_EQ(::stat(FFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SfLogTest, ARunThatWritesTooMuchStopsWithANote) {
    {
        TsfLog log(FFile);
        const std::string text(1 << 16, 'y');
        // Runs past the limit by more than two texts, whatever the division's remainder. Flushing
        // each time brings the bytes to the file as they are written.
        for (uint64_t i = 0; i <= TsfLog::MaxFileBytes / text.size() + 2; ++i) {
            log.Write(text);
            log.Flush();
        }
        log.Write("too late");
    }
    const std::string all = ReadAll(FFile);
    // The 200 bytes leave room for the closing note.
    EXPECT_LE(all.size(), TsfLog::MaxFileBytes + 200);
    EXPECT_NE(all.find("日志已达上限"), std::string::npos);
    EXPECT_EQ(all.find("too late"), std::string::npos);
}

}  // namespace
}  // namespace xlsreader
