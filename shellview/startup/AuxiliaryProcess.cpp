#include "shellview/startup/AuxiliaryProcess.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "winapi/Process.h"

namespace shellview {

namespace {

constexpr int GraceMilliseconds = 2000;

int PidFdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

bool PidFdSignal(int fd, int signal) {
    return ::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0) == 0;
}

}  // namespace

bool TTrackedChild::Start(const std::filesystem::path& program) {
    Stop();
    const pid_t pid = winapi::SpawnProgram(program, {});
    if (pid <= 0) return false;
    FPid = pid;
    FPidFd = PidFdOpen(pid);
    return true;
}

void TTrackedChild::Stop() {
    if (FPid <= 0) return;
    // The descriptor names this child even after its pid is reused; without one, the child is
    // still ours until reaped, so its pid is safe to signal.
    if (FPidFd >= 0) {
        PidFdSignal(FPidFd, SIGTERM);
        pollfd p{FPidFd, POLLIN, 0};
        if (::poll(&p, 1, GraceMilliseconds) == 0) PidFdSignal(FPidFd, SIGKILL);
        ::close(FPidFd);
    } else {
        ::kill(FPid, SIGKILL);
    }
    int status = 0;
    ::waitpid(FPid, &status, 0);
    FPid = -1;
    FPidFd = -1;
}

}  // namespace shellview
