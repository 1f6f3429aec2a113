// The wage report fill view (real widgets, offscreen Qt) over a month of 100000 wage rows for
// 100000 persons of the company fixture: opening it to the first painted page (the manager's
// Init, the load with the person check, the declared flag, the column set and the footer) at
// page sizes 1000 and 10000, one scroll step of a 10000-row page (counting the cells painted),
// one cell edited through the grid's editor (check, save, footer and totals line), and the
// footer sums of a 10000-row page, beside a plain SQLite read of the same rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <cstdio>
#include <memory>
#include <string>

#include "ScrollCheck.h"
#include "WageBenchEnv.h"
#include "host/window/HostWindows.h"
#include "svclib/ScriptedUIService.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/forms/ViewEmbedding.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/grid/Summary.h"
#include "withholdview/f_YKYJViewCenter.h"
#include "withholdview/f_YKYJViewCodes.h"
#include "withholdview/reportfill/f_FrmYKYJReportFill.h"
#include "withholdview/reportfill/f_YKYJPropertyEditLink.h"

namespace {

using benchenv::Check;
using benchenv::TStopwatch;
using withholdview::TFrm_YKYJView_ReportFill;
namespace wagebench = withholdcore::wagebench;

benchenv::TRunTimes Times;

// The wage client with the month's rows stored, a UI service that answers every question, and
// the host's window registry with a main view for the report fill to report to.
class TFillEnv {
public:
    TFillEnv() {
        Env.Client().Factory().RegisterNamedService(svclib::IUIService::IID,
                                                    framework::DefaultServiceName,
                                                    rtl::Query<rtl::IInterface>(UI));
        benchfixture::StoreWageRows(Env.Client().DB(), wagebench::Rows, false);
        viewlib::SetHostWindows(&Windows);
        Main.resize(10, 10);
        MainHandle = Windows.RegisterWindow(&Main);
    }
    ~TFillEnv() { viewlib::SetHostWindows(nullptr); }

    // Opens the wage view at `pageSize` and shows its first page painted.
    std::unique_ptr<TFrm_YKYJView_ReportFill> Open(int pageSize) {
        framework::GetGlobalVars()->GetDUDIAppInfo()->WriteUserConfig("SysConfig", "PageSize",
                                                                      std::to_string(pageSize));
        std::string params;
        withholdview::SetParamValue(params, withholdview::PARAM_SDXM, "0101");
        withholdview::SetParamValue(params, withholdview::PARAM_FYKYJMainForm,
                                    std::to_string(MainHandle));
        const int32_t handle = withholdview::InternalViewCenter(0, "06-02-01-00", params);
        std::unique_ptr<TFrm_YKYJView_ReportFill> view(
            dynamic_cast<TFrm_YKYJView_ReportFill*>(Windows.FindWindow(handle)));
        Check(view != nullptr, "the report fill view did not open");
        view->resize(1400, 800);
        view->show();
        // What the start-up timer runs, without waiting for it.
        view->tmrInitSystemTimer();
        QApplication::processEvents();
        view->Grid()->Frame().Main()->viewport()->repaint();
        Check(
            static_cast<int>(view->Grid()->DataList.size()) == std::min(pageSize, wagebench::Rows),
            "rows shown: " + std::to_string(view->Grid()->DataList.size()) + "; " +
                (UI->Records().empty() ? std::string() : UI->Records().back().Text));
        return view;
    }

    wagebench::TBenchEnv Env;
    rtl::Ref<svclib::TScriptedUIService> UI = rtl::MakeRef<svclib::TScriptedUIService>();
    host::THostWindows Windows;
    QWidget Main;
    host::THandle MainHandle = 0;
};

std::unique_ptr<TFillEnv> TheEnv;
TFillEnv& Env() {
    if (!TheEnv) TheEnv = std::make_unique<TFillEnv>();
    return *TheEnv;
}

int ColumnOf(const TFrm_YKYJView_ReportFill& view, const char* prop) {
    return view.Grid()->Columns.IndexOfFieldName(QString::fromUtf8(prop));
}

void BM_OpenFirstPage(benchmark::State& state) {
    auto& env = Env();
    const int pageSize = static_cast<int>(state.range(0));
    const std::string name = "open/" + std::to_string(pageSize);
    for (auto _ : state) {
        TStopwatch watch;
        auto view = env.Open(pageSize);
        Times.Add(name, watch.Seconds());
        state.PauseTiming();
        view.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = wagebench::Rows;
}

// The manager's load select (every column of the month's wage rows) on a connection of its
// own, every column of every row read as text.
void BM_RawSQLiteRead(benchmark::State& state) {
    auto& env = Env();
    sqlite3* db = nullptr;
    Check(
        sqlite3_open_v2(env.Env.DBFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK,
        "open");
    for (auto _ : state) {
        TStopwatch watch;
        const int64_t rows = wagebench::RawReadWageRows(db);
        Times.Add("raw", watch.Seconds());
        Check(rows == wagebench::Rows, "read rows");
    }
    sqlite3_close(db);
    state.counters["rows"] = wagebench::Rows;
}

// One row of vertical scrolling of a 10000-row page with its repaint.
void BM_ScrollStep(benchmark::State& state) {
    auto view = Env().Open(10000);
    long cells = 0;
    view->Grid()->Events.OnPaintText = [&](int, int, bool footer, bool, QFont&, QColor&) {
        cells += !footer;
    };
    QTreeView* tree = view->Grid()->Frame().Main();
    QScrollBar* bar = tree->verticalScrollBar();
    long steps = 0;
    cells = 0;
    Check(bar->maximum() > 1, "the page does not scroll");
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
    state.counters["columns"] = view->Grid()->Columns.Count();
}

// A cell of the wage column typed through the grid's editor and taken with Enter: the row's
// check, its save, the footer and the totals line.
void BM_CellEdit(benchmark::State& state) {
    auto view = Env().Open(1000);
    const int sre = ColumnOf(*view, "SRE");
    QTreeView* tree = view->Grid()->Frame().Main();
    // Every edit types another amount (an unchanged text is not saved), across repetitions too.
    static int edits = 0;
    int row = 0, done = 0, footerChanged = 0, totalChanged = 0;
    double refreshSeconds = 0, totalsSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++edits;
        ++done;
        row = (row + 1) % 20;
        const QModelIndex index = view->Grid()->Model().index(row, sre);
        tree->setCurrentIndex(index);
        tree->edit(index);
        QApplication::processEvents();
        auto* link =
            dynamic_cast<withholdview::TPropertyEditLink_TaxBase*>(tree->indexWidget(index));
        Check(link != nullptr, "no cell editor");
        const QString typed = QString::number(30000 + edits) + QStringLiteral(".25");
        link->Edit()->selectAll();
        QTest::keyClicks(link->Edit(), typed);
        const std::vector<QString> footer = view->Grid()->SummaryValues();
        const QString total = view->lblSRZE->text();
        state.ResumeTiming();
        QTest::keyClick(link->Edit(), Qt::Key_Return);
        QApplication::processEvents();
        state.PauseTiming();
        Check(view->Grid()->Model().CellText(row, sre).remove(u',') == typed,
              "the cell does not show the typed amount");
        footerChanged += view->Grid()->SummaryValues() != footer;
        totalChanged += view->lblSRZE->text() != total;
        // The two steps after the save on their own: the grid's refresh with its footer, and
        // the totals line.
        TStopwatch refresh;
        view->Grid()->Refresh();
        refreshSeconds += refresh.Seconds();
        TStopwatch totals;
        view->ShowTSLHZInfo();
        totalsSeconds += totals.Seconds();
        state.ResumeTiming();
    }
    // ULV_BENCH_FAULT: an edit after which the footer stayed as it was.
    if (benchenv::PlantFault()) --footerChanged;
    Check(footerChanged == done && totalChanged == done,
          "of " + std::to_string(done) + " edits, " + std::to_string(footerChanged) +
              " changed the footer and " + std::to_string(totalChanged) + " the totals line");
    // Shares of the edits after which the footer and the totals line showed other figures.
    state.counters["footer_changed"] = double(footerChanged) / double(std::max(done, 1));
    state.counters["totals_changed"] = double(totalChanged) / double(std::max(done, 1));
    state.counters["refresh_ms"] = refreshSeconds * 1000 / std::max(done, 1);
    state.counters["totals_ms"] = totalsSeconds * 1000 / std::max(done, 1);
}

// Reads every value by its name, as the footer did before its column readers.
class TByNameValues : public viewlib::IPropValueObject {
public:
    explicit TByNameValues(viewlib::IPropValueObject& values) : FValues(values) {}
    QVariant GetValue(framework::IBusinessObject* row, std::string_view prop) override {
        return FValues.GetValue(row, prop);
    }
    void SetValue(framework::IBusinessObject*, std::string_view, const QVariant&) override {}

private:
    viewlib::IPropValueObject& FValues;
};

// The footer sums of a 10000-row page.
void BM_FooterSums(benchmark::State& state) {
    auto view = Env().Open(10000);
    auto* grid = view->Grid();
    TByNameValues byName(grid->ValueObject());
    Check(
        viewlib::TVSTDataSummary(grid->DataList, grid->Columns, grid->ValueObject()).Calculate() ==
            viewlib::TVSTDataSummary(grid->DataList, grid->Columns, byName).Calculate(),
        "the footer's sums differ from the sums of the values read by name");
    // The page's income worked out from the fixture: the first rows stored.
    rtl::Currency income;
    const int32_t shown = static_cast<int32_t>(grid->DataList.size());
    for (int32_t i = 0; i < shown; ++i) income += benchfixture::WageAt(i).SRE;
    const int sre = ColumnOf(*view, "SRE");
    Check(sre >= 0, "no income column");
    for (auto _ : state) {
        viewlib::TVSTDataSummary summary(grid->DataList, grid->Columns, grid->ValueObject());
        auto cells = summary.Calculate();
        benchmark::DoNotOptimize(cells.data());
        state.PauseTiming();
        // ULV_BENCH_FAULT: a footer a cent off.
        if (benchenv::PlantFault()) cells[size_t(sre)] += u'1';
        const std::string footer = cells[size_t(sre)].remove(u',').toStdString();
        Check(footer == income.ToString(2),
              "the footer's income " + footer + ", the page's rows " + income.ToString(2));
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(grid->DataList.size());
}

BENCHMARK(BM_OpenFirstPage)->Arg(1000)->Arg(10000)->Apply(benchenv::WholeRuns);
BENCHMARK(BM_RawSQLiteRead)->Apply(benchenv::WholeRuns);
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond)->Repetitions(benchenv::Repetitions());
BENCHMARK(BM_CellEdit)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(benchenv::Repetitions());
BENCHMARK(BM_FooterSums)->Unit(benchmark::kMillisecond)->Repetitions(benchenv::Repetitions());

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchenv::RunRounds({"BM_OpenFirstPage/1000", "BM_RawSQLiteRead", "BM_OpenFirstPage/10000"});
    // The edits last: they change the stored amounts the footer's check works out.
    benchenv::RunEachOnce({"BM_ScrollStep", "BM_FooterSums", "BM_CellEdit"});
    benchmark::Shutdown();
    Times.Print("open/1000", "raw", 4, 2, wagebench::Rows);
    Times.Print("open/10000", "raw", 4, 2, wagebench::Rows);
    benchenv::Reported().PrintMs("BM_ScrollStep", 16);
    benchenv::Reported().PrintMs("BM_CellEdit", 50);
    benchenv::Reported().PrintMs("BM_FooterSums", 15);
    TheEnv.reset();
    return benchenv::GoalsExitCode();
}
