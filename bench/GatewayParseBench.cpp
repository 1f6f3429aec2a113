// Reading JSON from outside in its worst shapes just within the bounds, on both paths that read
// it: the gateway's request (svcloader::ParseRequest: 8 MiB, nesting 32) and the network
// managers' answers (rtl::ParseOutsideJson of an order-keeping document, nesting 64). The time
// of each grows with the text's length, whatever its shape: an object of 700,000 short keys
// took 17 minutes when each member was looked up among the earlier ones. Each reading must give
// what the JSON library's own reader gives; a refusal ends the run.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "RunTimes.h"
#include "rtl/JsonDepth.h"
#include "svcloader/core/f_UlvKHD_Reply.h"

namespace {

// Just under the gateway's bound; ULV_BENCH_ROWS bytes instead for the tests' small data.
const size_t Budget = [] {
    const char* text = std::getenv("ULV_BENCH_ROWS");
    const long bytes = text ? std::strtol(text, nullptr, 10) : 0;
    return bytes >= 4096 && static_cast<size_t>(bytes) < svcloader::MaxRequestSize
               ? static_cast<size_t>(bytes)
               : svcloader::MaxRequestSize - 1024;
}();

// Each shape is read at the budget and at a quarter of it: the time a byte must stay about the
// same (a reading that looks each member up among the earlier ones takes four times as long a
// byte at four times the bytes).
const size_t Quarter = Budget / 4;

// {"khdId":1,"k0":0,"k1":0,...}: as many short keys as fit.
std::string ManyKeys(size_t budget) {
    std::string text = R"({"khdId":1)";
    for (size_t i = 0; text.size() < budget - 32; ++i) text += ",\"k" + std::to_string(i) + "\":0";
    return text + "}";
}

// Arrays of objects nested as deep as allowed, repeated until the budget is used: the outer
// object and its list are two of the levels.
std::string DeepNesting(size_t depth, size_t budget) {
    std::string one;
    for (size_t i = 1; i + 1 < depth; ++i) one += i % 2 ? "{\"a\":" : "[";
    one += "1";
    for (size_t i = depth - 2; i >= 1; --i) one += i % 2 ? "}" : "]";
    std::string text = R"({"khdId":1,"list":[)";
    while (text.size() + one.size() + 8 < budget) text += one + ",";
    text += "0]}";
    benchenv::Check(rtl::JsonNestingWithin(text, depth) && !rtl::JsonNestingWithin(text, depth - 1),
                    "the deep shape is not nested to the bound " + std::to_string(depth));
    return text;
}

// One string of the whole budget, with escapes and Chinese text in it.
std::string LongString(size_t budget) {
    std::string text = R"({"khdId":1,"text":")";
    while (text.size() < budget - 64) text += "个税\\n\\u4e2d\\\"abc";
    return text + "\"}";
}

// The persons of a large company in one add request.
std::string TenThousandPersons(size_t budget) {
    nlohmann::json list = nlohmann::json::array();
    const int persons = static_cast<int>(std::min<size_t>(10000, budget / 256));
    for (int n = 0; n < persons; ++n)
        list.push_back({{"name", "员工" + std::to_string(n)},
                        {"identificationType", "201"},
                        {"identificationNo", "11010119900101" + std::to_string(1000 + n)},
                        {"nation", "156"},
                        {"mobile", "13800000000"},
                        {"entranceTime", "2020-01-01"},
                        {"employStatus", "1"},
                        {"hired", "1"},
                        {"addressCode", "110101001"},
                        {"address", "北京市东城区某街道1号"}});
    return nlohmann::json{
        {"khdId", 3}, {"nsrsbh", "91110108MA0000000X"}, {"sdyf", "202612"}, {"employeeList", list}}
        .dump();
}

// The bytes of each benchmark's text, by its name with the budget ("BM_AnswerLongString/2097152").
std::map<std::string, double> Bytes;

void Report(benchmark::State& state, const char* shape, const std::string& text) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
    Bytes[std::string(shape) + "/" + std::to_string(state.range(0))] =
        static_cast<double>(text.size());
}

// A reading of `text` against the JSON library's own, which knows no bounds. Both as the
// library's sorted documents: its order-keeping one looks each new member up among the earlier
// ones, which takes minutes for the many keys.
template <class TDocument>
bool SameAsLibrary(const TDocument& reading, const std::string& text) {
    return nlohmann::json::parse(reading.dump()) == nlohmann::json::parse(text);
}

void Request(benchmark::State& state, const char* shape, const std::string& text) {
    svcloader::TJson request;
    for (auto _ : state) {
        benchenv::Check(svcloader::ParseRequest(text, request),
                        "the gateway refused a request within its bounds");
        benchmark::DoNotOptimize(request);
    }
    // ULV_BENCH_FAULT: one member read wrong.
    if (benchenv::PlantFault()) request["khdId"] = 0;
    benchenv::Check(SameAsLibrary(request, text),
                    "the gateway read the request otherwise than the library");
    Report(state, shape, text);
}

void Answer(benchmark::State& state, const char* shape, const std::string& text) {
    nlohmann::ordered_json answer;
    for (auto _ : state) {
        answer = rtl::ParseOutsideJson<nlohmann::ordered_json>(text);
        benchenv::Check(!answer.is_discarded(), "an answer within the bounds was refused");
        benchmark::DoNotOptimize(answer);
    }
    // ULV_BENCH_FAULT: one member read wrong.
    if (benchenv::PlantFault()) answer["khdId"] = 0;
    benchenv::Check(SameAsLibrary(answer, text),
                    "the answer was read otherwise than the library reads it");
    Report(state, shape, text);
}

size_t Size(const benchmark::State& state) { return static_cast<size_t>(state.range(0)); }

void BM_RequestManyKeys(benchmark::State& state) {
    Request(state, __func__, ManyKeys(Size(state)));
}
void BM_RequestDeepNesting(benchmark::State& state) {
    Request(state, __func__, DeepNesting(svcloader::MaxRequestNesting, Size(state)));
}
void BM_RequestLongString(benchmark::State& state) {
    Request(state, __func__, LongString(Size(state)));
}
void BM_RequestTenThousandPersons(benchmark::State& state) {
    Request(state, __func__, TenThousandPersons(Size(state)));
}
void BM_AnswerManyKeys(benchmark::State& state) { Answer(state, __func__, ManyKeys(Size(state))); }
void BM_AnswerDeepNesting(benchmark::State& state) {
    Answer(state, __func__, DeepNesting(rtl::MaxJsonNesting, Size(state)));
}
void BM_AnswerLongString(benchmark::State& state) {
    Answer(state, __func__, LongString(Size(state)));
}
void BM_AnswerTenThousandPersons(benchmark::State& state) {
    Answer(state, __func__, TenThousandPersons(Size(state)));
}

const char* const Shapes[] = {"BM_RequestManyKeys",   "BM_RequestDeepNesting",
                              "BM_RequestLongString", "BM_RequestTenThousandPersons",
                              "BM_AnswerManyKeys",    "BM_AnswerDeepNesting",
                              "BM_AnswerLongString",  "BM_AnswerTenThousandPersons"};

void BothSizes(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)
        ->Arg(static_cast<int64_t>(Budget))
        ->Arg(static_cast<int64_t>(Quarter));
}
BENCHMARK(BM_RequestManyKeys)->Apply(BothSizes);
BENCHMARK(BM_RequestDeepNesting)->Apply(BothSizes);
BENCHMARK(BM_RequestLongString)->Apply(BothSizes);
BENCHMARK(BM_RequestTenThousandPersons)->Apply(BothSizes);
BENCHMARK(BM_AnswerManyKeys)->Apply(BothSizes);
BENCHMARK(BM_AnswerDeepNesting)->Apply(BothSizes);
BENCHMARK(BM_AnswerLongString)->Apply(BothSizes);
BENCHMARK(BM_AnswerTenThousandPersons)->Apply(BothSizes);

// "shape: a ms for b bytes, c ms for d bytes, time a byte r times (target at most 2.0: met)".
void PrintGrowth(const char* shape) {
    const std::string whole = std::string(shape) + "/" + std::to_string(Budget);
    const std::string quarter = std::string(shape) + "/" + std::to_string(Quarter);
    const auto big = benchenv::Reported().Median(whole);
    const auto small = benchenv::Reported().Median(quarter);
    if (!big || !small || Bytes[whole] <= 0 || Bytes[quarter] <= 0 || *small <= 0) return;
    const double growth = (*big / Bytes[whole]) / (*small / Bytes[quarter]);
    std::printf("%s: %.1f ms for %.0f bytes, %.1f ms for %.0f bytes, time a byte %.2f times%s\n",
                shape, *big * 1e3, Bytes[whole], *small * 1e3, Bytes[quarter], growth,
                benchenv::AtMost(growth, 2.0).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchenv::RunAll();
    benchmark::Shutdown();
    for (const char* shape : Shapes) PrintGrowth(shape);
    return benchenv::GoalsExitCode();
}
