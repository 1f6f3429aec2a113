#include "winapi/TrackedChild.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "winapi/Process.h"

namespace winapi {

namespace {

constexpr int GraceMilliseconds = 2000;

int PidFdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

bool PidFdSignal(int fd, int signal) {
    return ::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0) == 0;
}

}  // namespace

bool TTrackedChild::Start(const std::filesystem::path& program,
                          const std::vector<std::string>& args) {
    Stop();
    const pid_t pid = SpawnProgram(program, args);
    if (pid <= 0) return false;
    FPid = pid;
    FPidFd = PidFdOpen(pid);
    return true;
}

void TTrackedChild::Reap() {
    int status = 0;
    while (::waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
    }
    FLastStatus = status;
    if (FPidFd >= 0) ::close(FPidFd);
    FPid = -1;
    FPidFd = -1;
}

void TTrackedChild::Stop() {
    if (FPid <= 0) return;
    // The descriptor names this child even after its pid is reused; without one, the child is
    // still ours until reaped, so its pid is safe to signal.
    if (FPidFd >= 0) {
        PidFdSignal(FPidFd, SIGTERM);
        pollfd p{FPidFd, POLLIN, 0};
        if (::poll(&p, 1, GraceMilliseconds) == 0) PidFdSignal(FPidFd, SIGKILL);
    } else {
        ::kill(FPid, SIGKILL);
    }
    Reap();
}

bool TTrackedChild::WaitExit(std::chrono::milliseconds timeout) {
    if (FPid <= 0) return true;
    if (FPidFd >= 0) {
        pollfd p{FPidFd, POLLIN, 0};
        if (::poll(&p, 1, int(timeout.count())) <= 0) return false;
        Reap();
        return true;
    }
    // Without a descriptor: look in steps until the time is up.
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (::waitpid(FPid, &status, WNOHANG) == FPid) {
            FLastStatus = status;
            FPid = -1;
            return true;
        }
        if (std::chrono::steady_clock::now() >= until) return false;
        ::usleep(10000);
    }
}

}  // namespace winapi
