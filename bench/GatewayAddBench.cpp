// The gateway's add of new persons (khdId 3) as an outside program sends it through the C
// interface of the library, over a fixture installation with the client's plug-ins
// (GatewayBenchEnv.h): 10000 persons added one a request (ULV_BENCH_ROWS for another count)
// beside the same number added in one request, and one single-person add at a tenth of that
// number of stored persons and at ten times it (1000 and 100000), whose cost must not grow with
// the company. Each run adds persons no earlier run added; after it, untimed, every person of the
// company must be stored once by its certificate number and every person the run added must be
// there.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CompanyFixture.h"
#include "GatewayBenchEnv.h"
#include "RunTimes.h"

namespace {

using benchgateway::TGateway;
using nlohmann::json;

benchenv::TRunTimes Runs;

// The gateway refuses a larger list in one request.
constexpr int32_t MaxPersonsARequest = 10000;

int32_t Adds() { return std::min(benchfixture::RowsFromEnv(10000), MaxPersonsARequest); }
int32_t FewStored() { return std::max(Adds() / 10, 1); }
int32_t ManyStored() { return Adds() * 10; }
// The single adds timed at each size of the company.
int32_t SampleAdds() { return std::max(Adds() / 50, 2); }

std::unique_ptr<TGateway> TheGateway;

TGateway& Gateway() {
    if (!TheGateway) TheGateway = std::make_unique<TGateway>(FewStored());
    return *TheGateway;
}

// The persons to add: the fixture's persons after those stored at the start, without those from
// abroad (the gateway adds none of them), each once.
class TPersons {
public:
    int32_t Next() {
        if (FNext == 0) FNext = Gateway().Persons();
        while (benchfixture::PersonAt(FNext).Abroad) ++FNext;
        ++FAdded;
        return FNext++;
    }
    int32_t Stored() { return Gateway().Persons() + FAdded; }
    // A person as an outside program sends it.
    static json Element(int32_t i) {
        const benchfixture::TPerson p = benchfixture::PersonAt(i);
        return json{{"name", p.XM},
                    {"identificationType", "201"},
                    {"identificationNo", p.ZZHM},
                    {"nation", "156"},
                    {"sex", p.XB == 1 ? "1" : "0"},
                    {"dateOfBirth", p.Birth},
                    {"mobile", rtl::Format("138%08d", {i % 100000000})},
                    {"entranceTime", p.Start},
                    {"employStatus", "1"},
                    {"hired", "1"},
                    {"employeeNo", p.GH}};
    }

private:
    int32_t FNext = 0;
    int32_t FAdded = 0;
};

TPersons Persons;

std::string AddRequest(const std::vector<int32_t>& persons) {
    json list = json::array();
    for (int32_t i : persons) list.push_back(TPersons::Element(i));
    return json{{"khdId", 3},
                {"nsrsbh", benchgateway::Company},
                {"sdyf", benchfixture::Month},
                {"employeeList", std::move(list)}}
        .dump();
}

void CheckAdded(const std::string& reply) {
    const json back = json::parse(reply, nullptr, false);
    benchenv::Check(back.is_object() && back.value("success", false) == true,
                    "an add was refused: " + reply.substr(0, 400));
}

// Every stored person of the company once by its certificate number, and the run's persons among
// them: read from the database file apart from the gateway's connection.
void CheckStored(const std::vector<int32_t>& added) {
    sqlite3* db = nullptr;
    const std::string file = Gateway().DatabaseFile().string();
    benchenv::Check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK,
                    "the database does not open");
    // ULV_BENCH_FAULT: the last person the run added lost from the store.
    if (benchenv::PlantFault() && !added.empty()) {
        const std::string sql = "DELETE FROM NSRJCXXZB WHERE ZZHM = '" +
                                benchfixture::PersonAt(added.back()).ZZHM + "'";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    // Counted by SQLite: a map of every number in this process would churn its heap between
    // the timed runs.
    sqlite3_stmt* twice = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT ZZHM, COUNT(*) FROM NSRJCXXZB WHERE KJYWRID = ? GROUP BY ZZHM "
                       "HAVING COUNT(*) > 1 LIMIT 1",
                       -1, &twice, nullptr);
    sqlite3_bind_int(twice, 1, benchfixture::Agent);
    std::string repeated;
    int32_t times = 0;
    if (sqlite3_step(twice) == SQLITE_ROW) {
        repeated = reinterpret_cast<const char*>(sqlite3_column_text(twice, 0));
        times = sqlite3_column_int(twice, 1);
    }
    sqlite3_finalize(twice);
    // The run's numbers in a table of this connection, met with the stored ones in one pass.
    sqlite3_exec(db, "CREATE TEMP TABLE RUN (ZZHM TEXT PRIMARY KEY)", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO RUN VALUES (?)", -1, &insert, nullptr);
    for (int32_t i : added) {
        const std::string number = benchfixture::PersonAt(i).ZZHM;
        sqlite3_reset(insert);
        sqlite3_bind_text(insert, 1, number.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_stmt* met = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT COUNT(*) FROM NSRJCXXZB z JOIN RUN r ON r.ZZHM = z.ZZHM "
                       "WHERE z.KJYWRID = ?",
                       -1, &met, nullptr);
    sqlite3_bind_int(met, 1, benchfixture::Agent);
    const int32_t found = sqlite3_step(met) == SQLITE_ROW ? sqlite3_column_int(met, 0) : -1;
    sqlite3_finalize(met);
    sqlite3_close(db);
    benchenv::Check(repeated.empty(), "the person " + repeated + " is stored " +
                                          std::to_string(times) + " times");
    benchenv::Check(found == static_cast<int32_t>(added.size()),
                    "stored once by certificate number: " + std::to_string(found) + " of the " +
                        std::to_string(added.size()) + " persons the run added");
}

// `count` persons, one a request; the seconds of all of them.
double AddOneByOne(int32_t count, std::vector<int32_t>& added) {
    std::vector<std::string> requests;
    for (int32_t n = 0; n < count; ++n) {
        added.push_back(Persons.Next());
        requests.push_back(AddRequest({added.back()}));
    }
    std::vector<std::string> replies(requests.size());
    benchenv::TStopwatch watch;
    for (size_t n = 0; n < requests.size(); ++n) replies[n] = Gateway().Ask(requests[n]);
    const double seconds = watch.Seconds();
    for (const std::string& reply : replies) CheckAdded(reply);
    return seconds;
}

void BM_SingleAdds(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int32_t> added;
        const double seconds = AddOneByOne(Adds(), added);
        Runs.Add("single adds", seconds);
        state.PauseTiming();
        CheckStored(added);
        state.ResumeTiming();
    }
    state.counters["persons"] = Adds();
}
BENCHMARK(BM_SingleAdds)->Apply(benchenv::WholeRuns);

void BM_OneRequest(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int32_t> added;
        for (int32_t n = 0; n < Adds(); ++n) added.push_back(Persons.Next());
        const std::string request = AddRequest(added);
        benchenv::TStopwatch watch;
        const std::string reply = Gateway().Ask(request);
        const double seconds = watch.Seconds();
        Runs.Add("one request", seconds);
        state.PauseTiming();
        CheckAdded(reply);
        CheckStored(added);
        state.ResumeTiming();
    }
    state.counters["persons"] = Adds();
}
BENCHMARK(BM_OneRequest)->Apply(benchenv::WholeRuns);

// SampleAdds() single-person adds at the company's present size; main prints the time of one.
void OneAdd(benchmark::State& state, const char* name) {
    for (auto _ : state) {
        std::vector<int32_t> added;
        const double seconds = AddOneByOne(SampleAdds(), added);
        Runs.Add(name, seconds);
        state.PauseTiming();
        CheckStored(added);
        state.ResumeTiming();
    }
    state.counters["stored"] = Persons.Stored();
}
void BM_OneAddFew(benchmark::State& state) { OneAdd(state, "one add, few stored"); }
void BM_OneAddMany(benchmark::State& state) { OneAdd(state, "one add, many stored"); }
BENCHMARK(BM_OneAddFew)->Apply(benchenv::WholeRuns);
BENCHMARK(BM_OneAddMany)->Apply(benchenv::WholeRuns);

// Adds persons in requests as large as the gateway takes until the company has `count`.
void GrowTo(int32_t count) {
    while (Persons.Stored() < count) {
        std::vector<int32_t> added;
        while (Persons.Stored() < count && static_cast<int32_t>(added.size()) < MaxPersonsARequest)
            added.push_back(Persons.Next());
        CheckAdded(Gateway().Ask(AddRequest(added)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchenv::RunRounds({"BM_OneAddFew"});
    benchenv::RunRounds({"BM_SingleAdds", "BM_OneRequest"});
    GrowTo(ManyStored());
    benchenv::RunRounds({"BM_OneAddMany"});
    benchmark::Shutdown();
    Runs.Print("single adds", "one request", 10.0, 0, Adds());
    Runs.Print("one add, many stored", "one add, few stored", 1.5, 0, SampleAdds());
    Runs.Print("one add, few stored", "", 0, 0, SampleAdds());
    std::printf("stored at the end: %d persons\n", Persons.Stored());
    TheGateway.reset();
    return benchenv::GoalsExitCode();
}
