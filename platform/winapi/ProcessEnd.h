#pragma once

// The process's one mark of its end, kept by the rendezvous library. One exit handler sets it,
// registered by the first module that asks (WinWatchProcessEnd, which each such module calls as
// it loads; a later call registers nothing). Exit handlers run newest first: the mark is set after
// the handlers of what loaded later (the gateway's end among them), and before the modules'
// destructor functions run at the process's end. A dlclose leaves it unset.
extern "C" __attribute__((visibility("default"))) void WinWatchProcessEnd();
extern "C" __attribute__((visibility("default"))) bool WinProcessEnding();

namespace winapi {

// Whether the process ends (exit on any thread, a return from main), as a module's unload step
// (a destructor function) sees it: at an unload it frees what the module holds, at the process's
// end it leaves everything in place for the threads that still run.
bool ProcessEnding();

}  // namespace winapi
