// The device binding: loading from the vendor folder only, retried at each call, the
// pass-through of the entry points, and the version comparison.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "shellview/transfer/f_ZBWAppsafeExtInterface.h"
#include "buildpaths/BuildPaths.h"
#include "winapi/TempDir.h"

namespace shellview::transfer {
namespace {

namespace fs = std::filesystem;

TEST(DeviceTest, WithoutTheLibraryEveryCallSearchesAgain) {
    winapi::TRemoveGuard root(winapi::NewTempFolder("zbwroot"));
    TZBWExtInterface device(root.Path());
    EXPECT_FALSE(device.Loaded());
    EXPECT_EQ(device.LoadAttempts(), 1);
    std::vector<char> buffer(1024 * 1024, '\0');
    char* text = buffer.data();
    EXPECT_EQ(device.GetZBWVersion(&text), -1);
    EXPECT_EQ(device.GetZBWIsInsert(), -1);
    EXPECT_EQ(device.LoadAttempts(), 3);

    // The library placed in the vendor folder is found by the next call.
    fs::create_directories(root.Path() / "vendors");
    fs::copy_file(buildpaths::BuildPath(ULV_TEST_DEVICE_SO),
                  root.Path() / "vendors" / TZBWExtInterface::LibraryName);
    setenv("ULV_TEST_DEVICE_VERSION", "Version=V6.1.0", 1);
    EXPECT_EQ(device.GetZBWVersion(&text), 0);
    EXPECT_STREQ(text, "Version=V6.1.0");
    EXPECT_EQ(device.LoadAttempts(), 4);
    unsetenv("ULV_TEST_DEVICE_VERSION");
    // Arguments pass through in their order; an entry point the library lacks answers -1
    // without loading again.
    EXPECT_EQ(device.GetZBWIsInsert(), 7);
    EXPECT_EQ(device.GetZBWInstallApp(1, 2, 3, 4, 5), 12345);
    EXPECT_EQ(device.GetZBWExistUpdate(), -1);
    EXPECT_EQ(device.LoadAttempts(), 4);
}

TEST(DeviceTest, FortyFourDistinctEntryPoints) {
    const auto& names = TZBWExtInterface::EntryNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 44u);
    EXPECT_STREQ(names[0], "GetZBWVersion");
    EXPECT_STREQ(names[27], "ZBWSyncLocalDataToPub");
    EXPECT_STREQ(names[43], "ZBWExistUpdate");
}

TEST(DeviceTest, VersionsCompareByTheirThreeNumbers) {
    EXPECT_EQ(NormaliseVersion("6.1.0"), "V06.1.000");
    EXPECT_EQ(NormaliseVersion("v12.3.45"), "V12.3.045");
    struct Case {
        const char* A;
        const char* B;
        int32_t Result;
    };
    const Case cases[] = {
        {"6.0.9", "6.1.0", -1},    {"6.1.0", "6.1.0", 0},    {"6.10.2", "6.1.0", 1},
        {"V6.1.0", "6.1.0", 0},    {"v6.1.0", "V6.1.0", 0},  {"6.2.0", "6.10.0", -1},
        {"6.1", "0.0.0", -1},      {"6.1.0.0", "0.0.0", -1}, {"V", "0.0.0", -1},
        {"6.1.1000", "0.0.0", -1}, {"6.a.0", "0.0.0", -1},   {"6.1", "6.1.0.0", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CompareVersion(c.A, c.B), c.Result) << c.A << " " << c.B;
}

}  // namespace
}  // namespace shellview::transfer
