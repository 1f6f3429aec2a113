#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dbgate/DBMechanism.h"
#include "dbgate/DBService.h"
#include "dbupgrade/DBUpgrade.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "svclib/BaseFuncs.h"
#include "svclib/InstallDir.h"
#include "buildpaths/BuildPaths.h"
#include "testing/FakePlatformManager.h"
#include "testing/FakeServiceFactory.h"
#include "winapi/TempDir.h"
#include "RunTimes.h"

// The withholding client of this build as the benchmarks run it: the agent database in a
// private folder, migrated and filled before any service starts; the build's installation (its
// column files and keys); a fake factory with the real common functions, the platform manager
// and the framework's classes; the current agent and income month. The trace is off: the lines
// of 100000 records would measure the recorder.
namespace benchenv {

// A raw anchor's writing connection. The product copies the write-ahead log into the file on a
// thread of its own after a large commit, outside the operation it times; the anchor defers its
// copy the same way (SQLite would otherwise do it inside the anchor's COMMIT), and the fold
// between runs does it untimed for both.
inline sqlite3* OpenRawWriter(const std::string& path) {
    sqlite3* db = nullptr;
    Check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK,
          "open " + path);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_wal_autocheckpoint(db, 0);
    return db;
}

// OpenRawWriter with the settings of the product's connections (dbgate::ConnectionPragmas: the
// journal, the durability, the 32 MB page cache): beside the product's saving, so that the ratio
// is not one of page caches.
inline sqlite3* OpenRawWriterAsProduct(const std::string& path) {
    sqlite3* db = OpenRawWriter(path);
    char* message = nullptr;
    const bool set =
        sqlite3_exec(db, dbgate::ConnectionPragmas, nullptr, nullptr, &message) == SQLITE_OK;
    const std::string error = message ? message : "";
    sqlite3_free(message);
    Check(set, "the connection's settings: " + error);
    return db;
}

// Steps a prepared statement to its end, reading every column of every row as text, and
// finalizes it: the rows read.
inline int64_t ReadEveryRow(sqlite3_stmt* stmt) {
    int64_t rows = 0;
    size_t bytes = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            const unsigned char* text = sqlite3_column_text(stmt, c);
            bytes += text ? static_cast<size_t>(sqlite3_column_bytes(stmt, c)) : 0;
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(bytes);
    return rows;
}

class TClientBenchEnv {
public:
    // `fill` writes the records into the migrated database; the services start after it.
    TClientBenchEnv(std::string_view folderName,
                    const std::function<void(dbgate::IDBMechanism&)>& fill)
        : FFolder(winapi::NewTempFolder(std::string(folderName))) {
        namespace fs = std::filesystem;
        const std::string install = buildpaths::BuildPath("install").string();
        setenv(svclib::InstallDirEnv, install.c_str(), 1);
        FDBFile = (FFolder.Path() / "ulv.db").string();
        FDBService = dbgate::MakeDBService();
        FDB = FDBService->OpenSQLite("UlvKHDMainCon", FDBFile);
        std::string error;
        Check(FDB && dbupgrade::ApplyUpgrades(FDB.Get(), &error), "database: " + error);
        fill(*FDB);

        FScope = std::make_unique<testsupport::TFakeFactoryScope>();
        auto& factory = FScope->Factory();
        factory.RegisterNamedService(
            svclib::IBaseFuncs::IID, framework::DefaultServiceName,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::TBaseFuncs>()));
        FPlatform->Connections["UlvKHDMainCon"] = FDB;
        FPlatform->InstallRoot = install + "/";
        auto& client =
            FPlatform->AddSubApp("57", "代扣代缴管理", fs::path(install) / "AppModules/UlvKHD");
        client.UserDataPath = (FFolder.Path() / "UserData").string() + "/";
        FPlatform->CurrentSubAppCode = "57";
        FPlatform->RegisterWith(factory);
        framework::ServicesInit("");
        factory.Debugger().SetEnabled(false);
    }
    ~TClientBenchEnv() {
        framework::ServicesFinal();
        FScope.reset();
        unsetenv(svclib::InstallDirEnv);
    }
    TClientBenchEnv(const TClientBenchEnv&) = delete;
    TClientBenchEnv& operator=(const TClientBenchEnv&) = delete;

    testsupport::TFakeServiceFactory& Factory() { return FScope->Factory(); }
    const std::string& DBFile() const { return FDBFile; }
    dbgate::IDBMechanism& DB() { return *FDB; }

    // The log folded into the file and emptied, as an idle moment leaves it. The copy that
    // follows a large commit may still be running on its own connection; the fold is refused
    // (its first column 1) until that copy ends, and taken again then.
    void FoldLog() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        for (;;) {
            auto query = FDB->NewQuery();
            Check(query->OpenSQL("PRAGMA wal_checkpoint(TRUNCATE)"), query->GetLastError());
            if (query->GetRecord()->Field(0)->AsInteger() == 0) return;
            Check(std::chrono::steady_clock::now() < giveUp, "the log cannot be folded");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    static void SetAgentAndMonth(int32_t agent, std::string_view month) {
        auto root = framework::GetGlobalVars();
        root->GetSystemBusinessInfo()->SetSDYF(month);
        root->GetKjywrInfo()->SetKJYWRID(agent);
    }

private:
    winapi::TRemoveGuard FFolder;
    std::string FDBFile;
    rtl::Ref<dbgate::IDBService> FDBService;
    rtl::Ref<dbgate::IDBMechanism> FDB;
    std::unique_ptr<testsupport::TFakeFactoryScope> FScope;
    rtl::Ref<testsupport::TFakePlatformManager> FPlatform =
        rtl::MakeRef<testsupport::TFakePlatformManager>();
};

}  // namespace benchenv
