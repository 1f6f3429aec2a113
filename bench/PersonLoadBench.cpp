// Loading 100000 persons of one company from the person tables: the person data access opens
// the loader select of the persons that are not of type 10 (the pass that carries almost every
// person) and the loader turns its rows into person records in a hashed list. Beside it, in the
// same run, a plain SQLite scan of the same select on the same file reads every column as text.
// 95% resident identity cards, 5% persons from abroad with their attached row. Each load is
// checked: every stored person loaded, the persons from abroad with their attached row.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchCodeDicts.h"
#include "RunTimes.h"
#include "dbgate/DBService.h"
#include "dbupgrade/DBUpgrade.h"
#include "framework/f_CommonIntf.h"
#include "payeecore/core/f_NsrDAO.h"
#include "payeecore/core/f_NsrItemsImpl.h"
#include "payeecore/core/f_NsrLoader.h"
#include "payeecore/core/f_NsrManagerHost.h"
#include "rtl/Format.h"
#include "svclib/ServiceHost.h"
#include "winapi/TempDir.h"

namespace {

// 100000, or ULV_BENCH_ROWS (small data for the tests).
const int32_t Persons = [] {
    const char* text = std::getenv("ULV_BENCH_ROWS");
    const long value = text ? std::strtol(text, nullptr, 10) : 0;
    return value > 0 && value <= 5000000 ? static_cast<int32_t>(value) : 100000;
}();
constexpr int32_t Agent = 7;

// Only what loading borrows from the manager: an error info.
class TBenchHost : public payeecore::INsrManagerHost {
public:
    rtl::Ref<payeecore::INsrItems> HostAllNsrItems() override { return nullptr; }
    rtl::Ref<payeecore::INsrItems> HostCurSdyfNsrItems() override { return nullptr; }
    rtl::Ref<framework::IErrorInfo> HostErrorInfo() override { return FError; }
    void RecountCurSdyf() override {}
    void WriteNsrCounters() override {}
    void NotifyNsrTablesChanged() override {}
    std::string NewUniqueID() override { return {}; }
    std::string ColumnCaptionOf(std::string_view) override { return {}; }
    std::string RZZTNameOf(int32_t) override { return {}; }
    void SetVerifyHint(bool) override {}

private:
    rtl::Ref<framework::IErrorInfo> FError = framework::CreateErrorInfo();
};

using benchenv::Check;
benchenv::TRunTimes Times;

// The service library's factory in this process, the dictionaries, and the company database.
struct TBenchEnv {
    winapi::TRemoveGuard Folder{winapi::NewTempFolder("personbench")};
    std::string DBPath = (Folder.Path() / "ulv.db").string();
    rtl::Ref<dbgate::IDBMechanism> DB;

    TBenchEnv() {
        std::string error;
        Check(svclib::TServiceHost::Instance().Start("UlvKHD", Folder.Path(), error), error);
        svclib::TServiceHost::Instance().Factory()->RegisterService(
            codedict::ICodeDictService::IID,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<TBenchCodeDictService>()));
        DB = dbgate::MakeDBService()->OpenSQLite("bench", DBPath);
        Check(DB && dbupgrade::ApplyUpgrades(DB.Get(), &error), "database: " + error);
        Seed();
    }
    ~TBenchEnv() {
        DB = nullptr;
        svclib::TServiceHost::Instance().Stop();
    }

    void Run(std::string_view sql, auto&& bind) {
        auto cmd = DB->NewCommand();
        cmd->SetSQL(sql);
        bind(*cmd);
        Check(cmd->Execute(), cmd->GetLastError());
    }

    void Seed() {
        Check(DB->StartTransaction(), DB->GetLastError());
        for (int32_t i = 0; i < Persons; ++i) {
            const bool abroad = i % 20 == 0;
            const std::string id = "NSR" + std::to_string(1000000 + i);
            const std::string number = abroad ? "E" + std::to_string(7000000 + i)
                                              : "1101051985" + std::to_string(10000000 + i);
            Run("INSERT INTO NSRJCXXZB (KJYWRID, NSRID, ZZLX, ZZHM, NSRSBH, GH, XM, GJ, XB, CSNY, "
                "LXDZ, LXDH, DZYX, GZDW, GRGBZE, GXBZ, GXSJ, YHZH, SFJWRY, YZBM, LXDZ_SHENG, "
                "LXDZ_SHI, LXDZ_QX, LXDZ_JD, DZTXFS, RZSGRQ, KHYH, RZZT, SBZT, HJSZD_XXDZ, "
                "GRTZBL, ZW) VALUES (:A, :ID, :ZZLX, :ZZHM, :ZZHM, :GH, :XM, :GJ, 1, "
                "'1985-06-15', '某市某区某路', '13800138000', 'a@b.cn', '某公司', 0, 1, :GXSJ, "
                "'6222020200112233445', :JW, '100000', '11', '1101', '110105', '110105001', '40', "
                "'2015-03-01', '某银行', 2, 2, '户籍地址', 0, 0)",
                [&](dbgate::IDBCommand& c) {
                    c.SetParam("A", Agent);
                    c.SetParam("ID", id);
                    c.SetParam("ZZLX", abroad ? 208 : 201);
                    c.SetParam("ZZHM", number);
                    c.SetParam("GH", "E" + std::to_string(100000 + i));
                    c.SetParam("XM", abroad ? "John Smith" : "张三丰");
                    c.SetParam("GJ", abroad ? "840" : "156");
                    c.SetParam("GXSJ", "2019-01-01 08:00:" + std::to_string(10 + i % 50));
                    c.SetParam("JW", abroad);
                });
            if (!abroad) continue;
            Run("INSERT INTO NSRJCXXFB (KJYWRID, NSRID, XMZW, YJLJSJ, CSD, SCRJSJ, JNRZDWMC) "
                "VALUES (:A, :ID, '约翰', '2025-12-31', '纽约', '2015-01-01', '境内单位')",
                [&](dbgate::IDBCommand& c) {
                    c.SetParam("A", Agent);
                    c.SetParam("ID", id);
                });
        }
        Check(DB->Commit(), DB->GetLastError());
    }
};

TBenchEnv& Env() {
    static TBenchEnv env;
    return env;
}

payeecore::TNsrSelect LoaderSelect() {
    payeecore::TNsrSelect select;
    payeecore::GetNsrDAO().GetLoadNsrSQL_YH(select, Agent, payeecore::NsrLoadKindOther, false);
    return select;
}

// The loaded list against the stored persons: every one there once by its id, the persons from
// abroad with their attached row's Chinese name.
void CheckLoaded(payeecore::INsrItems& list) {
    Check(list.GetCount() == Persons, rtl::Format("loaded %d persons of %d", {list.GetCount(), Persons}));
    int32_t abroad = 0, named = 0;
    for (int32_t i = 0; i < Persons; ++i) {
        Check(list.IndexOfNsrID("NSR" + std::to_string(1000000 + i)) >= 0,
              "person " + std::to_string(i) + " not loaded");
        if (i % 20 != 0) continue;
        ++abroad;
        auto person = list.GetNsrItem(list.IndexOfNsrID("NSR" + std::to_string(1000000 + i)));
        if (person->GetSFJWRY() && person->GetXMZW() == "约翰") ++named;
    }
    Check(named == abroad, rtl::Format("%d of %d persons from abroad with their attached row",
                                       {named, abroad}));
}

void BM_LoadPersons(benchmark::State& state) {
    auto& env = Env();
    TBenchHost host;
    payeecore::TNsrLoader loader(host);
    for (auto _ : state) {
        benchenv::TStopwatch watch;
        rtl::Ref<dbgate::IDBQuery> query = env.DB->NewQuery();
        Check(payeecore::GetNsrDAO().QueryNsrFromDB(query, Agent, payeecore::NsrLoadKindOther,
                                                    false) == 0,
              query->GetLastError());
        auto list = rtl::MakeRef<payeecore::TNsrItems>();
        Check(loader.LoadNsrFromQuery_YH(*list, *query, nullptr, payeecore::NsrLoadKindOther) == 0,
              "load");
        Times.Add("load", watch.Seconds());
        state.PauseTiming();
        // ULV_BENCH_FAULT: a person lost.
        if (benchenv::PlantFault()) list->RemoveNsrItem(list->GetNsrItem(Persons - 1).Get());
        CheckLoaded(*list);
        list = nullptr;
        query = nullptr;
        state.ResumeTiming();
    }
    state.counters["persons"] = Persons;
}

void BM_OpenLoaderSelect(benchmark::State& state) {
    auto& env = Env();
    for (auto _ : state) {
        benchenv::TStopwatch watch;
        rtl::Ref<dbgate::IDBQuery> query = env.DB->NewQuery();
        Check(payeecore::GetNsrDAO().QueryNsrFromDB(query, Agent, payeecore::NsrLoadKindOther,
                                                    false) == 0,
              query->GetLastError());
        Check(query->GetRecordCount() == Persons, "count");
        // The rows are read ahead: walking them waits for the last one.
        int32_t rows = 0;
        for (; !query->Eof(); query->Next()) ++rows;
        Times.Add("open", watch.Seconds());
        Check(rows == Persons, rtl::Format("the select gave %d rows of %d", {rows, Persons}));
    }
}

void BM_RawSQLiteScan(benchmark::State& state) {
    auto& env = Env();
    const payeecore::TNsrSelect select = LoaderSelect();
    sqlite3* db = nullptr;
    Check(sqlite3_open_v2(env.DBPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK,
          "open");
    for (auto _ : state) {
        benchenv::TStopwatch watch;
        sqlite3_stmt* stmt = nullptr;
        Check(sqlite3_prepare_v2(db, select.Text.c_str(), -1, &stmt, nullptr) == SQLITE_OK,
              sqlite3_errmsg(db));
        sqlite3_bind_int(stmt, sqlite3_bind_parameter_index(stmt, ":AGENT"), Agent);
        int64_t rows = 0, bytes = 0;
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                const unsigned char* text = sqlite3_column_text(stmt, c);
                if (text) bytes += sqlite3_column_bytes(stmt, c);
            }
        }
        sqlite3_finalize(stmt);
        Times.Add("raw scan", watch.Seconds());
        Check(rows == Persons, "count");
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(db);
}

// The check the client runs on its database at start-up, over the same file.
void BM_QuickCheck(benchmark::State& state) {
    auto& env = Env();
    for (auto _ : state) {
        benchenv::TStopwatch watch;
        rtl::Ref<dbgate::IDBQuery> query = env.DB->NewQuery();
        Check(query->OpenSQL("PRAGMA quick_check"), query->GetLastError());
        Check(!query->Eof() && query->GetRecord()->Field(0)->AsString() == "ok", "quick_check");
        query->Close();
        Times.Add("quick check", watch.Seconds());
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(env.DBPath)) / 1e6;
}

// The rows are read on a reader thread, so the calling thread's CPU time says little: every
// benchmark here is timed by wall-clock time, one run each per round, the load and the raw scan
// in turns.
BENCHMARK(BM_LoadPersons)->Apply(benchenv::WholeRuns);
BENCHMARK(BM_OpenLoaderSelect)->Apply(benchenv::WholeRuns);
BENCHMARK(BM_RawSQLiteScan)->Apply(benchenv::WholeRuns);
BENCHMARK(BM_QuickCheck)->Apply(benchenv::WholeRuns);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchenv::RunRounds({"BM_LoadPersons", "BM_RawSQLiteScan", "BM_OpenLoaderSelect", "BM_QuickCheck"});
    benchmark::Shutdown();
    Times.Print("load", "raw scan", 0, 0, Persons);
    Times.Print("open", "raw scan", 0, 0, Persons);
    Times.Print("quick check", "", 0, 0);
    return benchenv::GoalsExitCode();
}
