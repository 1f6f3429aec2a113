// Reading a workbook of 100000 rows x 5 columns (texts in shared strings, as spreadsheet programs
// write them) with the streaming reader. The workbook is written
// first in a child process, so that the peak memory reported is the reader's alone. Set
// ULV_BENCH_XLSX to a path to keep the workbook there (openpyxl_read.py reads the same file).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "rtl/DateTime.h"
#include "winapi/TempDir.h"
#include "workbook/CellText.h"
#include "workbook/Reader.h"
#include "workbook/Writer.h"

namespace {

constexpr uint32_t Rows = 100000;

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
        auto book = workbook::OpenXlsx(path);
        auto sheet = book->OpenSheet(0);
        workbook::Row row;
        cells = 0;
        while (sheet->NextRow(row)) cells += row.Cells.size();
        benchmark::DoNotOptimize(cells);
    }
    state.counters["cells"] = double(cells);
    state.counters["rows_per_s"] =
        benchmark::Counter(double(Rows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_ReadXlsxValues)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same, turning every cell into its text as the batch reader does.
void BM_ReadXlsxTexts(benchmark::State& state) {
    const auto& path = Workbook();
    size_t bytes = 0;
    for (auto _ : state) {
        auto book = workbook::OpenXlsx(path);
        auto sheet = book->OpenSheet(0);
        workbook::Row row;
        bytes = 0;
        while (sheet->NextRow(row))
            for (const auto& cell : row.Cells) bytes += workbook::BatchCellText(cell).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_ReadXlsxTexts)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
