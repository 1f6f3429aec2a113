// Reading a workbook of 100000 rows x 5 columns (texts in shared strings, as spreadsheet programs
// write them) with the streaming reader, beside openpyxl reading the same file in read-only mode
// in a child process (openpyxl_read.py with the system's python3, a read in turn with ours). The
// workbook is written first in a child process, so that the peak memory reported is the reader's
// alone. Set ULV_BENCH_XLSX to a path to keep the workbook there.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/DateTime.h"
#include "winapi/TempDir.h"
#include "workbook/CellText.h"
#include "workbook/Reader.h"
#include "workbook/Writer.h"
#include "RunTimes.h"

namespace {

using benchenv::TStopwatch;

// The rows with the heading: 100000, or ULV_BENCH_ROWS (small data for the tests).
const uint32_t Rows = [] {
    const char* text = std::getenv("ULV_BENCH_ROWS");
    const long value = text ? std::strtol(text, nullptr, 10) : 0;
    return value > 1 && value <= 1000000 ? static_cast<uint32_t>(value) : 100000u;
}();
// Five cells in every row.
size_t ExpectedCells() { return size_t(Rows) * 5; }
// openpyxl_read.py's exit code when python3 has no openpyxl.
constexpr int OpenpyxlMissing = 3;

const char* const Names[] = {"张三", "李四", "王五", "赵六", "钱七", "孙八", "周九", "吴十"};
const char* const Heads[] = {"工号", "姓名", "证照号码", "收入额", "入职日期"};
double Income(uint32_t r) { return 5000 + (r % 1000) * 1.25; }
double Hired(uint32_t r) { return rtl::EncodeDate(2000, 1, 1) + r % 7000; }

void WriteWorkbook(const std::filesystem::path& path) {
    workbook::WorkbookWriter w(path);
    size_t s = w.AddSheet("人员");
    for (uint32_t c = 0; c < 5; ++c) w.WriteText(s, 0, c, Heads[c]);
    for (uint32_t r = 1; r < Rows; ++r) {
        w.WriteText(s, r, 0, "E" + std::to_string(100000 + r));
        w.WriteText(s, r, 1, Names[r % 8]);
        w.WriteText(s, r, 2, "1101011990" + std::to_string(10000000 + r));
        w.WriteNumber(s, r, 3, Income(r));
        w.WriteDate(s, r, 4, Hired(r));
    }
    w.Close();
}

// A digest of texts in order (64-bit FNV-1a, each text closed by a zero byte).
uint64_t Fold(uint64_t digest, std::string_view text) {
    for (const char c : text) digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return digest * 1099511628211ull;
}
constexpr uint64_t EmptyDigest = 14695981039346656037ull;

// The digest of the texts the batch reader must give for every cell the writer wrote: the
// values as written, turned into texts by the same rule.
uint64_t ExpectedDigest() {
    static const uint64_t digest = [] {
        uint64_t d = EmptyDigest;
        for (const char* head : Heads) d = Fold(d, head);
        for (uint32_t r = 1; r < Rows; ++r) {
            d = Fold(d, "E" + std::to_string(100000 + r));
            d = Fold(d, Names[r % 8]);
            d = Fold(d, "1101011990" + std::to_string(10000000 + r));
            workbook::Cell income;
            income.Type = workbook::CellType::Number;
            income.Number = Income(r);
            d = Fold(d, workbook::BatchCellText(income));
            workbook::Cell hired;
            hired.Type = workbook::CellType::Date;
            hired.Number = Hired(r);
            d = Fold(d, workbook::BatchCellText(hired));
        }
        return d;
    }();
    return digest;
}

const std::filesystem::path& Workbook() {
    static const std::filesystem::path path = [] {
        const char* keep = std::getenv("ULV_BENCH_XLSX");
        std::filesystem::path p = keep ? keep : winapi::NewTempFile("bench", ".xlsx");
        pid_t pid = fork();
        if (pid == 0) {
            WriteWorkbook(p);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
        return p;
    }();
    return path;
}

// The seconds of every run, ours and openpyxl's, for the medians main prints.
benchenv::TRunTimes Times;

double PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// Every cell of every row, as a consumer that only walks the values would.
void BM_ReadXlsxValues(benchmark::State& state) {
    const auto& path = Workbook();
    size_t cells = 0;
    for (auto _ : state) {
        TStopwatch watch;
        auto book = workbook::OpenXlsx(path);
        auto sheet = book->OpenSheet(0);
        workbook::Row row;
        cells = 0;
        while (sheet->NextRow(row)) cells += row.Cells.size();
        Times.Add("reader values", watch.Seconds());
        benchenv::Check(cells == ExpectedCells(), "the reader walked " + std::to_string(cells) +
                                                      " cells of " +
                                                      std::to_string(ExpectedCells()));
    }
    state.counters["cells"] = double(cells);
    state.counters["rows_per_s"] =
        benchmark::Counter(double(Rows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_ReadXlsxValues)->Apply(benchenv::WholeRuns);

// The same, turning every cell into its text as the batch reader does.
void BM_ReadXlsxTexts(benchmark::State& state) {
    const auto& path = Workbook();
    const uint64_t expected = ExpectedDigest();
    // ULV_BENCH_FAULT: the reader gives one name wrong, in the last row.
    const bool fault = benchenv::PlantFault();
    size_t bytes = 0;
    for (auto _ : state) {
        TStopwatch watch;
        auto book = workbook::OpenXlsx(path);
        auto sheet = book->OpenSheet(0);
        workbook::Row row;
        bytes = 0;
        size_t cells = 0;
        uint64_t digest = EmptyDigest;
        while (sheet->NextRow(row)) {
            if (fault && row.Index == Rows - 1 && row.Cells.size() > 1) row.Cells[1].Text += "?";
            cells += row.Cells.size();
            for (const auto& cell : row.Cells) {
                const std::string text = workbook::BatchCellText(cell);
                bytes += text.size();
                digest = Fold(digest, text);
            }
        }
        Times.Add("reader texts", watch.Seconds());
        benchmark::DoNotOptimize(bytes);
        state.PauseTiming();
        benchenv::Check(cells == ExpectedCells(), "the reader turned " + std::to_string(cells) +
                                                      " cells into texts of " +
                                                      std::to_string(ExpectedCells()));
        benchenv::Check(digest == expected,
                        "the reader's texts are not the values the workbook holds");
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_ReadXlsxTexts)->Apply(benchenv::WholeRuns);

// The system's python3: the one with openpyxl, whatever python3 comes first on the PATH.
constexpr const char* Python = "/usr/bin/python3";

// Why openpyxl cannot be compared, once it is known.
std::string OpenpyxlSkipped;

// Runs openpyxl_read.py over the workbook for `runs` reads in a child process and adds the
// seconds of each read to Times as "openpyxl read-only"; says why when it cannot.
void RunOpenpyxl(size_t runs) {
    if (!OpenpyxlSkipped.empty()) return;
    if (access(Python, X_OK) != 0) {
        OpenpyxlSkipped = std::string(Python) + " not found";
        return;
    }
    const size_t before = Times.Runs("openpyxl read-only");
    const std::string script = ULV_OPENPYXL_SCRIPT;
    const std::string file = Workbook().string();
    const std::string count = std::to_string(runs);
    int out[2];
    if (pipe(out) != 0) std::abort();
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv = {const_cast<char*>(Python), const_cast<char*>(script.c_str()),
                                   const_cast<char*>(file.c_str()),
                                   const_cast<char*>(count.c_str()), nullptr};
        execv(Python, argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == OpenpyxlMissing) {
        OpenpyxlSkipped = std::string("openpyxl is not installed for ") + Python;
        return;
    }
    std::istringstream lines(text);
    size_t cells = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string key;
        double value = 0;
        if (!(words >> key >> value)) continue;
        if (key == "run_seconds") Times.Add("openpyxl read-only", value);
        if (key == "cells") cells = size_t(value);
    }
    if (code != 0 || Times.Runs("openpyxl read-only") != before + runs) {
        OpenpyxlSkipped = std::string(Python) + " " + script + " ended with " + std::to_string(code);
        return;
    }
    benchenv::Check(cells == ExpectedCells(), "openpyxl read " + std::to_string(cells) +
                                                  " cells, the reader " +
                                                  std::to_string(ExpectedCells()));
}

// One read by openpyxl a round, in turns with the reader's runs, so that the load of a shared
// machine falls on both alike; the child's start and import stay out of the read's seconds.
void BM_OpenpyxlRead(benchmark::State& state) {
    for (auto _ : state) RunOpenpyxl(1);
}
BENCHMARK(BM_OpenpyxlRead)->Apply(benchenv::WholeRuns);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchenv::RunRounds({"BM_ReadXlsxValues", "BM_ReadXlsxTexts", "BM_OpenpyxlRead"});
    benchmark::Shutdown();
    if (!OpenpyxlSkipped.empty())
        std::printf("openpyxl comparison skipped: %s\n", OpenpyxlSkipped.c_str());
    Times.PrintAgainst("reader values", "openpyxl read-only", 10);
    Times.PrintAgainst("reader texts", "openpyxl read-only", 10);
    return benchenv::GoalsExitCode();
}
