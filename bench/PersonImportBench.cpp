// Importing 10000 persons from a workbook through the person manager, by import rule
// (ImportObjects) and by column mapping (ImportExcelObjects): every row read through the Excel
// service, made into a person, completed, checked and listed, beside the Excel service reading
// the same workbook alone (open, and the text of every cell). The workbook is written once before
// the runs; the company has no persons yet, so every row is a new person. main prints the ratios
// of the best runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>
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
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace {

using benchenv::Check;
using benchenv::TStopwatch;
using benchenv::WholeRuns;

constexpr int32_t Rows = 10000;
const std::vector<std::string> Header = {"工号",       "姓名",     "证照类型",        "证照号码",
                                         "国籍(地区)", "手机号码", "任职受雇从业日期"};

// A resident identity number with its check character.
std::string IdNumber(int32_t i) {
    std::string n = rtl::Format("1101011%03d0101%03d", {970 + i / 1000, i % 1000});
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
        auto excel = framework::GetExcelService();
        excel->Close();
        auto sheet = excel->GetCells();
        for (size_t c = 0; c < Header.size(); ++c) sheet->WriteText(int32_t(c), 0, Header[c]);
        for (int32_t i = 0; i < Rows; ++i) {
            const int32_t r = i + 1;
            sheet->WriteText(0, r, rtl::Format("G%05d", {i}));
            sheet->WriteText(1, r, ChineseName(i));
            sheet->WriteText(2, r, "居民身份证");
            sheet->WriteText(3, r, IdNumber(i));
            sheet->WriteText(4, r, "中国");
            sheet->WriteText(5, r, rtl::Format("139%08d", {i}));
            sheet->WriteText(6, r, "2019-01-01");
        }
        Check(excel->SaveToFile(File), excel->GetLastError());
        excel->Close();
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

    std::string File;
    std::string Rule;
    std::vector<payeecore::TExcelColumnInfoRec> Mapping;

private:
    benchenv::TClientBenchEnv FClient{"nsrimportbench", [](dbgate::IDBMechanism&) {}};
    winapi::TRemoveGuard FFolder{winapi::NewTempFolder("nsrimportfiles")};
};

std::unique_ptr<TImportBenchEnv> TheEnv;

TImportBenchEnv& Env() {
    if (!TheEnv) TheEnv = std::make_unique<TImportBenchEnv>();
    return *TheEnv;
}

struct TBest {
    double Rule = std::numeric_limits<double>::max();
    double Mapped = std::numeric_limits<double>::max();
    double Read = std::numeric_limits<double>::max();
} Best;

void BM_ImportByRule(benchmark::State& state) {
    auto& env = Env();
    auto manager = TImportBenchEnv::Manager();
    for (auto _ : state) {
        auto items = manager->NewNsrItems();
        auto info = manager->NewImportInfo();
        info->SetFileName(env.File);
        info->SetFileType(1);
        info->SetImportRule(env.Rule);
        TStopwatch watch;
        const int32_t result = manager->ImportObjects(items.Get(), info.Get(), nullptr, true);
        Best.Rule = std::min(Best.Rule, watch.Seconds());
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
        auto items = manager->NewNsrItems();
        auto failed = manager->NewNsrItems();
        TStopwatch watch;
        const int32_t result = manager->ImportExcelObjects(env.File, items.Get(), nullptr,
                                                           env.Mapping, false, failed.Get());
        Best.Mapped = std::min(Best.Mapped, watch.Seconds());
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
        Best.Read = std::min(Best.Read, watch.Seconds());
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["rows"] = Rows;
}

}  // namespace

BENCHMARK(BM_ImportByRule)->Apply(WholeRuns);
BENCHMARK(BM_ImportByMapping)->Apply(WholeRuns);
BENCHMARK(BM_ReadWorkbookAlone)->Apply(WholeRuns);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double max = std::numeric_limits<double>::max();
    if (Best.Rule < max && Best.Mapped < max && Best.Read < max) {
        std::printf(
            "by rule: %.3f s, by mapping: %.3f s, reader alone: %.3f s, ratios %.1f, %.1f\n",
            Best.Rule, Best.Mapped, Best.Read, Best.Rule / Best.Read, Best.Mapped / Best.Read);
    }
    TheEnv.reset();
    return 0;
}
