// The one-time transfer at start-up of 100000 persons with their change rows (and their
// company) from an older installation into an empty client database, beside a raw SQLite copy
// of the same rows: the older file attached to a plain sqlite3 connection and every table
// copied with one prepared insert fed from a select, in one transaction (as bench/RawInsert.h
// writes its rows). Each run starts from an empty client database and must leave in it every
// row of the older file's tables.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "RunTimes.h"
#include "dbgate/DBService.h"
#include "dbupgrade/DBUpgrade.h"
#include "framework/f_Accessors.h"
#include "framework/f_ServiceFramework.h"
#include "shellview/transfer/f_DataBaseTransfer.h"
#include "shellview/transfer/f_Logger.h"
#include "svclib/BaseFuncs.h"
#include "svclib/InstallDir.h"
#include "svclib/ScriptedUIService.h"
#include "testing/FakePlatformManager.h"
#include "testing/FakeServiceFactory.h"
#include "testing/OlderInstall.h"
#include "winapi/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Both benchmarks share one lazily built environment: a temporary installation holding a generated
// older database, an upgraded client database and the registered services. An iteration pauses the
// benchmark timer, empties the client, runs its copy under a separate stopwatch, then compares row
// counts with the older file. The stopwatch seconds collect in Runs under a label per benchmark,
// and main prints them side by side once the rounds are over. A failed check ends the process, so
// printed times come only from runs that passed.
constexpr int32_t DefaultPersons = 100000;
// This list drives the emptying, the raw copy and the counting alike. A table missing here would
// keep its rows between runs and go unchecked.
const char* const Tables[] = {"KJYWRXXB", "KJYWRXXBMFB", "NSRJCXXZB", "NSRJCXXBDB"};

// Exits without unwinding the stack, so callers need no cleanup path of their own for a failed
// step.
void Check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

int32_t Persons() {
    const char* text = std::getenv("ULV_BENCH_ROWS");
    // Unset, non-numeric, zero or negative text all end in the default: "500" gives 500, "abc" and
    // "-3" give 100000.
    const int32_t rows = text ? std::atoi(text) : 0;
    return rows > 0 ? rows : DefaultPersons;
}

// An installation in a private folder with the older client's database beside the client's.
struct TBenchEnv {
    // Declared first because Root and DBFile are derived from it, and so destroyed last, after the
    // members that may still use files in the folder.
    winapi::TRemoveGuard Folder{winapi::NewTempFolder("transferbench")};
    fs::path Root = Folder.Path();
    std::string DBFile = (Root / "ulv.db").string();
    rtl::Ref<dbgate::IDBMechanism> DB;
    std::unique_ptr<testsupport::TFakeFactoryScope> Scope;
    rtl::Ref<testsupport::TFakePlatformManager> Platform =
        rtl::MakeRef<testsupport::TFakePlatformManager>();

    TBenchEnv() {
        // Set before the services are made, and unset again in the destructor so the path doesn't
        // outlive the folder.
        setenv(svclib::InstallDirEnv, Root.c_str(), 1);
        DB = dbgate::MakeDBService()->OpenSQLite("UlvKHDMainCon", DBFile);
        std::string error;
        Check(DB && dbupgrade::ApplyUpgrades(DB.Get(), &error), "database: " + error);
        Scope = std::make_unique<testsupport::TFakeFactoryScope>();
        auto& factory = Scope->Factory();
        factory.RegisterNamedService(
            svclib::IBaseFuncs::IID, framework::DefaultServiceName,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::TBaseFuncs>()));
        factory.RegisterNamedService(
            svclib::IUIService::IID, framework::DefaultServiceName,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::TScriptedUIService>()));
        factory.RegisterNamedService(dbgate::IDBService::IID, framework::DefaultServiceName,
                                     rtl::Query<rtl::IInterface>(dbgate::MakeDBService()));
        // The platform gets the very connection opened above, under the same name, so EmptyClient
        // and users of the platform's connection work on one database.
        Platform->Connections["UlvKHDMainCon"] = DB;
        Platform->InstallRoot = Root.string() + "/";
        Platform->AddSubApp("57", "代扣代缴管理", Root / "AppModules/UlvKHD");
        Platform->CurrentSubAppCode = "57";
        Platform->RegisterWith(factory);
        framework::ServicesInit("");
        factory.Debugger().SetEnabled(false);

        fs::create_directories(Root / "Common");
        std::ofstream(Root / "Common/libsvclib.so") << "marker";
        fs::create_directories(Root / "AppComs/Main");
        std::ofstream(Root / "AppComs/Main/ZrStatic.cfg") << "[StaticInfo]\nEXECDEVICETYPE=\n";
        shellview::transfer::ResetTransferLogger(Root / "log");

        testsupport::TOlderInstall older(Root / "AppModules/ZEDUR");
        older.Company(5, "91110000000000005X", "有效单位");
        // One transaction around the whole loop; otherwise SQLite would commit each insert by
        // itself, which makes the set-up very slow.
        older.Exec("BEGIN");
        for (int32_t i = 0; i < Persons(); ++i) {
            char id[32];
            // Ten fixed digits and the index padded to eight give 18 characters, distinct for each
            // person: i = 42 becomes 110105199000000042.
            std::snprintf(id, sizeof id, "1101051990%08d", i);
            // Every fiftieth person, starting with the first, gets 208 instead of 10: 2000 of the
            // default 100000.
            older.Person(5, "P" + std::to_string(i), i % 50 == 0 ? 208 : 10, id,
                         "员工" + std::to_string(i));
        }
        older.Exec("COMMIT");
    }
    ~TBenchEnv() {
        // The order matters: this reference goes first, then the services end while the factory
        // scope still exists, and only then is the scope dropped.
        DB = nullptr;
        framework::ServicesFinal();
        Scope.reset();
        unsetenv(svclib::InstallDirEnv);
    }
    // Must stay in step with the folder handed to TOlderInstall in the constructor.
    fs::path OlderFile() const { return Root / "AppModules/ZEDUR/Data/Data.db"; }
    void EmptyClient() {
        auto cmd = DB->NewCommand();
        for (const char* table : Tables)
            Check(cmd->ExecuteSQL(std::string("DELETE FROM ") + table), cmd->GetLastError());
        // Moves the deletes from the write-ahead log into the database file and cuts the log to
        // zero length, so the timed copy doesn't inherit the clean-up's log.
        Check(cmd->ExecuteSQL("PRAGMA wal_checkpoint(TRUNCATE)"), cmd->GetLastError());
    }
};

std::unique_ptr<TBenchEnv> TheEnv;
benchenv::TRunTimes Runs;

TBenchEnv& Env() {
    if (!TheEnv) TheEnv = std::make_unique<TBenchEnv>();
    return *TheEnv;
}

// "table rows, ..." of the copied tables in the database `file`.
std::string TableCounts(const std::string& file) {
    sqlite3* db = nullptr;
    // A separate read-only connection sees committed rows only, so a copy left uncommitted would
    // show up as missing rows.
    Check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK, "open " + file);
    std::string counts;
    for (const char* table : Tables) {
        sqlite3_stmt* stmt = nullptr;
        Check(sqlite3_prepare_v2(db, (std::string("SELECT count(*) FROM ") + table).c_str(), -1,
                                 &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW,
              sqlite3_errmsg(db));
        counts += std::string(counts.empty() ? "" : ", ") + table + " " +
                  std::to_string(sqlite3_column_int64(stmt, 0));
        // Finalized before the close below, because sqlite3_close refuses a connection that still
        // has statements.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return counts;
}

// The client holds every row of the older file's tables after a run.
void CheckCopied() {
    // ULV_BENCH_FAULT: a person lost on the way.
    if (benchenv::PlantFault())
        Check(Env().DB->NewCommand()->ExecuteSQL(
                  "DELETE FROM NSRJCXXZB WHERE rowid = (SELECT max(rowid) FROM NSRJCXXZB)"),
              "the planted fault");
    // Both texts list the tables in the same order, so comparing strings compares each table's
    // count. Only the number of rows is compared, not their values.
    const std::string client = TableCounts(Env().DBFile), older = TableCounts(Env().OlderFile());
    Check(client == older, "the client holds " + client + "; the older file " + older);
}

void BM_Transfer(benchmark::State& state) {
    // Builds the environment before the loop, keeping the generation of the older rows out of the
    // measured time.
    Env();
    for (auto _ : state) {
        state.PauseTiming();
        Env().EmptyClient();
        shellview::transfer::TDBTransfer transfer;
        // Answers yes at once, so no run waits for a person.
        transfer.AskUser = [] { return true; };
        state.ResumeTiming();
        // Started after the timer resumes and read right after the run, so the recorded seconds
        // leave out the emptying and the checks.
        benchenv::TStopwatch clock;
        const bool ran = transfer.Run();
        Runs.Add("transfer", clock.Seconds());
        state.PauseTiming();
        Check(ran, "the transfer failed");
        CheckCopied();
        // The next iteration begins by pausing, which needs a running timer.
        state.ResumeTiming();
    }
    state.counters["persons"] = Persons();
}

// One prepared insert per table fed by a select of the attached older file, every value bound
// as it was read, in one transaction.
void RawCopy(sqlite3* db) {
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK, sqlite3_errmsg(db));
    for (const char* table : Tables) {
        sqlite3_stmt* read = nullptr;
        Check(sqlite3_prepare_v2(db, (std::string("SELECT * FROM OLD.") + table).c_str(), -1, &read,
                                 nullptr) == SQLITE_OK,
              sqlite3_errmsg(db));
        const int columns = sqlite3_column_count(read);
        std::string names, marks;
        for (int c = 0; c < columns; ++c) {
            // The insert names its columns as the select returned them, so the two tables may
            // order theirs differently. Columns a, b, c give "a,b,c" and "?,?,?".
            names += (c ? "," : "") + std::string(sqlite3_column_name(read, c));
            marks += c ? ",?" : "?";
        }
        sqlite3_stmt* write = nullptr;
        const std::string insert =
            std::string("INSERT INTO main.") + table + "(" + names + ") VALUES(" + marks + ")";
        Check(sqlite3_prepare_v2(db, insert.c_str(), -1, &write, nullptr) == SQLITE_OK,
              sqlite3_errmsg(db));
        // The loop also ends on a read error; the rows then missing are caught by the count
        // comparison in CheckCopied.
        while (sqlite3_step(read) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                sqlite3_bind_value(write, c + 1, sqlite3_column_value(read, c));
            Check(sqlite3_step(write) == SQLITE_DONE, sqlite3_errmsg(db));
            // A stepped statement must be reset before it takes new bindings; the old ones are all
            // overwritten in the next pass.
            sqlite3_reset(write);
        }
        sqlite3_finalize(write);
        sqlite3_finalize(read);
    }
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, sqlite3_errmsg(db));
}

void BM_RawCopy(benchmark::State& state) {
    Env();
    for (auto _ : state) {
        state.PauseTiming();
        Env().EmptyClient();
        sqlite3* db = nullptr;
        Check(sqlite3_open(Env().DBFile.c_str(), &db) == SQLITE_OK, "open");
        // The environment's own connection stays open on the same file, so a lock is waited for up
        // to five seconds instead of failing at once.
        sqlite3_busy_timeout(db, 5000);
        const std::string attach =
            "ATTACH DATABASE 'file:" + Env().OlderFile().string() + "?mode=ro' AS OLD";
        // The synchronous setting belongs to the connection, so each newly opened one needs it
        // again. With FULL, the commit inside the timed copy includes syncing the log to disk.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr,
                     nullptr);
        Check(sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK,
              sqlite3_errmsg(db));
        state.ResumeTiming();
        benchenv::TStopwatch clock;
        RawCopy(db);
        Runs.Add("raw copy", clock.Seconds());
        state.PauseTiming();
        // Closed outside both clocks, and before the next iteration empties the tables.
        sqlite3_close(db);
        CheckCopied();
        state.ResumeTiming();
    }
    state.counters["persons"] = Persons();
}

BENCHMARK(BM_RawCopy)->Apply(benchenv::WholeRuns);
BENCHMARK(BM_Transfer)->Apply(benchenv::WholeRuns);

}  // namespace

int main(int argc, char** argv) {
    // Takes the library's own flags out of argv first, so that the check below sees only the
    // leftovers.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // These names must match the registered functions.
    benchenv::RunRounds({"BM_Transfer", "BM_RawCopy"});
    benchmark::Shutdown();
    // The labels must be the ones the benchmarks pass to Runs.Add.
    Runs.Print("transfer", "raw copy", 3.0, 0, Persons());
    // Torn down here rather than during static destruction, while the statics its destructor may
    // rely on still exist.
    TheEnv.reset();
    return benchenv::GoalsExitCode();
}
