// The small manager the item managers lean on: the declaration manager's current income month.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "DeclareTestEnv.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "rtl/Currency.h"
#include "withholdcore/declare/f_YKYJDeclareManager.h"

namespace withholdcore {
namespace {

using rtl::Currency;

// Checks that the manager takes the current income month from the shared business info on the
// first read and then keeps its own value, until a set replaces it or a clear sends the next read
// back to the shared info.
TEST(YKYJDeclareManagerTest, TheCurrentMonthIsReadOnceUntilCleared) {
    testenv::TDeclareDBEnv env;
    auto business = framework::GetGlobalVars()->GetSystemBusinessInfo();
    auto manager = rtl::MakeRef<TYKYJDeclareManager>();
    EXPECT_EQ(manager->GetSDYF(), testenv::TDeclareDBEnv::Month);
    EXPECT_FALSE(manager->IsDeclared());

    // A later change of the shared month must not show through.
    business->SetSDYF("201905");
    EXPECT_EQ(manager->GetSDYF(), testenv::TDeclareDBEnv::Month);
    manager->SetSDYF("201904");
    EXPECT_EQ(manager->GetSDYF(), "201904");

    // Only now does the 201905 from above come out.
    manager->ClearCurDeclareInfo();
    EXPECT_EQ(manager->GetSDYF(), "201905");
    EXPECT_EQ(manager->Init(), 0);
    EXPECT_EQ(manager->GetSDYF(), "201905");
}

}  // namespace
}  // namespace withholdcore
