// The host's start as a user sees it. The installed program: ulvhost of this build started as a
// process of its own, offscreen, over a new installation folder (its first start lays the
// installation out, copies every plug-in and shows the registration wizard) and over an
// installation with a registered company (it lays the installation out again, which writes no
// file that would come out the same, and shows the login window), timed from the spawn to the
// first paint of its splash and of the entry plug-in's first window, which ulvhost writes into
// its start marker (ULV_START_MARKER); each start is then ended, untimed. Beside it, this program
// started the same way shows an empty Qt window: the floor of a process start with Qt. The login
// to the home page needs the login window answered, which only a process watching its own
// windows can: that figure comes from this program's child running ulvhost's own start
// (RunHost) with the services and the entry plug-in. It runs from the click on the login button
// to the home page's first paint as the clerk waits for it, the welcome picture (a fixed 2.3 s,
// closed by its own timer) included; only the one-time notice, which waits for the clerk, is
// left out. The welcome picture's time is printed apart as well.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include "RunTimes.h"
#include "host/InstallLayout.h"
#include "host/install/BuiltParts.h"
#include "host/shell/EmbeddedServer.h"
#include "host/shell/HostMain.h"
#include "host/shell/StartMarker.h"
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
    const long long now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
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
        QObject::connect(&FWatchdog, &QTimer::timeout, [] {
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
                QTimer::singleShot(0, window, [window] { Register(window); });
            if (widget->objectName() == QLatin1String("Tfrm_UlvHomePage") && Once("home_ms"))
                Done();
        }
        if (widget != window) return false;
        if (event->type() == QEvent::Show) {
            if (name == QLatin1String("frm_LoginTips")) {
                FSince[name.toStdString()] = MsSinceSpawn();
                QTimer::singleShot(0, window,
                                   [window] { static_cast<QDialog*>(window)->reject(); });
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

long long SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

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
    setenv(SpawnedAtVariable, std::to_string(SteadyNs()).c_str(), 1);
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

// --- the installed program

// The windows of ulvhost's marker the figures are read from: its splash, and the entry plug-in's
// first window (the registration wizard while no company is registered, else the login).
constexpr const char* SplashWindow = "HostSplash";
constexpr const char* EntryWindows[] = {"TFrmRegisteCompany", "frm_LoginViewer"};
// A start that shows no entry window within this is a failed start.
constexpr auto StartLimit = std::chrono::seconds(180);

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One start of ulvhost over `installDir`: the figures (ms from the spawn) of the splash and the
// entry window from its start marker, and the name of the entry window shown. Once the entry
// window is painted, the start is ended (SIGTERM: offscreen there is no window to close from
// outside). Untimed, it is checked: the entry window shown, the program running until it was
// ended and ended by that signal, and no error of ulvhost on its error output.
struct TUlvhostStart {
    double FirstWindowMs = 0;
    double EntryWindowMs = 0;
    std::string EntryWindow;
    std::string Failure;
};

TUlvhostStart StartUlvhost(const fs::path& installDir, const fs::path& userDataDir,
                           const fs::path& scratch) {
    TUlvhostStart start;
    const fs::path marker = scratch / "start-marker", output = scratch / "ulvhost-output";
    fs::remove(marker);
    std::vector<std::string> environment;
    const std::string_view replaced[] = {
        "ULV_INSTALL_DIR=", "ULV_USER_DATA_DIR=", "QT_QPA_PLATFORM=", host::StartMarkerVariable};
    for (char** e = environ; *e; ++e) {
        const std::string_view entry = *e;
        if (std::none_of(std::begin(replaced), std::end(replaced),
                         [&](std::string_view name) { return entry.rfind(name, 0) == 0; }))
            environment.emplace_back(entry);
    }
    environment.push_back("ULV_INSTALL_DIR=" + installDir.string());
    environment.push_back("ULV_USER_DATA_DIR=" + userDataDir.string());
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back(std::string(host::StartMarkerVariable) + "=" + marker.string());
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    // Its output into a file: a pipe nobody reads could stop it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::string program = ULV_ULVHOST_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    const long long spawnedAt = SteadyNs();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        start.Failure = "ulvhost did not start: " + std::string(std::strerror(spawned));
        return start;
    }

    // The marker's lines "<steady ns> <window>" as the program writes them; polled, since the
    // figures come from the times in the file, not from when the poll saw them.
    std::map<std::string, long long> painted;
    bool running = true;
    int status = 0;
    const auto giveUp = Clock::now() + StartLimit;
    while (running && start.EntryWindow.empty() && Clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::istringstream lines(ReadFile(marker));
        for (std::string line; std::getline(lines, line);) {
            if (lines.eof()) break;  // a line still being written
            std::istringstream fields(line);
            long long at = 0;
            std::string window;
            if (fields >> at >> window) painted.emplace(window, at);
        }
        for (const char* window : EntryWindows)
            if (painted.count(window)) start.EntryWindow = window;
        if (waitpid(pid, &status, WNOHANG) == pid) running = false;
    }
    if (running) {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    const auto ms = [&](const std::string& window) {
        return static_cast<double>(painted.at(window) - spawnedAt) / 1e6;
    };
    if (painted.count(SplashWindow)) start.FirstWindowMs = ms(SplashWindow);
    if (!start.EntryWindow.empty()) start.EntryWindowMs = ms(start.EntryWindow);

    // ULV_BENCH_FAULT=entry: the entry window lost.
    if (benchenv::PlantFault("entry")) start.EntryWindow.clear();
    const std::string said = ReadFile(output);
    std::string errors;
    for (size_t at = said.find("ulvhost: "); at != std::string::npos;
         at = said.find("ulvhost: ", at + 1)) {
        const std::string line = said.substr(at, said.find('\n', at) - at);
        if (line.rfind("ulvhost: installation ", 0) != 0) errors += " " + line;
    }
    if (start.EntryWindow.empty())
        start.Failure = "ulvhost showed no entry window (painted:";
    else if (!running)
        start.Failure = "ulvhost ended by itself with status " + std::to_string(status) +
                        " before it was ended (painted:";
    else if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGTERM)
        start.Failure = "ulvhost did not end at SIGTERM but with status " + std::to_string(status) +
                        " (painted:";
    else if (!errors.empty())
        start.Failure = "ulvhost said:" + errors + " (painted:";
    if (!start.Failure.empty()) {
        for (const auto& [window, at] : painted) start.Failure += " " + window;
        start.Failure +=
            ")" + (errors.empty() ? std::string() : " output: " + said.substr(0, 2000));
    }
    return start;
}

std::map<std::string, std::vector<double>> Figures;

// Every folder of the run lies in this one, removed at the end and before a failed check ends
// the program (a fresh installation holds every plug-in).
fs::path RunFolder;

void Check(bool ok, const std::string& what) {
    std::error_code ec;
    if (!ok) fs::remove_all(RunFolder, ec);
    benchenv::Check(ok, what);
}

fs::path NewFolder(const std::string& name) {
    static int made = 0;
    const fs::path folder = RunFolder / (name + std::to_string(++made));
    fs::create_directories(folder);
    return folder;
}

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
        // The notice waits for the clerk, and the welcome picture stands for its own fixed time
        // (printed apart): what is left is the program's own work.
        Figures[series + " login_to_home_ms"].push_back(figure("home_ms") - figure("click_ms") -
                                                        figure("frm_LoginTips_ms") -
                                                        figure("frmDudiWelcome_ms"));
    }
}

// One start of the installed ulvhost, checked, its figures kept under `series`.
TUlvhostStart TimeUlvhost(const std::string& series, benchmark::State& state,
                          const fs::path& folder) {
    const TUlvhostStart start = StartUlvhost(folder / "install", folder / "user", folder);
    Check(start.Failure.empty(), series + " start: " + start.Failure);
    Figures[series + " first_window_ms"].push_back(start.FirstWindowMs);
    Figures[series + " entry_window_ms"].push_back(start.EntryWindowMs);
    state.SetIterationTime(start.EntryWindowMs / 1000);
    return start;
}

// A fresh installation per start: ulvhost's first start over an empty folder lays it out, copies
// every plug-in and shows the registration wizard.
void BM_UlvhostFresh(benchmark::State& state) {
    for (auto _ : state) {
        const fs::path folder = NewFolder("fresh");
        TimeUlvhost("fresh", state, folder);
        fs::remove_all(folder);
    }
}

// Every file of an installation as a start leaves it: a file written again is a new file (renamed
// into place) or at least a new time.
struct TFileState {
    ino_t Inode = 0;
    long long MTimeNs = 0;
    bool operator==(const TFileState&) const = default;
};

// Every file but what the running client writes as its work: the agents' database with its
// write-ahead files, the logs and the clerk's settings files (a start may note a setting there;
// laying out never writes them again).
std::map<fs::path, TFileState> LaidFiles(const fs::path& root) {
    std::map<fs::path, TFileState> files;
    const std::string database = host::DatabaseEntry;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path relative = fs::relative(it->path(), root);
        if (relative == "log") it.disable_recursion_pending();
        if (relative.string().rfind(database, 0) == 0) continue;
        const std::string name = relative.filename().string();
        if (name == "UserConfig.ini" || name == "CommonUserConfig.ini") continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files[relative] = {st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
    }
    return files;
}

// The laid files a start wrote, made or removed.
std::string WrittenFiles(const std::map<fs::path, TFileState>& before,
                         const std::map<fs::path, TFileState>& after) {
    std::string written;
    for (const auto& [file, state] : after)
        if (const auto it = before.find(file); it == before.end() || !(it->second == state))
            written += " " + file.string();
    for (const auto& [file, state] : before)
        if (!after.count(file)) written += " -" + file.string();
    return written;
}

// A company registered through the registration wizard as a clerk fills it in: this program's
// child runs ulvhost's own start over `folder` and answers the wizard up to the home page.
void RegisterCompany(const fs::path& folder) {
    const TChildRun run = SpawnChild("host", folder / "install", folder / "user");
    Check(run.Error.empty() && run.Figures.count("home_ms"),
          "the registration did not reach the home page: " + run.Error);
}

// One installation with a registered company for all the runs: the company registered by the
// wizard, then an untimed start of ulvhost lays the installation out as it does (the child lays
// out its own parts). Each start finds it laid and shows the login window. Untimed, it is checked
// that the start showed the login window and wrote no file of the installation again.
void BM_UlvhostRegistered(benchmark::State& state) {
    static const fs::path folder = [] {
        const fs::path made = NewFolder("registered");
        RegisterCompany(made);
        const TUlvhostStart first = StartUlvhost(made / "install", made / "user", made);
        Check(first.Failure.empty(), "first start: " + first.Failure);
        return made;
    }();
    const fs::path install = folder / "install";
    for (auto _ : state) {
        const auto before = LaidFiles(install);
        TUlvhostStart start = TimeUlvhost("registered", state, folder);
        // ULV_BENCH_FAULT=wizard: the start asks for a registration again.
        if (benchenv::PlantFault("wizard")) start.EntryWindow = EntryWindows[0];
        // ULV_BENCH_FAULT=rewrite: the start writes the service configuration again, unchanged.
        if (benchenv::PlantFault("rewrite")) {
            const fs::path config = install / host::ServiceConfigEntry;
            const std::string text = ReadFile(config);
            fs::remove(config);
            std::ofstream(config, std::ios::binary) << text;
        }
        Check(start.EntryWindow == EntryWindows[1],
              "a start of the installation with a registered company showed " + start.EntryWindow +
                  ", not the login window");
        const auto after = LaidFiles(install);
        Check(!before.empty() && before.size() == after.size() && before == after,
              "a start wrote laid files again:" + WrittenFiles(before, after) + " (" +
                  std::to_string(before.size()) + " files before, " + std::to_string(after.size()) +
                  " after)");
    }
}

// The login to the home page in this program's child over one installation whose company the
// wizard registered: each run logs in with the demo account and waits for the home page as the
// clerk does, through the welcome picture.
void BM_LoginToHome(benchmark::State& state) {
    static const fs::path folder = [] {
        const fs::path made = NewFolder("login");
        RegisterCompany(made);
        return made;
    }();
    for (auto _ : state) {
        TChildRun run = SpawnChild("host", folder / "install", folder / "user");
        // ULV_BENCH_FAULT=home: the home page never painted; =welcome: no welcome picture shown.
        if (benchenv::PlantFault("home")) run.Figures.erase("home_ms");
        if (benchenv::PlantFault("welcome")) run.Figures.erase("frmDudiWelcome_ms");
        Check(run.Error.empty() && run.Figures.count("home_ms"),
              "the login did not reach the home page: " + run.Error);
        Check(run.Figures.count("frmDudiWelcome_ms") && run.Figures.at("frmDudiWelcome_ms") > 0,
              "the login reached the home page without the welcome picture");
        Add("login", run, state, {"entry_window_ms", "click_ms", "home_ms"});
        state.SetIterationTime(Figures["login login_to_home_ms"].back() / 1000);
    }
}

void BM_EmptyWindow(benchmark::State& state) {
    static const fs::path folder = NewFolder("empty");
    for (auto _ : state) {
        const TChildRun run = SpawnChild("empty", folder / "install", folder / "user");
        Add("empty", run, state, {"first_window_ms"});
        Check(run.Error.empty() && run.Figures.count("first_window_ms"),
              "the empty window was not painted: " + run.Error);
        state.SetIterationTime(run.Figures.at("first_window_ms") / 1000);
    }
}

// One start a run, the runs in turns (main).
void OneStart(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(1);
}
BENCHMARK(BM_EmptyWindow)->Apply(OneStart);
BENCHMARK(BM_UlvhostFresh)->Apply(OneStart);
BENCHMARK(BM_UlvhostRegistered)->Apply(OneStart);
BENCHMARK(BM_LoginToHome)->Apply(OneStart);

void PrintSeries(const char* series, const char* figure, double goalMs) {
    const auto it = Figures.find(std::string(series) + " " + figure);
    if (it == Figures.end() || it->second.empty()) return;
    std::vector<double> runs = it->second;
    std::sort(runs.begin(), runs.end());
    std::printf("%-10s %-20s median %8.1f ms (%.1f-%.1f) over %zu starts", series, figure,
                runs[runs.size() / 2], runs.front(), runs.back(), runs.size());
    if (goalMs > 0)
        std::printf("%s", benchenv::AtMost(runs[runs.size() / 2], goalMs, 0, " ms").c_str());
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]).rfind("--child=", 0) == 0)
        return RunChild(std::string_view(argv[1]).substr(8));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    winapi::TRemoveGuard folder{winapi::NewTempFolder("hoststart")};
    RunFolder = folder.Path();
    // The empty window, a fresh start, a start with a company and a login in turns, round after
    // round.
    benchenv::RunRounds(
        {"BM_EmptyWindow", "BM_UlvhostFresh", "BM_UlvhostRegistered", "BM_LoginToHome"});
    benchmark::Shutdown();
    PrintSeries("empty", "first_window_ms", 0);
    PrintSeries("fresh", "first_window_ms", 500);
    PrintSeries("fresh", "entry_window_ms", 3000);
    PrintSeries("registered", "first_window_ms", 500);
    PrintSeries("registered", "entry_window_ms", 1000);
    PrintSeries("login", "login_to_home_ms", 500);
    PrintSeries("login", "frmDudiWelcome_ms", 0);
    struct rusage children {};
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("peak memory of a start: %.0f MB\n",
                static_cast<double>(children.ru_maxrss) / 1024);
    return benchenv::GoalsExitCode();
}
