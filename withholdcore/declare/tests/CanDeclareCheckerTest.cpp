// The declaration manager's CanDeclare with the real pre-declaration checker, over a fixture
// agent database with persons and the real item managers: a month whose rows are fit and one
// whose labour row was changed after its calculation.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "withholdcore/core/f_Ulv_YKYJ_MgrFGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/core/tests/ItemMgrTestEnv.h"
#include "withholdcore/declare/f_YKYJDeclareManager.h"

namespace withholdcore {
namespace {

class CanDeclareCheckerTest : public ::testing::Test {
protected:
    CanDeclareCheckerTest() {
        Env.Category->GZXJ = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
        Env.Category->LWBC = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerLWBC>();
        Env.Category->GCSD = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGCSD>();
        Env.Category->TXQSYFSD = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerTXQSYFSD>();
        // Every person submitted.
        Env.Env.Exec("UPDATE NSRJCXXZB SET ZZRDJXH = '1' || NSRID");
    }

    // A labour row of the non-employee P2 in the month; GXBZ 1 marks it changed since its
    // calculation.
    void StoreLabourRow(int gxbz) {
        auto cmd = Env.Env.DB().NewCommand();
        cmd->SetSQL(
            "INSERT INTO Ulv_YKYJ_FGZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE, GXBZ) "
            "VALUES (7, 'P2', '201903', '0401', 'Q', 'Q', 1000, ?)");
        cmd->SetParam(0, gxbz);
        ASSERT_TRUE(cmd->Execute()) << cmd->GetLastError();
    }
    std::string Answer() { return Manager->GetLastError()->GetErrorMsg(); }

    testenv::TItemMgrEnv Env;
    rtl::Ref<TYKYJDeclareManager> Manager = rtl::MakeRef<TYKYJDeclareManager>();
};

TEST_F(CanDeclareCheckerTest, AMonthOfCalculatedRowsMayBeDeclared) {
    StoreLabourRow(0);
    EXPECT_TRUE(Manager->CanDeclare()) << Answer();
    EXPECT_EQ(Manager->GetLastError()->GetErrorCode(), 1);
    EXPECT_EQ(Answer(), "{}");
}

TEST_F(CanDeclareCheckerTest, AMonthWithARowChangedAfterItsCalculationIsRefusedUnderItsKey) {
    StoreLabourRow(1);
    // The text the checker itself gives for the labour rows.
    auto checker = NewDeclareDataChecker();
    ASSERT_FALSE(checker->CheckLabor());
    const std::string reason = checker->GetLastError()->GetErrorMsg();
    ASSERT_FALSE(reason.empty());

    EXPECT_FALSE(Manager->CanDeclare());
    EXPECT_EQ(Manager->GetLastError()->GetErrorCode(), 1);
    EXPECT_EQ(Answer(), nlohmann::ordered_json({{"labor", reason}}).dump());
}

}  // namespace
}  // namespace withholdcore
