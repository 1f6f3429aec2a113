// ulvclient run as a user runs it, on an installation in the private temporary folder: the report
// lines, the laid-out installation, a second run on the same installation, and the failures.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbgate/DBService.h"
#include "outside/dbupgrade/DBUpgrade.h"
#include "rtl/Text.h"
#include "buildpaths/BuildPaths.h"
#include "testing/ProgramRun.h"
#include "winapi/TempDir.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk, so the encrypted connection file can be
// searched and the key file compared byte for byte. A file that cannot be opened reads as empty
// text; the first-run test checks the existence of the connection file separately.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using TRun = testsupport::TProgramRun;

// GoogleTest builds a new fixture for each test, so each one starts with a temporary folder of its
// own. Install is only a path here: the fixture does not create it, which is what lets a first run
// report a new installation. Folder has to be declared first, because Guard and Install are
// initialised from it.
class ClientRunTest : public ::testing::Test {
protected:
    // Runs the program with the installation and the user data folder in Folder.
    TRun Run() {
        // The user data folder lies beside the installation, not in it, so a test that removes
        // Install leaves the user data in place.
        return testsupport::RunOnInstallation(buildpaths::BuildPath(ULV_CLIENT_PROGRAM), Install,
                                              Folder / "user", Folder);
    }

    // A statement on the installation's database.
    void Exec(std::string_view sql) {
        // The connection lives only for this call, so the test holds none of its own while the
        // program runs. A failed ASSERT ends Exec alone: the calling test carries on with the
        // failure recorded.
        auto db = dbgate::MakeDBService()->OpenSQLite("test", DatabaseFile().string());
        ASSERT_TRUE(db);
        auto command = db->NewCommand();
        ASSERT_TRUE(command->ExecuteSQL(sql)) << command->GetLastError();
    }
    // Reads the first field of the first record, so it suits queries that yield a single number. A
    // query that fails gives -1, which no COUNT(*) can return.
    int64_t Count(std::string_view sql) {
        auto db = dbgate::MakeDBService()->OpenSQLite("test", DatabaseFile().string());
        auto query = db->NewQuery();
        if (!query->OpenSQL(sql)) return -1;
        return query->GetRecord()->Field(0)->AsInteger();
    }
    fs::path DatabaseFile() const { return Install / "Data/UlvKHD.db"; }

    fs::path Folder = winapi::NewTempFolder("ulvclient");
    winapi::TRemoveGuard Guard{Folder};
    fs::path Install = Folder / "install";
};

// The report after the line of the installation.
std::vector<std::string> ReportLines(const fs::path& install) {
    // The level is asked of the upgrade code, so a new schema step needs no change here. Both
    // places in the line take the same number, because a run brings the database up to the
    // program's level.
    const std::string level = std::to_string(dbupgrade::CurrentSchemaLevel());
    // The order matters: the first five entries are the lines printed before the login, and the
    // login-window test compares just those. The tax amounts follow from rate and deduction:
    // 10000.00 x 10% - 210.00 = 790.00 and 30000.00 x 30% - 2000.00 = 7000.00.
    return {
        "启动类型 / Start type: 1",
        "数据库级别 / Database level: " + level + " (程序 / program " + level + ")",
        "子应用 / Sub-application: 03 代扣代缴 " + install.string() + "/AppModules/UlvKHD/",
        "登记企业 / Registered companies: 1",
        "  91110108MA0000000X 示例扣缴单位",
        "登录企业 / Logged in: 91110108MA0000000X 示例扣缴单位 (ID 0) 经公司管理服务 / through "
        "the company manager's SystemLogin",
        "所得项目 / Income items: 43",
        // The month is the current income month: the lines are compared from the item on.
        "0101 正常工资薪金 应纳税所得额 / taxable 10000.00: 税额 / tax 790.00, 税率 / rate 10%, "
        "速算扣除数 / quick deduction 210.00 (月度税率表 / monthly rate table)",
        "0400 劳务报酬所得 应纳税所得额 / taxable 30000.00: 税额 / tax 7000.00, 税率 / rate 30%, "
        "速算扣除数 / quick deduction 2000.00 "
        "(JSGSConfig.dat 劳务报酬所得公式 / formula set of labour remuneration)",
    };
}

// `state` is the bracketed word at the end of the installation line, the one part that differs
// between a new and a reused installation.
void ExpectReport(const TRun& run, const fs::path& install, std::string_view state) {
    ASSERT_EQ(run.Status, 0) << run.Errors;
    const std::vector<std::string> expected = ReportLines(install);
    // The extra one is the installation line: nine expected entries make ten lines. This must hold
    // before the loop, which reads run.Lines[i + 1] without a check of its own.
    ASSERT_EQ(run.Lines.size(), expected.size() + 1) << run.Errors;
    EXPECT_EQ(run.Lines[0],
              "安装目录 / Installation: " + install.string() + " " + std::string(state));
    for (size_t i = 0; i < expected.size(); ++i) {
        const std::string& line = run.Lines[i + 1];
        // A tax line has the month between this prefix and the item code, so only its end is
        // compared. The other lines must match in full.
        if (line.starts_with("计税 / Tax ")) {
            EXPECT_TRUE(line.ends_with(expected[i])) << line;
        } else {
            EXPECT_EQ(line, expected[i]);
        }
    }
}

TEST_F(ClientRunTest, AFirstRunLaysOutTheInstallationAndReports) {
    // What holds the agents' data or secrets is private even under a umask that opens the rest.
    const mode_t oldMask = umask(022);
    const TRun run = Run();
    // The mask belongs to the whole test process and is inherited by programs it starts, so it is
    // put back before any check can leave the test early. Under 022 an ordinary folder would come
    // out as 0755 and a file as 0644.
    umask(oldMask);
    ExpectReport(run, Install, "(新建 / new)");

    struct stat info {};
    ASSERT_EQ(stat(Install.c_str(), &info), 0);
    // The mask 0777 drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Folders need the execute bit to be entered, hence 0700 for them and 0600 for the files.
    const std::pair<const char*, unsigned> privateEntries[] = {
        {"Data", 0700u},
        {"Data/UlvKHD.db", 0600u},
        {"AppModules/UlvKHD/AppComs/DB", 0700u},
        {"AppModules/UlvKHD/AppComs/DB/UlvKHDDB.dbc", 0600u},
        {"AppModules/UlvKHD/Misc", 0700u},
    };
    for (const auto& [entry, mode] : privateEntries) {
        ASSERT_EQ(stat((Install / entry).c_str(), &info), 0) << entry;
        EXPECT_EQ(info.st_mode & 0777, mode) << entry;
    }
    for (const char* entry :
         {"Common/libsvclib.so", "AppModules/UlvKHD/libglobalsvc.so",
          "AppModules/UlvKHD/libadmincore.so", "libdbgate.so", "Common/Security.ini",
          "AppModules/UlvKHD/AppComs/DB/UlvKHDDB.dbc", "AppModules/UlvKHD/Configs/JSGSConfig.dat",
          "AppModules/UlvKHD/Configs/ColumnInfos", "AppModules/UlvKHD/Report/CantonCode4.dat"})
        EXPECT_TRUE(fs::exists(Install / entry)) << entry;
    const std::string config = ReadAll(Install / "ServiceConfig.app");
    EXPECT_NE(config.find("Profile=UlvKHD"), std::string::npos) << config;
    EXPECT_NE(config.find("Plugin1=AppModules/UlvKHD/libglobalsvc.so"), std::string::npos)
        << config;
    // Only the global service is tied to a plug-in number. This library and the next may stand
    // under any key, so the search begins at the equals sign.
    EXPECT_NE(config.find("=AppModules/UlvKHD/libadmincore.so"), std::string::npos) << config;
    EXPECT_NE(config.find("=AppModules/UlvKHD/libdeductcore.so"), std::string::npos) << config;
    EXPECT_TRUE(fs::exists(Install / "AppModules/UlvKHD/libdeductcore.so"));
    // The connection file is encrypted: the database path is not readable in it.
    EXPECT_EQ(ReadAll(Install / "AppModules/UlvKHD/AppComs/DB/UlvKHDDB.dbc").find("UlvKHD.db"),
              std::string::npos);
}

TEST_F(ClientRunTest, ASecondRunReusesTheInstallationWithItsDataAndKeys) {
    ASSERT_EQ(Run().Status, 0);
    // Counted before the second run, so that a rule set stored once more would show as a higher
    // number.
    const int64_t ruleSets = Count("SELECT COUNT(*) FROM PZB_NEW");
    Exec("CREATE TABLE KeptByTheUser (ID INTEGER)");
    Exec("INSERT INTO KeptByTheUser VALUES (1)");
    // The added line marks the file: if the second run wrote new keys, the line would be gone and
    // the comparison at the end would fail. The text is therefore read after the line is added.
    std::ofstream(Install / "Common/Security.ini", std::ios::app) << "DefaultCAPin=4711\n";
    const std::string keys = ReadAll(Install / "Common/Security.ini");

    ExpectReport(Run(), Install, "(已有 / reused)");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM KeptByTheUser"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PZB_NEW"), ruleSets);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PZB_NEW WHERE LXID = 'sdxxGz'"), 1);
    EXPECT_EQ(ReadAll(Install / "Common/Security.ini"), keys);
}

TEST_F(ClientRunTest, ADownloadedRuleSetIsLeftAsItIs) {
    // SQLite creates a missing database file but not its folder.
    fs::create_directories(DatabaseFile().parent_path());
    {
        // The block releases this connection before Exec opens its own and before the program
        // runs. The upgrades come first because they create the table that the insert needs.
        auto db = dbgate::MakeDBService()->OpenSQLite("test", DatabaseFile().string());
        ASSERT_TRUE(db);
        ASSERT_TRUE(dbupgrade::ApplyUpgrades(db.Get()));
    }
    Exec(
        "INSERT INTO PZB_NEW (KJYWRID, LXID, GZXX, GXSJ) "
        "VALUES (7, 'sdxxGz', '{\"sdxxLb\":[]}', '2024-01-01 00:00:00')");

    // The installation counts as new although its database already exists, so the database file
    // alone does not make it a reused one.
    ExpectReport(Run(), Install, "(新建 / new)");
    // The id 7 marks the row inserted above; a row with another id would mean that the run had
    // added a rule set of its own.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PZB_NEW WHERE KJYWRID <> 7"), 0);
}

// The clerk switched the login password on: the client wants its login window, which this
// program has none of. It says so and what to do after what needs no login, writes no error and
// ends with the status the README gives; a later run without the password reports in full.
TEST_F(ClientRunTest, AnInstallationAskingForItsLoginWindowSaysSoAndWhatToDo) {
    // This run is needed for its database: the insert below relies on the table being there.
    ASSERT_EQ(Run().Status, 0);
    Exec("INSERT INTO CZYXXB (XM, SFQY) VALUES ('张伟', 1)");
    const TRun run = Run();
    EXPECT_EQ(run.Status, 2) << run.Errors;
    EXPECT_EQ(run.Errors, "");
    const std::vector<std::string> expected = ReportLines(Install);
    // Seven lines: the installation, the five entries that need no login, and the refusal in place
    // of the login line. No income item or tax line follows.
    ASSERT_EQ(run.Lines.size(), 7u) << ::testing::PrintToString(run.Lines);
    EXPECT_EQ(run.Lines[0], "安装目录 / Installation: " + Install.string() + " (已有 / reused)");
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(run.Lines[i + 1], expected[i]);
    EXPECT_EQ(run.Lines[6],
              "登录企业 / Logged in: 无 / none: 本安装要求在登录窗口中登录（实名登录或登录密码），"
              "报告程序不能显示登录窗口；请用 scripts/run 启动客户端登录。 / The installation asks "
              "for its login window (real-name login or the login password), which the report "
              "program cannot show; start the client with scripts/run to log in.");

    // The row stays and only its flag changes, so the full report shows that the flag decides, not
    // the presence of a clerk.
    Exec("UPDATE CZYXXB SET SFQY = 0");
    ExpectReport(Run(), Install, "(已有 / reused)");
}

TEST_F(ClientRunTest, AnInstallationThatCannotBeLaidOutFailsTheRun) {
    struct Case {
        const char* What;
        std::function<void()> Arrange;
        const char* Error;
    };
    // Each case prepares a broken installation and names the text its error must contain. The
    // lambdas run later, inside the loop, after the previous case has been cleared away.
    const Case cases[] = {
        {"the folder is a file", [this] { std::ofstream(Install) << "not a folder"; },
         "Cannot create the installation folder"},
        {"a database of a newer program",
         [this] {
             fs::create_directories(DatabaseFile().parent_path());
             Exec("PRAGMA user_version = 999");
         },
         "Cannot bring the database up to date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Removes a plain file as well as a folder. The first case leaves a file at this path, and
        // the second could not create its folders over it.
        fs::remove_all(Install);
        c.Arrange();
        const TRun run = Run();
        // Status 1 is a failure, distinct from the 2 that stands for a missing login window. The
        // failure comes before any report line, even that of the installation.
        EXPECT_EQ(run.Status, 1);
        EXPECT_TRUE(run.Lines.empty());
        EXPECT_NE(run.Errors.find("ulvclient: "), std::string::npos) << run.Errors;
        EXPECT_NE(run.Errors.find(c.Error), std::string::npos) << run.Errors;
    }
}

}  // namespace
}  // namespace host
