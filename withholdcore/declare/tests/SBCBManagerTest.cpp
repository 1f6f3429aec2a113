// The declaration summary against a real database: reading a row or a month, the insert that
// updates an existing row, update and delete, the batch save in its transaction, the failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeclareTestEnv.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/Currency.h"
#include "withholdcore/core/f_YKYJAccessors.h"
#include "withholdcore/declare/f_Ulv_YKYJ_SBCBImpl.h"

namespace withholdcore {
namespace {

using rtl::Currency;
using testenv::TDeclareDBEnv;

// Drives the summary manager against a real database, with rows built in memory by a helper that
// fills the key, the counts and one amount. One save method inserts, updates or deletes as its
// option text says; single reads and month reads then show what was stored, and plain SQL checks
// the table without going through the manager. Calls answer 0 or -1, with the reason in the
// manager's last error. The later tests cover batches and their transactions, then copying an item
// and reaching the manager through its accessor.
rtl::Ref<IUlv_YKYJ_SBCBItem> Row(int32_t agent, const char* sdyf, const char* sdxm,
                                 int32_t sbrs = 0, Currency sre = {}) {
    // The temporary reference lives to the end of the statement, so the interface reference takes
    // hold of the item before the first one lets go.
    auto row = rtl::Ref<IUlv_YKYJ_SBCBItem>(rtl::MakeRef<TUlv_YKYJ_SBCBItem>().Get());
    row->SetKJYWRID(agent);
    row->SetSDYF(sdyf);
    row->SetKJYF(sdyf);
    row->SetSDXM(sdxm);
    row->SetSBRS(sbrs);
    // Twice SBRS, so that two swapped count columns would show: 3 must read back with 6.
    row->SetSBRC(sbrs * 2);
    row->SetSRE(sre);
    return row;
}

class SBCBManagerTest : public ::testing::Test {
protected:
    int32_t Insert(IUlv_YKYJ_SBCBItem* row) {
        return FManager->SaveObject(row, "SAVETYPE=INSERT;", nullptr);
    }
    // Counts the rows of all agents and months, so a test that adds foreign rows has to include
    // them in its number.
    std::string Rows() { return FEnv.Text("SELECT COUNT(*) FROM Ulv_YKYJ_SBCB"); }

    TDeclareDBEnv FEnv;
    rtl::Ref<IUlv_YKYJ_SBCBManager> FManager = rtl::MakeRef<TUlv_YKYJ_SBCBManager>();
};

TEST_F(SBCBManagerTest, AMonthWithoutARowGivesAFreshRowAndWritesNothing) {
    rtl::Ref<IUlv_YKYJ_SBCBItem> row;
    // A missing row is no failure: the answer is 0 and the caller gets a filled-in row that is not
    // yet stored.
    ASSERT_EQ(FManager->GetSBCBItem(row, "201903", "0101"), 0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->GetKJYWRID(), TDeclareDBEnv::Agent);
    EXPECT_EQ(row->GetSDYF(), "201903");
    EXPECT_EQ(row->GetKJYF(), "201903");
    EXPECT_EQ(row->GetSDXM(), "0101");
    EXPECT_EQ(row->GetSBRS(), 0);
    EXPECT_EQ(row->GetSBRC(), 0);
    EXPECT_EQ(row->GetSRE(), Currency());
    EXPECT_EQ(row->GetYBTSE(), Currency());
    // The fresh row carries GXBZ 1, while a row saved without setting it reads back as 0 further
    // down.
    EXPECT_EQ(row->GetGXBZ(), 1);
    EXPECT_EQ(Rows(), "0");
}

TEST_F(SBCBManagerTest, AnInsertedRowReadsBackWithAmountsInCents) {
    // Raw amounts count ten-thousandths, so 12345678 is 1234.5678. The column keeps two decimals,
    // which gives 1234.57, raw 12345700.
    auto row = Row(TDeclareDBEnv::Agent, "201903", "0101", 3, Currency::FromRaw(12345678));
    // A month other than SDYF, so that the two month columns can't be mixed up unnoticed.
    row->SetKJYF("201904");
    // 0.0015 rounds to 0.00 and reads back as zero, while the -0.25 below fits in cents and keeps
    // its sign.
    row->SetMSSD(Currency::FromRaw(15));
    row->SetKCJJCHJ(Currency::FromRaw(50000));
    row->SetYBTSE(Currency::FromRaw(-2500));
    row->SetGXBZ(0);
    ASSERT_EQ(Insert(row.Get()), 0);

    rtl::Ref<IUlv_YKYJ_SBCBItem> read;
    ASSERT_EQ(FManager->GetSBCBItem(read, "201903", "0101"), 0);
    EXPECT_EQ(read->GetKJYF(), "201904");
    EXPECT_EQ(read->GetSBRS(), 3);
    EXPECT_EQ(read->GetSBRC(), 6);
    EXPECT_EQ(read->GetSRE(), Currency::FromRaw(12345700));
    EXPECT_EQ(read->GetMSSD(), Currency());
    EXPECT_EQ(read->GetKCJJCHJ(), Currency::FromInt(5));
    EXPECT_EQ(read->GetYBTSE(), Currency::FromRaw(-2500));
    EXPECT_EQ(read->GetGXBZ(), 0);
}

TEST_F(SBCBManagerTest, InsertOnAStoredKeyUpdatesThatRow) {
    ASSERT_EQ(Insert(Row(TDeclareDBEnv::Agent, "201903", "0101", 1).Get()), 0);
    // Same agent, month and item with another count: one row must remain and hold the 4, neither a
    // second row nor a key error.
    ASSERT_EQ(Insert(Row(TDeclareDBEnv::Agent, "201903", "0101", 4).Get()), 0);
    EXPECT_EQ(Rows(), "1");
    EXPECT_EQ(FEnv.Text("SELECT SBRS FROM Ulv_YKYJ_SBCB"), "4");
}

TEST_F(SBCBManagerTest, EveryStatementKeepsToTheRowsKeyAndAgent) {
    // Rows of another agent, month and item, with a quote in a key text.
    FEnv.Exec(
        "INSERT INTO Ulv_YKYJ_SBCB (KJYWRID, SDYF, SDXM, SBRS) VALUES (8, '201903', "
        "'0101', 8), (7, '201904', '0101', 9), (7, '201903', '0400', 10)");
    // Put into an SQL text as it stands, this quote would end the literal early. Insert, read,
    // update and delete must each cope with it.
    const char* quoted = "01'01";
    ASSERT_EQ(Insert(Row(TDeclareDBEnv::Agent, "201903", quoted, 1).Get()), 0);
    ASSERT_EQ(FManager->SaveObject(Row(TDeclareDBEnv::Agent, "201903", quoted, 5).Get(),
                                   "SAVETYPE=UPDATE;", nullptr),
              0);
    rtl::Ref<IUlv_YKYJ_SBCBItem> read;
    ASSERT_EQ(FManager->GetSBCBItem(read, "201903", quoted), 0);
    EXPECT_EQ(read->GetSBRS(), 5);
    // Neither the insert nor the update set GXBZ, so 0 shows that the row came from the table; a
    // fresh one would have 1.
    EXPECT_EQ(read->GetGXBZ(), 0);

    ASSERT_EQ(FManager->SaveObject(read.Get(), "SAVETYPE=DELETE;", nullptr), 0);
    EXPECT_EQ(Rows(), "3");
    // The three foreign rows hold 8, 9 and 10. A sum of 27 shows that the update and the delete
    // touched none of them.
    EXPECT_EQ(FEnv.Text("SELECT SUM(SBRS) FROM Ulv_YKYJ_SBCB"), "27");
    // The current agent's row of another item is not the one of 0101 for agent 8.
    ASSERT_EQ(FManager->GetSBCBItem(read, "201903", "0101"), 0);
    // Item 0101 exists in this month only for agent 8, so a read that forgot the agent would give
    // 8 here.
    EXPECT_EQ(read->GetSBRS(), 0);
    EXPECT_EQ(read->GetGXBZ(), 1);
}

TEST_F(SBCBManagerTest, AMonthIsReadInItemOrderAndAnEmptyMonthGivesNoList) {
    // Starts as a real list, so that finding it empty-handed below proves the read resets the
    // reference when the month has no rows.
    rtl::Ref<IUlv_YKYJ_SBCBItems> items = FManager->NewSBCBItems();
    ASSERT_EQ(FManager->GetSBCBItems(items, "201903"), 0);
    EXPECT_FALSE(items);

    // Inserted against item order, so the order found below must come from the read. Agent 8's
    // 0102 would sort between the two if the agent were ignored.
    ASSERT_EQ(Insert(Row(TDeclareDBEnv::Agent, "201903", "0400", 2).Get()), 0);
    ASSERT_EQ(Insert(Row(TDeclareDBEnv::Agent, "201903", "0101", 1).Get()), 0);
    ASSERT_EQ(Insert(Row(8, "201903", "0102", 3).Get()), 0);
    ASSERT_EQ(FManager->GetSBCBItems(items, "201903"), 0);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->GetCount(), 2);
    EXPECT_EQ(items->GetSBCBItem(0)->GetSDXM(), "0101");
    EXPECT_EQ(items->GetSBCBItem(1)->GetSDXM(), "0400");
    // An index past the end gives an empty reference instead of an error.
    EXPECT_FALSE(items->GetSBCBItem(2));
    // The lookup goes by key and not by object or content: this new row has SBRS 0 while the
    // stored one has 2. Another agent makes it a different key.
    EXPECT_EQ(items->IndexOf(Row(TDeclareDBEnv::Agent, "201903", "0400").Get()), 1);
    EXPECT_EQ(items->IndexOf(Row(8, "201903", "0400").Get()), -1);
}

TEST_F(SBCBManagerTest, ABatchIsSavedWhole) {
    auto items = FManager->NewSBCBItems();
    // An empty batch is refused, and it must not leave a transaction open behind it.
    EXPECT_EQ(FManager->SaveObjects(items.Get(), "SAVETYPE=INSERT;"), -1);
    EXPECT_FALSE(FEnv.DB().InTransaction());

    items->Add(rtl::Query<rtl::IInterface>(Row(TDeclareDBEnv::Agent, "201903", "0101", 1)));
    items->Add(rtl::Query<rtl::IInterface>(Row(TDeclareDBEnv::Agent, "201903", "0400", 2)));
    ASSERT_EQ(FManager->SaveObjects(items.Get(), "SAVETYPE=INSERT;"), 0);
    EXPECT_FALSE(FEnv.DB().InTransaction());
    EXPECT_EQ(Rows(), "2");

    // The second row of the next batch is refused: the first one's change is undone too.
    FEnv.Exec(
        "CREATE TRIGGER RefuseNine BEFORE UPDATE ON Ulv_YKYJ_SBCB WHEN NEW.SBRS = 9 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The rows go from 1 and 2 to 7 and 9. As their keys are stored, the insert becomes an update
    // and the trigger fires for the second row only.
    items->GetSBCBItem(0)->SetSBRS(7);
    items->GetSBCBItem(1)->SetSBRS(9);
    EXPECT_EQ(FManager->SaveObjects(items.Get(), "SAVETYPE=INSERT;"), -1);
    EXPECT_EQ(FManager->GetLastError()->GetErrorCode(), 1);
    EXPECT_EQ(FManager->GetLastError()->GetErrorMsg(), "数据保存出错。");
    EXPECT_TRUE(FEnv.LoggedError("Ulv_YKYJ_SBCBManager.SaveObject报错："));
    EXPECT_FALSE(FEnv.LoggedError("UPDATE Ulv_YKYJ_SBCB"));  // the statement is a trace line
    EXPECT_FALSE(FEnv.DB().InTransaction());
    // The aborting trigger undoes just its own statement, so the first row's 7 goes away only
    // through the batch's rollback. Without it the sum would be 7 + 2 = 9 instead of 1 + 2 = 3.
    EXPECT_EQ(FEnv.Text("SELECT SUM(SBRS) FROM Ulv_YKYJ_SBCB"), "3");
}

TEST_F(SBCBManagerTest, ABatchJoinsTheCallersTransaction) {
    ASSERT_TRUE(FEnv.DB().StartTransaction());
    auto items = FManager->NewSBCBItems();
    items->Add(rtl::Query<rtl::IInterface>(Row(TDeclareDBEnv::Agent, "201903", "0101", 1)));
    // With a transaction already open the batch must neither commit nor start another one; a
    // commit here would make the rollback below come too late.
    ASSERT_EQ(FManager->SaveObjects(items.Get(), "SAVETYPE=INSERT;"), 0);
    // Still the caller's to end: its rollback takes the row away.
    EXPECT_TRUE(FEnv.DB().InTransaction());
    ASSERT_TRUE(FEnv.DB().Rollback());
    EXPECT_EQ(Rows(), "0");
}

TEST_F(SBCBManagerTest, FailuresAnswerMinusOneWithTheReason) {
    rtl::Ref<IUlv_YKYJ_SBCBItem> row;
    ASSERT_EQ(Insert(Row(TDeclareDBEnv::Agent, "201903", "0101").Get()), 0);
    // An unknown save type is reported with the exception code, unlike the database errors below,
    // which carry code 1.
    EXPECT_EQ(FManager->SaveObject(Row(TDeclareDBEnv::Agent, "201903", "0101").Get(),
                                   "SAVETYPE=MERGE;", nullptr),
              -1);
    EXPECT_EQ(FManager->GetLastError()->GetErrorCode(), framework::ErrorCodeException);
    EXPECT_EQ(FManager->SaveObject(nullptr, "SAVETYPE=INSERT;", nullptr), -1);

    // With the table gone each statement fails, which shows the message that belongs to each
    // operation.
    FEnv.Exec("DROP TABLE Ulv_YKYJ_SBCB");
    EXPECT_EQ(FManager->GetSBCBItem(row, "201903", "0101"), -1);
    EXPECT_EQ(FManager->GetLastError()->GetErrorCode(), 1);
    EXPECT_EQ(FManager->GetLastError()->GetErrorMsg(), "数据查询出错。");
    EXPECT_TRUE(FEnv.LoggedError("Ulv_YKYJ_SBCBManager.GetSBCBItem报错："));
    rtl::Ref<IUlv_YKYJ_SBCBItems> items;
    EXPECT_EQ(FManager->GetSBCBItems(items, "201903"), -1);
    EXPECT_EQ(FManager->GetLastError()->GetErrorMsg(), "数据查询出错。");
    // Insert looks for a stored key before it writes, so it already fails in that read and reports
    // the query message. Delete goes straight to its statement and reports the save message.
    EXPECT_EQ(Insert(Row(TDeclareDBEnv::Agent, "201903", "0101").Get()), -1);
    EXPECT_EQ(FManager->GetLastError()->GetErrorMsg(), "数据查询出错。");
    EXPECT_EQ(FManager->SaveObject(Row(TDeclareDBEnv::Agent, "201903", "0101").Get(),
                                   "SAVETYPE=DELETE;", nullptr),
              -1);
    EXPECT_EQ(FManager->GetLastError()->GetErrorMsg(), "数据保存出错。");
}

TEST(SBCBItemTest, AssignCopiesEveryColumn) {
    auto source = Row(7, "201903", "0101", 2, Currency::FromInt(10));
    source->SetMSSD(Currency::FromInt(1));
    source->SetKCJJCHJ(Currency::FromInt(2));
    source->SetYBTSE(Currency::FromInt(3));
    source->SetGXBZ(1);
    // Starts with other key values and zero amounts, so a column that Assign left out would differ
    // from the source.
    auto copy = Row(0, "", "");
    copy->Assign(source.Get());
    // Compares by property index, and so takes in a column added later as long as it is among the
    // properties.
    for (int32_t i = 0; i < source->PropCount(); ++i)
        EXPECT_EQ(copy->GetPropText(i), source->GetPropText(i)) << source->PropName(i);
    // Assigning null is harmless to the target: the values copied before must still be there.
    copy->Assign(nullptr);
    EXPECT_EQ(copy->GetSDXM(), "0101");
    // Pins the number of columns, so adding one means looking at this test and giving the new
    // column a value above.
    EXPECT_EQ(source->PropCount(), 11);
}

TEST(SBCBAccessorTest, TheRegisteredManagerIsHandedToEveryCaller) {
    TDeclareDBEnv env;
    auto manager = GetYKYJSBCBManager();
    ASSERT_TRUE(manager);
    // Two calls must give the same object, not two managers of the same class.
    EXPECT_EQ(GetYKYJSBCBManager().Get(), manager.Get());
    EXPECT_EQ(rtl::Query<framework::IBusinessObject>(manager)->GetObject()->ClassName(),
              "TUlv_YKYJ_SBCBManager");
}

TEST(SBCBAccessorTest, WithoutTheClassTheAccessorLogsAndAnswersEmpty) {
    TDeclareDBEnv env;
    // Comes after the environment is set up, so the accessor meets a working framework in which
    // just this class is absent. It then logs the name and gives an empty reference.
    framework::UnRegisterServiceClass(IUlv_YKYJ_SBCBManager::IID);
    EXPECT_FALSE(GetYKYJSBCBManager());
    EXPECT_TRUE(env.LoggedError("[Ulv_YKYJ_SBCBManager]"));
}

}  // namespace
}  // namespace withholdcore
