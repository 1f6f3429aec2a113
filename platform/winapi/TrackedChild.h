#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// A child program started by its path with an argument vector, tracked by a process file
// descriptor and stopped only as that child: no other process of the same name is ever touched.
namespace winapi {

class TTrackedChild {
public:
    TTrackedChild() = default;
    ~TTrackedChild() { Stop(); }
    TTrackedChild(const TTrackedChild&) = delete;
    TTrackedChild& operator=(const TTrackedChild&) = delete;

    // Stops a running child first; false when the program cannot be started.
    bool Start(const std::filesystem::path& program, const std::vector<std::string>& args = {});
    // Asks the child to end, ends it after a grace period, and reaps it. Nothing without one.
    void Stop();
    // Waits up to `timeout` for the child to end by itself and reaps it; true when it has ended
    // (also when none runs). Its wait status is kept in LastStatus.
    bool WaitExit(std::chrono::milliseconds timeout);
    bool Running() const { return FPid > 0; }
    pid_t Pid() const { return FPid; }
    // The wait status of the child reaped last (waitpid's form); -1 before any.
    int LastStatus() const { return FLastStatus; }

private:
    void Reap();

    pid_t FPid = -1;
    int FPidFd = -1;
    int FLastStatus = -1;
};

}  // namespace winapi
