/*
 * Pins down what client and reader agree on: the argument vector, the names of a run's files, the
 * cutting of UTF-8 names and the two text formats for paths. Writers are tested by reading their
 * output back, while the parsers also get texts that no writer would produce. Several tests run
 * through a table of cases, where SCOPED_TRACE tells which case failed. Tests that need files use
 * the temporary folder of ListFilesTest.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "winapi/TempDir.h"
#include "xlsreader/contract/ExcelRecord.h"
#include "xlsreader/contract/ListFiles.h"
#include "xlsreader/contract/ReaderContract.h"

namespace xlsreader {
namespace {

namespace fs = std::filesystem;

TEST(ReaderArgsTest, ParsesTheListPathAndItsSettings) {
    // Repair and Path count only for valid cases. The refused ones include values just outside a
    // range, such as a GroupSize of 51, and settings that may be left out but not given as 0, such
    // as DealFail and ParentPid.
    struct Case {
        std::vector<std::string> Words;
        bool Valid;
        bool Repair;
        std::string Path;
    } cases[] = {
        {{"/w/a b/Files1.txt"}, true, false, "/w/a b/Files1.txt"},
        {{"/w/a b/Files1.txt", "DealFail=1"}, true, true, "/w/a b/Files1.txt"},
        // A folder's name that holds the repair word changes nothing: the path is its own word.
        {{"/w/DealFail=1/Files1.txt"}, true, false, "/w/DealFail=1/Files1.txt"},
        {{"/w/Files1.txt", "DealFail=0"}, false, false, ""},
        {{"/w/Files1.txt", "Unknown=1"}, false, false, ""},
        {{"/w/Files1.txt", "stray"}, false, false, ""},
        {{"/w/Files1.txt", "GroupSize=51"}, false, false, ""},
        {{"/w/Files1.txt", "ParentPid=0"}, false, false, ""},
        {{"/w/Files1.txt", "LoadBudgetMs=x"}, false, false, ""},
        {{"/w/Files1.txt", "LogDir=relative"}, false, false, ""},
        {{""}, false, false, ""},
        {{}, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Words.empty() ? "(none)" : c.Words.back());
        const auto args = ParseReaderArgs(c.Words);
        // Stops the whole test on a mismatch, because the checks below read through the optional.
        ASSERT_EQ(args.has_value(), c.Valid);
        if (!args) continue;
        EXPECT_EQ(args->RepairMode, c.Repair);
        EXPECT_EQ(args->ListPath, fs::path(c.Path));
    }
}

TEST(ReaderArgsTest, WhatTheClientBuildsTheReaderReadsBack) {
    // All fields get a value other than their default, so a setting that the builder drops or the
    // parser mixes up makes the comparison fail.
    TReaderArgs args;
    args.ListPath = "/run/x y/Files3.txt";
    args.RepairMode = true;
    args.RunId = "0123abcd";
    args.LogDir = "/home/u/.local/share/ulvkhd/log";
    args.LoadBudgetMs = 250;
    args.IdleSeconds = 30;
    args.GroupSize = 20;
    args.ParentPid = 4242;
    // An empty optional is unequal to any value, so a refused vector fails here too.
    EXPECT_EQ(ParseReaderArgs(BuildReaderArgs(args)), args);
    // With the path alone the other fields keep their defaults. Since the parser refuses
    // "DealFail=0" and "ParentPid=0", the builder has to leave such settings out.
    EXPECT_EQ(ParseReaderArgs(BuildReaderArgs(TReaderArgs{.ListPath = "/a/Files1.txt"})),
              TReaderArgs{.ListPath = "/a/Files1.txt"});
}

TEST(ReaderNamesTest, FilesOfAListAreNamedAfterIt) {
    EXPECT_EQ(ListFileName(1), "Files1.txt");
    EXPECT_EQ(ListNameOf("/w/Files1.txt"), "Files1");
    // One ".txt" is taken off and the other stays.
    EXPECT_EQ(ListNameOf("/w/a.txt.txt"), "a.txt");
    EXPECT_EQ(BatchFileName("Files1", 1), "Files1_1.dat");
    EXPECT_EQ(BatchFileName("Files1", 2), "Files1_2.dat");
    EXPECT_EQ(BatchWorkFileName("Files1", 2), "Files1_2.tmp");
    // A failed list's name holds the number alone, without the name of its list.
    EXPECT_EQ(FailListName(2), "2.daf");
    EXPECT_EQ(FailListName(0), "0.daf");
}

TEST(CutUtf8Test, CutsOnACharacterBoundary) {
    // Each of the Chinese characters takes three bytes: a limit of 7 or 8 still gives two of them,
    // and 9 gives the third. In the mixed text a limit of 2 leaves just the letter.
    struct Case {
        std::string Text;
        size_t Max;
        std::string Expected;
    } cases[] = {
        {"abcdef", 4, "abcd"},
        {"abc", 4, "abc"},
        {"张三李四", 6, "张三"},
        {"张三李四", 7, "张三"},
        {"张三李四", 8, "张三"},
        {"张三李四", 9, "张三李"},
        {"a张", 2, "a"},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text + " " + std::to_string(c.Max));
        EXPECT_EQ(CutUtf8(c.Text, c.Max), c.Expected);
    }
    // Characters are counted, not bytes: the text has 1 + 3 + 3 = 7 bytes but 3 characters.
    EXPECT_EQ(Utf8Chars("a张三"), 3u);
}

class ListFilesTest : public ::testing::Test {
protected:
    fs::path FFolder = winapi::NewTempFolder("lists");
    winapi::TRemoveGuard FGuard{FFolder};

    // Writes the bytes as they are, so a test can make a list file without going through
    // WriteListFile.
    fs::path WriteRaw(const std::string& name, const std::string& bytes) {
        const fs::path p = FFolder / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
};

TEST_F(ListFilesTest, AListComesBackAsWritten) {
    // Spaces, tabs and characters outside ASCII need no escaping in a list, because only a line
    // end separates paths.
    const std::vector<std::string> paths = {"/数据/张三 2019.xlsx", "/a/b.xls", "/x\ty.csv"};
    std::string error;
    const fs::path list = FFolder / "Files1.txt";
    ASSERT_TRUE(WriteListFile(list, paths, error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(list.c_str(), &st), 0);
    // The list names the user's files, so nobody but the owner may read it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::vector<std::string> read;
    ASSERT_TRUE(ReadListFile(list, read, error)) << error;
    EXPECT_EQ(read, paths);
}

TEST_F(ListFilesTest, ListTextsAreReadOrRefused) {
    // A refused text yields no paths, yet its listable lines can still be named. In the nul case
    // the explicit length of 18 keeps the bytes after the nul; the first line drops out and
    // "/c.xlsx" remains. The list of 1001 lines is refused for its length, though each line in it
    // is fine, so all 1001 are named.
    struct Case {
        const char* Name;
        std::string Text;
        bool Valid;
        size_t Count;
        // The paths a refused list still names.
        size_t Named;
    } cases[] = {
        {"empty", "", true, 0, 0},
        {"crlf and blank lines", "/a.xlsx\r\n\r\n/b.xlsx\n\n", true, 2, 2},
        {"no final line end", "/a.xlsx", true, 1, 1},
        {"nul in a path", std::string("/a\0b.xlsx\n/c.xlsx\n", 18), false, 0, 1},
        {"thousand lines", [] {
             std::string s;
             for (int i = 0; i < 1000; ++i) s += "/f" + std::to_string(i) + "\n";
             return s;
         }(), true, 1000, 1000},
        {"one line too many", [] {
             std::string s;
             for (int i = 0; i < 1001; ++i) s += "/f" + std::to_string(i) + "\n";
             return s;
         }(), false, 0, 1001},
        {"overlong path", std::string(MaxPathBytes + 1, 'a') + "\n", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> paths;
        std::string error;
        EXPECT_EQ(ParseListText(c.Text, paths, error), c.Valid);
        // Count is 0 for the refused cases: the parser must not leave the lines it took before it
        // met the bad one.
        EXPECT_EQ(paths.size(), c.Count);
        if (!c.Valid) EXPECT_FALSE(error.empty());
        EXPECT_EQ(ListableLines(c.Text).size(), c.Named);
    }
}

TEST_F(ListFilesTest, PathsThatCannotTravelAreNotWritten) {
    std::string error;
    for (const std::string bad : {"", "/a\nb.xlsx", "/a\rb.xlsx"}) {
        // One bad path refuses the whole list, even after a good one; the caller has to sort such
        // paths out first.
        EXPECT_FALSE(WriteListFile(FFolder / "Files1.txt", {"/ok.xlsx", bad}, error));
        EXPECT_FALSE(ListablePath(bad));
    }
    // Here each path is fine and the number is what fails, one above the limit of 1000.
    EXPECT_FALSE(WriteListFile(FFolder / "Files1.txt", std::vector<std::string>(1001, "/a"), error));
}

TEST(UnlistableReasonTest, EachPathThatCannotTravelIsNamedForWhatItIs) {
    // A null reason means the path can travel. The length is tested on both sides of its limit:
    // exactly MaxPathBytes passes, one byte more does not. The explicit 9 keeps the part after the
    // nul in the string.
    const struct {
        std::string Path;
        const char* Reason;
    } cases[] = {
        {"/ok.xlsx", nullptr},
        {std::string(MaxPathBytes, 'a'), nullptr},
        {"", ReasonEmptyPath},
        {std::string(MaxPathBytes + 1, 'a'), ReasonLongPath},
        {std::string("/a\0b.xlsx", 9), ReasonNulPath},
        {"/a\nb.xlsx", ReasonBadPath},
        {"/a\rb.xlsx", ReasonBadPath},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.substr(0, 20));
        const char* why = UnlistableReason(c.Path);
        // Null is compared as a pointer and a reason by its text, so the test does not depend on
        // where the constant is stored.
        if (!c.Reason) EXPECT_EQ(why, nullptr);
        else EXPECT_STREQ(why, c.Reason);
    }
}

TEST_F(ListFilesTest, AListThatIsNoPlainFileIsRefusedWithoutBlocking) {
    std::vector<std::string> paths;
    std::string error;
    EXPECT_FALSE(ReadListFile(FFolder / "missing.txt", paths, error));
    const fs::path fifo = FFolder / "Files1.txt";
    // Opening a pipe for reading normally waits for a writer, and none ever comes here: a reader
    // that opened it plainly would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ReadListFile(fifo, paths, error));
    EXPECT_FALSE(ReadListFile(FFolder, paths, error));
    const fs::path target = WriteRaw("real.txt", "/a.xlsx\n");
    const fs::path link = FFolder / "link.txt";
    fs::create_symlink(target, link);
    // The link is refused although its target is a readable list.
    EXPECT_FALSE(ReadListFile(link, paths, error));
}

TEST_F(ListFilesTest, AFailedListKeepsEachPathWithItsReason) {
    // The three entries cover a plain path, a path with a tab in it, and a reason with a tab and a
    // line end, which are the separators of the format.
    const std::vector<TFailedPath> failed = {
        {"/a/张三.xlsx", ReasonLoadFailed},
        {"/a/tab\there.xlsx", ReasonMissing},
        {"/a/c.xls", "two\tparts\nand a line"},
    };
    std::string error;
    const fs::path file = WriteFailList(FFolder, FailListName(2), failed, error);
    ASSERT_EQ(file, FFolder / "2.daf") << error;
    std::vector<TFailedPath> read;
    ASSERT_TRUE(ReadFailList(file, read, error)) << error;
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0], failed[0]);
    // The path may hold a tab: the reason is what follows the last one.
    EXPECT_EQ(read[1], failed[1]);
    // Only the reason is compared, since it comes back changed: a tab kept in it would be taken
    // for the separator, and a line end would split the entry, so both are turned into spaces.
    EXPECT_EQ(read[2].Reason, "two parts and a line");
    // A second list of the same name does not replace the first.
    const fs::path second = WriteFailList(FFolder, FailListName(2), {failed[0]}, error);
    EXPECT_FALSE(second.empty());
    // The second list goes under another name, and the first still has its three entries.
    EXPECT_NE(second, file);
    ASSERT_TRUE(ReadFailList(file, read, error));
    EXPECT_EQ(read.size(), 3u);
    // No work file may stay behind after the two writes.
    EXPECT_FALSE(fs::exists(FFolder / "2.daf.tmp"));
}

TEST_F(ListFilesTest, FailedListTextsAreReadOrRefused) {
    // The tab is what makes an entry: with it an empty reason is accepted, without it the line is
    // refused, and so is a line with nothing before it. A reason one byte above its limit is
    // refused as well.
    struct Case {
        const char* Name;
        std::string Text;
        bool Valid;
        size_t Count;
    } cases[] = {
        {"empty", "", true, 0},
        {"path and reason", "/a.xlsx\t文件不存在\r\n", true, 1},
        {"empty reason", "/a.xlsx\t\n", true, 1},
        {"no reason", "/a.xlsx\n", false, 0},
        {"no path", "\t文件不存在\n", false, 0},
        {"overlong reason", "/a\t" + std::string(MaxReasonBytes + 1, 'r') + "\n", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TFailedPath> failed;
        std::string error;
        EXPECT_EQ(ParseFailListText(c.Text, failed, error), c.Valid);
        // A refused text leaves no entries, just as with lists of paths.
        EXPECT_EQ(failed.size(), c.Count);
    }
}

}  // namespace
}  // namespace xlsreader
