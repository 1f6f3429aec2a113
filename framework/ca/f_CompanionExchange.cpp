#include "framework/ca/f_CompanionExchange.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_BusinFuncsImpl.h"
#include "framework/f_Debug.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/IniFile.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"
#include "winapi/Process.h"
#include "winapi/TempDir.h"

namespace framework {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* InitParamKey = "initParam";
constexpr const char* InParamKey = "InParam";
constexpr const char* OutParamKey = "outParam";
constexpr const char* ReturnKey = "Return";
// The name under which "initParam" points at the private file with the key material.
constexpr const char* InitParamFileName = "InitParamFile";
constexpr const char* TimedOutText = "程序等待超时，超时时间2分钟。";
constexpr int PollMs = 100;

// Serialises the exchange in the process; re-entrant for the thread that holds it.
std::recursive_mutex& ExchangeLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::string Encode(std::string_view text) {
    return rtl::ReplaceAll(rtl::ReplaceAll(text, "=", "&eq%"), ";", "&lim%");
}

std::string Decode(std::string_view text) {
    return rtl::ReplaceAll(rtl::ReplaceAll(text, "&eq%", "="), "&lim%", ";");
}

// A child of ours; ended and reaped when the wait gives up on it.
class TChild {
public:
    explicit TChild(pid_t pid)
        : FPid(pid), FPidFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
    ~TChild() {
        if (FPid > 0) {
            ::kill(-FPid, SIGKILL);
            ::kill(FPid, SIGKILL);
            int status = 0;
            while (::waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        if (FPidFd >= 0) ::close(FPidFd);
    }
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    // Waits up to `ms` for the child to end (a plain sleep where pidfd is missing).
    void Wait(int ms) const {
        if (FPidFd >= 0) {
            pollfd p{FPidFd, POLLIN, 0};
            ::poll(&p, 1, ms);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
    }
    // The exit code once the child has ended.
    std::optional<int32_t> Ended() {
        int status = 0;
        const pid_t r = ::waitpid(FPid, &status, WNOHANG);
        if (r != FPid) return std::nullopt;
        FPid = -1;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }

private:
    pid_t FPid;
    int FPidFd;
};

}  // namespace

TCompanionExchange::TCompanionExchange(fs::path folder, std::string programName, int32_t timeoutMs)
    : FFolder(std::move(folder)), FProgramName(std::move(programName)), FTimeoutMs(timeoutMs) {}

TCompanionExchange::~TCompanionExchange() { RemoveInitFile(); }

fs::path TCompanionExchange::ClientFolder() {
    return fs::path(GetGlobalVars()->GetDUDIAppInfo()->GetPath()) / FolderEntry;
}

void TCompanionExchange::WriteKeys(
    std::initializer_list<std::pair<const char*, std::string_view>> values) const {
    rtl::TIniFile ini(ExchangeFile());
    for (const auto& [key, value] : values) ini.WriteString(Section, key, value);
    ini.UpdateFile();
}

bool TCompanionExchange::CallSHCAServ(std::string& params, int32_t command) {
    std::lock_guard lock(ExchangeLock());
    // An answer left by an earlier command must never pass for this one's.
    WriteKeys({{InParamKey, params}, {ReturnKey, ""}, {OutParamKey, ""}});
    std::string message;
    FLastRunCode = RunAndWait(ProgramPath(), message, FTimeoutMs, {std::to_string(command)});
    if (FLastRunCode == rfMissing) {
        // An installation without the companion program seals by its vendor library: no error of
        // the request, said once.
        static rtl::TPluginOwned<std::set<std::string>> reported;
        if (reported.Get().insert(ProgramPath().string()).second)
            DebugWriteLog("[CallSHCAServ]" + message);
        return false;
    }
    if (FLastRunCode < 0) {
        DebugLogError("[CallSHCAServ]" + message);
        return false;
    }
    const rtl::TIniFile ini(ExchangeFile());
    params = ini.ReadString(Section, OutParamKey, "");
    return FLastRunCode == 0 && ini.ReadString(Section, ReturnKey, "") == "0";
}

bool TCompanionExchange::WriteInitParam(std::string_view params) {
    std::lock_guard lock(ExchangeLock());
    RemoveInitFile();
    FInitFile = winapi::NewTempFile("caparam", ".txt");
    std::ofstream out(FInitFile, std::ios::binary | std::ios::trunc);
    out << params;
    if (!out.flush()) {
        RemoveInitFile();
        throw rtl::EFileError("Cannot write the companion program's parameters");
    }
    WriteKeys({{InitParamKey, SetParamValue("", InitParamFileName, FInitFile.string())}});
    return true;
}

void TCompanionExchange::ClearInitParam() {
    std::lock_guard lock(ExchangeLock());
    RemoveInitFile();
    WriteKeys({{InitParamKey, ""}});
}

void TCompanionExchange::RemoveInitFile() {
    if (FInitFile.empty()) return;
    std::error_code ec;
    fs::remove(FInitFile, ec);
    FInitFile.clear();
}

bool TCompanionExchange::Execute(int32_t command, std::string_view init, std::string_view input,
                                 std::string& output) {
    std::lock_guard lock(ExchangeLock());
    struct TClear {
        TCompanionExchange& Self;
        ~TClear() {
            try {
                Self.ClearInitParam();
            } catch (const std::exception& e) {
                DebugLogError(std::string("[ClearInitParam]") + e.what());
            }
        }
    };
    WriteInitParam(init);
    TClear clear{*this};
    output = input;
    return CallSHCAServ(output, command);
}

int32_t TCompanionExchange::RunAndWait(const fs::path& program, std::string& message,
                                       int32_t timeoutMs, const std::vector<std::string>& args) {
    message.clear();
    try {
        std::error_code ec;
        if (!fs::is_regular_file(program, ec)) {
            message = program.string() + "不存在。";
            return rfMissing;
        }
        const pid_t pid = winapi::SpawnProgram(program, args);
        if (pid <= 0) {
            message = "创建进程失败。";
            return rfStartFailed;
        }
        TChild child(pid);
        ProcessMessages();
        const auto start = Clock::now();
        for (;;) {
            child.Wait(PollMs);
            ProcessMessages();
            if (const auto code = child.Ended()) return *code;
            if (Clock::now() - start >= std::chrono::milliseconds(timeoutMs)) {
                message = TimedOutText;
                return rfTimedOut;  // the child is ended on the way out
            }
        }
    } catch (const std::exception& e) {
        message = e.what();
        return rfException;
    }
}

std::string TCompanionExchange::GetParamValue(std::string_view text, std::string_view name) {
    const std::string data = ";" + rtl::Trim(text);
    const std::string needle = ";" + Encode(name) + "=";
    const size_t at = rtl::PosText(needle, data);
    if (at == std::string::npos) return {};
    const size_t start = at + needle.size();
    const size_t end = data.find(';', start);
    const std::string value =
        data.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (value.empty()) return {};
    return rtl::ReplaceAll(Decode(value), "\\r\\n", "\r\n");
}

std::string TCompanionExchange::SetParamValue(std::string_view text, std::string_view name,
                                              std::string_view value) {
    const std::string data = rtl::Trim(text);
    const std::string key = Encode(name);
    if (key.empty()) return data;
    const std::string pair = key + "=" + Encode(value);
    if (data.empty()) return pair;

    const std::string s = ";" + data;
    size_t at = rtl::PosText(";" + key + "=", s);
    // A name written without a value: ";name" followed by ";" or the end.
    for (size_t from = 0; at == std::string::npos;) {
        const size_t p = rtl::PosText(";" + key, s, from);
        if (p == std::string::npos) break;
        const size_t end = p + 1 + key.size();
        if (end == s.size() || s[end] == ';') at = p;
        from = p + 1;
    }
    if (at == std::string::npos) return data + ";" + pair;

    const std::string before = s.substr(1, at == 0 ? 0 : at - 1);
    const size_t pairEnd = s.find(';', at + 1);
    const std::string after = pairEnd == std::string::npos ? "" : s.substr(pairEnd + 1);
    std::string result = before.empty() ? pair : before + ";" + pair;
    if (!after.empty()) result += ";" + after;
    return result;
}

}  // namespace framework
