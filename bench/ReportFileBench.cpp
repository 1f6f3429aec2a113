// The monthly withholding report file of the 100000 persons of CompanyFixture.h (agent 7, month
// 201903), a calculated wage split row each joined with its wage row, written by the report
// generator, beside a plain write of the same bytes into a file of its own. Both end with the
// file's fsync inside the clock: the same durability on both sides, so that neither figure is the
// kernel's throttling of dirty pages (without it the plain write took 0.07 s to 0.8 s for the
// same bytes). main prints the medians.
//
// ULV_BENCH_FAULT=total changes a digit of the footer read back (the check must stop the
// program); ULV_BENCH_FAULT=slow makes the timed generation half a second slower, which the
// ratio to the plain write must judge missed; 1 plants both.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <thread>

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

// The wage client with its wage rows and one calculated wage split row per person.
struct TReportBenchEnv {
    TReportBenchEnv() {
        auto& db = Wage.Client().DB();
        benchfixture::StoreWageRows(db, wagebench::Rows, false);
        auto command = db.NewCommand();
        Check(command->ExecuteSQL(
                  "INSERT INTO Ulv_YKYJ_GZXJFCB (KJYWRID, SDYF, NSRID, SDXM, SRE, MSSR, ZXKC, "
                  "ZXFJKC, JCFY, YNSSDE, SL, SSKCS, YNSE, YINGKJSE, YKJSE, YBTSE) SELECT KJYWRID, "
                  "SDYF, NSRID, SDXM, SRE * 3, MSSD * 3, BQZXKCHJ * 3, ZXFJKCHJLJ, 15000, 14000, "
                  "3, 0, 420, 420, YKJSE, 420 - YKJSE FROM Ulv_YKYJ_GZXJB WHERE KJYWRID = 7"),
              command->GetLastError());
        for (int32_t i = 0; i < wagebench::Rows; ++i) {
            const auto w = benchfixture::WageAt(i);
            Income += w.SRE * 3;
            ToWithhold += rtl::Currency::FromInt(420) - w.YKJSE;
        }
        Info->SetKJYWRID(wagebench::Agent);
        Info->SetSDYF(wagebench::Month);
        Info->SetSBLX(1);
    }
    wagebench::TBenchEnv Wage;
    winapi::TRemoveGuard Folder{winapi::NewTempFolder("reportbench")};
    rtl::Ref<TYKYJDeclareInfo> Info = rtl::MakeRef<TYKYJDeclareInfo>();
    // The cumulative income of every split row (three months of the month's wage) and the tax
    // still to withhold (420.00 less the tax withheld).
    rtl::Currency Income, ToWithhold;
};

std::unique_ptr<TReportBenchEnv> TheEnv;

TReportBenchEnv& Env() {
    if (!TheEnv) TheEnv = std::make_unique<TReportBenchEnv>();
    return *TheEnv;
}

benchenv::TRunTimes Times;
size_t Bytes = 0;

std::string ReportPath() { return (Env().Folder.Path() / "TaxMLBd_A061005019.xml").string(); }

// The CPU time of the calling thread: the generation's own work, which the machine's load moves
// less than the wall time.
double ThreadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The file's bytes on the disk.
void SyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    Check(fd >= 0 && ::fsync(fd) == 0, "fsync " + path);
    ::close(fd);
}

// The text of the footer's element `name` in the file's last 64 KB.
std::string FooterTotal(const std::string& path, const std::string& name) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    const std::streamoff from = std::max<std::streamoff>(0, size - 65536);
    in.seekg(from);
    std::string tail(static_cast<size_t>(size - from), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    // A digit of the footer's last total changed, as a faulty file would hold it.
    if (benchenv::PlantFault("total")) {
        const size_t end = tail.rfind("</hjYbtse>");
        if (end != std::string::npos && end > 0) tail[end - 1] = tail[end - 1] == '1' ? '2' : '1';
    }
    const std::string open = "<" + name + ">", close = "</" + name + ">";
    const size_t at = tail.rfind(open);
    Check(at != std::string::npos, "no " + open + " in the footer of " + path);
    const size_t end = tail.find(close, at);
    Check(end != std::string::npos, "no " + close + " in the footer of " + path);
    return tail.substr(at + open.size(), end - at - open.size());
}

void BM_ReportFile(benchmark::State& state) {
    auto& env = Env();
    for (auto _ : state) {
        TReportFileGenerator generator;
        generator.SetTempPath(env.Folder.Path().string() + "/");
        generator.SetDeclareInfo(env.Info.Get());
        const double cpu = ThreadCpuSeconds();
        TStopwatch watch;
        const bool done = generator.DoGenerateYKYJ();
        Times.Add("its calling thread's CPU", ThreadCpuSeconds() - cpu);
        // A slower generation, about as long again as the whole of it on a quiet machine.
        if (benchenv::PlantFault("slow"))
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double generated = watch.Seconds();
        if (done) SyncFile(ReportPath());
        Times.Add("report file", watch.Seconds());
        Times.Add("its generation", generated);
        Times.Add("its fsync", watch.Seconds() - generated);
        state.PauseTiming();
        Check(done, "report: " + generator.GetLastError()->GetErrorMsg());
        // The totals as the file holds them, against the fixture's.
        const std::string income = FooterTotal(ReportPath(), "hjLjsre");
        Check(income == env.Income.ToString(2),
              "the file's total income " + income + ", the rows' " + env.Income.ToString(2));
        const std::string toWithhold = FooterTotal(ReportPath(), "hjYbtse");
        Check(toWithhold == env.ToWithhold.ToString(2),
              "the file's total tax to withhold " + toWithhold + ", the rows' " +
                  env.ToWithhold.ToString(2));
        state.ResumeTiming();
    }
    state.counters["rows"] = wagebench::Rows;
}

// The same bytes written in pages of the same size the generator writes, and flushed.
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
    Bytes = bytes.size();
    const std::string path = (env.Folder.Path() / "plain.xml").string();
    const size_t page = bytes.size() / 100 + 1;
    for (auto _ : state) {
        TStopwatch watch;
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            for (size_t at = 0; at < bytes.size(); at += page)
                out.write(bytes.data() + at,
                          static_cast<std::streamsize>(std::min(page, bytes.size() - at)));
            Check(out.good(), "write " + path);
        }
        const double written = watch.Seconds();
        SyncFile(path);
        Times.Add("plain write", watch.Seconds());
        Times.Add("its writes", written);
        Times.Add("the plain write's fsync", watch.Seconds() - written);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

BENCHMARK(BM_ReportFile)->Apply(benchenv::WholeRuns);
BENCHMARK(BM_PlainWrite)->Apply(benchenv::WholeRuns);

}  // namespace
}  // namespace withholdcore

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchenv::RunRounds({"BM_ReportFile", "BM_PlainWrite"});
    benchmark::Shutdown();
    withholdcore::Times.Print("report file", "plain write", 1.3, 1.0,
                              withholdcore::wagebench::Rows);
    // Where each side's time goes: up to the file's end, and its fsync.
    withholdcore::Times.Print("its generation", "its writes", 0);
    withholdcore::Times.Print("its fsync", "the plain write's fsync", 0);
    withholdcore::Times.Print("its calling thread's CPU", "", 0, 0, withholdcore::wagebench::Rows);
    std::printf("report file bytes: %zu\n", withholdcore::Bytes);
    // A copy of the last report written, to compare the bytes of two builds.
    if (const char* keep = std::getenv("ULV_BENCH_REPORT_COPY"); keep && withholdcore::TheEnv) {
        std::error_code error;
        std::filesystem::copy_file(withholdcore::ReportPath(), keep,
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error) std::printf("report not copied: %s\n", error.message().c_str());
    }
    withholdcore::TheEnv.reset();
    return benchenv::GoalsExitCode();
}
