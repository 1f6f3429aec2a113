#include "workbook/Converter.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "rtl/Format.h"

extern char** environ;

namespace workbook {

namespace {

[[noreturn]] void FailConvert(const std::string& msg) {
    throw EWorkbookError(EWorkbookError::Kind::Convert, msg);
}

bool IsExecutable(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec) && access(p.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::filesystem::path> FindConverter() {
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    for (const char* name : {"libreoffice", "soffice"}) {
        std::string_view rest(path);
        while (!rest.empty()) {
            size_t colon = rest.find(':');
            std::string_view dir = rest.substr(0, colon);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
            if (dir.empty()) continue;  // the current folder is never searched
            auto candidate = std::filesystem::path(dir) / name;
            if (IsExecutable(candidate)) return candidate;
        }
    }
    return std::nullopt;
}

std::filesystem::path ConvertToXlsx(const std::filesystem::path& file,
                                    const std::filesystem::path& outDir,
                                    const std::filesystem::path& program,
                                    std::chrono::milliseconds timeout, const TConvertClock& clock) {
    std::string name = file.string();
    std::string profile = "-env:UserInstallation=file://" + (outDir / "profile").string();
    std::vector<std::string> args = {
        program.string(), profile,         "--headless",
        "--norestore",    "--convert-to",  "xlsx",
        "--outdir",       outDir.string(), std::filesystem::absolute(file).string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so that a timeout ends the helper processes it starts as well.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) FailConvert(rtl::Format("文件[%s]转换失败：无法启动转换程序。", {name}));

    const auto deadline = clock() + timeout;
    int status = 0;
    for (;;) {
        pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) break;
        if (w < 0 && errno != EINTR) FailConvert(rtl::Format("文件[%s]转换失败。", {name}));
        if (clock() >= deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            FailConvert(rtl::Format("文件[%s]转换超时。", {name}));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    auto out = outDir / (file.stem().string() + ".xlsx");
    std::error_code ec;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !std::filesystem::exists(out, ec))
        FailConvert(rtl::Format("文件[%s]转换失败。", {name}));
    return out;
}

}  // namespace workbook
