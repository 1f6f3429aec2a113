// The start-up as the host runs it: the service library loads globalsvc from a fixture
// installation, the host's platform manager is registered with the factory, and the root of
// global state opens the installation's database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dbgate/IDBService.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "outside/dbupgrade/DBUpgrade.h"
#include "buildpaths/BuildPaths.h"
#include "testing/FakePlatformManager.h"
#include "testing/FixtureInstall.h"

namespace framework {
namespace {

TEST(GlobalVarsChainTest, TheRootOfGlobalsvcOpensTheInstallationsDatabase) {
    testsupport::TFixtureInstall install;
    install.AddFile(buildpaths::BuildPath(ULV_SVCLIB_SO).string(), "Common");
    install.WriteServiceConfig(
        {install.AddFile(buildpaths::BuildPath(ULV_GLOBALSVC_SO).string(), "Common")});
    install.AddClient();
    install.AddDBGate();
    setenv("ULV_USER_DATA_DIR", install.UserDataDir().c_str(), 1);
    // The installation is found from the service library's own place.
    unsetenv("ULV_INSTALL_DIR");

    testsupport::TServiceLibrary service;
    ASSERT_TRUE(service.Load(install)) << service.LastError();
    ASSERT_TRUE(service.Init()) << service.Reply();
    {
        auto platform = rtl::MakeRef<testsupport::TFakePlatformManager>();
        platform->AddSubApp("57", "代扣代缴管理", install.Root());
        platform->CurrentSubAppCode = "57";
        platform->RegisterWith(*GetServiceFactory());

        auto root = GetGlobalVars();
        ASSERT_TRUE(root);
        ASSERT_EQ(root->Init("STARTTYPE=1;"), 0) << root->GetErrorInfo()->GetErrorMsg();
        auto db = root->GetMainDB();
        ASSERT_TRUE(db);
        auto query = db->NewQuery();
        ASSERT_TRUE(query->OpenSQL("PRAGMA user_version"));
        EXPECT_EQ(query->GetRecord()->Field(0)->AsInteger(), dbupgrade::CurrentSchemaLevel());
        EXPECT_EQ(root->GetDUDIAppInfo()->GetPath(), install.Root().string() + "/");
        EXPECT_TRUE(GetServiceFactory()->GetNamedService(dbgate::IDBService::IID,
                                                         GetServiceFactory()->GetProfileName()));
        EXPECT_EQ(root->DoCheckDUDIReged(""), 3);
    }
    EXPECT_TRUE(service.Final()) << service.Reply();
    FinalizeServiceFramework();
}

}  // namespace
}  // namespace framework
