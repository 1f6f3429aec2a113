// The gateway's person query (khdId 1) as an outside program sends it through the C interface of
// the library, over a fixture installation with the client's plug-ins and a company of 10000
// stored persons (CompanyFixture.h; ULV_BENCH_ROWS for another count): the request read, the
// month's persons filtered and written as JSON, the reply's escaped text and its release. Each
// reply must list the stored persons by their certificate numbers.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <algorithm>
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

std::unique_ptr<TGateway> TheGateway;

TGateway& Gateway() {
    if (!TheGateway) TheGateway = std::make_unique<TGateway>(benchfixture::RowsFromEnv(10000));
    return *TheGateway;
}

void BM_GatewayQuery(benchmark::State& state) {
    TGateway& gateway = Gateway();
    size_t listed = 0;
    std::string reply;
    for (auto _ : state) {
        benchenv::TStopwatch watch;
        reply = gateway.Ask();
        Runs.Add("query", watch.Seconds());
        // The check and its parsed reply stay out of the time.
        state.PauseTiming();
        json back = json::parse(reply, nullptr, false);
        benchenv::Check(back.is_object() && back.value("success", false) &&
                            back["data"]["employeeList"].is_array(),
                        "the reply: " + reply.substr(0, 300));
        json& list = back["data"]["employeeList"];
        // ULV_BENCH_FAULT: one person missing from the reply.
        if (benchenv::PlantFault() && !list.empty()) list.erase(list.size() - 1);
        listed = list.size();
        std::vector<std::string> numbers;
        numbers.reserve(listed);
        for (const json& person : list) numbers.push_back(person.value("identificationNo", ""));
        std::sort(numbers.begin(), numbers.end());
        benchenv::Check(numbers == gateway.Numbers(),
                        "the reply lists " + std::to_string(listed) + " persons, not the " +
                            std::to_string(gateway.Persons()) + " stored");
        state.ResumeTiming();
    }
    state.counters["persons"] = static_cast<double>(listed);
}
BENCHMARK(BM_GatewayQuery)->Apply(benchenv::WholeRuns);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchenv::RunRounds({"BM_GatewayQuery"});
    benchmark::Shutdown();
    Runs.Print("query", "", 0, 1.0, Gateway().Persons());
    TheGateway.reset();
    return benchenv::GoalsExitCode();
}
