#include "svclib/ServiceConfig.h"

#include <gtest/gtest.h>

#include <fstream>

#include "winapi/TempDir.h"

namespace svclib {
namespace {

TEST(ServiceConfigTest, LibraryPathsStayInsideTheFolder) {
    const std::filesystem::path folder = "/opt/ulv";
    struct Case {
        const char* Entry;
        const char* Expected;  // nullptr: refused
    };
    const Case cases[] = {
        {"libglobalsvc.so", "/opt/ulv/libglobalsvc.so"},
        {"plugins/libpayeecore.so", "/opt/ulv/plugins/libpayeecore.so"},
        {" plugins\\libx.so ", "/opt/ulv/plugins/libx.so"},
        {"./a/./b.so", "/opt/ulv/a/b.so"},
        {"", nullptr},
        {"../libevil.so", nullptr},
        {"a/../../libevil.so", nullptr},
        {"a/../b.so", nullptr},
        {"..\\libevil.so", nullptr},
        {"/usr/lib/libevil.so", nullptr},
        {"\\libevil.so", nullptr},
    };
    for (const Case& c : cases) {
        std::filesystem::path path;
        std::string error;
        bool ok = TServiceConfig::ResolvePluginPath(folder, c.Entry, path, error);
        EXPECT_EQ(ok, c.Expected != nullptr) << c.Entry;
        if (c.Expected) {
            EXPECT_EQ(path, std::filesystem::path(c.Expected));
        } else {
            EXPECT_EQ(error, std::string("服务配置中的组件路径无效：") + c.Entry);
        }
    }
    std::filesystem::path path;
    std::string error;
    EXPECT_FALSE(TServiceConfig::ResolvePluginPath("relative", "a.so", path, error));
}

TEST(ServiceConfigTest, ProfilesAndTheirLibrariesInNumberOrder) {
    const TServiceConfig config(
        "[Default]\nProfile=UlvKHD\n"
        "[UlvKHD]\nPlugin10=ten.so\nPlugin2=two.so\nComment=x\nPlugin1=one.so\nPluginX=bad.so\n"
        "[Light]\nPlugin1=light.so\n",
        "/opt/ulv");
    EXPECT_EQ(config.PluginEntries("ulvkhd"),
              (std::vector<std::string>{"one.so", "two.so", "ten.so"}));
    EXPECT_TRUE(config.PluginEntries("absent").empty());
    EXPECT_EQ(config.DefaultProfile(), "UlvKHD");
    EXPECT_EQ(config.ProfileFor("Light"), "Light");
    EXPECT_EQ(config.ProfileFor("Unknown"), "UlvKHD");
    EXPECT_EQ(config.ProfileFor(""), "UlvKHD");
    EXPECT_TRUE(config.HasProfile("light"));
    EXPECT_FALSE(config.HasProfile(""));

    const TServiceConfig bare("[Other]\nPlugin1=a.so\n", "/opt/ulv");
    EXPECT_EQ(bare.DefaultProfile(), "Default");
    EXPECT_EQ(bare.ProfileFor("Other"), "Other");
}

TEST(ServiceConfigTest, LoadFileTakesTheFilesFolder) {
    auto folder = winapi::NewTempFolder("install");
    std::ofstream(folder / TServiceConfig::FileName) << "[Default]\nPlugin1=a.so\n";
    TServiceConfig config;
    std::string error;
    ASSERT_TRUE(TServiceConfig::LoadFile(folder / TServiceConfig::FileName, config, error));
    EXPECT_EQ(config.Folder(), folder);
    EXPECT_EQ(config.PluginEntries("Default"), std::vector<std::string>{"a.so"});

    EXPECT_FALSE(TServiceConfig::LoadFile(folder / "missing.app", config, error));
    EXPECT_EQ(error, "服务配置文件不存在：" + (folder / "missing.app").string());
    EXPECT_FALSE(TServiceConfig::LoadFile(folder, config, error));
}

}  // namespace
}  // namespace svclib
