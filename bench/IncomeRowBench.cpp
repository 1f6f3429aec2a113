// Saving 100000 wage rows of one income month through the wage manager (SaveObjects with
// "SAVETYPE=INSERT;": the save filter, a statement and a savepoint per row, the declaration
// summary) and loading them back through it (LoadObjects of the current month, persons linked
// from the person manager), beside a plain SQLite insert of the same values with one prepared
// statement in one transaction and a plain scan of the same select reading every column as text,
// in the same process. main prints the ratios of the best runs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ClientBenchEnv.h"
#include "codedict/f_CodeDictImpl.h"
#include "codedict/f_SDXMCodeDict.h"
#include "codedict/f_SimpleCodeDicts.h"
#include "codedict/f_ZHCSCodeDict.h"
#include "codedict/f_ZZLXCodeDict.h"
#include "framework/f_Accessors.h"
#include "rtl/Format.h"
#include "testing/FakeNeighbours.h"
#include "withholdcore/core/f_Ulv_YKYJ_IncomeColumns.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/declare/f_Ulv_YKYJ_SBCBImpl.h"

namespace {

using benchenv::Check;
using benchenv::TStopwatch;
using benchenv::WholeRuns;
using namespace withholdcore;

constexpr int32_t Rows = 100000;
constexpr int32_t Agent = 7;
constexpr const char* Month = "201903";

// The person certificate types loaded, the countries and income items built in, and the
// monthly deduction of expenses the wage rows start with.
class TBenchZHCS : public codedict::TZHCSCodeDict {
public:
    rtl::Currency GetYZSFYKCS() override { return rtl::Currency::FromInt(5000); }
};

class TBenchCodeDictService : public codedict::TCodeDictService {
public:
    TBenchCodeDictService() { FZZLX->UpdateDict(0); }
    rtl::Ref<codedict::IZZLXCodeDict> GetZZLXCodeDict() override { return FZZLX; }
    rtl::Ref<codedict::IGJDQCodeDict> GetGJDQCodeDict() override { return FGJDQ; }
    rtl::Ref<codedict::ISDXMCodeDict> GetSDXMCodeDict() override { return FSDXM; }
    rtl::Ref<codedict::IZHCSCodeDict> GetZHCSCodeDict() override { return FZHCS; }

private:
    rtl::Ref<codedict::IZZLXCodeDict> FZZLX = rtl::MakeRef<codedict::TZZLXCodeDict>();
    rtl::Ref<codedict::IGJDQCodeDict> FGJDQ = rtl::MakeRef<codedict::TGJDQCodeDict>();
    rtl::Ref<codedict::ISDXMCodeDict> FSDXM = rtl::MakeRef<codedict::TSDXMCodeDict>();
    rtl::Ref<codedict::IZHCSCodeDict> FZHCS = rtl::MakeRef<TBenchZHCS>();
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

std::string PersonId(int32_t i) { return rtl::Format("N%07d", {i}); }

// One employee per row, each with one change row valid in the month.
void FillPersons(dbgate::IDBMechanism& db) {
    Check(db.StartTransaction(), db.GetLastError());
    auto main = db.NewCommand();
    main->SetSQL(
        "insert into NSRJCXXZB (KJYWRID, NSRID, ZZLX, ZZHM, NSRSBH, GH, XM, GJ, XB, CSNY, GXBZ, "
        "GXSJ, RZZT, SBZT) values (?, ?, 201, ?, ?, ?, ?, '156', 1, '1985-01-05', 1, "
        "'2019-03-01 08:00:00', 2, 2)");
    auto rows = db.NewCommand();
    rows->SetSQL(
        "insert into NSRJCXXBDB (KJYWRID, NSRID, SDYF, BDYF, SFGY, NSRZT) values "
        "(?, ?, '201801', '999999', 1, 0)");
    for (int32_t i = 0; i < Rows; ++i) {
        const std::string id = PersonId(i);
        const std::string number =
            rtl::Format("11010519850105%04d", {i % 10000}) + rtl::Format("%d", {i / 10000});
        main->ClearParams();
        main->SetParam(0, Agent);
        main->SetParam(1, id);
        main->SetParam(2, number);
        main->SetParam(3, number);
        main->SetParam(4, rtl::Format("G%06d", {i}));
        main->SetParam(5, rtl::Format("员工%d", {i}));
        Check(main->Execute(), main->GetLastError());
        rows->ClearParams();
        rows->SetParam(0, Agent);
        rows->SetParam(1, id);
        Check(rows->Execute(), rows->GetLastError());
    }
    Check(db.Commit(), db.GetLastError());
}

// The client with one employee per row, a category manager with the declaration manager and
// the wage manager, and the real declaration summary.
class TBenchEnv {
public:
    TBenchEnv() {
        auto& factory = FClient.Factory();
        factory.RegisterService(codedict::ICodeDictService::IID,
                                rtl::Query<rtl::IInterface>(rtl::MakeRef<TBenchCodeDictService>()));
        FCategory->Declare = rtl::MakeRef<TBenchDeclareManager>();
        factory.RegisterService(IUlv_YKYJ_CategoryManager::IID,
                                rtl::Query<rtl::IInterface>(FCategory));
        factory.RegisterService(IUlv_YKYJ_SBCBManager::IID,
                                rtl::Query<rtl::IInterface>(rtl::MakeRef<TUlv_YKYJ_SBCBManager>()));
        benchenv::TClientBenchEnv::SetAgentAndMonth(Agent, Month);

        std::string message;
        Check(framework::TaxNsrManager()->Init(message, nullptr) == 0,
              "persons: " + framework::TaxNsrManager()->GetErrorInfo()->GetErrorMsg());
        Wage = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
        FCategory->GZXJ = rtl::Ref<IUlv_YKYJ_TaxItemManagerGZXJ>(Wage);
    }
    ~TBenchEnv() {
        Wage = nullptr;
        FCategory->GZXJ = nullptr;
    }

    const std::string& DBFile() const { return FClient.DBFile(); }
    void ClearRows() {
        auto command = FClient.DB().NewCommand();
        Check(command->ExecuteSQL("DELETE FROM Ulv_YKYJ_GZXJB"), command->GetLastError());
    }
    int32_t StoredRows() {
        auto query = FClient.DB().NewQuery();
        Check(query->OpenSQL("SELECT count(*) FROM Ulv_YKYJ_GZXJB"), query->GetLastError());
        return query->GetRecord()->Field(0)->AsInteger();
    }

    // The month's wage rows, one per person, with every part filled.
    rtl::Ref<IUlv_YKYJ_TaxItems> NewRows() {
        auto items = Wage->NewTaxItems();
        for (int32_t i = 0; i < Rows; ++i) {
            rtl::Ref<IUlv_YKYJ_TaxItem> row;
            Check(Wage->NewTaxItem(row, "0101") == 0, Wage->GetLastError()->GetErrorMsg());
            row->SetNSRID(PersonId(i));
            row->SetSRE(rtl::Currency::FromRaw(80000000 + (i % 5000) * 10000));
            row->SetMSSD(rtl::Currency::FromInt(i % 3 == 0 ? 100 : 0));
            auto wage = rtl::Query<IUlv_YKYJ_TaxItemGZXJ>(row);
            auto zxkc = wage->GetBQZXKC();
            zxkc->SetJBYLAOBXF(rtl::Currency::FromInt(640));
            zxkc->SetJBYLBXF(rtl::Currency::FromInt(160));
            zxkc->SetSYBXF(rtl::Currency::FromRaw(400000));
            zxkc->SetZFGJJ(rtl::Currency::FromInt(960));
            auto zxfjkc = wage->GetBQZXFJKC();
            zxfjkc->SetZNJYZC(rtl::Currency::FromInt(1000));
            zxfjkc->SetSYLRZC(rtl::Currency::FromInt(2000));
            auto lj = wage->GetLJZXFJKC();
            lj->SetZNJYZC(rtl::Currency::FromInt(3000));
            lj->SetSYLRZC(rtl::Currency::FromInt(6000));
            wage->GetBQQTKC()->SetNJ(rtl::Currency::FromRaw(1234500));
            row->SetYKJSE(rtl::Currency::FromRaw(456700));
            items->AddTaxItem(row);
        }
        return items;
    }

    rtl::Ref<TUlv_YKYJ_TaxItemManagerGZXJ> Wage;

private:
    benchenv::TClientBenchEnv FClient{"incomebench", FillPersons};
    rtl::Ref<testsupport::TNullYKYJCategoryManager> FCategory =
        rtl::MakeRef<testsupport::TNullYKYJCategoryManager>();
};

std::unique_ptr<TBenchEnv> TheEnv;

TBenchEnv& Env() {
    if (!TheEnv) TheEnv = std::make_unique<TBenchEnv>();
    return *TheEnv;
}

// The best seconds of each benchmark, for the ratios main prints.
struct TBest {
    double Save = std::numeric_limits<double>::max();
    double RawInsert = std::numeric_limits<double>::max();
    double Load = std::numeric_limits<double>::max();
    double RawScan = std::numeric_limits<double>::max();
} Best;

void BM_SaveWageRows(benchmark::State& state) {
    auto& env = Env();
    for (auto _ : state) {
        state.PauseTiming();
        env.ClearRows();
        auto rows = env.NewRows();
        state.ResumeTiming();
        TStopwatch watch;
        const int32_t result = env.Wage->SaveObjects(rows.Get(), "SAVETYPE=INSERT;", nullptr);
        Best.Save = std::min(Best.Save, watch.Seconds());
        state.PauseTiming();
        rows = nullptr;
        // A successful save hands out its report file in the last error.
        Check(result == 0, env.Wage->GetLastError()->GetErrorMsg());
        Check(env.StoredRows() == Rows, "saved rows");
        state.ResumeTiming();
    }
    state.counters["rows"] = Rows;
}

// Binds a statement value as the database gate binds it.
void Bind(sqlite3_stmt* stmt, int index, const dbgate::DBParam& value) {
    using K = dbgate::DBParam::Kind;
    switch (value.GetKind()) {
        case K::Null:
            sqlite3_bind_null(stmt, index);
            break;
        case K::Text:
            sqlite3_bind_text(stmt, index, value.Text().c_str(), -1, SQLITE_STATIC);
            break;
        case K::Int64:
            sqlite3_bind_int64(stmt, index, value.Int());
            break;
        case K::Float:
            sqlite3_bind_double(stmt, index, value.Float());
            break;
        case K::Money:
            if (value.Int() % rtl::Currency::Scale == 0)
                sqlite3_bind_int64(stmt, index, value.Int() / rtl::Currency::Scale);
            else
                sqlite3_bind_double(stmt, index,
                                    static_cast<double>(value.Int()) / rtl::Currency::Scale);
            break;
        case K::DateTime:
            sqlite3_bind_double(stmt, index, value.Float());
            break;
    }
}

// The same rows' insert values, taken from the rows before the clock runs, written with one
// prepared statement in one transaction on a connection of its own.
void BM_RawSQLiteInsert(benchmark::State& state) {
    auto& env = Env();
    sqlite3* db = nullptr;
    Check(sqlite3_open_v2(env.DBFile().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK,
          "open");
    sqlite3_busy_timeout(db, 5000);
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
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        Check(
            sqlite3_prepare_v2(db, statements.front().SQL.c_str(), -1, &stmt, nullptr) == SQLITE_OK,
            sqlite3_errmsg(db));
        for (const auto& statement : statements) {
            for (size_t p = 0; p < statement.Params.size(); ++p)
                Bind(stmt, static_cast<int>(p) + 1, statement.Params[p]);
            Check(sqlite3_step(stmt) == SQLITE_DONE, sqlite3_errmsg(db));
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK,
              sqlite3_errmsg(db));
        Best.RawInsert = std::min(Best.RawInsert, watch.Seconds());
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
        Best.Load = std::min(Best.Load, watch.Seconds());
        Check(result == 0, env.Wage->GetLastError()->GetErrorMsg());
        Check(items->GetCount() == Rows, "loaded rows");
        state.PauseTiming();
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
    const char* sql =
        "SELECT t.* FROM Ulv_YKYJ_GZXJB t WHERE t.KJYWRID=? AND t.SDYF>=? AND t.SDYF<=? "
        "AND SDXM=? order by t.rowid asc";
    for (auto _ : state) {
        TStopwatch watch;
        sqlite3_stmt* stmt = nullptr;
        Check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK, sqlite3_errmsg(db));
        sqlite3_bind_int(stmt, 1, Agent);
        sqlite3_bind_text(stmt, 2, Month, -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 3, Month, -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 4, "0101", -1, SQLITE_STATIC);
        int64_t rows = 0;
        size_t bytes = 0;
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                const unsigned char* text = sqlite3_column_text(stmt, c);
                bytes += text ? static_cast<size_t>(sqlite3_column_bytes(stmt, c)) : 0;
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
        Best.RawScan = std::min(Best.RawScan, watch.Seconds());
        benchmark::DoNotOptimize(bytes);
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double max = std::numeric_limits<double>::max();
    if (Best.Save < max && Best.RawInsert < max) {
        std::printf("save: %.3f s, raw insert: %.3f s, ratio %.2f (target at most 8)\n", Best.Save,
                    Best.RawInsert, Best.Save / Best.RawInsert);
    }
    if (Best.Load < max && Best.RawScan < max) {
        std::printf("load: %.3f s, raw scan: %.3f s, ratio %.2f (target at most 6)\n", Best.Load,
                    Best.RawScan, Best.Load / Best.RawScan);
    }
    TheEnv.reset();
    return 0;
}
