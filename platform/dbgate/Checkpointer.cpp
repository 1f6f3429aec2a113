#include "dbgate/Checkpointer.h"

#include <sqlite3.h>

#include <cstring>
#include <system_error>
#include <utility>

#include "rtl/Thread.h"

namespace dbgate {

namespace {

// SQLite's own threshold for copying the log after a commit.
constexpr int LogPages = 1000;
constexpr int CheckpointBusyTimeoutMs = 5000;

}  // namespace

TCheckpointer::TCheckpointer(std::string path) : FPath(std::move(path)) {}

TCheckpointer::~TCheckpointer() {
    {
        std::lock_guard lock(FLock);
        FStop = true;
    }
    FWake.notify_one();
    if (FThread.joinable()) FThread.join();
}

bool TCheckpointer::Request() {
    std::lock_guard lock(FLock);
    if (FFailed || FStop) return false;
    if (!FThread.joinable()) {
        try {
            FThread = rtl::StartThread([this] { Loop(); });
        } catch (const std::system_error&) {
            FFailed = true;
            return false;
        }
    }
    FAsked = true;
    FWake.notify_one();
    return true;
}

int TCheckpointer::OnCommit(void* self, sqlite3* db, const char* name, int pages) {
    if (pages < LogPages) return SQLITE_OK;
    // The background connection sees only the main database, not one attached.
    const bool main = name && std::strcmp(name, "main") == 0;
    if (!main || !static_cast<TCheckpointer*>(self)->Request()) {
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    return SQLITE_OK;
}

void TCheckpointer::Loop() {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(FPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                              nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(db, CheckpointBusyTimeoutMs);
        // A first read finds the database in WAL mode and opens its log; until then a
        // checkpoint on this connection would copy nothing.
        ok = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) ==
             SQLITE_OK;
    }
    std::unique_lock lock(FLock);
    // A request lost here leaves the log to the next commit, which then copies it itself.
    if (!ok) FFailed = true;
    while (ok) {
        FWake.wait(lock, [this] { return FAsked || FStop; });
        if (FStop) break;
        FAsked = false;
        lock.unlock();
        // Passive: neither waits for nor blocks the connection writing.
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
    lock.unlock();
    sqlite3_close_v2(db);
}

}  // namespace dbgate
