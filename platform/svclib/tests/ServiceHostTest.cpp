#include "svclib/ServiceHost.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>

#include "SvclibFixture.h"
#include "TestEnvironment.h"
#include "rtl/Text.h"
#include "svclib/IServiceConfig.h"
#include "buildpaths/BuildPaths.h"
#include "winapi/Module.h"
#include "winapi/Rendezvous.h"
#include "winapi/TempDir.h"

namespace svclib {
namespace {

using testing::TEnvGuard;

bool IsLoaded(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}

rtl::Ref<IServiceFactory> PublishedFactory() {
    auto record = static_cast<const FactoryRecord*>(WinLookupClass(FactoryClassName));
    if (record == nullptr) return {};
    IServiceFactory* factory = nullptr;
    record->GetFactory(&factory);
    return rtl::Ref<IServiceFactory>::Adopt(factory);
}

std::string OwnerOf(IServiceFactory& factory, std::string_view guidText) {
    rtl::Ref<rtl::IInterface> out;
    if (!factory.CreateService(guidText, IFixtureService::IID, out)) return factory.GetLastError();
    return rtl::Query<IFixtureService>(out)->Owner();
}

// An installation folder: ServiceConfig.app at its top, the fixture plug-ins linked in below
// "plugins/".
class ServiceHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(install / "plugins");
        std::filesystem::create_symlink(buildpaths::BuildPath(ULV_SVCLIB_FIXTURE_A).string(),
                                        install / "plugins/liba.so");
        std::filesystem::create_symlink(buildpaths::BuildPath(ULV_SVCLIB_FIXTURE_B).string(),
                                        install / "plugins/libb.so");
        std::filesystem::create_symlink(buildpaths::BuildPath(ULV_SVCLIB_FIXTURE_NOINIT).string(),
                                        install / "plugins/libnoinit.so");
        WriteConfig(
            "[Default]\nProfile=OnlyB\n"
            "[Both]\nPlugin1=plugins/liba.so\nPlugin2=plugins/libb.so\n"
            "[OnlyB]\nPlugin1=plugins/libb.so\n");
    }
    void TearDown() override {
        host.Stop();
        EXPECT_FALSE(IsLoaded(buildpaths::BuildPath(ULV_SVCLIB_FIXTURE_A).c_str()));
        EXPECT_FALSE(IsLoaded(buildpaths::BuildPath(ULV_SVCLIB_FIXTURE_B).c_str()));
    }
    void WriteConfig(const std::string& text) {
        std::ofstream(install / "ServiceConfig.app", std::ios::trunc) << text;
    }
    std::string Plugin(const char* name) { return (install / "plugins" / name).string(); }
    std::string Events() { return params->GetValueByName(FixtureEventsParam); }
    void Start(std::string_view code) {
        std::string error;
        ASSERT_TRUE(host.Start(code, install, error)) << error;
        params = host.Factory()->GetParams();
    }

    TServiceHost& host = TServiceHost::Instance();
    std::filesystem::path install = winapi::NewTempFolder("install");
    // Outlives the factory, so the fixtures' last notes stay readable.
    rtl::Ref<INamedStringList> params;
};

TEST_F(ServiceHostTest, StartLoadsTheProfileAndStopUndoesItLastLoadedFirst) {
    Start("Both");
    auto factory = host.Factory();
    EXPECT_EQ(factory->GetProfileName(), "Both");
    EXPECT_EQ(factory->LoadedLibraries(),
              (std::vector<std::string>{Plugin("liba.so"), Plugin("libb.so")}));
    // Published before the libraries loaded: their load code already found it.
    const std::string started = "load:A|handle=0:A|init[SERVICEDLL=" + Plugin("liba.so") +
                                ";]:A|load:B|handle=0:B|init[SERVICEDLL=" + Plugin("libb.so") +
                                ";]:B|";
    EXPECT_EQ(Events(), started);
    EXPECT_EQ(PublishedFactory().Get(), static_cast<IServiceFactory*>(factory.Get()));

    EXPECT_EQ(OwnerOf(*factory, FixtureClassA), "A");
    EXPECT_EQ(OwnerOf(*factory, rtl::LowerCase(FixtureClassB)), "B");
    // Not in the list 389: found by asking each library's GetServiceClass.
    EXPECT_EQ(OwnerOf(*factory, std::string(FixtureUnlistedPrefix) + "B"), "B");
    EXPECT_EQ(OwnerOf(*factory, std::string(FixtureUnlistedPrefix) + "C"),
              std::string(FixtureUnlistedPrefix) + "C服务不存在或尚未注册！");

    auto whoAmI = reinterpret_cast<const char* (*)()>(factory->GetExportProc("FixtureWhoAmI"));
    ASSERT_NE(whoAmI, nullptr);
    EXPECT_STREQ(whoAmI(), "A");
    EXPECT_EQ(factory->GetExportProc("NoSuchExport"), nullptr);

    factory = nullptr;
    host.Stop();
    EXPECT_FALSE(host.Started());
    EXPECT_EQ(WinLookupClass(FactoryClassName), nullptr);
    EXPECT_EQ(Events(), started + "final:B|final:A|unload:B|unload:A|");
}

TEST_F(ServiceHostTest, ProductCodeWithoutSectionTakesTheDefaultProfile) {
    for (const char* code : {"UlvKHD", ""}) {
        Start(code);
        EXPECT_EQ(host.Factory()->GetProfileName(), "OnlyB");
        EXPECT_EQ(host.Factory()->LoadedLibraries(), std::vector<std::string>{Plugin("libb.so")});
        host.Stop();
    }
}

TEST_F(ServiceHostTest, ASecondStartChangesNothing) {
    Start("OnlyB");
    std::string error;
    EXPECT_TRUE(host.Start("Both", install, error));
    EXPECT_EQ(host.Factory()->GetProfileName(), "OnlyB");
    EXPECT_EQ(host.Factory()->LoadedLibraries().size(), 1u);
}

TEST_F(ServiceHostTest, WithoutConfigTheCallerLoadsItAndSelectsProfiles) {
    std::filesystem::remove(install / "ServiceConfig.app");
    Start("UlvKHD");
    auto factory = host.Factory();
    EXPECT_EQ(factory->GetProfileName(), "UlvKHD");
    EXPECT_TRUE(factory->LoadedLibraries().empty());

    WriteConfig(
        "[OnlyB]\nPlugin1=plugins/libb.so\n[Both]\nPlugin1=plugins/liba.so\n"
        "Plugin2=plugins/libb.so\n");
    auto config = rtl::Query<IServiceConfig>(factory.Get());
    ASSERT_TRUE(config->LoadConfigFile((install / "ServiceConfig.app").string(), 0));
    EXPECT_TRUE(config->SelectProfile("OnlyB"));
    // Libraries of the earlier profile stay and none loads twice.
    EXPECT_TRUE(config->SelectProfile("Both"));
    EXPECT_EQ(factory->GetProfileName(), "Both");
    EXPECT_EQ(factory->LoadedLibraries(),
              (std::vector<std::string>{Plugin("libb.so"), Plugin("liba.so")}));
    EXPECT_TRUE(config->SelectProfile("NoSuchProfile"));
    EXPECT_EQ(factory->LoadedLibraries().size(), 2u);
    factory = nullptr;
    host.Stop();
    EXPECT_EQ(rtl::Split(Events(), "]:B|").size(), 2u);  // one init of B
    EXPECT_NE(Events().find("final:A|final:B|unload:A|unload:B|"), std::string::npos);
}

TEST_F(ServiceHostTest, AFailingLibraryUndoesTheWholeStart) {
    struct Case {
        const char* Second;
        std::string Error;
    };
    const Case cases[] = {
        {"../libb.so", "服务配置中的组件路径无效：../libb.so"},
        {"/usr/lib/libb.so", "服务配置中的组件路径无效：/usr/lib/libb.so"},
        {"plugins/libnoinit.so",
         "服务组件" + Plugin("libnoinit.so") + "缺少导出函数ServicesInit_50F165E61988"},
        {"plugins/missing.so", "加载服务组件失败：cannot load library \"" + Plugin("missing.so")},
    };
    for (const Case& c : cases) {
        WriteConfig(std::string("[P]\nPlugin1=plugins/liba.so\nPlugin2=") + c.Second + "\n");
        std::string error;
        EXPECT_FALSE(host.Start("P", install, error)) << c.Second;
        EXPECT_EQ(error.substr(0, c.Error.size()), c.Error);
        EXPECT_FALSE(host.Started());
        EXPECT_EQ(WinLookupClass(FactoryClassName), nullptr);
        EXPECT_FALSE(IsLoaded(buildpaths::BuildPath(ULV_SVCLIB_FIXTURE_A).c_str())) << c.Second;
        EXPECT_FALSE(IsLoaded(buildpaths::BuildPath(ULV_SVCLIB_FIXTURE_NOINIT).c_str()))
            << c.Second;
    }
}

TEST_F(ServiceHostTest, ANameTakenByAnotherModuleFailsTheStart) {
    static const char other = 0;
    ASSERT_TRUE(WinRegisterClass(FactoryClassName, &other, &other));
    std::string error;
    EXPECT_FALSE(host.Start("Both", install, error));
    EXPECT_EQ(error, std::string("注册服务工厂失败：") + FactoryClassName + "已被其他模块注册");
    EXPECT_FALSE(host.Started());
    EXPECT_EQ(WinLookupClass(FactoryClassName), &other);
    WinUnregisterClass(FactoryClassName, &other);
}

TEST_F(ServiceHostTest, BufferExportsReadTheProductCodeAndWriteTheReply) {
    const auto module = install / "Common" / "libsvclib.so";
    struct Case {
        const char* InstallEnv;  // nullptr: taken from the module path
        std::filesystem::path Module;
        const char* Buffer;
        const char* Reply;
    };
    const Case cases[] = {
        {nullptr, module, "PRODUCTCODE=Both;", "RESULT=True;PROFILE=Both;"},
        {nullptr, module, "Both", "RESULT=True;PROFILE=Both;"},
        {nullptr, module, "", "RESULT=True;PROFILE=OnlyB;"},
        {install.c_str(), "/elsewhere/Common/libsvclib.so", "OTHER=1;PRODUCTCODE=Both;",
         "RESULT=True;PROFILE=Both;"},
    };
    for (const Case& c : cases) {
        TEnvGuard env("ULV_INSTALL_DIR", c.InstallEnv);
        std::array<char, 4096> buffer{};
        std::strcpy(buffer.data(), c.Buffer);
        EXPECT_TRUE(host.InitFromBuffer(buffer.data(), c.Module)) << buffer.data();
        EXPECT_STREQ(buffer.data(), c.Reply);
        std::array<char, 1024> unBuffer{};
        EXPECT_TRUE(host.UnFromBuffer(unBuffer.data()));
        EXPECT_STREQ(unBuffer.data(), "RESULT=True;");
        EXPECT_FALSE(host.Started());
    }

    WriteConfig("[Default]\nPlugin1=../x.so\n");
    std::array<char, 4096> buffer{};
    EXPECT_FALSE(host.InitFromBuffer(buffer.data(), module));
    EXPECT_STREQ(buffer.data(), "RESULT=False;ERROR=服务配置中的组件路径无效：../x.so;");
}

TEST(CopyToBufferTest, StaysInsideTheBufferAndEndsOnACharacter) {
    std::string text;
    for (int i = 0; i < 400; ++i) text += "税";  // 3 bytes each
    std::array<char, 1100> buffer;
    buffer.fill('#');
    CopyToBuffer(text, buffer.data(), 1024);
    size_t length = std::strlen(buffer.data());
    EXPECT_EQ(length, 1023u);  // 341 whole characters
    EXPECT_TRUE(rtl::IsValidUtf8(std::string_view(buffer.data(), length)));
    EXPECT_EQ(buffer[1024], '#');

    CopyToBuffer("short", buffer.data(), 1024);
    EXPECT_STREQ(buffer.data(), "short");
    CopyToBuffer("x", nullptr, 1024);
}

// The shared library itself, driven through its two exports as a host does.
TEST_F(ServiceHostTest, SharedLibraryExportsStartAndStopTheFactory) {
    TEnvGuard env("ULV_INSTALL_DIR", install.c_str());
    winapi::TLibrary svclib;
    ASSERT_TRUE(svclib.Load(buildpaths::BuildPath(ULV_SVCLIB_SO).string())) << svclib.LastError();
    auto init = svclib.Proc<bool (*)(char*)>("InitServiceFactory");
    auto un = svclib.Proc<bool (*)(char*)>("UnServiceFactory");
    ASSERT_TRUE(init && un);

    std::array<char, 4096> buffer{};
    std::strcpy(buffer.data(), "PRODUCTCODE=Both;");
    ASSERT_TRUE(init(buffer.data())) << buffer.data();
    {
        auto factory = PublishedFactory();
        ASSERT_TRUE(factory);
        EXPECT_EQ(factory->GetProfileName(), "Both");
        EXPECT_EQ(OwnerOf(*factory, FixtureClassA), "A");
        EXPECT_EQ(OwnerOf(*factory, FixtureClassB), "B");
    }
    std::array<char, 1024> unBuffer{};
    EXPECT_TRUE(un(unBuffer.data()));
    EXPECT_STREQ(unBuffer.data(), "RESULT=True;");
    EXPECT_EQ(WinLookupClass(FactoryClassName), nullptr);
    EXPECT_FALSE(IsLoaded(buildpaths::BuildPath(ULV_SVCLIB_FIXTURE_A).c_str()));
}

}  // namespace
}  // namespace svclib
