// The host's start on a reused installation, to the frame shown: the service library with its
// plug-ins, the entry plug-in's InitSubApp and ExtraInit (database upgrade, login of the
// installation's company) and ShowFrmView, then the end (FreeDLLProc, the library's end).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include "host/InstallLayout.h"
#include "host/install/BuiltParts.h"
#include "host/install/DefaultInstall.h"
#include "host/shell/HostApp.h"
#include "testing/FixtureInstall.h"

namespace {

void HostStartToFrame(benchmark::State& state) {
    testsupport::TFixtureInstall install;
    setenv("ULV_USER_DATA_DIR", install.UserDataDir().c_str(), 1);
    host::TInstallChoice choice;
    choice.PluginFolder = host::ClientEntry;
    host::LayOutDefaultInstall(install.Root(), host::BuiltPartsOfThisProgram(), choice);
    host::THostOptions options;
    options.InstallRoot = install.Root();
    for (auto _ : state) {
        host::THostApp app(options);
        app.Shell().SetMessageBox([&](const std::string& text) { state.SkipWithError(text.c_str()); });
        const int code = app.Start();
        QApplication::processEvents();
        if (code != -1 || !app.Frame().isVisible()) state.SkipWithError("the frame is not shown");
        state.PauseTiming();
        app.Finish();
        state.ResumeTiming();
    }
}
// One start per process: the framework's service world ends with the host and is not started a
// second time in the same process. Run the program several times for a spread.
BENCHMARK(HostStartToFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
