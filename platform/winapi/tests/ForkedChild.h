#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

// A forked child that makes something, tells the parent a line about it, and then either dies
// by SIGKILL (as a killed run does) or lives until the parent lets it go.
namespace winapi::childtest {

class TForkedChild {
public:
    TForkedChild(const std::function<std::string()>& make, bool killed) {
        int told[2], hold[2];
        if (::pipe(told) != 0 || ::pipe(hold) != 0) return;
        FPid = ::fork();
        if (FPid == 0) {
            ::close(told[0]);
            ::close(hold[1]);
            const std::string line = make();
            (void)!::write(told[1], line.data(), line.size());
            ::close(told[1]);
            if (killed) ::raise(SIGKILL);
            char c;
            (void)!::read(hold[0], &c, 1);
            ::_exit(0);
        }
        ::close(told[1]);
        ::close(hold[0]);
        FHold = hold[1];
        char buffer[512];
        ssize_t n;
        while ((n = ::read(told[0], buffer, sizeof buffer)) > 0) Told.append(buffer, size_t(n));
        ::close(told[0]);
        if (killed) Release();
    }
    ~TForkedChild() { Release(); }
    TForkedChild(const TForkedChild&) = delete;
    TForkedChild& operator=(const TForkedChild&) = delete;

    // Lets a living child end and waits for it.
    void Release() {
        if (FHold >= 0) ::close(FHold);
        FHold = -1;
        if (FPid > 0) ::waitpid(FPid, nullptr, 0);
        FPid = -1;
    }

    std::string Told;

private:
    pid_t FPid = -1;
    int FHold = -1;
};

}  // namespace winapi::childtest
