// The real chain: the service library loads globalsvc and libpayeecore.so from a fixture
// installation, and this program reaches the person manager of the plug-in through its accessor,
// calling the interface across the library boundary.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ChainStart.h"
#include "framework/f_Accessors.h"
#include "framework/f_ServiceFramework.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"

namespace payeecore {
namespace {

class PayeeCoreChainTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        chaintest::StartChain(FChain, ULV_SVCLIB_SO, {ULV_GLOBALSVC_SO, ULV_PAYEECORE_SO});
    }

    static void TearDownTestSuite() { chaintest::StopChain(FChain); }

    static inline chaintest::TChain FChain;
};

TEST_F(PayeeCoreChainTest, ThePlugInRegistersTheManagerUnderItsGuid) {
    auto classes = framework::GetServiceClassList();
    ASSERT_TRUE(classes);
    EXPECT_GE(classes->IndexOf(ITaxNsrManager::IID.ToString()), 0);
}

TEST_F(PayeeCoreChainTest, TheManagerAnswersAcrossTheLibraryBoundary) {
    auto manager = payeecore::TaxNsrManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(payeecore::TaxNsrManager().Get(), manager.Get());
    EXPECT_EQ(rtl::Query<framework::IBusinessObject>(manager)->GetObject()->ClassName(),
              "TTaxNsrManager");
    EXPECT_EQ(manager->GetTableName(), "NSRJCXXZB");
    EXPECT_EQ(manager->GetCaption(), "纳税人基础信息管理");
    EXPECT_EQ(manager->GetSBZTCodeByName("报送失败"), 3);
    EXPECT_EQ(manager->GetRZZTNames().size(), 5u);
    // The month switch of the global services, on a manager that holds nobody.
    EXPECT_EQ(manager->ChangeSDYF("201903"), 0);
    // Nothing is raised across the boundary: the failure comes back in the error info.
    rtl::Ref<INsrItems> list;
    EXPECT_NO_THROW(list = manager->GetNsrItems());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(),
              "[TTaxNsrManager.GetNsrItems]请先调用TTaxNsrManager.Init函数");
}

}  // namespace
}  // namespace payeecore
