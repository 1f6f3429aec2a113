/*
 * Checks how a wage row becomes an insert, update or delete statement and what a whole save adds
 * around it. DoGetSQL picks the statement by the row's SAVETYPE tag; the tests reach it directly,
 * often through Write, or by way of SaveObject and SaveObjects, which include the follow-up of
 * DoAfterSaveObjects. WYID gets its tag at the insert, made with the installation's salt, and must
 * survive later updates, so several tests follow it from the salt to the row and the table. A
 * recording manager shows which flag updates a deletion causes. Other tests cover reloading, the
 * checks on persons and the list of earlier months.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ItemMgrTestEnv.h"
#include "framework/config/f_InstallSettings.h"
#include "framework/f_Accessors.h"
#include "svclib/IBaseFuncs.h"
#include "testing/FixtureInstall.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"

namespace withholdcore {
namespace {

using testenv::ExpectColumns;
using testenv::Fill;
using testenv::StoredRows;
using testenv::TItemMgrEnv;
using testenv::TStoredRow;

// The texts are compared character by character, so a change in column order or spacing in the
// manager needs the same change here. The 43 columns are the 36 that an update sets, the six of
// the key and WYID.
constexpr const char* InsertSQL =
    "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID,NSRID,WYID,QSRQ,ZZRQ,SDYF,SDXM,KJYF,SJLY,SRE,MSSD,"
    "JBYLAOBXF,JBYLBXF,SYBXF,ZFGJJ,BQZXKCHJ,ZNJYZC,DBYLZC,JXJYZC,SYLRZC,ZFDKLXZC,ZFZJZC,BQZXFJKCHJ,"
    "NJ,SYJKBX,SYYLBX,JCFY,QT,QTJE,BQQTKCHJ,KCJJCHJ,JMSE,YKJSE,GXBZ,BZ,ZNJYZCLJ,DBYLZCLJ,JXJYZCLJ,"
    "SYLRZCLJ,ZFDKLXZCLJ,ZFZJZCLJ,ZXFJKCHJLJ,ZYKCDJZE) "
    "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
// WYID is absent from the SET list, which is how a tag made at the insert stays as it was. The 42
// values are 36 columns to set followed by the six key columns, in this order.
constexpr const char* UpdateSQL =
    "UPDATE Ulv_YKYJ_GZXJB SET KJYF=?, SJLY=?, SRE=?, MSSD=?, JBYLAOBXF=?, JBYLBXF=?, SYBXF=?, "
    "ZFGJJ=?, BQZXKCHJ=?, ZNJYZC=?, DBYLZC=?, JXJYZC=?, SYLRZC=?, ZFDKLXZC=?, ZFZJZC=?, "
    "BQZXFJKCHJ=?, NJ=?, SYJKBX=?, SYYLBX=?, JCFY=?, QT=?, QTJE=?, BQQTKCHJ=?, KCJJCHJ=?, JMSE=?, "
    "YKJSE=?, GXBZ=?, BZ=?, ZNJYZCLJ=?, DBYLZCLJ=?, JXJYZCLJ=?, SYLRZCLJ=?, ZFDKLXZCLJ=?, "
    "ZFZJZCLJ=?, ZXFJKCHJLJ=?, ZYKCDJZE=? "
    "WHERE KJYWRID=? AND NSRID=? AND QSRQ=? AND ZZRQ=? AND SDYF=? AND SDXM=?";
constexpr const char* DeleteSQL =
    "DELETE FROM Ulv_YKYJ_GZXJB WHERE KJYWRID=? AND NSRID=? AND QSRQ=? AND ZZRQ=? AND SDYF=? "
    "AND SDXM=?";

// The wage manager that also records every GXBZ update it runs.
class TRecordingGZXJ : public TUlv_YKYJ_TaxItemManagerGZXJ {
public:
    // Records first and then runs the inherited update, so a test can check both the calls and
    // their effect on the table. An entry reads like "WHERE ... 7|P1|201903|", with a bar after
    // each value.
    int32_t UpdateGXBZByNSR(const TYKYJSQL& condition) override {
        std::string values;
        for (const auto& p : condition.Params) {
            // The agent number is bound as an integer and the other values as text, so the kind
            // decides which accessor is used.
            values +=
                p.GetKind() == dbgate::DBParam::Kind::Int64 ? std::to_string(p.Int()) : p.Text();
            values += "|";
        }
        Updates.push_back(condition.SQL + " " + values);
        return TUlv_YKYJ_TaxItemManagerGZXJ::UpdateGXBZByNSR(condition);
    }
    std::vector<std::string> Updates;
};

class MgrGZXJTest : public ::testing::Test {
protected:
    IUlv_YKYJ_TaxItemManagerGZXJ& Intf() { return *Manager; }
    std::string LastError() { return Manager->GetLastError()->GetErrorMsg(); }
    int32_t LastCode() { return Manager->GetLastError()->GetErrorCode(); }

    // rowid follows the order of insertion, so the indexes used by the tests match the order in
    // which they stored their rows.
    std::vector<TStoredRow> Stored() {
        return StoredRows(Env.Env.DB(), "SELECT * FROM Ulv_YKYJ_GZXJB ORDER BY rowid");
    }

    // A wage row of the person, filled with distinct amounts in every part.
    rtl::Ref<IUlv_YKYJ_TaxItem> FilledRow(const char* nsrid) {
        // A null row is handed back as it is. The method returns a value and cannot use a fatal
        // assertion itself, so the callers assert on the result.
        auto row = TItemMgrEnv::NewRow(*Manager, "0101", nsrid);
        if (!row) return row;
        // Some values are picked to expose mistakes. KJYF 201904 differs from the income month
        // 201903, so a swap of the two would show. ZFGJJ 1000.126 has a third decimal to test the
        // rounding. The apostrophe in BZ would break a statement that spliced in its text instead
        // of binding it.
        Fill(*row, {{"KJYF", "201904"},
                    {"SJLY", "2"},
                    {"SRE", "20000"},
                    {"MSSD", "100"},
                    {"BQZXKC.JBYLAOBXF", "800"},
                    {"BQZXKC.JBYLBXF", "200"},
                    {"BQZXKC.SYBXF", "50"},
                    {"BQZXKC.ZFGJJ", "1000.126"},
                    {"BQZXFJKC.ZNJYZC", "1000"},
                    {"BQZXFJKC.DBYLZC", "0"},
                    {"BQZXFJKC.JXJYZC", "400"},
                    {"BQZXFJKC.SYLRZC", "1000"},
                    {"BQZXFJKC.ZFDKLXZC", "1000"},
                    {"BQZXFJKC.ZFZJZC", "0"},
                    {"LJZXFJKC.ZNJYZC", "3000"},
                    {"LJZXFJKC.JXJYZC", "1200"},
                    {"LJZXFJKC.SYLRZC", "3000"},
                    {"LJZXFJKC.ZFDKLXZC", "3000"},
                    {"BQQTKC.NJ", "100"},
                    {"BQQTKC.SYJKBX", "200"},
                    {"BQQTKC.SYYLBX", "300"},
                    {"BQQTKC.QT", "10"},
                    {"BQQTKC.JCFY", "5000"},
                    {"JMSE", "5"},
                    {"YKJSE", "7.25"},
                    {"ZYKCDJZE", "3"},
                    {"BZ", "O'Brien 说明"}});
        // Totals are derived, not filled in, so this has to follow the amounts. For the social
        // part 800 + 200 + 50 + 1000.126 gives 2050.126, which is stored as 2050.13.
        row->Calc("");
        return row;
    }

    // Builds the row's statement for the save type and runs it.
    TYKYJSQL Write(IUlv_YKYJ_TaxItem& row, const char* saveType) {
        TYKYJSQL statement;
        row.SetTagValue("SAVETYPE", saveType);
        // A non-fatal check, because a fatal one needs a function that returns void. After a
        // failure the statement may be empty and is then not run.
        EXPECT_EQ(Manager->DoGetSQL(statement, &row), 0) << LastError();
        if (!statement.Empty()) Env.Run(statement);
        return statement;
    }

    // Bypasses the manager, so no tag is made and no flag is touched. The one day serves as start
    // and end, which lets a person have several rows in one month with different keys.
    void StoreWage(const char* nsrid, const char* sdyf, const char* qsrq, int gxbz) {
        Env.Env.Exec(std::string("INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, "
                                 "ZZRQ, GXBZ) VALUES (7, '") +
                     nsrid + "', '" + sdyf + "', '0101', '" + qsrq + "', '" + qsrq + "', " +
                     std::to_string(gxbz) + ")");
    }

    TItemMgrEnv Env;
    // After the environment: the manager reads the dictionary when it is made.
    rtl::Ref<TRecordingGZXJ> Manager = rtl::MakeRef<TRecordingGZXJ>();
};

TEST_F(MgrGZXJTest, NamesCodesAndCondition) {
    EXPECT_EQ(Intf().GetTableName(), "Ulv_YKYJ_GZXJB");
    EXPECT_EQ(Intf().GetBBGTableName(), "Ulv_YKYJ_GZXJBBG");
    EXPECT_EQ(Intf().GetSDXM(), "0101");
    EXPECT_EQ(Intf().GetSDXMName(), "正常工资薪金所得");
    EXPECT_EQ(Manager->GetColumnFileName(), "Ulv_YKYJ_GZXJMXB");
    // The fixture's manager is a recording subclass, so a plain one is made to ask for the class
    // name.
    EXPECT_EQ(rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>()->ClassName(),
              "TUlv_YKYJ_TaxItemManagerGZXJ");
    EXPECT_EQ(LastCode(), 0) << LastError();

    // The text begins with AND, so it can only be appended to a statement that already has a WHERE
    // condition. The code itself travels as a bound value.
    const TYKYJSQL condition = Manager->GetSDXMCondition();
    EXPECT_EQ(condition.SQL, " AND SDXM=?");
    ASSERT_EQ(condition.Params.size(), 1u);
    EXPECT_EQ(condition.Params[0].Text(), "0101");

    EXPECT_TRUE(Intf().SupportsSDXM("0101"));
    // Neighbouring codes and the empty one are refused: support means an exact match with 0101,
    // not the same leading digits.
    for (const char* other : {"0100", "0102", "0103", "0401", ""}) {
        EXPECT_FALSE(Intf().SupportsSDXM(other)) << other;
    }
}

// Each statement, as text and values, and what the table then holds.
TEST_F(MgrGZXJTest, StatementsPerSaveType) {
    auto row = FilledRow("P1");
    ASSERT_TRUE(row);

    TYKYJSQL statement = Write(*row, "INSERT");
    EXPECT_EQ(statement.SQL, InsertSQL);
    EXPECT_EQ(statement.Params.size(), 43u);
    auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    // Columns ending in LJ come from the cumulative part and must not be mixed up with those of
    // the month. The totals differ for that reason: 1000 + 400 + 1000 + 1000 gives 3400 for the
    // month, and 3000 + 1200 + 3000 + 3000 gives 10200 cumulatively.
    ExpectColumns(stored[0],
                  {{"KJYWRID", "7"},       {"NSRID", "P1"},        {"QSRQ", "2019-03-01"},
                   {"ZZRQ", "2019-03-31"}, {"SDYF", "201903"},     {"SDXM", "0101"},
                   {"KJYF", "201904"},     {"SJLY", "2"},          {"SRE", "20000"},
                   {"MSSD", "100"},        {"JBYLAOBXF", "800"},   {"JBYLBXF", "200"},
                   {"SYBXF", "50"},        {"ZFGJJ", "1000.13"},   {"BQZXKCHJ", "2050.13"},
                   {"ZNJYZC", "1000"},     {"DBYLZC", "0"},        {"JXJYZC", "400"},
                   {"SYLRZC", "1000"},     {"ZFDKLXZC", "1000"},   {"ZFZJZC", "0"},
                   {"BQZXFJKCHJ", "3400"}, {"NJ", "100"},          {"SYJKBX", "200"},
                   {"SYYLBX", "300"},      {"JCFY", "5000"},       {"QT", "10"},
                   {"QTJE", "10"},         {"JMSE", "5"},          {"YKJSE", "7.25"},
                   {"GXBZ", "1"},          {"BZ", "O'Brien 说明"}, {"ZNJYZCLJ", "3000"},
                   {"DBYLZCLJ", "0"},      {"JXJYZCLJ", "1200"},   {"SYLRZCLJ", "3000"},
                   {"ZFDKLXZCLJ", "3000"}, {"ZFZJZCLJ", "0"},      {"ZXFJKCHJLJ", "10200"},
                   {"ZYKCDJZE", "3"}});
    // The totals are the row's own.
    auto gz = rtl::Query<IUlv_YKYJ_TaxItemGZXJ>(row);
    // The row keeps more decimals in memory than the table does, so the row's total is rounded to
    // cents before it is compared.
    EXPECT_EQ(rtl::Currency::Parse(stored[0]["BQQTKCHJ"]), gz->GetBQQTKC()->GetBQQTKCHJ().Round(2));
    EXPECT_EQ(rtl::Currency::Parse(stored[0]["KCJJCHJ"]), row->GetKCJJCHJ().Round(2));

    // The tag: made at the insert, checked with the installation's salt, never with another.
    const std::string wyid = stored[0]["WYID"];
    // Building the insert also writes the new tag back into the row, so the caller's object and
    // the table agree without a reload.
    EXPECT_EQ(wyid, row->GetWYID());
    auto funcs = framework::GetBaseFuncs();
    EXPECT_TRUE(funcs->CheckRowTag(wyid, WYIDSalt()));
    EXPECT_EQ(WYIDSalt(), framework::DefaultInstallKey(framework::WYIDSaltName));
    // Changes the first character and keeps the length, so the check must fail because of the
    // salt's content and not its size.
    EXPECT_FALSE(funcs->CheckRowTag(wyid, "x" + WYIDSalt().substr(1)));

    // GXBZ goes down to 0 as the row says, so an update does not force the flag to 1. The new fund
    // amount also moves the social total, from 2050.13 to 800 + 200 + 50 + 900 = 1950.
    Fill(*row, {{"SRE", "15000"}, {"BZ", "改"}, {"GXBZ", "0"}, {"BQZXKC.ZFGJJ", "900"}});
    row->Calc("");
    // A different tag in memory must not reach the table. After the update the stored WYID is
    // still the one from the insert.
    row->SetWYID("changed in memory");
    statement = Write(*row, "UPDATE");
    EXPECT_EQ(statement.SQL, UpdateSQL);
    EXPECT_EQ(statement.Params.size(), 42u);
    stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    ExpectColumns(stored[0], {{"SRE", "15000"},
                              {"BZ", "改"},
                              {"GXBZ", "0"},
                              {"ZFGJJ", "900"},
                              {"BQZXKCHJ", "1950"},
                              {"WYID", wyid}});

    // A second insert of the same row is refused by the key.
    row->SetTagValue("SAVETYPE", "INSERT");
    // The insert is built here but run by hand below, because the failing result of Execute is
    // what the test wants to see. Building it succeeds, since DoGetSQL does not look for an
    // existing row; that is left to the whole save.
    ASSERT_EQ(Manager->DoGetSQL(statement, row.Get()), 0);
    auto command = Env.Env.DB().NewCommand();
    command->SetSQL(statement.SQL);
    statement.BindTo(*command);
    EXPECT_FALSE(command->Execute());

    statement = Write(*row, "DELETE");
    EXPECT_EQ(statement.SQL, DeleteSQL);
    // The six key columns alone decide what is deleted, so the amounts and the tag in memory have
    // no influence.
    EXPECT_EQ(statement.Params.size(), 6u);
    EXPECT_TRUE(Stored().empty());

    // These save types have no statement per row. DoGetSQL answers with success and an empty
    // statement, so a caller has to test Empty() before running it.
    for (const char* other : {"DELFFYF", "DELSDYF", ""}) {
        row->SetTagValue("SAVETYPE", other);
        // Old text is put in beforehand to show that DoGetSQL clears the statement instead of
        // leaving what was there.
        statement = TYKYJSQL("stale");
        EXPECT_EQ(Manager->DoGetSQL(statement, row.Get()), 0) << other;
        EXPECT_TRUE(statement.Empty()) << other;
    }
}

// The installation holds the salt among its settings, at the value the client ships with.
TEST(WYIDSaltTest, TheInstallationHoldsIt) {
    testsupport::TFixtureInstall install;
    install.AddClient({});
    // The empty fallback matters: with the default as fallback, the comparison would also pass if
    // the key were not in the settings at all.
    const std::string salt =
        framework::ReadInstallKeyFrom(install.Root(), framework::WYIDSaltName, "");
    EXPECT_EQ(salt, framework::DefaultInstallKey(framework::WYIDSaltName));
    EXPECT_EQ(salt.size(), 11u);
}

// A salt set in the installation's settings is the one the insert tags with.
TEST_F(MgrGZXJTest, TagsWithTheInstallationsSalt) {
    // Written after the manager was made, so the insert below proves that the salt is looked up
    // when it is needed and not kept from construction.
    framework::WriteInstallKey(framework::GetInstallDir(), framework::WYIDSaltName, "k0k1k2k3k4z");
    ASSERT_EQ(WYIDSalt(), "k0k1k2k3k4z");
    auto row = FilledRow("P1");
    ASSERT_TRUE(row);
    Write(*row, "INSERT");
    auto funcs = framework::GetBaseFuncs();
    EXPECT_TRUE(funcs->CheckRowTag(row->GetWYID(), "k0k1k2k3k4z"));
    // The tag must fail against the default salt. Without this check an insert that ignored the
    // setting could go unnoticed if the tag check were too lenient.
    EXPECT_FALSE(
        funcs->CheckRowTag(row->GetWYID(), framework::DefaultInstallKey(framework::WYIDSaltName)));
}

// A save reads the salt once for all its rows; the next save, and a statement made outside a
// save, read it again.
TEST_F(MgrGZXJTest, EverySaveTagsWithTheSaltItFinds) {
    auto funcs = framework::GetBaseFuncs();
    const char* salts[] = {"k0k1k2k3k4z", "z9y8x7w6v5u"};
    // Two saves go through the same manager with the salt changed between them. A salt remembered
    // beyond its own save would make the second round fail.
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(salts[s]);
        framework::WriteInstallKey(framework::GetInstallDir(), framework::WYIDSaltName, salts[s]);
        // Without this the second insert would meet the stored key and turn into an update, which
        // makes no new tag.
        Env.Env.Exec("DELETE FROM Ulv_YKYJ_GZXJB");
        auto rows = Manager->NewTaxItems();
        auto row = FilledRow("P1");
        ASSERT_TRUE(row);
        rows->AddTaxItem(row);
        ASSERT_EQ(Intf().SaveObjects(rows.Get(), "SAVETYPE=INSERT;", nullptr), 0) << LastError();
        EXPECT_TRUE(funcs->CheckRowTag(row->GetWYID(), salts[s]));
    }
    // The last save used the second salt, so going back to the first one reveals a value left over
    // from it. DoGetSQL is called directly here, with no save around it, and the statement is not
    // run because the tag is already in the row.
    framework::WriteInstallKey(framework::GetInstallDir(), framework::WYIDSaltName, salts[0]);
    auto row = FilledRow("P1");
    ASSERT_TRUE(row);
    row->SetTagValue("SAVETYPE", "INSERT");
    TYKYJSQL statement;
    ASSERT_EQ(Manager->DoGetSQL(statement, row.Get()), 0) << LastError();
    EXPECT_TRUE(funcs->CheckRowTag(row->GetWYID(), salts[0]));
}

TEST_F(MgrGZXJTest, RowsOfAnotherKindAreRefused) {
    // A general tax row has the SAVETYPE tag but not the wage interface, so DoGetSQL cannot read
    // the wage amounts from it.
    rtl::Ref<IUlv_YKYJ_TaxItem> plain = rtl::MakeRef<TUlv_YKYJ_TaxItem>();
    plain->SetTagValue("SAVETYPE", "INSERT");
    TYKYJSQL statement;
    // The cast gives both entries the same type, which the braced list needs for its element type
    // to be deduced. A null row is refused with the same message as a row of the wrong kind.
    for (IUlv_YKYJ_TaxItem* row : {plain.Get(), static_cast<IUlv_YKYJ_TaxItem*>(nullptr)}) {
        EXPECT_EQ(Manager->DoGetSQL(statement, row), -1);
        EXPECT_EQ(LastCode(), 1);
        EXPECT_EQ(LastError(), "传入的税收对象不支持工资薪金接口。");
        EXPECT_TRUE(statement.Empty());
    }
}

TEST_F(MgrGZXJTest, LoadedFieldsMakeTheSameRow) {
    auto row = FilledRow("P1");
    ASSERT_TRUE(row);
    Write(*row, "INSERT");

    // A fresh row with none of the amounts filled in, so whatever matches later must have come
    // from the table.
    auto loaded = TItemMgrEnv::NewRow(*Manager, "0101", "P1");
    ASSERT_TRUE(loaded);
    testenv::LoadFields(Env.Env.DB(), *Manager, *loaded, "SELECT * FROM Ulv_YKYJ_GZXJB");
    // Dotted names reach into the parts of the row. BQZXFJKCHJ is read from two parts because the
    // monthly and the cumulative total have separate columns, and a mix-up would give 3400 in
    // place of 10200 or the reverse.
    for (const char* prop : {"KJYF",
                             "SJLY",
                             "SRE",
                             "MSSD",
                             "JMSE",
                             "YKJSE",
                             "ZYKCDJZE",
                             "BZ",
                             "WYID",
                             "GXBZ",
                             "QSRQ",
                             "ZZRQ",
                             "BQZXKC.JBYLAOBXF",
                             "BQZXKC.ZFGJJ",
                             "BQZXKC.BQZXKCHJ",
                             "BQZXFJKC.ZNJYZC",
                             "BQZXFJKC.SYLRZC",
                             "BQZXFJKC.BQZXFJKCHJ",
                             "LJZXFJKC.ZNJYZC",
                             "LJZXFJKC.ZFDKLXZC",
                             "LJZXFJKC.BQZXFJKCHJ",
                             "BQQTKC.NJ",
                             "BQQTKC.SYJKBX",
                             "BQQTKC.SYYLBX",
                             "BQQTKC.QT",
                             "BQQTKC.JCFY",
                             "QTJE",
                             "KCJJCHJ"}) {
        // The row in memory is the reference, including WYID, which the insert has written into
        // it. The social total needs its own rounded value below because it contains the fund's
        // third decimal.
        std::string expected = row->GetPropTextByName(prop);
        // The stored amounts have two decimals.
        if (std::string(prop) == "BQZXKC.ZFGJJ") expected = "1000.13";
        if (std::string(prop) == "BQZXKC.BQZXKCHJ") expected = "2050.13";
        EXPECT_EQ(loaded->GetPropTextByName(prop), expected) << prop;
    }
}

// Deleting rows flags the person's remaining rows of the month, once per person-month.
TEST_F(MgrGZXJTest, DeletesFlagThePersonMonthOnce) {
    // Three rows of P1 in March, of which two will be deleted, leave one to be flagged. The rows
    // of February, P2 and P3 are there to show how far the flag update reaches. They all start at
    // GXBZ 0, so a 1 later on can only come from that update.
    StoreWage("P1", "201903", "2019-03-01", 0);
    StoreWage("P1", "201903", "2019-03-10", 0);
    StoreWage("P1", "201903", "2019-03-20", 0);
    StoreWage("P1", "201902", "2019-02-01", 0);
    StoreWage("P2", "201903", "2019-03-01", 0);
    StoreWage("P3", "201903", "2019-03-01", 0);

    auto rows = Intf().NewTaxItems();
    ASSERT_TRUE(rows);
    // The dates are set to the stored day because they belong to the key; with the default period
    // of a new row the delete would match nothing.
    auto add = [&](const char* nsrid, const char* sdyf, const char* qsrq, const char* saveType) {
        auto row = TItemMgrEnv::NewRow(*Manager, "0101", nsrid);
        row->SetSDYF(sdyf);
        row->SetPropTextByName("QSRQ", qsrq);
        row->SetPropTextByName("ZZRQ", qsrq);
        row->SetTagValue("SAVETYPE", saveType);
        rows->AddTaxItem(row);
    };
    add("P1", "201903", "2019-03-01", "DELETE");
    add("P1", "201903", "2019-03-10", "DELETE");
    add("P2", "201903", "2019-03-01", "UPDATE");
    // The person's only row of the month: the update still runs and changes nothing.
    add("P3", "201903", "2019-03-01", "DELETE");
    // DoAfterSaveObjects is called on its own in this test, so the deletes that a save would have
    // run before it are done by hand.
    for (int32_t i = 0; i < rows->GetCount(); ++i) {
        if (rows->GetTaxItem(i)->GetTagValue("SAVETYPE") == "DELETE") {
            Write(*rows->GetTaxItem(i), "DELETE");
        }
    }

    // Only a deletion has deleted rows to follow up.
    ASSERT_EQ(Manager->DoAfterSaveObjects(rows.Get(), "SAVETYPE=INSERT;", nullptr), 0)
        << LastError();
    // The rows themselves are tagged DELETE, yet nothing happens: the save type given for the
    // whole call decides first.
    EXPECT_TRUE(Manager->Updates.empty());
    ASSERT_EQ(Manager->DoAfterSaveObjects(rows.Get(), "SAVETYPE=DELETE;", nullptr), 0)
        << LastError();
    // Two deleted rows of P1 give one update, since they share person and month. P2 is skipped
    // because its row is tagged UPDATE, so within a deleting call the tag of the row counts as
    // well.
    EXPECT_EQ(Manager->Updates,
              (std::vector<std::string>{"WHERE KJYWRID=? AND NSRID=? AND SDYF=? 7|P1|201903|",
                                        "WHERE KJYWRID=? AND NSRID=? AND SDYF=? 7|P3|201903|"}));
    auto flags = StoredRows(Env.Env.DB(),
                            "SELECT NSRID, SDYF, QSRQ, GXBZ FROM Ulv_YKYJ_GZXJB ORDER BY rowid");
    // Six rows minus three deleted. The P1 row of March is flagged, while February stays at 0
    // because the month is part of the condition, and P2 stays at 0 because it had no deletion.
    ASSERT_EQ(flags.size(), 3u);
    ExpectColumns(flags[0], {{"NSRID", "P1"}, {"SDYF", "201903"}, {"GXBZ", "1"}});
    ExpectColumns(flags[1], {{"NSRID", "P1"}, {"SDYF", "201902"}, {"GXBZ", "0"}});
    ExpectColumns(flags[2], {{"NSRID", "P2"}, {"SDYF", "201903"}, {"GXBZ", "0"}});
}

// The same through the whole save: the deletes run, then the flags, in the save's transaction.
TEST_F(MgrGZXJTest, DeletingSaveFlagsTheRestOfThePersonMonth) {
    StoreWage("P1", "201903", "2019-03-01", 0);
    StoreWage("P1", "201903", "2019-03-10", 0);
    StoreWage("P1", "201903", "2019-03-20", 0);
    StoreWage("P2", "201903", "2019-03-01", 0);

    auto rows = Intf().NewTaxItems();
    // No SAVETYPE is set on these rows. The one in the parameters of SaveObjects must reach them,
    // both for the delete statements and for the follow-up.
    for (const char* qsrq : {"2019-03-01", "2019-03-10"}) {
        auto row = TItemMgrEnv::NewRow(*Manager, "0101", "P1");
        row->SetPropTextByName("QSRQ", qsrq);
        row->SetPropTextByName("ZZRQ", qsrq);
        rows->AddTaxItem(row);
    }
    ASSERT_EQ(Intf().SaveObjects(rows.Get(), "SAVETYPE=DELETE;", nullptr), 0) << LastError();
    // One entry for two deletions shows that the update runs once after the rows, not once per
    // row.
    EXPECT_EQ(Manager->Updates,
              std::vector<std::string>{"WHERE KJYWRID=? AND NSRID=? AND SDYF=? 7|P1|201903|"});
    auto flags =
        StoredRows(Env.Env.DB(), "SELECT NSRID, QSRQ, GXBZ FROM Ulv_YKYJ_GZXJB ORDER BY rowid");
    ASSERT_EQ(flags.size(), 2u);
    // The surviving row was stored with 0 and is not in the saved list, so the 1 comes from the
    // follow-up alone.
    ExpectColumns(flags[0], {{"NSRID", "P1"}, {"QSRQ", "2019-03-20"}, {"GXBZ", "1"}});
    ExpectColumns(flags[1], {{"NSRID", "P2"}, {"GXBZ", "0"}});
}

TEST_F(MgrGZXJTest, FailedFlagUpdateIsReported) {
    // An unknown column makes the database reject the statement. The caller gets -1 and a general
    // message, and the details go to the log.
    EXPECT_EQ(Manager->UpdateGXBZByNSR(TYKYJSQL("WHERE NOSUCHCOLUMN=?", {1})), -1);
    EXPECT_EQ(LastCode(), 1);
    EXPECT_EQ(LastError(), "数据执行出错。");
    // The log entry carries the name of the manager class itself, although the call went through
    // the recording subclass.
    EXPECT_TRUE(Env.Env.Logged("TUlv_YKYJ_TaxItemManagerGZXJ.UpdateGXBZByNSR报错："));
}

// Who may have a wage row in a month: P1 an employee, P2 not, P3 abnormal, P4 without a change
// row before 201905 and no employee from then on.
TEST_F(MgrGZXJTest, PersonChecks) {
    // An empty Month stands for the income month, as the message for P4 with 201903 shows. A null
    // Message leaves the text unchecked. Field is the property the refusal points to, empty when
    // the person does not exist in that month.
    struct TCase {
        const char* NSRID;
        const char* Month;
        int32_t Result;
        int32_t Code;
        const char* Field;
        const char* Message;
    };
    // Existence in the month is checked before the employee type. P4 fails with 2002050 in 201903,
    // but in 201906, when the change row applies, the same person fails with 2002027. P1 passes in
    // two months and fails in 201712, so a valid person is still bound to the months for which
    // there is data.
    const TCase cases[] = {
        {"P1", "", 0, 0, "", ""},
        {"P1", "201905", 0, 0, "", ""},
        {"P1", "201712", -1, 2002050, "", "纳税人[人员P1]在[201712]月份不存在。"},
        {"P2", "", -1, 2002027, "SFGY", "纳税人需为[雇员]。"},
        {"P3", "201903", -1, 2002023, "NSRZT", nullptr},
        {"P4", "", -1, 2002050, "", "纳税人[人员P4]在[201903]月份不存在。"},
        {"P4", "201906", -1, 2002027, "SFGY", "纳税人需为[雇员]。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.NSRID) + " " + c.Month);
        auto person = TItemMgrEnv::Person(c.NSRID);
        ASSERT_TRUE(person);
        // One manager serves all the cases, so the message of a refused person would otherwise
        // still be there when the next one passes.
        Manager->GetLastError()->Clear();
        std::string field;
        EXPECT_EQ(Manager->DoFilterNsr(person.Get(), field, c.Month), c.Result) << LastError();
        // A cleared error info keeps code 1 and no text.
        if (c.Result == 0) {
            EXPECT_EQ(LastError(), "");
        } else {
            EXPECT_EQ(LastCode(), c.Code) << LastError();
        }
        // Checked for accepted persons too: they must leave the field name empty.
        EXPECT_EQ(field, c.Field);
        if (c.Message) {
            EXPECT_EQ(LastError(), c.Message);
        }
    }
}

TEST_F(MgrGZXJTest, HistoryMonthsAreTheEarlierMonthsWithWageRows) {
    // Filled beforehand to show that an empty result clears the text, and that having no earlier
    // months is a success.
    std::string months = "stale";
    ASSERT_EQ(Intf().GetHistorySBYFList(months), 0) << LastError();
    EXPECT_EQ(months, "");

    // Two persons in the same month must give one line in the list.
    StoreWage("P1", "201812", "2018-12-01", 0);
    StoreWage("P2", "201812", "2018-12-01", 0);
    StoreWage("P1", "201901", "2019-01-01", 0);
    // The income month itself and the later one below are stored to be left out, since only months
    // before 201903 count as history.
    StoreWage("P1", "201903", "2019-03-01", 0);
    StoreWage("P1", "201904", "2019-04-01", 0);
    // A row of agent 8, written directly because StoreWage fixes the agent at 7. Its month 201811
    // is earlier than 201903 and would be listed if the query did not filter by agent.
    Env.Env.Exec(
        "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ) "
        "VALUES (8, 'P1', '201811', '0101', 'a', 'a')");
    ASSERT_EQ(Intf().GetHistorySBYFList(months), 0) << LastError();
    // Newest month first, separated by line breaks with none at the end.
    EXPECT_EQ(months, "2019年01月\r\n2018年12月");
}

// One row through the whole save: inserted with its tag, then updated without touching it.
TEST_F(MgrGZXJTest, SaveObjectRunsTheWholeSave) {
    auto row = FilledRow("P1");
    ASSERT_TRUE(row);
    // SaveObject takes a single row and the save type in its parameters, so the row needs no tag
    // and no list beforehand.
    ASSERT_EQ(Intf().SaveObject(row.Get(), "SAVETYPE=INSERT;"), 0) << LastError();
    auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    const std::string wyid = stored[0]["WYID"];
    EXPECT_TRUE(framework::GetBaseFuncs()->CheckRowTag(wyid, WYIDSalt()));

    // An insert of the stored key becomes an update.
    Fill(*row, {{"SRE", "12000"}});
    row->Calc("");
    ASSERT_EQ(Intf().SaveObject(row.Get(), "SAVETYPE=INSERT;"), 0) << LastError();
    stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    // The new amount together with the old tag shows that the second save ran as an update. A
    // delete followed by an insert would also leave one row, but with a new tag.
    ExpectColumns(stored[0], {{"SRE", "12000"}, {"WYID", wyid}});
}

}  // namespace
}  // namespace withholdcore
