// The real chain: the service library loads globalsvc, the person and withholding plug-ins and
// libadmincore.so from a fixture installation with the client's database; this program reaches
// the company manager across the library boundary.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "admincore/api/f_ColumnSetMgrIntf.h"
#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "admincore/api/f_MenuMgrIntf.h"
#include "admincore/api/f_OnlineHelpMgrIntf.h"
#include "dbgate/DBService.h"
#include "framework/f_ColumnInfoImpl.h"
#include "framework/f_Accessors.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "buildpaths/BuildPaths.h"
#include "testing/FakePlatformManager.h"
#include "testing/FixtureInstall.h"

namespace admincore {
namespace {

rtl::Ref<IDKDJCompanyManager> CompanyManager() {
    return framework::AccessService<IDKDJCompanyManager, framework::TAccessorKind::Plain>(
        "创建代扣代缴系统管理接口失败！");
}

class AdminCoreChainTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        FInstall = std::make_unique<testsupport::TFixtureInstall>();
        FInstall->AddFile(buildpaths::BuildPath(ULV_SVCLIB_SO).string(), "Common");
        std::vector<std::string> plugins;
        for (const char* plugin :
             {ULV_GLOBALSVC_SO, ULV_PAYEECORE_SO, ULV_WITHHOLDCORE_SO, ULV_ADMINCORE_SO})
            plugins.push_back(FInstall->AddFile(buildpaths::BuildPath(plugin).string(), "Common"));
        FInstall->WriteServiceConfig(plugins);
        FInstall->AddClient();
        FInstall->AddDBGate();
        // Two companies, the second one removed.
        auto db = dbgate::MakeDBService()->OpenSQLite("Chain", FInstall->DatabaseFile().string());
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->NewCommand()->ExecuteSQL(
            "INSERT INTO KJYWRXXBMFB (KJYWRID, KJYWRBM, YXBZ) VALUES (0, 'A', 1), (1, 'B', 0)"));
        db = nullptr;
        setenv("ULV_USER_DATA_DIR", FInstall->UserDataDir().c_str(), 1);
        unsetenv("ULV_INSTALL_DIR");
        FService = std::make_unique<testsupport::TServiceLibrary>();
        ASSERT_TRUE(FService->Load(*FInstall)) << FService->LastError();
        ASSERT_TRUE(FService->Init()) << FService->Reply();

        auto platform = rtl::MakeRef<testsupport::TFakePlatformManager>();
        platform->AddSubApp("57", "代扣代缴管理", FInstall->Root());
        platform->CurrentSubAppCode = "57";
        platform->RegisterWith(*framework::GetServiceFactory());
        auto root = framework::GetGlobalVars();
        ASSERT_TRUE(root);
        ASSERT_EQ(root->Init("STARTTYPE=1;"), 0) << root->GetErrorInfo()->GetErrorMsg();
    }

    static void TearDownTestSuite() {
        if (FService) FService->Final();
        framework::FinalizeServiceFramework();
        FService.reset();
        FInstall.reset();
    }

    static inline std::unique_ptr<testsupport::TFixtureInstall> FInstall;
    static inline std::unique_ptr<testsupport::TServiceLibrary> FService;
};

TEST_F(AdminCoreChainTest, ThePlugInRegistersTheCompanyManager) {
    auto classes = framework::GetServiceClassList();
    ASSERT_TRUE(classes);
    EXPECT_GE(classes->IndexOf(IDKDJCompanyManager::IID.ToString()), 0);
    EXPECT_GE(classes->IndexOf(IIdentityManager::IID.ToString()), 0);
    EXPECT_GE(classes->IndexOf(IMenuManager::IID.ToString()), 0);
    EXPECT_GE(classes->IndexOf(IColumnSetManager::IID.ToString()), 0);
    EXPECT_GE(classes->IndexOf(IOnlineHelpManager::IID.ToString()), 0);
}

TEST_F(AdminCoreChainTest, TheMenuAndColumnSetManagersAnswerAcrossTheBoundary) {
    auto menus = framework::AccessService<IMenuManager, framework::TAccessorKind::Plain>(
        "创建菜单管理接口失败！");
    ASSERT_TRUE(menus);
    const std::string code = menus->GetFuncCode_300_02_01_00_00();
    EXPECT_EQ(menus->GetShortFuncCode(code), "300-02-01-00-00");
    // Started by the stand-in client, not by the host: the host's menus are left alone.
    EXPECT_EQ(menus->SetMenusState("00"), -1);

    auto columns = framework::AccessService<IColumnSetManager, framework::TAccessorKind::Plain>(
        "创建列设置接口失败！");
    ASSERT_TRUE(columns);
    auto infos = rtl::MakeRef<framework::TColumnInfos>();
    for (const char* prop : {"XM", "SRE"}) {
        rtl::Ref<framework::IColumnInfo> column = rtl::MakeRef<framework::TColumnInfo>();
        column->SetPropName(prop);
        column->SetVisible(true);
        infos->Add(column);
    }
    auto items = columns->LoadColumnSetItems("CHAIN", infos.Get());
    ASSERT_EQ(items->GetCount(), 2);
    items->GetColumnSetItem(0)->SetXH(1);
    items->GetColumnSetItem(1)->SetXH(0);
    ASSERT_EQ(columns->SaveColumnSetItems("CHAIN", items.Get()), 0);
    // Read back from the user configuration: the grid's columns in the saved order.
    columns->ApplyColumnSetItems("CHAIN", infos.Get());
    ASSERT_EQ(infos->GetCount(), 2);
    EXPECT_EQ(infos->GetItem(0)->GetPropName(), "SRE");
}

TEST_F(AdminCoreChainTest, TheCompanyManagerAnswersAcrossTheBoundary) {
    auto manager = CompanyManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(CompanyManager().Get(), manager.Get());
    auto all = manager->GetAllCompanies();
    ASSERT_TRUE(all) << manager->GetErrorInfo()->GetErrorMsg();
    EXPECT_EQ(all->GetCount(), 2);
    auto valid = manager->GetValidCompanies();
    ASSERT_TRUE(valid);
    ASSERT_EQ(valid->GetCount(), 1);
    EXPECT_EQ(valid->GetInfo(0)->GetKJYWRBM(), "A");
    // No upgrade file in the fixture installation: nothing to upgrade, and still true.
    EXPECT_TRUE(manager->ExecuteDBUpgrade()) << manager->GetErrorInfo()->GetErrorMsg();
    // A request the manager refuses comes back as its answer, never as an exception.
    EXPECT_FALSE(manager->Login(nullptr, nullptr));
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(), "登录时未指定扣缴义务人信息。");
}

}  // namespace
}  // namespace admincore
