#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

// Manual-reset events that two processes of one user share: a small POSIX shared-memory object
// (mode 0600) holding a process-shared mutex, condition variable and flag. Every name carries the
// user and a run token, so that a second client or another user never crosses signals.
namespace winapi {

class TNamedEvent {
public:
    ~TNamedEvent();
    TNamedEvent(const TNamedEvent&) = delete;
    TNamedEvent& operator=(const TNamedEvent&) = delete;

    // Whether a run token can name events: 1 to 32 letters, digits, "_" or "-".
    static bool ValidRunId(std::string_view runId);
    // The shared-memory name of event `name` of run `runId` for this user; empty when either is
    // not a plain name (letters, digits, "_", "-").
    static std::string ObjectName(std::string_view name, std::string_view runId);

    // Creates the event, not set; an object left by an earlier run of the same token is replaced.
    // The creator removes the name when it releases the event; it holds a lock on the object as
    // long as it lives, so that what a killed creator left is removed by the next Create of any
    // run of this user (RemoveDeadEvents). nullptr when it cannot be made.
    static std::unique_ptr<TNamedEvent> Create(std::string_view name, std::string_view runId);
    // Opens an event another process created; nullptr when there is none (or it is not this
    // user's, or not a whole event).
    static std::unique_ptr<TNamedEvent> Open(std::string_view name, std::string_view runId);

    // Removes this user's events whose creator no longer runs (its lock is free); a live
    // process's events, and one still being made, stay. Returns how many were removed.
    static int RemoveDeadEvents();

    void Set();
    void Reset();
    bool IsSet() const;
    // Waits until the event is set or `timeout` passes; true when it is set. The event stays set.
    bool Wait(std::chrono::milliseconds timeout);

private:
    struct TShared;
    TNamedEvent(TShared* shared, std::string objectName, bool owner, int lockFd);

    TShared* FShared;
    std::string FObjectName;
    bool FOwner;
    // The creator's open object, locked for its life; -1 for an opener.
    int FLockFd;
};

}  // namespace winapi
