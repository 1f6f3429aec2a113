// The month run of the calculation service (CalcTax without a selection) over the 100000 persons
// of CompanyFixture.h (ULV_BENCH_ROWS for the scaling runs) with one wage row each, every row
// flagged for calculation, January's and February's rows already calculated, and the
// previous-period figures of all but the month's entrants: the query of the persons to
// calculate, the previous-period figures, the month's wage rows, the cumulative calculation and
// the writing of totals, split rows and cleared flags. Beside it, in
// the same process, a plain SQLite read of the same wage and previous-period rows (the columns
// the run reads) and an insert of as many result rows with one prepared statement in one
// transaction; and a second plain SQLite anchor with the same reads and every write the run makes
// (results, split rows, cleared flags). main prints the medians and the ratio to each anchor.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ClientBenchEnv.h"
#include "CompanyFixture.h"
#include "codedict/f_CodeDictImpl.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "payeecore/core/f_NsrItemsImpl.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "testing/FakeNeighbours.h"
#include "withholdcore/calc/f_YKYJTaxCalcImpl.h"

namespace {

using benchenv::Check;
using benchenv::TStopwatch;
using benchenv::WholeRuns;
using namespace withholdcore;

const int32_t Rows = benchfixture::RowsFromEnv(100000);
constexpr int32_t Agent = benchfixture::Agent;
constexpr const char* Month = benchfixture::Month;

using benchfixture::PersonId;

// ULV_BENCH_CACHE_MB sets the page cache of all three connections, the run's and both anchors'
// (unset, the run keeps the product's 32 MB and the anchors SQLite's 2 MB);
// ULV_BENCH_PAGE_SIZE the file's page size. They are for finding the setting under which the
// three grow alike with the company, within the memory goal.
std::vector<std::string> CacheSetting() {
    const char* text = std::getenv("ULV_BENCH_CACHE_MB");
    const long mb = text ? std::strtol(text, nullptr, 10) : 0;
    if (mb <= 0) return {};
    const std::string kb = std::to_string(mb * 1024);
    return {"PRAGMA cache_size = -" + kb, "PRAGMA cache_spill = -" + kb};
}

void SetCache(sqlite3* db) {
    for (const auto& sql : CacheSetting())
        Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK,
              sqlite3_errmsg(db));
}

// The page size can change only outside the log's journal mode, before the file holds rows.
void SetPageSize(dbgate::IDBMechanism& db) {
    const char* text = std::getenv("ULV_BENCH_PAGE_SIZE");
    const long size = text ? std::strtol(text, nullptr, 10) : 0;
    if (size <= 0) return;
    for (const std::string& sql :
         {std::string("PRAGMA journal_mode = DELETE"), "PRAGMA page_size = " + std::to_string(size),
          std::string("VACUUM"), std::string("PRAGMA journal_mode = WAL")}) {
        auto query = db.NewQuery();
        Check(query->OpenSQL(sql), query->GetLastError());
    }
    auto query = db.NewQuery();
    Check(query->OpenSQL("PRAGMA page_size"), query->GetLastError());
    Check(query->GetRecord()->Field(0)->AsInteger() == size, "page size not taken");
}

// The agent's built-in income items, the month's wage rows and the previous-period figures.
void FillRows(dbgate::IDBMechanism& db) {
    SetPageSize(db);
    auto items = db.NewCommand();
    Check(items->ExecuteSQL("INSERT INTO PZB_NEW (KJYWRID, LXID, GZXX, GXSJ) VALUES (7, 'sdxxGz', "
                            "'{}', '2019-03-01 00:00:00')"),
          items->GetLastError());
    benchfixture::StoreWageRows(db, Rows, true);
    // January's and February's wage rows, calculated long ago, stay in the table as they do in
    // a company's March: the run reads the month's rows among them. The copy goes through a
    // temporary table on disk: held in memory, as the connection keeps its temporary tables, it
    // made the process's peak (a copy of every wage row), which is the harness's, not the run's.
    for (const char* sql :
         {"PRAGMA temp_store = FILE",
          "CREATE TEMP TABLE EarlierWages AS SELECT * FROM Ulv_YKYJ_GZXJB",
          "UPDATE temp.EarlierWages SET GXBZ = 0, SDYF = '201901', QSRQ = '2019-01-01', "
          "ZZRQ = '2019-01-31'",
          "INSERT INTO Ulv_YKYJ_GZXJB SELECT * FROM temp.EarlierWages",
          "UPDATE temp.EarlierWages SET SDYF = '201902', QSRQ = '2019-02-01', "
          "ZZRQ = '2019-02-28'",
          "INSERT INTO Ulv_YKYJ_GZXJB SELECT * FROM temp.EarlierWages",
          "DROP TABLE temp.EarlierWages", "PRAGMA temp_store = MEMORY"}) {
        auto command = db.NewCommand();
        Check(command->ExecuteSQL(sql), command->GetLastError());
    }
    benchfixture::StorePrevious(db, Rows);
}

// The company's persons as the person manager holds them once initialised.
class TBenchNsrManager : public testsupport::TNullTaxNsrManager {
public:
    TBenchNsrManager() {
        for (int32_t i = 0; i < Rows; ++i) {
            const auto p = benchfixture::PersonAt(i);
            auto person = rtl::MakeRef<payeecore::TNsrItem>(payeecore::TNsrItem::TStoredRow{});
            person->SetNSRID(p.NSRID);
            person->SetXM(p.XM);
            person->SetZZLX(p.ZZLX);
            person->SetZZHM(p.ZZHM);
            person->SetGJ(p.GJ);
            const auto start = rtl::TryParseDateTime(p.Start);
            if (start) person->SetRZSGRQ(*start);
            person->SetSFGY(true);
            // As the loader leaves every person it fills.
            person->ShrinkTexts();
            FPersons->AddNsr(rtl::Ref<payeecore::INsrItem>(person.Get()));
        }
    }
    rtl::Ref<payeecore::INsrItems> GetAllNsrItems() override { return FPersons; }
    rtl::Ref<payeecore::INsrItems> NewNsrItems() override {
        return rtl::Query<payeecore::INsrItems>(rtl::MakeRef<payeecore::TNsrItems>());
    }

private:
    rtl::Ref<payeecore::INsrItems> FPersons =
        rtl::Query<payeecore::INsrItems>(rtl::MakeRef<payeecore::TNsrItems>());
};

// The declaration manager's current income month.
class TBenchDeclareManager : public testsupport::TNullYKYJDeclareManager {
public:
    std::string ClassName() const override { return "TBenchDeclareManager"; }
    int32_t Init() override { return 0; }
    std::string GetSDYF() override { return Month; }
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FError; }
    void SetSDYF(std::string_view) override {}
    void ClearCurDeclareInfo() override {}
    bool IsDeclared() override { return false; }

private:
    rtl::Ref<framework::IErrorInfo> FError = framework::CreateErrorInfo();
};

// The client with the wage rows, the real dictionaries (the formula file this build encrypted
// into its installation), the persons and the declaration manager's month.
class TBenchEnv {
public:
    TBenchEnv() {
        auto& factory = FClient.Factory();
        factory.RegisterService(
            codedict::ICodeDictService::IID,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<codedict::TCodeDictService>()));
        factory.RegisterService(payeecore::ITaxNsrManager::IID,
                                rtl::Query<rtl::IInterface>(rtl::MakeRef<TBenchNsrManager>()));
        FCategory->Declare = rtl::MakeRef<TBenchDeclareManager>();
        factory.RegisterService(IUlv_YKYJ_CategoryManager::IID,
                                rtl::Query<rtl::IInterface>(FCategory));
        // The category fake is also the item managers' income month, as the real one is.
        factory.RegisterService(withholdcore::IYKYJIncomeMonth::IID,
                                rtl::Query<rtl::IInterface>(FCategory));
        benchenv::TClientBenchEnv::SetAgentAndMonth(Agent, Month);
        for (const auto& sql : CacheSetting()) Exec(sql.c_str());
        // The formula dictionary's first load derives its key once per process (0.2 s): loaded
        // here, it stays out of the first timed run, which alone would otherwise carry it.
        Check(framework::GetCodeDictService()->GetJSGSCodeDict() != nullptr, "formula dictionary");
    }

    const std::string& DBFile() const { return FClient.DBFile(); }
    dbgate::IDBMechanism& DB() { return FClient.DB(); }
    void Exec(const char* sql) {
        auto command = FClient.DB().NewCommand();
        Check(command->ExecuteSQL(sql), command->GetLastError());
    }
    std::string Text(const char* sql) {
        auto query = FClient.DB().NewQuery();
        Check(query->OpenSQL(sql), query->GetLastError());
        return query->GetRecord()->Field(0)->AsString();
    }
    int32_t Count(const char* sql) {
        auto query = FClient.DB().NewQuery();
        Check(query->OpenSQL(sql), query->GetLastError());
        return query->GetRecord()->Field(0)->AsInteger();
    }
    // Every row to calculate again, no results, and a compact file: without the VACUUM each run
    // after the first writes into the pages the deleted results freed and takes half as long
    // again, which measures the file's history rather than the run.
    // With ULV_BENCH_COLD the file is left as the fixture wrote it before the first run and
    // never compacted: a process that starts on a file as a company has it.
    void Reset() {
        if (Cold() && !FRunBefore) {
            FRunBefore = true;
            FClient.FoldLog();
            return;
        }
        Exec("UPDATE Ulv_YKYJ_GZXJB SET GXBZ = 1 WHERE SDYF = '201903'");
        Exec("DELETE FROM Ulv_YKYJ_GZXJJSB");
        Exec("DELETE FROM Ulv_YKYJ_GZXJFCB");
        // VACUUM builds the new file in a temporary database that takes the connection's
        // settings: held in memory, with the client's cache for it and for the copy back, it
        // made the process's peak, above the run's. A connection of the harness's own, with
        // SQLite's small defaults, keeps the reset below the run.
        if (!Cold()) {
            sqlite3* db = benchenv::OpenRawWriter(FClient.DBFile());
            char* error = nullptr;
            const bool ok = sqlite3_exec(db, "VACUUM", nullptr, nullptr, &error) == SQLITE_OK;
            const std::string what = error ? error : "";
            sqlite3_free(error);
            sqlite3_close(db);
            Check(ok, "VACUUM: " + what);
            // The client's cache still holds pages of the file before the VACUUM, which its next
            // read drops anyway: dropped here, neither benchmark starts beside them.
            Exec("PRAGMA shrink_memory");
        }
        // Not in the run that follows.
        FClient.FoldLog();
    }

    static bool Cold() { return std::getenv("ULV_BENCH_COLD") != nullptr; }

private:
    bool FRunBefore = false;
    benchenv::TClientBenchEnv FClient{"taxcalcbench", FillRows};
    rtl::Ref<testsupport::TNullYKYJCategoryManager> FCategory =
        rtl::MakeRef<testsupport::TNullYKYJCategoryManager>();
};

std::unique_ptr<TBenchEnv> TheEnv;

// The cumulative method worked out again from the fixture, without the engine's code: the basic
// deduction of 5000.00 for each month worked here this year, the taxable income, the annual rate
// table and the tax, in whole cents.
struct TExpectedTax {
    int64_t JCFY, YNSSDE, SL, SSKCS, YNSE, YKJSE, YBTSE;
};

TExpectedTax ExpectedTax(int32_t i) {
    const benchfixture::TPerson p = benchfixture::PersonAt(i);
    const benchfixture::TWage w = benchfixture::WageAt(i);
    const int64_t months = p.MonthsBefore + 1;
    const auto cents = [](rtl::Currency c) { return c.Raw() / 100; };
    TExpectedTax t{};
    t.JCFY = 500000 * months;
    const int64_t taxable = months * (cents(w.SRE) - cents(w.MSSD) - cents(w.BQZXKCHJ()) -
                                      cents(w.BQZXFJKCHJ())) -
                            t.JCFY;
    t.YNSSDE = std::max<int64_t>(taxable, 0);
    struct TBracket {
        int64_t Upto, Rate, Quick;
    };
    static constexpr TBracket brackets[] = {
        {3600000, 3, 0},           {14400000, 10, 252000},  {30000000, 20, 1692000},
        {42000000, 25, 3192000},   {66000000, 30, 5292000}, {96000000, 35, 8592000},
        {std::numeric_limits<int64_t>::max(), 45, 18192000}};
    for (const auto& b : brackets) {
        if (t.YNSSDE <= b.Upto) {
            t.SL = b.Rate;
            t.SSKCS = b.Quick;
            break;
        }
    }
    // Half a cent and more rounds up.
    t.YNSE = std::max<int64_t>((t.YNSSDE * t.SL + 50) / 100 - t.SSKCS, 0);
    // Withheld already: the months before and the month's own row.
    t.YKJSE = cents(w.YKJSE) * months;
    // Nothing to withhold when more was withheld than is due.
    t.YBTSE = std::max<int64_t>(t.YNSE - t.YKJSE, 0);
    return t;
}

// Every person's result against the worked-out figures; `skew` is added to the expected tax of
// person 0, to see the check fail.
void CheckEveryPersonsTax(dbgate::IDBMechanism& db, int64_t skew) {
    auto query = db.NewQuery();
    Check(query->OpenSQL(
              "SELECT NSRID, JCFY, YNSSDE, SL, SSKCS, YNSE, YKJSE, YBTSE FROM Ulv_YKYJ_GZXJJSB"),
          query->GetLastError());
    int32_t checked = 0;
    for (; !query->Eof(); query->Next()) {
        auto record = query->GetRecord();
        const std::string id = record->Field(0)->AsString();
        Check(id.size() == 8 && id[0] == 'N', "person id " + id);
        const int32_t i = static_cast<int32_t>(std::strtol(id.c_str() + 1, nullptr, 10));
        TExpectedTax want = ExpectedTax(i);
        if (i == 0) want.YNSE += skew;
        const auto cents = [&](int f) { return record->Field(f)->AsCurrency().Raw() / 100; };
        const int64_t got[] = {cents(1), cents(2), record->Field(3)->AsInteger(),
                               cents(4), cents(5), cents(6), cents(7)};
        const int64_t expected[] = {want.JCFY,  want.YNSSDE, want.SL,   want.SSKCS,
                                    want.YNSE,  want.YKJSE,  want.YBTSE};
        static const char* names[] = {"JCFY", "YNSSDE", "SL", "SSKCS", "YNSE", "YKJSE", "YBTSE"};
        for (int c = 0; c < 7; ++c)
            Check(got[c] == expected[c],
                  rtl::Format("%s of %s: %d, worked out %d", {std::string(names[c]), id,
                                                               got[c], expected[c]}));
        ++checked;
    }
    Check(checked == Rows, "persons checked");
}

// ULV_BENCH_SKEW_CENTS=1 makes the check expect one cent more of person 0's tax: the run must
// then stop with the person's figures.
int64_t SkewFromEnv() {
    const char* text = std::getenv("ULV_BENCH_SKEW_CENTS");
    return text ? std::strtoll(text, nullptr, 10) : 0;
}

TBenchEnv& Env() {
    if (!TheEnv) TheEnv = std::make_unique<TBenchEnv>();
    return *TheEnv;
}

benchenv::TRunTimes Times;
// The sum of the tax still to withhold of the first run, which every later run must repeat.
std::string FirstSum;
// The highest resident memory of any month run, for main's summary.
double RunPeakMb = 0;
double ProcessPeakMb = 0;

void BM_MonthRun(benchmark::State& state) {
    auto& env = Env();
    auto manager = rtl::MakeRef<TYKYJTaxCalcManager>();
    double before = 0, peak = 0, sqlitePeak = 0, cachePeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        env.Reset();
        // What the fixture and the reset freed goes back to the system, so that the resident
        // memory is what the run starts with.
        malloc_trim(0);
        before = std::max(before, benchenv::CurrentRssMb());
        // The reset also lowers what getrusage and /usr/bin/time report: the peak so far is
        // kept here.
        ProcessPeakMb = std::max(ProcessPeakMb, benchenv::PeakRssSoFarMb());
        benchenv::ResetPeakRss();
        sqlite3_memory_highwater(1);
        int current = 0, highest = 0;
        sqlite3_status(SQLITE_STATUS_PAGECACHE_OVERFLOW, &current, &highest, 1);
        state.ResumeTiming();
        TStopwatch watch;
        const int32_t result = manager->CalcTax(nullptr);
        Times.Add("month run", watch.Seconds());
        state.PauseTiming();
        peak = std::max(peak, benchenv::PeakRssSoFarMb());
        sqlitePeak = std::max(sqlitePeak, sqlite3_memory_highwater(0) / 1048576.0);
        sqlite3_status(SQLITE_STATUS_PAGECACHE_OVERFLOW, &current, &highest, 0);
        cachePeak = std::max(cachePeak, highest / 1048576.0);
        Check(result == 0, "run: " + manager->GetErrorInfo()->GetErrorMsg());
        Check(env.Count("SELECT count(*) FROM Ulv_YKYJ_GZXJJSB") == Rows, "results");
        Check(env.Count("SELECT count(*) FROM Ulv_YKYJ_GZXJFCB") == Rows, "split rows");
        Check(env.Count("SELECT count(*) FROM Ulv_YKYJ_GZXJB WHERE GXBZ = 1") == 0, "flags");
        Check(env.Count("SELECT count(*) FROM Ulv_YKYJ_GZXJB WHERE SDYF = '201903'") == Rows,
              "the month's wage rows");
        // ULV_BENCH_FAULT: one person's amount to withhold a cent off, as a faulty run would
        // leave it.
        if (benchenv::PlantFault())
            env.Exec("UPDATE Ulv_YKYJ_GZXJJSB SET YBTSE = YBTSE + 0.01 WHERE rowid = "
                     "(SELECT max(rowid) FROM Ulv_YKYJ_GZXJJSB)");
        const std::string sum = env.Text("SELECT printf('%.2f', sum(YBTSE)) FROM Ulv_YKYJ_GZXJJSB");
        if (FirstSum.empty()) FirstSum = sum;
        Check(sum == FirstSum, "tax still to withhold " + sum + " after " + FirstSum);
        CheckEveryPersonsTax(env.DB(), SkewFromEnv());
        state.ResumeTiming();
    }
    state.counters["rows"] = Rows;
    // The persons, dictionaries and database the run starts with, and the highest the process
    // reached during a run.
    state.counters["rss_before_mb"] = before;
    state.counters["run_peak_rss_mb"] = peak;
    // SQLite's own part of it: the page cache with the pages the run changed, statements.
    state.counters["sqlite_peak_mb"] = sqlitePeak;
    // The page cache's part of that (pages the connections hold, changed or read).
    state.counters["sqlite_cache_peak_mb"] = cachePeak;
    RunPeakMb = std::max(RunPeakMb, peak);
}

// What the raw anchors read of a wage row: the 14 amounts the run reads stand, with two figured
// from them, for the 16 amounts of a result.
struct TRawRow {
    std::string NSRID;
    double Values[16];
};

// The month's flagged wage rows with the columns the run reads; a row's amounts start at
// column 2.
constexpr const char* RawWageColumns =
    "NSRID, SDXM, SRE, MSSD, BQZXKCHJ, BQZXFJKCHJ, BQQTKCHJ, JMSE, YKJSE, ZNJYZC, ZFDKLXZC, ZFZJZC, "
    "SYLRZC, JXJYZC, ZYKCDJZE, ZXFJKCHJLJ";
constexpr const char* RawWageWhere = " FROM Ulv_YKYJ_GZXJB WHERE KJYWRID = ? AND SDYF = ? AND GXBZ = ?";

sqlite3_stmt* PrepareRaw(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK, sqlite3_errmsg(db));
    return stmt;
}

void ReadRawAmounts(sqlite3_stmt* stmt, TRawRow& row) {
    row.NSRID = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    for (int c = 0; c < 14; ++c) row.Values[c] = sqlite3_column_double(stmt, c + 2);
    row.Values[14] = row.Values[0] - row.Values[1] - row.Values[2];
    row.Values[15] = row.Values[14] * 0.03;
}

// The previous-period rows with the columns the run reads.
void ReadRawPrevious(sqlite3* db, std::vector<TRawRow>& earlier) {
    sqlite3_stmt* stmt = PrepareRaw(
        db,
        "SELECT NSRID, SDXM, SRE, MSSR, ZXKC, ZXFJKC, QTKC, JMSE, YKJSE, GXBZ, ZNJYZC, SYLRZC, "
        "ZFDKLXZC, ZFZJZC, JXJYZC, ZYKCDJZE, SDYF, KJYWRID FROM Ulv_YKYJ_WYLJB WHERE KJYWRID = ? "
        "AND SDYF = ?");
    sqlite3_bind_int(stmt, 1, Agent);
    sqlite3_bind_text(stmt, 2, Month, -1, SQLITE_STATIC);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        TRawRow row;
        row.NSRID = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        for (int c = 0; c < 16; ++c) row.Values[c] = sqlite3_column_double(stmt, c + 2);
        earlier.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
}

// The company, the month and the person: the first three values of a result and a split row.
void BindRawKey(sqlite3_stmt* stmt, const TRawRow& row) {
    sqlite3_bind_int(stmt, 1, Agent);
    sqlite3_bind_text(stmt, 2, Month, -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt, 3, row.NSRID.c_str(), -1, SQLITE_STATIC);
}

// Runs a bound write and readies the statement for the next values.
void StepRaw(sqlite3* db, sqlite3_stmt* stmt) {
    Check(sqlite3_step(stmt) == SQLITE_DONE, sqlite3_errmsg(db));
    sqlite3_reset(stmt);
}

// One result row per row, with one prepared statement, in the caller's transaction.
template <class TRow>
void InsertRawResults(sqlite3* db, const std::vector<TRow>& rows) {
    sqlite3_stmt* stmt = PrepareRaw(
        db,
        "INSERT OR REPLACE INTO Ulv_YKYJ_GZXJJSB (KJYWRID, SDYF, NSRID, SRE, MSSR, ZXKC, QTKC, "
        "ZXFJKC, KCXMHJ, JCFY, YNSSDE, SL, SSKCS, YNSE, JMSE, YINGKJSE, YKJSE, YBTSE, ZYKCDJZE) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const auto& row : rows) {
        BindRawKey(stmt, row);
        for (int c = 0; c < 16; ++c) sqlite3_bind_double(stmt, c + 4, row.Values[c]);
        StepRaw(db, stmt);
    }
    sqlite3_finalize(stmt);
}

void CommitRaw(sqlite3* db) {
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, sqlite3_errmsg(db));
}

// On a connection of its own: the wage rows of the month with the columns the run reads, each
// row's values kept, then one result row per wage row written with one prepared statement in one
// transaction.
void BM_RawReadAndWrite(benchmark::State& state) {
    auto& env = Env();
    sqlite3* db = benchenv::OpenRawWriter(env.DBFile());
    SetCache(db);
    const std::string select = std::string("SELECT ") + RawWageColumns + RawWageWhere;
    for (auto _ : state) {
        state.PauseTiming();
        env.Reset();
        // As before a month run: otherwise the anchor starts on what the runs before it freed.
        malloc_trim(0);
        std::vector<TRawRow> rows, earlier;
        rows.reserve(Rows);
        earlier.reserve(Rows);
        state.ResumeTiming();
        TStopwatch watch;
        sqlite3_stmt* stmt = PrepareRaw(db, select);
        sqlite3_bind_int(stmt, 1, Agent);
        sqlite3_bind_text(stmt, 2, Month, -1, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 3, 1);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            TRawRow row;
            ReadRawAmounts(stmt, row);
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        ReadRawPrevious(db, earlier);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        InsertRawResults(db, rows);
        CommitRaw(db);
        Times.Add("raw read and write", watch.Seconds());
        state.PauseTiming();
        Check(rows.size() == static_cast<size_t>(Rows), "read rows");
        Check(env.Count("SELECT count(*) FROM Ulv_YKYJ_GZXJJSB") == Rows, "written rows");
        rows.clear();
        earlier.clear();
        state.ResumeTiming();
    }
    sqlite3_close(db);
    state.counters["rows"] = Rows;
}

// The anchor above with every write the month run makes: besides the result rows, a split row
// per wage row with the columns the run fills (the wage row's item and period, so the read takes
// them too) and the wage rows' flag cleared, all in one transaction. The flags are cleared by
// where the rows are stored, runs of consecutive row ids read taken together, as the run
// clears them.
void BM_RawSameWrites(benchmark::State& state) {
    auto& env = Env();
    sqlite3* db = benchenv::OpenRawWriter(env.DBFile());
    SetCache(db);
    struct TWageRow : TRawRow {
        std::string SDXM, QSRQ, ZZRQ;
        int64_t RowId;
    };
    const std::string select =
        std::string("SELECT ") + RawWageColumns + ", QSRQ, ZZRQ, rowid" + RawWageWhere;
    for (auto _ : state) {
        state.PauseTiming();
        env.Reset();
        malloc_trim(0);
        std::vector<TWageRow> rows;
        std::vector<TRawRow> earlier;
        rows.reserve(Rows);
        earlier.reserve(Rows);
        state.ResumeTiming();
        TStopwatch watch;
        sqlite3_stmt* stmt = PrepareRaw(db, select);
        sqlite3_bind_int(stmt, 1, Agent);
        sqlite3_bind_text(stmt, 2, Month, -1, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 3, 1);
        const auto text = [&](int c) {
            return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
        };
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            TWageRow row;
            ReadRawAmounts(stmt, row);
            row.SDXM = text(1);
            row.QSRQ = text(16);
            row.ZZRQ = text(17);
            row.RowId = sqlite3_column_int64(stmt, 18);
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        ReadRawPrevious(db, earlier);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        InsertRawResults(db, rows);
        stmt = PrepareRaw(
            db,
            "INSERT INTO Ulv_YKYJ_GZXJFCB (KJYWRID, SDYF, NSRID, SDXM, SRE, MSSR, ZXKC, ZXFJKC, "
            "QTKC, JCFY, YNSSDE, SL, SSKCS, YNSE, JMSE, YINGKJSE, YKJSE, YBTSE, SBSJBZ, ZYKCDJZE, "
            "QSRQ, ZZRQ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const auto& row : rows) {
            BindRawKey(stmt, row);
            sqlite3_bind_text(stmt, 4, row.SDXM.c_str(), -1, SQLITE_STATIC);
            for (int c = 0; c < 14; ++c) sqlite3_bind_double(stmt, c + 5, row.Values[c]);
            sqlite3_bind_int(stmt, 19, 0);
            sqlite3_bind_double(stmt, 20, row.Values[12]);
            sqlite3_bind_text(stmt, 21, row.QSRQ.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 22, row.ZZRQ.c_str(), -1, SQLITE_STATIC);
            StepRaw(db, stmt);
        }
        sqlite3_finalize(stmt);
        std::vector<int64_t> ids;
        ids.reserve(rows.size());
        for (const auto& row : rows) ids.push_back(row.RowId);
        std::sort(ids.begin(), ids.end());
        stmt = PrepareRaw(db, "UPDATE Ulv_YKYJ_GZXJB SET GXBZ = 0 WHERE rowid BETWEEN ? AND ?");
        for (size_t first = 0; first < ids.size();) {
            size_t last = first;
            while (last + 1 < ids.size() && ids[last + 1] == ids[last] + 1) ++last;
            sqlite3_bind_int64(stmt, 1, ids[first]);
            sqlite3_bind_int64(stmt, 2, ids[last]);
            StepRaw(db, stmt);
            first = last + 1;
        }
        sqlite3_finalize(stmt);
        CommitRaw(db);
        Times.Add("raw same writes", watch.Seconds());
        state.PauseTiming();
        Check(rows.size() == static_cast<size_t>(Rows), "read rows");
        // What the month run's checks count holds after this anchor too.
        Check(env.Count("SELECT count(*) FROM Ulv_YKYJ_GZXJJSB") == Rows, "results");
        Check(env.Count("SELECT count(*) FROM Ulv_YKYJ_GZXJFCB") == Rows, "split rows");
        Check(env.Count("SELECT count(*) FROM Ulv_YKYJ_GZXJB WHERE GXBZ = 1") == 0, "flags");
        Check(env.Count("SELECT count(*) FROM Ulv_YKYJ_GZXJB WHERE SDYF = '201903'") == Rows,
              "the month's wage rows");
        rows.clear();
        earlier.clear();
        state.ResumeTiming();
    }
    sqlite3_close(db);
    state.counters["rows"] = Rows;
}

BENCHMARK(BM_MonthRun)->Apply(WholeRuns);
BENCHMARK(BM_RawReadAndWrite)->Apply(WholeRuns);
BENCHMARK(BM_RawSameWrites)->Apply(WholeRuns);

// ULV_BENCH_BASE_US_A_ROW: a person's time in the run, the first anchor and the second at 100000
// persons ("run,raw,same", as the 100000 run's "a person:" line gives them); nothing when unset
// or malformed.
std::optional<std::array<double, 3>> BaseFromEnv() {
    const char* text = std::getenv("ULV_BENCH_BASE_US_A_ROW");
    if (!text) return std::nullopt;
    std::array<double, 3> base{};
    char* end = const_cast<char*>(text);
    for (size_t i = 0; i < base.size(); ++i) {
        base[i] = std::strtod(end, &end);
        if (!(base[i] > 0) || (i + 1 < base.size() && *end++ != ',')) return std::nullopt;
    }
    return base;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchenv::RunRounds({"BM_MonthRun", "BM_RawReadAndWrite", "BM_RawSameWrites"});
    benchmark::Shutdown();
    // 100000 persons within 1.5 s, and at every size at most 1.2 times the second anchor, which
    // makes the run's own reads and writes with no code of ours. The first anchor stays as a
    // figure: the split rows and the flags alone cost SQLite about as much as its whole.
    const bool scaling = Rows > 100000;
    Times.Print("month run", "raw read and write", 0, scaling ? 0 : 1.5, Rows);
    Times.Print("month run", "raw same writes", 1.2, scaling ? 0 : 1.5, Rows);
    // What SQLite alone takes for the run's reads and writes against the first anchor: the
    // least the run's ratio to that anchor can be, whatever its own code costs.
    Times.Print("raw same writes", "raw read and write", 0);
    const auto run = Times.Median("month run");
    const auto raw = Times.Median("raw read and write");
    const auto same = Times.Median("raw same writes");
    if (run && raw && same) {
        const std::array<double, 3> perRow = {*run * 1e6 / Rows, *raw * 1e6 / Rows,
                                              *same * 1e6 / Rows};
        std::printf("a person: month run %.2f us, raw read and write %.2f us, raw same writes "
                    "%.2f us (ULV_BENCH_BASE_US_A_ROW=%.2f,%.2f,%.2f)\n",
                    perRow[0], perRow[1], perRow[2], perRow[0], perRow[1], perRow[2]);
        // A larger company: each one's time a person against 100000 persons'. SQLite's own cost
        // a row grows with the file (deeper trees, more pages than the cache holds), so the run
        // is judged against the growth of the anchor that makes its writes.
        if (const auto base = BaseFromEnv(); base && scaling) {
            const double growth[] = {perRow[0] / (*base)[0], perRow[1] / (*base)[1],
                                     perRow[2] / (*base)[2]};
            std::printf("growth of a person's time from 100000 to %d persons: month run %.2fx, "
                        "raw read and write %.2fx, raw same writes %.2fx; the run's against "
                        "its writes' %.2f%s\n",
                        Rows, growth[0], growth[1], growth[2], growth[0] / growth[2],
                        benchenv::AtMost(growth[0] / growth[2], 1.2).c_str());
        } else if (scaling) {
            std::printf("growth from 100000 persons not printed: ULV_BENCH_BASE_US_A_ROW not "
                        "given (bench/round gives it from its 100000 run)\n");
        }
    }
    if (RunPeakMb > 0) {
        std::printf("month run: peak resident memory %.0f MB%s, process %.0f MB\n", RunPeakMb,
                    benchenv::AtMost(RunPeakMb, Rows > 100000 ? 1200 : 150, 0, " MB").c_str(),
                    std::max(ProcessPeakMb, benchenv::PeakRssSoFarMb()));
    }
    TheEnv.reset();
    return benchenv::GoalsExitCode();
}
