#include "svclib/Debugger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <system_error>
#include <utility>

#include "rtl/FileSafety.h"
#include "rtl/NoDestructor.h"
#include "winapi/ProcessEnd.h"

namespace svclib {

namespace {

using DebugLock = std::lock_guard<std::mutex>;

struct Stamp {
    std::string Day;   // yyyymmdd
    std::string Text;  // yyyy-mm-dd hh:nn:ss.zzz
};

Stamp StampNow() {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    std::time_t secs = static_cast<std::time_t>(ms.count() / 1000);
    std::tm tm{};
    localtime_r(&secs, &tm);
    char day[64];
    char text[96];
    std::snprintf(day, sizeof day, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms.count() % 1000));
    return {day, text};
}

}  // namespace

TDebugger::TDebugger() : TDebugger(LogDir()) {}

TDebugger::TDebugger(std::filesystem::path folder) : FFolder(std::move(folder)) {}

TDebugger::~TDebugger() {
    if (FFile != nullptr) std::fclose(FFile);
}

bool TDebugger::GetEnabled() {
    DebugLock lock(FLock);
    return FEnabled;
}

void TDebugger::SetEnabled(bool enabled) {
    DebugLock lock(FLock);
    FEnabled = enabled;
}

std::filesystem::path TDebugger::CurrentFile() const {
    return FFolder / ("svclib-" + StampNow().Day + ".log");
}

void TDebugger::WriteSeparator() { Write(Kind::Trace, "", std::string(60, '-'), "", 0); }

void TDebugger::EnterProc(std::string_view name, std::string_view detail) {
    Write(Kind::Trace, ">> ", name, detail, 0);
}

void TDebugger::LeaveProc(std::string_view name, std::string_view detail) {
    Write(Kind::Trace, "<< ", name, detail, 0);
}

void TDebugger::WriteLine(std::string_view text, std::string_view detail, int32_t level) {
    Write(Kind::Trace, "", text, detail, level);
}

void TDebugger::WriteError(std::string_view text, std::string_view detail, int32_t level) {
    Write(Kind::Error, "ERROR ", text, detail, level);
}

void TDebugger::WriteException(std::string_view text, std::string_view detail, int32_t level) {
    Write(Kind::Exception, "EXCEPTION ", text, detail, level);
}

std::FILE* TDebugger::FileFor(const std::string& day) {
    if (FFile != nullptr && FFileDay == day) return FFile;
    if (FFile != nullptr) std::fclose(FFile);
    FFile = nullptr;
    FFileDay = day;
    // The log names persons and tax data: its folder and files are the user's alone.
    try {
        rtl::CreatePrivateFolders(FFolder);
    } catch (const std::exception&) {
        return nullptr;
    }
    auto path = FFolder / ("svclib-" + day + ".log");
    // O_CLOEXEC: the log must not leak into programs this process starts.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    // A file an older run left readable is closed as well.
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    FFile = ::fdopen(fd, "a");
    if (FFile == nullptr) ::close(fd);
    return FFile;
}

void TDebugger::Write(Kind kind, std::string_view mark, std::string_view text,
                      std::string_view detail, int32_t level) {
    Stamp stamp = StampNow();
    std::string line = stamp.Text;
    line += " [";
    line += std::to_string(static_cast<long>(syscall(SYS_gettid)));
    line += "] ";
    if (level != 0) {
        line += "(";
        line += std::to_string(level);
        line += ") ";
    }
    line += mark;
    line += text;
    if (!detail.empty()) {
        line += " | ";
        line += detail;
    }
    line += '\n';

    DebugLock lock(FLock);
    if (kind == Kind::Trace && !FEnabled) return;
    if (std::FILE* f = FileFor(stamp.Day)) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fflush(f);
    }
    // The error channel also goes to standard error; a trace line never does, whatever it
    // begins with.
    if (kind != Kind::Trace) std::fwrite(line.data(), 1, line.size(), stderr);
}

namespace {

// The process's debugger: never destroyed by the process's end, as other threads still log.
struct TProcessDebugger {
    std::mutex Lock;
    rtl::Ref<IDebugger> Debugger;
};

TProcessDebugger& TheDebugger() {
    static rtl::NoDestructor<TProcessDebugger> debugger;
    return *debugger;
}

// The library's unload lets it go.
// Priority 101: after the module's static destructors, which may still ask for it.
[[gnu::destructor(101)]] void ReleaseDebuggerAtUnload() {
    if (winapi::ProcessEnding()) return;
    rtl::Ref<IDebugger> last;
    DebugLock guard(TheDebugger().Lock);
    last = std::move(TheDebugger().Debugger);
}

}  // namespace

rtl::Ref<IDebugger> ProcessDebugger() {
    TProcessDebugger& process = TheDebugger();
    DebugLock guard(process.Lock);
    if (!process.Debugger) process.Debugger = rtl::MakeRef<TDebugger>();
    return process.Debugger;
}

}  // namespace svclib
