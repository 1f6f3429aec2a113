#include "winapi/ProcessEnd.h"

namespace winapi {

namespace {

// Before the module's other load steps: the gateway registers its end's handler at its load.
[[gnu::constructor(101)]] void WatchEnd() { WinWatchProcessEnd(); }

}  // namespace

bool ProcessEnding() { return WinProcessEnding(); }

}  // namespace winapi
