// The reduction manager over a fixture agent database: loading against the income rows, the zero
// list, checks, saving with its rollbacks, and the check before declaration.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ReductionTestEnv.h"
#include "framework/f_FileText.h"
#include "withholdcore/shell/f_Ulv_YKYJ_CategoryImpl.h"

namespace withholdcore {
namespace {

using testenv::Describe;
using Strings = std::vector<std::string>;

// Drives the reduction manager against a database that each test seeds itself: income and detail
// rows go straight into the tables, Init turns them into cached summaries and a zero list, and
// later calls work on that cache. Results are compared as text, through Describe for the lists and
// StoredDetails for the table. Rows stored after Init are seen only once Init runs again, on this
// manager or a new one. To edit a summary, the tests first copy the cached one into a new object,
// so the cache changes only through a save.
rtl::Currency Money(const char* text) { return rtl::Currency::Parse(text); }

// gtest builds a new fixture for each test, so no test depends on rows, cached lists or errors
// left by another.
class ReductionManagerTest : public ::testing::Test {
protected:
    // A detail row of the summary's person, item and manner.
    rtl::Ref<IUlv_YKYJ_JMItem> AddRow(IUlv_YKYJ_JMSummary& summary, const char* jmsx,
                                      const char* jmxz, const char* jmje) {
        // The row takes its person, month, income item and manner from the summary and only the
        // rest from the arguments. The returned reference is the very row now in the summary's
        // list, so a change a caller makes to it afterwards still reaches the check or the save.
        auto row = E.Reduction->NewJMItem();
        row->SetNsrItem(summary.GetNsrItem());
        row->SetNSRID(summary.GetNSRID());
        row->SetSDYF(summary.GetSDYF());
        row->SetSDXM(summary.GetSDXM());
        row->SetJMFS(summary.GetJMFS());
        row->SetJMSX(jmsx);
        row->SetJMXZ(jmxz);
        row->SetJMJE(Money(jmje));
        summary.GetJMItems()->Add(rtl::Query<rtl::IInterface>(row));
        return row;
    }
    // This and Code() read the error of E.Reduction only; a test that creates another manager has
    // to ask that one for its own error.
    std::string Error() { return E.Reduction->GetLastError()->GetErrorMsg(); }
    int32_t Code() { return E.Reduction->GetLastError()->GetErrorCode(); }

    testenv::TReductionEnv E;
};

TEST_F(ReductionManagerTest, InitBuildsSummariesOfReductionsAndExemptions) {
    // The last two amounts are the reduction and the exempt income. A row with both feeds both
    // lists: P2's 30 and 20 become a summary of 30.00 with manner 0 and another of 20.00 with
    // manner 1.
    E.StoreIncome(E.Wage, "P1", "0101", "100", "0");
    E.StoreIncome(E.NonWage, "P1", "0400", "0", "50");
    E.StoreIncome(E.Wage, "P2", "0101", "30", "20");
    E.StoreIncome(E.Wage, "UNKNOWN", "0101", "30", "0");      // no such person
    E.StoreIncome(E.Wage, "P1", "0101", "7", "0", "201902");  // another month
    E.StoreIncome(E.Wage, "P1", "0101", "7", "0", "201903", 8);  // another company
    // Together these two make P1's 100, so that summary ends up filled; they differ in JMXZ, which
    // keeps them two separate rows.
    E.StoreDetail("P1", "0101", 0, "A01", "X1", "60");
    E.StoreDetail("P1", "0101", 0, "A01", "X3", "40");
    E.StoreDetail("P1", "0400", 1, "A06", "X8", "50");
    E.StoreDetail("P3", "0101", 0, "A01", "X1", "5");         // no reduction on income rows
    E.StoreDetail("UNKNOWN", "0101", 0, "A01", "X1", "5");    // unknown person: left alone
    E.StoreDetail("P1", "0101", 0, "A01", "X1", "9", "201903", 8);

    ASSERT_EQ(E.Reduction->Init("201903"), 0) << Error();
    EXPECT_EQ(Describe(*E.Reduction->GetJSSummarys()),
              (Strings{"P1 0101 0 100.00 [60.00 40.00]", "P2 0101 0 30.00 []"}));
    // Exempt income is summarised too, so its stored rows are not taken for leftovers.
    EXPECT_EQ(Describe(*E.Reduction->GetMSSummarys()),
              (Strings{"P1 0400 1 50.00 [50.00]", "P2 0101 1 20.00 []"}));
    // P3 has a detail row but no income row to hold it against, so it appears with a total of 0.00
    // next to its stored 5.00.
    EXPECT_EQ(Describe(*E.Reduction->GetZeroList()), (Strings{"P3 0101 0 0.00 [5.00]"}));
    EXPECT_EQ(E.Reduction->GetJSSummarys()->GetSummaryItem(0)->GetFillState(), JMFillStateFilled);
    // Loading again lists every leftover row once.
    ASSERT_EQ(E.Reduction->Init("201903"), 0) << Error();
    EXPECT_EQ(Describe(*E.Reduction->GetZeroList()), (Strings{"P3 0101 0 0.00 [5.00]"}));
    EXPECT_EQ(E.Reduction->GetJSSummarys()->GetCount(), 2);

    // The zero list's rows go; the others, and the unknown person's, stay.
    ASSERT_EQ(E.Reduction->ClearZeroList(), 0) << Error();
    EXPECT_EQ(E.Reduction->GetZeroList()->GetCount(), 0);
    // Six detail rows were stored and five remain: just P3's is gone. The last figure of each text
    // is in cents, so 6000 stands for 60.00.
    EXPECT_EQ(E.StoredDetails(),
              (Strings{"7 P1 201903 0101 0 A01 X1 6000", "7 P1 201903 0101 0 A01 X3 4000",
                       "7 P1 201903 0400 1 A06 X8 5000", "7 UNKNOWN 201903 0101 0 A01 X1 500",
                       "8 P1 201903 0101 0 A01 X1 900"}));
}

TEST_F(ReductionManagerTest, InitFailsWithoutTheDetailTable) {
    // Without the table the query for the detail rows fails, which Init must report as -1 with its
    // own message rather than load summaries that look unfilled.
    E.Env.Exec("DROP TABLE Ulv_YKYJ_JMMXB");
    EXPECT_EQ(E.Reduction->Init("201903"), -1);
    EXPECT_EQ(Code(), 1);
    EXPECT_EQ(Error(), "查询减免事项明细失败。");
}

TEST_F(ReductionManagerTest, VerifySummaryChecksRowsCapAndTotal) {
    E.StoreIncome(E.Wage, "P1", "0101", "100", "0");
    ASSERT_EQ(E.Reduction->Init("201903"), 0);
    // No detail row is stored, so this summary has a total of 100 and no rows. Each case below
    // starts from a copy of it.
    auto base = E.Reduction->GetJSSummarys()->GetSummaryItem(0);
    struct Case {
        std::vector<std::vector<const char*>> Rows;  // JMSX, JMXZ, JMJE
        int32_t Result;
        const char* Message;
    };
    // Row numbers in the messages count from 1. The cases with a duplicate or an empty code add up
    // to 100 on purpose, so the total check cannot be what refuses them; 60 + 39.99 = 99.99 and
    // the case without rows fail on the total alone.
    const Case cases[] = {
        {{{"A01", "X1", "60"}, {"A01", "X3", "40"}}, 0, ""},
        {{{"A01", "X1", "60"}, {"A01", "X3", "39.99"}}, -1,
         "明细减免事项的汇总减免税额与总减免税额不一致，请检查。"},
        {{{"A01", "X1", "60"}, {"A01", "X1", "40"}}, -1,
         "第1行与第2行减免事项与性质均相同，请检查。"},
        // The first row's duplicates are looked for before the second row's emptiness.
        {{{"A01", "X1", "50"}, {"", "X1", "0"}, {"A01", "X1", "50"}}, -1,
         "第1行与第3行减免事项与性质均相同，请检查。"},
        {{{"A01", "X1", "50"}, {"A01", "", "50"}}, -1,
         "第2行减免事项、减免性质不能为空，请检查。"},
        {{}, -1, "明细减免事项的汇总减免税额与总减免税额不一致，请检查。"},
    };
    for (const auto& c : cases) {
        // A new summary for each case keeps the rows of one case out of the next and leaves the
        // cached summary untouched.
        auto summary = E.Reduction->NewJMSummary();
        summary->Assign(base.Get());
        for (const auto& r : c.Rows) AddRow(*summary, r[0], r[1], r[2]);
        EXPECT_EQ(E.Reduction->VerifyJMSummary(summary.Get()), c.Result) << c.Message;
        // The error text is compared for refusals only; after a success the test makes no demand
        // on it.
        if (c.Result != 0) {
            EXPECT_EQ(Error(), c.Message);
        }
    }
}

TEST_F(ReductionManagerTest, VerifySummarysRemovesTheFailingOnesWithTheirReasons) {
    E.StoreIncome(E.Wage, "P1", "0101", "100", "0");
    ASSERT_EQ(E.Reduction->Init("201903"), 0);
    auto base = E.Reduction->GetJSSummarys()->GetSummaryItem(0);
    auto list = E.Reduction->NewJMSummarys();
    // One detail amount for each summary, all held against a total of 100, so just the second
    // passes. Failing ones stand at the front and side by side at the end: a forward loop that
    // removed an entry and still advanced its index would leave the 3 in the list.
    const std::vector<std::vector<const char*>> amounts = {{"1"}, {"100"}, {"2"}, {"3"}};
    for (const auto& a : amounts) {
        auto summary = E.Reduction->NewJMSummary();
        summary->Assign(base.Get());
        for (const char* amount : a) AddRow(*summary, "A01", "X1", amount);
        list->Add(rtl::Query<rtl::IInterface>(summary));
    }
    std::string message;
    // Failing summaries do not make the call fail: it returns 0, shortens the caller's list and
    // reports through the message. Only the null list below gives -1.
    EXPECT_EQ(E.Reduction->VerifyJMSummarys(list.Get(), message), 0);
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetSummaryItem(0)->GetDetailTotal(), Money("100"));
    const std::string reason = "明细减免事项的汇总减免税额与总减免税额不一致，请检查。";
    // One reason for each removed summary, joined by line breaks with none at the end.
    EXPECT_EQ(message, reason + "\r\n" + reason + "\r\n" + reason);
    EXPECT_EQ(E.Reduction->VerifyJMSummarys(nullptr, message), -1);
}

TEST_F(ReductionManagerTest, SaveReplacesThePersonsRowsAndTheCachedSummary) {
    E.StoreIncome(E.Wage, "P1", "0101", "100", "0");
    E.StoreDetail("P1", "0101", 0, "A01", "X1", "100");
    E.StoreDetail("P1", "0101", 1, "A02", "X5", "7");  // another manner: kept
    ASSERT_EQ(E.Reduction->Init("201903"), 0);
    auto summary = E.Reduction->NewJMSummary();
    // Assign also copies the cached detail row of 100, hence the Clear that follows before the new
    // rows are added.
    summary->Assign(E.Reduction->GetJSSummarys()->GetSummaryItem(0).Get());
    summary->GetJMItems()->Clear();
    // StoredDetails and Describe both show two decimals, so 60.004 appears as 6000 cents in the
    // one and as 60.00 in the other.
    AddRow(*summary, "A01", "X1", "60.004");
    AddRow(*summary, "A01", "X3", "40");
    ASSERT_EQ(E.Reduction->SaveObject(summary.Get(), 0), 0) << Error();
    // The texts come in insertion order. The row of manner 1 was stored second but now leads,
    // because the save deleted the old row of manner 0 and inserted its replacements behind it.
    EXPECT_EQ(E.StoredDetails(),
              (Strings{"7 P1 201903 0101 1 A02 X5 700", "7 P1 201903 0101 0 A01 X1 6000",
                       "7 P1 201903 0101 0 A01 X3 4000"}));
    // The cached summary took the saved one's rows, as copies.
    auto cached = E.Reduction->GetJSSummarys()->GetSummaryItem(0);
    EXPECT_EQ(Describe(*E.Reduction->GetJSSummarys()), (Strings{"P1 0101 0 100.00 [60.00 40.00]"}));
    // Separate row objects matter here: the Clear on the caller's summary below must not empty the
    // cached one as well.
    EXPECT_NE(cached->GetJMItems()->GetJMItem(0).Get(), summary->GetJMItems()->GetJMItem(0).Get());

    // Without rows the save only deletes.
    summary->GetJMItems()->Clear();
    // VerifyJMSummary refuses a total of 100 without rows, yet this save returns 0. Saving does
    // not include that check, so a caller who needs it has to run it beforehand.
    ASSERT_EQ(E.Reduction->SaveObject(summary.Get(), 0), 0);
    EXPECT_EQ(E.StoredDetails(), (Strings{"7 P1 201903 0101 1 A02 X5 700"}));
    EXPECT_EQ(E.Reduction->SaveObject(nullptr, 0), -1);
}

TEST_F(ReductionManagerTest, SaveOfARowWithoutPersonRollsBack) {
    E.StoreIncome(E.Wage, "P1", "0101", "100", "0");
    E.StoreDetail("P1", "0101", 0, "A01", "X1", "100");
    ASSERT_EQ(E.Reduction->Init("201903"), 0);
    auto summary = E.Reduction->NewJMSummary();
    summary->Assign(E.Reduction->GetJSSummarys()->GetSummaryItem(0).Get());
    // The row is already in the summary when its person is taken away, so the save meets it behind
    // the copied, complete row.
    AddRow(*summary, "A01", "X3", "1")->SetNsrItem(nullptr);
    EXPECT_EQ(E.Reduction->SaveObject(summary.Get(), 0), -1);
    EXPECT_EQ(Code(), framework::ErrorCodeException);
    EXPECT_NE(Error().find("[TUlv_YKYJ_JMXXManager.DoSaveObject]"), std::string::npos);
    // The old row is still there exactly once, and no X3 row was added: whatever the save had
    // deleted or inserted by the time it failed was undone.
    EXPECT_EQ(E.StoredDetails(), (Strings{"7 P1 201903 0101 0 A01 X1 10000"}));
}

TEST_F(ReductionManagerTest, SaveObjectsIsAllOrNothing) {
    for (const char* id : {"P1", "P2", "P3"}) E.StoreIncome(E.Wage, id, "0101", "10", "0");
    E.StoreDetail("P1", "0101", 0, "A01", "X1", "10");
    ASSERT_EQ(E.Reduction->Init("201903"), 0);
    // A failing insert of the second summary's row (a trigger refuses it).
    E.Env.Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON Ulv_YKYJ_JMMXB WHEN NEW.NSRID = 'P2' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto list = E.Reduction->NewJMSummarys();
    // The summaries go in as P1, P2, P3, so the refused insert comes after P1's turn and before
    // P3's. A save that committed each summary by itself would leave P1 changed.
    for (int32_t i = 0; i < 3; ++i) {
        auto summary = E.Reduction->NewJMSummary();
        summary->Assign(E.Reduction->GetJSSummarys()->GetSummaryItem(i).Get());
        summary->GetJMItems()->Clear();
        AddRow(*summary, "A01", "X3", "10");
        list->Add(rtl::Query<rtl::IInterface>(summary));
    }
    EXPECT_EQ(E.Reduction->SaveObjects(list.Get(), 0, nullptr), -1);
    EXPECT_EQ(Code(), framework::ErrorCodeException);
    // The batch save reports its own general text; the trigger's 'refused' does not appear in it.
    EXPECT_EQ(Error(), "批量修改减免事项保存时失败。");
    EXPECT_EQ(E.StoredDetails(), (Strings{"7 P1 201903 0101 0 A01 X1 1000"}));
    // The cache has to stay with the database. Describe prints amounts, not codes, so P1 reads
    // 10.00 with either row; the empty brackets of P2 and P3 show that their new rows were not
    // taken over.
    EXPECT_EQ(Describe(*E.Reduction->GetJSSummarys()),
              (Strings{"P1 0101 0 10.00 [10.00]", "P2 0101 0 10.00 []", "P3 0101 0 10.00 []"}));

    E.Env.Exec("DROP TRIGGER refuse");
    // The same list is saved again, so the failed attempt must have left the caller's summaries
    // usable. P1's X1 row is now replaced by X3.
    ASSERT_EQ(E.Reduction->SaveObjects(list.Get(), 0, nullptr), 0) << Error();
    EXPECT_EQ(E.StoredDetails(),
              (Strings{"7 P1 201903 0101 0 A01 X3 1000", "7 P2 201903 0101 0 A01 X3 1000",
                       "7 P3 201903 0101 0 A01 X3 1000"}));
    EXPECT_EQ(E.Reduction->GetJSSummarys()->GetFillState(), JMFillStateFilled);
}

TEST_F(ReductionManagerTest, LoadObjectsByMannerAndFillState) {
    E.StoreIncome(E.Wage, "P1", "0101", "10", "5");
    E.StoreIncome(E.Wage, "P2", "0101", "20", "0");
    E.StoreDetail("P1", "0101", 0, "A01", "X1", "10");
    // A new condition has manner 0 and fill state 0, and state 0 means no filter on the state.
    auto condition = E.Reduction->NewQueryCondition();
    auto list = E.Reduction->NewJMSummarys();
    // Both lists empty: the declaration manager's month is loaded first.
    ASSERT_EQ(E.Reduction->LoadObjects(condition.Get(), list.Get(), nullptr), 0) << Error();
    EXPECT_EQ(Describe(*list), (Strings{"P1 0101 0 10.00 [10.00]", "P2 0101 0 20.00 []"}));
    condition->SetTXZT(JMFillStateEmpty);
    ASSERT_EQ(E.Reduction->LoadObjects(condition.Get(), list.Get(), nullptr), 0);
    // The list still held two summaries from the first load, so LoadObjects replaces the contents
    // instead of adding to them.
    EXPECT_EQ(Describe(*list), (Strings{"P2 0101 0 20.00 []"}));
    // The list receives the cached objects themselves, not copies. Editing one in place would
    // change the cache without a save.
    EXPECT_EQ(list->GetSummaryItem(0).Get(), E.Reduction->GetJSSummarys()->GetSummaryItem(1).Get());
    condition->SetTXZT(0);
    condition->SetJMFS(1);
    ASSERT_EQ(E.Reduction->LoadObjects(condition.Get(), list.Get(), nullptr), 0);
    // P2 is absent because its exempt income is 0, which yields no summary of manner 1.
    EXPECT_EQ(Describe(*list), (Strings{"P1 0101 1 5.00 []"}));
}

TEST_F(ReductionManagerTest, CanDeclareStates) {
    // Nothing on the income rows.
    EXPECT_TRUE(E.Reduction->GetCanDeclare()) << Error();

    E.StoreIncome(E.Wage, "P1", "0101", "100", "0");
    E.StoreIncome(E.Wage, "P2", "0101", "30", "0");
    ASSERT_EQ(E.Reduction->Init("201903"), 0);
    // Neither summary has any detail row, and that is what refuses the declaration with code 1.
    EXPECT_FALSE(E.Reduction->GetCanDeclare());
    EXPECT_EQ(Code(), 1);
    EXPECT_EQ(Error(), "减免事项附表未填写，请完成后再进行申报。");

    // Some without rows, the others consistent.
    E.StoreDetail("P1", "0101", 0, "A01", "X1", "100");
    // A new manager reads the tables from the start, so the outcome does not rest on what
    // E.Reduction has cached. P1 is now complete and P2 still has no rows, and such a mix may be
    // declared.
    auto fresh = rtl::MakeRef<TUlv_YKYJ_JMXXManager>();
    ASSERT_EQ(fresh->Init("201903"), 0);
    EXPECT_TRUE(fresh->GetCanDeclare()) << fresh->GetLastError()->GetErrorMsg();

    // A differing total: a report file named with code 2.
    E.StoreDetail("P2", "0101", 0, "A01", "X1", "29");
    // P2's income row says 30 and its detail 29. Rows that are present must add up, although
    // having none at all was accepted above.
    fresh = rtl::MakeRef<TUlv_YKYJ_JMXXManager>();
    ASSERT_EQ(fresh->Init("201903"), 0);
    EXPECT_FALSE(fresh->GetCanDeclare());
    // With code 2 the error message is a file path, not a text for the user. The test stops here
    // on another code, since the lines below read and delete whatever the message names.
    ASSERT_EQ(fresh->GetLastError()->GetErrorCode(), 2);
    const std::string path = fresh->GetLastError()->GetErrorMsg();
    // The report is written in GBK, so it is converted before it is searched for the UTF-8
    // literals of this source.
    const std::string report = rtl::FromGbk(framework::LoadStringFromFile(path));
    std::filesystem::remove(path);
    EXPECT_NE(report.find("减免信息数据校验失败，详细错误信息如下："), std::string::npos);
    EXPECT_NE(report.find("证照类型[居民身份证] 证照号码[110101198501010012] 姓名[人员P2] "
                          "原因：[正常工资薪金]所得项目的减免税额和减免附表中的减免税额不一致。"),
              std::string::npos)
        << report;
    // P1's total agrees, so the report must list the differing persons only.
    EXPECT_EQ(report.find("人员P1"), std::string::npos);
}

TEST_F(ReductionManagerTest, CategoryManagerHandsOutOneRegisteredManager) {
    TUlv_YKYJ_CategoryManager categories;
    rtl::Ref<IUlv_YKYJ_JMXXManager> first, second;
    categories.GetJMXXManager(first);
    categories.GetJMXXManager(second);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(first->GetObject()->ClassName(), "TUlv_YKYJ_JMXXManager");
    // The managers are held behind a free function and not by the fixture, so the test releases
    // them itself instead of counting on E's destruction.
    YKYJManagers().Release();
}

}  // namespace
}  // namespace withholdcore
