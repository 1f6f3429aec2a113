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

namespace {

namespace fs = std::filesystem;
using benchenv::TStopwatch;

constexpr int Books = 1000;
constexpr int Variants = 10;

void WriteTemplateBook(const fs::path& path, int variant) {
    const char* kinds[] = {"子女教育支出", "继续教育支出", "住房贷款利息支出",
                           "住房租金支出", "赡养老人支出", "大病医疗支出"};
    const char* names[] = {"张三", "李四", "王五", "赵六", "钱七"};
    workbook::WorkbookWriter w(path);
    const size_t front = w.AddSheet("填表说明");
    w.WriteText(front, 0, 0, "个人所得税专项附加扣除信息表");
    w.WriteText(front, 2, 0, "扣缴义务人名称");
    w.WriteText(front, 2, 1, "示例扣缴单位");
    w.WriteText(front, 3, 0, "纳税人识别号");
    w.WriteText(front, 3, 1, "91110108MA0000000X");
    for (const char* kind : kinds) {
        const size_t s = w.AddSheet(kind);
        w.WriteText(s, 0, 0, kind);
        const char* heads[] = {"序号", "纳税人姓名", "身份证件类型", "身份证件号码", "起始时间",
                               "结束时间", "扣除比例", "本年扣除金额", "备注"};
        for (uint32_t c = 0; c < 9; ++c) w.WriteText(s, 2, c, heads[c]);
        for (uint32_t r = 3; r < 3 + 5 + uint32_t(variant % 3); ++r) {
            w.WriteNumber(s, r, 0, r - 2);
            w.WriteText(s, r, 1, names[(r + uint32_t(variant)) % 5]);
            w.WriteText(s, r, 2, "居民身份证");
            w.WriteText(s, r, 3, "11010119900101" + std::to_string(1000 + r * 7 + uint32_t(variant)));
            w.WriteDate(s, r, 4, rtl::EncodeDate(2019, 1, 1));
            w.WriteDate(s, r, 5, rtl::EncodeDate(2019, 12, 31));
            w.WriteText(s, r, 6, "100%");
            w.WriteNumber(s, r, 7, 12000);
            w.WriteText(s, r, 8, "");
        }
    }
    w.Close();
}

const std::vector<std::string>& Paths() {
    static const std::vector<std::string> paths = [] {
        const char* keep = std::getenv("ULV_BENCH_BOOKS");
        const fs::path folder = keep ? fs::path(keep) : winapi::NewTempFolder("batchbench");
        fs::create_directories(folder);
        std::vector<std::string> out;
        for (int i = 0; i < Books; ++i)
            out.push_back((folder / ("扣除信息" + std::to_string(i) + ".xlsx")).string());
        if (!fs::exists(out.back())) {
            const pid_t pid = fork();
            if (pid == 0) {
                for (int v = 0; v < Variants; ++v) WriteTemplateBook(out[size_t(v)], v);
                for (int i = Variants; i < Books; ++i)
                    fs::copy_file(out[size_t(i % Variants)], out[size_t(i)]);
                _exit(0);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
        }
        return out;
    }();
    return paths;
}

benchenv::TRunTimes Times;

// The reader program on the 1000 paths through the client's run: batches written, collected
// and rebuilt into records.
void BM_ReaderRun(benchmark::State& state) {
    const auto& paths = Paths();
    size_t records = 0;
    for (auto _ : state) {
        TStopwatch watch;
        xlsreader::TReaderRunOptions options;
        options.Program = ULV_XLSREADER_PROGRAM;
        const auto result = xlsreader::TReaderRun(options).Read(paths);
        records = result.Records.size();
        Times.Add("reader program", watch.Seconds());
        if (!result.Failed.empty()) state.SkipWithError(result.Failed[0].Reason.c_str());
    }
    state.counters["records"] = double(records);
}
BENCHMARK(BM_ReaderRun)->Apply(benchenv::WholeRuns)->ReportAggregatesOnly(true);

// XlsxReadBench's loop over the same files: every row of every sheet, every cell's text.
void BM_ReadLoop(benchmark::State& state) {
    const auto& paths = Paths();
    size_t bytes = 0;
    for (auto _ : state) {
        TStopwatch watch;
        bytes = 0;
        for (const auto& p : paths) {
            auto book = workbook::OpenXlsx(p);
            for (size_t s = 0; s < book->SheetCount(); ++s) {
                auto sheet = book->OpenSheet(s);
                workbook::Row row;
                while (sheet->NextRow(row))
                    for (const auto& cell : row.Cells) bytes += workbook::BatchCellText(cell).size();
            }
        }
        Times.Add("read loop", watch.Seconds());
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReadLoop)->Apply(benchenv::WholeRuns)->ReportAggregatesOnly(true);

// The reader's read of one workbook's first cells, in this process, without batches.
void BM_ReadBooks(benchmark::State& state) {
    const auto& paths = Paths();
    for (auto _ : state) {
        TStopwatch watch;
        for (const auto& p : paths) {
            xlsreader::TMyExcel book;
            std::string detail;
            if (!xlsreader::ReadBook(p, p, nullptr, book, detail))
                state.SkipWithError(detail.c_str());
            benchmark::DoNotOptimize(book);
        }
        Times.Add("reader read in process", watch.Seconds());
    }
}
BENCHMARK(BM_ReadBooks)->Apply(benchenv::WholeRuns)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Times.Print("reader program", "read loop", 0, 20, Books);
    Times.Print("reader read in process", "read loop", 0, 0, Books);
    return 0;
}
