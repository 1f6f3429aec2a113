// The gateway's benchmarks: a fixture installation with the client's plug-ins and a company of
// stored persons (CompanyFixture.h), the library loaded and its manager entered, requests sent
// through the C interface as an outside program sends them.
#pragma once

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CompanyFixture.h"
#include "host/install/HostInstall.h"
#include "dbgate/DBService.h"
#include "dbgate/IDBCommand.h"
#include "dbgate/IDBMechanism.h"
#include "svcloader/include/ulvkhd_gateway.h"
#include "buildpaths/BuildPaths.h"
#include "testing/FixtureInstall.h"
#include "winapi/Module.h"

namespace benchgateway {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* Company = "91110000BENCH0001X";

// The installation, its persons and the library with its manager, started and entered once.
class TGateway {
public:
    explicit TGateway(int32_t persons) : FPersons(persons) {
        std::vector<std::string> plugins;
        for (const char* plugin : {ULV_GLOBALSVC_SO, ULV_PAYEECORE_SO, ULV_WITHHOLDCORE_SO,
                                   ULV_ADMINCORE_SO, ULV_DEDUCTCORE_SO})
            plugins.push_back(FInstall.AddFile(buildpaths::BuildPath(plugin), "Common"));
        FInstall.WriteServiceConfig(plugins);
        FInstall.AddClient({.AbsoluteDatabasePath = true});
        FInstall.AddDBGate();
        FDatabase = FInstall.DatabaseFile();
        FInstall.AddFile(buildpaths::BuildPath(ULV_SVCLIB_SO), "Common");
        const fs::path columns = "AppModules/UlvKHD/Configs/ColumnInfos";
        fs::create_directories(FInstall.Root() / columns);
        fs::copy(buildpaths::BuildPath(("install" / columns).string()), FInstall.Root() / columns,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        {
            auto db =
                dbgate::MakeDBService()->OpenSQLite("Fixture", FInstall.DatabaseFile().string());
            if (!db) Fail("the fixture database does not open");
            const std::string agent = std::to_string(benchfixture::Agent);
            for (const char* table : {"KJYWRXXBMFB", "KJYWRXXB"})
                Exec(*db, std::string("INSERT INTO ") + table +
                              " (KJYWRID, KJYWRBM, YXBZ) VALUES (" + agent + ", '" + Company +
                              "', 1)");
            // The country list as a download gives it: one without Taiwan is refused by the
            // dictionary, which then logged an exception at every load of the gateway's setup.
            Exec(*db, "INSERT INTO PZB_NEW (KJYWRID, LXID, GZXX) VALUES (" + agent +
                          ", 'xtcsGz', '{\"gzLb\": []}'), (" + agent +
                          ", 'gjhdqGz', '{\"gjhdqxxLb\": ["
                          "{\"gjdm\": \"156\", \"gjmc\": \"中华人民共和国\", \"gjjc\": \"中国\"}, "
                          "{\"gjdm\": \"344\", \"gjmc\": \"中国香港特别行政区\", \"gjjc\": "
                          "\"中国香港\"}, "
                          "{\"gjdm\": \"446\", \"gjmc\": \"中国澳门特别行政区\", \"gjjc\": "
                          "\"中国澳门\"}, "
                          "{\"gjdm\": \"158\", \"gjmc\": \"台湾\", \"gjjc\": \"台湾\"}]}')");
            // The income items assessed to the company, as the download gives them: without
            // them the income-item dictionary is "not issued" at every load.
            Exec(*db, "INSERT INTO PZB_NEW (KJYWRID, LXID, GZXX) VALUES (" + agent +
                          ", 'sdxxGz', '{\"sdxxLb\": [{\"sdxmdm\": \"0101\", \"sdxmmc\": "
                          "\"正常工资薪金\", \"yxbz\": \"Y\"}], \"md5\": \"bench\"}')");
            benchfixture::StorePersons(*db, FPersons);
        }
        // The client's descriptor, as every installation has it: its version is read at load.
        host::WriteClientDescriptor(FInstall.Root(), "1.0");
        setenv("ULV_USER_DATA_DIR", FInstall.UserDataDir().c_str(), 1);
        unsetenv("ULV_INSTALL_DIR");
        const fs::path gateway =
            FInstall.Root() /
            FInstall.AddFile(buildpaths::BuildPath(ULV_SVCLOADER_SO), host::ClientEntry);
        if (!FLibrary.Load(gateway)) Fail(FLibrary.LastError());
        auto init = FLibrary.Proc<TUlvKHD_InitServiceFactory>("InitServiceFactory");
        auto procs = FLibrary.Proc<TUlvKHD_GetKHDManagerProcs>("GetKHDManagerProcs");
        FFreeText = FLibrary.Proc<TUlvKHD_FreeText>("UlvKHD_FreeText");
        if (!init || !procs || !FFreeText || !init()) Fail("the gateway's exports");
        FProcs = procs();
        FProcs->GetManager(&FManager);
        if (!FManager) Fail("no manager");
        // The start and the company entry come with the first request.
        const json started = json::parse(Ask(), nullptr, false);
        if (!started.is_object() || started.value("success", false) != true)
            Fail("the start: " + started.dump());
    }
    ~TGateway() {
        if (FManager) FManager->lpVtbl->Release(FManager);
        if (FProcs) FProcs->ReleaseManager();
    }

    // One query of every person of the month; the reply's text.
    std::string Ask() {
        static const std::string request =
            json{{"khdId", 1}, {"nsrsbh", Company}, {"sdyf", benchfixture::Month}}.dump();
        return Ask(request);
    }
    // The reply's text to a request.
    std::string Ask(const std::string& request) {
        char* reply = nullptr;
        FManager->lpVtbl->DUDIEventWithDataBase(FManager, request.c_str(), &reply);
        std::string text = reply ? reply : "";
        FFreeText(reply);
        return text;
    }
    const fs::path& DatabaseFile() const { return FDatabase; }

    int32_t Persons() const { return FPersons; }
    // The stored persons' certificate numbers, sorted.
    const std::vector<std::string>& Numbers() {
        if (FNumbers.empty()) {
            for (int32_t i = 0; i < FPersons; ++i)
                FNumbers.push_back(benchfixture::PersonAt(i).ZZHM);
            std::sort(FNumbers.begin(), FNumbers.end());
        }
        return FNumbers;
    }

private:
    [[noreturn]] static void Fail(const std::string& why) {
        std::fprintf(stderr, "gateway bench: %s\n", why.c_str());
        std::exit(1);
    }
    static void Exec(dbgate::IDBMechanism& db, const std::string& sql) {
        if (!db.NewCommand()->ExecuteSQL(sql)) Fail(sql);
    }

    int32_t FPersons;
    std::vector<std::string> FNumbers;
    fs::path FDatabase;
    testsupport::TFixtureInstall FInstall;
    winapi::TLibrary FLibrary;
    const TKHDManagerProcs* FProcs = nullptr;
    IUlv_KHD_Manager* FManager = nullptr;
    TUlvKHD_FreeText FFreeText = nullptr;
};

}  // namespace benchgateway
