// A grid over 100000 persons: opening it (columns, rows, footer sums and the first paint), the
// footer sums alone, a sort by name, and one scroll step, which counts the cells it repaints
// (only the visible rows should be). Offscreen Qt platform; the persons are built in memory.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchCodeDicts.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "svclib/ServiceHost.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"
#include "winapi/TempDir.h"

namespace {

constexpr int Persons = 100000;

struct TPersons {
    winapi::TRemoveGuard Folder{winapi::NewTempFolder("viewgridbench")};
    viewlib::TGridDataList Rows;

    TPersons() {
        std::string error;
        if (!svclib::TServiceHost::Instance().Start("UlvKHD", Folder.Path(), error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        svclib::TServiceHost::Instance().Factory()->RegisterService(
            codedict::ICodeDictService::IID,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<TBenchCodeDictService>()));
        Rows.reserve(Persons);
        for (int i = 0; i < Persons; ++i) {
            auto* p = new payeecore::TNsrItem(payeecore::TNsrItem::TStoredRow{});
            rtl::Ref<framework::IBusinessObject> row(static_cast<framework::TBusinessObject*>(p));
            row->SetPropTextByName("GH", std::to_string(100000 + i));
            row->SetPropTextByName("XM", "职工" + std::to_string((i * 7919) % Persons));
            row->SetPropTextByName("ZZHM", "1101011990" + std::to_string(10000000 + i));
            row->SetPropTextByName("GRGBZE", std::to_string(i % 1000) + ".25");
            Rows.push_back(std::move(row));
        }
    }
};

TPersons& Data() {
    static TPersons data;
    return data;
}

void Columns(viewlib::TVSTGridViewer& grid) {
    grid.SetStyle(4);
    grid.SetCheckBoxes(true);
    grid.SetShowSelectAll(true);
    const char* cols[][2] = {
        {"GH", "工号"}, {"XM", "姓名"}, {"ZZHM", "证件号码"}, {"GRGBZE", "个人股本总额"}};
    for (auto& c : cols) {
        viewlib::TVSTColumn* col = grid.Columns.Add();
        col->SetPropName(c[0]);
        col->SetCaption(QString::fromUtf8(c[1]));
    }
    grid.Columns.GetColumn(0)->GetFooterColumn()->SetSummaryType(viewlib::stCount);
    grid.Columns.GetColumn(0)->GetFooterColumn()->SetDisplayFormat("记录数：0");
    grid.Columns.GetColumn(1)->SetCompareType(1);
    grid.Columns.GetColumn(3)->GetFooterColumn()->SetSummaryType(viewlib::stSum);
    grid.Columns.GetColumn(3)->GetFooterColumn()->SetDisplayFormat("#,##0.00;-#,##0.00");
    grid.BuildColumns();
}

void Open(viewlib::TVSTGridViewer& grid, QWidget& host) {
    grid.BeginUpdate();
    grid.DataList = Data().Rows;
    grid.RefreshData();
    grid.EndUpdate();
    host.show();
    QCoreApplication::processEvents();  // exposed, so that the first paint really paints
    grid.Frame().Main()->viewport()->repaint();
}

void BM_GridOpen(benchmark::State& state) {
    Data();
    for (auto _ : state) {
        QWidget host;
        host.resize(1200, 800);
        viewlib::TVSTGridViewer grid(&host);
        Columns(grid);
        Open(grid, host);
        benchmark::DoNotOptimize(grid.SummaryValues().data());
        state.PauseTiming();
        if (grid.SummaryValues().at(3) != QString("49,975,000.00")) std::abort();
        state.ResumeTiming();
    }
    state.counters["rows"] = Persons;
}
BENCHMARK(BM_GridOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FooterSums(benchmark::State& state) {
    QWidget host;
    viewlib::TVSTGridViewer grid(&host);
    Columns(grid);
    // The persons are built before the clock, also when this benchmark runs alone.
    const auto& rows = Data().Rows;
    std::vector<QString> cells;
    for (auto _ : state) {
        viewlib::TVSTDataSummary summary(rows, grid.Columns, grid.ValueObject());
        cells = summary.Calculate();
        benchmark::DoNotOptimize(cells.data());
    }
    // The same sum the opened grid shows.
    if (cells.at(3) != QString("49,975,000.00")) std::abort();
}
BENCHMARK(BM_FooterSums)->Unit(benchmark::kMillisecond);

void BM_SortByName(benchmark::State& state) {
    QWidget host;
    host.resize(1200, 800);
    viewlib::TVSTGridViewer grid(&host);
    Columns(grid);
    Open(grid, host);
    for (auto _ : state) grid.HeaderClicked(1);  // ascending, descending, ...
}
BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_ScrollStep(benchmark::State& state) {
    QWidget host;
    host.resize(1200, 800);
    viewlib::TVSTGridViewer grid(&host);
    Columns(grid);
    long cells = 0;
    grid.Events.OnPaintText = [&](int, int, bool footer, bool, QFont&, QColor&) {
        cells += !footer;
    };
    Open(grid, host);
    QScrollBar* bar = grid.Frame().Main()->verticalScrollBar();
    long steps = 0;
    cells = 0;
    for (auto _ : state) {
        bar->setValue((bar->value() + 1) % bar->maximum());
        grid.Frame().Main()->viewport()->repaint();
        ++steps;
    }
    state.counters["cells_per_step"] = double(cells) / double(std::max(steps, 1L));
    state.counters["visible_rows"] =
        grid.Frame().Main()->viewport()->height() / grid.GetRowHeight();
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Data().Rows.clear();
    svclib::TServiceHost::Instance().Stop();
    return 0;
}
