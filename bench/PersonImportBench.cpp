// Importing persons from a workbook through the person manager, by import rule (ImportObjects)
// and by column mapping (ImportExcelObjects): every row read through the Excel service, made
// into a person, completed, checked and listed, beside the Excel service reading the same
// workbook alone (open, and the text of every cell); 10000 persons, the company without persons
// yet, so every row is a new person. And the import with saving as the person view runs it: a
// workbook of 100000 persons (ULV_BENCH_ROWS) of which one in ten is refused by the checks (no
// name), imported by mapping and the accepted persons saved (SaveObjects "SAVETYPE=INSERT;"),
// beside a raw insert of the same stored rows. main prints the medians and ratios.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <variant>
#include <memory>
#include <string>
#include <vector>

#include "ClientBenchEnv.h"
#include "codedict/f_CodeDictImpl.h"
#include "codedict/f_SimpleCodeDicts.h"
#include "codedict/f_XTCSCodeDict.h"
#include "codedict/f_ZZLXCodeDict.h"
#include "excel/ExcelService.h"
#include "excel/IExcelService.h"
#include "framework/f_Accessors.h"
#include "framework/f_FileText.h"
#include "framework/f_WorkbookImport.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace {

using benchenv::Check;
using benchenv::TStopwatch;
using benchenv::WholeRuns;

const std::vector<std::string> Header = {"工号",       "姓名",     "证照类型",        "证照号码",
                                         "国籍(地区)", "手机号码", "任职受雇从业日期"};

// The persons of the import with saving: 100000, or ULV_BENCH_ROWS.
const int32_t SavingRows = [] {
    const char* text = std::getenv("ULV_BENCH_ROWS");
    const long value = text ? std::strtol(text, nullptr, 10) : 0;
    return value >= 10 && value <= framework::MaxImportRows ? static_cast<int32_t>(value) : 100000;
}();
// The persons of the imports without saving: 10000, fewer when the saving has fewer (the tests of
// the checks run on small data).
const int32_t Rows = std::min<int32_t>(10000, SavingRows);
// One row in ten has no name: the checks refuse it.
bool Refused(int32_t i) { return i % 10 == 7; }
int32_t RefusedRows(int32_t rows) { return rows / 10 + (rows % 10 > 7 ? 1 : 0); }

// A resident identity number with its check character, different for every number below
// 336000: born in 1985 on the day and month the number gives.
std::string IdNumber(int32_t i) {
    std::string n = rtl::Format("1101011985%02d%02d%03d",
                                {(i / 28000) % 12 + 1, (i / 1000) % 28 + 1, i % 1000});
    static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int k = 0; k < 17; ++k) sum += (n[k] - '0') * weights[k];
    return n + "10X98765432"[sum % 11];
}

// A name of Chinese characters only, different for every number.
std::string ChineseName(int32_t i) {
    static const char* digits[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    std::string name = "员工";
    for (char c : rtl::IntToStr(i)) name += digits[c - '0'];
    return name;
}

// The dictionaries the imported columns and the person checks read.
class TBenchCodeDictService : public codedict::TCodeDictService {
public:
    TBenchCodeDictService() {
        FZZLX->UpdateDict(0);
        FGJDQ->Add("156", "中国", "中国（156）");
        FXB->UpdateDict(0);
    }
    rtl::Ref<codedict::IZZLXCodeDict> GetZZLXCodeDict() override { return FZZLX; }
    rtl::Ref<codedict::IGJDQCodeDict> GetGJDQCodeDict() override { return FGJDQ; }
    rtl::Ref<codedict::INSRXBCodeDict> GetNSRXBCodeDict() override { return FXB; }
    rtl::Ref<codedict::IXTCSCodeDict> GetXTCSCodeDict() override {
        if (!FXTCS) {
            FXTCS = rtl::Query<codedict::IXTCSCodeDict>(rtl::MakeRef<codedict::TXTCSCodeDict>());
            FXTCS->UpdateDict(0);
        }
        return FXTCS;
    }

private:
    class TGJDQ : public codedict::TGJDQCodeDict {
    public:
        void Add(const char* code, const char* name, const char* ext) {
            FTable.Add(code, name, ext);
        }
    };
    rtl::Ref<codedict::IZZLXCodeDict> FZZLX = rtl::MakeRef<codedict::TZZLXCodeDict>();
    rtl::Ref<TGJDQ> FGJDQ = rtl::MakeRef<TGJDQ>();
    rtl::Ref<codedict::INSRXBCodeDict> FXB = rtl::MakeRef<codedict::TNSRXBCodeDict>();
    rtl::Ref<codedict::IXTCSCodeDict> FXTCS;
};

class TImportBenchEnv {
public:
    TImportBenchEnv() {
        auto& factory = FClient.Factory();
        factory.RegisterService(codedict::ICodeDictService::IID,
                                rtl::Query<rtl::IInterface>(rtl::MakeRef<TBenchCodeDictService>()));
        factory.ClassList()->AddClass(svclib::IExcelService::IID.ToString(),
                                      &svclib::ExcelServiceClass);
        benchenv::TClientBenchEnv::SetAgentAndMonth(7, "201903");
        std::string message;
        Check(Manager()->Init(message, nullptr) == 0, Manager()->GetErrorInfo()->GetErrorMsg());
        File = (FFolder.Path() / "persons.xlsx").string();
        Write(File, Rows, false);
        Rule = "1|" + rtl::Join(Header, "|");
        auto columns = Manager()->GetColumnInfos();
        for (int32_t i = 0; i < columns->GetCount(); ++i) {
            auto column = columns->GetItem(i);
            payeecore::TExcelColumnInfoRec entry;
            entry.PropName = column->GetPropName();
            entry.Caption = column->GetCaption();
            for (size_t j = 0; j < Header.size(); ++j) {
                if (Header[j] != entry.Caption) continue;
                entry.ExcelColIndex = static_cast<int32_t>(j);
                entry.ExcelCaption = Header[j];
            }
            Mapping.push_back(entry);
        }
    }

    static rtl::Ref<payeecore::ITaxNsrManager> Manager() { return payeecore::TaxNsrManager(); }

    // The workbook of the import with saving, written on first use.
    const std::string& SavingFile() {
        if (FSavingFile.empty()) {
            FSavingFile = (FFolder.Path() / "persons-saved.xlsx").string();
            Write(FSavingFile, SavingRows, true);
        }
        return FSavingFile;
    }

    dbgate::IDBMechanism& DB() { return FClient.DB(); }
    const std::string& DBFile() const { return FClient.DBFile(); }
    void Exec(const char* sql) {
        auto command = FClient.DB().NewCommand();
        Check(command->ExecuteSQL(sql), command->GetLastError());
    }
    int32_t Count(const char* sql) {
        auto query = FClient.DB().NewQuery();
        Check(query->OpenSQL(sql), query->GetLastError());
        return query->GetRecord()->Field(0)->AsInteger();
    }
    // No persons stored, and the manager's lists loaded again from the empty tables.
    void ClearPersons() {
        for (const char* table : {"NSRJCXXZB", "NSRJCXXFB", "NSRJCXXBDB"})
            Exec((std::string("DELETE FROM ") + table).c_str());
        FClient.FoldLog();
        Manager()->UnInit();
        std::string message;
        Check(Manager()->Init(message, nullptr) == 0, Manager()->GetErrorInfo()->GetErrorMsg());
    }

    std::string File;
    std::string Rule;
    std::vector<payeecore::TExcelColumnInfoRec> Mapping;

private:
    // The header and `rows` persons; with `refusing`, the rows that Refused names have no name.
    static void Write(const std::string& file, int32_t rows, bool refusing) {
        auto excel = framework::GetExcelService();
        excel->Close();
        auto sheet = excel->GetCells();
        for (size_t c = 0; c < Header.size(); ++c) sheet->WriteText(int32_t(c), 0, Header[c]);
        for (int32_t i = 0; i < rows; ++i) {
            const int32_t r = i + 1;
            sheet->WriteText(0, r, rtl::Format("G%06d", {i}));
            sheet->WriteText(1, r, refusing && Refused(i) ? std::string() : ChineseName(i));
            sheet->WriteText(2, r, "居民身份证");
            sheet->WriteText(3, r, IdNumber(i));
            sheet->WriteText(4, r, "中国");
            sheet->WriteText(5, r, rtl::Format("139%08d", {i}));
            sheet->WriteText(6, r, "2019-01-01");
        }
        Check(excel->SaveToFile(file), excel->GetLastError());
        excel->Close();
    }

    std::string FSavingFile;
    benchenv::TClientBenchEnv FClient{"nsrimportbench", [](dbgate::IDBMechanism&) {}};
    winapi::TRemoveGuard FFolder{winapi::NewTempFolder("nsrimportfiles")};
};

std::unique_ptr<TImportBenchEnv> TheEnv;

TImportBenchEnv& Env() {
    if (!TheEnv) TheEnv = std::make_unique<TImportBenchEnv>();
    return *TheEnv;
}

// Every run's seconds, for the medians and ratios main prints.
benchenv::TRunTimes Times;

void BM_ImportByRule(benchmark::State& state) {
    auto& env = Env();
    auto manager = TImportBenchEnv::Manager();
    for (auto _ : state) {
        state.PauseTiming();
        env.ClearPersons();
        state.ResumeTiming();
        auto items = manager->NewNsrItems();
        auto info = manager->NewImportInfo();
        info->SetFileName(env.File);
        info->SetFileType(1);
        info->SetImportRule(env.Rule);
        TStopwatch watch;
        const int32_t result = manager->ImportObjects(items.Get(), info.Get(), nullptr, true);
        Times.Add("by rule", watch.Seconds());
        state.PauseTiming();
        Check(result == 0, manager->GetErrorInfo()->GetErrorMsg());
        const std::string report = manager->GetErrorInfo()->GetErrorMsg();
        Check(items->GetCount() == Rows,
              rtl::Format("imported %d: ", {items->GetCount()}) +
                  rtl::FromGbk(framework::LoadStringFromFile(report)).substr(0, 600));
        std::remove(report.c_str());
        state.ResumeTiming();
    }
    state.counters["rows"] = Rows;
}

void BM_ImportByMapping(benchmark::State& state) {
    auto& env = Env();
    auto manager = TImportBenchEnv::Manager();
    for (auto _ : state) {
        state.PauseTiming();
        env.ClearPersons();
        state.ResumeTiming();
        auto items = manager->NewNsrItems();
        auto failed = manager->NewNsrItems();
        TStopwatch watch;
        const int32_t result = manager->ImportExcelObjects(env.File, items.Get(), nullptr,
                                                           env.Mapping, false, failed.Get());
        Times.Add("by mapping", watch.Seconds());
        state.PauseTiming();
        Check(result == 0, manager->GetErrorInfo()->GetErrorMsg());
        Check(items->GetCount() == Rows && failed->GetCount() == 0,
              rtl::Format("imported %d, failed %d", {items->GetCount(), failed->GetCount()}));
        state.ResumeTiming();
    }
    state.counters["rows"] = Rows;
}

// The reader alone: the workbook opened through the same service and every cell's text.
void BM_ReadWorkbookAlone(benchmark::State& state) {
    auto& env = Env();
    const int32_t columns = static_cast<int32_t>(Header.size());
    for (auto _ : state) {
        TStopwatch watch;
        auto excel = framework::GetExcelService();
        excel->Close();
        Check(excel->Open(env.File), excel->GetLastError());
        auto sheet = excel->GetCells();
        size_t bytes = 0;
        for (int32_t r = 0; r < sheet->GetRowCount(); ++r) {
            if (sheet->IsRowEmpty(r)) continue;
            for (int32_t c = 0; c < columns; ++c) bytes += sheet->GetCellText(c, r).size();
        }
        excel->Close();
        Times.Add("reader alone", watch.Seconds());
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["rows"] = Rows;
}

// The highest resident memory of an import with saving, the process's before it.
double SavePeakMb = 0, SaveBeforeMb = 0;

// The import with saving: the workbook imported by mapping into a list of accepted persons and
// one of refused ones, and the accepted ones saved; each run into a company without persons.
void BM_ImportAndSave(benchmark::State& state) {
    auto& env = Env();
    const std::string& file = env.SavingFile();
    auto manager = TImportBenchEnv::Manager();
    const int32_t refused = RefusedRows(SavingRows), accepted = SavingRows - refused;
    for (auto _ : state) {
        state.PauseTiming();
        env.ClearPersons();
        // What the runs before freed (the anchor's rows among them) goes back to the system, so
        // that the resident memory is what this run starts with.
        malloc_trim(0);
        SaveBeforeMb = std::max(SaveBeforeMb, benchenv::CurrentRssMb());
        benchenv::ResetPeakRss();
        state.ResumeTiming();
        TStopwatch watch;
        int32_t saved = -1;
        auto items = manager->NewNsrItems();
        auto failed = manager->NewNsrItems();
        const int32_t imported = manager->ImportExcelObjects(file, items.Get(), nullptr,
                                                             env.Mapping, false, failed.Get());
        if (imported == 0) saved = manager->SaveObjects(items.Get(), "SAVETYPE=INSERT;", false,
                                                         nullptr);
        Times.Add("import and save", watch.Seconds());
        state.PauseTiming();
        SavePeakMb = std::max(SavePeakMb, benchenv::PeakRssSoFarMb());
        Check(imported == 0 && saved == 0, manager->GetErrorInfo()->GetErrorMsg());
        Check(items->GetCount() == accepted && failed->GetCount() == refused,
              rtl::Format("accepted %d of %d, refused %d of %d",
                          {items->GetCount(), accepted, failed->GetCount(), refused}) +
                  (failed->GetCount() > 0 ? " " + failed->GetNsrItem(0)->GetErrorMsg() : ""));
        // ULV_BENCH_FAULT: a person the save lost.
        if (benchenv::PlantFault())
            env.Exec("DELETE FROM NSRJCXXZB WHERE rowid = (SELECT min(rowid) FROM NSRJCXXZB)");
        const int32_t stored = env.Count("SELECT count(DISTINCT ZZHM) FROM NSRJCXXZB");
        Check(stored == accepted, rtl::Format("stored %d persons of %d", {stored, accepted}));
        items = nullptr;
        failed = nullptr;
        state.ResumeTiming();
    }
    state.counters["rows"] = SavingRows;
}

// A stored row's values as SQLite gives them.
using TValue = std::variant<std::monostate, int64_t, double, std::string>;
struct TTableRows {
    std::string Insert;
    std::vector<std::vector<TValue>> Rows;
};

TTableRows ReadTable(sqlite3* db, const std::string& table) {
    TTableRows out;
    sqlite3_stmt* stmt = nullptr;
    Check(sqlite3_prepare_v2(db, ("SELECT * FROM " + table).c_str(), -1, &stmt, nullptr) ==
              SQLITE_OK,
          sqlite3_errmsg(db));
    const int columns = sqlite3_column_count(stmt);
    std::string names, marks;
    for (int c = 0; c < columns; ++c) {
        names += (c ? ", " : "") + std::string(sqlite3_column_name(stmt, c));
        marks += c ? ", ?" : "?";
    }
    out.Insert = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<TValue> row(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: row[size_t(c)] = sqlite3_column_int64(stmt, c); break;
                case SQLITE_FLOAT: row[size_t(c)] = sqlite3_column_double(stmt, c); break;
                case SQLITE_NULL: break;
                default:
                    row[size_t(c)] = std::string(
                        reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                        static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
            }
        }
        out.Rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return out;
}

void InsertTable(sqlite3* db, const TTableRows& table) {
    sqlite3_stmt* stmt = nullptr;
    Check(sqlite3_prepare_v2(db, table.Insert.c_str(), -1, &stmt, nullptr) == SQLITE_OK,
          sqlite3_errmsg(db));
    for (const auto& row : table.Rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            const int at = static_cast<int>(c) + 1;
            if (const auto* i = std::get_if<int64_t>(&row[c]))
                sqlite3_bind_int64(stmt, at, *i);
            else if (const auto* d = std::get_if<double>(&row[c]))
                sqlite3_bind_double(stmt, at, *d);
            else if (const auto* t = std::get_if<std::string>(&row[c]))
                sqlite3_bind_text(stmt, at, t->data(), static_cast<int>(t->size()), SQLITE_STATIC);
            else
                sqlite3_bind_null(stmt, at);
        }
        Check(sqlite3_step(stmt) == SQLITE_DONE, sqlite3_errmsg(db));
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

// The rows the import with saving stores (its persons and their change rows), read back after
// an import with saving and written raw: one prepared insert per table, in one transaction.
void BM_RawInsertPersons(benchmark::State& state) {
    auto& env = Env();
    auto manager = TImportBenchEnv::Manager();
    if (env.Count("SELECT count(*) FROM NSRJCXXZB") == 0) {
        auto items = manager->NewNsrItems();
        auto failed = manager->NewNsrItems();
        Check(manager->ImportExcelObjects(env.SavingFile(), items.Get(), nullptr, env.Mapping,
                                          false, failed.Get()) == 0 &&
                  manager->SaveObjects(items.Get(), "SAVETYPE=INSERT;", false, nullptr) == 0,
              manager->GetErrorInfo()->GetErrorMsg());
    }
    sqlite3* db = benchenv::OpenRawWriterAsProduct(env.DBFile());
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<TTableRows> tables;
        for (const char* table : {"NSRJCXXBDB", "NSRJCXXFB", "NSRJCXXZB"})
            tables.push_back(ReadTable(db, table));
        const size_t persons = tables.back().Rows.size();
        env.ClearPersons();
        state.ResumeTiming();
        TStopwatch watch;
        Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK,
              sqlite3_errmsg(db));
        for (const auto& table : tables) InsertTable(db, table);
        Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK,
              sqlite3_errmsg(db));
        Times.Add("raw insert", watch.Seconds());
        state.PauseTiming();
        Check(env.Count("SELECT count(*) FROM NSRJCXXZB") == static_cast<int32_t>(persons),
              "inserted persons");
        env.Manager()->UnInit();
        state.ResumeTiming();
    }
    sqlite3_close(db);
    state.counters["rows"] = SavingRows;
}

}  // namespace

BENCHMARK(BM_ImportAndSave)->Apply(WholeRuns);
BENCHMARK(BM_RawInsertPersons)->Apply(WholeRuns);
BENCHMARK(BM_ImportByRule)->Apply(WholeRuns);
BENCHMARK(BM_ImportByMapping)->Apply(WholeRuns);
BENCHMARK(BM_ReadWorkbookAlone)->Apply(WholeRuns);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchenv::RunRounds({"BM_ImportAndSave", "BM_RawInsertPersons", "BM_ImportByRule",
                         "BM_ImportByMapping", "BM_ReadWorkbookAlone"});
    benchmark::Shutdown();
    Times.Print("import and save", "raw insert", 8, 0, SavingRows);
    if (SavePeakMb > 0)
        std::printf("import and save: peak resident memory %.0f MB%s, %.0f MB before it\n",
                    SavePeakMb, benchenv::AtMost(SavePeakMb, 500, 0, " MB").c_str(), SaveBeforeMb);
    Times.Print("by rule", "reader alone", 0, 0, Rows);
    Times.Print("by mapping", "reader alone", 0, 0, Rows);
    TheEnv.reset();
    return benchenv::GoalsExitCode();
}
