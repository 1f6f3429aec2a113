#include "winapi/TempDir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

#include "ForkedChild.h"
#include "rtl/Exceptions.h"

namespace {

namespace fs = std::filesystem;

size_t CountEntries(const fs::path& dir) {
    size_t n = 0;
    for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it) ++n;
    return n;
}

bool StartsWith(const std::string& s, const std::string& start) {
    return s.compare(0, start.size(), start) == 0;
}

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

TEST(TempDirTest, PrivateFolderIsOwnerOnlyAndStable) {
    fs::path dir = winapi::PrivateTempDir();
    EXPECT_TRUE(dir.is_absolute());
    ASSERT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::mask, fs::perms::owner_all);
    EXPECT_EQ(winapi::PrivateTempDir(), dir);
}

// The folder of a killed process, with what its runs left in it, is removed by the next process
// that makes its folder; the folder of a living process stays.
TEST(TempDirTest, TheNextProcessRemovesTheFolderOfAKilledOne) {
    winapi::TRemoveGuard base(winapi::NewTempFolder("base"));
    auto maker = [&] {
        ::setenv("TMPDIR", base.Path().c_str(), 1);
        const fs::path run = winapi::NewTempFolder("ulvread");
        std::ofstream(run / "list_1.txt") << "a.xlsx\n";
        return winapi::PrivateTempDir().string();
    };
    winapi::childtest::TForkedChild killed(maker, true);
    ASSERT_TRUE(fs::is_directory(killed.Told)) << killed.Told;
    // A folder without a lock file (being made, or of an earlier build) is not judged.
    fs::create_directory(base.Path() / "ulv-unknown");

    winapi::childtest::TForkedChild living(maker, false);
    EXPECT_FALSE(fs::exists(killed.Told));
    ASSERT_TRUE(fs::is_directory(living.Told)) << living.Told;
    EXPECT_TRUE(fs::exists(fs::path(living.Told) / ".owner"));

    winapi::childtest::TForkedChild next(maker, false);
    EXPECT_TRUE(fs::is_directory(living.Told));
    EXPECT_TRUE(fs::is_directory(next.Told));
    EXPECT_TRUE(fs::is_directory(base.Path() / "ulv-unknown"));
}

TEST(TempDirTest, NewTempFilesAreUniqueAndPrivate) {
    constexpr int kFiles = 50;
    std::set<fs::path> seen;
    for (int i = 0; i < kFiles; ++i) {
        fs::path p = winapi::NewTempFile("answer", ".xml");
        winapi::TRemoveGuard guard(p);
        // Kept until the loop ends, so that a reused name would show up as a duplicate.
        guard.Release();
        EXPECT_TRUE(seen.insert(p).second) << p;
        EXPECT_EQ(p.parent_path(), winapi::PrivateTempDir());
        EXPECT_TRUE(StartsWith(p.filename().string(), "answer")) << p;
        EXPECT_TRUE(EndsWith(p.filename().string(), ".xml")) << p;
        EXPECT_EQ(p.filename().string().size(), std::string("answer").size() + 6 + 4) << p;
        ASSERT_TRUE(fs::is_regular_file(p));
        EXPECT_EQ(fs::file_size(p), 0u);
        EXPECT_EQ(fs::status(p).permissions() & fs::perms::mask,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    for (const fs::path& p : seen) fs::remove(p);
}

TEST(TempDirTest, NewTempFolderIsOwnerOnly) {
    winapi::TRemoveGuard guard(winapi::NewTempFolder("batch"));
    const fs::path& p = guard.Path();
    ASSERT_TRUE(fs::is_directory(p));
    EXPECT_EQ(p.parent_path(), winapi::PrivateTempDir());
    EXPECT_TRUE(StartsWith(p.filename().string(), "batch")) << p;
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::mask, fs::perms::owner_all);
    EXPECT_NE(winapi::NewTempFolder("batch"), p);
}

// A name part that leads out of the private folder is refused and creates nothing.
TEST(TempDirTest, RefusesNamePartsWithSlashes) {
    struct TCase {
        std::string Prefix;
        std::string Suffix;
    };
    const TCase cases[] = {{"../evil", ""}, {"a/b", ".xml"}, {"ok", "/../x"}, {"/abs", ""}};
    const fs::path dir = winapi::PrivateTempDir();
    const size_t before = CountEntries(dir);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Prefix + "|" + c.Suffix);
        EXPECT_THROW(winapi::NewTempFile(c.Prefix, c.Suffix), rtl::EFileError);
        if (c.Suffix.empty()) {
            EXPECT_THROW(winapi::NewTempFolder(c.Prefix), rtl::EFileError);
        }
    }
    EXPECT_EQ(CountEntries(dir), before);
}

TEST(TempDirTest, GuardRemovesOnScopeExit) {
    fs::path file;
    fs::path folder;
    {
        winapi::TRemoveGuard fileGuard(winapi::NewTempFile());
        winapi::TRemoveGuard folderGuard(winapi::NewTempFolder());
        file = fileGuard.Path();
        folder = folderGuard.Path();
        std::ofstream(folder / "inner.txt") << "content";
        fs::create_directory(folder / "sub");
        ASSERT_TRUE(fs::exists(file));
        ASSERT_TRUE(fs::exists(folder / "inner.txt"));
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(folder));
}

TEST(TempDirTest, GuardRemovesOnException) {
    fs::path file;
    try {
        winapi::TRemoveGuard guard(winapi::NewTempFile("fail"));
        file = guard.Path();
        throw std::runtime_error("failed half-way");
    } catch (const std::runtime_error&) {
    }
    ASSERT_FALSE(file.empty());
    EXPECT_FALSE(fs::exists(file));
}

TEST(TempDirTest, ReleasedGuardKeepsTheFile) {
    fs::path file;
    {
        winapi::TRemoveGuard guard(winapi::NewTempFile("keep"));
        file = guard.Path();
        guard.Release();
        EXPECT_TRUE(guard.Path().empty());
    }
    EXPECT_TRUE(fs::exists(file));
    fs::remove(file);
    { winapi::TRemoveGuard empty{fs::path()}; }
}

// A forked child makes a folder of its own and removes it when it exits; the parent's stays.
TEST(TempDirTest, FolderIsRemovedAtExitOfItsProcessOnly) {
    const fs::path parentDir = winapi::PrivateTempDir();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        std::string dir = winapi::PrivateTempDir().string();
        winapi::NewTempFile("child");
        bool ok = write(fds[1], dir.data(), dir.size()) == static_cast<ssize_t>(dir.size());
        close(fds[1]);
        std::exit(ok ? 0 : 1);  // runs the exit-time clean-up
    }
    close(fds[1]);
    std::string childDir;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) childDir.append(buf, n);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    ASSERT_FALSE(childDir.empty());
    EXPECT_NE(fs::path(childDir), parentDir);
    EXPECT_FALSE(fs::exists(childDir));
    EXPECT_TRUE(fs::is_directory(parentDir));
    EXPECT_EQ(winapi::PrivateTempDir(), parentDir);
}

}  // namespace
