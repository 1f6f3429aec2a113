// The person manager's Init over the 100000 stored persons of CompanyFixture.h, beside a plain SQLite scan
// of the same rows (the loader's two selects and its change-row select, every column read as
// text) in the same process, in turns. Each Init and scan is checked: every stored person read.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchCodeDicts.h"
#include "ClientBenchEnv.h"
#include "CompanyFixture.h"
#include "framework/f_Accessors.h"
#include "payeecore/core/f_NsrDAO.h"
#include "payeecore/core/f_TaxNsrManager.h"
#include "rtl/Format.h"

namespace {

const int32_t Persons = benchfixture::RowsFromEnv(100000);
constexpr int32_t Agent = benchfixture::Agent;

double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double CurrentRssMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024.0) / 1024.0;
}

// The company of CompanyFixture.h, with a second change row for one person in five (a change of
// state this year).
void FillDatabase(dbgate::IDBMechanism& db) {
    benchfixture::StorePersons(db, Persons);
    db.StartTransaction();
    auto rows = db.NewCommand();
    rows->SetSQL(
        "UPDATE NSRJCXXBDB SET BDYF = '201812' WHERE KJYWRID = ? AND SDYF = '201801' AND "
        "CAST(substr(NSRID, 2) AS INTEGER) % 5 = 0");
    rows->SetParam(0, Agent);
    rows->Execute();
    rows->SetSQL(
        "INSERT INTO NSRJCXXBDB (KJYWRID, NSRID, SDYF, BDYF, SFGY, NSRZT) SELECT KJYWRID, NSRID, "
        "'201901', '999999', 1, CAST(substr(NSRID, 2) AS INTEGER) % 20 = 0 FROM NSRJCXXBDB WHERE "
        "KJYWRID = ? AND BDYF = '201812'");
    rows->ClearParams();
    rows->SetParam(0, Agent);
    rows->Execute();
    db.Commit();
}

// The client with its persons and the dictionaries the manager reads.
class TBenchEnv {
public:
    TBenchEnv() {
        FClient.Factory().RegisterService(
            codedict::ICodeDictService::IID,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<TBenchCodeDictService>(true)));
        benchenv::TClientBenchEnv::SetAgentAndMonth(Agent, "201903");
    }

    const std::string& DBFile() const { return FClient.DBFile(); }

private:
    benchenv::TClientBenchEnv FClient{"nsrbench", FillDatabase};
};

// Made on first use and taken down by main, before the library's own statics go.
std::unique_ptr<TBenchEnv> TheEnv;

TBenchEnv& Env() {
    if (!TheEnv) TheEnv = std::make_unique<TBenchEnv>();
    return *TheEnv;
}

benchenv::TRunTimes Times;
double LoadedMb = 0, PeakMb = 0;

// Every loaded person holds what its stored row holds: the key, the name, the certificate.
void CheckLoadedPersons(payeecore::INsrItems& persons) {
    std::vector<bool> seen(Persons, false);
    for (int32_t i = 0; i < persons.GetCount(); ++i) {
        auto person = persons.GetNsrItem(i);
        const std::string id = person->GetNSRID();
        const long at = id.size() > 1 ? std::strtol(id.c_str() + 1, nullptr, 10) : -1;
        benchenv::Check(at >= 0 && at < Persons && !seen[at], "Init gave an unknown person " + id);
        seen[at] = true;
        const auto stored = benchfixture::PersonAt(static_cast<int32_t>(at));
        benchenv::Check(person->GetXM() == stored.XM && person->GetZZLX() == stored.ZZLX &&
                            person->GetZZHM() == stored.ZZHM,
                        "Init gave person " + id + " as " + person->GetXM() + " " +
                            person->GetZZHM() + ", stored " + stored.XM + " " + stored.ZZHM);
    }
}

// The first Init of the process (the heap grows while it runs), then later ones after UnInit.
void BM_ManagerInit(benchmark::State& state, const char* series) {
    Env();
    auto manager = payeecore::TaxNsrManager();
    const double before = CurrentRssMb();
    int32_t all = 0, month = 0;
    double loaded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        manager->UnInit();
        state.ResumeTiming();
        benchenv::TStopwatch watch;
        std::string message;
        const int32_t result = manager->Init(message, nullptr);
        Times.Add(series, watch.Seconds());
        all = manager->GetAllNsrItems()->GetCount();
        month = manager->GetNsrItems()->GetCount();
        state.PauseTiming();
        benchenv::Check(result == 0, "Init: " + message);
        benchenv::Check(all == Persons, "Init loaded " + std::to_string(all) + " persons of " +
                                            std::to_string(Persons));
        auto persons = manager->GetAllNsrItems();
        // ULV_BENCH_FAULT: a person's name read wrong, as a faulty load would read it.
        if (benchenv::PlantFault()) {
            auto person = persons->GetNsrItem(all / 2);
            person->SetXM(person->GetXM() + "?");
        }
        CheckLoadedPersons(*persons);
        loaded = CurrentRssMb();
        LoadedMb = std::max(LoadedMb, loaded);
        state.ResumeTiming();
    }
    PeakMb = std::max(PeakMb, PeakRssMb());
    state.counters["persons"] = all;
    state.counters["month_list"] = month;
    state.counters["rss_before_mb"] = before;
    state.counters["rss_loaded_mb"] = loaded;
    state.counters["peak_rss_mb"] = PeakRssMb();
}

// Runs one select of the loader with its bound values and reads every column of every row as
// text; answers the rows read.
int64_t Scan(sqlite3* db, const payeecore::TNsrSelect& select) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, select.Text.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return -1;
    for (const auto& [name, value] : select.Params) {
        const int index = sqlite3_bind_parameter_index(stmt, (":" + name).c_str());
        if (index == 0) continue;
        if (value.GetKind() == dbgate::DBParam::Kind::Text)
            sqlite3_bind_text(stmt, index, value.Text().c_str(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_int64(stmt, index, value.Int());
    }
    return benchenv::ReadEveryRow(stmt);
}

void BM_RawSQLiteScan(benchmark::State& state) {
    Env();
    auto& dao = payeecore::GetNsrDAO();
    payeecore::TNsrSelect home, others;
    dao.GetLoadNsrSQL_YH(home, Agent, payeecore::NsrLoadKind10, false);
    dao.GetLoadNsrSQL_YH(others, Agent, payeecore::NsrLoadKindOther, false);
    payeecore::TNsrSelect changes;
    changes.Text =
        "select NSRID, SDYF, BDYF, SFCJLSGL, SFGD, SFGY, NSRZT from NSRJCXXBDB "
        "where KJYWRID = :KJYWRID order by NSRID, SDYF";
    changes.Params.push_back({"KJYWRID", dbgate::DBParam(Agent)});
    sqlite3* db = nullptr;
    sqlite3_open_v2(Env().DBFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    int64_t persons = 0;
    for (auto _ : state) {
        benchenv::TStopwatch watch;
        persons = Scan(db, home) + Scan(db, others);
        benchmark::DoNotOptimize(Scan(db, changes));
        Times.Add("raw scan", watch.Seconds());
        benchenv::Check(persons == Persons, "the raw scan read " + std::to_string(persons) +
                                                " persons of " + std::to_string(Persons));
    }
    sqlite3_close(db);
    state.counters["persons"] = static_cast<double>(persons);
    state.counters["peak_rss_mb"] = PeakRssMb();
}

// Init reads the persons on a reader thread: wall-clock time, not the calling thread's CPU time.
// The first Init of the process runs once, before the rounds; then Init again and the raw scan in
// turns.
BENCHMARK_CAPTURE(BM_ManagerInit, first, "first init")->Apply(benchenv::WholeRuns);
BENCHMARK_CAPTURE(BM_ManagerInit, again, "init")->Apply(benchenv::WholeRuns);
BENCHMARK(BM_RawSQLiteScan)->Apply(benchenv::WholeRuns);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchenv::RunEachOnce({"BM_ManagerInit/first"});
    benchenv::RunRounds({"BM_ManagerInit/again", "BM_RawSQLiteScan"});
    benchmark::Shutdown();
    Times.Print("init", "raw scan", 2.0, 0.5, Persons);
    Times.Print("first init", "raw scan", 3.0, 0, Persons);
    if (LoadedMb > 0)
        std::printf("init: resident memory loaded %.0f MB, peak %.0f MB%s\n", LoadedMb, PeakMb,
                    benchenv::AtMost(PeakMb, 300, 0, " MB").c_str());
    TheEnv.reset();
    return benchenv::GoalsExitCode();
}
