#pragma once

#include <sys/types.h>

#include <filesystem>

// The auxiliary process the entry plug-in keeps beside the client: started from the client's
// folder by its path, tracked by a process file descriptor, and stopped only as that child: no
// other process of the same name is ever touched.
namespace shellview {

class TTrackedChild {
public:
    TTrackedChild() = default;
    ~TTrackedChild() { Stop(); }
    TTrackedChild(const TTrackedChild&) = delete;
    TTrackedChild& operator=(const TTrackedChild&) = delete;

    // Stops a running child first; false when the program cannot be started.
    bool Start(const std::filesystem::path& program);
    // Asks the child to end, ends it after a grace period, and reaps it. Nothing without one.
    void Stop();
    bool Running() const { return FPid > 0; }

private:
    pid_t FPid = -1;
    int FPidFd = -1;
};

}  // namespace shellview
