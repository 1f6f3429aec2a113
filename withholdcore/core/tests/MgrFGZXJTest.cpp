/*
 * Tests three tax item managers that keep their rows in one shared table and tell them apart by
 * the SDXM code. A table of kinds drives the main fixture, so the same test bodies run once for
 * each manager with its own codes, names and SQL condition. A test usually makes a row, fills it,
 * runs Calc, saves it through SaveObject and then reads the table directly to see what was really
 * stored. Separate tests cover loading with all managers on one table, and the person checks,
 * which run from their own list of cases. Each test builds its environment before any manager and
 * starts with no stored rows.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ItemMgrTestEnv.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrFGZXJ.h"

namespace withholdcore {
namespace {

using testenv::ExpectColumns;
using testenv::Fill;
using testenv::StoredRows;
using testenv::TItemMgrEnv;
using testenv::TStoredRow;

constexpr const char* Table = "Ulv_YKYJ_FGZXJB";
// The statement texts are compared character by character, so column order and spacing count. The
// six columns from KJYWRID to SDXM come first here and form the WHERE part of the other two
// statements.
constexpr const char* InsertSQL =
    "INSERT INTO Ulv_YKYJ_FGZXJB (KJYWRID,NSRID,QSRQ,ZZRQ,SDYF,SDXM,KJYF,SJLY,SRE,MSSD,NJ,SYJKBX,"
    "SYYLBX,JCFY,QT,QTJE,BQQTKCHJ,KCJJCHJ,JMSE,YKJSE,GXBZ,BZ,ZYKCDJZE,FY) "
    "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
// Sets the 18 other columns and finds the row by the six key columns, which makes 24 parameters
// again, in a different order from the INSERT. A key column is never changed by an update.
constexpr const char* UpdateSQL =
    "UPDATE Ulv_YKYJ_FGZXJB SET KJYF=?, SJLY=?, SRE=?, MSSD=?, NJ=?, SYJKBX=?, SYYLBX=?, JCFY=?, "
    "QT=?, QTJE=?, BQQTKCHJ=?, KCJJCHJ=?, JMSE=?, YKJSE=?, GXBZ=?, BZ=?, ZYKCDJZE=?, FY=? "
    "WHERE KJYWRID=? AND NSRID=? AND QSRQ=? AND ZZRQ=? AND SDYF=? AND SDXM=?";
constexpr const char* DeleteSQL =
    "DELETE FROM Ulv_YKYJ_FGZXJB WHERE KJYWRID=? AND NSRID=? AND QSRQ=? AND ZZRQ=? AND SDYF=? "
    "AND SDXM=?";
// Expected word for word from all three managers, for a null row as well as for a row of another
// item.
constexpr const char* WrongRowText = "传入的税收对象不支持劳务报酬接口。";

// The three managers of the shared table, made by name.
struct TKind {
    const char* Name;
    // Holds a factory and not a finished manager, because the kinds outlive each test while a
    // manager has to be made after that test's environment.
    std::function<rtl::Ref<TUlv_YKYJ_TaxItemManager>()> Make;
    const char* Code;  // the code of its rows
    const char* ItemName;
    const char* ColumnFile;
    // Compared index by index with the parameters of the condition, so the order matters, and the
    // count must match the question marks in Condition: four for LWBC, one for the others.
    std::vector<std::string> Codes;
    const char* Condition;
};

// Returns the base class reference for each T, so the three instantiations have one signature and
// fit the Make field.
template <class T>
rtl::Ref<TUlv_YKYJ_TaxItemManager> Make() {
    return rtl::Ref<TUlv_YKYJ_TaxItemManager>(rtl::MakeRef<T>());
}

// The local static is built on the first call, so the list is ready for whoever asks first, be it
// test registration or a test body.
const std::vector<TKind>& Kinds() {
    static const std::vector<TKind> kinds = {
        {"LWBC",
         Make<TUlv_YKYJ_TaxItemManagerLWBC>,
         "0401",
         "劳务报酬所得",
         "Ulv_YKYJ_LWBCMXB",
         {"0401", "0402", "0403", "0499"},
         " AND SDXM IN (?,?,?,?)"},
        {"GCSD",
         Make<TUlv_YKYJ_TaxItemManagerGCSD>,
         "0500",
         "稿酬所得",
         "Ulv_YKYJ_GCSDMXB",
         {"0500"},
         " AND SDXM=?"},
        {"TXQSYFSD",
         Make<TUlv_YKYJ_TaxItemManagerTXQSYFSD>,
         "0600",
         "特许权使用费所得",
         "Ulv_YKYJ_TXQSYFMXB",
         {"0600"},
         " AND SDXM=?"},
    };
    return kinds;
}

class MgrFGZXJTest : public ::testing::TestWithParam<TKind> {
protected:
    IUlv_YKYJ_TaxItemManager& Intf() { return *Manager; }

    // Reads the table with plain SQL, past the manager, so a mistake shared by saving and loading
    // cannot hide. The order by rowid makes stored[0] predictable.
    std::vector<TStoredRow> Stored() {
        return StoredRows(Env.Env.DB(), "SELECT * FROM Ulv_YKYJ_FGZXJB ORDER BY rowid");
    }
    // Streamed after many assertions. The text is fetched only when the assertion has failed, so
    // it belongs to the call just checked.
    std::string LastError() { return Manager->GetLastError()->GetErrorMsg(); }
    int32_t LastCode() { return Manager->GetLastError()->GetErrorCode(); }

    // Members are destroyed in reverse order, so the manager's reference is released while the
    // environment still exists.
    TItemMgrEnv Env;
    // After the environment: the manager reads the dictionary and the person manager.
    rtl::Ref<TUlv_YKYJ_TaxItemManager> Manager = GetParam().Make();
};

// The name becomes the last part of the test name, such as
// Kinds/MgrFGZXJTest.DeleteFlagsNothing/LWBC, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, MgrFGZXJTest, ::testing::ValuesIn(Kinds()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_P(MgrFGZXJTest, NamesCodesAndCondition) {
    const TKind& kind = GetParam();
    EXPECT_EQ(Intf().GetTableName(), Table);
    EXPECT_EQ(Intf().GetBBGTableName(), "Ulv_YKYJ_FGZXJBBG");
    EXPECT_EQ(Intf().GetSDXMName(), kind.ItemName);
    EXPECT_EQ(Manager->ItemName(), kind.ItemName);
    EXPECT_EQ(Manager->GetColumnFileName(), kind.ColumnFile);
    // The class name is built from Name, for example TUlv_YKYJ_TaxItemManagerLWBC. The error log
    // uses the same text as its prefix, which SaveObjectFailures checks.
    EXPECT_EQ(Manager->ClassName(), std::string("TUlv_YKYJ_TaxItemManager") + kind.Name);
    EXPECT_EQ(LastError(), "");

    const TYKYJSQL condition = Manager->GetSDXMCondition();
    EXPECT_EQ(condition.SQL, kind.Condition);
    // Has to stop the test on a mismatch, since the loop below indexes Params by the size of
    // Codes.
    ASSERT_EQ(condition.Params.size(), kind.Codes.size());
    for (size_t i = 0; i < kind.Codes.size(); ++i) {
        EXPECT_EQ(condition.Params[i].Text(), kind.Codes[i]);
        EXPECT_TRUE(Intf().SupportsSDXM(rtl::LowerCase(kind.Codes[i])));
    }
    // No manager takes the labour parent code or another item's code.
    for (const char* other : {"0400", "0101", "0103", "0110", ""}) {
        EXPECT_FALSE(Intf().SupportsSDXM(other)) << other;
    }
}

TEST_P(MgrFGZXJTest, NewRowsOfOwnCodesOnly) {
    const TKind& kind = GetParam();
    auto row = TItemMgrEnv::NewRow(*Manager, kind.Code, "P2");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->GetSDXM(), kind.Code);
    EXPECT_EQ(row->GetSDYF(), "201903");
    EXPECT_EQ(row->GetKJYWRID(), 7);

    // Starts empty and must still be empty after the refusal, so a caller never gets a half-made
    // row along with -1.
    rtl::Ref<IUlv_YKYJ_TaxItem> refused;
    EXPECT_EQ(Intf().NewTaxItem(refused, "0400"), -1);
    EXPECT_FALSE(refused);
    EXPECT_EQ(LastError(), "不支持的所得项目类型[0400]！");
}

// Each statement, as text and values, and what the table holds after SaveObject ran it.
TEST_P(MgrFGZXJTest, SaveObjectWritesInsertUpdateDelete) {
    const TKind& kind = GetParam();
    auto row = TItemMgrEnv::NewRow(*Manager, kind.Code, "P2");
    ASSERT_TRUE(row);
    testenv::FillCommonAmounts(*row);
    // The apostrophe in BZ shows that values travel as parameters: spliced into the SQL text it
    // would end the string literal early.
    Fill(*row, {{"KJYF", "201904"}, {"SJLY", "2"}, {"SRE", "5000"}, {"BZ", "说明'一"}});
    // Runs after the amounts are filled, and the stored FY goes with SRE: 5000 gives 1000, a
    // fifth, while 3000 further down gives 800 and not 600.
    row->Calc("");

    TYKYJSQL statement;
    // DoGetSQL takes the save type from this tag, so a direct call needs it set first. SaveObject
    // is given the type in its parameter text instead.
    row->SetTagValue("SAVETYPE", "INSERT");
    ASSERT_EQ(Manager->DoGetSQL(statement, row.Get()), 0) << LastError();
    EXPECT_EQ(statement.SQL, InsertSQL);
    EXPECT_EQ(statement.Params.size(), 24u);

    ASSERT_EQ(Intf().SaveObject(row.Get(), "SAVETYPE=INSERT;"), 0) << LastError();
    auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    ExpectColumns(stored[0], {{"KJYWRID", "7"},
                              {"NSRID", "P2"},
                              {"QSRQ", "2019-03-01"},
                              {"ZZRQ", "2019-03-31"},
                              {"SDYF", "201903"},
                              {"SDXM", kind.Code},
                              {"KJYF", "201904"},
                              {"SJLY", "2"},
                              {"SRE", "5000"},
                              {"JCFY", "0"},
                              {"QTJE", "10"},
                              {"BQQTKCHJ", "72.5"},
                              {"KCJJCHJ", "72.5"},
                              {"GXBZ", "1"},
                              {"BZ", "说明'一"},
                              {"FY", "1000"}});
    ExpectColumns(stored[0], testenv::CommonAmountsStored());

    // Changes only columns outside the key, so the update must hit the same row. The zeros for
    // GXBZ and YKJSE check that a zero is written and not skipped as if it were unset.
    Fill(*row, {{"SRE", "3000"}, {"BZ", "改"}, {"GXBZ", "0"}, {"YKJSE", "0"}, {"SJLY", "1"}});
    row->Calc("");
    row->SetTagValue("SAVETYPE", "UPDATE");
    ASSERT_EQ(Manager->DoGetSQL(statement, row.Get()), 0) << LastError();
    EXPECT_EQ(statement.SQL, UpdateSQL);
    EXPECT_EQ(statement.Params.size(), 24u);
    ASSERT_EQ(Intf().SaveObject(row.Get(), "SAVETYPE=UPDATE;"), 0) << LastError();
    stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    // QSRQ and SDXM are checked along with the changed columns to show that the key stayed as it
    // was.
    ExpectColumns(stored[0], {{"SRE", "3000"},
                              {"FY", "800"},
                              {"BZ", "改"},
                              {"GXBZ", "0"},
                              {"YKJSE", "0"},
                              {"SJLY", "1"},
                              {"QSRQ", "2019-03-01"},
                              {"SDXM", kind.Code}});

    row->SetTagValue("SAVETYPE", "DELETE");
    ASSERT_EQ(Manager->DoGetSQL(statement, row.Get()), 0) << LastError();
    EXPECT_EQ(statement.SQL, DeleteSQL);
    // Only the six key values are bound; the amounts in the row play no part in finding it.
    EXPECT_EQ(statement.Params.size(), 6u);
    ASSERT_EQ(Intf().SaveObject(row.Get(), "SAVETYPE=DELETE;"), 0) << LastError();
    EXPECT_TRUE(Stored().empty());

    // Any other type gives no statement.
    row->SetTagValue("SAVETYPE", "DELFFYF");
    // Seeded with text so that Empty() proves DoGetSQL cleared the old statement. The result is
    // still 0 here; it is SaveObject that turns an unknown type into an error, as
    // SaveObjectFailures shows.
    statement = TYKYJSQL("stale");
    EXPECT_EQ(Manager->DoGetSQL(statement, row.Get()), 0);
    EXPECT_TRUE(statement.Empty());
}

TEST_P(MgrFGZXJTest, LoadedFieldsMakeTheSameRow) {
    const TKind& kind = GetParam();
    auto row = TItemMgrEnv::NewRow(*Manager, kind.Code, "P2");
    ASSERT_TRUE(row);
    // The amounts all differ, so two columns swapped between saving and loading would show up as
    // unequal properties.
    Fill(*row, {{"SRE", "6000"},
                {"MSSD", "50"},
                {"BQQTKC.NJ", "1"},
                {"BQQTKC.SYJKBX", "2"},
                {"BQQTKC.SYYLBX", "3"},
                {"BQQTKC.QT", "4"},
                {"BQQTKC.JCFY", "5"},
                {"JMSE", "6"},
                {"YKJSE", "7"},
                {"ZYKCDJZE", "8"},
                {"SJLY", "3"},
                {"GXBZ", "0"},
                {"BZ", "备注"}});
    row->Calc("");
    ASSERT_EQ(Intf().SaveObject(row.Get(), "SAVETYPE=INSERT;"), 0) << LastError();

    // The rows come back as new objects built from the table, so the comparison below covers both
    // the written columns and the way they are read.
    auto items = testenv::LoadAll(*Manager);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->GetCount(), 1);
    auto loaded = items->GetTaxItem(0);
    EXPECT_EQ(loaded->GetNSRID(), "P2");
    EXPECT_EQ(loaded->GetSDXM(), kind.Code);
    // The loaded row must also be linked to its person, not just carry the NSRID text.
    EXPECT_TRUE(loaded->GetNsrItem());
    for (const char* prop : {"KJYWRID",
                             "QSRQ",
                             "ZZRQ",
                             "SDYF",
                             "KJYF",
                             "SJLY",
                             "SRE",
                             "MSSD",
                             "JMSE",
                             "YKJSE",
                             "ZYKCDJZE",
                             "GXBZ",
                             "BZ",
                             "FY",
                             "QTJE",
                             "KCJJCHJ",
                             "BQQTKC.NJ",
                             "BQQTKC.SYJKBX",
                             "BQQTKC.SYYLBX",
                             "BQQTKC.QT",
                             "BQQTKC.JCFY",
                             "BQQTKC.BQQTKCHJ"}) {
        // Compares the property texts of both rows, including totals such as FY and KCJJCHJ, so a
        // loaded row must give the same results as the calculated one.
        EXPECT_EQ(loaded->GetPropTextByName(prop), row->GetPropTextByName(prop)) << prop;
    }
}

TEST_P(MgrFGZXJTest, RowOfAnotherItemIsRefused) {
    // A row of each of the other two items (and a plain income row of none).
    for (const TKind& other : Kinds()) {
        // Wrapped in std::string because comparing two const char pointers would compare
        // addresses, not text.
        if (std::string(other.Name) == GetParam().Name) continue;
        // The row has to come from the other manager, since this one refuses to create a row with
        // a foreign code.
        auto foreignManager = other.Make();
        auto row = TItemMgrEnv::NewRow(*foreignManager, other.Code, "P2");
        ASSERT_TRUE(row);
        TYKYJSQL statement;
        row->SetTagValue("SAVETYPE", "INSERT");
        EXPECT_EQ(Manager->DoGetSQL(statement, row.Get()), -1) << other.Name;
        EXPECT_EQ(LastCode(), 1);
        EXPECT_EQ(LastError(), WrongRowText);
        EXPECT_TRUE(statement.Empty());

        // The same refusal must come through the public save, not only from the statement builder.
        EXPECT_EQ(Intf().SaveObject(row.Get(), "SAVETYPE=INSERT;"), -1) << other.Name;
        EXPECT_EQ(LastCode(), 1);
        EXPECT_EQ(LastError(), WrongRowText);
    }
    EXPECT_EQ(Intf().SaveObject(nullptr, "SAVETYPE=INSERT;"), -1);
    EXPECT_EQ(LastError(), WrongRowText);
    // Checked once at the end: not one of the refused saves above may have left a row behind.
    EXPECT_TRUE(Stored().empty());
}

TEST_P(MgrFGZXJTest, SaveObjectFailures) {
    const TKind& kind = GetParam();
    auto row = TItemMgrEnv::NewRow(*Manager, kind.Code, "P2");
    ASSERT_TRUE(row);
    row->SetSRE(rtl::Currency::FromInt(100));
    ASSERT_EQ(Intf().SaveObject(row.Get(), "SAVETYPE=INSERT;"), 0) << LastError();

    // The same key again: the statement fails, the log names the class and the statement, and
    // the stored row is as it was.
    row->SetSRE(rtl::Currency::FromInt(200));
    // Only SRE changed since the first save, so all six key columns repeat and the insert
    // collides. The stored 100 must survive, not the new 200.
    EXPECT_EQ(Intf().SaveObject(row.Get(), "SAVETYPE=INSERT;"), -1);
    EXPECT_EQ(LastCode(), 1);
    EXPECT_EQ(LastError(), "数据保存出错。");
    EXPECT_TRUE(Env.Env.LoggedError(Manager->ClassName() + ".SaveObject报错："));
    EXPECT_TRUE(Env.Env.Logged(std::string("SQL:") + InsertSQL));  // the statement, as a trace line
    auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["SRE"], "100");
    // After a failed save no transaction may stay open, or later work on this connection would run
    // inside it unnoticed.
    EXPECT_FALSE(Env.Env.DB().InTransaction());

    // A save type without a statement is refused before anything runs.
    EXPECT_EQ(Intf().SaveObject(row.Get(), "SAVETYPE=DELFFYF;"), -1);
    // This code differs from the 1 of a failed statement, so a caller can tell a bad save type
    // from a database error.
    EXPECT_EQ(LastCode(), 2002009);
    EXPECT_EQ(LastError(), "设置保存数据集出错，不支持的保存类型参数[DELFFYF]！");
    EXPECT_EQ(Stored().size(), 1u);
}

// Inside a transaction of the caller the save neither commits nor ends it; a failed save undoes
// only its own row.
TEST_P(MgrFGZXJTest, SaveObjectInsideCallersTransaction) {
    const TKind& kind = GetParam();
    auto& db = Env.Env.DB();
    // The two rows differ in NSRID alone, which is enough to give them different keys.
    auto first = TItemMgrEnv::NewRow(*Manager, kind.Code, "P1");
    auto second = TItemMgrEnv::NewRow(*Manager, kind.Code, "P2");
    ASSERT_TRUE(first && second);

    ASSERT_TRUE(db.StartTransaction());
    ASSERT_EQ(Intf().SaveObject(first.Get(), "SAVETYPE=INSERT;"), 0) << LastError();
    EXPECT_TRUE(db.InTransaction());
    // Repeats the key on purpose. The caller's transaction must stay open and usable, so the
    // second person's row can still be saved after it.
    EXPECT_EQ(Intf().SaveObject(first.Get(), "SAVETYPE=INSERT;"), -1);
    EXPECT_TRUE(db.InTransaction());
    ASSERT_EQ(Intf().SaveObject(second.Get(), "SAVETYPE=INSERT;"), 0) << LastError();
    // Two rows mean that the failed repeat took neither the first row nor the transaction with it.
    EXPECT_EQ(Stored().size(), 2u);
    // An empty table after the rollback proves that no save had committed by itself.
    ASSERT_TRUE(db.Rollback());
    EXPECT_TRUE(Stored().empty());

    ASSERT_TRUE(db.StartTransaction());
    // The key is free again after the rollback, so the same row object can be inserted once more,
    // and this time the caller's commit keeps it.
    ASSERT_EQ(Intf().SaveObject(first.Get(), "SAVETYPE=INSERT;"), 0) << LastError();
    ASSERT_TRUE(db.Commit());
    EXPECT_EQ(Stored().size(), 1u);
}

// The three managers share the table: each loads the rows of its own codes only.
TEST(MgrFGZXJSharedTableTest, EachLoadsItsOwnCodes) {
    TItemMgrEnv env;
    struct TStoredCode {
        const char* Kind;
        const char* Code;
        const char* NSRID;
    };
    // The kinds are mixed in the saving order, so a manager that ignored its condition would pick
    // up rows of the others.
    const TStoredCode rows[] = {{"LWBC", "0401", "P2"}, {"GCSD", "0500", "P2"},
                                {"LWBC", "0499", "P2"}, {"TXQSYFSD", "0600", "P1"},
                                {"LWBC", "0402", "P4"}, {"GCSD", "0500", "P1"}};
    // Declared after env, so the managers are released before the environment is destroyed.
    std::map<std::string, rtl::Ref<TUlv_YKYJ_TaxItemManager>> managers;
    for (const TKind& kind : Kinds()) managers[kind.Name] = kind.Make();
    for (const auto& r : rows) {
        auto& manager = *managers[r.Kind];
        auto row = TItemMgrEnv::NewRow(manager, r.Code, r.NSRID);
        ASSERT_TRUE(row);
        ASSERT_EQ(manager.SaveObject(row.Get(), "SAVETYPE=INSERT;"), 0)
            << manager.GetLastError()->GetErrorMsg();
    }
    // The order inside each list counts and follows the saving order: GCSD gives P2 before P1,
    // which sorting by person would reverse.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"LWBC", {"P2/0401", "P2/0499", "P4/0402"}},
        {"GCSD", {"P2/0500", "P1/0500"}},
        {"TXQSYFSD", {"P1/0600"}}};
    for (const auto& [kind, keys] : expected) {
        auto items = testenv::LoadAll(*managers[kind]);
        ASSERT_TRUE(items);
        std::vector<std::string> loaded;
        for (int32_t i = 0; i < items->GetCount(); ++i) {
            auto row = items->GetTaxItem(i);
            loaded.push_back(row->GetNSRID() + "/" + row->GetSDXM());
        }
        EXPECT_EQ(loaded, keys) << kind;
    }
}

// Deleting a row marks no other row of the person for calculation.
TEST_P(MgrFGZXJTest, DeleteFlagsNothing) {
    const TKind& kind = GetParam();
    auto kept = TItemMgrEnv::NewRow(*Manager, kind.Code, "P2");
    auto gone = TItemMgrEnv::NewRow(*Manager, kind.Code, "P2");
    ASSERT_TRUE(kept && gone);
    // Saved as 0 so that a change to 1 made by the delete would be visible in the last check.
    kept->SetGXBZ(0);
    // Moves the start date from 1 to 10 March, which gives the second row its own key. Without it
    // the second insert would collide with the first.
    gone->SetQSRQ(rtl::EncodeDate(2019, 3, 10));
    ASSERT_EQ(Intf().SaveObject(kept.Get(), "SAVETYPE=INSERT;"), 0) << LastError();
    ASSERT_EQ(Intf().SaveObject(gone.Get(), "SAVETYPE=INSERT;"), 0) << LastError();
    ASSERT_EQ(Intf().SaveObject(gone.Get(), "SAVETYPE=DELETE;"), 0) << LastError();
    auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["QSRQ"], "2019-03-01");
    EXPECT_EQ(stored[0]["GXBZ"], "0");
}

// The person checks: every item needs a normal change row in the month; labour remuneration is
// only for persons who are not employees there.
struct TFilterCase {
    // Must equal a Name in Kinds(), by which the test finds the manager to make.
    const char* Kind;
    const char* NSRID;
    const char* Month;  // empty: the current income month, set to 201906
    int32_t Result;
    int32_t Code;
    // The field name the check hands back. It is empty on success and also when the person does
    // not exist in the month, as no single field is to blame then.
    const char* Field;
    const char* Message;
};

class MgrFGZXJFilterTest : public ::testing::TestWithParam<TFilterCase> {
protected:
    TItemMgrEnv Env;
};

// The P4 cases for one kind differ only in the month: 201903 fails because the person is missing
// there, while the empty month falls back to 201906 and passes. P1 is refused for LWBC but
// accepted for the other two kinds.
const TFilterCase FilterCases[] = {
    {"LWBC", "P1", "201903", -1, 2002027, "SFGY", "雇员不允许填写劳务报酬所得"},
    {"LWBC", "P2", "201903", 0, 0, "", ""},
    {"LWBC", "P3", "201903", -1, 2002023, "NSRZT",
     "纳税人[人员P3]证照号码[110101198501010013]状态不能为[非正常]。"},
    {"LWBC", "P4", "201903", -1, 2002050, "", "纳税人[人员P4]在[201903]月份不存在。"},
    {"LWBC", "P4", "", 0, 0, "", ""},
    {"GCSD", "P1", "201903", 0, 0, "", ""},
    {"GCSD", "P2", "201903", 0, 0, "", ""},
    {"GCSD", "P3", "201903", -1, 2002023, "NSRZT",
     "纳税人[人员P3]证照号码[110101198501010013]状态不能为[非正常]。"},
    {"GCSD", "P4", "201903", -1, 2002050, "", "纳税人[人员P4]在[201903]月份不存在。"},
    {"TXQSYFSD", "P1", "201903", 0, 0, "", ""},
    {"TXQSYFSD", "P4", "", 0, 0, "", ""},
};

// No name function is given, so the cases are numbered from 0 in table order, and inserting a case
// shifts the numbers after it.
INSTANTIATE_TEST_SUITE_P(Cases, MgrFGZXJFilterTest, ::testing::ValuesIn(FilterCases));

TEST_P(MgrFGZXJFilterTest, DoFilterNsr) {
    const TFilterCase& c = GetParam();
    rtl::Ref<TUlv_YKYJ_TaxItemManager> manager;
    for (const TKind& kind : Kinds()) {
        if (std::string(kind.Name) == c.Kind) manager = kind.Make();
    }
    // Stops the test if the Kind of a case matches no entry, before the null manager is used.
    ASSERT_TRUE(manager);
    // Has to be set before the check runs, because a case with an empty month takes its month from
    // here.
    Env.Declare->SDYF = "201906";
    auto person = TItemMgrEnv::Person(c.NSRID);
    ASSERT_TRUE(person);
    std::string field;
    EXPECT_EQ(manager->DoFilterNsr(person.Get(), field, c.Month), c.Result);
    // Checked before the early return, so a passing case also proves that the field name was left
    // empty.
    EXPECT_EQ(field, c.Field);
    // The error code and message are compared only for refused persons; on success the values in
    // the table are not looked at.
    if (c.Result == 0) return;
    EXPECT_EQ(manager->GetLastError()->GetErrorCode(), c.Code);
    EXPECT_EQ(manager->GetLastError()->GetErrorMsg(), c.Message);
}

}  // namespace
}  // namespace withholdcore
