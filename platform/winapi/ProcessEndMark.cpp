#include "winapi/ProcessEnd.h"

#include <cxxabi.h>

#include <atomic>

namespace {

// Plain data: usable from exit handlers and destructor functions of any order.
std::atomic<bool> Ending{false};
std::atomic<bool> Watched{false};
bool Withdrawing = false;
// The handler is registered under a handle of its own: the C++ runtime's unload of this library
// (which finalizes its own handle) does not run it, the process's exit does.
char EndHandle;

void MarkEnding(void*) {
    if (!Withdrawing) Ending.store(true);
}

// At the library's unload nothing of it may stay in the list of exit handlers.
[[gnu::destructor]] void WithdrawEnd() {
    if (Ending.load() || !Watched.load()) return;
    Withdrawing = true;
    abi::__cxa_finalize(&EndHandle);
}

}  // namespace

// One handler for the process, registered by the first module that asks as it loads: the
// gateway, before its end's handler, so the mark runs after the end waited for the requests; a
// plug-in loaded later registers nothing that would run before that end. Not at this library's
// own load: as a dependency of the program it loads before the runtime registers the unload of
// every module, so its handler would run after the modules' destructor functions had asked.
extern "C" void WinWatchProcessEnd() {
    if (!Watched.exchange(true)) abi::__cxa_atexit(&MarkEnding, nullptr, &EndHandle);
}

extern "C" bool WinProcessEnding() { return Ending.load(); }
