// Tests find what the build made and the sources through run-time lookups, never through paths
// compiled in.
#include "buildpaths/BuildPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "winapi/TempDir.h"

namespace buildpaths {
namespace {

namespace fs = std::filesystem;

// CTest names both folders; they are the ones this program was built from.
TEST(BuildPathsTest, FoldersComeFromTheEnvironment) {
    ASSERT_NE(std::getenv("ULV_BUILD_DIR"), nullptr);
    ASSERT_NE(std::getenv("ULV_SOURCE_DIR"), nullptr);
    EXPECT_EQ(BuildDir(), fs::path(std::getenv("ULV_BUILD_DIR")));
    EXPECT_EQ(SourceDir(), fs::path(std::getenv("ULV_SOURCE_DIR")));
    EXPECT_TRUE(fs::is_regular_file(BuildPath("CMakeCache.txt")));
    EXPECT_TRUE(fs::is_regular_file(SourcePath("platform/buildpaths/BuildPaths.h")));
    // Without the environment the same folders are found from the program and its build cache.
    EXPECT_TRUE(fs::equivalent(BuildDirAbove(fs::read_symlink("/proc/self/exe")), BuildDir()));
    EXPECT_TRUE(fs::equivalent(SourceDirOf(BuildDir()), SourceDir()));
}

TEST(BuildPathsTest, OnlyPathsInsideTheTreeAreResolved) {
    EXPECT_EQ(BuildPath("lib/libsvclib.so"), BuildDir() / "lib/libsvclib.so");
    EXPECT_EQ(SourcePath("data"), SourceDir() / "data");
    for (const char* bad : {"", "/etc/passwd", "../outside", "data/../../outside"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(BuildPath(bad), std::invalid_argument);
        EXPECT_THROW(SourcePath(bad), std::invalid_argument);
    }
}

// A small build folder: the cache at its top, a program two folders below.
class BuildPathsLookupTest : public ::testing::Test {
protected:
    void WriteCache(const std::string& text) {
        std::ofstream(FBuild / "CMakeCache.txt", std::ios::binary) << text;
    }

    fs::path FRoot = winapi::NewTempFolder("buildpaths");
    winapi::TRemoveGuard FGuard{FRoot};
    fs::path FBuild = FRoot / "build";
    fs::path FProgram = FBuild / "module/tests/program";

    void SetUp() override { fs::create_directories(FProgram.parent_path()); }
};

TEST_F(BuildPathsLookupTest, TheNearestCacheAboveTheProgramMarksTheBuildFolder) {
    EXPECT_THROW(BuildDirAbove(FProgram), std::runtime_error);
    WriteCache("# cache\n");
    EXPECT_EQ(BuildDirAbove(FProgram), FBuild);
    // A cache nearer the program (a nested build) wins.
    std::ofstream(FBuild / "module/CMakeCache.txt") << "# nested\n";
    EXPECT_EQ(BuildDirAbove(FProgram), FBuild / "module");
}

TEST_F(BuildPathsLookupTest, TheSourceFolderIsTheOneTheCacheNames) {
    struct Case {
        const char* Name;
        std::string Cache;
        const char* Source;  // null: no source folder
    } cases[] = {
        {"first line", "CMAKE_HOME_DIRECTORY:INTERNAL=/src/a\nX:BOOL=ON\n", "/src/a"},
        {"later line, CR LF", "# c\r\nCMAKE_HOME_DIRECTORY:INTERNAL=/src/b\r\n", "/src/b"},
        {"only a similar key", "OLD_CMAKE_HOME_DIRECTORY:INTERNAL=/src/c\n", nullptr},
        {"empty value", "CMAKE_HOME_DIRECTORY:INTERNAL=\n", nullptr},
        {"cut off before the line end", "CMAKE_HOME_DIRECTORY:INTERNAL=/src/d", nullptr},
        {"no entry", "X:BOOL=ON\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteCache(c.Cache);
        if (c.Source) {
            EXPECT_EQ(SourceDirOf(FBuild), fs::path(c.Source));
        } else {
            EXPECT_THROW(SourceDirOf(FBuild), std::runtime_error);
        }
    }
    fs::remove(FBuild / "CMakeCache.txt");
    EXPECT_THROW(SourceDirOf(FBuild), std::runtime_error);
}

}  // namespace
}  // namespace buildpaths
