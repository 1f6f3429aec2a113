#pragma once

namespace winapi {

// Whether the process's end (exit on any thread, a return from main) has begun, as seen by the
// module that calls it: set by an exit handler of the module's own, which a dlclose of the module
// withdraws without setting it. A module's unload step (a destructor function) asks it: at the
// unload it frees what the module holds, at the process's end it leaves everything in place for
// the threads that still run.
bool ProcessEnding();

}  // namespace winapi
