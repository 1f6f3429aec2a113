// Reading a workbook of 100000 rows x 5 columns (texts in shared strings, as spreadsheet programs
// write them) with the streaming reader, beside openpyxl reading the same file in read-only mode
// in a child process (openpyxl_read.py with the system's python3, as many runs as ours). The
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

void WriteWorkbook(const std::filesystem::path& path) {
    const char* names[] = {"张三", "李四", "王五", "赵六", "钱七", "孙八", "周九", "吴十"};
    workbook::WorkbookWriter w(path);
    size_t s = w.AddSheet("人员");
    const char* heads[] = {"工号", "姓名", "证照号码", "收入额", "入职日期"};
    for (uint32_t c = 0; c < 5; ++c) w.WriteText(s, 0, c, heads[c]);
    const double start = rtl::EncodeDate(2000, 1, 1);
    for (uint32_t r = 1; r < Rows; ++r) {
        w.WriteText(s, r, 0, "E" + std::to_string(100000 + r));
        w.WriteText(s, r, 1, names[r % 8]);
        w.WriteText(s, r, 2, "1101011990" + std::to_string(10000000 + r));
        w.WriteNumber(s, r, 3, 5000 + (r % 1000) * 1.25);
        w.WriteDate(s, r, 4, start + r % 7000);
    }
    w.Close();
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
    size_t bytes = 0;
    for (auto _ : state) {
        TStopwatch watch;
        auto book = workbook::OpenXlsx(path);
        auto sheet = book->OpenSheet(0);
        workbook::Row row;
        bytes = 0;
        size_t cells = 0;
        while (sheet->NextRow(row)) {
            cells += row.Cells.size();
            for (const auto& cell : row.Cells) bytes += workbook::BatchCellText(cell).size();
        }
        Times.Add("reader texts", watch.Seconds());
        benchmark::DoNotOptimize(bytes);
        state.PauseTiming();
        // ULV_BENCH_FAULT: a cell lost, as a faulty reader would lose it.
        if (benchenv::PlantFault()) --cells;
        benchenv::Check(cells == ExpectedCells(), "the reader turned " + std::to_string(cells) +
                                                      " cells into texts of " +
                                                      std::to_string(ExpectedCells()));
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_ReadXlsxTexts)->Apply(benchenv::WholeRuns);

// The system's python3: the one with openpyxl, whatever python3 comes first on the PATH.
constexpr const char* Python = "/usr/bin/python3";

// Runs openpyxl_read.py over the workbook for `runs` reads in a child process and adds the
// seconds of each read to Times as "openpyxl read-only"; says why when it cannot.
void RunOpenpyxl(size_t runs) {
    if (access(Python, X_OK) != 0) {
        std::printf("openpyxl comparison skipped: %s not found\n", Python);
        return;
    }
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
        std::printf("openpyxl comparison skipped: openpyxl is not installed for %s\n", Python);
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
    if (code != 0 || Times.Runs("openpyxl read-only") != runs) {
        std::printf("openpyxl comparison skipped: %s %s ended with %d\n", Python, script.c_str(),
                    code);
        return;
    }
    benchenv::Check(cells == ExpectedCells(), "openpyxl read " + std::to_string(cells) +
                                                  " cells, the reader " +
                                                  std::to_string(ExpectedCells()));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchenv::RunRounds({"BM_ReadXlsxValues", "BM_ReadXlsxTexts"});
    benchmark::Shutdown();
    if (const size_t runs = Times.Runs("reader values")) {
        RunOpenpyxl(runs);
        Times.PrintAgainst("reader values", "openpyxl read-only", 10);
        Times.PrintAgainst("reader texts", "openpyxl read-only", 10);
    }
    return 0;
}
