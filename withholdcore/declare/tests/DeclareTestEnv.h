/*
 * Builds the service surroundings of a test in its constructor and takes them down in its
 * destructor. Construction opens and upgrades a database in a temporary folder, hands that
 * connection and the installation folder to a fake platform, registers the platform and the base
 * functions with the fake factory, starts the framework, and last sets month and agent in its
 * global variables. Tests then work on the same connection through DB, Exec and Text, and read
 * what was logged from the debugger of the factory scope. The environment variable it sets belongs
 * to the whole process, so two of these objects should not live at once.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dbgate/DBService.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"
#include "dbupgrade/DBUpgrade.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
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
#include "testing/UpgradedDatabase.h"
#include "winapi/TempDir.h"

// What the declaration side needs around it: a fake factory with the real common functions and
// the framework's classes, a fresh database at the current schema level as the main connection,
// the current agent 7 and the income month 201903.
namespace withholdcore::testenv {

class TDeclareDBEnv {
public:
    static constexpr int32_t Agent = 7;
    static constexpr const char* Month = "201903";

    TDeclareDBEnv()
        : FFolder(winapi::NewTempFolder("declaredb")),
          FPlatform(rtl::MakeRef<testsupport::TFakePlatformManager>()) {
        FDBService = dbgate::MakeDBService();
        // The file is put in place before OpenSQLite is given the same path.
        testsupport::PlaceUpgradedDatabase(FFolder.Path() / "ulv.db");
        FDB = FDBService->OpenSQLite(framework::TGlobalVars::MainConnectionName,
                                     (FFolder.Path() / "ulv.db").string());
        std::string error;
        // A null FDB skips the upgrade, so `error` stays empty and the service's last error has to
        // explain the failure. ADD_FAILURE is used because a fatal assertion cannot return from a
        // constructor.
        if (!FDB || !dbupgrade::ApplyUpgrades(FDB.Get(), &error))
            ADD_FAILURE() << "database: " << FDBService->GetLastError() << error;
        // The last argument replaces a value that is already in the environment.
        setenv(svclib::InstallDirEnv, FInstall.Root().c_str(), 1);
        FPlatform->Connections[framework::TGlobalVars::MainConnectionName] = FDB;
        // The root is given here with a closing slash, while AddSubApp gets the bare path.
        FPlatform->InstallRoot = FInstall.Root().string() + "/";
        FPlatform->AddSubApp("57", "代扣代缴管理", FInstall.Root());
        // Has to equal the code of the sub-app added just above.
        FPlatform->CurrentSubAppCode = "57";
        // The platform is filled first and registered before ServicesInit, as are the base
        // functions below.
        FPlatform->RegisterWith(Factory());
        Factory().RegisterNamedService(
            svclib::IBaseFuncs::IID, framework::DefaultServiceName,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::TBaseFuncs>()));
        framework::ServicesInit("");
        framework::GetGlobalVars()->GetSystemBusinessInfo()->SetSDYF(Month);
        framework::GetGlobalVars()->GetKjywrInfo()->SetKJYWRID(Agent);
    }
    ~TDeclareDBEnv() {
        // The destructor's body runs before the members are destroyed, so the services end while
        // the connection, the factory and both folders still exist.
        framework::ServicesFinal();
        unsetenv(svclib::InstallDirEnv);
    }
    // A copy would end the services and unset the variable a second time.
    TDeclareDBEnv(const TDeclareDBEnv&) = delete;
    TDeclareDBEnv& operator=(const TDeclareDBEnv&) = delete;

    testsupport::TFakeServiceFactory& Factory() { return FScope.Factory(); }
    testsupport::TFakePlatformManager& Platform() { return *FPlatform; }
    dbgate::IDBMechanism& DB() { return *FDB; }

    void Exec(std::string_view sql) {
        auto cmd = FDB->NewCommand();
        // A failing statement is recorded with its SQL, and the test goes on.
        EXPECT_TRUE(cmd->ExecuteSQL(sql)) << cmd->GetLastError() << "\n" << sql;
    }
    // The first column of the first row as text; "<none>" without a row.
    std::string Text(std::string_view sql) {
        auto query = FDB->NewQuery();
        EXPECT_TRUE(query->OpenSQL(sql)) << query->GetLastError() << "\n" << sql;
        if (query->Eof()) return "<none>";
        auto value = query->GetRecord()->Field(0);
        // "<null>" keeps a database NULL apart from an empty text.
        return value->IsNull() ? "<null>" : value->AsString();
    }

    // Whether an error or exception line holds `text`.
    bool LoggedError(std::string_view text) {
        for (const auto& line : FScope.Debugger().Lines()) {
            const bool error = line.Kind == testsupport::TDebugLine::Error ||
                               line.Kind == testsupport::TDebugLine::Exception;
            if (error && line.Text.find(text) != std::string::npos) return true;
        }
        return false;
    }
    // The trace lines, in order.
    std::vector<std::string> TraceLines() {
        return FScope.Debugger().Texts(testsupport::TDebugLine::Line);
    }

private:
    // Declared first: the folders go last, after everything that used them.
    testsupport::TFixtureInstall FInstall;
    winapi::TRemoveGuard FFolder;
    // Built before the constructor's body runs, which needs Factory() there.
    testsupport::TFakeFactoryScope FScope;
    rtl::Ref<testsupport::TFakePlatformManager> FPlatform;
    rtl::Ref<dbgate::IDBService> FDBService;
    rtl::Ref<dbgate::IDBMechanism> FDB;
};

}  // namespace withholdcore::testenv
