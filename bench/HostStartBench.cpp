// The host's start on a reused installation, to the frame shown: the service library with its
// plug-ins, the entry plug-in's InitSubApp and ExtraInit (database upgrade, login of the
// installation's company) and ShowFrmView, then the end (FreeDLLProc, the library's end).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "host/InstallLayout.h"
#include "host/install/BuiltParts.h"
#include "host/install/DefaultInstall.h"
#include "host/shell/HostApp.h"
#include "testing/FixtureInstall.h"

namespace {

using Clock = std::chrono::steady_clock;

// The welcome picture stays a fixed 2.3 s (500 ms, then 180 ticks of 10 ms) by design; its time
// is taken apart so that the start's own work can be read against its target.
class TWelcomeWatch : public QObject {
public:
    double ShownMs() const { return std::chrono::duration<double, std::milli>(FShown).count(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched->objectName() == QLatin1String("frmDudiWelcome")) {
            if (event->type() == QEvent::Show) FSince = Clock::now();
            if (event->type() == QEvent::Hide && FSince) {
                FShown += Clock::now() - *FSince;
                FSince.reset();
            }
        }
        return false;
    }

private:
    std::optional<Clock::time_point> FSince;
    Clock::duration FShown{};
};

void HostStartToFrame(benchmark::State& state) {
    testsupport::TFixtureInstall install;
    setenv("ULV_USER_DATA_DIR", install.UserDataDir().c_str(), 1);
    host::TInstallChoice choice;
    choice.PluginFolder = host::ClientEntry;
    host::LayOutDefaultInstall(install.Root(), host::BuiltPartsOfThisProgram(), choice);
    host::THostOptions options;
    options.InstallRoot = install.Root();
    TWelcomeWatch welcome;
    qApp->installEventFilter(&welcome);
    double startMs = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        host::THostApp app(options);
        app.Shell().SetMessageBox([&](const std::string& text) { state.SkipWithError(text.c_str()); });
        const int code = app.Start();
        QApplication::processEvents();
        if (code != -1 || !app.Frame().isVisible()) state.SkipWithError("the frame is not shown");
        startMs += std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        state.PauseTiming();
        app.Finish();
        state.ResumeTiming();
    }
    qApp->removeEventFilter(&welcome);
    state.counters["welcome_ms"] = welcome.ShownMs();
    state.counters["without_welcome_ms"] = startMs - welcome.ShownMs();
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
