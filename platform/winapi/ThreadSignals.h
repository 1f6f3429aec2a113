#pragma once

#include <pthread.h>
#include <signal.h>

namespace winapi {

// Blocks every signal on the calling thread while it lives; a thread created meanwhile starts so
// (a thread inherits its creator's mask). A library's own thread then never takes a signal the
// program handles (a handler that calls exit would end the program on a thread the library's end
// waits for).
class TAllSignalsBlocked {
public:
    TAllSignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &FBefore);
    }
    ~TAllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &FBefore, nullptr); }
    TAllSignalsBlocked(const TAllSignalsBlocked&) = delete;
    TAllSignalsBlocked& operator=(const TAllSignalsBlocked&) = delete;

private:
    sigset_t FBefore;
};

}  // namespace winapi
