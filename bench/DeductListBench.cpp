// A deduction list view showing 10000 records of one kind, built as the host builds it: the view
// made and shown, its own start (the income year from the global variables, its kind's manager
// from the factory, the visible columns) and its reload timer (the manager's query of the year,
// the grid's columns, rows, footer), then the first paint (target under 0.5 s). Offscreen Qt
// platform; the records and their persons are built in memory and handed out by the bench's
// kind manager for the year asked. Each show is checked: the year, the columns, every record in
// the grid once.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "BenchCodeDicts.h"
#include "ClientBenchEnv.h"
#include "RunTimes.h"
#include "deductcore/core/f_ZXFJKCRecords.h"
#include "deductcore/core/f_ZXFJKCStore.h"
#include "deductview/listviews/f_FrmZXFJKCList.h"
#include "framework/f_ColumnInfoImpl.h"
#include "framework/f_Accessors.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "svclib/ScriptedUIService.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"

namespace {

using namespace deductcore;

// 10000, or ULV_BENCH_ROWS (small data for the tests).
const int Records = [] {
    const char* text = std::getenv("ULV_BENCH_ROWS");
    const long value = text ? std::strtol(text, nullptr, 10) : 0;
    return value > 0 && value <= 1000000 ? static_cast<int>(value) : 10000;
}();

// Hands out the bench's columns and records; everything else fails.
class TBenchManager : public rtl::TInterfacedObject<IUlv_ZXFJKC_JXJYManager> {
public:
    rtl::Ref<framework::IColumnInfos> GetColumnInfos() override { return Columns; }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return framework::CreateErrorInfo(); }
    rtl::Ref<IUlv_ZXFJKC_SBZB> NewSBZB() override { return {}; }
    rtl::Ref<IUlv_ZXFJKC_SBMXB> NewSBMXB() override { return {}; }
    rtl::Ref<IUlv_ZXFJKC_SBZBs> NewSBZBItems() override { return rtl::MakeRef<TSBZBs>(); }
    rtl::Ref<IUlv_ZXFJKC_Query> NewQueryCondition() override { return rtl::MakeRef<TQuery>(); }
    // The year's records, as the kind's manager reads them from the store.
    bool QueryObjects(std::string_view year, IUlv_ZXFJKC_SBZBs* records,
                      rtl::Ref<IUlv_ZXFJKC_SBZBs>& unusable, svclib::IProgressView*) override {
        unusable = nullptr;
        if (!records) return false;
        records->Clear();
        if (year != Year) return true;
        for (int32_t i = 0; i < Held->GetCount(); ++i) records->AddSBZB(Held->GetSBZB(i));
        return true;
    }
    int32_t LoadObject(std::string_view, payeecore::INsrItem*, rtl::Ref<IUlv_ZXFJKC_SBZB>&,
                       svclib::IProgressView*) override {
        return -1;
    }
    bool ReportObjects(IUlv_ZXFJKC_SBZBs*, svclib::IProgressView*) override { return false; }
    int32_t CheckSpouse(std::string_view, std::string_view) override { return -1; }
    int32_t CheckReportObjects(IUlv_ZXFJKC_SBZBs*, rtl::Ref<IUlv_ZXFJKC_SBZBs>&,
                               svclib::IProgressView*) override {
        return -1;
    }
    bool FeedBackObjects(IUlv_ZXFJKC_SBZBs*, svclib::IProgressView*) override { return false; }
    bool SaveObject(IUlv_ZXFJKC_SBZB*, std::string&, int32_t, int32_t) override { return false; }
    bool DeleteObjects(IUlv_ZXFJKC_SBZBs*, svclib::IProgressView*) override { return false; }
    bool ExportNsrObjects(payeecore::INsrItems*, std::string_view,
                          svclib::IProgressView*) override {
        return false;
    }
    rtl::Ref<IUlv_ZXFJKC_SBMXB> NewJXJYMXB(int32_t) override { return {}; }
    std::string ClassName() const override { return "TBenchManager"; }

    rtl::Ref<framework::IColumnInfos> Columns = rtl::MakeRef<framework::TColumnInfos>();
    rtl::Ref<IUlv_ZXFJKC_SBZBs> Held = rtl::MakeRef<TSBZBs>();
    static constexpr const char* Year = "2019";
};

// The columns the manager gives, all visible.
const char* const ColumnRows[][3] = {{"工号", "GH", "0"},       {"姓名", "XM", "0"},
                                     {"证照类型", "ZZLX", "0"}, {"证照号码", "ZZHM", "0"},
                                     {"扣除年度", "ND", "0"},   {"报送状态", "SBZTMC", "0"},
                                     {"反馈信息", "FKXX", "0"}, {"更新时间", "GXSJ", "8"}};

struct TData {
    // The client's global variables, factory and dictionaries, as the host starts them; no stored
    // records: the kind's manager is the bench's.
    benchenv::TClientBenchEnv Client{"deductlistbench", [](dbgate::IDBMechanism&) {}};
    rtl::Ref<TBenchManager> Manager = rtl::MakeRef<TBenchManager>();

    TData() {
        auto& factory = Client.Factory();
        factory.RegisterService(codedict::ICodeDictService::IID,
                                rtl::Query<rtl::IInterface>(rtl::MakeRef<TBenchCodeDictService>()));
        factory.RegisterService(IUlv_ZXFJKC_JXJYManager::IID, rtl::Query<rtl::IInterface>(Manager));
        // The reload hands the UI service's progress view to the manager's query.
        factory.RegisterNamedService(
            svclib::IUIService::IID, framework::DefaultServiceName,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<svclib::TScriptedUIService>()));
        benchenv::TClientBenchEnv::SetAgentAndMonth(7, "201903");
        for (auto& c : ColumnRows) {
            auto info = rtl::MakeRef<framework::TColumnInfo>();
            info->SetCaption(c[0]);
            info->SetPropName(c[1]);
            info->SetColumnType(std::atoi(c[2]));
            info->SetWidth(120);
            info->SetVisible(true);
            Manager->Columns->Add(info);
        }
        for (int i = 0; i < Records; ++i) {
            auto* p = new payeecore::TNsrItem(payeecore::TNsrItem::TStoredRow{});
            rtl::Ref<framework::IBusinessObject> person(
                static_cast<framework::TBusinessObject*>(p));
            person->SetPropTextByName("GH", "E" + std::to_string(i + 1));
            person->SetPropTextByName("XM", "职工" + std::to_string((i * 7919) % Records));
            person->SetPropTextByName("ZZLX", "201");
            person->SetPropTextByName("ZZHM", "1101011990" + std::to_string(10000000 + i));
            rtl::Ref<IUlv_ZXFJKC_SBZB> record = KindDef(TKind::JXJY).NewRecord();
            record->SetNSRID("N" + std::to_string(i));
            record->SetND(TBenchManager::Year);
            record->SetSBZT(i % 4);
            record->SetFKXX(i % 4 == 3 ? "证件号码有误" : "");
            record->SetGXSJ(rtl::EncodeDate(2019, 3, 1 + i % 28));
            record->SetNsrItem(rtl::Query<payeecore::INsrItem>(person));
            Manager->Held->AddSBZB(record);
        }
    }
};

// The view as the list shows it: its year, every column the manager gives, every record once.
void CheckShown(deductview::TFrm_ZXFJKCList& view) {
    benchenv::Check(view.lbl_NY->text() == QStringLiteral("扣除年度：2019"),
                    "the list's year reads \"" + view.lbl_NY->text().toStdString() + "\"");
    auto& grid = *view.Grid();
    std::set<std::string> props;
    for (int c = 0; c < grid.Columns.Count(); ++c)
        props.insert(grid.Columns.GetColumn(c)->PropName.toStdString());
    for (auto& c : ColumnRows)
        benchenv::Check(props.count(c[1]) == 1, std::string("the list has no column ") + c[1]);
    const int rows = grid.Model().rowCount();
    std::set<const void*> distinct;
    for (const auto& row : grid.DataList) distinct.insert(row.Get());
    benchenv::Check(rows == Records && static_cast<int>(distinct.size()) == Records,
                    "the list shows " + std::to_string(rows) + " rows, " +
                        std::to_string(distinct.size()) + " distinct of the " +
                        std::to_string(Records) + " records");
}

// Made on first use and taken down by main, before the application and the library's statics.
std::unique_ptr<TData> TheData;

TData& Data() {
    if (!TheData) TheData = std::make_unique<TData>();
    return *TheData;
}

void BM_DeductListShow(benchmark::State& state) {
    Data();
    // ULV_BENCH_FAULT: the reload drops a record, as a faulty one would.
    const bool fault = benchenv::PlantFault();
    for (auto _ : state) {
        deductview::TFrm_ZXFJKCList view(nullptr, deductview::TZXFJKCKind::JXJY);
        view.setAttribute(Qt::WA_DeleteOnClose, false);
        view.resize(1400, 800);
        view.show();  // builds the grid and starts the reload timer
        // The reload as the clerk waits for it: the timer's query and grid fill.
        while (view.tmrInit->isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::processEvents();
        view.Grid()->Frame().Main()->viewport()->repaint();
        state.PauseTiming();
        if (fault && !view.Grid()->DataList.empty()) {
            view.Grid()->DataList.pop_back();
            view.Grid()->RefreshData();
        }
        CheckShown(view);
        state.ResumeTiming();
    }
    state.counters["rows"] = Records;
}
BENCHMARK(BM_DeductListShow)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchenv::RunAll();
    benchmark::Shutdown();
    benchenv::Reported().PrintMs("BM_DeductListShow", 500);
    TheData.reset();
    return benchenv::GoalsExitCode();
}
