// The monthly withholding report file of 100000 wage rows (agent 7, month 201903) written by the
// report generator, beside a plain write of the same bytes into a file of its own. main prints
// the best seconds of each and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include "ClientBenchEnv.h"
#include "WageBenchEnv.h"
#include "rtl/DateTime.h"
#include "winapi/TempDir.h"
#include "withholdcore/declare/f_Ulv_YKYJ_GenerateDeclareFile.h"
#include "withholdcore/declare/f_YKYJDeclareInfo.h"

namespace withholdcore {
namespace {

using benchenv::Check;
using benchenv::TStopwatch;

// The wage client with one calculated wage split row per person.
struct TReportBenchEnv {
    TReportBenchEnv() {
        auto command = Wage.Client().DB().NewCommand();
        Check(command->ExecuteSQL(
                  "INSERT INTO Ulv_YKYJ_GZXJFCB (KJYWRID, SDYF, NSRID, SDXM, SRE, MSSR, ZXKC, "
                  "JCFY, YNSSDE, SL, YNSE, YINGKJSE, YKJSE, YBTSE) SELECT KJYWRID, '201903', "
                  "NSRID, '0101', 30000, 0, 1000, 15000, 14000, 3, 420, 420, 100, 320 FROM "
                  "NSRJCXXZB WHERE KJYWRID = 7"),
              command->GetLastError());
        Info->SetKJYWRID(wagebench::Agent);
        Info->SetSDYF(wagebench::Month);
        Info->SetSBLX(1);
    }
    wagebench::TBenchEnv Wage;
    winapi::TRemoveGuard Folder{winapi::NewTempFolder("reportbench")};
    rtl::Ref<TYKYJDeclareInfo> Info = rtl::MakeRef<TYKYJDeclareInfo>();
};

std::unique_ptr<TReportBenchEnv> TheEnv;

TReportBenchEnv& Env() {
    if (!TheEnv) TheEnv = std::make_unique<TReportBenchEnv>();
    return *TheEnv;
}

struct TBest {
    double Report = std::numeric_limits<double>::max();
    double Plain = std::numeric_limits<double>::max();
    size_t Bytes = 0;
} Best;

std::string ReportPath() { return (Env().Folder.Path() / "TaxMLBd_A061005019.xml").string(); }

void BM_ReportFile(benchmark::State& state) {
    auto& env = Env();
    for (auto _ : state) {
        TReportFileGenerator generator;
        generator.SetTempPath(env.Folder.Path().string() + "/");
        generator.SetDeclareInfo(env.Info.Get());
        TStopwatch watch;
        const bool done = generator.DoGenerateYKYJ();
        Best.Report = std::min(Best.Report, watch.Seconds());
        state.PauseTiming();
        Check(done, "report: " + generator.GetLastError()->GetErrorMsg());
        Check(generator.Totals()[1] == rtl::Currency::FromInt(30000LL * wagebench::Rows),
              "total income");
        state.ResumeTiming();
    }
    state.counters["rows"] = wagebench::Rows;
}

// The same bytes written in pages of the same size the generator writes.
void BM_PlainWrite(benchmark::State& state) {
    auto& env = Env();
    if (!std::filesystem::exists(ReportPath())) {
        TReportFileGenerator generator;
        generator.SetTempPath(env.Folder.Path().string() + "/");
        generator.SetDeclareInfo(env.Info.Get());
        Check(generator.DoGenerateYKYJ(), generator.GetLastError()->GetErrorMsg());
    }
    std::ifstream in(ReportPath(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Best.Bytes = bytes.size();
    const std::string path = (env.Folder.Path() / "plain.xml").string();
    const size_t page = bytes.size() / 100 + 1;
    for (auto _ : state) {
        TStopwatch watch;
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            for (size_t at = 0; at < bytes.size(); at += page)
                out.write(bytes.data() + at,
                          static_cast<std::streamsize>(std::min(page, bytes.size() - at)));
        }
        Best.Plain = std::min(Best.Plain, watch.Seconds());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

BENCHMARK(BM_ReportFile)->Apply(benchenv::WholeRuns);
BENCHMARK(BM_PlainWrite)->Apply(benchenv::WholeRuns);

}  // namespace
}  // namespace withholdcore

int main(int argc, char** argv) {
    using withholdcore::Best;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double max = std::numeric_limits<double>::max();
    if (Best.Report < max && Best.Plain < max) {
        std::printf("report file: %.3f s (target at most 1), plain write of its %zu bytes: %.3f s\n",
                    Best.Report, Best.Bytes, Best.Plain);
    }
    withholdcore::TheEnv.reset();
    return 0;
}
