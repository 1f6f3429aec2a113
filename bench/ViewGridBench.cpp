// A grid over 100000 persons: opening it (columns, rows, footer sums and the first paint), the
// footer sums alone, a sort by name, and one scroll step, which counts the cells it repaints
// (only the visible rows should be). Offscreen Qt platform; the persons are built in memory.
// Each is checked untimed: the rows and the footer's sum, the order turned by every click, and
// every scroll step showing another first row.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTreeView>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchCodeDicts.h"
#include "RunTimes.h"
#include "ScrollCheck.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "svclib/ServiceHost.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"
#include "winapi/TempDir.h"

namespace {

using benchenv::Check;

// 100000, or ULV_BENCH_ROWS (small data for the tests).
const int Persons = [] {
    const char* text = std::getenv("ULV_BENCH_ROWS");
    const long value = text ? std::strtol(text, nullptr, 10) : 0;
    return value > 0 && value <= 5000000 ? static_cast<int>(value) : 100000;
}();

// The footer's sum of GRGBZE as the grid writes it ("49,975,000.00"), worked out apart.
QString ExpectedSum() {
    int64_t cents = 0;
    for (int i = 0; i < Persons; ++i) cents += int64_t{i % 1000} * 100 + 25;
    std::string whole = std::to_string(cents / 100);
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(at, ",");
    const int64_t rest = cents % 100;
    return QString::fromStdString(whole + (rest < 10 ? ".0" : ".") + std::to_string(rest));
}

// The footer's sum against the persons' own; ULV_BENCH_FAULT: a cent off.
void CheckSum(QString shown) {
    if (benchenv::PlantFault()) shown += "1";
    Check(shown == ExpectedSum(), "the footer's sum " + shown.toStdString() + ", the persons' " +
                                      ExpectedSum().toStdString());
}

struct TPersons {
    winapi::TRemoveGuard Folder{winapi::NewTempFolder("viewgridbench")};
    viewlib::TGridDataList Rows;

    TPersons() {
        std::string error;
        Check(svclib::TServiceHost::Instance().Start("UlvKHD", Folder.Path(), error), error);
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
        Check(grid.Model().rowCount() == Persons,
              "the grid shows " + std::to_string(grid.Model().rowCount()) + " rows");
        CheckSum(grid.SummaryValues().at(3));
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
    CheckSum(cells.at(3));
}
BENCHMARK(BM_FooterSums)->Unit(benchmark::kMillisecond);

void BM_SortByName(benchmark::State& state) {
    QWidget host;
    host.resize(1200, 800);
    viewlib::TVSTGridViewer grid(&host);
    Columns(grid);
    Open(grid, host);
    auto firstName = [&] { return grid.Model().index(0, 1).data().toString(); };
    grid.HeaderClicked(1);  // sorted once, untimed: the rows may start in the order it gives
    for (auto _ : state) {
        const QString before = firstName();
        grid.HeaderClicked(1);  // ascending, descending, ...
        state.PauseTiming();
        // Each click turns the order round, so the first row changes. ULV_BENCH_FAULT: a click
        // without effect.
        const QString now = benchenv::PlantFault() ? before : firstName();
        Check(now != before && grid.Model().rowCount() == Persons,
              "a sort by name left " + before.toStdString() + " first");
        state.ResumeTiming();
    }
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
    QTreeView* tree = grid.Frame().Main();
    Check(bar->maximum() > 1, "the grid does not scroll");
    for (auto _ : state) {
        const int top = benchenv::TopRow(*tree);
        const long before = cells;
        bar->setValue((bar->value() + 1) % bar->maximum());
        tree->viewport()->repaint();
        ++steps;
        state.PauseTiming();
        benchenv::CheckScrollStep(*tree, top, before, cells);
        state.ResumeTiming();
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
    benchenv::RunAll();
    benchmark::Shutdown();
    benchenv::Reported().PrintMs("BM_GridOpen", 300);
    Data().Rows.clear();
    svclib::TServiceHost::Instance().Stop();
    return benchenv::GoalsExitCode();
}
