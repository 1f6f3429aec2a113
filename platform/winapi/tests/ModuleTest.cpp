#include "winapi/Module.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "buildpaths/BuildPaths.h"
#include "winapi/Rendezvous.h"
#include "winapi/TempDir.h"

namespace {

namespace fs = std::filesystem;

void FunctionInProgram() {}

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

TEST(ModuleTest, ProgramPathIsThisTest) {
    fs::path program = winapi::ProgramPath();
    EXPECT_TRUE(program.is_absolute());
    EXPECT_EQ(program.filename(), "platform_winapi_test_program");
    EXPECT_TRUE(fs::is_regular_file(program));
}

TEST(ModuleTest, ModulePathOfFindsTheHoldingModule) {
    EXPECT_EQ(winapi::ModulePathOf(reinterpret_cast<const void*>(&FunctionInProgram)),
              winapi::ProgramPath());

    fs::path registry = winapi::ModulePathOf(reinterpret_cast<const void*>(&WinLookupClass));
    EXPECT_TRUE(registry.is_absolute());
    EXPECT_EQ(registry.filename(), "libwinrendezvous.so");

    winapi::TLibrary lib;
    ASSERT_TRUE(lib.Load(buildpaths::BuildPath(ULV_FIXTURE_A).string())) << lib.LastError();
    fs::path plugin = winapi::ModulePathOf(lib.Symbol("FixtureA_Bump"));
    EXPECT_TRUE(plugin.is_absolute());
    EXPECT_TRUE(SameFile(plugin, buildpaths::BuildPath(ULV_FIXTURE_A).string())) << plugin;

    EXPECT_EQ(winapi::ModulePathOf(nullptr), fs::path());
}

TEST(ModuleTest, LoadsAndCallsAnExport) {
    winapi::TLibrary lib;
    EXPECT_FALSE(lib.Loaded());
    ASSERT_TRUE(lib.Load(buildpaths::BuildPath(ULV_FIXTURE_A).string())) << lib.LastError();
    EXPECT_TRUE(lib.Loaded());
    EXPECT_EQ(lib.Path(), fs::path(buildpaths::BuildPath(ULV_FIXTURE_A).string()));
    EXPECT_EQ(lib.LastError(), "");
    auto bump = lib.Proc<int (*)()>("FixtureA_Bump");
    ASSERT_NE(bump, nullptr);
    const int first = bump();
    EXPECT_EQ(bump(), first + 1);

    winapi::TLibrary moved(std::move(lib));
    EXPECT_FALSE(lib.Loaded());
    EXPECT_TRUE(moved.Loaded());
    EXPECT_EQ(moved.Proc<int (*)()>("FixtureA_Bump"), bump);

    lib = std::move(moved);
    EXPECT_TRUE(lib.Loaded());
    EXPECT_FALSE(moved.Loaded());

    lib.Unload();
    EXPECT_FALSE(lib.Loaded());
    EXPECT_EQ(lib.Path(), fs::path());
    EXPECT_EQ(lib.Symbol("FixtureA_Bump"), nullptr);
    EXPECT_NE(lib.LastError().find("no library is loaded"), std::string::npos) << lib.LastError();
}

struct TLoadCase {
    const char* Title;
    std::string Path;
    const char* Symbol;  // looked up once the load succeeds; nullptr when the load must fail
    std::vector<std::string> ErrorParts;
};

// The error text names what failed and why, so that a log shows it without a debugger.
TEST(ModuleTest, ReportsReadableErrors) {
    const std::string plugin = buildpaths::BuildPath(ULV_FIXTURE_A).string();
    const TLoadCase cases[] = {
        {"missing file",
         "/nonexistent/libnothing.so",
         nullptr,
         {"/nonexistent/libnothing.so", "No such file"}},
        {"relative path",
         fs::path(plugin).filename().string(),
         nullptr,
         {"libwinapi_fixture_a.so", "not absolute"}},
        {"dot-relative path", "./lib/libwinapi_fixture_a.so", nullptr, {"not absolute"}},
        {"missing symbol", plugin, "FixtureA_Missing", {"FixtureA_Missing", plugin}},
        // Only the extern "C" exports leave a plug-in; its C++ internals stay hidden.
        {"hidden symbol", plugin, "_ZN7fixture4BumpEv", {"_ZN7fixture4BumpEv"}},
    };
    for (const TLoadCase& c : cases) {
        SCOPED_TRACE(c.Title);
        winapi::TLibrary lib;
        bool loaded = lib.Load(c.Path);
        ASSERT_EQ(loaded, c.Symbol != nullptr) << lib.LastError();
        if (loaded) {
            EXPECT_EQ(lib.Symbol(c.Symbol), nullptr);
        } else {
            EXPECT_FALSE(lib.Loaded());
        }
        for (const std::string& part : c.ErrorParts) {
            EXPECT_NE(lib.LastError().find(part), std::string::npos) << lib.LastError();
        }
    }
}

TEST(ModuleTest, RefusesAFileThatIsNoLibrary) {
    winapi::TRemoveGuard guard(winapi::NewTempFile("notlib", ".so"));
    std::ofstream(guard.Path()) << "not a library\n";
    winapi::TLibrary lib;
    EXPECT_FALSE(lib.Load(guard.Path()));
    EXPECT_FALSE(lib.Loaded());
    EXPECT_NE(lib.LastError().find(guard.Path().string()), std::string::npos) << lib.LastError();
}

// A failed load leaves nothing of the library held before.
TEST(ModuleTest, FailedLoadReleasesThePreviousLibrary) {
    winapi::TLibrary lib;
    ASSERT_TRUE(lib.Load(buildpaths::BuildPath(ULV_FIXTURE_A).string())) << lib.LastError();
    EXPECT_FALSE(lib.Load("/nonexistent/libnothing.so"));
    EXPECT_FALSE(lib.Loaded());
    EXPECT_EQ(lib.Symbol("FixtureA_Bump"), nullptr);
}

}  // namespace
