/*
 * Runs both upgrade paths against a SQLite file in a temporary folder made anew for each test.
 * Some tests check the level, the error text and what is left after a failure. Others stop just
 * before a named script, insert rows in the old layout, finish the upgrade and read the rows back.
 * The rest check the columns, keys and defaults of the finished schema.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string_view>

#include "dbgate/DBService.h"
#include "dbupgrade/DBUpgrade.h"
#include "winapi/TempDir.h"

namespace dbupgrade {
namespace {

namespace fs = std::filesystem;

// SetUp opens a database at level 0, and the helpers work on that one connection, so each test
// decides itself how far to upgrade before it writes data.
class UpgradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = winapi::NewTempFolder("dbupg");
        DB = dbgate::MakeDBService()->OpenSQLite("Main", (Folder / "u.db").string());
        ASSERT_TRUE(DB);
    }
    void TearDown() override {
        // The connection is let go before the folder is removed, since an open file can block its
        // deletion on Windows. The error code overload keeps a failed cleanup from throwing.
        DB = nullptr;
        std::error_code ec;
        fs::remove_all(Folder, ec);
    }
    bool Exec(std::string_view sql, std::initializer_list<dbgate::DBParam> params = {}) {
        auto cmd = DB->NewCommand();
        int32_t i = 0;
        // Parameters are numbered from 0 in the order of the question marks.
        for (const auto& p : params) cmd->SetParam(i++, p);
        bool ok = cmd->ExecuteSQL(sql);
        // The command is gone when this returns, so its message is copied for the test's own
        // output.
        LastError = cmd->GetLastError();
        return ok;
    }
    std::string Scalar(std::string_view sql) {
        auto q = DB->NewQuery();
        EXPECT_TRUE(q->OpenSQL(sql)) << q->GetLastError();
        // The marker keeps a query without rows apart from one that returns an empty string.
        return q->Eof() ? "<no row>" : q->GetRecord()->Field(0)->AsString();
    }
    void Upgrade() {
        std::string error;
        ASSERT_TRUE(ApplyUpgrades(DB.Get(), &error)) << error;
    }
    // Applies the scripts that come before the named one.
    void UpgradeUntil(std::string_view script) {
        auto scripts = UpgradeScripts();
        // Name is compared by content, as the other side is a string_view. If the named script
        // sits at index 16, the loop ends with 16 and the first 16 scripts run, leaving the
        // database at level 16.
        size_t before = 0;
        while (before < scripts.size() && scripts[before].Name != script) ++before;
        // A misspelt or renamed script ends at scripts.size() and fails here, instead of quietly
        // applying everything.
        ASSERT_LT(before, scripts.size()) << script;
        std::string error;
        // The step path is used because it accepts a partial list, while ApplyUpgrades goes to the
        // last built-in level.
        ASSERT_TRUE(ApplyUpgradeSteps(DB.Get(), std::span(scripts.data(), before), &error))
            << error;
    }

    fs::path Folder;
    rtl::Ref<dbgate::IDBMechanism> DB;
    std::string LastError;
};

TEST_F(UpgradeTest, ScriptsAreNumberedWithoutGaps) {
    auto scripts = UpgradeScripts();
    ASSERT_FALSE(scripts.empty());
    for (size_t i = 0; i < scripts.size(); ++i) {
        // CurrentSchemaLevel takes the last script's level as the highest, and the step path
        // refuses a gap, so both depend on this numbering.
        EXPECT_EQ(scripts[i].Level, int32_t(i + 1)) << scripts[i].Name;
        EXPECT_FALSE(scripts[i].Sql.empty());
    }
    EXPECT_EQ(CurrentSchemaLevel(), scripts.back().Level);
}

TEST_F(UpgradeTest, UpgradesAnEmptyDatabaseOnceAndKeepsData) {
    EXPECT_EQ(SchemaLevelOf(DB.Get()), 0);
    Upgrade();
    EXPECT_EQ(SchemaLevelOf(DB.Get()), CurrentSchemaLevel());
    for (const char* table :
         {"KJYWRXXB", "KJYWRXXBMFB", "CSB", "USERPZB", "PZB_NEW", "PZB", "SHCAXXB"})
        EXPECT_TRUE(DB->TableExists(table)) << table;
    EXPECT_FALSE(DB->InTransaction());

    // The row would be lost if the second upgrade built the table again.
    ASSERT_TRUE(Exec("INSERT INTO CSB (CSLX, CSM, CSZ) VALUES ('A', 'B', 'kept')"));
    Upgrade();  // nothing left to do
    EXPECT_EQ(Scalar("SELECT CSZ FROM CSB"), "kept");
    EXPECT_EQ(SchemaLevelOf(DB.Get()), CurrentSchemaLevel());
}

TEST_F(UpgradeTest, ANewerDatabaseIsRefused) {
    // One level above the last script is the smallest value that must be refused.
    ASSERT_TRUE(Exec("PRAGMA user_version = " + std::to_string(CurrentSchemaLevel() + 1)));
    std::string error;
    EXPECT_FALSE(ApplyUpgrades(DB.Get(), &error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
    EXPECT_FALSE(ApplyUpgrades(nullptr, &error));
}

TEST_F(UpgradeTest, AFailingScriptChangesNothing) {
    // A view where a table is expected: the index on it fails half-way through the script.
    ASSERT_TRUE(Exec("CREATE VIEW KJYWRXXB AS SELECT 1 AS KJYWRID"));
    std::string error;
    EXPECT_FALSE(ApplyUpgrades(DB.Get(), &error));
    // The script's name in the message shows that the failure came from running it, not from
    // reading the level or opening the transaction.
    EXPECT_NE(error.find("0001_base.sql"), std::string::npos) << error;
    EXPECT_EQ(SchemaLevelOf(DB.Get()), 0);
    // The script's other tables must be missing too, and the level still 0, as everything ran in
    // one transaction.
    EXPECT_FALSE(DB->TableExists("CSB"));
    EXPECT_FALSE(DB->InTransaction());
}

// Step by step: each script commits with its level, so a failure keeps the good steps.
TEST_F(UpgradeTest, StepsKeepTheLevelOfTheLastGoodStep) {
    // The third step fails only at its second statement, so table C has already been created when
    // the error comes and has to be undone.
    const TUpgradeScript steps[] = {
        {1, "0001_a.sql", "CREATE TABLE A (X INTEGER); INSERT INTO A VALUES (1);"},
        {2, "0002_b.sql", "CREATE TABLE B (X INTEGER);"},
        {3, "0003_bad.sql", "CREATE TABLE C (X INTEGER); INSERT INTO NO_SUCH VALUES (1);"},
    };
    std::string error;
    EXPECT_FALSE(ApplyUpgradeSteps(DB.Get(), steps, &error));
    EXPECT_NE(error.find("0003_bad.sql"), std::string::npos) << error;
    // Steps 1 and 2 were committed with their levels; the rollback of step 3 reaches back only to
    // the start of its own transaction.
    EXPECT_EQ(SchemaLevelOf(DB.Get()), 2);
    EXPECT_EQ(Scalar("SELECT X FROM A"), "1");
    EXPECT_TRUE(DB->TableExists("B"));
    EXPECT_FALSE(DB->TableExists("C"));
    EXPECT_FALSE(DB->InTransaction());

    // Done steps are not run again.
    EXPECT_TRUE(ApplyUpgradeSteps(DB.Get(), std::span(steps, 2), &error)) << error;
    // The list now ends at level 2, where the database already is, so both steps are skipped. A
    // repeat of step 1 would fail on CREATE TABLE or add a second row.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM A"), "1");
}

TEST_F(UpgradeTest, StepsRefuseAGapANewerDatabaseAndNoDatabase) {
    const TUpgradeScript gap[] = {{1, "0001_a.sql", "CREATE TABLE A (X INTEGER);"},
                                  {3, "0003_c.sql", "CREATE TABLE C (X INTEGER);"}};
    std::string error;
    EXPECT_FALSE(ApplyUpgradeSteps(DB.Get(), gap, &error));
    // Step 1 is applied and committed first; then level 3 is met where 2 is expected, so the
    // database stays at 1.
    EXPECT_NE(error.find("does not follow level 1"), std::string::npos) << error;
    EXPECT_EQ(SchemaLevelOf(DB.Get()), 1);
    EXPECT_FALSE(DB->TableExists("C"));

    // Level 5 is above the list's last level 3, so the call is refused before the gap is looked
    // at.
    ASSERT_TRUE(Exec("PRAGMA user_version = 5"));
    EXPECT_FALSE(ApplyUpgradeSteps(DB.Get(), gap, &error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
    EXPECT_FALSE(ApplyUpgradeSteps(nullptr, gap, &error));
    EXPECT_EQ(error, "No database to upgrade.");
}

// A database from before the split rows went per wage row keeps its split rows, each with the
// period of its wage row (none for a row of previous-period figures), and takes a second row of
// the same person and item with another period afterwards.
TEST_F(UpgradeTest, SplitRowsSurviveTheRebuildAndTakeTheirWageRowsPeriod) {
    // An ASSERT inside a helper leaves only the helper; this wrapper stops the test as well when
    // the preparation fails.
    ASSERT_NO_FATAL_FAILURE(UpgradeUntil("0017_split_rows_per_wage_row.sql"));
    ASSERT_TRUE(
        Exec("INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ) VALUES "
             "(7, 'P1', '201903', '0101', '2019-03-01', '2019-03-15')"))
        << LastError;
    const char* insert =
        "INSERT INTO Ulv_YKYJ_GZXJFCB (KJYWRID, SDYF, NSRID, SDXM, SRE, SBSJBZ) VALUES "
        "(7, '201903', 'P1', ?, ?, ?)";
    // This row has a wage row of the same item, 0101, to take its period from; the 0104 row below
    // has none.
    ASSERT_TRUE(Exec(insert, {"0101", 18000, 0})) << LastError;
    ASSERT_TRUE(Exec(insert, {"0104", 500, 1})) << LastError;
    // Only the amount differs from the first row, so the old key refuses it: it has no period to
    // tell the two apart.
    EXPECT_FALSE(Exec(insert, {"0101", 12000, 0}));

    Upgrade();
    // In SQLite, joining with NULL gives NULL, and group_concat skips NULLs. The 0104 row
    // therefore appears at all only if its period columns hold empty strings, which the ending
    // "//" shows. The inner ORDER BY puts the rows in a fixed order for the comparison.
    EXPECT_EQ(Scalar("SELECT group_concat(SDXM || '/' || SRE || '/' || QSRQ || '/' || ZZRQ, ' ') "
                     "FROM (SELECT * FROM Ulv_YKYJ_GZXJFCB ORDER BY SDXM)"),
              "0101/18000/2019-03-01/2019-03-15 0104/500//");
    const char* withPeriod =
        "INSERT INTO Ulv_YKYJ_GZXJFCB (KJYWRID, SDYF, NSRID, SDXM, SRE, QSRQ, ZZRQ) VALUES "
        "(7, '201903', 'P1', '0101', 12000, ?, ?)";
    // Same person, month and item as the migrated 0101 row, but the second half of the month, so
    // the period must be part of the new key.
    ASSERT_TRUE(Exec(withPeriod, {"2019-03-16", "2019-03-31"})) << LastError;
    // The same period once more is a duplicate under the new key.
    EXPECT_FALSE(Exec(withPeriod, {"2019-03-16", "2019-03-31"}));
    // Two migrated rows and the one accepted insert.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Ulv_YKYJ_GZXJFCB"), "3");
    EXPECT_TRUE(DB->FieldExists("Ulv_YKYJ_GZXJFCBGB", "QSRQ"));
    EXPECT_TRUE(DB->FieldExists("Ulv_YKYJ_GZXJFCBGB", "ZZRQ"));
}

// A deduction table from before the records had their columns keeps its rows, each under the year
// of its month, and from then on holds one record per company, person and year.
TEST_F(UpgradeTest, DeductionRecordsSurviveTheRebuildUnderTheirYear) {
    ASSERT_NO_FATAL_FAILURE(UpgradeUntil("0018_deduction_records.sql"));
    // The old layout has a month but no year column, so the year must be worked out by the script.
    const char* old = "INSERT INTO Ulv_ZXFJKC_SYLRZB (KJYWRID, NSRID, SDYF) VALUES (?, ?, ?)";
    ASSERT_TRUE(Exec(old, {7, "P1", "202403"})) << LastError;
    ASSERT_TRUE(Exec(old, {7, "P2", "202312"})) << LastError;

    Upgrade();
    // The year is the first four digits of the month: 202403 gives 2024 and 202312 gives 2023.
    // SBZT was not in the old insert and comes out as 0.
    EXPECT_EQ(Scalar("SELECT group_concat(NSRID || '/' || ND || '/' || SDYF || '/' || SBZT, ' ') "
                     "FROM (SELECT * FROM Ulv_ZXFJKC_SYLRZB ORDER BY NSRID)"),
              "P1/2024/202403/0 P2/2023/202312/0");
    const char* record = "INSERT INTO Ulv_ZXFJKC_SYLRZB (KJYWRID, NSRID, ND) VALUES (?, ?, ?)";
    // P1 already has a 2024 record from the migrated row, so this insert clashes with it; the next
    // one, for 2025, does not.
    EXPECT_FALSE(Exec(record, {7, "P1", "2024"}));
    EXPECT_TRUE(Exec(record, {7, "P1", "2025"})) << LastError;
    for (const char* table : {"Ulv_ZXFJKC_ZNJYMXB", "Ulv_ZXFJKC_DKFSMXB", "Ulv_ZXFJKC_GTSYR"})
        EXPECT_TRUE(DB->TableExists(table)) << table;
}

// A child's relationship, a lease's street and certificate, a co-supporter's relationship and
// birth date come as columns of their tables; the rows stored before keep their values.
TEST_F(UpgradeTest, DeductionRowsKeepTheirValuesWhenTheirNewColumnsCome) {
    ASSERT_NO_FATAL_FAILURE(UpgradeUntil("0019_deduction_row_fields.sql"));
    ASSERT_TRUE(Exec("INSERT INTO Ulv_ZXFJKC_ZNJYMXB (KJYWRID, NSRID, ND, MXXH, ZNXM) VALUES "
                     "(7, 'P1', '2024', 1, '张小明')",
                     {}))
        << LastError;
    ASSERT_TRUE(Exec("INSERT INTO Ulv_ZXFJKC_ZFZJZCMXB (KJYWRID, NSRID, ND, MXXH, CZFMC) VALUES "
                     "(7, 'P1', '2024', 1, '王房东')",
                     {}))
        << LastError;
    ASSERT_TRUE(Exec("INSERT INTO Ulv_ZXFJKC_GTSYR (KJYWRID, NSRID, ND, MXXH, XM) VALUES "
                     "(7, 'P1', '2024', 1, '张二山')",
                     {}))
        << LastError;

    Upgrade();
    // The trailing slash proves that the new column is an empty string, since a NULL would make
    // the whole joined value NULL.
    EXPECT_EQ(Scalar("SELECT ZNXM || '/' || GX FROM Ulv_ZXFJKC_ZNJYMXB"), "张小明/");
    // One kept value and three new empty columns give three slashes in a row.
    EXPECT_EQ(Scalar("SELECT CZFMC || '/' || FWZLDZ_JD || '/' || FWZSLX || '/' || ZSHM FROM "
                     "Ulv_ZXFJKC_ZFZJZCMXB"),
              "王房东///");
    EXPECT_EQ(Scalar("SELECT XM || '/' || YNSRGX || '/' || CSRQ FROM Ulv_ZXFJKC_GTSYR"),
              "张二山//");
}

TEST_F(UpgradeTest, AgentTableHasAColumnForEveryRecordProperty) {
    Upgrade();
    const char* properties[] = {
        "KJYWRID", "KJYWRBM", "KJYWRMC", "DZBSZH", "SWDJZH", "ZGSWJG", "ZGSWJGMC", "DJXH", "SFTDHY",
        "LXDZ", "LXDH", "YZBM", "DZXX", "CWFZR", "FRDB", "HYDM", "HYMC", "JJLX", "JJLXMC", "GSGBZE",
        "BSRXM", "XSJGDM", "DWLSGX_DM", "ZGSWSKFJ_DM", "SSGLY_DM", "XJHZBZ", "SFSS", "XZQH",
        "NJBABZ", "GXBZ", "IsTemp", "SFZC", "LXR", "QQHM", "GSFWDQSJ", "DLFWDQSJ", "BZ", "DLMKDQSJ",
        "NJLQBABZ", "SFZDGS", "SBMS", "NeedDownLoad", "YXBZ", "DJXHGHBZ", "FBMSBBABZ", "BMBH",
        "BMMC", "FBMSBSFQY", "KJYWRBM_OLD", "SWGLM", "IsAdminInstitute", "SFTFDW", "ZGSWSKFJ_MC",
        "KZZTDJLX_MC", "KZZTDJLX_DM", "DJRQ", "YHM", "ZCLY", "JDXZDM", "GXSJ", "RegisteTime",
        "BTFDWList", "NSRZTMC",
        // columns the company store writes under names of its own
        "NSRSBH", "DZ", "DH", "HY", "DJZCLX", "DLB_LXR", "DLB_QQ", "DLB_DLFWDQSJ", "SFSSGS",
        "REGISTETIME", "DJXHGXBZ"};
    // SQLite ignores case in column names, so RegisteTime and REGISTETIME in the list are met by
    // one column.
    for (const char* p : properties) EXPECT_TRUE(DB->FieldExists("KJYWRXXB", p)) << p;
    // The unit table is checked for a smaller set of columns, which the company table has as well.
    for (const char* p : {"KJYWRID", "KJYWRBM", "SBMS", "YXBZ", "FBMSBSFQY", "BMBH", "BMMC", "BZ"})
        EXPECT_TRUE(DB->FieldExists("KJYWRXXBMFB", p)) << p;
}

TEST_F(UpgradeTest, KeysMakeUpsertsKeepOneRowPerKey) {
    Upgrade();
    struct Case {
        const char* Table;
        const char* Upsert;  // INSERT OR REPLACE with ? for the key parts and a value
        // First and Same agree in everything but the last value; Other changes the key. The lists
        // initialise members of a named array, so their elements live as long as that array.
        std::initializer_list<dbgate::DBParam> First, Same, Other;
        const char* Plain;  // a plain INSERT of the same key must fail
    };
    const Case cases[] = {
        {"PZB_NEW",
         "INSERT OR REPLACE INTO PZB_NEW (KJYWRID, LXID, GZXX) VALUES (?, ?, ?)",
         {1, "zzlxGz", "{}"},
         {1, "zzlxGz", "{\"v\":2}"},
         {2, "zzlxGz", "{}"},
         "INSERT INTO PZB_NEW (KJYWRID, LXID) VALUES (1, 'zzlxGz')"},
        {"CSB",
         "INSERT OR REPLACE INTO CSB (CSLX, CSM, CSZ) VALUES (?, ?, ?)",
         {"XT", "BB", "1"},
         {"XT", "BB", "2"},
         {"XT", "CC", "1"},
         "INSERT INTO CSB (CSLX, CSM) VALUES ('XT', 'BB')"},
        {"USERPZB",
         "INSERT OR REPLACE INTO USERPZB (KJYWRID, PZMC, PZLX, PZVALUE) VALUES (?, ?, '0', ?)",
         {1, "SFJZSBMM", "1"},
         {1, "SFJZSBMM", "0"},
         {2, "SFJZSBMM", "1"},
         "INSERT INTO USERPZB (KJYWRID, PZMC, PZLX) VALUES (1, 'SFJZSBMM', '0')"},
        {"SHCAXXB",
         "INSERT OR REPLACE INTO SHCAXXB (KJYWRID, CAXLH, CAPSD) VALUES (?, ?, ?)",
         {1, "A", "x"},
         {1, "A", "y"},
         {2, "A", "x"},
         "INSERT INTO SHCAXXB (KJYWRID) VALUES (1)"},
        {"KJYWRXXB",
         "INSERT OR REPLACE INTO KJYWRXXB (KJYWRBM, KJYWRID, KJYWRMC) VALUES (?, ?, ?)",
         {"9131", 1, "甲"},
         {"9131", 1, "乙"},
         {"9132", 2, "丙"},
         "INSERT INTO KJYWRXXB (KJYWRBM) VALUES ('9131')"},
        {"KJYWRXXBMFB",
         "INSERT OR REPLACE INTO KJYWRXXBMFB (KJYWRID, KJYWRBM, BMMC) VALUES (?, ?, ?)",
         {0, "9131", "a"},
         {0, "9131", "b"},
         {1, "9131", "c"},
         "INSERT INTO KJYWRXXBMFB (KJYWRID, KJYWRBM) VALUES (0, '9131')"},
    };
    for (const auto& c : cases) {
        // Adds the table's name to a failure, as the checks below are shared by all cases.
        SCOPED_TRACE(c.Table);
        std::string count = std::string("SELECT count(*) FROM ") + c.Table;
        ASSERT_TRUE(Exec(c.Upsert, c.First)) << LastError;
        ASSERT_TRUE(Exec(c.Upsert, c.Same)) << LastError;
        // Without a unique key, OR REPLACE would find no conflict and simply add a second row.
        EXPECT_EQ(Scalar(count), "1");
        ASSERT_TRUE(Exec(c.Upsert, c.Other)) << LastError;
        // A different key must add a row, which shows that the key is not too narrow.
        EXPECT_EQ(Scalar(count), "2");
        EXPECT_FALSE(Exec(c.Plain));
        // The word is part of SQLite's message for a broken unique key, so a failure for another
        // reason, such as a missing column, does not pass.
        EXPECT_NE(LastError.find("UNIQUE"), std::string::npos) << LastError;
    }
    // The count alone would also fit an ignored second insert; the stored value shows that the
    // later one won.
    EXPECT_EQ(Scalar("SELECT GZXX FROM PZB_NEW WHERE KJYWRID = 1"), "{\"v\":2}");
}

TEST_F(UpgradeTest, UnitRowsJoinTheirCompanyWithDefaults) {
    Upgrade();
    // Unit 5 shares its KJYWRBM with the company row, while unit 6 has no partner. The company
    // gets a different KJYWRID and SBMS, so the checks can tell whose value was read.
    ASSERT_TRUE(
        Exec("INSERT INTO KJYWRXXBMFB (KJYWRID, KJYWRBM, SBMS) VALUES (5, '9131', 1);"
             "INSERT INTO KJYWRXXBMFB (KJYWRID, KJYWRBM) VALUES (6, 'LONE');"
             "INSERT INTO KJYWRXXB (KJYWRID, KJYWRBM, SBMS, KJYWRMC) "
             "VALUES (9, '9131', 0, '公司')"));
    auto q = DB->NewQuery();
    ASSERT_TRUE(
        q->OpenSQL("SELECT * FROM KJYWRXXBMFB t1 LEFT JOIN KJYWRXXB t2 "
                   "ON t1.KJYWRBM = t2.KJYWRBM ORDER BY t1.KJYWRID"));
    ASSERT_EQ(q->GetRecordCount(), 2);
    auto rec = q->GetRecord();
    EXPECT_EQ(rec->FieldByName("KJYWRID")->AsInteger(), 5);  // the unit's, first in the row
    // Both tables have SBMS: the unit holds 1 and the company 0, so 1 means that the unit's column
    // is found first.
    EXPECT_EQ(rec->FieldByName("SBMS")->AsInteger(), 1);
    EXPECT_EQ(rec->FieldByName("KJYWRMC")->AsString(), "公司");
    // The insert into KJYWRXXB does not set this column, so the 1 is its default, as is the true
    // of NeedDownLoad.
    EXPECT_EQ(rec->FieldByName("NJBABZ")->AsInteger(), 1);
    EXPECT_TRUE(rec->FieldByName("NeedDownLoad")->AsBoolean());
    q->Next();
    // The record is not fetched again after Next, so it has to follow the query's current row.
    EXPECT_EQ(rec->FieldByName("KJYWRBM")->AsString(), "LONE");
    // LEFT JOIN keeps a unit without a company and fills the company's columns with NULL.
    EXPECT_TRUE(rec->FieldByName("KJYWRMC")->IsNull());
    // No company row is joined here, so the 1 can only be the unit table's own default.
    EXPECT_EQ(rec->FieldByName("YXBZ")->AsInteger(), 1);
}

}  // namespace
}  // namespace dbupgrade
