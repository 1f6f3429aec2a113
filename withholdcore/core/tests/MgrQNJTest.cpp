/*
 * Tests the bonus manager (item 0103) and the annuity manager (item 0110) against a test database:
 * the SQL they build, what the tables then hold, and which rows and persons they refuse. Rows come
 * filled from BonusRow or AnnuityRow. The SAVETYPE tag then picks the statement that DoGetSQL
 * builds for Env.Run, or SaveObject does the whole save. The managers differ in their keys: the
 * bonus key includes the period dates, the annuity key does not. SQL is compared as full text, so
 * a changed column order in a manager must be repeated here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ItemMgrTestEnv.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrFGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrQNJ.h"

namespace withholdcore {
namespace {

using testenv::ExpectColumns;
using testenv::Fill;
using testenv::StoredRows;
using testenv::TItemMgrEnv;
using testenv::TStoredRow;

// Expected from both managers, since the annuity manager's statement step refuses foreign rows
// with this same text.
constexpr const char* BonusWrongRowText = "传入的税收对象不支持全年奖接口。";

class MgrQNJTest : public ::testing::Test {
protected:
    // Rowid order is the order of insertion in these tests, so stored[0] is the row saved first.
    // The table name goes into the SQL text unchanged, so pass fixed names.
    std::vector<TStoredRow> Stored(const char* table) {
        return StoredRows(Env.Env.DB(), std::string("SELECT * FROM ") + table + " ORDER BY rowid");
    }
    static std::string ErrorOf(TUlv_YKYJ_TaxItemManager& manager) {
        return manager.GetLastError()->GetErrorMsg();
    }

    // A bonus row of the person with every amount set.
    rtl::Ref<IUlv_YKYJ_TaxItem> BonusRow(std::string_view nsrid) {
        // A null row is handed back before it is filled, so callers assert the row before using
        // it.
        auto row = TItemMgrEnv::NewRow(*Bonus, "0103", nsrid);
        if (!row) return row;
        testenv::FillCommonAmounts(*row);
        // The quote in BZ would end a quoted SQL literal; it reaches the table intact because the
        // values travel as parameters. KJYF 201904 differs from the income month 201903, so the
        // two columns cannot be confused unnoticed.
        Fill(*row, {{"KJYF", "201904"},
                    {"SJLY", "2"},
                    {"SRE", "36000"},
                    {"BQQTKC.JCFY", "5000"},
                    {"DYGZ", "4000"},
                    {"DYGZJCFY", "5000"},
                    {"YGZXJSDYJCFYECE", "1000"},
                    {"BZ", "奖'金"}});
        return row;
    }

    // An annuity row of the person with every amount set.
    rtl::Ref<IUlv_YKYJ_TaxItem> AnnuityRow(std::string_view nsrid) {
        auto row = TItemMgrEnv::NewRow(*Annuity, "0110", nsrid);
        auto annuity = rtl::Query<IUlv_YKYJ_TaxItemNJLQ>(row);
        // A row that does not offer the annuity interface goes back without its amounts.
        if (!annuity) return row;
        testenv::FillCommonAmounts(*row);
        Fill(*row, {{"SRE", "12000"}, {"BQQTKC.JCFY", "60"}, {"BZ", "年金"}});
        // These four fields are set through the annuity interface, the rest by property name. Both
        // ways write to the same row object.
        annuity->SetYWSJFE(rtl::Currency::FromInt(100));
        annuity->SetQBJFE(rtl::Currency::FromInt(1000));
        annuity->SetFTYFS(12);
        annuity->SetSFYCXLQ(true);
        return row;
    }

    // Declared before the managers: members are built in this order and destroyed in reverse, so
    // the environment outlives both managers.
    TItemMgrEnv Env;
    rtl::Ref<TUlv_YKYJ_TaxItemManagerQNJ> Bonus = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerQNJ>();
    rtl::Ref<TUlv_YKYJ_TaxItemManagerNJLQ> Annuity = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerNJLQ>();
};

TEST_F(MgrQNJTest, NamesAndCodes) {
    struct TCase {
        TUlv_YKYJ_TaxItemManager* Manager;
        const char* Table;
        const char* ItemName;
        const char* SDXMName;
        const char* ColumnFile;
        const char* Code;
    } cases[] = {
        {Bonus.Get(), "Ulv_YKYJ_QNJMXB", "全年一次性奖金", "全年一次性奖金收入", "Ulv_YKYJ_QNJMXB",
         "0103"},
        {Annuity.Get(), "Ulv_YKYJ_NJLQMXB", "企业年金", "企业年金", "Ulv_YKYJ_NJLQMXB", "0110"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Table);
        auto& m = *c.Manager;
        // A manager that has done nothing yet reports an empty last error.
        EXPECT_EQ(ErrorOf(m), "");
        EXPECT_EQ(m.GetTableName(), c.Table);
        EXPECT_EQ(m.GetBBGTableName(), std::string(c.Table) + "BG");
        EXPECT_EQ(m.ItemName(), c.ItemName);
        EXPECT_EQ(m.GetSDXMName(), c.SDXMName);
        EXPECT_EQ(m.GetColumnFileName(), c.ColumnFile);
        EXPECT_EQ(m.GetSDXM(), c.Code);
        EXPECT_TRUE(m.SupportsSDXM(c.Code));
        EXPECT_FALSE(m.SupportsSDXM("0101"));
        const TYKYJSQL condition = m.GetSDXMCondition();
        // The leading AND lets the condition be appended to an existing WHERE clause. The code
        // itself is bound as a parameter and does not appear in the text.
        EXPECT_EQ(condition.SQL, " AND SDXM=?");
        ASSERT_EQ(condition.Params.size(), 1u);
        EXPECT_EQ(condition.Params[0].Text(), c.Code);
    }
}

// The statements of the bonus manager, and what the table holds after each ran.
TEST_F(MgrQNJTest, BonusStatements) {
    auto row = BonusRow("P1");
    ASSERT_TRUE(row);
    TYKYJSQL statement;
    // The tag must be set before DoGetSQL, which reads from it whether to build an INSERT, UPDATE
    // or DELETE. DoGetSQL does not touch the table; Env.Run executes the statement.
    row->SetTagValue("SAVETYPE", "INSERT");
    ASSERT_EQ(Bonus->DoGetSQL(statement, row.Get()), 0) << ErrorOf(*Bonus);
    EXPECT_EQ(
        statement.SQL,
        "INSERT INTO Ulv_YKYJ_QNJMXB (KJYWRID,NSRID,QSRQ,ZZRQ,SDYF,SDXM,KJYF,SJLY,SRE,MSSD,"
        "NJ,SYJKBX,SYYLBX,DYGZ,DYGZJCFY,YGZXJSDYJCFYECE,QT,QTJE,BQQTKCHJ,KCJJCHJ,ZYKCDJZE,"
        "JMSE,YKJSE,GXBZ,BZ,JCFY) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // One parameter for each of the 26 columns named in the INSERT.
    EXPECT_EQ(statement.Params.size(), 26u);
    Env.Run(statement);
    auto stored = Stored("Ulv_YKYJ_QNJMXB");
    ASSERT_EQ(stored.size(), 1u);
    // BQQTKCHJ and KCJJCHJ stay at 72.5 although JCFY is 5000, so the bonus row's JCFY is not part
    // of these two totals.
    ExpectColumns(stored[0], {{"KJYWRID", "7"},
                              {"NSRID", "P1"},
                              {"QSRQ", "2019-03-01"},
                              {"ZZRQ", "2019-03-31"},
                              {"SDYF", "201903"},
                              {"SDXM", "0103"},
                              {"KJYF", "201904"},
                              {"SJLY", "2"},
                              {"SRE", "36000"},
                              {"DYGZ", "4000"},
                              {"DYGZJCFY", "5000"},
                              {"YGZXJSDYJCFYECE", "1000"},
                              {"QTJE", "5010"},
                              {"BQQTKCHJ", "72.5"},
                              {"KCJJCHJ", "72.5"},
                              {"GXBZ", "1"},
                              {"BZ", "奖'金"},
                              {"JCFY", "5000"}});
    ExpectColumns(stored[0], testenv::CommonAmountsStored());

    // GXBZ 0 and an empty BZ must reach the table: an update that skipped zero or empty values
    // would leave the old 1 and 奖'金 behind. No key field changes here, so the WHERE clause still
    // finds the row.
    Fill(*row, {{"SRE", "24000"}, {"DYGZ", "4500"}, {"GXBZ", "0"}, {"BZ", ""}});
    row->SetTagValue("SAVETYPE", "UPDATE");
    ASSERT_EQ(Bonus->DoGetSQL(statement, row.Get()), 0) << ErrorOf(*Bonus);
    EXPECT_EQ(statement.SQL,
              "UPDATE Ulv_YKYJ_QNJMXB SET KJYF=?, SJLY=?, SRE=?, MSSD=?, NJ=?, SYJKBX=?, SYYLBX=?, "
              "DYGZ=?, DYGZJCFY=?, YGZXJSDYJCFYECE=?, QT=?, QTJE=?, BQQTKCHJ=?, KCJJCHJ=?, "
              "ZYKCDJZE=?, JMSE=?, YKJSE=?, GXBZ=?, BZ=?, JCFY=? WHERE KJYWRID=? AND NSRID=? AND "
              "QSRQ=? AND ZZRQ=? AND SDYF=? AND SDXM=?");
    // 20 columns to set plus 6 key values. The statement object is reused, so a count of 26 also
    // shows that DoGetSQL replaces the earlier parameters instead of adding to them.
    EXPECT_EQ(statement.Params.size(), 26u);
    Env.Run(statement);
    stored = Stored("Ulv_YKYJ_QNJMXB");
    ASSERT_EQ(stored.size(), 1u);
    ExpectColumns(stored[0], {{"SRE", "24000"}, {"DYGZ", "4500"}, {"GXBZ", "0"}, {"BZ", ""}});

    row->SetTagValue("SAVETYPE", "DELETE");
    ASSERT_EQ(Bonus->DoGetSQL(statement, row.Get()), 0) << ErrorOf(*Bonus);
    EXPECT_EQ(statement.SQL,
              "DELETE FROM Ulv_YKYJ_QNJMXB WHERE KJYWRID=? AND NSRID=? AND QSRQ=? AND ZZRQ=? AND "
              "SDYF=? AND SDXM=?");
    Env.Run(statement);
    EXPECT_TRUE(Stored("Ulv_YKYJ_QNJMXB").empty());
}

// A single bonus row passes the whole save (its report, an INSERT of a stored row becoming an
// UPDATE); a loaded bonus row carries every column the manager writes, so saving it again
// writes back what was stored.
TEST_F(MgrQNJTest, BonusSaveObjectAndLoadRoundTrip) {
    auto row = BonusRow("P1");
    ASSERT_TRUE(row);
    ASSERT_EQ(Bonus->SaveObject(row.Get(), "SAVETYPE=INSERT;"), 0) << ErrorOf(*Bonus);
    // Code 2 follows a result of 0, because the last error also carries the report of a successful
    // save. Judge success by the return value, not by this code.
    EXPECT_EQ(Bonus->GetLastError()->GetErrorCode(), 2);
    EXPECT_EQ(row->GetTagValue("SAVERESULT"), "1");
    row->SetSRE(rtl::Currency::FromInt(30000));
    // An INSERT is asked for again although the row is stored. The bonus manager turns it into an
    // UPDATE and writes that back to the tag, whereas the annuity manager fails in the same
    // situation, as AnnuitySaveFailureKeepsStoredRow shows.
    ASSERT_EQ(Bonus->SaveObject(row.Get(), "SAVETYPE=INSERT;"), 0) << ErrorOf(*Bonus);
    EXPECT_EQ(row->GetTagValue("SAVETYPE"), "UPDATE");
    auto stored = Stored("Ulv_YKYJ_QNJMXB");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["SRE"], "30000");
    // A copy of all columns, compared as a whole further down. A column that is written but not
    // loaded would come back changed after the second save and break that comparison.
    const TStoredRow before = stored[0];

    auto items = testenv::LoadAll(*Bonus);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->GetCount(), 1);
    // This row is built from the table and is not the object saved above, so equal properties
    // prove that the values made the trip through the database.
    auto loaded = items->GetTaxItem(0);
    for (const char* prop : {"DYGZ", "DYGZJCFY", "YGZXJSDYJCFYECE", "BQQTKC.JCFY", "BQQTKC.NJ",
                             "BQQTKC.SYJKBX", "BQQTKC.SYYLBX", "BQQTKC.QT", "SRE", "MSSD", "JMSE",
                             "YKJSE", "ZYKCDJZE", "KJYF", "SJLY", "GXBZ", "BZ", "QSRQ", "ZZRQ"}) {
        EXPECT_EQ(loaded->GetPropTextByName(prop), row->GetPropTextByName(prop)) << prop;
    }
    ASSERT_EQ(Bonus->SaveObject(loaded.Get(), "SAVETYPE=UPDATE;"), 0) << ErrorOf(*Bonus);
    EXPECT_EQ(Stored("Ulv_YKYJ_QNJMXB").at(0), before);

    ASSERT_EQ(Bonus->SaveObject(loaded.Get(), "SAVETYPE=DELETE;"), 0) << ErrorOf(*Bonus);
    EXPECT_TRUE(Stored("Ulv_YKYJ_QNJMXB").empty());
}

// The annuity row's statements; its key has no period dates, so an update or a delete reaches
// every row of the person, month and item.
TEST_F(MgrQNJTest, AnnuityStatementsAndKeyWithoutDates) {
    auto first = AnnuityRow("P2");
    auto second = AnnuityRow("P2");
    ASSERT_TRUE(first && second);
    // Both rows default to 1 to 31 March. The changed dates let the second one be stored beside
    // the first, since an identical row is refused on insert, while the key of update and delete
    // still treats the two as one.
    second->SetQSRQ(rtl::EncodeDate(2019, 3, 5));
    second->SetZZRQ(rtl::EncodeDate(2019, 3, 20));

    TYKYJSQL statement;
    first->SetTagValue("SAVETYPE", "INSERT");
    // This only builds the statement for the text check; the row is stored by SaveObject below,
    // hence two stored rows and not three.
    ASSERT_EQ(Annuity->DoGetSQL(statement, first.Get()), 0) << ErrorOf(*Annuity);
    EXPECT_EQ(
        statement.SQL,
        "INSERT INTO Ulv_YKYJ_NJLQMXB (KJYWRID,NSRID,QSRQ,ZZRQ,SDYF,SDXM,KJYF,SJLY,SRE,"
        "YWSJFE,QBJFE,FTYFS,SFYCXLQ,MSSD,NJ,SYJKBX,SYYLBX,QT,QTJE,BQQTKCHJ,KCJJCHJ,ZYKCDJZE,"
        "JMSE,YKJSE,GXBZ,BZ,JCFY) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    EXPECT_EQ(statement.Params.size(), 27u);
    ASSERT_EQ(Annuity->SaveObject(first.Get(), "SAVETYPE=INSERT;"), 0) << ErrorOf(*Annuity);
    ASSERT_EQ(Annuity->SaveObject(second.Get(), "SAVETYPE=INSERT;"), 0) << ErrorOf(*Annuity);
    auto stored = Stored("Ulv_YKYJ_NJLQMXB");
    ASSERT_EQ(stored.size(), 2u);
    // The flag SFYCXLQ is stored as 1 for true, and the update below stores it as 0.
    ExpectColumns(stored[0], {{"KJYWRID", "7"},
                              {"NSRID", "P2"},
                              {"QSRQ", "2019-03-01"},
                              {"ZZRQ", "2019-03-31"},
                              {"SDYF", "201903"},
                              {"SDXM", "0110"},
                              {"SRE", "12000"},
                              {"YWSJFE", "100"},
                              {"QBJFE", "1000"},
                              {"FTYFS", "12"},
                              {"SFYCXLQ", "1"},
                              {"QTJE", "10"},
                              {"BQQTKCHJ", "72.5"},
                              {"KCJJCHJ", "72.5"},
                              {"GXBZ", "1"},
                              {"BZ", "年金"},
                              {"JCFY", "60"}});
    ExpectColumns(stored[0], testenv::CommonAmountsStored());
    EXPECT_EQ(stored[1]["QSRQ"], "2019-03-05");

    // Another interface of the same object, so the changes made through it are part of what first
    // saves.
    auto annuity = rtl::Query<IUlv_YKYJ_TaxItemNJLQ>(first);
    annuity->SetSFYCXLQ(false);
    annuity->SetFTYFS(3);
    first->SetSRE(rtl::Currency::FromInt(999));
    first->SetTagValue("SAVETYPE", "UPDATE");
    ASSERT_EQ(Annuity->DoGetSQL(statement, first.Get()), 0) << ErrorOf(*Annuity);
    EXPECT_EQ(statement.SQL,
              "UPDATE Ulv_YKYJ_NJLQMXB SET KJYF=?, SJLY=?, SRE=?, YWSJFE=?, QBJFE=?, FTYFS=?, "
              "SFYCXLQ=?, MSSD=?, NJ=?, SYJKBX=?, SYYLBX=?, QT=?, QTJE=?, BQQTKCHJ=?, KCJJCHJ=?, "
              "ZYKCDJZE=?, JMSE=?, YKJSE=?, GXBZ=?, BZ=?, JCFY=? WHERE KJYWRID=? AND NSRID=? AND "
              "SDYF=? AND SDXM=?");
    // 21 columns to set plus 4 key values. That is two fewer than the 27 of the INSERT, because
    // QSRQ and ZZRQ are neither set nor compared.
    EXPECT_EQ(statement.Params.size(), 25u);
    ASSERT_EQ(Annuity->SaveObject(first.Get(), "SAVETYPE=UPDATE;"), 0) << ErrorOf(*Annuity);
    stored = Stored("Ulv_YKYJ_NJLQMXB");
    ASSERT_EQ(stored.size(), 2u);
    // Only first was saved, yet both rows now hold its 999, 0 and 3. Saving one annuity row
    // overwrites the amounts of the person's other rows for that month and item.
    for (const auto& s : stored) {
        ExpectColumns(s, {{"SRE", "999"}, {"SFYCXLQ", "0"}, {"FTYFS", "3"}});
    }
    // The period dates are not written by the update.
    EXPECT_EQ(stored[1]["QSRQ"], "2019-03-05");

    first->SetTagValue("SAVETYPE", "DELETE");
    ASSERT_EQ(Annuity->DoGetSQL(statement, first.Get()), 0) << ErrorOf(*Annuity);
    EXPECT_EQ(statement.SQL,
              "DELETE FROM Ulv_YKYJ_NJLQMXB WHERE KJYWRID=? AND NSRID=? AND SDYF=? AND SDXM=?");
    // One delete removes both rows for the same reason: the dates do not narrow it down.
    ASSERT_EQ(Annuity->SaveObject(first.Get(), "SAVETYPE=DELETE;"), 0) << ErrorOf(*Annuity);
    EXPECT_TRUE(Stored("Ulv_YKYJ_NJLQMXB").empty());
}

TEST_F(MgrQNJTest, AnnuityRowLoadsBack) {
    auto row = AnnuityRow("P2");
    ASSERT_TRUE(row);
    ASSERT_EQ(Annuity->SaveObject(row.Get(), "SAVETYPE=INSERT;"), 0) << ErrorOf(*Annuity);
    auto items = testenv::LoadAll(*Annuity);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->GetCount(), 1);
    auto loaded = items->GetTaxItem(0);
    // Loading must create rows that offer the annuity interface; a plain row would fail here,
    // before its fields are compared.
    auto annuity = rtl::Query<IUlv_YKYJ_TaxItemNJLQ>(loaded);
    ASSERT_TRUE(annuity);
    EXPECT_TRUE(annuity->GetSFYCXLQ());
    EXPECT_EQ(annuity->GetFTYFS(), 12);
    for (const char* prop :
         {"YWSJFE", "QBJFE", "BQQTKC.NJ", "BQQTKC.JCFY", "BQQTKC.SYJKBX", "BQQTKC.SYYLBX",
          "BQQTKC.QT", "SRE", "MSSD", "JMSE", "YKJSE", "ZYKCDJZE", "BZ", "QSRQ", "ZZRQ", "GXBZ"}) {
        EXPECT_EQ(loaded->GetPropTextByName(prop), row->GetPropTextByName(prop)) << prop;
    }
}

// Rows of another kind: the statement step refuses them with the bonus text, the annuity
// manager's own save with the labour text.
TEST_F(MgrQNJTest, RowsOfAnotherKindAreRefused) {
    auto labour = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerLWBC>();
    auto labourRow = TItemMgrEnv::NewRow(*labour, "0401", "P2");
    auto bonusRow = BonusRow("P1");
    auto annuityRow = AnnuityRow("P2");
    ASSERT_TRUE(labourRow && bonusRow && annuityRow);
    struct TCase {
        TUlv_YKYJ_TaxItemManager* Manager;
        IUlv_YKYJ_TaxItem* Row;
    } cases[] = {{Bonus.Get(), labourRow.Get()},
                 {Bonus.Get(), annuityRow.Get()},
                 {Annuity.Get(), bonusRow.Get()},
                 {Annuity.Get(), nullptr}};
    for (const auto& c : cases) {
        // Starts with text in it, so the Empty check proves that a refusal clears the statement
        // and leaves nothing old to be run.
        TYKYJSQL statement("stale");
        // With a valid SAVETYPE set, the refusal can come only from the kind of row and not from a
        // missing tag. The last case passes no row at all.
        if (c.Row) c.Row->SetTagValue("SAVETYPE", "INSERT");
        EXPECT_EQ(c.Manager->DoGetSQL(statement, c.Row), -1);
        EXPECT_TRUE(statement.Empty());
        EXPECT_EQ(c.Manager->GetLastError()->GetErrorCode(), 1);
        EXPECT_EQ(ErrorOf(*c.Manager), BonusWrongRowText);
    }
    // The text differs from the one above because SaveObject refuses the row itself before it gets
    // to the statement step.
    EXPECT_EQ(Annuity->SaveObject(bonusRow.Get(), "SAVETYPE=INSERT;"), -1);
    EXPECT_EQ(ErrorOf(*Annuity), "传入的税收对象不支持劳务报酬接口。");
    EXPECT_TRUE(Stored("Ulv_YKYJ_NJLQMXB").empty());
}

TEST_F(MgrQNJTest, AnnuitySaveFailureKeepsStoredRow) {
    auto row = AnnuityRow("P2");
    ASSERT_TRUE(row);
    ASSERT_EQ(Annuity->SaveObject(row.Get(), "SAVETYPE=INSERT;"), 0) << ErrorOf(*Annuity);
    // The INSERT is not turned into an UPDATE here, so it collides with the stored row and the
    // save fails.
    EXPECT_EQ(Annuity->SaveObject(row.Get(), "SAVETYPE=INSERT;"), -1);
    EXPECT_EQ(Annuity->GetLastError()->GetErrorCode(), 1);
    EXPECT_EQ(ErrorOf(*Annuity), "数据保存出错。");
    // The last error holds just a general text. The class and method that failed and the SQL are
    // found in the log, so both are checked there.
    EXPECT_TRUE(Env.Env.LoggedError("TUlv_YKYJ_TaxItemManagerNJLQ.SaveObject报错："));
    EXPECT_TRUE(Env.Env.Logged("SQL:INSERT INTO Ulv_YKYJ_NJLQMXB"));
    EXPECT_EQ(Stored("Ulv_YKYJ_NJLQMXB").size(), 1u);
    // A transaction left open by the failed save would draw later statements on this connection
    // into it.
    EXPECT_FALSE(Env.Env.DB().InTransaction());
}

// The bonus needs an employee in the month; annuity receipts only the month check.
TEST_F(MgrQNJTest, DoFilterNsr) {
    // P2, who is no employee, separates the two managers: refused for the bonus, accepted for the
    // annuity. Field names the property at fault and stays empty when the person is missing from
    // the month.
    struct TCase {
        TUlv_YKYJ_TaxItemManager* Manager;
        const char* NSRID;
        int32_t Result;
        int32_t Code;
        const char* Field;
        const char* Message;
    } cases[] = {
        {Bonus.Get(), "P1", 0, 0, "", ""},
        {Bonus.Get(), "P2", -1, 2002027, "SFGY", "纳税人需为[雇员]。"},
        {Bonus.Get(), "P3", -1, 2002023, "NSRZT",
         "纳税人[人员P3]证照号码[110101198501010013]状态不能为[非正常]。"},
        {Bonus.Get(), "P4", -1, 2002050, "", "纳税人[人员P4]在[201903]月份不存在。"},
        {Annuity.Get(), "P1", 0, 0, "", ""},
        {Annuity.Get(), "P2", 0, 0, "", ""},
        {Annuity.Get(), "P4", -1, 2002050, "", "纳税人[人员P4]在[201903]月份不存在。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Manager->GetTableName()) + " " + c.NSRID);
        auto person = TItemMgrEnv::Person(c.NSRID);
        ASSERT_TRUE(person);
        // Declared inside the loop, so a field name set by one case cannot carry over into the
        // next.
        std::string field;
        // An empty month is the current income month.
        EXPECT_EQ(c.Manager->DoFilterNsr(person.Get(), field, ""), c.Result);
        EXPECT_EQ(field, c.Field);
        if (c.Result == 0) continue;
        EXPECT_EQ(c.Manager->GetLastError()->GetErrorCode(), c.Code);
        EXPECT_EQ(ErrorOf(*c.Manager), c.Message);
    }
}

// The bonus row's wage check through the real wage manager: the person needs a wage row of the
// current income month.
TEST_F(MgrQNJTest, BonusWageCheckUsesTheWageManager) {
    auto wage = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
    // The bonus row reaches the wage manager through the category, so it must be registered before
    // CheckGzxjExist is called.
    Env.Category->GZXJ = rtl::Ref<IUlv_YKYJ_TaxItemManagerGZXJ>(wage);
    // P1 has a wage row of agent 7 for 201903. Each of P2's rows misses in one point, the first
    // with month 201902 and the second with agent 8, so a check that ignored either the month or
    // the agent would wrongly accept P2.
    Env.Env.Exec(
        "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, QSRQ, ZZRQ, SDYF, SDXM) VALUES "
        "(7, 'P1', '2019-03-01', '2019-03-31', '201903', '0101'), "
        "(7, 'P2', '2019-02-01', '2019-02-28', '201902', '0101'), "
        "(8, 'P2', '2019-03-01', '2019-03-31', '201903', '0101')");
    std::string message;
    auto p1 = BonusRow("P1");
    EXPECT_EQ(rtl::Query<IUlv_YKYJ_TaxItemQNJ>(p1)->CheckGzxjExist(message), 0) << message;
    auto p2 = BonusRow("P2");
    EXPECT_EQ(rtl::Query<IUlv_YKYJ_TaxItemQNJ>(p2)->CheckGzxjExist(message), -1);
    EXPECT_EQ(message, "检测到该人员不存在工资薪金数据，请先填写。");
}

}  // namespace
}  // namespace withholdcore
