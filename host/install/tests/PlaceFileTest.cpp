// The copy of the build's files into an installation: a reused installation copies nothing that
// is unchanged, and a file that changed on either side is copied again, whole and flushed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "InstallTestFiles.h"
#include "host/install/HostInstall.h"
#include "winapi/TempDir.h"

namespace host {
namespace {

namespace fs = std::filesystem;

using installtest::Inode;
using installtest::Read;
using installtest::Write;

void SetTime(const fs::path& file, fs::file_time_type time) { fs::last_write_time(file, time); }

// Each test starts from a fresh folder in which SetUp has already made one copy, so a
// CopyShippedFiles call in a test body is a second run over an existing installation.
class InstallCopyTest : public ::testing::Test {
protected:
    // Declared before the paths because members are initialised in declaration order and each path
    // below is built from this folder.
    winapi::TRemoveGuard Folder{winapi::NewTempFolder("installcopy")};
    fs::path Shipped = Folder.Path() / "shipped";
    fs::path Root = Folder.Path() / "root";
    fs::path Plugin = Shipped / "AppModules/UlvKHD/libplugin.so";
    fs::path Data = Shipped / "Data/items.xml";
    // Lies under "temp", which the copy is expected to leave out; the first test checks that it
    // has no placed counterpart.
    fs::path Left = Shipped / "temp/leftover.txt";

    void SetUp() override {
        Write(Plugin, "plugin v1");
        // The mode is 0744, so the plug-in carries an execute bit that a copy keeping only the
        // bytes would lose.
        fs::permissions(Plugin, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
        Write(Data, "<items/>");
        Write(Left, "left behind");
        CopyShippedFiles(Shipped, Root);
    }
    // Maps a shipped path to the same relative place under Root: "shipped/Data/items.xml" becomes
    // "root/Data/items.xml".
    fs::path Placed(const fs::path& shipped) const {
        return Root / fs::relative(shipped, Shipped);
    }
};

TEST_F(InstallCopyTest, FirstCopyTakesBytesModeAndTimeOfItsSource) {
    for (const fs::path& file : {Plugin, Data}) {
        EXPECT_EQ(Read(Placed(file)), Read(file)) << file;
        EXPECT_EQ(fs::status(Placed(file)).permissions(), fs::status(file).permissions()) << file;
        EXPECT_EQ(fs::last_write_time(Placed(file)), fs::last_write_time(file)) << file;
        EXPECT_FALSE(fs::exists(Placed(file).string() + ".partial")) << file;
    }
    EXPECT_FALSE(fs::exists(Placed(Left)));
}

TEST_F(InstallCopyTest, ReusedInstallationCopiesNothingUnchanged) {
    // The inode shows what the bytes cannot: a file replaced by an identical copy reads the same
    // but has another inode.
    const ino_t plugin = Inode(Placed(Plugin)), data = Inode(Placed(Data));
    CopyShippedFiles(Shipped, Root);
    EXPECT_EQ(Inode(Placed(Plugin)), plugin);
    EXPECT_EQ(Inode(Placed(Data)), data);
    // AddFile also goes through the unchanged file: it must return the path relative to Root and
    // leave the placed inode as it was.
    EXPECT_EQ(AddFile(Root, Plugin, "AppModules/UlvKHD"), "AppModules/UlvKHD/libplugin.so");
    EXPECT_EQ(Inode(Placed(Plugin)), plugin);
}

// Each change leaves the size as it was where it can, so that the time or the mode alone tells.
TEST_F(InstallCopyTest, ChangedFileIsCopiedAgain) {
    const auto later = fs::last_write_time(Plugin) + std::chrono::seconds(5);
    // The cases run in order on the same files, each starting from what the one before left. After
    // the second the source holds "plugin version 3", 16 bytes, which is why the damaged text of
    // the third is also 16 bytes long. An empty Expected means the placed file must equal the
    // current source. The lambdas capture nothing, as plain function pointers require, so the time
    // is passed in.
    const struct {
        const char* Case;
        void (*Change)(const fs::path& source, const fs::path& placed, fs::file_time_type later);
        std::string Expected;
    } cases[] = {
        {"rebuilt with the same size",
         [](const fs::path& source, const fs::path&, fs::file_time_type at) {
             Write(source, "plugin v2");
             SetTime(source, at);
         },
         "plugin v2"},
        {"rebuilt with another size",
         [](const fs::path& source, const fs::path&, fs::file_time_type) {
             Write(source, "plugin version 3");
         },
         "plugin version 3"},
        {"installed copy changed in place",
         [](const fs::path&, const fs::path& placed, fs::file_time_type at) {
             Write(placed, "damaged, 16 byte");
             SetTime(placed, at);
         },
         ""},
        {"installed copy cut short, time kept",
         [](const fs::path& source, const fs::path& placed, fs::file_time_type) {
             const auto time = fs::last_write_time(source);
             // Cutting the file also changes its time, so the source's time is put back and only
             // the size, 3 against 16 bytes, differs.
             fs::resize_file(placed, 3);
             SetTime(placed, time);
         },
         ""},
        {"installed copy's mode changed",
         [](const fs::path&, const fs::path& placed, fs::file_time_type) {
             // A mode change leaves size and modification time alone, so 0600 against 0744 is the
             // only difference.
             fs::permissions(placed, fs::perms::owner_read | fs::perms::owner_write);
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // Taken anew for every case, before the change, since the previous case has already
        // replaced the file.
        const ino_t before = Inode(Placed(Plugin));
        const ino_t data = Inode(Placed(Data));
        c.Change(Plugin, Placed(Plugin), later);
        CopyShippedFiles(Shipped, Root);
        EXPECT_NE(Inode(Placed(Plugin)), before);
        EXPECT_EQ(Read(Placed(Plugin)), c.Expected.empty() ? Read(Plugin) : c.Expected);
        EXPECT_EQ(fs::last_write_time(Placed(Plugin)), fs::last_write_time(Plugin));
        EXPECT_EQ(fs::status(Placed(Plugin)).permissions(), fs::status(Plugin).permissions());
        // The untouched data file must keep its inode: one changed file does not cause the others
        // to be copied again.
        EXPECT_EQ(Inode(Placed(Data)), data);
    }
}

// A partial file an interrupted copy left, read-only as its source, does not stop the next one.
TEST_F(InstallCopyTest, LeftoverPartialOfAnInterruptedCopyIsReplaced) {
    const fs::path partial = Placed(Data).string() + ".partial";
    Write(partial, "half");
    fs::permissions(partial, fs::perms::owner_read);
    // The source has to change, or the placed copy would count as unchanged and the leftover would
    // never be in the way.
    Write(Data, "<items><item/></items>");
    CopyShippedFiles(Shipped, Root);
    EXPECT_EQ(Read(Placed(Data)), "<items><item/></items>");
    EXPECT_FALSE(fs::exists(partial));
}

// The destination already holds a good copy from SetUp. A source that cannot be found must be
// reported before that copy is touched.
TEST_F(InstallCopyTest, MissingSourceThrowsAndKeepsThePlacedCopy) {
    EXPECT_THROW(PlaceFile(Shipped / "none.so", Placed(Plugin)), fs::filesystem_error);
    EXPECT_EQ(Read(Placed(Plugin)), "plugin v1");
}

}  // namespace
}  // namespace host
