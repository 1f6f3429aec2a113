#include "rtl/FileSafety.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "rtl/Exceptions.h"

namespace rtl {
namespace {

namespace fs = std::filesystem;

// Each test works in its own folder, removed afterwards, with a umask that lets everyone read
// what is made, so that only the code under test can make a file or folder private.
class FileSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        FOldMask = ::umask(0);
        std::string pattern = (fs::temp_directory_path() / "ulv-safety-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        FDir = pattern;
    }
    void TearDown() override {
        ::umask(FOldMask);
        std::error_code ec;
        fs::remove_all(FDir, ec);
    }

    static unsigned ModeOf(const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 07777;
    }
    static std::string ReadAll(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteAll(const fs::path& p, std::string_view text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    size_t EntryCount() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(FDir), {}));
    }

    mode_t FOldMask = 0;
    fs::path FDir;
};

TEST_F(FileSafetyTest, FoldersMadeArePrivateAndExistingOnesKeepTheirMode) {
    fs::create_directory(FDir / "shared");
    ::chmod((FDir / "shared").c_str(), 0755);
    CreatePrivateFolders(FDir / "shared" / "a" / "b");
    EXPECT_EQ(ModeOf(FDir / "shared"), 0755u);
    EXPECT_EQ(ModeOf(FDir / "shared" / "a"), 0700u);
    EXPECT_EQ(ModeOf(FDir / "shared" / "a" / "b"), 0700u);
    // Once more: nothing to make, nothing changes.
    ::chmod((FDir / "shared" / "a").c_str(), 0750);
    CreatePrivateFolders(FDir / "shared" / "a" / "b");
    EXPECT_EQ(ModeOf(FDir / "shared" / "a"), 0750u);

    // A file in the way.
    WriteAll(FDir / "file", "x");
    EXPECT_THROW(CreatePrivateFolders(FDir / "file"), EFileError);
    EXPECT_THROW(CreatePrivateFolders(FDir / "file" / "sub"), EFileError);
}

TEST_F(FileSafetyTest, MakeFilePrivateAndSyncFolder) {
    WriteAll(FDir / "data", "x");
    EXPECT_EQ(ModeOf(FDir / "data"), 0666u);
    MakeFilePrivate(FDir / "data");
    EXPECT_EQ(ModeOf(FDir / "data"), 0600u);
    EXPECT_THROW(MakeFilePrivate(FDir / "absent"), EFileError);

    EXPECT_NO_THROW(SyncFolder(FDir));
    EXPECT_THROW(SyncFolder(FDir / "absent"), EFileError);
    EXPECT_THROW(SyncFolder(FDir / "data"), EFileError);  // not a folder
}

TEST_F(FileSafetyTest, ReplaceFileAtomically) {
    const fs::path file = FDir / "settings.dat";
    ReplaceFileAtomically(file, "first");
    EXPECT_EQ(ReadAll(file), "first");
    EXPECT_EQ(ModeOf(file), 0600u);  // new: private despite the umask

    ::chmod(file.c_str(), 0640);
    ReplaceFileAtomically(file, "second");
    EXPECT_EQ(ReadAll(file), "second");
    EXPECT_EQ(ModeOf(file), 0640u);  // replaced: keeps its permissions
    EXPECT_EQ(EntryCount(), 1u);

    // The target is a non-empty folder: the rename fails and the temporary file goes away.
    fs::create_directories(FDir / "busy" / "x");
    EXPECT_THROW(ReplaceFileAtomically(FDir / "busy", "x"), EFileError);
    EXPECT_THROW(ReplaceFileAtomically(FDir / "absent" / "f", "x"), EFileError);
    EXPECT_EQ(EntryCount(), 2u);
}

// A file that holds the bytes already stays the same file; any difference replaces it.
TEST_F(FileSafetyTest, ReplaceFileIfChangedWritesOnlyWhatDiffers) {
    const fs::path file = FDir / "config.app";
    const auto inode = [&] {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    EXPECT_FALSE(FileHolds(file, ""));
    EXPECT_TRUE(ReplaceFileIfChanged(file, "Plugin1=a\n"));
    EXPECT_EQ(ModeOf(file), 0600u);
    const ino_t first = inode();
    EXPECT_FALSE(ReplaceFileIfChanged(file, "Plugin1=a\n"));
    EXPECT_EQ(inode(), first);

    const struct {
        const char* Case;
        const char* Placed;
        const char* Wanted;
    } cases[] = {
        {"same size, other bytes", "Plugin1=a\n", "Plugin1=b\n"},
        {"longer", "Plugin1=b\n", "Plugin1=b\nPlugin2=c\n"},
        {"shorter", "Plugin1=b\nPlugin2=c\n", "Plugin1=b\n"},
        {"empty", "Plugin1=b\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        ReplaceFileAtomically(file, c.Placed);
        const ino_t before = inode();
        EXPECT_TRUE(ReplaceFileIfChanged(file, c.Wanted));
        EXPECT_NE(inode(), before);
        EXPECT_EQ(ReadAll(file), c.Wanted);
        EXPECT_TRUE(FileHolds(file, c.Wanted));
    }
    // A folder or a link under the name never holds the bytes.
    fs::create_directory(FDir / "folder");
    EXPECT_FALSE(FileHolds(FDir / "folder", ""));
    fs::create_symlink(file, FDir / "link");
    EXPECT_FALSE(FileHolds(FDir / "link", ""));
}

// What a replacement killed mid-way leaves: its temporaries go, every other name stays.
TEST_F(FileSafetyTest, RemoveLeftTemporariesTakesOnlyTheFilesTemporaries) {
    const fs::path file = FDir / "state.json";
    ReplaceFileAtomically(file, "kept");
    const struct {
        const char* Name;
        bool Removed;
    } cases[] = {
        {".state.json.Ab12Cd", true},  {".state.json.zzzzzz", true},
        {".state.json.damaged", false}, {".state.json.ab", false},
        {"state.json.damaged", false},  {".other.json.Ab12Cd", false},
    };
    for (const auto& c : cases) std::ofstream(FDir / c.Name) << "part";
    fs::create_directory(FDir / ".state.json.folder");
    fs::create_symlink(file, FDir / ".state.json.linked");
    EXPECT_EQ(RemoveLeftTemporaries(file), 2);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(FDir / c.Name), !c.Removed) << c.Name;
    EXPECT_TRUE(fs::is_directory(FDir / ".state.json.folder"));
    EXPECT_TRUE(fs::is_symlink(FDir / ".state.json.linked"));
    EXPECT_EQ(ReadAll(file), "kept");
    EXPECT_EQ(RemoveLeftTemporaries(FDir / "absent" / "f"), 0);
}

}  // namespace
}  // namespace rtl
