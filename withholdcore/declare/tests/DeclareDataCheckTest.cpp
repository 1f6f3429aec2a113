// The checks a month passes before it is declared, over a fixture agent database with the real
// item managers and person manager: P1 a normal employee, P2 a normal non-employee, P3 in an
// abnormal state. Every person is submitted (has a registration
// number) unless a test says otherwise.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "framework/f_Accessors.h"
#include "svclib/IBaseFuncs.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrFGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/core/tests/ItemMgrTestEnv.h"
#include "withholdcore/declare/f_Ulv_YKYJ_Check_DeclareData.h"
#include "withholdcore/declare/f_YKYJDeclareManager.h"

namespace withholdcore {
namespace {

using testenv::TItemMgrEnv;

constexpr const char* Wage = "Ulv_YKYJ_GZXJB";
constexpr const char* NonWage = "Ulv_YKYJ_FGZXJB";
constexpr const char* Bonus = "Ulv_YKYJ_QNJMXB";
constexpr const char* P1Line =
    "姓名【人员P1】证照类型【居民身份证】证照号码【110101198501010011】\r\n";
constexpr const char* P2Line =
    "姓名【人员P2】证照类型【居民身份证】证照号码【110101198501010012】\r\n";
constexpr const char* P3Line =
    "姓名【人员P3】证照类型【居民身份证】证照号码【110101198501010013】\r\n";

class DeclareDataCheckTest : public ::testing::Test {
protected:
    DeclareDataCheckTest() {
        Env.Category->GZXJ = WageManager;
        Env.Category->LWBC = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerLWBC>();
        Env.Category->GCSD = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGCSD>();
        Env.Category->TXQSYFSD = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerTXQSYFSD>();
        Env.Env.Exec("UPDATE NSRJCXXZB SET ZZRDJXH = '1' || NSRID");
    }

    // One income row of the month with a genuine tag; each row its own period.
    void StoreRow(const char* table, const char* nsrid, const char* sdxm, int gxbz) {
        const bool wage = std::string_view(table) == Wage;
        auto cmd = Env.Env.DB().NewCommand();
        cmd->SetSQL(std::string("INSERT INTO ") + table +
                    " (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE, GXBZ" + (wage ? ", WYID" : "") +
                    ") VALUES (7, ?, '201903', ?, ?, ?, 1000, ?" + (wage ? ", ?" : "") + ")");
        const std::string period = "Q" + std::to_string(++Rows);
        cmd->SetParam(0, nsrid);
        cmd->SetParam(1, sdxm);
        cmd->SetParam(2, period);
        cmd->SetParam(3, period);
        cmd->SetParam(4, gxbz);
        if (wage) cmd->SetParam(5, framework::GetBaseFuncs()->NewRowTag(WYIDSalt()));
        ASSERT_TRUE(cmd->Execute()) << cmd->GetLastError();
    }

    // Every check in the order the declaration runs them.
    void ExpectAllPass() {
        using C = IYKYJDeclareDataChecker;
        for (auto check : {&C::CheckWage, &C::CheckLabor, &C::CheckRoyalty, &C::CheckFranchise,
                           &C::DoCheckWYID, &C::CheckQNJ, &C::CheckNJLQ}) {
            EXPECT_TRUE(((*Checker).*check)()) << Text();
        }
    }
    std::string Text() { return Checker->GetLastError()->GetErrorMsg(); }
    int32_t Code() { return Checker->GetLastError()->GetErrorCode(); }

    TItemMgrEnv Env;
    // After the environment: a manager reads the dictionary when it is made.
    rtl::Ref<TUlv_YKYJ_TaxItemManagerGZXJ> WageManager =
        rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
    rtl::Ref<IYKYJDeclareDataChecker> Checker = NewDeclareDataChecker();
    int Rows = 0;
};

TEST_F(DeclareDataCheckTest, AMonthWithoutRowsPassesEveryCheck) { ExpectAllPass(); }

TEST_F(DeclareDataCheckTest, CalculatedRowsOfSubmittedPersonsPass) {
    StoreRow(Wage, "P1", "0101", 0);
    StoreRow(NonWage, "P2", "0401", 0);
    StoreRow(NonWage, "P2", "0500", 0);
    StoreRow(NonWage, "P1", "0600", 0);
    // The bonus and annuity rows are not checked: an abnormal person's changed row passes.
    StoreRow(Bonus, "P3", "0103", 1);
    ExpectAllPass();
}

// The abnormal persons are listed one per line, and the calculation check is not reached.
TEST_F(DeclareDataCheckTest, AnAbnormalPersonFailsTheItemBeforeTheCalculationCheck) {
    StoreRow(Wage, "P3", "0101", 1);
    StoreRow(Wage, "P1", "0101", 1);
    EXPECT_FALSE(Checker->CheckWage());
    EXPECT_EQ(Code(), 1);
    EXPECT_EQ(Text(), std::string("所得项目【正常工资薪金】存在以下非正常人员记录：\r\n") + P3Line);

    StoreRow(NonWage, "P3", "0402", 0);
    EXPECT_FALSE(Checker->CheckLabor());
    EXPECT_EQ(Text(), std::string("所得项目【劳务报酬所得】存在以下非正常人员记录：\r\n") + P3Line);
    // Another item's rows of the table are not the labour manager's.
    EXPECT_TRUE(Checker->CheckRoyalty()) << Text();
}

struct TCalcCase {
    const char* Name;
    const char* Table;
    const char* NSRID;
    const char* SDXM;
    int GXBZ;
    bool Submitted;
    bool (IYKYJDeclareDataChecker::*Check)();
    const char* Expected;  // nullptr: the check passes
};

TEST_F(DeclareDataCheckTest, ChangedOrUnsubmittedRowsFailTheirItem) {
    using C = IYKYJDeclareDataChecker;
    const std::string p1 = P1Line, p2 = P2Line;
    const std::string wageUncalc = "以下人员工资薪金所得未计算税款：\r\n" + p1;
    const std::string wageUnsent = "以下人员未报送，无法申报【工资薪金所得】：\r\n" + p1;
    const std::string labourUncalc = "以下人员劳务报酬所得未计算税款：\r\n" + p2;
    const std::string royaltyUnsent = "以下人员未报送，无法申报【稿酬所得】：\r\n" + p2;
    const std::string franchiseUncalc = "以下人员特许权使用费所得未计算税款：\r\n" + p1;
    const std::string franchiseUnsent = "以下人员未报送，无法申报【特许权使用费所得】：\r\n" + p1;
    const TCalcCase cases[] = {
        {"wage changed", Wage, "P1", "0101", 1, true, &C::CheckWage, wageUncalc.c_str()},
        // The calculation check comes first: a changed row of an unsent person names that.
        {"wage changed and unsent", Wage, "P1", "0101", 1, false, &C::CheckWage,
         wageUncalc.c_str()},
        {"wage unsent", Wage, "P1", "0101", 0, false, &C::CheckWage, wageUnsent.c_str()},
        {"labour 0499 changed", NonWage, "P2", "0499", 1, true, &C::CheckLabor,
         labourUncalc.c_str()},
        // Rows under the group code are no labour detail row.
        {"labour group code", NonWage, "P2", "0400", 1, false, &C::CheckLabor, nullptr},
        {"labour row is not royalty", NonWage, "P2", "0401", 1, false, &C::CheckRoyalty, nullptr},
        {"royalty unsent", NonWage, "P2", "0500", 0, false, &C::CheckRoyalty,
         royaltyUnsent.c_str()},
        {"franchise changed", NonWage, "P1", "0600", 1, true, &C::CheckFranchise,
         franchiseUncalc.c_str()},
        {"franchise unsent with an empty number", NonWage, "P1", "0600", 0, false,
         &C::CheckFranchise, franchiseUnsent.c_str()},
    };
    for (const TCalcCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Env.Env.Exec("DELETE FROM Ulv_YKYJ_GZXJB");
        Env.Env.Exec("DELETE FROM Ulv_YKYJ_FGZXJB");
        Env.Env.Exec("UPDATE NSRJCXXZB SET ZZRDJXH = '1' || NSRID");
        StoreRow(c.Table, c.NSRID, c.SDXM, c.GXBZ);
        if (!c.Submitted) {
            // NULL for the wage cases, the empty text for the others: both mean not submitted.
            Env.Env.Exec(std::string("UPDATE NSRJCXXZB SET ZZRDJXH = ") +
                         (std::string_view(c.Table) == Wage ? "NULL" : "''") + " WHERE NSRID = '" +
                         c.NSRID + "'");
        }
        auto checker = NewDeclareDataChecker();
        const bool passed = ((*checker).*c.Check)();
        if (!c.Expected) {
            EXPECT_TRUE(passed) << checker->GetLastError()->GetErrorMsg();
            continue;
        }
        EXPECT_FALSE(passed);
        EXPECT_EQ(checker->GetLastError()->GetErrorCode(), 1);
        EXPECT_EQ(checker->GetLastError()->GetErrorMsg(), c.Expected);
    }
}

// A person missing from the register gives a fragment without a line break.
TEST_F(DeclareDataCheckTest, ARowOfAnUnknownPersonIsNamedByItsId) {
    StoreRow(NonWage, "PX", "0401", 1);
    EXPECT_FALSE(Checker->CheckLabor());
    EXPECT_EQ(Text(), "以下人员劳务报酬所得未计算税款：\r\n【PX】无效的纳税人ID");
}

TEST_F(DeclareDataCheckTest, ACheckThatCannotQueryRefusesWithItsReason) {
    StoreRow(Wage, "P1", "0101", 0);
    // The register's column goes away under the submission query.
    Env.Env.Exec("ALTER TABLE NSRJCXXZB RENAME COLUMN ZZRDJXH TO ZZRDJXH_OLD");
    EXPECT_FALSE(Checker->CheckWage());
    EXPECT_EQ(Code(), 1);
    EXPECT_EQ(Text(), "执行数据库操作失败，请联系服务商。");
    EXPECT_TRUE(Env.Env.Logged("TYKYJDeclareDataChecker.DoCalcCheck 执行SQL异常，原因："));
}

TEST_F(DeclareDataCheckTest, AMissingManagerFailsTheCheckWithTheException) {
    Env.Category->LWBC = nullptr;
    EXPECT_FALSE(Checker->CheckLabor());
    EXPECT_EQ(Code(), framework::ErrorCodeException);
    EXPECT_EQ(Text().rfind("[TYKYJDeclareDataChecker.CheckLabor]", 0), 0u) << Text();
}

// A later failing check replaces the text of an earlier one; a passing check leaves it.
TEST_F(DeclareDataCheckTest, TheLastFailureKeepsTheText) {
    StoreRow(Wage, "P1", "0101", 1);
    StoreRow(NonWage, "P3", "0401", 1);
    EXPECT_FALSE(Checker->CheckWage());
    EXPECT_FALSE(Checker->CheckLabor());
    EXPECT_TRUE(Checker->CheckRoyalty());
    EXPECT_EQ(Text(), std::string("所得项目【劳务报酬所得】存在以下非正常人员记录：\r\n") + P3Line);
}

class WYIDCheckTest : public DeclareDataCheckTest {};

TEST_F(WYIDCheckTest, RowsSavedByTheWageManagerPassAndAnAlteredTagFails) {
    IUlv_YKYJ_TaxItemManagerGZXJ& manager = *WageManager;
    auto row = TItemMgrEnv::NewRow(*WageManager, "0101", "P1");
    ASSERT_TRUE(row);
    testenv::Fill(*row, {{"SRE", "20000"}});
    ASSERT_EQ(manager.SaveObject(row.Get(), "SAVETYPE=INSERT;"), 0)
        << manager.GetLastError()->GetErrorMsg();
    EXPECT_TRUE(Checker->DoCheckWYID()) << Text();

    Env.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET WYID = 'x' || WYID");
    EXPECT_FALSE(Checker->DoCheckWYID());
    EXPECT_EQ(Code(), 1);
    EXPECT_EQ(Text(), "数据非法修改，不能申报！");
}

TEST_F(WYIDCheckTest, ARowWrittenAroundTheManagerFailsOnlyAmongTheOldestFifty) {
    for (int i = 0; i < 50; ++i) StoreRow(Wage, "P1", "0101", 0);
    // The 51st row of the month has no tag; another month's and agent's rows are not read.
    Env.Env.Exec(
        "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ) VALUES "
        "(7, 'P1', '201903', '0101', 'late', 'late'), (7, 'P1', '201902', '0101', 'a', 'a'), "
        "(8, 'P1', '201903', '0101', 'a', 'a')");
    EXPECT_TRUE(Checker->DoCheckWYID()) << Text();

    Env.Env.Exec(
        "DELETE FROM Ulv_YKYJ_GZXJB WHERE rowid = (SELECT MIN(rowid) FROM Ulv_YKYJ_GZXJB)");
    EXPECT_FALSE(Checker->DoCheckWYID());
    EXPECT_EQ(Text(), "数据非法修改，不能申报！");
}

// The declaration itself is refused: the tag's text stands under "wage", also when the row was
// changed after its calculation as well.
TEST_F(WYIDCheckTest, AnAlteredTagRefusesTheDeclaration) {
    auto manager = rtl::MakeRef<TYKYJDeclareManager>();
    for (int gxbz : {0, 1}) {
        SCOPED_TRACE(gxbz);
        Env.Env.Exec("DELETE FROM Ulv_YKYJ_GZXJB");
        StoreRow(Wage, "P1", "0101", gxbz);
        EXPECT_EQ(manager->CanDeclare(), gxbz == 0) << manager->GetLastError()->GetErrorMsg();
        Env.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET WYID = 'x' || WYID");
        EXPECT_FALSE(manager->CanDeclare());
        EXPECT_EQ(manager->GetLastError()->GetErrorMsg(), R"({"wage":"数据非法修改，不能申报！"})");
    }
}

}  // namespace
}  // namespace withholdcore
