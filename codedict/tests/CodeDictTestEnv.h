#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "dbgate/DBService.h"
#include "dbupgrade/DBUpgrade.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Interface.h"
#include "svclib/BaseFuncs.h"
#include "buildpaths/BuildPaths.h"
#include "testing/FakePlatformManager.h"
#include "testing/FakeServiceFactory.h"
#include "testing/UpgradedDatabase.h"
#include "winapi/TempDir.h"

namespace codedict::testenv {

// A fake factory with this library's and the framework's classes registered (as globalsvc
// registers them), the common functions, a fake host whose main connection is a fresh agent
// database at the current schema level, and a current withholding agent.
class TCodeDictEnv {
public:
    static constexpr int32_t Agent = 7;

    TCodeDictEnv()
        : FFolder(winapi::NewTempFolder("codedict")),
          FPlatform(rtl::MakeRef<testsupport::TFakePlatformManager>()) {
        testsupport::PlaceUpgradedDatabase(FFolder.Path() / "ulv.db");
        FDBService = dbgate::MakeDBService();
        FDB = FDBService->OpenSQLite("UlvKHDMainCon", (FFolder.Path() / "ulv.db").string());
        std::string error;
        if (!FDB || !dbupgrade::ApplyUpgrades(FDB.Get(), &error)) {
            ADD_FAILURE() << "database: " << FDBService->GetLastError() << error;
        }
        FPlatform->Connections["UlvKHDMainCon"] = FDB;
        FPlatform->RegisterWith(Factory());
        // A client descriptor hands the common functions its temporary folder.
        Factory().RegisterNamedService(
            svclib::IBaseFuncs::IID, framework::DefaultServiceName,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::TBaseFuncs>()));
        framework::ServicesInit("");
        SetAgent(Agent);
    }
    ~TCodeDictEnv() { framework::ServicesFinal(); }
    TCodeDictEnv(const TCodeDictEnv&) = delete;
    TCodeDictEnv& operator=(const TCodeDictEnv&) = delete;

    testsupport::TFakeServiceFactory& Factory() { return FScope.Factory(); }
    testsupport::TFakePlatformManager& Platform() { return *FPlatform; }

    void SetAgent(int32_t id) { framework::GetGlobalVars()->GetKjywrInfo()->SetKJYWRID(id); }

    // A downloaded rule set (one per agent and type).
    void AddRuleSet(int32_t agent, std::string_view lxid, std::string_view gzxx,
                    std::string_view gxsj = "2024-01-01 00:00:00") {
        Exec(
            "INSERT OR REPLACE INTO PZB_NEW (KJYWRID, LXID, GZXX, GXSJ) "
            "VALUES (:A, :L, :G, :T)",
            agent, lxid, gzxx, gxsj);
    }
    // An XML rule file (any number per agent and type).
    void AddXmlRule(int32_t agent, std::string_view lxid, std::string_view xml,
                    std::string_view gxsj = "2024-01-01 00:00:00") {
        Exec("INSERT INTO PZB (Kjywrid, LxID, Xmlwj, Gxsj) VALUES (:A, :L, :G, :T)", agent, lxid,
             xml, gxsj);
    }
    void Exec(std::string_view sql) {
        auto cmd = FDB->NewCommand();
        EXPECT_TRUE(cmd->ExecuteSQL(sql)) << cmd->GetLastError();
    }

    // Whether a trace or error line holds `text`.
    bool LoggedError(std::string_view text) { return FScope.Debugger().LoggedError(text); }
    bool Logged(std::string_view text) {
        for (const auto& line : FScope.Debugger().Lines()) {
            if (line.Text.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // A file of tests/fixtures.
    static std::string Fixture(std::string_view name) {
        std::ifstream in(buildpaths::SourcePath(ULV_CODEDICT_FIXTURES) / name, std::ios::binary);
        EXPECT_TRUE(in) << name;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    void Exec(std::string_view sql, int32_t agent, std::string_view lxid, std::string_view text,
              std::string_view time) {
        auto cmd = FDB->NewCommand();
        cmd->SetSQL(sql);
        cmd->SetParam("A", agent);
        cmd->SetParam("L", lxid);
        cmd->SetParam("G", text);
        cmd->SetParam("T", time);
        EXPECT_TRUE(cmd->Execute()) << cmd->GetLastError();
    }

    // Declared first: the folder goes last, after everything that used the database.
    winapi::TRemoveGuard FFolder;
    testsupport::TFakeFactoryScope FScope;
    rtl::Ref<testsupport::TFakePlatformManager> FPlatform;
    rtl::Ref<dbgate::IDBService> FDBService;
    rtl::Ref<dbgate::IDBMechanism> FDB;
};

}  // namespace codedict::testenv
