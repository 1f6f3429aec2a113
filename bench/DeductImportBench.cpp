// The bulk deduction import over the 1000 template-shaped workbooks of TemplateBooks.h, end to
// end as the list views start it: the reader program through the import's launcher, batches
// handed to the workbook hook as they appear, the progress and the summary through a scripted UI
// service. The hook here only looks at each workbook's sheets (the kind sheets' processing is
// not part of this run); the target is a whole import under 60 s.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <thread>

#include "deductview/import/f_ZXFJKC_View_Manager.h"
#include "svclib/ScriptedUIService.h"
#include "RunTimes.h"
#include "TemplateBooks.h"

namespace {

using benchenv::TStopwatch;
benchenv::TRunTimes Times;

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
        if (!manager.ImportExcelFilesByThread(paths, {}, host::NoWindow)) {
            state.SkipWithError("not started");
            break;
        }
        while (manager.Running()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Times.Add("import", watch.Seconds());
        sheets = seen;
        summary = manager.Summary();
        if (summary.find("其中[1000]个文件导入成功") == std::string::npos)
            state.SkipWithError(summary.c_str());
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
    return 0;
}
