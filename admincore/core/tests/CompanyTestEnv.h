#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dbgate/DBService.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "dbupgrade/DBUpgrade.h"
#include "framework/f_Accessors.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstImpl.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Interface.h"
#include "svclib/BaseFuncs.h"
#include "svclib/InstallDir.h"
#include "testing/FakePlatformManager.h"
#include "testing/FakeServiceFactory.h"
#include "testing/FixtureInstall.h"
#include "winapi/TempDir.h"

// What the company services need around them: a fake factory with the real common functions and
// the framework's classes, and a database as the main connection, brought to `level` (the
// current one by default) by the numbered scripts.
namespace admincore::testenv {

class TCompanyDBEnv {
public:
    explicit TCompanyDBEnv(int32_t level = dbupgrade::CurrentSchemaLevel())
        : FFolder(winapi::NewTempFolder("companydb")),
          FPlatform(rtl::MakeRef<testsupport::TFakePlatformManager>()) {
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
        FPlatform->AddSubApp("57", "代扣代缴管理", FInstall.Root()).Version = "V3.1.000";
        FPlatform->CurrentSubAppCode = "57";
        FPlatform->RegisterWith(Factory());
        Factory().RegisterNamedService(
            svclib::IBaseFuncs::IID, framework::DefaultServiceName,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::TBaseFuncs>()));
        framework::ServicesInit("");
    }
    ~TCompanyDBEnv() {
        framework::ServicesFinal();
        unsetenv(svclib::InstallDirEnv);
    }
    TCompanyDBEnv(const TCompanyDBEnv&) = delete;
    TCompanyDBEnv& operator=(const TCompanyDBEnv&) = delete;

    testsupport::TFakeServiceFactory& Factory() { return FScope.Factory(); }
    testsupport::TFakePlatformManager& Platform() { return *FPlatform; }
    dbgate::IDBMechanism& DB() { return *FDB; }
    const std::filesystem::path& Root() const { return FInstall.Root(); }

    void Exec(std::string_view sql) {
        auto cmd = FDB->NewCommand();
        EXPECT_TRUE(cmd->ExecuteSQL(sql)) << cmd->GetLastError() << "\n" << sql;
    }
    // The first column of the first row as text; "<none>" without a row.
    std::string Text(std::string_view sql) {
        auto query = FDB->NewQuery();
        EXPECT_TRUE(query->OpenSQL(sql)) << query->GetLastError() << "\n" << sql;
        if (query->Eof()) return "<none>";
        auto value = query->GetRecord()->Field(0);
        return value->IsNull() ? "<null>" : value->AsString();
    }
    int32_t Level() { return dbupgrade::SchemaLevelOf(FDB.Get()); }

    bool Logged(std::string_view text) {
        for (const auto& line : FScope.Debugger().Lines())
            if (line.Text.find(text) != std::string::npos) return true;
        return false;
    }
    int CountLogged(std::string_view text) {
        int count = 0;
        for (const auto& line : FScope.Debugger().Lines())
            count += line.Text.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

private:
    // Declared first: the folders go last, after everything that used them.
    testsupport::TFixtureInstall FInstall;
    winapi::TRemoveGuard FFolder;
    testsupport::TFakeFactoryScope FScope;
    rtl::Ref<testsupport::TFakePlatformManager> FPlatform;
    rtl::Ref<dbgate::IDBService> FDBService;
    rtl::Ref<dbgate::IDBMechanism> FDB;
};

}  // namespace admincore::testenv
