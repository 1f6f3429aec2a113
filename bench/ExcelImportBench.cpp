// Importing 100000 wage rows from a workbook through the wage manager (ImportExcelObjects: the
// workbook read through the Excel service, the header found, every row made, matched to its
// person, filled from its mapped cells and checked) beside the Excel service reading the same
// workbook alone (open, and the text of every cell the import reads), in the same process. The
// workbook is written once before the runs. main prints the ratio of the best runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ClientBenchEnv.h"
#include "WageBenchEnv.h"
#include "excel/ExcelService.h"
#include "rtl/Format.h"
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
    "本期免税收入", "基本养老保险费", "基本医疗保险费", "失业保险费", "子女教育",
    "赡养老人",     "继续教育",       "已扣缴税额",     "备注"};

// The client of the wage benchmarks with the service library's workbook service, and the
// workbook of one wage row per stored person.
class TImportBenchEnv {
public:
    TImportBenchEnv() {
        FEnv.Client().Factory().ClassList()->AddClass(svclib::IExcelService::IID.ToString(),
                                                      &svclib::ExcelServiceClass);
        Check(FEnv.Wage->Init() == 0, FEnv.Wage->GetLastError()->GetErrorMsg());
        File = (winapi::NewTempFolder("excelbench") / "wages.xlsx").string();
        auto excel = GlobalVarsExcelService();
        excel->Close();
        auto sheet = excel->GetCells();
        for (size_t c = 0; c < Header.size(); ++c) sheet->WriteText(int32_t(c), 0, Header[c]);
        for (int32_t i = 0; i < Rows; ++i) {
            const int32_t r = i + 1;
            // The person's identity as FillPersons stored it.
            sheet->WriteText(0, r, rtl::Format("G%06d", {i}));
            sheet->WriteText(1, r, rtl::Format("员工%d", {i}));
            sheet->WriteText(2, r, "居民身份证");
            sheet->WriteText(
                3, r,
                rtl::Format("11010519850105%04d", {i % 10000}) + rtl::Format("%d", {i / 10000}));
            sheet->WriteNumber(4, r, 8000 + i % 5000);
            sheet->WriteNumber(5, r, i % 3 == 0 ? 100 : 0);
            sheet->WriteNumber(6, r, 640);
            sheet->WriteNumber(7, r, 160);
            sheet->WriteNumber(8, r, 40);
            sheet->WriteNumber(9, r, 1000);
            sheet->WriteNumber(10, r, 2000);
            sheet->WriteNumber(11, r, 400);
            sheet->WriteNumber(12, r, 45.67);
            sheet->WriteText(13, r, "导入");
        }
        Check(excel->SaveToFile(File), excel->GetLastError());
        excel->Close();
        Mapping = BuildMapping();
    }

    TUlv_YKYJ_TaxItemManagerGZXJ& Wage() { return *FEnv.Wage; }

    std::string File;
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

    TBenchEnv FEnv;
};

std::unique_ptr<TImportBenchEnv> TheEnv;

TImportBenchEnv& Env() {
    if (!TheEnv) TheEnv = std::make_unique<TImportBenchEnv>();
    return *TheEnv;
}

struct TBest {
    double Import = std::numeric_limits<double>::max();
    double Read = std::numeric_limits<double>::max();
} Best;

void BM_ImportWageRows(benchmark::State& state) {
    auto& env = Env();
    for (auto _ : state) {
        auto items = env.Wage().NewTaxItems();
        auto failed = env.Wage().NewTaxItems();
        TStopwatch watch;
        const int32_t result = env.Wage().ImportExcelObjects(env.File, items.Get(), nullptr,
                                                             env.Mapping, false, failed.Get());
        Best.Import = std::min(Best.Import, watch.Seconds());
        state.PauseTiming();
        Check(result == 0, env.Wage().GetLastError()->GetErrorMsg());
        Check(items->GetCount() == Rows && failed->GetCount() == 0,
              rtl::Format("imported %d, failed %d", {items->GetCount(), failed->GetCount()}) +
                  (failed->GetCount() > 0 ? " " + failed->GetTaxItem(0)->GetErrorMsg() : ""));
        items = nullptr;
        failed = nullptr;
        state.ResumeTiming();
    }
    state.counters["rows"] = Rows;
}

// The reader alone: the workbook opened through the same service and every cell the import
// reads turned into its text.
void BM_ReadWorkbookAlone(benchmark::State& state) {
    auto& env = Env();
    const int32_t columns = static_cast<int32_t>(Header.size());
    for (auto _ : state) {
        TStopwatch watch;
        auto excel = GlobalVarsExcelService();
        excel->Close();
        Check(excel->Open(env.File), excel->GetLastError());
        auto sheet = excel->GetWorkbook()->GetFirstSheet();
        size_t bytes = 0;
        for (int32_t r = 0; r < sheet->GetRowCount(); ++r) {
            if (sheet->IsRowEmpty(r)) continue;
            for (int32_t c = 0; c < columns; ++c) bytes += sheet->GetCellText(c, r).size();
        }
        excel->Close();
        Best.Read = std::min(Best.Read, watch.Seconds());
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["rows"] = Rows;
}

}  // namespace

BENCHMARK(BM_ImportWageRows)->Apply(WholeRuns);
BENCHMARK(BM_ReadWorkbookAlone)->Apply(WholeRuns);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double max = std::numeric_limits<double>::max();
    if (Best.Import < max && Best.Read < max) {
        std::printf("import: %.3f s, reader alone: %.3f s, ratio %.2f\n", Best.Import, Best.Read,
                    Best.Import / Best.Read);
    }
    TheEnv.reset();
    return 0;
}
