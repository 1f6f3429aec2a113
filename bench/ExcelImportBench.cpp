// Importing 100000 wage rows of the company of CompanyFixture.h from a workbook through the wage
// manager (ImportExcelObjects: the workbook read through the Excel service, the header found,
// every row made, matched to its person, filled from its mapped cells and checked), alone and
// followed by saving the rows (SaveObjects with "SAVETYPE=INSERT;"), beside their raw anchors in
// the same process: the Excel service reading the same workbook alone (open, and the text of
// every cell the import reads) and a plain SQLite insert of the same rows' statements. The
// workbook is written once before the runs. main prints the ratios of the medians.
// A company of more persons than a workbook may hold (the scaling runs) comes as one workbook
// for each block of persons, imported and saved in turn into the same month.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ClientBenchEnv.h"
#include "RawInsert.h"
#include "WageBenchEnv.h"
#include "excel/ExcelService.h"
#include "framework/f_WorkbookImport.h"
#include "rtl/Format.h"
#include "withholdcore/core/f_Ulv_YKYJ_IncomeColumns.h"
#include "withholdcore/core/f_YKYJAccessors.h"

namespace {

using benchenv::Check;
using benchenv::TStopwatch;
using benchenv::WholeRuns;
using namespace withholdcore;
using namespace withholdcore::wagebench;

// The workbook's columns: the keys, the income, seven deductions, the tax withheld and a remark,
// as captions of the wage manager's columns (without their required marks).
const std::vector<std::string> Header = {
    "工号",         "姓名",           "证照类型",       "证照号码",   "本期收入",
    "本期免税收入", "基本养老保险费", "基本医疗保险费", "失业保险费", "累计子女教育",
    "累计赡养老人", "累计继续教育",   "已扣缴税额",     "备注"};

// One workbook: the wage rows of the persons [First, First + Count).
struct TWorkbook {
    std::string File;
    int32_t First = 0, Count = 0;
};

// The client of the wage benchmarks with the service library's workbook service, and the
// workbooks of one wage row per stored person: one workbook, or one for each block of as many
// persons as the import takes from a workbook.
class TImportBenchEnv {
public:
    TImportBenchEnv() {
        FEnv.Client().Factory().ClassList()->AddClass(svclib::IExcelService::IID.ToString(),
                                                      &svclib::ExcelServiceClass);
        Check(FEnv.Wage->Init() == 0, FEnv.Wage->GetLastError()->GetErrorMsg());
        const int32_t block = framework::MaxImportRows;
        for (int32_t first = 0; first < Rows; first += block) {
            TWorkbook book;
            book.File =
                (FFolder.Path() / (Rows <= block ? std::string("wages.xlsx")
                                                 : rtl::Format("wages-%d.xlsx", {first / block})))
                    .string();
            book.First = first;
            book.Count = std::min(block, Rows - first);
            Write(book);
            Books.push_back(book);
        }
        Mapping = BuildMapping();
    }

    TUlv_YKYJ_TaxItemManagerGZXJ& Wage() { return *FEnv.Wage; }
    TBenchEnv& Client() { return FEnv; }

    // The workbook's rows as the import makes them; every one must be accepted.
    rtl::Ref<IUlv_YKYJ_TaxItems> Import(const TWorkbook& book) {
        auto items = Wage().NewTaxItems();
        auto failed = Wage().NewTaxItems();
        const int32_t result = Wage().ImportExcelObjects(book.File, items.Get(), nullptr, Mapping,
                                                         false, failed.Get());
        Check(result == 0, Wage().GetLastError()->GetErrorMsg());
        Check(items->GetCount() == book.Count && failed->GetCount() == 0,
              rtl::Format("imported %d, failed %d", {items->GetCount(), failed->GetCount()}) +
                  (failed->GetCount() > 0 ? " " + failed->GetTaxItem(0)->GetErrorMsg() : ""));
        return items;
    }

    // The insert statements of the workbook's imported rows, for the raw anchor.
    std::vector<TYKYJSQL> InsertStatements(const TWorkbook& book) {
        std::vector<TYKYJSQL> statements;
        auto items = Import(book);
        statements.reserve(static_cast<size_t>(book.Count));
        for (int32_t i = 0; i < items->GetCount(); ++i) {
            auto row = items->GetTaxItem(i);
            row->SetWYID("0123456789abcdef0123456789abcdef0123456789abcdef");
            statements.push_back(IncomeInsertSQL(TIncomeTable::GZXJ, *row));
        }
        return statements;
    }

    std::vector<TWorkbook> Books;
    std::vector<TExcelColumnInfoRec> Mapping;

private:
    // One entry per column of the manager, mapped to its caption's column of the workbook.
    std::vector<TExcelColumnInfoRec> BuildMapping() {
        std::vector<TExcelColumnInfoRec> entries;
        auto columns = FEnv.Wage->GetColumnInfos();
        for (int32_t i = 0; i < columns->GetCount(); ++i) {
            auto column = columns->GetItem(i);
            TExcelColumnInfoRec entry;
            entry.PropName = column->GetPropName();
            entry.Caption = column->GetCaption();
            std::string plain = entry.Caption;
            if (!plain.empty() && plain[0] == '*') plain.erase(0, 1);
            for (size_t j = 0; j < Header.size(); ++j) {
                if (Header[j] != plain) continue;
                entry.ExcelColIndex = static_cast<int32_t>(j);
                entry.ExcelCaption = plain;
            }
            entries.push_back(entry);
        }
        return entries;
    }

    // The header and the rows of the workbook's persons, written through the Excel service.
    static void Write(const TWorkbook& book) {
        auto excel = GlobalVarsExcelService();
        excel->Close();
        auto sheet = excel->GetCells();
        for (size_t c = 0; c < Header.size(); ++c) sheet->WriteText(int32_t(c), 0, Header[c]);
        for (int32_t j = 0; j < book.Count; ++j) {
            const int32_t i = book.First + j, r = j + 1;
            const auto p = benchfixture::PersonAt(i);
            const auto w = benchfixture::WageAt(i);
            sheet->WriteText(0, r, p.GH);
            sheet->WriteText(1, r, p.XM);
            sheet->WriteText(2, r, p.ZZLXName);
            sheet->WriteText(3, r, p.ZZHM);
            int32_t c = 4;
            for (rtl::Currency v : {w.SRE, w.MSSD, w.JBYLAOBXF, w.JBYLBXF, w.SYBXF, w.ZNJYZC,
                                    w.SYLRZC, w.JXJYZC, w.YKJSE})
                sheet->WriteNumber(c++, r, v.ToDouble());
            sheet->WriteText(13, r, i % 10 == 0 ? "三月工资" : "");
        }
        Check(excel->SaveToFile(book.File), excel->GetLastError());
        excel->Close();
    }

    TBenchEnv FEnv;
    winapi::TRemoveGuard FFolder{winapi::NewTempFolder("excelbench")};
};

std::unique_ptr<TImportBenchEnv> TheEnv;

TImportBenchEnv& Env() {
    if (!TheEnv) TheEnv = std::make_unique<TImportBenchEnv>();
    return *TheEnv;
}

// The seconds of every run of each benchmark, for the ratios of the medians main prints.
benchenv::TRunTimes Times;

// Every workbook imported in turn; each one's rows are let go before the next.
void BM_ImportWageRows(benchmark::State& state) {
    auto& env = Env();
    for (auto _ : state) {
        double seconds = 0;
        for (const auto& book : env.Books) {
            TStopwatch watch;
            auto items = env.Import(book);
            seconds += watch.Seconds();
            state.PauseTiming();
            items = nullptr;
            state.ResumeTiming();
        }
        Times.Add("import", seconds);
    }
    state.counters["rows"] = Rows;
}

// The import and the saving of its rows into a month without wage rows, workbook by workbook
// into the same month.
void BM_ImportAndSave(benchmark::State& state) {
    auto& env = Env();
    for (auto _ : state) {
        state.PauseTiming();
        env.Client().ClearRows();
        state.ResumeTiming();
        double seconds = 0;
        int32_t saved = 0;
        for (const auto& book : env.Books) {
            TStopwatch watch;
            auto items = env.Import(book);
            const int32_t result = env.Wage().SaveObjects(items.Get(), "SAVETYPE=INSERT;", nullptr);
            seconds += watch.Seconds();
            state.PauseTiming();
            Check(result == 0, env.Wage().GetLastError()->GetErrorMsg());
            saved += book.Count;
            Check(env.Client().StoredRows() == saved, "saved rows");
            items = nullptr;
            state.ResumeTiming();
        }
        Times.Add("import and save", seconds);
        state.PauseTiming();
        // ULV_BENCH_FAULT: one stored income a cent off, as a faulty save would leave it.
        if (benchenv::PlantFault()) env.Client().Exec("UPDATE Ulv_YKYJ_GZXJB SET SRE = SRE + 0.01 "
                                                      "WHERE rowid = (SELECT min(rowid) FROM "
                                                      "Ulv_YKYJ_GZXJB)");
        const std::string stored = env.Client().StoredSums(), fixture = TBenchEnv::FixtureSums(Rows);
        Check(stored == fixture, "stored SUM(SRE) SUM(YKJSE) " + stored + ", the workbook's " +
                                     fixture);
        state.ResumeTiming();
    }
    state.counters["rows"] = Rows;
}

// The imported rows' insert statements, made before the clock runs, written raw: each
// workbook's rows in a transaction of their own, as the saves write them. One workbook's
// statements are made once; of several, each one's are made again in every run, so that only
// one workbook's statements are held at a time.
void BM_RawInsert(benchmark::State& state) {
    auto& env = Env();
    sqlite3* db = benchenv::OpenRawWriter(env.Client().DBFile());
    const bool kept = env.Books.size() == 1;
    std::vector<TYKYJSQL> statements;
    if (kept) statements = env.InsertStatements(env.Books.front());
    for (auto _ : state) {
        state.PauseTiming();
        env.Client().ClearRows();
        state.ResumeTiming();
        double seconds = 0;
        for (const auto& book : env.Books) {
            if (!kept) {
                state.PauseTiming();
                statements = {};
                statements = env.InsertStatements(book);
                state.ResumeTiming();
            }
            TStopwatch watch;
            benchenv::RawInsert(db, statements);
            seconds += watch.Seconds();
        }
        Times.Add("raw insert", seconds);
        state.PauseTiming();
        Check(env.Client().StoredRows() == Rows, "inserted rows");
        state.ResumeTiming();
    }
    sqlite3_close(db);
    state.counters["rows"] = Rows;
}

// The reader alone: each workbook opened through the same service and every cell the import
// reads turned into its text.
void BM_ReadWorkbookAlone(benchmark::State& state) {
    auto& env = Env();
    const int32_t columns = static_cast<int32_t>(Header.size());
    for (auto _ : state) {
        TStopwatch watch;
        size_t bytes = 0;
        for (const auto& book : env.Books) {
            auto excel = GlobalVarsExcelService();
            excel->Close();
            Check(excel->Open(book.File), excel->GetLastError());
            auto sheet = excel->GetWorkbook()->GetFirstSheet();
            for (int32_t r = 0; r < sheet->GetRowCount(); ++r) {
                if (sheet->IsRowEmpty(r)) continue;
                for (int32_t c = 0; c < columns; ++c) bytes += sheet->GetCellText(c, r).size();
            }
            excel->Close();
        }
        Times.Add("reader", watch.Seconds());
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["rows"] = Rows;
}

}  // namespace

BENCHMARK(BM_ImportWageRows)->Apply(WholeRuns);
BENCHMARK(BM_ImportAndSave)->Apply(WholeRuns);
BENCHMARK(BM_RawInsert)->Apply(WholeRuns);
BENCHMARK(BM_ReadWorkbookAlone)->Apply(WholeRuns);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchenv::RunRounds({"BM_ImportWageRows", "BM_ReadWorkbookAlone", "BM_ImportAndSave", "BM_RawInsert"});
    benchmark::Shutdown();
    Times.Print("import", "reader", 0, 0, Rows);
    Times.Print("import and save", "raw insert", 8, 2.0, Rows);
    TheEnv.reset();
    return benchenv::GoalsExitCode();
}
