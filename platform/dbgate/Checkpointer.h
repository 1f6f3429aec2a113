#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace dbgate {

// Copies a database's write-ahead log into the database file on a thread and connection of its
// own. A commit then returns once its log is on disk; the copy, which writes every changed page a
// second time, no longer holds up the caller (a month's calculation waited a tenth of its time
// for it).
class TCheckpointer {
public:
    explicit TCheckpointer(std::string path);
    // Waits for a copy under way: the connection that asked closes after it.
    ~TCheckpointer();
    TCheckpointer(const TCheckpointer&) = delete;
    TCheckpointer& operator=(const TCheckpointer&) = delete;

    // Asks for a copy; false when this checkpointer cannot make one (its thread or connection
    // failed), and the caller copies itself.
    bool Request();

    // For sqlite3_wal_hook: with `self` a TCheckpointer, a log of `pages` pages or more is
    // copied in the background, or at once when the background cannot.
    static int OnCommit(void* self, sqlite3* db, const char* name, int pages);

private:
    void Loop();

    const std::string FPath;
    std::mutex FLock;
    std::condition_variable FWake;
    bool FAsked = false;
    bool FStop = false;
    bool FFailed = false;
    std::thread FThread;
};

}  // namespace dbgate
