/*
 * Checks two rules: IsListedCode finds a code in a separated list only as a complete entry, and
 * SubAppFolderExists accepts a name under AppModules only when it is a directory. The second runs
 * against a temporary folder that the test fills step by step.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "viewlib/views/f_ChannelRules.h"
#include "winapi/TempDir.h"

namespace viewlib {
namespace {

TEST(ChannelRules, CodesMatchOnlyAsWholeCodes) {
    // Mixes the Chinese enumeration comma with a plain comma, with and without a space, so all
    // these separators must split the list.
    constexpr const char* Codes = "421、422、423、522、172, 412、410、411、413, 171、523";
    const struct {
        const char* Code;
        bool Listed;
    } cases[] = {
        {"421", true}, {"523", true}, {"172", true}, {"412", true}, {"171", true},
        {"42", false}, {"2", false}, {"", false}, {"4211", false}, {"、", false}, {" ", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsListedCode(Codes, c.Code), c.Listed) << c.Code;
    EXPECT_TRUE(IsListedCode(",410,411,", "411"));
    EXPECT_FALSE(IsListedCode(",410,411,", ""));
}

TEST(ChannelRules, OnlyAFolderCountsAsTheSubApplication) {
    const std::filesystem::path root = winapi::NewTempFolder("channel");
    winapi::TRemoveGuard guard(root);
    EXPECT_FALSE(SubAppFolderExists(root.string(), "ZEDUR"));
    std::filesystem::create_directories(root / "AppModules");
    // A regular file of the right name must still be refused.
    std::ofstream(root / "AppModules" / "ZEDUR") << "a file";
    EXPECT_FALSE(SubAppFolderExists(root.string(), "ZEDUR"));
    std::filesystem::create_directories(root / "AppModules" / "UlvKHD");
    EXPECT_TRUE(SubAppFolderExists(root.string(), "UlvKHD"));
}

}  // namespace
}  // namespace viewlib
