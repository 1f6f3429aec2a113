// The bulk deduction import over the 1000 template-shaped workbooks of TemplateBooks.h, end to
// end as the list views start it: the reader program through the import's launcher, batches
// handed to the workbook hook as they appear, the progress and the summary through a scripted UI
// service. The hook here only looks at each workbook's sheets (the kind sheets' processing is
// not part of this run); the target is a whole import under 60 s. Each run is checked: every
// workbook imported by the summary, and every sheet of every workbook seen by the hook.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "deductview/import/f_ZXFJKC_View_Manager.h"
#include "svclib/ScriptedUIService.h"
#include "RunTimes.h"
#include "TemplateBooks.h"

namespace {

using benchenv::TStopwatch;
benchenv::TRunTimes Times;

// The front sheet and the six kinds' sheets.
constexpr int SheetsABook = 7;

void BM_ImportRun(benchmark::State& state) {
    const auto& paths = benchenv::Paths();
    int sheets = 0;
    std::string summary;
    for (auto _ : state) {
        TStopwatch watch;
        deductview::TZXFJKCImportSettings settings;
        settings.ReaderProgram = ULV_XLSREADER_PROGRAM;
        settings.UI = rtl::MakeRef<svclib::TScriptedUIService>();
        deductview::TZXFJKC_View_Manager manager(settings);
        std::atomic<int> seen{0};
        manager.SetProcessWorkbook(
            [&seen](const xlsreader::TMyExcel& book, deductview::IZXFJKCImportRun& run) {
                seen += book.SheetCount;
                ++run.Outcomes().SuccessCount;
                return true;
            });
        benchenv::Check(manager.ImportExcelFilesByThread(paths, {}, host::NoWindow),
                        "the import did not start");
        while (manager.Running()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Times.Add("import", watch.Seconds());
        state.PauseTiming();
        sheets = seen;
        summary = manager.Summary();
        // ULV_BENCH_FAULT: one workbook's sheets not handed to the hook.
        if (benchenv::PlantFault()) sheets -= SheetsABook;
        const std::string done = "其中[" + std::to_string(paths.size()) + "]个文件导入成功";
        benchenv::Check(summary.find(done) != std::string::npos, "the summary: " + summary);
        benchenv::Check(sheets == SheetsABook * static_cast<int>(paths.size()),
                        "the hook saw " + std::to_string(sheets) + " sheets of " +
                            std::to_string(paths.size()) + " workbooks");
        state.ResumeTiming();
    }
    state.counters["sheets"] = double(sheets);
}
BENCHMARK(BM_ImportRun)->Apply(benchenv::WholeRuns);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchenv::RunRounds({"BM_ImportRun"});
    benchmark::Shutdown();
    Times.Print("import", "", 0, 60, benchenv::Books);
    return benchenv::GoalsExitCode();
}
