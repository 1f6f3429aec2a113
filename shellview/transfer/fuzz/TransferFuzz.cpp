/*
 * Feeds arbitrary bytes, as an older database file, through attaching and transferring into a
 * current database. The current database is made and upgraded once per process; each input then
 * replaces the older file, and its transfer runs inside a transaction.
 */
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "dbgate/DBService.h"
#include "dbupgrade/DBUpgrade.h"
#include "shellview/transfer/f_DataBaseTransfer.h"
#include "shellview/transfer/f_Logger.h"
#include "svclib/SilentProgressView.h"
#include "viewlib/older/f_OlderDatabase.h"
#include "winapi/TempDir.h"

// The older client's database file, as the one-time transfer copies it into an empty current
// database.
namespace {

namespace fs = std::filesystem;

// Members are destroyed in reverse order, so the folder, declared first, outlives the database
// opened in it. A failed setup aborts, since no input could be tested meaningfully.
struct TCurrent {
    TCurrent() : Folder(winapi::NewTempFolder("dbtransferfuzz")) {
        Service = dbgate::MakeDBService();
        DB = Service->OpenSQLite("current", (Folder.Path() / "current.db").string());
        if (!DB || !dbupgrade::ApplyUpgrades(DB.Get())) std::abort();
        shellview::transfer::ResetTransferLogger(Folder.Path());
    }
    winapi::TRemoveGuard Folder;
    rtl::Ref<dbgate::IDBService> Service;
    rtl::Ref<dbgate::IDBMechanism> DB;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TCurrent current;
    const fs::path older = current.Folder.Path() / "older.db";
    // SQLite would apply side files left by an earlier input to the new file.
    for (const char* extra : {"-wal", "-shm", "-journal"}) fs::remove(older.string() + extra);
    {
        // The inner block closes the stream, so the bytes are written out before Attach opens the
        // file.
        std::ofstream out(older, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    viewlib::TOlderDatabase source(current.DB);
    if (!source.Attach(older.string())) return 0;
    shellview::transfer::TDBTransfer transfer;
    transfer.Target = current.DB;
    transfer.AskUser = [] { return true; };
    // A fixed choice keeps a run repeatable for the same input.
    transfer.Random = [](int32_t low, int32_t) { return low; };
    auto progress = rtl::MakeRef<svclib::TSilentProgressView>();
    // Every run is rolled back, so that each input meets the same empty database.
    if (current.DB->StartTransaction()) {
        (void)transfer.TransfeTableEx(progress.Get());
        current.DB->Rollback();
    }
    return 0;
}
