/*
 * Starts the root of global state against a throwaway installation and a scripted host, then
 * checks what it hands out and how it fails. A test first shapes the files and the host's answers,
 * then takes the root and calls Init, because the start reads both. Afterwards it looks at the
 * return value, the root's stored error, the trace and the identity of the objects returned. Most
 * tests use the factory's shared root; those that need nothing remembered from an earlier call
 * make a TGlobalVars of their own.
 */
#include "framework/f_VarConstImpl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "GlobalVarsEnv.h"
#include "dbgate/DBMechanism.h"
#include "dbgate/DBService.h"
#include "dbgate/IDBService.h"
#include "framework/config/f_InstallSettings.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_GlobalVarsGetters.h"
#include "host/IPlatformManager.h"
#include "host/InstallLayout.h"
#include "host/install/HostInstall.h"
#include "outside/dbupgrade/DBUpgrade.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "winapi/TempDir.h"

namespace framework {
namespace {

namespace fs = std::filesystem;
using testsupport::TClientOptions;
using testsupport::TConnectionFileState;

// The message of the exception `call` raises; empty when it raises none.
std::string RaisedText(const std::function<void()>& call) {
    // Catches only what derives from std::exception; anything else passes through and fails the
    // test. A call that returns normally gives the empty text, so comparing with a non-empty
    // message also proves that something was raised.
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// Files with this extension directly in the private temporary folder.
int TempFilesWith(const std::string& ext) {
    // The extension is compared with its dot, as ".xml", and subfolders are not entered. Callers
    // count before and after a start and compare the two numbers, so files that were already there
    // do no harm.
    int n = 0;
    for (const auto& entry : fs::directory_iterator(winapi::PrivateTempDir()))
        n += entry.path().extension() == ext;
    return n;
}

// Googletest builds a new object for every test, so each one starts with its own installation
// folder, factory and host.
class GlobalVarsTest : public ::testing::Test {
protected:
    // Must stay the first member: the two references below are bound from it while the object is
    // built, and it is destroyed last, after the database service at the end of the class.
    testenv::TGlobalVarsEnv FEnv;
    testsupport::TFixtureInstall& FInstall = FEnv.Install();
    testsupport::TFakePlatformManager& FPlatform = FEnv.Platform();

    // The installed client with the database library, as the installer lays it down.
    void InstallClient(const TClientOptions& options = {}) {
        FInstall.AddClient(options);
        FInstall.AddDBGate();
    }

    // A connection of this test's own to the installation's database, handed to the host.
    rtl::Ref<dbgate::IDBMechanism> GiveHostTheDatabase() {
        // The connection is called "Host" but filed under the main connection's name, which is the
        // entry the root's request has to find. The database file must be laid down before this
        // call. An entry already filed under that name is replaced.
        auto db = FDBService->OpenSQLite("Host", FInstall.DatabaseFile().string());
        FPlatform.Connections[TGlobalVars::MainConnectionName] = db;
        return db;
    }

    // Reads SQLite's user_version, the number in the file header that serves as the schema level
    // here. A query that fails gives -1, so the comparison with the current level fails instead of
    // reading a record that is not there. The connection itself must not be null.
    static int32_t SchemaLevel(const rtl::Ref<dbgate::IDBMechanism>& db) {
        auto query = db->NewQuery();
        if (!query->OpenSQL("PRAGMA user_version")) return -1;
        return query->GetRecord()->Field(0)->AsInteger();
    }

    // Separate from the service the root publishes in the factory, so connections opened here are
    // never the root's own. Being declared after the environment, it is released before the
    // installation folder goes.
    rtl::Ref<dbgate::IDBService> FDBService = dbgate::MakeDBService();
};

// The full path of a successful start with type 1: the state before and after, the connection, the
// shared service and the cleaned-up temporary file.
TEST_F(GlobalVarsTest, StartsFromTheConnectionFileOfTheInstallation) {
    InstallClient();
    // Taken before the start, so that the later count shows whether the decrypted file was left
    // behind.
    const int xmlFiles = TempFilesWith(".xml");
    auto root = FEnv.Root();
    EXPECT_EQ(root->GetRunState(), 0);
    // On failure the root's own message is printed, since the return value -1 alone does not tell
    // the cause.
    ASSERT_EQ(root->Init("STARTTYPE=1;"), 0) << root->GetErrorInfo()->GetErrorMsg();
    EXPECT_TRUE(root->IsInited());
    EXPECT_FALSE(root->IsIniting());
    EXPECT_EQ(root->GetStartType(), "1");
    EXPECT_EQ(root->GetRunState(), 3);

    auto db = root->GetMainDB();
    ASSERT_TRUE(db);
    EXPECT_EQ(SchemaLevel(db), dbupgrade::CurrentSchemaLevel());
    EXPECT_TRUE(db->TableExists("KJYWRXXB"));
    // Opened once: later calls hand out the same connection without asking the host.
    EXPECT_EQ(root->GetMainDB().Get(), db.Get());
    // With start type 1 the connection comes from the file, so the host must not have been asked
    // even once, neither during Init nor by the two calls above.
    EXPECT_EQ(FPlatform.GetDBConnectionCalls, 0);
    // The engine comes from the client's own folder.
    const std::string base = root->GetDUDIAppInfo()->GetBaseModulesPath();
    // The folder and the library name are joined without a separator, so this also requires the
    // base modules path to end in one.
    EXPECT_NE(db->GetConnectionString().find("Provider=" + base + "wxsqlite3.dll"),
              std::string::npos)
        << db->GetConnectionString();
    // The database service is shared through the factory under the profile's name.
    EXPECT_TRUE(FEnv.Factory().GetNamedService(dbgate::IDBService::IID, "TEST"));
    // The decrypted connection file is gone.
    EXPECT_EQ(TempFilesWith(".xml"), xmlFiles);
    // One query of the main connection, shared.
    auto query = root->GetMainQuery();
    ASSERT_TRUE(query);
    EXPECT_EQ(root->GetMainQuery().Get(), query.Get());
}

// Covers the fallback: the client's own connection file is looked for first, and the older
// client's place is used when that is missing.
TEST_F(GlobalVarsTest, TheOlderClientsConnectionFileServesWhenTheOwnIsMissing) {
    InstallClient();
    std::string xml = FInstall.ConnectionXml();
    // The 13 is the number of characters taken out and must equal the length of the main
    // connection's name; another count would leave part of the name behind or eat into the text
    // after it.
    xml.replace(xml.find(TGlobalVars::MainConnectionName), 13, TGlobalVars::OldMainConnectionName);
    // Written to the usual place first, so that it is encrypted like any other connection file,
    // and then moved. The move also makes the client's own file missing, which is the condition
    // under test.
    FInstall.WriteConnectionFile(xml);
    const fs::path old = FInstall.Root() / TGlobalVars::OldDbcFileEntry;
    // A rename does not create folders, so the target's parent must exist first.
    fs::create_directories(old.parent_path());
    fs::rename(FInstall.ConnectionFile(), old);

    auto root = FEnv.Root();
    ASSERT_EQ(root->Init("STARTTYPE=2;"), 0) << root->GetErrorInfo()->GetErrorMsg();
    EXPECT_EQ(SchemaLevel(root->GetMainDB()), dbupgrade::CurrentSchemaLevel());
}

// One way of naming the database in the connection file, and whether the start may open it.
struct DatabaseNameCase {
    const char* name;
    // As the connection file names it; "@" stands for the database's absolute path, "@laid" for
    // the absolute path it had where the installation lay before it was moved.
    const char* named;
    // When false, Init must return -1, and the checks on the opened connection are skipped.
    bool opens;
};

// Joins the common fixture with the case as parameter, so every case gets its own installation.
class DatabaseNameTest : public GlobalVarsTest,
                         public ::testing::WithParamInterface<DatabaseNameCase> {};

// The client lives in its own folder of the installation and the caller runs from elsewhere, as
// an outside program calling the gateway does; the database is found in the installation's data
// folder, also from a file written before the installation was moved.
TEST_P(DatabaseNameTest, FindsTheDatabaseInTheInstallationsDataFolder) {
    const auto& c = GetParam();
    InstallClient();
    // Registers the client again under the same code, now in its own folder; the environment had
    // put it at the installation's root. A name resolved against the client's folder would
    // therefore miss the data folder.
    FPlatform.AddSubApp("57", "代扣代缴管理", FInstall.Root() / host::ClientEntry);
    const std::string database = FInstall.DatabaseFile().string();
    const fs::path laid = winapi::NewTempFolder("laid");
    // The folder was made only to get a unique path. It is removed at once so that the last check
    // can tell whether the start created anything there.
    fs::remove(laid);
    // The placeholders are resolved here because the real paths exist only at run time: "@laid"
    // becomes the database entry below the vanished folder, while any other text, such as the
    // relative name, goes into the file as it is.
    std::string named = c.named;
    if (named == "@") named = database;
    if (named == "@laid") named = (laid / host::DatabaseEntry).string();
    FInstall.WriteConnectionFile(host::ConnectionXml(named));
    const fs::path elsewhere = winapi::NewTempFolder("caller");
    const fs::path here = fs::current_path();
    // The working folder belongs to the whole process. It is put back straight after Init and
    // before the first ASSERT, because a failing ASSERT leaves the body and later tests would then
    // run from the temporary folder.
    fs::current_path(elsewhere);
    auto root = FEnv.Root();
    const int32_t started = root->Init("STARTTYPE=1;");
    fs::current_path(here);
    if (!c.opens) {
        EXPECT_EQ(started, -1);
    } else {
        ASSERT_EQ(started, 0) << root->GetErrorInfo()->GetErrorMsg();
        auto db = root->GetMainDB();
        ASSERT_TRUE(db);
        // Compares the data source with the absolute path, so all three accepted spellings must
        // end at the same file, including the one that still names the old location.
        EXPECT_EQ(dbgate::DataSourceOf(db->GetConnectionString()), database);
        EXPECT_EQ(SchemaLevel(db), dbupgrade::CurrentSchemaLevel());
    }
    // Nothing was made where the caller runs, nor where the installation lay.
    EXPECT_TRUE(fs::is_empty(elsewhere));
    // Opening a SQLite file can create it, so a path taken over unchanged could leave traces at
    // the old place without any error.
    EXPECT_FALSE(fs::exists(laid));
    fs::remove_all(elsewhere);
    fs::remove_all(laid);
}

// The case names become the last part of the test names, which is why they are unique and hold
// only letters. The last case climbs out of the data folder with parent steps and has to be
// refused.
INSTANTIATE_TEST_SUITE_P(
    Names, DatabaseNameTest,
    ::testing::Values(DatabaseNameCase{"Relative", host::DatabaseName, true},
                      DatabaseNameCase{"Absolute", "@", true},
                      DatabaseNameCase{"AbsoluteBeforeTheMove", "@laid", true},
                      DatabaseNameCase{"ClimbsOut", "..\\..\\Data\\UlvKHD.db", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A state of the connection file and the text the start must give for it; the format takes exactly
// one argument, the path of the file.
struct ConnectionFileCase {
    const char* name;
    TConnectionFileState state;
    const char* format;
    // The file named in the text: the client's own, or the older client's after the fallback.
    bool namesOldFile;
};

// A separate fixture name, so that these cases are not mixed with those for the database names.
class ConnectionFileFailureTest : public GlobalVarsTest,
                                  public ::testing::WithParamInterface<ConnectionFileCase> {};

// Checks both levels of a failed start: the root stores a general message for its caller, while
// the precise text goes to the trace and is raised by GetMainDB.
TEST_P(ConnectionFileFailureTest, FailsTheStartWithTheFilesText) {
    const auto& c = GetParam();
    InstallClient({.ConnectionFile = c.state});
    // A missing file is reported under the older client's path, since that is the last place
    // tried. A damaged file or one that is not XML exists at the client's own place, so the
    // fallback is not taken and that path is named.
    const std::string file = (FInstall.Root() / (c.namesOldFile ? TGlobalVars::OldDbcFileEntry
                                                                : TGlobalVars::DbcFileEntry))
                                 .string();
    const std::string text = rtl::Format(c.format, {file});
    const int xmlFiles = TempFilesWith(".xml");

    auto root = FEnv.Root();
    EXPECT_EQ(root->Init("STARTTYPE=1;"), -1);
    EXPECT_FALSE(root->IsInited());
    EXPECT_FALSE(root->IsIniting());
    // The run state stays at 0, where a successful start ends at 3, and both flags are false, so a
    // caller cannot take the root for started or still starting.
    EXPECT_EQ(root->GetRunState(), 0);
    EXPECT_EQ(root->GetErrorInfo()->GetErrorCode(), 2000001);
    EXPECT_EQ(root->GetErrorInfo()->GetErrorMsg(), "连接代扣代缴数据库失败！");
    EXPECT_TRUE(FEnv.Logged("[TGlobalVars.DoInit]" + text));
    // Asking for the connection after the failed start tries the file again and raises its text,
    // instead of returning null or repeating the general message.
    EXPECT_EQ(RaisedText([&] { root->GetMainDB(); }), text);
    // Also holds for a file that was decrypted but could not be loaded: the temporary copy must go
    // on the failing path too.
    EXPECT_EQ(TempFilesWith(".xml"), xmlFiles);
}

// The last two states fail at different steps, one while the file is parsed and one while its
// content is loaded, and so carry different texts.
INSTANTIATE_TEST_SUITE_P(
    States, ConnectionFileFailureTest,
    ::testing::Values(ConnectionFileCase{"Missing", TConnectionFileState::Missing,
                                         "数据库配置文件[%s]不存在！", true},
                      ConnectionFileCase{"Damaged", TConnectionFileState::Damaged,
                                         "解析数据库配置文件[%s]出错！", false},
                      ConnectionFileCase{"NotXml", TConnectionFileState::NotXml,
                                         "加载数据库配置文件[%s]出错！", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed Init must leave nothing that blocks the next one: the same root starts once the file is
// there, without being made anew.
TEST_F(GlobalVarsTest, AFailedStartIsTriedAgain) {
    InstallClient({.ConnectionFile = TConnectionFileState::Missing});
    auto root = FEnv.Root();
    ASSERT_EQ(root->Init("STARTTYPE=1;"), -1);
    FInstall.WriteConnectionFile(FInstall.ConnectionXml());
    ASSERT_EQ(root->Init("STARTTYPE=1;"), 0) << root->GetErrorInfo()->GetErrorMsg();
    EXPECT_EQ(SchemaLevel(root->GetMainDB()), dbupgrade::CurrentSchemaLevel());
}

// A page of a table overwritten with garbage: the file still opens, only a check finds it.
TEST_F(GlobalVarsTest, ADamagedDatabaseIsRefusedAtStart) {
    // The damage needs a position inside the file, so the test first asks SQLite where the table
    // lies, closes everything, and only then writes to the file directly.
    InstallClient();
    const fs::path file = FInstall.DatabaseFile();
    int64_t pageSize = 0, rootPage = 0;
    {
        auto db = FDBService->OpenSQLite("Check", file.string());
        ASSERT_TRUE(db) << FDBService->GetLastError();
        auto query = db->NewQuery();
        ASSERT_TRUE(query->OpenSQL("PRAGMA page_size"));
        pageSize = query->GetRecord()->Field(0)->AsInt64();
        // The root page is the number of the page where the table's tree begins; SQLite counts
        // pages from 1.
        ASSERT_TRUE(query->OpenSQL("SELECT rootpage FROM sqlite_master WHERE name='KJYWRXXB'"));
        rootPage = query->GetRecord()->Field(0)->AsInt64();
        // Query and connection are closed first, so that no open connection is working on the file
        // while its bytes are changed from outside.
        query->Close();
        db->GetDBConnector()->SetConnected(false);
    }
    // Page 1 holds the file header and the schema. Damage there could already stop the file from
    // opening, which would be a different case from the one meant here.
    ASSERT_GT(rootPage, 1);
    {
        // Opened for reading and writing together, because opening for output alone would cut the
        // file to nothing.
        std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
        // Pages count from 1 but offsets from 0: with a page size of 4096 and root page 3 the
        // write starts at byte 8192.
        out.seekp((rootPage - 1) * pageSize);
        // Sixteen bytes cover the header of a table page, which takes at most 12, and 0xFF is no
        // valid page type.
        out << std::string(16, '\xFF');
    }
    auto readAll = [&file] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Taken after the damage and before the start, so the final comparison shows whether Init
    // itself wrote to the file.
    const std::string damaged = readAll();

    auto root = FEnv.Root();
    EXPECT_EQ(root->Init("STARTTYPE=1;"), -1);
    EXPECT_FALSE(root->IsInited());
    EXPECT_EQ(root->GetErrorInfo()->GetErrorCode(), 2000001);
    // Unlike the connection file failures, the specific text reaches the caller here, under the
    // same code. The part between the brackets varies with the check's finding, so only the
    // beginning and the end are compared.
    const std::string message = root->GetErrorInfo()->GetErrorMsg();
    EXPECT_TRUE(message.starts_with("代扣代缴数据库文件已损坏，不能使用（")) << message;
    EXPECT_TRUE(message.ends_with("）。请从备份恢复数据库后再启动。")) << message;
    EXPECT_TRUE(FEnv.Logged("[TGlobalVars.DoInit]代扣代缴数据库文件已损坏"));
    // The file is left as it was found, for a rescue.
    EXPECT_EQ(readAll(), damaged);
}

// The parameters name no start type, which counts as type 0: the root then uses the connection the
// host holds and keeps none of its own.
TEST_F(GlobalVarsTest, StartTypeZeroTakesTheHostsConnection) {
    FInstall.CreateDatabase();
    auto hostDb = GiveHostTheDatabase();
    auto root = FEnv.Root();
    // No library, no connection file: nothing of the installation is needed.
    ASSERT_EQ(root->Init("USER=a;"), 0) << root->GetErrorInfo()->GetErrorMsg();
    EXPECT_EQ(root->GetStartType(), "0");
    // Init may ask the host as well, so the count is read after it; the two calls that follow must
    // add exactly two.
    const int calls = FPlatform.GetDBConnectionCalls;
    EXPECT_EQ(root->GetMainDB().Get(), hostDb.Get());
    EXPECT_EQ(root->GetMainDB().Get(), hostDb.Get());
    // Asked on every call.
    EXPECT_EQ(FPlatform.GetDBConnectionCalls, calls + 2);
    EXPECT_EQ(SchemaLevel(root->GetMainDB()), dbupgrade::CurrentSchemaLevel());
}

// The host has no connection to give here, and the start reports that with the same code as a
// failed connection file.
TEST_F(GlobalVarsTest, StartTypeZeroWithoutTheHostsConnectionFails) {
    auto root = FEnv.Root();
    EXPECT_EQ(root->Init("STARTTYPE=0;"), -1);
    EXPECT_EQ(root->GetErrorInfo()->GetErrorCode(), 2000001);
    EXPECT_TRUE(FEnv.Logged("[TGlobalVars.DoInit]"));
}

// Start parameters and edition for one Init, and whether the lines about the current subsystem
// must then appear in the trace.
struct SubSystemLinesCase {
    const char* params;
    const char* edition;
    bool written;
};

// Both sources of a connection are prepared, since the cases switch between type 0, which needs
// the host's, and type 1, which needs the installed client.
TEST_F(GlobalVarsTest, WritesTheSubSystemLinesForStartTypeZeroOrTheHarvkEdition) {
    InstallClient();
    GiveHostTheDatabase();
    // Type 0 writes the lines whatever the edition. Type 1 writes them only for the exact
    // spelling: "Hvk2" does, "hvk2" does not.
    const SubSystemLinesCase cases[] = {
        {"STARTTYPE=0;", "", true},
        {"STARTTYPE=1;", "Hvk2", true},
        {"STARTTYPE=1;", "hvk2", false},
        {"STARTTYPE=1;", "Other", false},
    };
    auto root = FEnv.Root();
    for (const auto& c : cases) {
        // Without clearing, the lines of the first case would still be found in the third and
        // fourth, where none may appear.
        FEnv.Factory().Debugger().Clear();
        FPlatform.EditionCode = c.edition;
        ASSERT_EQ(root->Init(c.params), 0) << c.params << c.edition;
        // Comparing with the expected flag checks presence and absence alike.
        EXPECT_EQ(FEnv.Logged("当前子系统信息:"), c.written) << c.params << c.edition;
        EXPECT_EQ(FEnv.Logged("子系统简码：57"), c.written) << c.params << c.edition;
        EXPECT_EQ(FEnv.Logged("子系统路径：" + FInstall.Root().string() + "/"), c.written);
    }
}

// Gives the host a database with one registered company. Init is not called in these tests: the
// root has not been told a start type and so asks the host for its connection.
class RegistrationCheckTest : public GlobalVarsTest {
protected:
    void SetUp() override {
        FInstall.CreateDatabase();
        auto db = GiveHostTheDatabase();
        auto command = db->NewCommand();
        // The row's id and the host's current agent below are the same number, 7; the check needs
        // the agent and the tax number to match together.
        ASSERT_TRUE(command->ExecuteSQL(
            "INSERT INTO KJYWRXXB (KJYWRID, KJYWRBM, NSRSBH) VALUES (7, 'A7', '91310000X')"));
        FPlatform.CurrentKJYWRID = "7";
    }
};

// Result 0 goes with code 1, and result 3 with code 2000003 and its message.
TEST_F(RegistrationCheckTest, AnswersWhetherTheCompanyIsRegistered) {
    struct Case {
        const char* nsrsbh;
        const char* currentAgent;
        int32_t result;
        int32_t code;
    };
    // Only the first case matches in both parts. In the third the quotes belong to the number
    // looked for; read as part of the SQL, the condition would hold for the stored row and give 0.
    // The fourth has the right number but no current agent.
    const Case cases[] = {
        {"91310000X", "7", 0, 1},
        {"91310000Y", "7", 3, 2000003},
        {"91310000X' OR '1'='1", "7", 3, 2000003},
        {"91310000X", "", 3, 2000003},
    };
    auto root = FEnv.Root();
    for (const auto& c : cases) {
        // All cases share one root, so the error of the case before is removed first.
        root->GetErrorInfo()->Clear();
        FPlatform.CurrentKJYWRID = c.currentAgent;
        EXPECT_EQ(root->DoCheckDUDIReged(c.nsrsbh), c.result) << c.nsrsbh << "/" << c.currentAgent;
        EXPECT_EQ(root->GetErrorInfo()->GetErrorCode(), c.code) << c.nsrsbh;
        if (c.code == 2000003) {
            EXPECT_EQ(root->GetErrorInfo()->GetErrorMsg(),
                      "代扣代缴尚未注册，请先注册代扣代缴系统。");
        }
    }
}

// An empty number is answered before a connection is fetched, although the host has one ready.
TEST_F(RegistrationCheckTest, AnEmptyNumberIsNotRegisteredWithoutAskingTheDatabase) {
    auto root = FEnv.Root();
    EXPECT_EQ(root->DoCheckDUDIReged(""), 3);
    EXPECT_EQ(root->GetErrorInfo()->GetErrorCode(), 2000003);
    EXPECT_EQ(FPlatform.GetDBConnectionCalls, 0);
}

// Replaces the host's connection with one to a database that has no tables, so the query itself
// fails. That gives -1 with its own code, distinct from 3, which means the query ran and found
// nobody.
TEST_F(RegistrationCheckTest, ADatabaseWithoutTheCompanyTableAnswersMinusOne) {
    const fs::path empty = FInstall.Root() / "Data" / "Empty.db";
    FPlatform.Connections[TGlobalVars::MainConnectionName] =
        FDBService->OpenSQLite("Empty", empty.string());
    auto root = FEnv.Root();
    EXPECT_EQ(root->DoCheckDUDIReged("91310000X"), -1);
    EXPECT_EQ(root->GetErrorInfo()->GetErrorCode(), 2000002);
    EXPECT_EQ(root->GetErrorInfo()->GetErrorMsg(),
              "查询当前企业信息出错，请检查代扣代缴安装是否正确！");
}

// Fails one step earlier than the missing table: there is no connection at all. The exception does
// not reach the caller but becomes the root's error, with code -1.
TEST_F(RegistrationCheckTest, AMissingConnectionIsStoredAsTheRootsError) {
    FPlatform.Connections.clear();
    auto root = FEnv.Root();
    EXPECT_EQ(root->DoCheckDUDIReged("91310000X"), -1);
    EXPECT_EQ(root->GetErrorInfo()->GetErrorCode(), -1);
    // Searching backwards from position 0 can only match at the very start, so the text must begin
    // with the method's name.
    EXPECT_EQ(root->GetErrorInfo()->GetErrorMsg().rfind("[TGlobalVars.DoCheckDUDIReged]", 0), 0u);
}

// The choice follows a fixed order of codes, not the order in which the host lists them: 03 wins
// in the first case although it comes last.
TEST_F(GlobalVarsTest, TheClientIsTheFirstOf03And57AndM9) {
    struct Case {
        std::vector<const char*> codes;
        const char* client;
    };
    const Case cases[] = {
        {{"M9", "57", "03"}, "03"},
        {{"M9", "57"}, "57"},
        {{"13", "M9"}, "M9"},
        {{"13", "95"}, nullptr},
    };
    for (const auto& c : cases) {
        // The environment has already registered 57, which would otherwise be found in every case.
        FPlatform.SubApps.clear();
        for (const char* code : c.codes)
            FPlatform.AddSubApp(code, "", FInstall.Root() / "apps" / code);
        // A root of its own for every case: the client's descriptor is kept once made.
        auto root = rtl::MakeRef<TGlobalVars>();
        // A null client means none of the three codes is present; then the call raises instead of
        // returning an empty descriptor.
        if (!c.client) {
            EXPECT_EQ(RaisedText([&] { root->GetDUDIAppInfo(); }),
                      "当前系统代缴代缴系统(或采集端)不可用。");
            continue;
        }
        auto info = root->GetDUDIAppInfo();
        EXPECT_EQ(info->GetCode(), c.client);
        EXPECT_EQ(info->GetShortName(), "代扣代缴");
        EXPECT_EQ(root->GetDUDIAppInfo().Get(), info.Get());
    }
}

// Two descriptors are fetched before either is asked for again, so a single slot shared between
// the codes would show up as a wrong object.
TEST_F(GlobalVarsTest, KeepsOneDescriptorPerSubApplication) {
    for (const char* code : {"13", "14", "83", "95", "B2"})
        FPlatform.AddSubApp(code, std::string("App") + code, FInstall.Root() / "apps" / code);
    auto root = FEnv.Root();
    auto app95 = root->GetSubApp95Info();
    auto appB2 = root->GetSubAppB2Info();
    EXPECT_EQ(app95->GetCode(), "95");
    EXPECT_EQ(appB2->GetCode(), "B2");
    EXPECT_EQ(root->GetSubApp95Info().Get(), app95.Get());
    EXPECT_EQ(root->GetSubAppB2Info().Get(), appB2.Get());
    // The host calls this one "App13", so the short name is set by the root and not taken from the
    // host.
    EXPECT_EQ(root->GetSubApp13Info()->GetShortName(), "Dornix");
    EXPECT_EQ(root->GetSubApp14Info()->GetShortName(), "Fenrik");
    EXPECT_EQ(root->GetSubApp83Info()->GetCode(), "83");
}

// A failed attempt must not be stored: the same root is asked again after the path has been
// corrected and must then succeed.
TEST_F(GlobalVarsTest, ADescriptorThatFailsIsMadeAgainOnTheNextCall) {
    struct Case {
        const char* code;
        std::function<rtl::Ref<ISubAppInfo>(IGlobalVars&)> get;
        const char* failure;
    };
    // Each entry pairs a code with the getter for it and the text that getter raises.
    const Case cases[] = {
        {"13", [](IGlobalVars& r) { return r.GetSubApp13Info(); }, "初始化Dornix信息出错！"},
        {"14", [](IGlobalVars& r) { return r.GetSubApp14Info(); }, "初始化Fenrik信息出错！"},
        {"57", [](IGlobalVars& r) { return r.GetDUDIAppInfo(); }, "初始化代扣代缴系统信息出错！"},
    };
    // A file where the folder should be: its temporary folder cannot be made.
    const fs::path blocker = FInstall.Root() / "blocker";
    { std::ofstream(blocker) << "x"; }
    auto root = FEnv.Root();
    for (const auto& c : cases) {
        // The path leads through a regular file, so no folder can be created below it, whatever
        // rights the test runs with.
        FPlatform.AddSubApp(c.code, "", blocker / c.code);
        EXPECT_EQ(RaisedText([&] { c.get(*root); }), c.failure);
        const fs::path good = FInstall.Root() / "apps" / c.code;
        // Registers the same code again with a usable folder, which takes the place of the first
        // entry.
        FPlatform.AddSubApp(c.code, "", good);
        auto info = c.get(*root);
        EXPECT_EQ(info->GetPath(), good.string() + "/") << c.code;
    }
}

// Two roots are used because a root keeps its descriptors; the second must see 95 as the current
// system from the beginning.
TEST_F(GlobalVarsTest, TheCurrentSystemsDescriptor) {
    FPlatform.AddSubApp("95", "其他子系统", FInstall.Root() / "apps" / "95");
    FInstall.CreateDatabase();
    auto hostDb = GiveHostTheDatabase();
    {
        auto root = rtl::MakeRef<TGlobalVars>();
        ASSERT_EQ(root->Init(""), 0);
        // When the current system is the client itself, both getters return the same object, not
        // two with equal content.
        EXPECT_EQ(root->GetSystemAppInfo().Get(), root->GetDUDIAppInfo().Get());
        EXPECT_EQ(root->GetDUDIConnection().Get(), hostDb.Get());
    }
    FPlatform.CurrentSubAppCode = "95";
    auto root = rtl::MakeRef<TGlobalVars>();
    ASSERT_EQ(root->Init(""), 0);
    auto system = root->GetSystemAppInfo();
    EXPECT_EQ(system->GetCode(), "95");
    // No short name given: the host's name serves.
    EXPECT_EQ(system->GetShortName(), "其他子系统");
    // The host still has its connection, but under another current system this getter returns
    // null.
    EXPECT_FALSE(root->GetDUDIConnection());
}

// The same root is asked before and after the client is installed, so the keys must be read on
// each call and not remembered from the first.
TEST_F(GlobalVarsTest, KeysComeFromTheInstallation) {
    auto root = FEnv.Root();
    EXPECT_EQ(root->GetDBConfigKey(), DefaultInstallKey(DBConfigKeyName));
    EXPECT_EQ(root->GetConfigFileKey(), DefaultInstallKey(ConfigFileKeyName));
    InstallClient({.DBConfigKey = "db-key-1", .ConfigFileKey = "file-key-2"});
    EXPECT_EQ(root->GetDBConfigKey(), "db-key-1");
    EXPECT_EQ(root->GetConfigFileKey(), "file-key-2");
    // The connection file is encrypted with the installation's own key, and opens.
    EXPECT_EQ(root->Init("STARTTYPE=1;"), 0) << root->GetErrorInfo()->GetErrorMsg();
}

// The flag depends on the text "TICKET" occurring anywhere, in capitals: "MYTICKETS" gives "1"
// although no such parameter exists, and "ticket=x" gives "0". The parameters are read anew for
// each call.
TEST_F(GlobalVarsTest, TicketFlagFollowsTheStartParameters) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "0"}, {"a=1;TICKET=x;", "1"}, {"MYTICKETS", "1"}, {"ticket=x", "0"}};
    auto root = FEnv.Root();
    for (const auto& [params, flag] : cases) {
        FPlatform.StartParams = params;
        EXPECT_EQ(root->GetTicketFlag(), flag) << params;
    }
}

// The connection file names the database by its absolute path, so a copy lying in another folder
// still leads to the same file.
TEST_F(GlobalVarsTest, OpenDatabaseMakesTheFilesConnectionTheMainOne) {
    InstallClient({.AbsoluteDatabasePath = true});
    auto root = FEnv.Root();
    ASSERT_EQ(root->Init("STARTTYPE=1;"), 0);
    const std::string other = (FInstall.Root() / "Other.dbc").string();
    // A file that does not exist raises its text; there is no fallback to another place as at the
    // start.
    EXPECT_EQ(RaisedText([&] { root->OpenDatabase("UlvKHDMainCon", other); }),
              rtl::Format("数据库配置文件[%s]不存在！", {other}));
    fs::copy_file(FInstall.ConnectionFile(), other);
    // Keeping this reference holds the old connection alive, so the new one cannot get the same
    // address and the comparison below stays meaningful.
    auto before = root->GetMainDB();
    root->OpenDatabase("UlvKHDMainCon", other);
    auto after = root->GetMainDB();
    ASSERT_TRUE(after);
    EXPECT_NE(after.Get(), before.Get());
    EXPECT_EQ(SchemaLevel(after), dbupgrade::CurrentSchemaLevel());
}

// The current record is kept by the root, whereas every New call makes a fresh object.
TEST_F(GlobalVarsTest, AgentRecords) {
    auto root = FEnv.Root();
    auto current = root->GetKjywrInfo();
    ASSERT_TRUE(current);
    EXPECT_EQ(root->GetKjywrInfo().Get(), current.Get());
    // This text marks the record that the root made for itself, before anyone set a current one.
    EXPECT_EQ(current->GetBZ(), "UnLocalInit");
    auto a = root->NewKjywrInfo();
    EXPECT_NE(a.Get(), root->NewKjywrInfo().Get());
    EXPECT_NE(a.Get(), current.Get());
    auto list = root->NewKjywrInfos();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_NE(list.Get(), root->NewKjywrInfos().Get());

    // A record answers IsAdminInstitute for the root's current agent and the host's region.
    EXPECT_FALSE(a->GetIsAdminInstitute());
    FPlatform.CurrentXZQHDM = "3601";
    EXPECT_TRUE(a->GetIsAdminInstitute());
    // Moves the region away from 3601, so the last check has to get its answer from the agent.
    FPlatform.CurrentXZQHDM = "3101";
    auto agent = root->NewKjywrInfo();
    agent->SetSFTFDW(1);
    root->SetKjywrInfo(agent);
    EXPECT_EQ(root->GetKjywrInfo().Get(), agent.Get());
    // Asked of the first record, whose own flag was never set: the answer follows the agent just
    // made current in the root.
    EXPECT_TRUE(a->GetIsAdminInstitute());
}

// The free functions take no root, so they must reach the same shared one. Addresses are compared,
// since an equal copy would not do.
TEST_F(GlobalVarsTest, TheThinGettersHandOutTheRootsObjects) {
    InstallClient();
    // The main connection is among the objects compared, so the root has to be started first.
    ASSERT_EQ(FEnv.Root()->Init("STARTTYPE=1;"), 0);
    auto root = FEnv.Root();
    EXPECT_EQ(GlobalVarsMainDB().Get(), root->GetMainDB().Get());
    EXPECT_EQ(GlobalVarsKjywrInfo().Get(), root->GetKjywrInfo().Get());
    EXPECT_EQ(GlobalVarsSubAppInfo().Get(), root->GetDUDIAppInfo().Get());
    EXPECT_EQ(GlobalVarsSysConfig().Get(), root->GetSysConfig().Get());
    EXPECT_EQ(GlobalVarsSystemBusinessInfo().Get(), root->GetSystemBusinessInfo().Get());
    EXPECT_EQ(GlobalVarsJsonNetManager().Get(), root->GetNetManagerJson().Get());
    EXPECT_EQ(GlobalVarsBaseFuncs().Get(), root->GetBaseFuncs().Get());
    EXPECT_EQ(GlobalVarsPlatformManager().Get(), root->GetPlatformManager().Get());
}

// State and text are stored independently of any start, and the platform manager must be the very
// object the host registered.
TEST_F(GlobalVarsTest, RunStateAndTheServicesOfTheFactory) {
    auto root = FEnv.Root();
    root->SetRunState(5);
    root->SetRunStateText("升级中");
    EXPECT_EQ(root->GetRunState(), 5);
    EXPECT_EQ(root->GetRunStateText(), "升级中");
    EXPECT_EQ(root->GetPlatformManager().Get(), &FPlatform);
    EXPECT_TRUE(root->GetBaseFuncs());
    // The root is the factory's one instance.
    EXPECT_EQ(FEnv.Root().Get(), root.Get());
}

}  // namespace
}  // namespace framework
