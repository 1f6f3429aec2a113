#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "dbgate/DBService.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "dbupgrade/DBUpgrade.h"
#include "framework/f_Accessors.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstImpl.h"
#include "rtl/Interface.h"
#include "svclib/BaseFuncs.h"
#include "svclib/InstallDir.h"
#include "testing/FakePlatformManager.h"
#include "testing/FakeServiceFactory.h"
#include "testing/FixtureInstall.h"
#include "testing/UpgradedDatabase.h"
#include "winapi/TempDir.h"

// A client in-process without the service library: a fake factory with the real common
// functions and the framework's classes, a fixture installation running the withholding client
// ("57"), and a database brought to `level` by the numbered scripts (the current level by
// default) as the main connection. The units' init procedures run in the constructor, their
// final procedures in the destructor.
namespace testsupport {

class TDBTestEnv {
public:
    explicit TDBTestEnv(std::string_view folderPrefix = "clientdb",
                        int32_t level = dbupgrade::CurrentSchemaLevel())
        : FFolder(winapi::NewTempFolder(std::string(folderPrefix))),
          FPlatform(rtl::MakeRef<TFakePlatformManager>()) {
        if (level == dbupgrade::CurrentSchemaLevel())
            PlaceUpgradedDatabase(FFolder.Path() / "ulv.db");
        FDBService = dbgate::MakeDBService();
        FDB = FDBService->OpenSQLite(framework::TGlobalVars::MainConnectionName,
                                     (FFolder.Path() / "ulv.db").string());
        std::string error;
        if (!FDB || !dbupgrade::ApplyUpgradeSteps(FDB.Get(),
                                                  dbupgrade::UpgradeScripts().first(level), &error))
            ADD_FAILURE() << "database: " << FDBService->GetLastError() << error;
        setenv(svclib::InstallDirEnv, FInstall.Root().c_str(), 1);
        FPlatform->Connections[framework::TGlobalVars::MainConnectionName] = FDB;
        FPlatform->InstallRoot = FInstall.Root().string() + "/";
        FPlatform->AddSubApp("57", "代扣代缴管理", FInstall.Root());
        FPlatform->CurrentSubAppCode = "57";
        FPlatform->RegisterWith(Factory());
        Factory().RegisterNamedService(
            svclib::IBaseFuncs::IID, framework::DefaultServiceName,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::TBaseFuncs>()));
        framework::ServicesInit("");
    }
    ~TDBTestEnv() {
        framework::ServicesFinal();
        unsetenv(svclib::InstallDirEnv);
    }
    TDBTestEnv(const TDBTestEnv&) = delete;
    TDBTestEnv& operator=(const TDBTestEnv&) = delete;

    TFakeServiceFactory& Factory() { return FScope.Factory(); }
    TFakePlatformManager& Platform() { return *FPlatform; }
    dbgate::IDBMechanism& DB() { return *FDB; }
    const std::filesystem::path& Root() const { return FInstall.Root(); }

    void Exec(std::string_view sql) {
        auto cmd = FDB->NewCommand();
        EXPECT_TRUE(cmd->ExecuteSQL(sql)) << cmd->GetLastError() << "\n" << sql;
    }
    // The first column of the first row as text; "<none>" without a row, "<null>" for NULL.
    std::string Text(std::string_view sql) {
        auto query = FDB->NewQuery();
        EXPECT_TRUE(query->OpenSQL(sql)) << query->GetLastError() << "\n" << sql;
        if (query->Eof()) return "<none>";
        auto value = query->GetRecord()->Field(0);
        return value->IsNull() ? "<null>" : value->AsString();
    }
    int32_t Level() { return dbupgrade::SchemaLevelOf(FDB.Get()); }

    // How many debugger lines of any kind hold `text`.
    int CountLogged(std::string_view text) {
        int count = 0;
        for (const auto& line : FScope.Debugger().Lines())
            count += line.Text.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    bool Logged(std::string_view text) { return CountLogged(text) > 0; }
    // Whether an error or exception line holds `part`.
    bool LoggedError(std::string_view part) { return FScope.Debugger().LoggedError(part); }

private:
    // Declared first: the folders go last, after everything that used them.
    TFixtureInstall FInstall;
    winapi::TRemoveGuard FFolder;
    TFakeFactoryScope FScope;
    rtl::Ref<TFakePlatformManager> FPlatform;
    rtl::Ref<dbgate::IDBService> FDBService;
    rtl::Ref<dbgate::IDBMechanism> FDB;
};

}  // namespace testsupport
