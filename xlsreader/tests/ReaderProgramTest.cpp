#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "buildpaths/BuildPaths.h"
#include "winapi/NamedEvent.h"
#include "winapi/TempDir.h"
#include "winapi/TrackedChild.h"
#include "testing/ZipSizes.h"
#include "xlsreader/BookRead.h"
#include "xlsreader/ReadExcelHelp.h"
#include "xlsreader/SfLog.h"
#include "xlsreader/contract/BatchFile.h"
#include "xlsreader/contract/ListFiles.h"
#include "xlsreader/contract/ReaderContract.h"
#include "TestBooks.h"

namespace xlsreader {
namespace {

namespace fs = std::filesystem;

// The reader program run in its own process on a list of a work folder, with the events of a
// run of its own.
class ReaderProgramTest : public ::testing::Test {
protected:
    fs::path FFolder = winapi::NewTempFolder("reader");
    winapi::TRemoveGuard FGuard{FFolder};
    std::string FRun = "prog" + std::to_string(::getpid());
    std::unique_ptr<winapi::TNamedEvent> FProgress =
        winapi::TNamedEvent::Create(EventProgress, FRun);
    std::unique_ptr<winapi::TNamedEvent> FFinish =
        winapi::TNamedEvent::Create(EventFinishAll, FRun);
    fs::path FList = FFolder / "Files1.txt";
    fs::path FTemp = FFolder / OutputFolderName;

    // Runs the reader to its end; answers its exit code.
    int Run(std::vector<std::string> extra = {}, bool withList = true) {
        std::vector<std::string> args;
        if (withList) {
            args = {FList.string(), "RunId=" + FRun, "LogDir=" + FFolder.string()};
            args.insert(args.end(), extra.begin(), extra.end());
        }
        winapi::TTrackedChild child;
        EXPECT_TRUE(child.Start(buildpaths::BuildPath(ULV_XLSREADER_PROGRAM), args));
        EXPECT_TRUE(child.WaitExit(std::chrono::minutes(5)));
        const int status = child.LastStatus();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void WriteList(const std::vector<std::string>& paths) {
        std::string error;
        ASSERT_TRUE(WriteListFile(FList, paths, error)) << error;
    }

    std::vector<std::string> Outputs() {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(FTemp, ec))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    size_t BatchSize(const std::string& name) {
        std::vector<TMyExcel> records;
        std::string error;
        EXPECT_TRUE(ReadBatchFile(FTemp / name, records, error)) << error;
        return records.size();
    }

    std::vector<TFailedPath> Failed(const std::string& name) {
        std::vector<TFailedPath> failed;
        std::string error;
        EXPECT_TRUE(ReadFailList(FTemp / name, failed, error)) << error;
        return failed;
    }

    std::string LogText() {
        std::ifstream log(FFolder / "xlsreader.log");
        return std::string((std::istreambuf_iterator<char>(log)), {});
    }

    // The reader's run in this process, with hooks of the test's; answers Run's exit code.
    int RunHere(TReaderHooks hooks, std::vector<std::string> extra = {}) {
        std::vector<std::string> words = {FList.string(), "RunId=" + FRun};
        words.insert(words.end(), extra.begin(), extra.end());
        const auto args = ParseReaderArgs(words);
        EXPECT_TRUE(args);
        TsfLog log(FFolder / "xlsreader.log");
        TReadExcelHelp help(*args, log, std::move(hooks));
        return help.Run();
    }

    // Good workbooks, then one whose load never ends, then one more.
    std::vector<std::string> BooksAndAStall(int good) {
        const fs::path book = FFolder / "book.xlsx";
        test::WritePlainBook(book, 1);
        std::vector<std::string> paths(size_t(good), book.string());
        paths.push_back((FFolder / "stall.xlsx").string());
        std::ofstream(paths.back()) << "stalls";
        paths.push_back(book.string());
        return paths;
    }

    static bool StallsOn(const fs::path& file) { return file.filename() == "stall.xlsx"; }
};

TEST_F(ReaderProgramTest, BatchesOfFiveHundredAndTheRestByTheFinalStep) {
    const fs::path book = FFolder / "book.xlsx";
    test::WritePlainBook(book, 1);
    struct Case {
        size_t Books;
        const char* Group;
        std::vector<std::string> Files;
        std::vector<size_t> Sizes;
    } cases[] = {
        {500, "GroupSize=50", {"Files1_1.dat"}, {500}},
        {1000, "GroupSize=50", {"Files1_1.dat", "Files1_2.dat"}, {500, 500}},
        {120, "GroupSize=20", {"Files1_1.dat"}, {120}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Books);
        fs::remove_all(FTemp);
        FFinish->Reset();
        WriteList(std::vector<std::string>(c.Books, book.string()));
        EXPECT_EQ(Run({c.Group}), 0);
        EXPECT_TRUE(FFinish->IsSet());
        EXPECT_TRUE(FProgress->IsSet());
        EXPECT_EQ(Outputs(), c.Files);
        for (size_t i = 0; i < c.Sizes.size(); ++i)
            EXPECT_EQ(BatchSize("Files1_" + std::to_string(i + 1) + ".dat"), c.Sizes[i]);
        // The list is done with.
        EXPECT_FALSE(fs::exists(FList));
    }
}

TEST_F(ReaderProgramTest, AnEmptyOrMissingListSignalsTheEndAndWritesNothing) {
    WriteList({});
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(FFinish->IsSet());
    EXPECT_FALSE(FProgress->IsSet());
    // The output folder is made first, and stays empty.
    EXPECT_TRUE(fs::is_directory(FTemp));
    EXPECT_TRUE(Outputs().empty());
    EXPECT_TRUE(fs::exists(FList));

    // A list that is not there is no success: the client learns it from the exit code.
    FFinish->Reset();
    fs::remove(FList);
    EXPECT_EQ(Run(), ExitListRefused);
    EXPECT_TRUE(FFinish->IsSet());
    EXPECT_TRUE(Outputs().empty());
}

TEST_F(ReaderProgramTest, ARefusedListEndsInAFailedListWithTheReason) {
    const fs::path book = FFolder / "book.xlsx";
    test::WritePlainBook(book, 1);
    auto lines = [&](size_t n) {
        std::string text;
        for (size_t i = 0; i < n; ++i) text += book.string() + "\r\n";
        return text;
    };
    const struct {
        const char* Name;
        std::string Text;
        // Sizes of the failed lists 0.daf, 0-2.daf, ...
        std::vector<size_t> Lists;
    } cases[] = {
        {"one line too many", lines(1001), {1000, 1}},
        {"an unusable line", lines(2) + std::string("/a\0b.xlsx\r\n", 11) + lines(1), {3}},
        {"an overlong line", std::string(MaxPathBytes + 1, 'a') + "\n" + lines(1), {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(FTemp);
        FFinish->Reset();
        std::ofstream(FList, std::ios::binary) << c.Text;
        EXPECT_EQ(Run(), ExitListRefused);
        EXPECT_TRUE(FFinish->IsSet());
        std::vector<std::string> names;
        for (size_t i = 0; i < c.Lists.size(); ++i)
            names.push_back(i == 0 ? "0.daf" : "0-" + std::to_string(i + 1) + ".daf");
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(Outputs(), sorted);
        for (size_t i = 0; i < c.Lists.size(); ++i) {
            const auto failed = Failed(names[i]);
            ASSERT_EQ(failed.size(), c.Lists[i]);
            EXPECT_EQ(failed[0].Path, book.string());
            EXPECT_EQ(failed[0].Reason.rfind(ReasonListRefused, 0), 0u) << failed[0].Reason;
        }
    }

    // No output folder can be made: nothing is read, and the exit code says why.
    fs::remove_all(FTemp);
    std::ofstream(FTemp) << "a file where the folder goes";
    FFinish->Reset();
    WriteList({book.string()});
    EXPECT_EQ(Run(), ExitNoOutputFolder);
    EXPECT_TRUE(FFinish->IsSet());
    EXPECT_TRUE(fs::exists(FList));
}

TEST_F(ReaderProgramTest, MissingWorkbooksEndInTheFailedListOnly) {
    WriteList({(FFolder / "gone1.xlsx").string(), (FFolder / "gone2.xlsx").string()});
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(FFinish->IsSet());
    ASSERT_EQ(Outputs(), std::vector<std::string>({"0.daf"}));
    std::vector<TFailedPath> failed;
    std::string error;
    ASSERT_TRUE(ReadFailList(FTemp / "0.daf", failed, error));
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[1], (TFailedPath{(FFolder / "gone2.xlsx").string(), ReasonMissing}));
}

TEST_F(ReaderProgramTest, FailuresAfterTwoBatchesAreListedAsTwoDaf) {
    const fs::path book = FFolder / "book.xlsx";
    test::WritePlainBook(book, 2);
    const fs::path broken = FFolder / "broken.xlsx";
    std::ofstream(broken) << "PK broken";
    std::vector<std::string> paths(1000, book.string());
    paths[10] = broken.string();
    WriteList(paths);
    EXPECT_EQ(Run({"GroupSize=50"}), 0);
    ASSERT_EQ(Outputs(), std::vector<std::string>(
                             {"2.daf", "Files1_1.dat", "Files1_2.dat"}));
    EXPECT_EQ(BatchSize("Files1_1.dat"), 499u);
    EXPECT_EQ(BatchSize("Files1_2.dat"), 500u);
    std::vector<TFailedPath> failed;
    std::string error;
    ASSERT_TRUE(ReadFailList(FTemp / "2.daf", failed, error));
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].Path, broken.string());
    EXPECT_EQ(failed[0].Reason.rfind(ReasonLoadFailed, 0), 0u);
    // Its log tells what happened, in the folder it was given.
    std::ifstream log(FFolder / "xlsreader.log");
    std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(text.find("命令行：" + FList.string()), std::string::npos);
    EXPECT_NE(text.find("系统内存大小："), std::string::npos);
}

TEST_F(ReaderProgramTest, AReaderWhoseParentEndsEndsToo) {
    // A list that keeps the reader busy far longer than the test runs.
    const fs::path slow = FFolder / "slow.xlsx";
    test::WriteSlowBook(slow);
    WriteList(std::vector<std::string>(1000, slow.string()));

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const std::string program = buildpaths::BuildPath(ULV_XLSREADER_PROGRAM).string();
    const pid_t parent = ::fork();
    if (parent == 0) {
        // The reader's parent: it starts the reader, says which process it is, and waits.
        winapi::TTrackedChild reader;
        pid_t pid = -1;
        if (reader.Start(program, {FList.string(), "LoadBudgetMs=600000", "GroupSize=1",
                                   "RunId=" + FRun, "ParentPid=" + std::to_string(::getpid())}))
            pid = reader.Pid();
        (void)!::write(pipeFds[1], &pid, sizeof pid);
        for (;;) ::pause();
    }
    ASSERT_GT(parent, 0);
    pid_t reader = -1;
    ASSERT_EQ(::read(pipeFds[0], &reader, sizeof reader), ssize_t(sizeof reader));
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ASSERT_GT(reader, 0);
    const int readerFd = int(::syscall(SYS_pidfd_open, reader, 0));
    ASSERT_GE(readerFd, 0);
    // Once it reads, its parent ends.
    EXPECT_TRUE(FProgress->Wait(std::chrono::minutes(2)));
    pollfd running{readerFd, POLLIN, 0};
    EXPECT_EQ(::poll(&running, 1, 0), 0) << "the reader ended before its parent";

    ::kill(parent, SIGKILL);
    int status = 0;
    ::waitpid(parent, &status, 0);
    pollfd ended{readerFd, POLLIN, 0};
    EXPECT_EQ(::poll(&ended, 1, 120000), 1) << "the reader outlived its parent";
    if (ended.revents == 0) ::kill(reader, SIGKILL);
    ::close(readerFd);
}

TEST_F(ReaderProgramTest, AReaderThatMakesNoProgressEndsItself) {
    // A load that never ends, and a clock that runs on only once it has begun: the idle time is
    // passed whatever the build's speed.
    WriteList(BooksAndAStall(2));
    EXPECT_EXIT(
        {
            std::atomic<bool> stalled{false};
            TReaderHooks hooks;
            hooks.WatchEvery = std::chrono::milliseconds(10);
            hooks.Clock = [&] { return stalled ? int64_t(1) << 40 : int64_t(0); };
            hooks.Load = [&](const fs::path& file, const std::string& shown,
                             const std::atomic<bool>* cancel, TMyExcel& out, std::string& detail) {
                if (!StallsOn(file)) return ReadBook(file, shown, cancel, out, detail);
                stalled = true;
                for (;;) ::pause();
            };
            RunHere(std::move(hooks), {"LogDir=" + FFolder.string(), "GroupSize=50"});
        },
        ::testing::ExitedWithCode(ExitIdle), "");
    EXPECT_FALSE(FFinish->IsSet());
    EXPECT_NE(LogText().find("超时异常，自动退出" + FList.string()), std::string::npos);
    // What it had read before goes out first: the next reader does not read it again.
    // The loading file names the workbook it hung on, for the client to blame.
    ASSERT_EQ(Outputs(), std::vector<std::string>({"Files1.loading", "Files1_1.dat"}));
    EXPECT_EQ(BatchSize("Files1_1.dat"), 2u);
}

TEST_F(ReaderProgramTest, AReaderEndedByItsClientPublishesWhatItSettled) {
    const fs::path missing = FFolder / "gone.xlsx";
    auto paths = BooksAndAStall(3);
    paths.insert(paths.begin() + 1, missing.string());
    WriteList(paths);
    EXPECT_EXIT(
        {
            // As the program does: the signal is taken by the run's own thread.
            sigset_t term;
            sigemptyset(&term);
            sigaddset(&term, SIGTERM);
            ::pthread_sigmask(SIG_BLOCK, &term, nullptr);
            TReaderHooks hooks;
            hooks.CatchTerm = true;
            hooks.Load = [&](const fs::path& file, const std::string& shown,
                             const std::atomic<bool>* cancel, TMyExcel& out, std::string& detail) {
                if (!StallsOn(file)) return ReadBook(file, shown, cancel, out, detail);
                // The client gives up on the reader while this load goes on.
                ::kill(::getpid(), SIGTERM);
                for (;;) ::pause();
            };
            RunHere(std::move(hooks), {"GroupSize=50"});
        },
        ::testing::ExitedWithCode(ExitTerminated), "");
    ASSERT_EQ(Outputs(), std::vector<std::string>({"1.daf", "Files1.loading", "Files1_1.dat"}));
    EXPECT_EQ(BatchSize("Files1_1.dat"), 3u);
    EXPECT_EQ(Failed("1.daf"), std::vector<TFailedPath>({{missing.string(), ReasonMissing}}));
}

TEST_F(ReaderProgramTest, AWorkbookTooSlowForABusyMachineIsNotBlamedAndTheRepairReadsItAgain) {
    const fs::path book = FFolder / "book.xlsx";
    test::WritePlainBook(book, 1);
    const fs::path slow = FFolder / "slow.xlsx";
    fs::copy_file(book, slow);
    // The first load of the slow workbook lasts until its budget has run out, as on a machine
    // too busy for it; a later load is quick. The budget is ample for the plain workbook even on a
    // loaded machine.
    int slowLoads = 0;
    auto hooks = [&] {
        TReaderHooks h;
        h.Load = [&](const fs::path& file, const std::string& shown,
                     const std::atomic<bool>* cancel, TMyExcel& out, std::string& detail) {
            if (file == slow && slowLoads++ == 0) {
                while (!cancel->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return false;
            }
            return ReadBook(file, shown, cancel, out, detail);
        };
        return h;
    };
    WriteList({book.string(), slow.string()});
    EXPECT_EQ(RunHere(hooks(), {"GroupSize=50", "LoadBudgetMs=3000"}), 0);
    ASSERT_EQ(Outputs(), std::vector<std::string>({"1.daf", "Files1_1.dat"}));
    EXPECT_EQ(Failed("1.daf"), std::vector<TFailedPath>({{slow.string(), ReasonLoadTooSlow}}));
    EXPECT_EQ(std::string(ReasonLoadTooSlow).find(ReasonLoadFailed), std::string::npos);

    // The repair run: the same budget, no converter needed, and the workbook comes back read.
    fs::remove_all(FTemp);
    slowLoads = 0;
    WriteList({slow.string()});
    EXPECT_EQ(RunHere(hooks(), {"GroupSize=50", "LoadBudgetMs=3000", "DealFail=1"}), 0);
    EXPECT_EQ(slowLoads, 2);
    // A repair run always ends with its failed list: here an empty one.
    ASSERT_EQ(Outputs(), std::vector<std::string>({"1.daf", "Files1_1.dat"}));
    EXPECT_EQ(BatchSize("Files1_1.dat"), 1u);
    EXPECT_TRUE(Failed("1.daf").empty());
}

// A workbook refused for its size says so, also when its refusal comes after its time ran out;
// no repair run reads it again. The busy-machine words stay for a load its budget cut off.
TEST_F(ReaderProgramTest, AWorkbookRefusedForItsSizeIsNotCalledATimeOut) {
    const fs::path book = FFolder / "book.xlsx";
    test::WritePlainBook(book, 1);
    const fs::path bomb = FFolder / "bomb.xlsx";
    fs::copy_file(book, bomb);
    ASSERT_TRUE(testsupport::DeclarePartSize(bomb, "xl/worksheets/sheet1.xml", 0xC0000000u));
    const fs::path late = FFolder / "late.xlsx";
    fs::copy_file(bomb, late);
    // The late bomb is refused only once its budget has run out, as on a busy machine.
    TReaderHooks hooks;
    hooks.Load = [&](const fs::path& file, const std::string& shown,
                     const std::atomic<bool>* cancel, TMyExcel& out, std::string& detail) {
        if (file != late) return ReadBook(file, shown, cancel, out, detail);
        for (int i = 0; i < 30000 && !cancel->load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(cancel->load());
        return ReadBook(file, shown, nullptr, out, detail);
    };
    WriteList({book.string(), bomb.string(), late.string()});
    EXPECT_EQ(RunHere(std::move(hooks), {"GroupSize=50", "LoadBudgetMs=3000", "DealFail=1"}), 0);
    const auto failed = Failed("1.daf");
    ASSERT_EQ(failed.size(), 2u);
    for (const TFailedPath& f : failed) {
        SCOPED_TRACE(f.Path);
        EXPECT_EQ(f.Reason.rfind(ReasonTooLarge, 0), 0u) << f.Reason;
        EXPECT_NE(f.Reason.find("解压后超过"), std::string::npos) << f.Reason;
    }
    EXPECT_EQ(BatchSize("Files1_1.dat"), 1u);
}

TEST_F(ReaderProgramTest, EveryWorkbookLoadedIsAProgressStep) {
    // A group of slow workbooks must not look like a hung reader: between two loads of one group
    // a progress signal has come.
    const fs::path book = FFolder / "book.xlsx";
    test::WritePlainBook(book, 1);
    WriteList(std::vector<std::string>(5, book.string()));
    int loads = 0, signalled = 0;
    TReaderHooks hooks;
    hooks.Load = [&](const fs::path& file, const std::string& shown,
                     const std::atomic<bool>* cancel, TMyExcel& out, std::string& detail) {
        ++loads;
        if (FProgress->IsSet()) ++signalled;
        FProgress->Reset();
        return ReadBook(file, shown, cancel, out, detail);
    };
    EXPECT_EQ(RunHere(std::move(hooks), {"GroupSize=50"}), 0);
    EXPECT_EQ(loads, 5);
    EXPECT_EQ(signalled, 5);
    EXPECT_EQ(BatchSize("Files1_1.dat"), 5u);
}

TEST_F(ReaderProgramTest, WithoutArgumentsItEndsAtOnce) {
    EXPECT_EQ(Run({}, false), 0);
    EXPECT_FALSE(FFinish->IsSet());
    EXPECT_FALSE(fs::exists(FTemp));
}

}  // namespace
}  // namespace xlsreader
