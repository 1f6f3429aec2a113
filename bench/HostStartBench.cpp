// The host's start as a user sees it, each start a process of its own started by this program:
// from the process's start to the first window painted and to the first window of the entry
// plug-in (the login window on a reused installation, the registration wizard on a fresh one),
// and from the login click to the home page painted. The child runs ulvhost's own start
// (RunHost): the installation laid out with the plug-in copy, the demo tax server, the service
// library and the entry plug-in, all inside the clock. Beside it, the same program started the
// same way shows an empty Qt window: the floor of a process start with Qt.
//
// The welcome picture stays a fixed 2.3 s by design and the login's notice waits for the user:
// both are taken out of the login-to-home figure and printed apart.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RunTimes.h"
#include "host/install/BuiltParts.h"
#include "host/shell/EmbeddedServer.h"
#include "host/shell/HostMain.h"
#include "winapi/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The parent's clock at the child's spawn: steady_clock is the system's monotonic clock, the
// same in both processes.
constexpr const char* SpawnedAtVariable = "ULV_BENCH_SPAWNED_AT_NS";
constexpr const char* RegisteredNumber = "91110105MA01BEN07K";

double MsSinceSpawn() {
    const char* at = std::getenv(SpawnedAtVariable);
    const long long spawned = at ? std::atoll(at) : 0;
    const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              Clock::now().time_since_epoch())
                              .count();
    return static_cast<double>(now - spawned) / 1e6;
}

// --- the child: watches the windows of its own process and answers them as a user does

class TStartWatch : public QObject {
public:
    std::map<std::string, double> Figures;

    TStartWatch() {
        FQuit.setInterval(10);
        // Only from the outermost loop: an exit asked inside a modal loop would end that one.
        QObject::connect(&FQuit, &QTimer::timeout, [] {
            if (QThread::currentThread()->loopLevel() == 1) QApplication::exit(0);
        });
        FWatchdog.setSingleShot(true);
        FWatchdog.setInterval(180000);
        QObject::connect(&FWatchdog, &QTimer::timeout, [this] {
            std::printf("error start did not reach the home page\n");
            std::fflush(stdout);
            std::_Exit(3);
        });
        FWatchdog.start();
    }
    // The empty window's run ends at its first paint.
    bool QuitAtFirstWindow = false;
    void Done() {
        if (!FQuit.isActive()) FQuit.start();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        QWidget* window = widget->window();
        const QString name = window->objectName();
        if (event->type() == QEvent::Paint) {
            if (Once("first_window_ms") && QuitAtFirstWindow) Done();
            if (name == QLatin1String("frm_LoginViewer") && Once("entry_window_ms"))
                QTimer::singleShot(0, window, [this, window] { Login(window); });
            if (name == QLatin1String("TFrmRegisteCompany") && Once("entry_window_ms"))
                QTimer::singleShot(0, window, [this, window] { Register(window); });
            if (widget->objectName() == QLatin1String("Tfrm_UlvHomePage") && Once("home_ms"))
                Done();
        }
        if (widget != window) return false;
        if (event->type() == QEvent::Show) {
            if (name == QLatin1String("frm_LoginTips")) {
                FSince[name.toStdString()] = MsSinceSpawn();
                QTimer::singleShot(0, window, [window] { static_cast<QDialog*>(window)->reject(); });
            } else if (name == QLatin1String("frmDudiWelcome")) {
                FSince[name.toStdString()] = MsSinceSpawn();
            } else if (window->windowTitle() == QStringLiteral("申报安全类型选择")) {
                QTimer::singleShot(0, window, [window] { ChooseCertificate(window); });
            } else if (auto* box = qobject_cast<QMessageBox*>(window)) {
                // What the host said on the way; the figures tell whether the start got through.
                std::fprintf(stderr, "message: %s\n", box->text().toStdString().c_str());
                QTimer::singleShot(0, box, [box] { box->done(0); });
            } else if (auto* dialog = qobject_cast<QDialog*>(window);
                       dialog && Figures.count("home_ms")) {
                // What the home page offers once shown (notices) waits for no answer here.
                QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
            }
        }
        if (event->type() == QEvent::Hide) {
            const auto since = FSince.find(name.toStdString());
            if (since != FSince.end()) {
                Figures[since->first + "_ms"] += MsSinceSpawn() - since->second;
                FSince.erase(since);
            }
        }
        return false;
    }

private:
    bool Once(const char* figure) { return Figures.emplace(figure, MsSinceSpawn()).second; }

    static void Type(QWidget* window, const char* name, const char* text) {
        auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(name));
        if (!edit) return;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // Key by key with the character as the key's text, as the login's road types.
        for (const QChar c : QString::fromUtf8(text))
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }
    static void Click(QWidget* window, const char* name) {
        if (auto* button = window->findChild<QWidget*>(QString::fromLatin1(name)))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    void Login(QWidget* window) {
        Type(window, "edtAccount", host::ShippedDemoAccount);
        Type(window, "edtPassword", host::ShippedDemoPassword);
        Figures["click_ms"] = MsSinceSpawn();
        Click(window, "btnStatic");
    }
    // The wizard's answers for a new company, set as the registration road sets them.
    static void Register(QWidget* wizard) {
        const auto set = [wizard](const char* name, const char* text) {
            if (auto* edit = wizard->findChild<QLineEdit*>(QString::fromLatin1(name)))
                edit->setText(QString::fromUtf8(text));
        };
        set("edtNSRSBH", RegisteredNumber);
        set("edtQRNSRSBH", RegisteredNumber);
        Click(wizard, "btnNext");
        Click(wizard, "btnNext");
        set("edt_XM", "张伟");
        set("edt_SJ", "13800138000");
        Click(wizard, "btnNext");
        set("edt_PassWord", "abc12345");
        set("edt_QRPassWord", "abc12345");
        Click(wizard, "btnNext");
        Click(wizard, "btnNext");
    }
    static void ChooseCertificate(QWidget* dialog) {
        if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("cbxCertType")))
            types->setCurrentIndex(std::max(0, types->findText(QStringLiteral("数字证书（CA）"))));
        Click(dialog, "btnSave");
    }

    std::map<std::string, double> FSince;
    QTimer FQuit;
    QTimer FWatchdog;
};

void PrintFigures(const TStartWatch& watch) {
    for (const auto& [name, ms] : watch.Figures) std::printf("figure %s %.3f\n", name.c_str(), ms);
    std::fflush(stdout);
}

int RunChild(std::string_view mode) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int argc = 1;
    char name[] = "host_start_bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    TStartWatch watch;
    app.installEventFilter(&watch);
    int code = 0;
    if (mode == "empty") {
        QWidget window;
        window.resize(480, 280);
        watch.QuitAtFirstWindow = true;
        window.show();
        code = QApplication::exec();
    } else {
        code = host::RunHost(host::BuiltPartsOfThisProgram(), {}, {});
    }
    app.removeEventFilter(&watch);
    PrintFigures(watch);
    return code;
}

// --- the parent: starts the children and collects their figures

struct TChildRun {
    std::map<std::string, double> Figures;
    std::string Error;
};

// Starts this program as a child in `mode` with `installDir` and `userDataDir`, and reads the
// figures it prints. The child inherits the CPU set of this process.
TChildRun SpawnChild(const std::string& mode, const fs::path& installDir,
                     const fs::path& userDataDir) {
    TChildRun run;
    int out[2];
    if (pipe(out) != 0) {
        run.Error = "pipe";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    const std::string self = fs::canonical("/proc/self/exe").string();
    const std::string modeArg = "--child=" + mode;
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(modeArg.c_str()), nullptr};
    setenv("ULV_INSTALL_DIR", installDir.c_str(), 1);
    setenv("ULV_USER_DATA_DIR", userDataDir.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              Clock::now().time_since_epoch())
                              .count();
    setenv(SpawnedAtVariable, std::to_string(now).c_str(), 1);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        run.Error = "the child ended with status " + std::to_string(status) + ";";
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        char figure[64];
        double value = 0;
        if (std::sscanf(line.c_str(), "figure %63s %lf", figure, &value) == 2)
            run.Figures[figure] = value;
        else if (line.rfind("error ", 0) == 0)
            run.Error += line.substr(6);
    }
    return run;
}

int Repetitions() {
    const char* text = std::getenv("ULV_BENCH_REPETITIONS");
    const int repetitions = text ? std::atoi(text) : 0;
    return repetitions > 0 ? repetitions : 5;
}

std::map<std::string, std::vector<double>> Figures;

void Add(const std::string& series, const TChildRun& run, benchmark::State& state,
         std::initializer_list<const char*> needed) {
    if (!run.Error.empty()) state.SkipWithError(run.Error.c_str());
    for (const char* name : needed)
        if (!run.Figures.count(name)) state.SkipWithError((series + ": no " + name).c_str());
    for (const auto& [name, ms] : run.Figures) Figures[series + " " + name].push_back(ms);
    if (run.Figures.count("click_ms") && run.Figures.count("home_ms")) {
        const auto figure = [&](const char* name) {
            return run.Figures.count(name) ? run.Figures.at(name) : 0.0;
        };
        Figures[series + " login_to_home_ms"].push_back(
            figure("home_ms") - figure("click_ms") - figure("frmDudiWelcome_ms") -
            figure("frm_LoginTips_ms"));
    }
}

// A fresh installation per start: the first start lays it out, copies every plug-in and shows
// the registration wizard, which registers a company with the demo server.
void BM_HostStartFresh(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < Repetitions(); ++i) {
            winapi::TRemoveGuard folder{winapi::NewTempFolder("hoststart")};
            Add("fresh", SpawnChild("host", folder.Path() / "install", folder.Path() / "user"),
                state, {"first_window_ms", "entry_window_ms", "home_ms"});
        }
    }
}

// One installation started again and again after its first start registered a company: each
// start shows the login window and logs in with the demo account.
void BM_HostStartReused(benchmark::State& state) {
    winapi::TRemoveGuard folder{winapi::NewTempFolder("hoststart")};
    const fs::path install = folder.Path() / "install", user = folder.Path() / "user";
    for (auto _ : state) {
        const TChildRun first = SpawnChild("host", install, user);
        if (!first.Error.empty()) state.SkipWithError(("registration: " + first.Error).c_str());
        for (int i = 0; i < Repetitions(); ++i)
            Add("reused", SpawnChild("host", install, user), state,
                {"first_window_ms", "entry_window_ms", "click_ms", "home_ms"});
    }
}

void BM_EmptyWindow(benchmark::State& state) {
    winapi::TRemoveGuard folder{winapi::NewTempFolder("hoststart")};
    for (auto _ : state)
        for (int i = 0; i < Repetitions(); ++i)
            Add("empty", SpawnChild("empty", folder.Path() / "install", folder.Path() / "user"),
                state, {"first_window_ms"});
}

BENCHMARK(BM_EmptyWindow)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostStartReused)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostStartFresh)->Unit(benchmark::kMillisecond)->Iterations(1);

void PrintSeries(const char* series, const char* figure, double goalMs) {
    const auto it = Figures.find(std::string(series) + " " + figure);
    if (it == Figures.end() || it->second.empty()) return;
    std::vector<double> runs = it->second;
    std::sort(runs.begin(), runs.end());
    std::printf("%-8s %-20s median %8.1f ms (%.1f-%.1f) over %zu starts", series, figure,
                runs[runs.size() / 2], runs.front(), runs.back(), runs.size());
    if (goalMs > 0) std::printf(", goal at most %.0f ms", goalMs);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]).rfind("--child=", 0) == 0)
        return RunChild(std::string_view(argv[1]).substr(8));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSeries("empty", "first_window_ms", 0);
    PrintSeries("reused", "first_window_ms", 500);
    PrintSeries("reused", "entry_window_ms", 1000);
    PrintSeries("reused", "login_to_home_ms", 500);
    PrintSeries("reused", "frmDudiWelcome_ms", 0);
    PrintSeries("fresh", "first_window_ms", 500);
    PrintSeries("fresh", "entry_window_ms", 3000);
    struct rusage children {};
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("peak memory of a start: %.0f MB\n", static_cast<double>(children.ru_maxrss) / 1024);
    return 0;
}
