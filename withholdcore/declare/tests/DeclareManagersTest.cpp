// The two small managers the item managers lean on: the tax-deferred pension cap and the
// declaration manager's current income month.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "DeclareTestEnv.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "rtl/Currency.h"
#include "withholdcore/declare/f_Ulv_YKYJ_SYYLBXImpl.h"
#include "withholdcore/declare/f_YKYJDeclareManager.h"

namespace withholdcore {
namespace {

using rtl::Currency;

struct TCapCase {
    const char* Name;
    bool Fixed;
    Currency SRE;
    Currency MonthlyPremium;
    Currency Expected;
};

TEST(SyylbxCapTest, TheCapIsSixPercentOfTheIncomeWithinBothBounds) {
    const Currency premium = Currency::FromInt(5000);
    const TCapCase cases[] = {
        {"fixed", true, Currency::FromInt(100), Currency::FromInt(1), Currency::FromInt(1000)},
        {"six percent", false, Currency::FromInt(10000), premium, Currency::FromInt(600)},
        {"at most 1000", false, Currency::FromInt(20000), premium, Currency::FromInt(1000)},
        {"at most the premium", false, Currency::FromInt(20000), Currency::FromInt(800),
         Currency::FromInt(800)},
        {"half a cent up", false, Currency::FromRaw(2500), premium, Currency::FromRaw(200)},
        // 0.00495 is rounded once, to 0.00, not first to 0.0050 and then up.
        {"rounded once", false, Currency::FromRaw(825), premium, Currency()},
        {"no income", false, Currency(), premium, Currency()},
    };
    auto manager = rtl::MakeRef<TUlv_YKYJ_SYYLBXManager>();
    for (const TCapCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(manager->GetSyylbxSx(c.Fixed, c.SRE, c.MonthlyPremium, Currency()), c.Expected);
        // The annual premium plays no part.
        EXPECT_EQ(manager->GetSyylbxSx(c.Fixed, c.SRE, c.MonthlyPremium, Currency::FromInt(1)),
                  c.Expected);
    }
}

TEST(SyylbxCapTest, AnIncomeBeyondTheMoneyRangeGivesTheFixedCapAndTheReason) {
    auto manager = rtl::MakeRef<TUlv_YKYJ_SYYLBXManager>();
    const Currency huge = Currency::FromRaw(std::numeric_limits<int64_t>::max() / 2);
    EXPECT_EQ(manager->GetSyylbxSx(false, huge, Currency::FromInt(1), Currency()),
              Currency::FromInt(1000));
    EXPECT_EQ(manager->GetLastError()->GetErrorCode(), framework::ErrorCodeException);
    EXPECT_NE(manager->GetLastError()->GetErrorMsg().find("[TUlv_YKYJ_SYYLBXManager.GetSyylbxSx]"),
              std::string::npos);
}

TEST(YKYJDeclareManagerTest, TheCurrentMonthIsReadOnceUntilCleared) {
    testenv::TDeclareDBEnv env;
    auto business = framework::GetGlobalVars()->GetSystemBusinessInfo();
    auto manager = rtl::MakeRef<TYKYJDeclareManager>();
    EXPECT_EQ(manager->GetSDYF(), testenv::TDeclareDBEnv::Month);
    EXPECT_FALSE(manager->IsDeclared());

    business->SetSDYF("201905");
    EXPECT_EQ(manager->GetSDYF(), testenv::TDeclareDBEnv::Month);
    manager->SetSDYF("201904");
    EXPECT_EQ(manager->GetSDYF(), "201904");

    manager->ClearCurDeclareInfo();
    EXPECT_EQ(manager->GetSDYF(), "201905");
    EXPECT_EQ(manager->Init(), 0);
    EXPECT_EQ(manager->GetSDYF(), "201905");
}

}  // namespace
}  // namespace withholdcore
