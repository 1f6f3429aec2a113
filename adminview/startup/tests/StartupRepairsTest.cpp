// The start-up repairs on a small earlier database and configuration in a temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>

#include "adminview/startup/StartupRepairs.h"
#include "dbgate/DBService.h"
#include "dbupgrade/DBUpgrade.h"
#include "outside/zedur/ZedurServices.h"
#include "rtl/IniFile.h"
#include "winapi/TempDir.h"

namespace adminview {
namespace {

namespace fs = std::filesystem;

// Stands in for the program around the repairs. Settings, parameters and passwords live in maps
// that a test fills before a run and compares afterwards, while the database and the files under
// Root are real. Traces and Errors are kept apart because the tests check which of the two a
// message goes to.
class TRepairWorld : public IRepairWorld {
public:
    std::string Region = "3301";
    fs::path Root;  // installation root; the layout lies in AppModules/ZEDUR
    rtl::Ref<dbgate::IDBMechanism> DB;
    std::vector<TRepairAgent> Agents;
    int32_t AgentResult = 0;
    bool KeepPasswords = true;
    std::map<std::string, std::string> Config;  // "section/key" -> value
    std::map<std::string, std::string> Params;  // "id/name/type" -> value
    std::map<int32_t, std::string> Passwords;
    std::vector<std::string> Traces, Errors;

    std::string RegionCode() override { return Region; }
    std::string ReadUserConfigValue(std::string_view s, std::string_view k,
                                    std::string_view d) override {
        // Looks the key up with find, so that reading a missing value does not add an entry; some
        // tests compare the whole map.
        auto it = Config.find(Key(s, k));
        return it == Config.end() ? std::string(d) : it->second;
    }
    void WriteUserConfigValue(std::string_view s, std::string_view k, std::string_view v) override {
        Config[Key(s, k)] = v;
    }
    void DeleteUserConfigValue(std::string_view s, std::string_view k) override {
        Config.erase(Key(s, k));
    }
    // The folders end in a slash, so a file name can be appended directly.
    std::string SubAppPath() override { return (Root / "AppModules/ZEDUR").string() + "/"; }
    std::string DUDIPath() override { return (Root / "DUDI").string() + "/"; }
    std::string UserDataPath() override { return (Root / "User").string() + "/"; }
    // Lends the pointer while DB keeps the reference. A test that clears DB makes this null, which
    // is how a lost connection is played.
    dbgate::IDBMechanism* MainDB() override { return DB.Get(); }
    int32_t AgentList(std::vector<TRepairAgent>& agents) override {
        // The list is handed over even when AgentResult reports a failure, so a repair has to go
        // by the returned code and not by whether the list is empty.
        agents = Agents;
        return AgentResult;
    }
    bool SaveSBMM() override { return KeepPasswords; }
    // The stored form in this world: "enc:" before the text.
    bool DecodeStoredText(std::string_view stored, std::string& text) override {
        // Text without the prefix is reported as not decodable and leaves the output alone. Short
        // or empty text is fine here, since substr from position 0 does not throw.
        if (stored.substr(0, 4) != "enc:") return false;
        text = stored.substr(4);
        return true;
    }
    void SetConfigParam(int32_t id, std::string_view pzmc, std::string_view,
                        std::string_view pzlx, std::string_view value) override {
        Params[std::to_string(id) + "/" + std::string(pzmc) + "/" + std::string(pzlx)] = value;
    }
    void SetSBMMPWD(int32_t id, std::string_view password) override { Passwords[id] = password; }
    void Enter(std::string_view) override {}
    void Leave(std::string_view) override {}
    void Trace(std::string_view text) override { Traces.emplace_back(text); }
    void LogError(std::string_view text) override { Errors.emplace_back(text); }

    static std::string Key(std::string_view s, std::string_view k) {
        return std::string(s) + "/" + std::string(k);
    }
};

// The tables the repairs touch, each with the columns they use.
constexpr const char* Schema[] = {
    "CREATE TABLE KJYWRXXB (KJYWRID INTEGER, NSRSBH TEXT)",
    "CREATE TABLE KJYWRXXBMFB (KJYWRID INTEGER, YXBZ INTEGER)",
    "CREATE TABLE NSRJCXXZB (KJYWRID INTEGER, ZZLX TEXT, ZZHM TEXT, SFBMD INTEGER DEFAULT 0)",
    ("CREATE TABLE SBZB (KJYWRID INTEGER, SDYF TEXT, BBLB TEXT, WYSBH TEXT DEFAULT '',"
     " SBBZ INTEGER DEFAULT 0, SBFKBZ INTEGER DEFAULT 0)"),
};
// For these tables the id column is enough. SBCB among them serves the amend tests twice: once
// with an orphan row, once dropped to make a statement fail.
constexpr const char* PlainTables[] = {
    "NSRJCXXFB", "NSRJCXXBDB", "ZCGZXJMXB", "WJRYXJMXB", "WZSGRSYJJB", "QNYCXSR", "NTBCB",
    "JCHTBCB", "GPQQXQSRMXB", "GPQQXQSRFB", "TQTXBTB", "NJLQB", "FGZXJB", "SYJKBXMXB",
    "SYJKBXMXB_ZBX", "KJSDSJMSXB", "TSHYJMSXB", "KJSDSBGB", "TSHYGZXJB", "XSGZRSDB", "SBCB"};

// Gives each test a fresh folder, an SQLite file with the tables above, and the repairs bound to
// the recording world. Tests change W after R was built, and the repairs see the change on their
// next run.
class StartupRepairsTest : public ::testing::Test {
protected:
    void SetUp() override {
        W.Root = winapi::NewTempFolder("repairs");
        fs::create_directories(W.Root / "AppModules/ZEDUR");
        fs::create_directories(W.Root / "User");
        Service = dbgate::MakeDBService();
        W.DB = Service->OpenSQLite("Main", (W.Root / "main.db").string());
        ASSERT_TRUE(W.DB);
        for (const char* sql : Schema) Exec(sql);
        for (const char* table : PlainTables)
            Exec(std::string("CREATE TABLE ") + table + " (KJYWRID INTEGER)");
    }
    // The database and then its service are let go before the folder that holds the file is
    // removed. The error code overload keeps a failed removal from throwing.
    void TearDown() override {
        W.DB = nullptr;
        Service = nullptr;
        std::error_code ec;
        fs::remove_all(W.Root, ec);
    }
    // A failed assertion leaves only this helper, not the test that called it. The statement goes
    // to whatever W.DB holds at that moment, so it follows a test that swaps the database.
    void Exec(const std::string& sql) {
        auto cmd = W.DB->NewCommand();
        ASSERT_TRUE(cmd->ExecuteSQL(sql)) << cmd->GetLastError() << "\n" << sql;
    }
    std::string Scalar(const std::string& sql) {
        auto q = W.DB->NewQuery();
        EXPECT_TRUE(q->OpenSQL(sql)) << q->GetLastError();
        return q->Eof() ? "<none>" : q->GetRecord()->Field(0)->AsString();
    }
    // Binary mode keeps the line ends as given, which the tests with mixed "\r\n" and "\n" depend
    // on. Missing parent folders are created and an existing file is replaced.
    void WriteFile(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string ReadFile(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // A missing key reads as an empty string, so "" in the expectations means that the repair did
    // not write its flag, or that the value was deleted.
    std::string Flag(const std::string& key) {
        auto it = W.Config.find(key);
        return it == W.Config.end() ? "" : it->second;
    }

    TRepairWorld W;
    TStartupRepairs R{W};
    rtl::Ref<dbgate::IDBService> Service;
};

// --- AmendKJYWRID

TEST_F(StartupRepairsTest, AmendMovesAgentToZeroAndDropsItsOrphanRows) {
    // Row 7 is inactive and does not stand in the way of the repair: only the row with YXBZ 1
    // decides.
    Exec("INSERT INTO KJYWRXXBMFB VALUES (-1, 1), (7, 0)");
    Exec("INSERT INTO KJYWRXXB VALUES (-1, '91330000')");
    Exec("INSERT INTO NSRJCXXZB (KJYWRID) VALUES (-1), (3)");
    Exec("INSERT INTO SBCB VALUES (-1)");
    EXPECT_TRUE(R.Run("AmendKJYWRID"));
    EXPECT_EQ(Scalar("SELECT KJYWRID FROM KJYWRXXB"), "0");
    // The two tables of agents get the new id 0, while rows under -1 in the data tables are
    // deleted and not renumbered. The row of agent 3 stays.
    EXPECT_EQ(Scalar("SELECT group_concat(KJYWRID) FROM KJYWRXXBMFB"), "0,7");
    EXPECT_EQ(Scalar("SELECT group_concat(KJYWRID) FROM NSRJCXXZB"), "3");
    EXPECT_EQ(Scalar("SELECT count(*) FROM SBCB"), "0");
    ASSERT_FALSE(W.Traces.empty());
    EXPECT_EQ(W.Traces.back(), "AmendKJYWRID 修复成功。");
}

// The repair runs only when exactly one row is active and its id is -1. Each case breaks one part
// of that condition, and the ids must be the same afterwards.
TEST_F(StartupRepairsTest, AmendLeavesOtherDatabasesAlone) {
    struct TCase {
        const char* Rows;
        const char* Why;
    } cases[] = {
        {"(-1, 1), (-1, 1)", "two active rows"},
        {"(5, 1)", "an id other than -1"},
        {"(-1, 0)", "no active row"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        Exec("DELETE FROM KJYWRXXBMFB");
        Exec(std::string("INSERT INTO KJYWRXXBMFB VALUES ") + c.Rows);
        const std::string before = Scalar("SELECT group_concat(KJYWRID) FROM KJYWRXXBMFB");
        W.Traces.clear();
        R.AmendKJYWRID();
        EXPECT_EQ(Scalar("SELECT group_concat(KJYWRID) FROM KJYWRXXBMFB"), before);
        // One line is all there may be: a query that succeeds leaves no SQL line in the trace,
        // unlike the failing one in AmendWithoutTableLogsTheQuery.
        ASSERT_EQ(W.Traces.size(), 1u);
        EXPECT_EQ(W.Traces[0], "AmendKJYWRID 当前数据库不满足KJYWRID修复条件。");
    }
}

// Each inserted row would be changed or deleted by a successful run. All three must still carry -1
// once the statement on SBCB has failed, so the statements have to share one transaction.
TEST_F(StartupRepairsTest, AmendCommitsAllStatementsOrNone) {
    Exec("INSERT INTO KJYWRXXBMFB VALUES (-1, 1)");
    Exec("INSERT INTO KJYWRXXB VALUES (-1, 'x')");
    Exec("INSERT INTO NSRJCXXZB (KJYWRID) VALUES (-1)");
    Exec("DROP TABLE SBCB");  // the last statement fails
    R.AmendKJYWRID();
    EXPECT_EQ(Scalar("SELECT KJYWRID FROM KJYWRXXB"), "-1");
    EXPECT_EQ(Scalar("SELECT KJYWRID FROM KJYWRXXBMFB"), "-1");
    EXPECT_EQ(Scalar("SELECT count(*) FROM NSRJCXXZB"), "1");
    // The reason is the error line; the statements are trace lines only.
    ASSERT_EQ(W.Errors.size(), 1u);
    EXPECT_EQ(W.Errors[0].rfind("AmendKJYWRID 数据库组件执行SQL异常：", 0), 0u) << W.Errors[0];
    EXPECT_EQ(W.Errors[0].find("UPDATE"), std::string::npos);
    EXPECT_NE(std::find_if(W.Traces.begin(), W.Traces.end(),
                           [](const std::string& t) { return t.starts_with("SQL:UPDATE KJYWRXXB"); }),
              W.Traces.end());
}

// Without the table the repair cannot even check its condition. The failure gives one error line
// with the reason, and the query text goes to the trace.
TEST_F(StartupRepairsTest, AmendWithoutTableLogsTheQuery) {
    Exec("DROP TABLE KJYWRXXBMFB");
    R.AmendKJYWRID();
    ASSERT_EQ(W.Errors.size(), 1u);
    EXPECT_EQ(W.Errors[0].rfind("AmendKJYWRID 数据库组件执行SQL异常：", 0), 0u) << W.Errors[0];
    EXPECT_NE(std::find(W.Traces.begin(), W.Traces.end(),
                        "SQL:SELECT KJYWRID FROM KJYWRXXBMFB WHERE YXBZ = 1"),
              W.Traces.end());
}

// --- certificate types

TEST_F(StartupRepairsTest, CryptTypeOfJiangsuRewritesOnlyExactLines) {
    const fs::path file = W.Root / "User/UserConfig.ini";
    // The first hit has blanks around it, which are dropped while its "\r\n" stays. 00151 only
    // begins like the value and must not change, and the last line must not gain a line end.
    WriteFile(file, "[A]\r\n  cryptType=0015  \r\n[B]\ncryptType=00151\ncryptType=0015\nx=1");
    W.Region = "320100";
    R.ModifyCryptType_JS();
    EXPECT_EQ(ReadFile(file), "[A]\r\ncryptType=0020\r\n[B]\ncryptType=00151\ncryptType=0020\nx=1");
    EXPECT_EQ(Flag("ModifyCryptType/Modified"), "1");
    // Where it looked is progress, not an error.
    EXPECT_EQ(W.Traces.at(0), "sPath    " + file.string());
    EXPECT_TRUE(W.Errors.empty());
}

// Both repairs run in each case and share one flag, but each acts in its own region: 32 rewrites
// the file, 23 removes the cryptType of agents that have 0021 and leaves 0022. In region 2301 the
// file keeps its 0015, and in 3301 nothing happens and no flag is set.
TEST_F(StartupRepairsTest, CryptTypeRepairsKeepToTheirRegionAndFlag) {
    const fs::path file = W.Root / "User/UserConfig.ini";
    W.Agents = {{1, "D1", "N1"}, {2, "D2", "N2"}};
    struct TCase {
        const char* Region;
        bool HasFile;
        const char* Flag;
        const char* Expect;     // the file afterwards
        const char* ExpectFlag;
        const char* N1;         // cryptType of the agents afterwards
        const char* N2;
    } cases[] = {
        {"3201", true, "0", "cryptType=0020", "1", "0021", "0022"},
        {"3201", false, "0", "", "", "0021", "0022"},       // no file: runs again next time
        {"3201", true, "1", "cryptType=0015", "1", "0021", "0022"},
        {"2301", true, "0", "cryptType=0015", "1", "", "0022"},
        {"2301", false, "1", "", "1", "0021", "0022"},
        {"3301", true, "0", "cryptType=0015", "", "0021", "0022"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Region) + " flag " + c.Flag);
        W.Config = {{"N1/cryptType", "0021"}, {"N2/cryptType", "0022"}};
        // A case with flag "0" leaves the key out altogether, as on a first start; it does not
        // store a zero.
        if (std::string(c.Flag) == "1") W.Config["ModifyCryptType/Modified"] = "1";
        fs::remove(file);
        if (c.HasFile) WriteFile(file, "cryptType=0015");
        W.Region = c.Region;
        R.ModifyCryptType_JS();
        R.ModifyCryptType_HLJ();
        if (c.HasFile) EXPECT_EQ(ReadFile(file), c.Expect);
        EXPECT_EQ(Flag("ModifyCryptType/Modified"), c.ExpectFlag);
        EXPECT_EQ(Flag("N1/cryptType"), c.N1);
        EXPECT_EQ(Flag("N2/cryptType"), c.N2);
    }
}

// --- whitelist

TEST_F(StartupRepairsTest, WhitelistFolderFollowsTheRegion) {
    struct TCase {
        const char* Region;
        const char* Folder;
    } cases[] = {{"330201", "3302"}, {"330101", "33"}, {"440300", "4403"}, {"110000", "11"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Region);
        Exec("DELETE FROM NSRJCXXZB");
        Exec("INSERT INTO NSRJCXXZB (KJYWRID, ZZLX, ZZHM) VALUES (1, '10', 'A1'), (1, '10', 'B2'),"
             " (1, '20', 'A1')");
        // The list of the previous region has to go, or a wrong folder could still supply one. The
        // configuration is cleared below for a like reason: the flag of the last round would stop
        // the repair.
        fs::remove_all(W.Root / "AppModules/ZEDUR/AppComs");
        WriteFile(W.Root / "AppModules/ZEDUR/AppComs/Difference" / c.Folder / "BMDList.txt",
                  "A1\nB2 \nO'Brien\n");
        W.Config.clear();
        W.Region = c.Region;
        R.SetNsrItemsBaiMingDan();
        // The whole line counts: "B2 " is not "B2"; a quote is only data.
        EXPECT_EQ(Scalar("SELECT group_concat(ZZLX || ZZHM || SFBMD) FROM NSRJCXXZB"),
                  "10A11,10B20,20A10");
        EXPECT_EQ(Flag("RepairBMD/Repaired"), "1");
    }
}

TEST_F(StartupRepairsTest, WhitelistWithoutFileOrAfterFlagDoesNothing) {
    Exec("INSERT INTO NSRJCXXZB (KJYWRID, ZZLX, ZZHM) VALUES (1, '10', 'A1')");
    W.Region = "3301";
    R.SetNsrItemsBaiMingDan();
    EXPECT_EQ(Flag("RepairBMD/Repaired"), "1");  // a missing list is normal
    WriteFile(W.Root / "AppModules/ZEDUR/AppComs/Difference/33/BMDList.txt", "A1\n");
    // The list is now in the right folder, but the first run has set the flag, so the row stays
    // unmarked.
    R.SetNsrItemsBaiMingDan();
    EXPECT_EQ(Scalar("SELECT SFBMD FROM NSRJCXXZB"), "0");
}

// --- unique identification numbers

class RepairDeclareInfosTest : public StartupRepairsTest {
protected:
    void SetUp() override {
        StartupRepairsTest::SetUp();
        W.Region = "310100";
        W.Agents = {{1, "D1", "N1"}, {2, "D2", "N2"}, {3, "D3", "N3"}};
        Exec("INSERT INTO SBZB (KJYWRID, SDYF, BBLB) VALUES (1, '201706', 'SB0603'),"
             " (2, '201706', 'SB0603'), (2, '201707', 'SB0603'), (3, '201706', 'SB0611')");
        // Pairs an agent's second field with its number. The first line ends in "\r\n", so a
        // carriage return left in place would show up in W1.
        WriteFile(W.Root / "AppModules/ZEDUR/AppComs/Difference/31/WYSBH.txt",
                  "D1=W1\r\nD2=W2\nD3=W3\n");
    }
    // Joins the table into one string. 1201706:W123 is agent 1, month 201706, number W1, SBBZ 2
    // and SBFKBZ 3; an untouched row ends in ":00", an empty number and two zeros.
    std::string Rows() {
        return Scalar("SELECT group_concat(KJYWRID || SDYF || ':' || WYSBH || SBBZ || SBFKBZ, ' ')"
                      " FROM SBZB");
    }
};

TEST_F(RepairDeclareInfosTest, SetsTheNumberOfEachListedCompany) {
    R.RepairDeclareInfos();
    EXPECT_EQ(Rows(), "1201706:W123 2201706:W223 2201707:00 3201706:00");
    EXPECT_EQ(Flag("RepairDeclareInfos/Repaired2"), "1");
    // Agent 3 has no SB0603 row of 201706: it keeps its data and the flag is still written.
    // Neither that nor the repairs done are errors.
    EXPECT_EQ(W.Traces, (std::vector<std::string>{
                            "上海申报数据修复：KJYWRID: 1;SDYF: 201706; BBLB: SB0603; 修复WYSBH：W1",
                            "上海申报数据修复：KJYWRID: 2;SDYF: 201706; BBLB: SB0603; 修复WYSBH：W2",
                            "sbzb中wysbh数为：0不满足修复条件。KJYWRID为：3"}));
    EXPECT_TRUE(W.Errors.empty());
}

TEST_F(RepairDeclareInfosTest, FailingUpdateLeavesTableAndFlag) {
    // The trigger refuses updates for agent 2 only. Row 1 must read ":00" as well, so the repair
    // keeps either the updates of all agents or none. The flag stays unset and the next run can
    // try again.
    Exec("CREATE TRIGGER NoTwo BEFORE UPDATE ON SBZB WHEN NEW.KJYWRID = 2"
         " BEGIN SELECT RAISE(ABORT, 'locked'); END");
    R.RepairDeclareInfos();
    EXPECT_EQ(Rows(), "1201706:00 2201706:00 2201707:00 3201706:00");
    EXPECT_EQ(Flag("RepairDeclareInfos/Repaired2"), "");
    EXPECT_EQ(W.Errors.back(), "更新申报总表失败");
}

TEST_F(RepairDeclareInfosTest, StopsWithoutFlag) {
    struct TCase {
        const char* Why;
        std::function<void(TRepairWorld&)> Setup;
        const char* Error;  // else a trace line: a missing data file is normal
        const char* Trace;
    } cases[] = {
        {"agents fail", [](TRepairWorld& w) { w.AgentResult = -1; }, "加载企业信息失败", nullptr},
        {"no file", [](TRepairWorld& w) { fs::remove_all(w.Root / "AppModules/ZEDUR/AppComs"); },
         nullptr, "唯一识别号文件不存在"},
    };
    // The world is not reset between the cases, so AgentResult is still -1 in the second. Even so
    // the missing file is the only thing reported, which means the file is checked before a
    // failing agent list is.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        c.Setup(W);
        W.Errors.clear();
        W.Traces.clear();
        R.RepairDeclareInfos();
        EXPECT_EQ(Flag("RepairDeclareInfos/Repaired2"), "");
        // A null entry in the table means that no line is expected. It has to be tested first,
        // because a std::string must not be built from a null pointer.
        EXPECT_EQ(W.Errors, c.Error ? std::vector<std::string>{c.Error} : std::vector<std::string>{});
        EXPECT_EQ(W.Traces, c.Trace ? std::vector<std::string>{c.Trace} : std::vector<std::string>{});
        EXPECT_EQ(Rows(), "1201706:00 2201706:00 2201707:00 3201706:00");
    }
}

TEST_F(RepairDeclareInfosTest, UnreadableTableLeavesTheFlag) {
    // A declaration table without the report kind column cannot be searched.
    Exec("DROP TABLE SBZB");
    // BBLX takes the place of BBLB, so the search itself fails. That is an error, unlike a search
    // that finds no row, and the flag stays unset.
    Exec("CREATE TABLE SBZB (KJYWRID INTEGER, SDYF TEXT, BBLX TEXT, WYSBH TEXT DEFAULT '')");
    R.RepairDeclareInfos();
    EXPECT_EQ(Flag("RepairDeclareInfos/Repaired2"), "");
    EXPECT_EQ(W.Errors, std::vector<std::string>{"查询申报总表唯一识别号失败"});
}

// The repair over the layout's own database as its module lays it down.
TEST_F(StartupRepairsTest, DeclareInfosRepairTheLayoutsOwnDatabase) {
    // Replaces the small database of the fixture. Exec, Scalar and the repair all go through W.DB
    // and so work on the new one from here on.
    W.DB = Service->OpenSQLite("Layout", (W.Root / "layout.db").string());
    ASSERT_TRUE(W.DB);
    std::string error;
    // The tables come from the layout's own upgrade scripts, so the repair is run against its real
    // columns and not the short schema above.
    ASSERT_TRUE(dbupgrade::ApplyUpgradeSteps(W.DB.Get(), zedur::ZedurScripts(), &error)) << error;
    Exec("INSERT INTO KJYWRXX (KJYWRID, KJYWRBM) VALUES (4, '310000000000004')");
    Exec("INSERT INTO SBZB (KJYWRID, SDYF, BBLB) VALUES (4, '201706', 'SB0603')");
    WriteFile(W.Root / "AppModules/ZEDUR/AppComs/Difference/31/WYSBH.txt", "D4=W4\n");
    W.Region = "310100";
    W.Agents = {{4, "D4", "N4"}};
    R.RepairDeclareInfos();
    // W423 is number W4 followed by SBBZ 2 and SBFKBZ 3.
    EXPECT_EQ(Scalar("SELECT WYSBH || SBBZ || SBFKBZ FROM SBZB WHERE KJYWRID = 4"), "W423");
    EXPECT_EQ(Flag("RepairDeclareInfos/Repaired2"), "1");
    EXPECT_EQ(W.Traces.back(), "上海申报数据修复：KJYWRID: 4;SDYF: 201706; BBLB: SB0603; 修复WYSBH：W4");
    EXPECT_TRUE(W.Errors.empty());
}

// Rows and number file are ready for a repair in both runs: the region stops the first, the flag
// the second. One check at the end is enough, since a change by either would still be there.
TEST_F(RepairDeclareInfosTest, OtherRegionsAndFlaggedRunsDoNothing) {
    W.Region = "3201";
    R.RepairDeclareInfos();
    W.Region = "3101";
    W.Config["RepairDeclareInfos/Repaired2"] = "1";
    R.RepairDeclareInfos();
    EXPECT_EQ(Rows(), "1201706:00 2201706:00 2201707:00 3201706:00");
}

// --- update tool, passwords, backup settings, grid layouts

TEST_F(StartupRepairsTest, DeletesTheOldUpdateToolAtTheRoot) {
    WriteFile(W.Root / "Pivlan.exe", "x");
    R.DeleteSXUpdateTools();
    EXPECT_FALSE(fs::exists(W.Root / "Pivlan.exe"));
    EXPECT_EQ(W.Traces, std::vector<std::string>{"删除升级2.1文件成功：" +
                                                 (W.Root / "Pivlan.exe").string()});
    EXPECT_TRUE(W.Errors.empty());
    // With the file gone, a further run has nothing to delete and leaves no trace line. This
    // repair writes no flag that the test looks at; the file itself decides.
    W.Traces.clear();
    R.DeleteSXUpdateTools();
    EXPECT_TRUE(W.Traces.empty());
}

// Agent 1 has both values in stored form, and they are decoded to 1 and "secret". Agent 2 has text
// that cannot be decoded: the switch becomes 0, but the password is taken over as it stands. Agent
// 3 has no entries and gets 0 and an empty password.
TEST_F(StartupRepairsTest, TransferMovesPasswordsIntoTheDatabase) {
    W.Agents = {{1, "D1", "N1"}, {2, "D2", "N2"}, {3, "D3", "N3"}};
    W.Config = {{"CA1/SAVEPWD", "enc:1"}, {"CA1/CAPWD", "enc:secret"},
                {"CA2/SAVEPWD", "garbled"}, {"CA2/CAPWD", "plain"}};
    R.TransferSBMMtoDB();
    const std::map<std::string, std::string> params{
        {"1/SFJZSBMM/0", "1"}, {"2/SFJZSBMM/0", "0"}, {"3/SFJZSBMM/0", "0"}};
    EXPECT_EQ(W.Params, params);
    const std::map<int32_t, std::string> passwords{{1, "secret"}, {2, "plain"}, {3, ""}};
    EXPECT_EQ(W.Passwords, passwords);
    // No clear value stays behind in the configuration.
    const std::map<std::string, std::string> config{{"TransferSBMMs/TransferSBMM", "1"}};
    EXPECT_EQ(W.Config, config);
}

// With nothing to move the flag is still written, so the transfer will not run again. The old
// entry is deleted only for passwords that were moved, which is why CA1/CAPWD is still there in
// both cases.
TEST_F(StartupRepairsTest, TransferSetsItsFlagWhateverItMoved) {
    struct TCase {
        const char* Why;
        bool Keep;
        std::vector<TRepairAgent> Agents;
    } cases[] = {{"passwords not kept", false, {{1, "D1", "N1"}}}, {"no agents", true, {}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        W.Config = {{"CA1/CAPWD", "plain"}};
        W.KeepPasswords = c.Keep;
        W.Agents = c.Agents;
        R.TransferSBMMtoDB();
        EXPECT_TRUE(W.Passwords.empty());
        EXPECT_EQ(Flag("TransferSBMMs/TransferSBMM"), "1");
        EXPECT_EQ(Flag("CA1/CAPWD"), "plain");
    }
}

// Region 3301 turns the hint on, 6501 deletes the file, and both set the flag even when there is
// no file. 3302 is an exception within 33: like 1100 it keeps the 0 and gets no flag.
TEST_F(StartupRepairsTest, BackupSettingsByRegion) {
    const fs::path file = W.Root / "DUDI/AppComs/Main/AutoBackupConfig.ini";
    struct TCase {
        const char* Region;
        bool HasFile;
        const char* Hint;  // HintWhenBak afterwards; "-" when the file is gone
        const char* Flag;
    } cases[] = {
        {"330100", true, "1", "1"}, {"330100", false, "-", "1"}, {"330201", true, "0", ""},
        {"650100", true, "-", "1"}, {"650100", false, "-", "1"}, {"110000", true, "0", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Region);
        W.Config.clear();
        fs::remove(file);
        if (c.HasFile) WriteFile(file, "[autoBakup]\nHintWhenBak=0\n");
        W.Region = c.Region;
        R.ModifyDBBackupConfig();
        if (std::string(c.Hint) == "-")
            EXPECT_FALSE(fs::exists(file));
        else
            EXPECT_EQ(rtl::TIniFile(file).ReadString("autoBakup", "HintWhenBak", ""), c.Hint);
        EXPECT_EQ(Flag("ModifyDBBackupConfig/Modified"), c.Flag);
    }
    // Once flagged, a changed file stays as the user left it.
    W.Region = "330100";
    W.Config = {{"ModifyDBBackupConfig/Modified", "1"}};
    WriteFile(file, "[autoBakup]\nHintWhenBak=0\n");
    R.ModifyDBBackupConfig();
    EXPECT_EQ(rtl::TIniFile(file).ReadString("autoBakup", "HintWhenBak", ""), "0");
}

TEST_F(StartupRepairsTest, ClearsStaleGridLayouts) {
    const fs::path file = W.Root / "User/UserConfig.ini";
    WriteFile(file,
              "[DUDI1]\nNSRJCXXB_ZGJ=a\nNSRJCXXB_WJR=b\nKeep=1\n[DUDI9]\nNSRJCXXB_ZGJ=c\n"
              "[DRXXGZ]\nNSRJCXXZBEXCEL=x\nOther=y\n[NSRJCXXZB]\nW=1\n");
    // Agent 1 stands for section DUDI1. DUDI9 belongs to no listed agent, so its entry has to
    // survive.
    W.Agents = {{1, "D1", "N1"}};
    R.ClearNsrjcxxInUserConfig();
    // Opened only after the repair has run, so the checks see what was written to the file.
    rtl::TIniFile ini(file);
    EXPECT_FALSE(ini.ValueExists("DUDI1", "NSRJCXXB_ZGJ"));
    EXPECT_FALSE(ini.ValueExists("DUDI1", "NSRJCXXB_WJR"));
    EXPECT_EQ(ini.ReadString("DUDI1", "Keep", ""), "1");
    EXPECT_EQ(ini.ReadString("DUDI9", "NSRJCXXB_ZGJ", ""), "c");
    EXPECT_FALSE(ini.ValueExists("DRXXGZ", "NSRJCXXZBEXCEL"));
    EXPECT_EQ(ini.ReadString("DRXXGZ", "Other", ""), "y");
    EXPECT_FALSE(ini.SectionExists("NSRJCXXZB"));
    EXPECT_EQ(Flag("ClearNsrjcxxInUserConfig/Clear"), "1");
}

TEST_F(StartupRepairsTest, RepairsWithoutAgentsStillSetTheirFlags) {
    // Region 23 sets the certificate flag without a UserConfig.ini, which this test does not
    // create; region 32 would leave it unset. Run returns true for the listed names though there
    // are no agents, and false for a name it does not know.
    W.Region = "230100";
    for (const char* name : RepairsAfterLogin) EXPECT_TRUE(R.Run(name)) << name;
    EXPECT_FALSE(R.Run("Unknown"));
    for (const char* key : {"ModifyCryptType/Modified", "RepairBMD/Repaired",
                            "TransferSBMMs/TransferSBMM", "ClearNsrjcxxInUserConfig/Clear"})
        EXPECT_EQ(Flag(key), "1") << key;
}

TEST_F(StartupRepairsTest, FailuresAreLoggedUnderTheRepairsName) {
    W.DB = nullptr;
    W.Region = "3301";
    // The list has to exist: a missing one counts as normal and sets the flag, and the lost
    // connection would not show. Here the flag stays unset, so the marking is still due at the
    // next run.
    WriteFile(W.Root / "AppModules/ZEDUR/AppComs/Difference/33/BMDList.txt", "A1\n");
    R.SetNsrItemsBaiMingDan();
    EXPECT_EQ(W.Errors, std::vector<std::string>{"[SetNsrItemsBaiMingDan]连接数据库失败！"});
    EXPECT_EQ(Flag("RepairBMD/Repaired"), "");
}

}  // namespace
}  // namespace adminview

namespace adminview {
namespace {

// Both kinds of line end are accepted and an empty line in the middle is kept, but a line end at
// the close adds no further line. The number is the most lines allowed, so three lines with a
// limit of 2 throw. Pairs split at the first "=", which leaves "W=1" whole; a line without one is
// dropped, while an empty name is kept.
TEST(StartupRepairsDataFilesTest, LinesAndPairs) {
    EXPECT_EQ(SplitDataLines("a\r\nb\n\nc", 10), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(SplitDataLines("a\n", 10), (std::vector<std::string>{"a"}));
    EXPECT_THROW(SplitDataLines("a\nb\nc", 2), std::exception);
    const auto pairs = SplitNameValues({"D1=W=1", "broken", "=x"});
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"D1", "W=1"}));
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"", "x"}));
}

}  // namespace
}  // namespace adminview
