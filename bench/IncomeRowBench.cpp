// Saving 100000 wage rows of one income month through the wage manager (SaveObjects with
// "SAVETYPE=INSERT;": the save filter, a statement and a savepoint per row, the declaration
// summary) and loading them back through it (LoadObjects of the current month, persons linked
// from the person manager), beside a plain SQLite insert of the same values with one prepared
// statement in one transaction and a plain scan of the same select reading every column as text,
// in the same process, in turns. Each save and load is checked by the sums of the rows stored or
// loaded. main prints the medians and ratios.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ClientBenchEnv.h"
#include "RawInsert.h"
#include "WageBenchEnv.h"
#include "rtl/Format.h"
#include "withholdcore/core/f_Ulv_YKYJ_IncomeColumns.h"

namespace {

using benchenv::Check;
using benchenv::TStopwatch;
using benchenv::WholeRuns;
using namespace withholdcore;

using namespace withholdcore::wagebench;

std::unique_ptr<TBenchEnv> TheEnv;

TBenchEnv& Env() {
    if (!TheEnv) TheEnv = std::make_unique<TBenchEnv>();
    return *TheEnv;
}

// Every run's seconds, for the medians and ratios main prints.
benchenv::TRunTimes Times;

void BM_SaveWageRows(benchmark::State& state) {
    auto& env = Env();
    for (auto _ : state) {
        state.PauseTiming();
        env.ClearRows();
        auto rows = env.NewRows();
        state.ResumeTiming();
        TStopwatch watch;
        const int32_t result = env.Wage->SaveObjects(rows.Get(), "SAVETYPE=INSERT;", nullptr);
        Times.Add("save", watch.Seconds());
        state.PauseTiming();
        rows = nullptr;
        // A successful save hands out its report file in the last error.
        Check(result == 0, env.Wage->GetLastError()->GetErrorMsg());
        Check(env.StoredRows() == Rows, "saved rows");
        // ULV_BENCH_FAULT: one stored income a cent off, as a faulty save would leave it.
        if (benchenv::PlantFault())
            env.Exec("UPDATE Ulv_YKYJ_GZXJB SET SRE = SRE + 0.01 WHERE rowid = (SELECT min(rowid) "
                     "FROM Ulv_YKYJ_GZXJB)");
        const std::string stored = env.StoredSums(), fixture = TBenchEnv::FixtureSums(Rows);
        Check(stored == fixture, "the saved SUM(SRE) SUM(YKJSE) " + stored + ", the rows' " + fixture);
        state.ResumeTiming();
    }
    state.counters["rows"] = Rows;
}

// "SUM(SRE) SUM(YKJSE)" of the loaded rows, as StoredSums writes it.
std::string LoadedSums(IUlv_YKYJ_TaxItems& items) {
    rtl::Currency income, withheld;
    for (int32_t i = 0; i < items.GetCount(); ++i) {
        auto row = items.GetTaxItem(i);
        income += row->GetSRE();
        withheld += row->GetYKJSE();
    }
    return income.ToString(2) + " " + withheld.ToString(2);
}

// The same rows' insert values, taken from the rows before the clock runs, written with one
// prepared statement in one transaction on a connection of its own.
void BM_RawSQLiteInsert(benchmark::State& state) {
    auto& env = Env();
    sqlite3* db = benchenv::OpenRawWriter(env.DBFile());
    for (auto _ : state) {
        state.PauseTiming();
        env.ClearRows();
        auto rows = env.NewRows();
        std::vector<TYKYJSQL> statements;
        statements.reserve(Rows);
        for (int32_t i = 0; i < rows->GetCount(); ++i) {
            auto row = rows->GetTaxItem(i);
            row->SetWYID("0123456789abcdef0123456789abcdef0123456789abcdef");
            statements.push_back(IncomeInsertSQL(TIncomeTable::GZXJ, *row));
        }
        state.ResumeTiming();
        TStopwatch watch;
        benchenv::RawInsert(db, statements);
        Times.Add("raw insert", watch.Seconds());
        state.PauseTiming();
        statements.clear();
        rows = nullptr;
        Check(env.StoredRows() == Rows, "inserted rows");
        state.ResumeTiming();
    }
    sqlite3_close(db);
    state.counters["rows"] = Rows;
}

// Stores the rows once through the manager, for the loads.
void EnsureStored(TBenchEnv& env) {
    if (env.StoredRows() == Rows) return;
    env.ClearRows();
    auto rows = env.NewRows();
    Check(env.Wage->SaveObjects(rows.Get(), "SAVETYPE=INSERT;", nullptr) == 0,
          env.Wage->GetLastError()->GetErrorMsg());
}

void BM_LoadWageRows(benchmark::State& state) {
    auto& env = Env();
    EnsureStored(env);
    for (auto _ : state) {
        TStopwatch watch;
        rtl::Ref<IUlv_YKYJ_TaxItems> items;
        const int32_t result = env.Wage->LoadObjects(items, true, false, nullptr, nullptr, nullptr);
        Times.Add("load", watch.Seconds());
        state.PauseTiming();
        Check(result == 0, env.Wage->GetLastError()->GetErrorMsg());
        Check(items->GetCount() == Rows, "loaded rows");
        // ULV_BENCH_FAULT: one loaded row lost.
        if (benchenv::PlantFault()) items->RemoveTaxItem(items->GetTaxItem(0).Get());
        const std::string loaded = LoadedSums(*items), fixture = TBenchEnv::FixtureSums(Rows);
        Check(loaded == fixture, "the loaded SUM(SRE) SUM(YKJSE) " + loaded + ", the rows' " + fixture);
        items = nullptr;
        state.ResumeTiming();
    }
    state.counters["rows"] = Rows;
}

// The manager's load select (every column, the month's and the item's values bound) on a
// connection of its own, every column of every row read as text.
void BM_RawSQLiteScan(benchmark::State& state) {
    auto& env = Env();
    EnsureStored(env);
    sqlite3* db = nullptr;
    Check(sqlite3_open_v2(env.DBFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK,
          "open");
    for (auto _ : state) {
        TStopwatch watch;
        const int64_t rows = RawReadWageRows(db);
        Times.Add("raw scan", watch.Seconds());
        Check(rows == Rows, "scanned rows");
    }
    sqlite3_close(db);
    state.counters["rows"] = Rows;
}

BENCHMARK(BM_SaveWageRows)->Apply(WholeRuns);
BENCHMARK(BM_RawSQLiteInsert)->Apply(WholeRuns);
BENCHMARK(BM_LoadWageRows)->Apply(WholeRuns);
BENCHMARK(BM_RawSQLiteScan)->Apply(WholeRuns);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchenv::RunRounds({"BM_SaveWageRows", "BM_RawSQLiteInsert", "BM_LoadWageRows", "BM_RawSQLiteScan"});
    benchmark::Shutdown();
    Times.Print("save", "raw insert", 8, 0, Rows);
    Times.Print("load", "raw scan", 6, 0, Rows);
    TheEnv.reset();
    return benchenv::GoalsExitCode();
}
