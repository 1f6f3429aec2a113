// The batch reader over 1000 template-shaped workbooks (a front sheet and the six kinds' sheets,
// each a header and a few filled rows): the reader program started through the client's reader
// run, which writes the batches and reads them back; beside it the loop of XlsxReadBench (every
// row of every sheet, each cell turned into its text) over the same files in this process, and
// the reader's own in-process read of the first cells. The workbooks are written once, in a child
// process; set ULV_BENCH_BOOKS to a folder to keep them there.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "rtl/DateTime.h"
#include "winapi/TempDir.h"
#include "workbook/CellText.h"
#include "workbook/Reader.h"
#include "workbook/Writer.h"
#include "xlsreader/BookRead.h"
#include "xlsreader/contract/ReaderRun.h"
#include "RunTimes.h"
#include "TemplateBooks.h"

namespace {

namespace fs = std::filesystem;
using benchenv::TStopwatch;

using benchenv::Books;
using benchenv::Paths;

benchenv::TRunTimes Times;

// Every workbook given back once, under its path, with its front sheet and the six kinds'
// sheets by name.
void CheckRecords(const std::vector<xlsreader::TMyExcel>& records,
                  const std::vector<std::string>& paths) {
    static const char* const sheets[] = {"填表说明",     "子女教育支出", "继续教育支出",
                                         "住房贷款利息支出", "住房租金支出", "赡养老人支出",
                                         "大病医疗支出"};
    std::set<std::string> unseen(paths.begin(), paths.end());
    for (const auto& record : records) {
        benchenv::Check(unseen.erase(record.FileName) == 1,
                        "the reader gave back workbook " + record.FileName + " not asked or twice");
        bool named = record.SheetCount == 7;
        for (int32_t k = 0; named && k < 7; ++k) named = record.SheetNames[size_t(k)] == sheets[k];
        benchenv::Check(named, "the reader gave back workbook " + record.FileName + " with " +
                                   std::to_string(record.SheetCount) +
                                   " sheets not named as written");
    }
}

// The reader program on the 1000 paths through the client's run: batches written, collected
// and rebuilt into records.
void BM_ReaderRun(benchmark::State& state) {
    const auto& paths = Paths();
    size_t records = 0;
    for (auto _ : state) {
        TStopwatch watch;
        xlsreader::TReaderRunOptions options;
        options.Program = ULV_XLSREADER_PROGRAM;
        auto result = xlsreader::TReaderRun(options).Read(paths);
        records = result.Records.size();
        Times.Add("reader program", watch.Seconds());
        state.PauseTiming();
        benchenv::Check(result.Failed.empty(),
                        result.Failed.empty() ? "" : "failed: " + result.Failed[0].Reason);
        benchenv::Check(records == size_t(Books), "the reader gave back " +
                                                      std::to_string(records) + " records of " +
                                                      std::to_string(Books));
        // ULV_BENCH_FAULT: a sheet's name read wrong, as a faulty reader would read it.
        if (benchenv::PlantFault()) result.Records[records / 2].SheetNames[1] += "?";
        CheckRecords(result.Records, paths);
        state.ResumeTiming();
    }
    state.counters["records"] = double(records);
}
BENCHMARK(BM_ReaderRun)->Apply(benchenv::WholeRuns);

// XlsxReadBench's loop over the same files: every row of every sheet, every cell's text.
void BM_ReadLoop(benchmark::State& state) {
    const auto& paths = Paths();
    size_t bytes = 0;
    for (auto _ : state) {
        TStopwatch watch;
        bytes = 0;
        size_t rows = 0;
        for (const auto& p : paths) {
            auto book = workbook::OpenXlsx(p);
            for (size_t s = 0; s < book->SheetCount(); ++s) {
                auto sheet = book->OpenSheet(s);
                workbook::Row row;
                while (sheet->NextRow(row)) {
                    ++rows;
                    for (const auto& cell : row.Cells) bytes += workbook::BatchCellText(cell).size();
                }
            }
        }
        Times.Add("read loop", watch.Seconds());
        benchmark::DoNotOptimize(bytes);
        state.PauseTiming();
        size_t expected = 0;
        for (int i = 0; i < Books; ++i) expected += benchenv::TemplateRows(i % benchenv::Variants);
        benchenv::Check(rows == expected, "the loop read " + std::to_string(rows) +
                                              " rows of " + std::to_string(expected));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadLoop)->Apply(benchenv::WholeRuns);

// The reader's read of one workbook's first cells, in this process, without batches.
void BM_ReadBooks(benchmark::State& state) {
    const auto& paths = Paths();
    for (auto _ : state) {
        TStopwatch watch;
        for (const auto& p : paths) {
            xlsreader::TMyExcel book;
            std::string detail;
            benchenv::Check(xlsreader::ReadBook(p, p, nullptr, book, detail), p + ": " + detail);
            benchmark::DoNotOptimize(book);
        }
        Times.Add("reader read in process", watch.Seconds());
    }
}
BENCHMARK(BM_ReadBooks)->Apply(benchenv::WholeRuns);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchenv::RunRounds({"BM_ReaderRun", "BM_ReadLoop", "BM_ReadBooks"});
    benchmark::Shutdown();
    Times.Print("reader program", "read loop", 0, 20, Books);
    Times.Print("reader read in process", "read loop", 0, 0, Books);
    return benchenv::GoalsExitCode();
}
