/*
 * Feeds arbitrary bytes as the older client's database file to TClerkIncrementalTrans. The current
 * database is built once and shared by the runs, while the older file is rewritten for each input.
 */
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "dbgate/DBService.h"
#include "dbupgrade/DBUpgrade.h"
#include "payeeview/f_IncrementalDataTransfer.h"
#include "rtl/Exceptions.h"
#include "winapi/TempDir.h"

// The older client's database file, as the transfer reads it into a current database.
namespace {

namespace fs = std::filesystem;

// Folder is declared first, so it is destroyed last, after DB and Service have let go of the file
// inside it.
struct TCurrent {
    TCurrent() : Folder(winapi::NewTempFolder("transferfuzz")) {
        Service = dbgate::MakeDBService();
        DB = Service->OpenSQLite("current", (Folder.Path() / "current.db").string());
        // Without a working current database no run would mean anything, so the process stops
        // here.
        if (!DB || !dbupgrade::ApplyUpgrades(DB.Get())) std::abort();
        DB->NewCommand()->ExecuteSQL(
            "INSERT INTO KJYWRXXBMFB (KJYWRID, KJYWRBM, YXBZ, FBMSBSFQY, BMBH) VALUES "
            "(1, 'C1', 1, 0, ''), (2, 'C1', 1, 1, '001')");
    }
    winapi::TRemoveGuard Folder;
    rtl::Ref<dbgate::IDBService> Service;
    rtl::Ref<dbgate::IDBMechanism> DB;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TCurrent current;
    const fs::path older = current.Folder.Path() / "older.db";
    // Side files left by the previous input would otherwise be taken by SQLite as belonging to the
    // new one.
    for (const char* extra : {"-wal", "-shm", "-journal"})
        fs::remove(older.string() + extra);
    {
        std::ofstream out(older, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    payeeview::TClerkIncrementalTrans transfer(
        current.DB, {{"10", "201"}, {"227", "227"}, {"208", "208"}, {"233", "233"}});
    // A fixed day keeps the outcome of an input the same whenever it is replayed.
    transfer.Today = [] { return std::string("2026-01-01"); };
    // Every run is rolled back, so that each input meets the same current database.
    transfer.OnCopied = [] { throw rtl::Exception("rolled back"); };
    (void)transfer.CopyFrom(older.string(), nullptr);
    return 0;
}
