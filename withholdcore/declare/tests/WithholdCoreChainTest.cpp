// The real chain: the service library loads globalsvc, the person plug-in and libwithholdcore.so
// from a fixture installation with the client's database; this program reaches the category
// manager across the library boundary, and the global services' month switch resets it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_NeighbourIntf.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "buildpaths/BuildPaths.h"
#include "testing/FakePlatformManager.h"
#include "testing/FixtureInstall.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_SBCBIntf.h"
#include "withholdcore/api/f_YKYJIncomeMonthIntf.h"

namespace withholdcore {
namespace {

std::string ClassOf(const rtl::Ref<framework::IBusinessObject>& object) {
    return object ? object->GetObject()->ClassName() : "<none>";
}

class WithholdCoreChainTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. The installation has to be complete on disk (library,
    // plug-ins, service configuration, client, database gate) before the service library is loaded
    // from it, and the global root is initialised last because it works on top of the loaded
    // services and the registered platform. A failed ASSERT leaves the remaining steps undone.
    static void SetUpTestSuite() {
        FInstall = std::make_unique<testsupport::TFixtureInstall>();
        FInstall->AddFile(buildpaths::BuildPath(ULV_SVCLIB_SO).string(), "Common");
        std::vector<std::string> plugins;
        // AddFile returns the path of the copy inside the installation, and those paths are what
        // the service configuration lists. The service library itself is added above but stays out
        // of this list.
        for (const char* plugin : {ULV_GLOBALSVC_SO, ULV_PAYEECORE_SO, ULV_WITHHOLDCORE_SO})
            plugins.push_back(FInstall->AddFile(buildpaths::BuildPath(plugin).string(), "Common"));
        FInstall->WriteServiceConfig(plugins);
        FInstall->AddClient();
        FInstall->AddDBGate();
        // Set before Load, so code that reads the variable while loading or initialising finds the
        // fixture's directory. The final 1 replaces a value inherited from the shell, and the next
        // line drops an inherited installation directory.
        setenv("ULV_USER_DATA_DIR", FInstall->UserDataDir().c_str(), 1);
        unsetenv("ULV_INSTALL_DIR");
        FService = std::make_unique<testsupport::TServiceLibrary>();
        ASSERT_TRUE(FService->Load(*FInstall)) << FService->LastError();
        ASSERT_TRUE(FService->Init()) << FService->Reply();

        auto platform = rtl::MakeRef<testsupport::TFakePlatformManager>();
        platform->AddSubApp("57", "代扣代缴管理", FInstall->Root());
        // Must be the code given to AddSubApp above, so that the current sub-application is the
        // one whose root is the fixture installation.
        platform->CurrentSubAppCode = "57";
        platform->RegisterWith(*framework::GetServiceFactory());
        auto root = framework::GetGlobalVars();
        ASSERT_TRUE(root);
        ASSERT_EQ(root->Init("STARTTYPE=1;"), 0) << root->GetErrorInfo()->GetErrorMsg();
    }

    // Takes things down in reverse: Final runs while the library object is still held, the
    // framework is finalised before that object goes, and the installation goes last because the
    // library was loaded from its files. The null check covers a setup that stopped before
    // FService was made.
    static void TearDownTestSuite() {
        if (FService) FService->Final();
        framework::FinalizeServiceFramework();
        FService.reset();
        FInstall.reset();
    }

    // Shared by the whole suite: a row saved or a month switched in one test is still there for
    // the next, so tests that change the month put it back.
    static inline std::unique_ptr<testsupport::TFixtureInstall> FInstall;
    static inline std::unique_ptr<testsupport::TServiceLibrary> FService;
};

TEST_F(WithholdCoreChainTest, ThePlugInRegistersItsClassesUnderTheirGuids) {
    auto classes = framework::GetServiceClassList();
    ASSERT_TRUE(classes);
    for (const rtl::Guid& iid :
         {IUlv_YKYJ_CategoryManager::IID, IUlv_YKYJ_TaxItemManagerGZXJ::IID,
          IUlv_YKYJ_TaxItemManagerLWBC::IID, IUlv_YKYJ_TaxItemManagerGCSD::IID,
          IUlv_YKYJ_TaxItemManagerTXQSYFSD::IID, IUlv_YKYJ_SBCBManager::IID,
          IYKYJDeclareManager::IID})
        EXPECT_GE(classes->IndexOf(iid.ToString()), 0) << iid.ToString();
    // The opposite check: a negative index means the class is not registered, so adding either
    // manager to the plug-in makes this test fail.
    for (const rtl::Guid& iid :
         {IUlv_YKYJ_TaxItemManagerQNJ::IID, IUlv_YKYJ_TaxItemManagerNJLQ::IID})
        EXPECT_LT(classes->IndexOf(iid.ToString()), 0) << iid.ToString();
}

TEST_F(WithholdCoreChainTest, TheCategoryManagerHandsItsManagersAcrossTheBoundary) {
    auto categories = withholdcore::Ulv_YKYJ_CategoryManager();
    ASSERT_TRUE(categories);
    // A second call has to give the same object, not just an equal one; the tests below rely on
    // that when they change state through it.
    EXPECT_EQ(withholdcore::Ulv_YKYJ_CategoryManager().Get(), categories.Get());
    EXPECT_EQ(ClassOf(rtl::Query<framework::IBusinessObject>(categories)),
              "TUlv_YKYJ_CategoryManager");

    // Two separate references are filled, so equal pointers show that the category manager hands
    // out one wages manager rather than a new one per call.
    rtl::Ref<IUlv_YKYJ_TaxItemManagerGZXJ> wages, again;
    categories->GetGZXJManager(wages);
    ASSERT_TRUE(wages);
    categories->GetGZXJManager(again);
    EXPECT_EQ(wages.Get(), again.Get());
    EXPECT_EQ(ClassOf(rtl::Query<framework::IBusinessObject>(wages)),
              "TUlv_YKYJ_TaxItemManagerGZXJ");
    EXPECT_EQ(wages->GetTableName(), "Ulv_YKYJ_GZXJB");
}

TEST_F(WithholdCoreChainTest, TheDeclarationSummaryIsKeptInTheClientsDatabase) {
    auto summaries =
        framework::AccessService<IUlv_YKYJ_SBCBManager, framework::TAccessorKind::Guarded>(
            "创建申报从表管理接口失败！", "[Ulv_YKYJ_SBCBManager]");
    ASSERT_TRUE(summaries);
    rtl::Ref<IUlv_YKYJ_SBCBItem> row;
    ASSERT_EQ(summaries->GetSBCBItem(row, "201901", "0101"), 0)
        << summaries->GetLastError()->GetErrorMsg();
    EXPECT_EQ(row->GetGXBZ(), 1);
    row->SetSBRS(3);
    ASSERT_EQ(summaries->SaveObject(row.Get(), "SAVETYPE=INSERT;", nullptr), 0)
        << summaries->GetLastError()->GetErrorMsg();
    // Asks the manager again with the same month and item instead of looking at the row in hand,
    // so the 3 set above has to come back through the manager.
    rtl::Ref<IUlv_YKYJ_SBCBItem> stored;
    ASSERT_EQ(summaries->GetSBCBItem(stored, "201901", "0101"), 0);
    EXPECT_EQ(stored->GetSBRS(), 3);
    EXPECT_EQ(stored->GetKJYWRID(), row->GetKJYWRID());
}

TEST_F(WithholdCoreChainTest, TheDeclarationManagerKeepsTheMonthsRecordInTheClientsDatabase) {
    auto categories = withholdcore::Ulv_YKYJ_CategoryManager();
    ASSERT_TRUE(categories);
    rtl::Ref<IYKYJDeclareManager> declare;
    categories->GetDeclareManager(declare);
    ASSERT_TRUE(declare);
    rtl::Ref<IUlv_DeclareInfo> info;
    declare->GetCurDeclareInfo(info);
    ASSERT_TRUE(info) << declare->GetLastError()->GetErrorMsg();
    EXPECT_EQ(info->GetSDYF(), declare->GetSDYF());
    EXPECT_EQ(info->GetSBCS(), 1);
    EXPECT_EQ(info->GetDeclareStateText(), "未申报");
    // The record must answer to the second interface as well; a null result of the query fails the
    // test.
    EXPECT_TRUE(rtl::Query<IYKYJDeclareInfo>(info));

    // The month's record must also appear in the loaded list, where it is looked up by its WYSBH;
    // a negative index would mean it is absent.
    rtl::Ref<IUlv_DeclareInfos> list;
    ASSERT_EQ(declare->LoadData(0, list), 0) << declare->GetLastError()->GetErrorMsg();
    EXPECT_GE(list->IndexOfWYSBH(info->GetWYSBH()), 0);
}

TEST_F(WithholdCoreChainTest, TheMonthSwitchResetsTheWithholdingManagers) {
    auto categories = withholdcore::Ulv_YKYJ_CategoryManager();
    ASSERT_TRUE(categories);
    rtl::Ref<IYKYJDeclareManager> declare;
    categories->GetDeclareManager(declare);
    ASSERT_TRUE(declare);
    auto business = framework::GetGlobalVars()->GetSystemBusinessInfo();
    const std::string month = business->GetSDYF();
    // This read matters beyond its comparison: it makes the declaration manager take up the month
    // before the switch, without which the later check could not reveal a stale value.
    EXPECT_EQ(declare->GetSDYF(), month);

    // Another month than the current one, to whichever side is open.
    const std::string other =
        month.substr(4) == "12" ? month.substr(0, 4) + "11" : month.substr(0, 4) + "12";
    // The other month stays in the same year: "201901" switches to "201912", and "201912" to
    // "201911".
    ASSERT_TRUE(business->SwitchSDYF(other, nullptr)) << business->GetErrorInfo()->GetErrorMsg();
    EXPECT_EQ(business->GetSDYF(), other);
    // ReSet made the declaration manager forget the month it had read.
    EXPECT_EQ(declare->GetSDYF(), other);
    // Puts the shared state back for the tests that follow and checks the reset in the other
    // direction too.
    ASSERT_TRUE(business->SwitchSDYF(month, nullptr));
    EXPECT_EQ(declare->GetSDYF(), month);
}

TEST_F(WithholdCoreChainTest, TheResetAndTheIncomeMonthAreTheOneCategoryManager) {
    auto categories = withholdcore::Ulv_YKYJ_CategoryManager();
    ASSERT_TRUE(categories);
    // Pointers to different interfaces of one object can differ in value, so each is first queried
    // for rtl::IInterface and only those results are compared.
    auto same = rtl::Query<rtl::IInterface>(categories);
    auto reset = framework::YKYJCategoryReset();
    auto month = YKYJIncomeMonth();
    ASSERT_TRUE(reset);
    ASSERT_TRUE(month);
    EXPECT_EQ(rtl::Query<rtl::IInterface>(reset).Get(), same.Get());
    EXPECT_EQ(rtl::Query<rtl::IInterface>(month).Get(), same.Get());

    rtl::Ref<IYKYJDeclareManager> declare;
    categories->GetDeclareManager(declare);
    ASSERT_TRUE(declare);
    EXPECT_EQ(month->GetIncomeMonth(), declare->GetSDYF());
    EXPECT_EQ(month->IsIncomeMonthDeclared(), declare->IsDeclared());
    // The month is changed on the declaration manager alone; the income month interface must
    // follow it without a reset.
    declare->SetSDYF("201902");
    EXPECT_EQ(month->GetIncomeMonth(), "201902");
    // The manager outlives this test, so its month is set back to the one the business information
    // holds.
    declare->SetSDYF(framework::GetGlobalVars()->GetSystemBusinessInfo()->GetSDYF());
}

}  // namespace
}  // namespace withholdcore
