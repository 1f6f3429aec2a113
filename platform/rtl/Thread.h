#pragma once

#include <pthread.h>
#include <signal.h>

#include <thread>
#include <utility>

namespace rtl {

// Starts a thread that blocks every signal from its first instruction (a thread inherits its
// creator's mask, so the creator blocks them for the moment of the start). Every thread of our
// code starts here: a signal the program handles then never runs its handler on a thread of ours,
// where a handler that calls exit would end the program on a thread the gateway's end waits for,
// or holding what the end needs.
template <class TFunction, class... TArgs>
std::thread StartThread(TFunction&& function, TArgs&&... args) {
    struct TBlocked {
        sigset_t Before;
        TBlocked() {
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_SETMASK, &all, &Before);
        }
        ~TBlocked() { pthread_sigmask(SIG_SETMASK, &Before, nullptr); }
        TBlocked(const TBlocked&) = delete;
        TBlocked& operator=(const TBlocked&) = delete;
    } blocked;
    return std::thread(std::forward<TFunction>(function), std::forward<TArgs>(args)...);
}

}  // namespace rtl
