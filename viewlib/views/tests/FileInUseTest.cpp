// Whether another program holds a file, and the check of a file name before writing to it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>

#include "viewlib/views/f_FileInUse.h"
#include "winapi/TempDir.h"

namespace viewlib {
namespace {

namespace fs = std::filesystem;

class FileInUseTest : public ::testing::Test {
protected:
    // The temporary stream is closed at the end of its statement, so the file is written and no
    // handle of the test stays open when the path is returned.
    fs::path File(const char* name) {
        const fs::path p = FFolder.Path() / name;
        std::ofstream(p) << "x";
        return p;
    }
    // The framework builds a new fixture for each test, so lock files made by one test cannot
    // affect another.
    winapi::TRemoveGuard FFolder{winapi::NewTempFolder("fileinuse")};
};

TEST_F(FileInUseTest, LockFilesBesideAndHeldLocksMarkAFileInUse) {
    const fs::path free = File("free.xls");
    EXPECT_FALSE(FileInUse(free.string()));
    // A missing file and a folder both count as not in use.
    EXPECT_FALSE(FileInUse((FFolder.Path() / "missing.xls").string()));
    EXPECT_FALSE(FileInUse(FFolder.Path().string()));
    // The first marker is "~$" before the file name; the second, further down, is ".~lock." before
    // it and "#" after it.
    File("~$office.xlsx");
    EXPECT_TRUE(FileInUse(File("office.xlsx").string()));
    File(".~lock.calc.xls#");
    EXPECT_TRUE(FileInUse(File("calc.xls").string()));

    // A write lock held by another process.
    const fs::path held = File("held.xls");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The lock needs a second process, because fcntl locks belong to a process and never conflict
    // with its own requests.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(held.c_str(), O_RDWR);
        // Zeroed start and length make the lock cover the whole file.
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // The byte is sent only once the lock is held, and the parent's read waits for it; pause()
        // then keeps the lock until the kill.
        if (fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 && write(ready[1], "1", 1) == 1) pause();
        _exit(1);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_TRUE(FileInUse(held.string()));
    kill(child, SIGKILL);
    // Waiting for the child makes sure its lock is gone before the last check.
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_FALSE(FileInUse(held.string()));
}

TEST_F(FileInUseTest, AFileNameToWriteNeedsAFolderAndNoOtherHolder) {
    // "sub" is never created, so the ".." must be resolved in the text alone; the argument is
    // rewritten to the shortened path.
    std::string path = (FFolder.Path() / "sub" / ".." / "new.xls").string();
    EXPECT_TRUE(ConfirmFileNameToWrite(path));
    EXPECT_EQ(path, (FFolder.Path() / "new.xls").string());
    File("~$open.xlsx");
    File("open.xlsx");
    for (std::string refused : {std::string(), std::string("   "), FFolder.Path().string(),
                                (FFolder.Path() / "nofolder" / "a.xls").string(),
                                (FFolder.Path() / "open.xlsx").string()}) {
        const std::string before = refused;
        EXPECT_FALSE(ConfirmFileNameToWrite(refused)) << before;
        // A refused name comes back unchanged, blanks included.
        EXPECT_EQ(refused, before);
    }
}

}  // namespace
}  // namespace viewlib
