#include "winapi/ProcessEnd.h"

#include <cxxabi.h>

#include <atomic>

namespace winapi {

namespace {

// Plain data: usable from exit handlers and destructor functions of any order.
std::atomic<bool> Ending{false};
bool Withdrawing = false;
// The handler is registered under a handle of its own: the C++ runtime's unload of this module
// (which finalizes its own handle) does not run it, the process's exit does.
char EndHandle;

void MarkEnding(void*) {
    if (!Withdrawing) Ending.store(true);
}

[[gnu::constructor]] void WatchEnd() { abi::__cxa_atexit(&MarkEnding, nullptr, &EndHandle); }

// At the module's unload nothing of it may stay in the list of exit handlers.
[[gnu::destructor]] void WithdrawEnd() {
    if (Ending.load()) return;
    Withdrawing = true;
    abi::__cxa_finalize(&EndHandle);
}

}  // namespace

bool ProcessEnding() { return Ending.load(); }

}  // namespace winapi
