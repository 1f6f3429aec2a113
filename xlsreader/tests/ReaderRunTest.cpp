#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "buildpaths/BuildPaths.h"
#include "winapi/TempDir.h"
#include "workbook/Converter.h"
#include "xlsreader/BookRead.h"
#include "xlsreader/contract/ReaderContract.h"
#include "xlsreader/contract/ReaderRun.h"
#include "TestBooks.h"

namespace xlsreader {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ReaderRunTest : public ::testing::Test {
protected:
    // Must stay declared before FGuard: members are initialised in declaration order and the guard
    // is built from this path.
    fs::path FFolder = winapi::NewTempFolder("readerrun");
    winapi::TRemoveGuard FGuard{FFolder};

    TReaderRunOptions Options(const char* program = ULV_XLSREADER_PROGRAM) {
        TReaderRunOptions o;
        o.Program = buildpaths::BuildPath(program);
        o.RunFolder = FFolder / "run";
        return o;
    }

    // Drops the order of the failures, so tests can compare whole maps. A path that failed twice
    // would show once, with its last reason.
    static std::map<std::string, std::string> Reasons(const TReaderRunResult& r) {
        std::map<std::string, std::string> m;
        for (const auto& f : r.Failed) m[f.Path] = f.Reason;
        return m;
    }
};

TEST_F(ReaderRunTest, GoodWorkbooksComeBackAsTheirRecords) {
    std::vector<std::string> paths;
    // Twelve sheets is more than a record counts: the last workbook is expected back with a
    // SheetCount of 10.
    for (int sheets : {1, 3, 12}) {
        const fs::path p = FFolder / ("工作簿 " + std::to_string(sheets) + ".xlsx");
        test::WritePlainBook(p, sheets);
        paths.push_back(p.string());
    }
    int progress = 0;
    const auto result = TReaderRun(Options()).Read(paths, [&] { ++progress; });
    EXPECT_TRUE(result.Failed.empty());
    ASSERT_EQ(result.Records.size(), 3u);
    EXPECT_EQ(result.Readers, 1);
    EXPECT_EQ(result.ReadersEnded, 0);
    EXPECT_GT(progress, 0);
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        // The same workbook read in this process is the yardstick: equality shows that nothing was
        // lost or altered on the way back from the reader process.
        TMyExcel direct;
        std::string detail;
        ASSERT_TRUE(ReadBook(paths[i], paths[i], nullptr, direct, detail));
        EXPECT_EQ(result.Records[i], direct);
    }
    // A record built by hand: the second sheet of the three-sheet workbook.
    const TMyExcel& three = result.Records[1];
    EXPECT_EQ(three.SheetCount, 3);
    EXPECT_EQ(three.SheetNames[1], "表2");
    EXPECT_EQ(three.SheetNames[3], "");
    // At takes the column first, then the row. The writer fills a cell where column + row is a
    // multiple of 7, so (3, 4) holds text and (3, 3), with the sum 6, is empty. The leading 1 is
    // the zero-based sheet number.
    EXPECT_EQ(three.Sheets[1].At(3, 4), "1:3:4");
    EXPECT_EQ(three.Sheets[1].At(3, 3), "");
    EXPECT_EQ(result.Records[2].SheetCount, 10);
    // Nothing of the run is left behind in its folder but the log.
    std::vector<std::string> left;
    // Only regular files are collected, so empty subfolders of the run do not count as leftovers.
    for (const auto& e : fs::recursive_directory_iterator(FFolder / "run"))
        if (e.is_regular_file()) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>({"xlsreader.log"}));
}

TEST_F(ReaderRunTest, AHostileSetEndsInTheFailedListWithReasons) {
    const fs::path good = FFolder / "good.xlsx";
    test::WritePlainBook(good, 2);
    const fs::path truncated = FFolder / "truncated.xlsx";
    fs::copy_file(good, truncated);
    // A zip keeps its central directory at the end, so half a file still starts like a package but
    // cannot be opened as one.
    fs::resize_file(truncated, fs::file_size(truncated) / 2);
    const fs::path bomb = FFolder / "bomb.xlsx";
    // 64 MB at 17 bytes an item makes 3,947,580 shared strings, though the sheet refers to just
    // the first.
    test::WriteSharedStringBomb(bomb, 64);
    const fs::path text = FFolder / "text.xls";
    std::ofstream(text) << "姓名,金额\n张三,1\n";
    const fs::path fifo = FFolder / "fifo.xlsx";
    // Opening a FIFO for reading blocks until a writer comes, and none does here. The path has to
    // be refused by its file type, before a plain open.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path slow = FFolder / "slow.xlsx";
    // Ten sheets of 20 rows with 16384 cells each make 3,276,800 cells, which is meant to outlast
    // the load budget set below.
    test::WriteSlowBook(slow);
    const fs::path huge = FFolder / "huge.xlsx";
    test::WritePackage(huge, 1, "<row r=\"1\"><c r=\"B2\" t=\"s\"><v>0</v></c></row>",
                       "<si><t>" + std::string(MaxCellChars + 10, 'h') + "</t></si>");
    const fs::path folder = FFolder / "folder.xlsx";
    fs::create_directory(folder);
    const fs::path loop = FFolder / "loop.xlsx";
    // A link to itself can never be resolved, so following it ends in an error instead of a file.
    fs::create_symlink(loop, loop);

    auto options = Options();
    // Small enough for the slow workbook to overrun it, yet the good one must still load within
    // it.
    options.LoadBudgetMs = 500;
    // The NUL path is built with an explicit length of 4, as the literal alone would end at "/a".
    // 5000 characters exceed Linux's PATH_MAX of 4096.
    const std::vector<std::string> paths = {
        good.string(), truncated.string(), bomb.string(),   text.string(), fifo.string(),
        slow.string(), huge.string(),      folder.string(), (FFolder / "gone.xlsx").string(),
        "/a\nb.xlsx",  "",                 std::string("/a\0b", 4), std::string(5000, 'a'),
        loop.string()};
    const auto result = TReaderRun(options).Read(paths);
    ASSERT_EQ(result.Records.size(), 1u);
    EXPECT_EQ(result.Records[0].FileName, good.string());
    const auto reasons = Reasons(result);
    // Fourteen paths go in and one is good, so thirteen distinct paths must have a reason.
    EXPECT_EQ(reasons.size(), paths.size() - 1);
    // Each reason begins with what happened; a refused load goes on with the reader's own words.
    const std::map<std::string, std::string> expected = {
        {truncated.string(), ReasonLoadFailed},
        {bomb.string(), ReasonTooLarge},
        {text.string(), ReasonLoadFailed},
        {fifo.string(), ReasonNotAFile},
        {slow.string(), ReasonLoadTooSlow},
        {huge.string(), ReasonLoadFailed + std::string("：单元格内容超过")},
        {folder.string(), ReasonNotAFile},
        {(FFolder / "gone.xlsx").string(), ReasonMissing},
        {"/a\nb.xlsx", ReasonBadPath},
        {"", ReasonEmptyPath},
        {std::string("/a\0b", 4), ReasonNulPath},
        {std::string(5000, 'a'), ReasonLongPath},
        {loop.string(), ReasonLinkLoop}};
    for (const auto& [path, reason] : expected) {
        // Cuts the 5000-character path down to a readable trace.
        SCOPED_TRACE(path.substr(0, 80));
        ASSERT_TRUE(reasons.count(path));
        const std::string& given = reasons.at(path);
        // On a loaded machine the bomb may run out of time before its size bound refuses it.
        const bool slowBomb = path == bomb.string() && given == ReasonLoadTooSlow;
        // rfind from position 0 can match only at the very start, which makes this a prefix test:
        // text after the reason is allowed, text before it is not.
        EXPECT_TRUE(given.rfind(reason, 0) == 0 || slowBomb) << given;
    }
    // A refused package says where: more than the bare reason reaches the clerk.
    EXPECT_GT(reasons.at(truncated.string()).size(), std::string(ReasonLoadFailed).size());
}

TEST_F(ReaderRunTest, AReaderThatCannotMakeItsOutputFolderFailsItsPathsSaying) {
    auto options = Options();
    fs::create_directories(FFolder / "run");
    // A regular file already holding the folder's name makes creating the folder fail whatever
    // rights the test runs with. The run folder has to exist first for this file to be written.
    std::ofstream(FFolder / "run" / OutputFolderName) << "a file where the folder goes";
    const auto result = TReaderRun(options).Read({"/w/a.xlsx", "/w/b.xlsx"});
    EXPECT_TRUE(result.Records.empty());
    const std::map<std::string, std::string> expected = {{"/w/a.xlsx", ReasonNoOutputFolder},
                                                         {"/w/b.xlsx", ReasonNoOutputFolder}};
    // Both paths get the folder's reason, not one about the workbooks themselves, which this test
    // never creates.
    EXPECT_EQ(Reasons(result), expected);
}

TEST_F(ReaderRunTest, AReaderThatHangsOrDiesIsEndedAndTheRestIsRead) {
    const fs::path log = FFolder / "readers.log";
    ::setenv("ULV_STANDIN_LOG", log.c_str(), 1);
    auto options = Options(ULV_XLSREADER_STANDIN);
    options.IdleTimeout = 2s;
    // The first reader gets all five, keeps "a" and hangs; SIGTERM makes it publish "a". The
    // second gets b, crash and c, and dies with "b" still in memory, since batches go out after
    // ten records. The third gets b and c and finishes.
    const std::vector<std::string> paths = {"/w/a.xlsx", "/w/hang.xlsx", "/w/b.xlsx",
                                            "/w/crash.xlsx", "/w/c.xlsx"};
    const auto result = TReaderRun(options).Read(paths);
    std::vector<std::string> read;
    for (const auto& r : result.Records) read.push_back(r.FileName);
    EXPECT_EQ(read, std::vector<std::string>({"/w/a.xlsx", "/w/b.xlsx", "/w/c.xlsx"}));
    const std::map<std::string, std::string> expected = {{"/w/hang.xlsx", ReasonReaderHung},
                                                         {"/w/crash.xlsx", ReasonReaderCrashed}};
    EXPECT_EQ(Reasons(result), expected);
    EXPECT_EQ(result.Readers, 3);
    // The hung reader and the crashed one count; the third, which signalled its end, does not.
    EXPECT_EQ(result.ReadersEnded, 2);
    // What the hung reader published as it was ended is not read again; the one killed outright
    // published nothing, so its "b" is.
    ::unsetenv("ULV_STANDIN_LOG");
    std::ifstream in(log);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "Files1 5\nFiles2 3\nFiles3 2\n");
}

TEST_F(ReaderRunTest, AMissingReaderFailsEveryPath) {
    auto options = Options();
    options.Program = FFolder / "no-such-reader";
    const auto result = TReaderRun(options).Read({"/w/a.xlsx", "/w/b.xlsx"});
    EXPECT_TRUE(result.Records.empty());
    EXPECT_EQ(result.Failed.size(), 2u);
    // A program that could not be started is not counted as a reader, yet its paths still end up
    // in Failed.
    EXPECT_EQ(result.Readers, 0);
}

// A stand-in converter on the PATH: it "converts" by copying a good workbook to the name the
// real one would give.
class RepairRunTest : public ReaderRunTest {
protected:
    void SetUp() override {
        // getenv gives null for an unset variable, and a std::string must not be built from null,
        // hence the fallback to "".
        FOldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        fs::create_directories(FBin);
    }
    // PATH belongs to the whole process, so without this later tests would search the folder of a
    // finished one.
    void TearDown() override { ::setenv("PATH", FOldPath.c_str(), 1); }

    // The script takes its last argument as the input and the one after --outdir as the target
    // folder: "broken.xls" becomes "broken.xlsx" there, with the content of `good`. That path is
    // put between single quotes in the script, so it must not contain one.
    void InstallConverter(const fs::path& good) {
        const fs::path script = FBin / "libreoffice";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "for a; do last=$a; done\n"
                                 "out=''; prev=''\n"
                                 "for a; do [ \"$prev\" = --outdir ] && out=$a; prev=$a; done\n"
                                 "name=$(basename \"$last\"); name=${name%.*}\n"
                                 "exec cp '" + good.string() + "' \"$out/$name.xlsx\"\n";
        ::chmod(script.c_str(), 0700);
    }

    std::string FOldPath;
    fs::path FBin = FFolder / "bin";
};

// The system folders stay on PATH behind FBin because the script itself needs basename and cp.
TEST_F(RepairRunTest, TheConverterReadsWhatTheDirectReadRefused) {
    const fs::path good = FFolder / "good.xlsx";
    test::WritePlainBook(good, 1);
    InstallConverter(good);
    ::setenv("PATH", (FBin.string() + ":/usr/bin:/bin").c_str(), 1);
    const fs::path broken = FFolder / "broken.xls";
    std::ofstream(broken) << "only a converter reads this";
    auto options = Options();
    options.RepairMode = true;
    const auto result =
        TReaderRun(options).Read({good.string(), broken.string(), (FFolder / "x.xlsx").string()});
    ASSERT_EQ(result.Records.size(), 2u);
    EXPECT_EQ(result.Records[0].FileName, good.string());
    EXPECT_EQ(result.Records[1].FileName, broken.string());
    // The sheets match because the converter's output is a copy of the good workbook, while
    // FileName still names the path that was asked for. The missing x.xlsx keeps its own reason
    // even in repair mode.
    EXPECT_EQ(result.Records[1].Sheets, result.Records[0].Sheets);
    const std::map<std::string, std::string> expected = {
        {(FFolder / "x.xlsx").string(), ReasonMissing}};
    EXPECT_EQ(Reasons(result), expected);
}

TEST_F(RepairRunTest, TheInstalledConverterReadsATableTheDirectReadRefused) {
    if (!workbook::FindConverter()) GTEST_SKIP() << "LibreOffice is not installed";
    // A text table under a spreadsheet's name: the direct read refuses it, the converter opens it.
    const fs::path table = FFolder / "table.xls";
    std::ofstream(table) << "姓名,金额\n张三,1\n";
    auto options = Options();
    options.RepairMode = true;
    const auto result = TReaderRun(options).Read({table.string()});
    ASSERT_EQ(result.Records.size(), 1u) << (result.Failed.empty() ? "" : result.Failed[0].Reason);
    // Column 0, row 1: the first cell of the table's second line, below the heading.
    EXPECT_EQ(result.Records[0].Sheets.at(0).At(0, 1), "张三");
}

// FBin is the whole PATH and stays empty, as no converter is installed into it. The good workbook
// stands between the two broken ones to show that it is still read.
TEST_F(RepairRunTest, WithoutAConverterEveryWaitingPathIsFailed) {
    ::setenv("PATH", FBin.string().c_str(), 1);
    const fs::path good = FFolder / "good.xlsx";
    test::WritePlainBook(good, 1);
    const fs::path broken1 = FFolder / "broken1.xls", broken2 = FFolder / "broken2.xlsx";
    std::ofstream(broken1) << "no";
    std::ofstream(broken2) << "PK no";
    auto options = Options();
    options.RepairMode = true;
    const auto result = TReaderRun(options).Read({broken1.string(), good.string(), broken2.string()});
    ASSERT_EQ(result.Records.size(), 1u);
    const std::map<std::string, std::string> expected = {{broken1.string(), ReasonNoConverter},
                                                         {broken2.string(), ReasonNoConverter}};
    EXPECT_EQ(Reasons(result), expected);
}

}  // namespace
}  // namespace xlsreader
