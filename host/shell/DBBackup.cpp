/*
 * Writes a copy of a live SQLite database and then prunes the older copies. The copy grows under a
 * ".part" name and gets its ".db" name only once SQLite has finished it. A failed copy or rename
 * returns before the pruning, so it costs no older backup.
 */
#include "DBBackup.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace host {

namespace fs = std::filesystem;

namespace {

// sqlite3_open_v2 can leave a handle even when it fails, so the handle is closed on every path;
// closing null does nothing.
struct TDb {
    sqlite3* Handle = nullptr;
    ~TDb() { sqlite3_close(Handle); }
};

}  // namespace

bool BackupDatabase(const fs::path& database, const fs::path& folder, const std::string& stamp,
                    int keep, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(database, ec)) {
        error = "数据库文件不存在：" + database.string();
        return false;
    }
    fs::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
    const fs::path target = folder / ("UlvKHD_" + stamp + ".db");
    const fs::path partial = fs::path(target.string() + ".part");
    TDb source, copy;
    bool ok = sqlite3_open_v2(database.c_str(), &source.Handle, SQLITE_OPEN_READONLY, nullptr) ==
                  SQLITE_OK &&
              sqlite3_open_v2(partial.c_str(), &copy.Handle,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (ok) {
        ::chmod(partial.c_str(), 0600);
        sqlite3_backup* backup = sqlite3_backup_init(copy.Handle, "main", source.Handle, "main");
        ok = backup != nullptr;
        if (ok) {
            ok = sqlite3_backup_step(backup, -1) == SQLITE_DONE;
            // The backup must be finished even after a failed step, so the call stands left of &&.
            ok = sqlite3_backup_finish(backup) == SQLITE_OK && ok;
        }
    }
    if (!ok) {
        // SQLite records backup errors on the destination connection.
        error = std::string("备份数据库失败：") +
                (copy.Handle ? sqlite3_errmsg(copy.Handle) : "cannot open");
        fs::remove(partial, ec);
        return false;
    }
    sqlite3_close(copy.Handle);
    // Cleared so that the destructor does not close it twice.
    copy.Handle = nullptr;
    fs::rename(partial, target, ec);
    if (ec) {
        error = "备份数据库失败：" + ec.message();
        fs::remove(partial, ec);
        return false;
    }
    // The stamps sort by time: the oldest copies go first.
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("UlvKHD_", 0) == 0 && entry.path().extension() == ".db")
            copies.push_back(entry.path());
    }
    std::sort(copies.begin(), copies.end());
    const size_t limit = static_cast<size_t>(std::max(1, keep));
    // With five copies and a limit of three, indexes 0 and 1 are removed. Adding to i avoids the
    // unsigned wrap of size minus limit when there are fewer copies.
    for (size_t i = 0; i + limit < copies.size(); ++i) fs::remove(copies[i], ec);
    return true;
}

}  // namespace host
