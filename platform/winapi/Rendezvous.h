#pragma once

// The process-wide rendezvous that stands in for window classes registered by one library and
// looked up by another: a name leads to a record of procedure addresses. It lives in a tiny shared
// library with default visibility, so every module of the process sees the same registry, while
// each plug-in keeps its own copy of everything else. All functions are thread-safe.
extern "C" {

// Registers `record` under `name` for `owner` (any address that identifies the registering
// module). The same owner may register a name again to replace its record. Returns false when the
// name is already registered by another owner, or when an argument is null. The registry keeps
// the pointers only: the record must live until it is unregistered.
__attribute__((visibility("default"))) bool WinRegisterClass(const char* name, const void* record,
                                                             const void* owner);
// The record registered under `name`, or nullptr when none is.
__attribute__((visibility("default"))) const void* WinLookupClass(const char* name);
// Removes the entry when `owner` registered it; an entry of another owner stays. Returns whether
// something was removed.
__attribute__((visibility("default"))) bool WinUnregisterClass(const char* name, const void* owner);
}
