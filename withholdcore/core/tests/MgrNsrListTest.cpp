#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MgrTestEnv.h"

namespace withholdcore {
namespace {

using testenv::TMgrEnv;
using testenv::TTestItemManager;
using Names = std::vector<std::string>;

// Persons of the month 201903: P0001 to P0003 and P0006 normal, P0004 abnormal, P0005 without a
// change row in the month (so not in the month list). Rows of the labour item in 201903: P0001
// two rows of 100 and -100, P0002 500, P0004 10, P0005 300, and P0009 50 who is no person of the
// company; P0006 has only a row of another item, P0003 only one of another agent.
class MgrNsrListTest : public ::testing::Test {
protected:
    void SetUp() override {
        Env.StorePersons({
            TMgrEnv::Normal("P0001", "110105198501050011"),
            TMgrEnv::Normal("P0002", "110105198501050022"),
            TMgrEnv::Normal("P0003", "110105198501050033"),
            {"P0004", "201", "110105198501050044", "人员P0004", {{"201801", "999999", 1}}},
            {"P0005", "201", "110105198501050055", "人员P0005", {{"201801", "201812", 0}}},
            TMgrEnv::Normal("P0006", "110105198501050066"),
        });
        Env.StoreRow("P0001", "201903", "0400", 100);
        Env.StoreRow("P0001", "201903", "0401", -100);
        Env.StoreRow("P0002", "201903", "0400", 500);
        Env.StoreRow("P0004", "201903", "0400", 10);
        Env.StoreRow("P0005", "201903", "0401", 300);
        Env.StoreRow("P0009", "201903", "0400", 50);
        Env.StoreRow("P0006", "201903", "0101", 70);
        Env.StoreRow("P0003", "201903", "0400", 80, 8);
        Env.StoreRow("P0003", "201902", "0400", 90);
        Env.InitPersons();
    }

    // The NSRIDs of the list of an option, sorted (options 0 follows the month list's order,
    // the others the collected NSRIDs'); "-1" when the operation failed.
    Names List(int32_t option, const char* sdyf = "201903", IUlv_YKYJ_TaxItems* items = nullptr) {
        rtl::Ref<payeecore::INsrItems> persons;
        if (Env.Manager->LoadNsrByOption(persons, true, sdyf, option, nullptr, items) != 0) {
            return {"-1"};
        }
        return testenv::SortedIds(*persons);
    }

    TMgrEnv Env;
};

TEST_F(MgrNsrListTest, ListsOfTheOptions) {
    EXPECT_EQ(List(0), (Names{"P0003", "P0006"}));
    EXPECT_EQ(List(1), (Names{"P0001"}));
    EXPECT_EQ(List(2), (Names{"P0002", "P0004", "P0005"}));
    EXPECT_EQ(List(5), (Names{"P0004", "P0005"}));
    // An empty month is the current income month.
    EXPECT_EQ(List(1, " "), (Names{"P0001"}));
}

TEST_F(MgrNsrListTest, MonthWithoutRowsListsEveryNormalPersonOfTheMonth) {
    EXPECT_EQ(List(0, "201904"), (Names{"P0001", "P0002", "P0003", "P0006"}));
    // The month check stays with the current income month also for another month's rows.
    EXPECT_EQ(List(5, "201902"), Names{});
    EXPECT_EQ(List(2, "201902"), (Names{"P0003"}));
}

TEST_F(MgrNsrListTest, RowListReplacesTheTable) {
    auto rows = Env.Manager->NewTaxItems();
    for (const char* nsrid : {"P0002", "P0006", "P0002"}) {
        rtl::Ref<IUlv_YKYJ_TaxItem> row;
        ASSERT_EQ(Env.Manager->NewTaxItem(row, "0400"), 0);
        row->SetNSRID(nsrid);
        row->SetSRE(rtl::Currency::FromInt(700));
        row->SetQSRQ(row->GetQSRQ() + rows->GetCount());
        rows->AddTaxItem(row);
    }
    // Whatever the income: every person with a row, once.
    EXPECT_EQ(List(1, "201903", rows.Get()), (Names{"P0002", "P0006"}));
    EXPECT_EQ(List(0, "201903", rows.Get()), (Names{"P0001", "P0003"}));
}

TEST_F(MgrNsrListTest, ClearFlagDecidesWhetherTheListIsEmptiedFirst) {
    rtl::Ref<payeecore::INsrItems> persons;
    ASSERT_EQ(Env.Manager->LoadNsrByOption(persons, true, "", 1, nullptr, nullptr), 0);
    ASSERT_EQ(Env.Manager->LoadNsrByOption(persons, false, "", 5, nullptr, nullptr), 0);
    EXPECT_EQ(testenv::Ids(*persons), (Names{"P0001", "P0004", "P0005"}));
    ASSERT_EQ(Env.Manager->LoadNsrByOption(persons, true, "", 1, nullptr, nullptr), 0);
    EXPECT_EQ(testenv::Ids(*persons), (Names{"P0001"}));
}

TEST_F(MgrNsrListTest, UnknownOptionFailsWithoutAnError) {
    ASSERT_EQ(Env.Manager->Init(), 0);
    Env.Manager->GetLastError()->SetError(77, "之前的错误");
    for (int32_t option : {3, 4, -1, 6}) {
        EXPECT_EQ(List(option), Names{"-1"}) << option;
        EXPECT_EQ(Env.Manager->GetLastError()->GetErrorCode(), 77) << option;
        EXPECT_EQ(Env.Manager->GetLastError()->GetErrorMsg(), "之前的错误") << option;
    }
}

// A manager whose table the database does not hold.
class TMissingTableManager : public TTestItemManager {
public:
    std::string GetTableName() override { return "Ulv_YKYJ_NOSUCHB"; }
};

TEST_F(MgrNsrListTest, FailedQueryGivesItsCode) {
    rtl::Ref<IUlv_YKYJ_TaxItemManagerLWBC> manager = rtl::MakeRef<TMissingTableManager>();
    rtl::Ref<payeecore::INsrItems> persons;
    EXPECT_EQ(manager->LoadNsrByOption(persons, true, "201902", 2, nullptr, nullptr), -1);
    EXPECT_EQ(manager->GetLastError()->GetErrorCode(), 2002025);
    EXPECT_EQ(manager->GetLastError()->GetErrorMsg(),
              "查询[Ulv_YKYJ_NOSUCHB]表[201902]所得月份的明细数据出错。");
}

}  // namespace
}  // namespace withholdcore
