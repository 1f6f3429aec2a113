// Two service worlds in one process: the host's (the service library of the installation) and
// the earlier layout's (a copy of the library in the layout's folder, published by the glue).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "adminview/startup/ServiceLibGlue.h"
#include "codedict/api/f_CodeDictIntf.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "outside/zedur/IDKDJManager.h"
#include "outside/zedur/IDeclareInfo.h"
#include "outside/zedur/IDudiGlobalVars.h"
#include "outside/zedur/IDudiSystemInfo.h"
#include "outside/zedur/IHealthScanManager.h"
#include "outside/zedur/IRDCJManager.h"
#include "outside/zedur/IZedurServices.h"
#include "svclib/IServiceConfig.h"
#include "buildpaths/BuildPaths.h"
#include "winapi/Module.h"
#include "winapi/Rendezvous.h"
#include "winapi/TempDir.h"

namespace adminview {
namespace {

namespace fs = std::filesystem;

struct IProbe : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{3C0F7C51-2E0B-4F43-9D0E-5E8A6D1B7A11}")
protected:
    ~IProbe() = default;
};

class TProbe : public rtl::TInterfacedObject<IProbe> {
public:
    std::string ClassName() const override { return "TProbe"; }
};

rtl::Ref<svclib::IServiceFactory> FactoryOf(const char* className) {
    auto* record = static_cast<const svclib::FactoryRecord*>(WinLookupClass(className));
    svclib::IServiceFactory* factory = nullptr;
    if (record && record->GetFactory) record->GetFactory(&factory);
    return rtl::Ref<svclib::IServiceFactory>::Adopt(factory);
}

class ServiceWorldsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Root = new fs::path(winapi::NewTempFolder("worlds"));
        ::setenv("ULV_INSTALL_DIR", Root->c_str(), 1);
        Host = new winapi::TLibrary;
        ASSERT_TRUE(Host->Load(buildpaths::BuildPath(ULV_SVCLIB_SO))) << Host->LastError();
        std::vector<char> buffer(4096, '\0');
        std::string("UlvKHD").copy(buffer.data(), 6);
        ASSERT_TRUE(Host->Proc<bool (*)(char*)>("InitServiceFactory")(buffer.data()));
    }
    static void TearDownTestSuite() {
        std::vector<char> buffer(4096, '\0');
        Host->Proc<bool (*)(char*)>("UnServiceFactory")(buffer.data());
        delete Host;
        std::error_code ec;
        fs::remove_all(*Root, ec);
        delete Root;
    }
    void SetUp() override {
        Folder = *Root / ("ZEDUR" + std::to_string(++Count));
        fs::create_directories(Folder);
        // A copy of its own: the same file would be the host's library again.
        fs::copy_file(buildpaths::BuildPath(ULV_SVCLIB_SO), Folder / "libsvclib.so");
        fs::copy_file(buildpaths::BuildPath(ULV_ZEDUR_SO), Folder / "libzedur.so");
    }

    static inline fs::path* Root = nullptr;
    static inline winapi::TLibrary* Host = nullptr;
    static inline int Count = 0;
    fs::path Folder;
};

TEST_F(ServiceWorldsTest, AServiceOfOneWorldIsNotFoundInTheOther) {
    TServiceLibGlue glue;
    ASSERT_TRUE(glue.Loadsvclib(Folder / "libsvclib.so"));
    EXPECT_TRUE(glue.Owns());
    auto host = FactoryOf(svclib::FactoryClassName);
    auto earlier = glue.Factory();
    ASSERT_TRUE(host && earlier);
    EXPECT_NE(host.Get(), earlier.Get());
    // The module's framework now reaches the earlier world only.
    EXPECT_EQ(framework::GetServiceFactory().Get(), earlier.Get());

    host->RegisterService(IProbe::IID, rtl::Query<rtl::IInterface>(rtl::MakeRef<TProbe>().Get()));
    EXPECT_TRUE(host->GetService(IProbe::IID));
    EXPECT_FALSE(earlier->GetService(IProbe::IID));

    // The business module of the profile registers in the earlier world alone.
    auto config = rtl::Query<svclib::IServiceConfig>(earlier.Get());
    ASSERT_TRUE(config->LoadConfigText(Folder.string(), "[ZEDUR]\nPlugin1=libzedur.so\n", ""));
    ASSERT_TRUE(config->SelectProfile("ZEDUR")) << earlier->GetLastError();
    EXPECT_TRUE(earlier->GetService(zedur::IDKDJManager::IID));
    EXPECT_FALSE(host->GetService(zedur::IDKDJManager::IID));
    for (const rtl::Guid& iid :
         {zedur::ISBInfo::IID, zedur::IDatabaseAccessService::IID, zedur::IDeclareFeedback::IID,
          zedur::IReportFillModeManager::IID, zedur::IReportManageService::IID,
          zedur::IKjywrInfoManager::IID, zedur::IFXTSManager::IID, zedur::IRDCJManager::IID,
          zedur::IHealthScanManager::IID, zedur::IDudiSystemInfo::IID,
          zedur::IZedurNsrManager::IID}) {
        EXPECT_TRUE(earlier->GetService(iid)) << iid.ToString();
        EXPECT_FALSE(host->GetService(iid)) << iid.ToString();
    }
    // The earlier code dictionary answers under the code dictionary's GUID.
    EXPECT_TRUE(rtl::Query<zedur::IZedurCodeDict>(
        earlier->GetService(codedict::ICodeDictService::IID)));

    // So do the layout's global variables under the framework's GUID, as the layout's own
    // interface only: nothing there can take them for the framework's.
    auto vars = earlier->GetService(framework::IGlobalVars::IID);
    EXPECT_TRUE(rtl::Query<zedur::IDudiGlobalVars>(vars.Get()));
    EXPECT_FALSE(rtl::Query<framework::IGlobalVars>(vars.Get()));
    vars = nullptr;

    // A second load of the same library changes nothing.
    EXPECT_TRUE(glue.Loadsvclib(Folder / "libsvclib.so"));
    EXPECT_EQ(glue.Factory().Get(), earlier.Get());
    // No reference of the earlier world may outlive its library.
    config = nullptr;
    earlier = nullptr;
    host = nullptr;

    glue.ReleaseServiceFactoryModule();
    EXPECT_EQ(WinLookupClass(svclib::EarlierFactoryClassName), nullptr);
    EXPECT_FALSE(glue.HasGetter());
    // Released, the module reaches no world at all: never the host's.
    EXPECT_FALSE(framework::GetServiceFactory());
}

TEST_F(ServiceWorldsTest, AModuleThatFindsTheClassAttachesAndLeavesItAlone) {
    TServiceLibGlue owner;
    ASSERT_TRUE(owner.Loadsvclib(Folder / "libsvclib.so"));
    {
        TServiceLibGlue second;
        second.AttachServiceFactoryModule();
        EXPECT_TRUE(second.HasGetter());
        EXPECT_FALSE(second.Owns());
        // Loading finds the registered class: it neither loads nor owns a library.
        EXPECT_TRUE(second.Loadsvclib(Folder / "missing.so"));
        EXPECT_FALSE(second.Owns());
        EXPECT_EQ(second.Factory().Get(), owner.Factory().Get());
    }
    // The second module's end left class and library in place.
    EXPECT_NE(WinLookupClass(svclib::EarlierFactoryClassName), nullptr);
    EXPECT_TRUE(owner.Factory());
    owner.ReleaseServiceFactoryModule();
    EXPECT_EQ(WinLookupClass(svclib::EarlierFactoryClassName), nullptr);
}

TEST_F(ServiceWorldsTest, AMissingLibraryLoadsNothing) {
    TServiceLibGlue glue;
    EXPECT_FALSE(glue.Loadsvclib(Folder / "none.so"));
    EXPECT_FALSE(glue.HasGetter());
    EXPECT_EQ(WinLookupClass(svclib::EarlierFactoryClassName), nullptr);
    // A file that is no library: the failure goes to the debugger output only.
    std::ofstream(Folder / "broken.so") << "not a library";
    EXPECT_FALSE(glue.Loadsvclib(Folder / "broken.so"));
    EXPECT_TRUE(glue.LastDebugOutput().starts_with("[Loadsvclib]"));
    EXPECT_EQ(WinLookupClass(svclib::EarlierFactoryClassName), nullptr);
}

TEST_F(ServiceWorldsTest, ARelativeConfigurationFolderIsRefused) {
    TServiceLibGlue glue;
    ASSERT_TRUE(glue.Loadsvclib(Folder / "libsvclib.so"));
    auto config = rtl::Query<svclib::IServiceConfig>(glue.Factory().Get());
    EXPECT_FALSE(config->LoadConfigText("relative/ZEDUR", "[ZEDUR]\nPlugin1=libzedur.so\n", ""));
    EXPECT_FALSE(glue.Factory()->GetLastError().empty());
}

}  // namespace
}  // namespace adminview
