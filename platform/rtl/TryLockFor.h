#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

namespace rtl {

// Takes `lock` within `wait` on the steady clock; false when it is still held then. It asks with
// try_lock every millisecond instead of std::timed_mutex::try_lock_for: that one waits in
// pthread_mutex_clocklock, which ThreadSanitizer's runtime (clang 14's, GCC 12's) does not see,
// so a lock taken there looks untaken and each use of what it guards is reported as a race.
template <class TLockable>
bool TryLockFor(TLockable& lock, std::chrono::steady_clock::duration wait) {
    constexpr std::chrono::steady_clock::duration step = std::chrono::milliseconds(1);
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (lock.try_lock()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) return false;
        std::this_thread::sleep_for(std::min(step, until - now));
    }
}

}  // namespace rtl
