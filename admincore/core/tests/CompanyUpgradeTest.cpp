// The database upgrade of the company manager: when it runs, what it records, that every step
// keeps the rows and that a failing step leaves the level and data of the last good one; the
// stored version and the statistics date.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "CompanyTestEnv.h"
#include "admincore/core/f_AdminUtils.h"
#include "admincore/core/f_DKDJCompanyManager.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_UserConfigIntf.h"
#include "outside/dbupgrade/DBUpgradeService.h"
#include "rtl/DateTime.h"

namespace admincore {
namespace {

namespace fs = std::filesystem;
using testenv::TCompanyDBEnv;

// Checks version comparison, the database upgrade, the stored version and the statistics date. The
// upgrade tests start from a level 1 database with known rows, register an upgrade service,
// usually place an encrypted upgrade file, and then run the manager's ExecuteDBUpgrade. Service,
// file and client version must be in place before that call, because together they decide whether
// steps run. Outcomes are read from the schema level, the surviving rows, the VERSION row in CSB
// and the log.
TEST(CompareVersionsTest, ComparesNumericParts) {
    struct TCase {
        const char* A;
        const char* B;
        int Sign;
    };
    // Parts are compared as numbers, so "10.2" is above "9.10" although its text sorts lower, and
    // "v3.2" is below "V3.10" because 2 is less than 10. A leading V of either case is ignored.
    // Missing parts count as 0, which makes "3.1" equal to "3.1.0", and text without digits also
    // counts as 0.
    const TCase cases[] = {
        {"10.2", "9.10", 1},
        {"V3.1.000", "V3.1.000", 0},
        {"V3.0.999", "V3.1.000", -1},
        {"V10.0.000", "V3.1.000", 1},
        {"3.1", "3.1.0", 0},
        {"3.1.1", "3.1", 1},
        {"v3.2", "V3.10", -1},
        {"", "0", 0},
        {"abc", "0.0", 0},
        // A run of digits longer than any integer does not wrap around.
        {"99999999999999999999999", "1", 1},
    };
    for (const TCase& c : cases) {
        const int got = CompareVersions(c.A, c.B);
        // Reduces the result to -1, 0 or 1, so the test relies only on its sign and not on its
        // size.
        EXPECT_EQ((got > 0) - (got < 0), c.Sign) << c.A << " vs " << c.B;
        // Swapping the arguments must flip the sign; equal versions stay at 0.
        EXPECT_EQ((CompareVersions(c.B, c.A) > 0) - (CompareVersions(c.B, c.A) < 0), -c.Sign);
    }
}

// A database at level 1 with a company, its unit row and a parameter row.
class CompanyUpgradeTest : public ::testing::Test {
protected:
    // Runs for the derived parameterised tests as well, so each of them starts at level 1 with
    // these three rows.
    CompanyUpgradeTest() : Env("companydb", 1) {
        SetClientVersion("V3.1.000");
        Env.Exec("INSERT INTO KJYWRXXB (KJYWRID, KJYWRBM, KJYWRMC) VALUES (0, '91110000A', '甲')");
        Env.Exec("INSERT INTO KJYWRXXBMFB (KJYWRID, KJYWRBM) VALUES (0, '91110000A')");
        // This row shares the CSB table with the version row the upgrade writes, so it shows
        // whether writing the version disturbs other parameters.
        Env.Exec("INSERT INTO CSB (CSLX, CSM, CSZ) VALUES ('SBQX', '57', '15')");
    }

    // Registers the upgrade service the manager will find under "Default".
    void UseService(rtl::Ref<dbupgrade::TDBUpgradeService> service) {
        // The name is part of the registration: the manager looks the service up by interface and
        // by this default name.
        Env.Factory().RegisterNamedService(dbupgrade::IDBUpgradeService::IID,
                                           framework::DefaultServiceName,
                                           rtl::Query<rtl::IInterface>(service));
    }
    // The encrypted upgrade file in the client's upgrade folder.
    void PlaceUpgradeFile() {
        auto globals = framework::GetGlobalVars();
        const fs::path folder = globals->GetDUDIAppInfo()->GetDUDIUpgradePath();
        fs::create_directories(folder);
        const std::string plain = (folder / "plain.xml").string();
        // The stream is a temporary that is closed at the end of this statement, so the content is
        // on disk before EncryptFile reads it.
        std::ofstream(plain) << "<Upgrade/>";
        // Encrypted with the configuration file key from the globals. A file the manager cannot
        // decrypt makes the upgrade fail, as a later test shows.
        ASSERT_TRUE(globals->GetBaseFuncs()->EncryptFile(
            plain, (folder / "DUDIUpgrade.dat").string(), globals->GetConfigFileKey(), 0));
        // The plain file must go, or the later search for leftover .xml files could take it for a
        // decrypted copy.
        fs::remove(plain);
    }
    void SetClientVersion(const char* version) {
        // The parameterised test calls this again after the constructor has run, and expects the
        // later version to be the one recorded.
        Env.Platform().AddSubApp("57", "代扣代缴管理", Env.Root()).Version = version;
    }
    int32_t Rows(const char* table) {
        return std::stoi(Env.Text(std::string("SELECT COUNT(*) FROM ") + table));
    }
    void ExpectRowsKept() {
        // Reads values as well as a row count, so a step that rebuilds a table but loses its
        // content is noticed.
        EXPECT_EQ(Env.Text("SELECT KJYWRMC FROM KJYWRXXB WHERE KJYWRBM = '91110000A'"), "甲");
        EXPECT_EQ(Rows("KJYWRXXBMFB"), 1);
        EXPECT_EQ(Env.Text("SELECT CSZ FROM CSB WHERE CSLX = 'SBQX'"), "15");
    }
    bool TableExists(const std::string& name) {
        return Env.Text("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = '" +
                        name + "'") == "1";
    }

    TCompanyDBEnv Env;
};

TEST_F(CompanyUpgradeTest, FromLevelOneToTheCurrentLevelKeepsEveryRowAndRecordsTheVersion) {
    UseService(rtl::MakeRef<dbupgrade::TDBUpgradeService>());
    PlaceUpgradeFile();
    auto manager = rtl::MakeRef<TDKDJCompanyManager>();
    ASSERT_TRUE(manager->ExecuteDBUpgrade()) << manager->GetErrorInfo()->GetErrorMsg();
    EXPECT_EQ(Env.Level(), dbupgrade::CurrentSchemaLevel());
    ExpectRowsKept();
    // The stored value keeps its V, while GetDUDIVersion below returns it without: "V3.1.000"
    // becomes "3.1.000".
    EXPECT_EQ(Env.Text("SELECT CSZ FROM CSB WHERE CSLX = 'VERSION'"), "V3.1.000");
    EXPECT_EQ(Env.Text("SELECT BZ FROM CSB WHERE CSLX = 'VERSION'"), "[代扣代缴管理]版本号");
    EXPECT_EQ(manager->GetDUDIVersion(), "3.1.000");
    // The decrypted copy is gone.
    for (const auto& entry : fs::recursive_directory_iterator(Env.Root()))
        EXPECT_NE(entry.path().extension(), ".xml") << entry.path();
}

TEST_F(CompanyUpgradeTest, AFailingStepLeavesTheLevelAndDataOfTheLastGoodStep) {
    // The real steps 2 and 3, then a step that creates a table and fails afterwards.
    std::vector<dbupgrade::TUpgradeScript> steps(dbupgrade::UpgradeScripts().begin(),
                                                 dbupgrade::UpgradeScripts().begin() + 3);
    // The first statement succeeds and the second fails on an unknown table. Only a step applied
    // as a whole or not at all leaves no HALFWAY table behind.
    steps.push_back({4, "0004_failing.sql",
                     "CREATE TABLE HALFWAY (A INTEGER); INSERT INTO NO_SUCH_TABLE VALUES (1);"});
    // The span owns nothing and points into steps, so the vector is completed first and lives
    // until the end of the test.
    UseService(rtl::MakeRef<dbupgrade::TDBUpgradeService>(
        std::span<const dbupgrade::TUpgradeScript>(steps)));
    PlaceUpgradeFile();
    auto manager = rtl::MakeRef<TDKDJCompanyManager>();
    EXPECT_FALSE(manager->ExecuteDBUpgrade());
    // Steps 2 and 3 are kept; only the failing step 4 is undone.
    EXPECT_EQ(Env.Level(), 3);
    ExpectRowsKept();
    EXPECT_FALSE(TableExists("HALFWAY"));
    EXPECT_TRUE(Env.Logged("DUDIUpgrade.dat升级失败"));
    // The version is recorded after a successful upgrade only, so a failed run leaves no VERSION
    // row.
    EXPECT_EQ(Env.Text("SELECT COUNT(*) FROM CSB WHERE CSLX = 'VERSION'"), "0");

    // The next run goes on from there.
    EXPECT_TRUE(dbupgrade::ApplyUpgradeSteps(&Env.DB(), dbupgrade::UpgradeScripts()));
    // Starting from level 3 with the real scripts, the database reaches the current level, so the
    // failed attempt left nothing that blocks a retry.
    EXPECT_EQ(Env.Level(), dbupgrade::CurrentSchemaLevel());
    ExpectRowsKept();
}

// One run: the client version, whether the upgrade file is present, and whether the steps are
// expected to run.
struct TRunCase {
    const char* Version;
    bool File;
    bool Runs;
};

class CompanyUpgradeRunTest : public CompanyUpgradeTest,
                              public ::testing::WithParamInterface<TRunCase> {};

TEST_P(CompanyUpgradeRunTest, RunsOnlyWithTheFileAndFromTheFirstUpgradingVersion) {
    const TRunCase& c = GetParam();
    SetClientVersion(c.Version);
    UseService(rtl::MakeRef<dbupgrade::TDBUpgradeService>());
    if (c.File) PlaceUpgradeFile();
    auto manager = rtl::MakeRef<TDKDJCompanyManager>();
    // Skipping the steps is not an error, so the call succeeds in all three cases.
    EXPECT_TRUE(manager->ExecuteDBUpgrade()) << manager->GetErrorInfo()->GetErrorMsg();
    EXPECT_EQ(Env.Level(), c.Runs ? dbupgrade::CurrentSchemaLevel() : 1);
    // Upgraded or not, the database holds one version row: the client's.
    EXPECT_EQ(Env.Text("SELECT COUNT(*) FROM CSB WHERE CSLX = 'VERSION'"), "1");
    EXPECT_EQ(Env.Text("SELECT CSZ FROM CSB WHERE CSLX = 'VERSION'"), c.Version);
}

// The first case has a sufficient version but no file, the second a file but a version that is too
// low, and the third has both. V10.0.000 runs because 10 is greater than 3.
INSTANTIATE_TEST_SUITE_P(Cases, CompanyUpgradeRunTest,
                         ::testing::Values(TRunCase{"V3.1.000", false, false},
                                           TRunCase{"V3.0.999", true, false},
                                           // An ordinal comparison puts "V10" before "V3".
                                           TRunCase{"V10.0.000", true, true}));

TEST_F(CompanyUpgradeTest, AnUndecryptableFileFailsWithoutTouchingTheDatabase) {
    UseService(rtl::MakeRef<dbupgrade::TDBUpgradeService>());
    const fs::path folder = framework::GetGlobalVars()->GetDUDIAppInfo()->GetDUDIUpgradePath();
    fs::create_directories(folder);
    // The file exists, so the run gets past the check for its presence and fails at decryption,
    // before any step is applied.
    std::ofstream(folder / "DUDIUpgrade.dat") << "not a cipher";
    auto manager = rtl::MakeRef<TDKDJCompanyManager>();
    EXPECT_FALSE(manager->ExecuteDBUpgrade());
    EXPECT_TRUE(Env.Logged("DUDIUpgrade.dat解密失败"));
    EXPECT_EQ(Env.Level(), 1);
}

class CompanyVersionTest : public ::testing::Test {
protected:
    TCompanyDBEnv Env;
};

TEST_F(CompanyVersionTest, StoredVersion) {
    struct TCase {
        std::vector<const char*> Rows;
        const char* Version;
        const char* Error;
    };
    // No row and two rows give the same result: version "0" and the same message. With exactly one
    // row the first character is dropped if the value contains a V of either case, so "3.1.000"
    // stays whole.
    const TCase cases[] = {
        {{}, "0", "CSZ 存在多个Version记录。"},
        {{"V3.1.000", "V3.2.000"}, "0", "CSZ 存在多个Version记录。"},
        {{"V3.1.000"}, "3.1.000", ""},
        {{"v3.1.000"}, "3.1.000", ""},
        {{"3.1.000"}, "3.1.000", ""},
        // A V further on still costs the first character.
        {{"3.1V"}, ".1V", ""},
    };
    auto manager = rtl::MakeRef<TDKDJCompanyManager>();
    for (const TCase& c : cases) {
        // Empties the whole table, so each case sees only its own rows.
        Env.Exec("DELETE FROM CSB");
        int i = 0;
        for (const char* row : c.Rows) {
            auto cmd = Env.DB().NewCommand();
            // Each row gets its own CSM, "0" and then "1", so two VERSION rows differ in more than
            // their value.
            cmd->SetParam(0, dbgate::DBParam(std::to_string(i++)));
            cmd->SetParam(1, dbgate::DBParam(row));
            ASSERT_TRUE(
                cmd->ExecuteSQL("INSERT INTO CSB (CSLX, CSM, CSZ) VALUES ('VERSION', ?, ?)"));
        }
        // One manager serves all the cases, so a message left by an earlier case must not be read
        // as the result of this one.
        manager->GetErrorInfo()->Clear();
        EXPECT_EQ(manager->GetDUDIVersion(), c.Version) << c.Rows.size();
        EXPECT_EQ(manager->GetErrorInfo()->GetErrorMsg(), c.Error) << c.Rows.size();
    }
}

TEST_F(CompanyVersionTest, StatisticsAreRefreshedAfterMoreThanThirtyDays) {
    struct TCase {
        std::string Last;
        bool Refreshed;
    };
    const std::string today = rtl::FormatDateTime("yyyy-mm-dd", rtl::Now());
    const auto daysAgo = [](int days) {
        // Counts back from the date without a time of day, so the distance is a whole number of
        // days.
        return rtl::FormatDateTime("yyyy-mm-dd", rtl::IncDay(rtl::Date(), -days));
    };
    // The limit is strict: 31 days ago is refreshed, exactly 30 is not. "0" and text that is no
    // date count as overdue.
    const TCase cases[] = {
        {"0", true}, {daysAgo(31), true}, {daysAgo(30), false}, {"no date", true}};
    auto settings = framework::GetGlobalVars()->GetUserConfig();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Last);
        settings->WriteValue("SysConfig", "LastFXTime", c.Last);
        auto manager = rtl::MakeRef<TDKDJCompanyManager>();
        // This test sets up neither service nor file, and the call still succeeds and handles the
        // date, so the refresh does not depend on an upgrade taking place.
        EXPECT_TRUE(manager->ExecuteDBUpgrade());
        // When no refresh is due, the stored date stays as it was, so the days keep counting from
        // the last refresh.
        EXPECT_EQ(settings->ReadValue("SysConfig", "LastFXTime", ""), c.Refreshed ? today : c.Last);
    }
}

}  // namespace
}  // namespace admincore
