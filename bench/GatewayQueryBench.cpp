// The gateway's person query (khdId 1) as an outside program sends it through the C interface of
// the library, over a fixture installation with the client's plug-ins and a company of 10000
// stored persons (CompanyFixture.h; ULV_BENCH_ROWS for another count): the request read, the
// month's persons filtered and written as JSON, the reply's escaped text and its release. Each
// reply must list the stored persons by their certificate numbers.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CompanyFixture.h"
#include "host/install/HostInstall.h"
#include "RunTimes.h"
#include "dbgate/DBService.h"
#include "dbgate/IDBCommand.h"
#include "dbgate/IDBMechanism.h"
#include "svcloader/include/ulvkhd_gateway.h"
#include "buildpaths/BuildPaths.h"
#include "testing/FixtureInstall.h"
#include "winapi/Module.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* Company = "91110000BENCH0001X";

benchenv::TRunTimes Runs;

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
        char* reply = nullptr;
        FManager->lpVtbl->DUDIEventWithDataBase(FManager, request.c_str(), &reply);
        std::string text = reply ? reply : "";
        FFreeText(reply);
        return text;
    }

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
        std::fprintf(stderr, "GatewayQueryBench: %s\n", why.c_str());
        std::exit(1);
    }
    static void Exec(dbgate::IDBMechanism& db, const std::string& sql) {
        if (!db.NewCommand()->ExecuteSQL(sql)) Fail(sql);
    }

    int32_t FPersons;
    std::vector<std::string> FNumbers;
    testsupport::TFixtureInstall FInstall;
    winapi::TLibrary FLibrary;
    const TKHDManagerProcs* FProcs = nullptr;
    IUlv_KHD_Manager* FManager = nullptr;
    TUlvKHD_FreeText FFreeText = nullptr;
};

std::unique_ptr<TGateway> TheGateway;

TGateway& Gateway() {
    if (!TheGateway) TheGateway = std::make_unique<TGateway>(benchfixture::RowsFromEnv(10000));
    return *TheGateway;
}

void BM_GatewayQuery(benchmark::State& state) {
    TGateway& gateway = Gateway();
    size_t listed = 0;
    std::string reply;
    for (auto _ : state) {
        benchenv::TStopwatch watch;
        reply = gateway.Ask();
        Runs.Add("query", watch.Seconds());
        // The check and its parsed reply stay out of the time.
        state.PauseTiming();
        json back = json::parse(reply, nullptr, false);
        benchenv::Check(back.is_object() && back.value("success", false) &&
                            back["data"]["employeeList"].is_array(),
                        "the reply: " + reply.substr(0, 300));
        json& list = back["data"]["employeeList"];
        // ULV_BENCH_FAULT: one person missing from the reply.
        if (benchenv::PlantFault() && !list.empty()) list.erase(list.size() - 1);
        listed = list.size();
        std::vector<std::string> numbers;
        numbers.reserve(listed);
        for (const json& person : list) numbers.push_back(person.value("identificationNo", ""));
        std::sort(numbers.begin(), numbers.end());
        benchenv::Check(numbers == gateway.Numbers(),
                        "the reply lists " + std::to_string(listed) + " persons, not the " +
                            std::to_string(gateway.Persons()) + " stored");
        state.ResumeTiming();
    }
    state.counters["persons"] = static_cast<double>(listed);
}
BENCHMARK(BM_GatewayQuery)->Apply(benchenv::WholeRuns);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchenv::RunRounds({"BM_GatewayQuery"});
    benchmark::Shutdown();
    Runs.Print("query", "", 0, 1.0, Gateway().Persons());
    TheGateway.reset();
    return 0;
}
