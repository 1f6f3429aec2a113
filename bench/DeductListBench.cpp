// A deduction list view showing 10000 records of one kind: the grid's columns, rows, footer and
// first paint from the view's own reload (target under 0.5 s). Offscreen Qt platform; the records
// and their persons are built in memory and handed over by a kind manager of the bench. Each
// show is checked: every record in the grid.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchCodeDicts.h"
#include "RunTimes.h"
#include "deductcore/core/f_ZXFJKCRecords.h"
#include "deductcore/core/f_ZXFJKCStore.h"
#include "deductview/listviews/f_FrmZXFJKCList.h"
#include "framework/f_ColumnInfoImpl.h"
#include "payeecore/core/f_NsrItemImpl.h"
#include "svclib/ServiceHost.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"
#include "winapi/TempDir.h"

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
    bool QueryObjects(std::string_view, IUlv_ZXFJKC_SBZBs*, rtl::Ref<IUlv_ZXFJKC_SBZBs>&,
                      svclib::IProgressView*) override {
        return false;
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
};

struct TData {
    winapi::TRemoveGuard Folder{winapi::NewTempFolder("deductlistbench")};
    rtl::Ref<TBenchManager> Manager = rtl::MakeRef<TBenchManager>();
    rtl::Ref<IUlv_ZXFJKC_SBZBs> List = rtl::MakeRef<TSBZBs>();

    TData() {
        std::string error;
        benchenv::Check(svclib::TServiceHost::Instance().Start("UlvKHD", Folder.Path(), error),
                        error);
        svclib::TServiceHost::Instance().Factory()->RegisterService(
            codedict::ICodeDictService::IID,
            rtl::Query<rtl::IInterface>(rtl::MakeRef<TBenchCodeDictService>()));
        const char* columns[][3] = {{"工号", "GH", "0"},       {"姓名", "XM", "0"},
                                    {"证照类型", "ZZLX", "0"}, {"证照号码", "ZZHM", "0"},
                                    {"扣除年度", "ND", "0"},   {"报送状态", "SBZTMC", "0"},
                                    {"反馈信息", "FKXX", "0"}, {"更新时间", "GXSJ", "8"}};
        for (auto& c : columns) {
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
            rtl::Ref<framework::IBusinessObject> person(static_cast<framework::TBusinessObject*>(p));
            person->SetPropTextByName("GH", "E" + std::to_string(i + 1));
            person->SetPropTextByName("XM", "职工" + std::to_string((i * 7919) % Records));
            person->SetPropTextByName("ZZLX", "201");
            person->SetPropTextByName("ZZHM", "1101011990" + std::to_string(10000000 + i));
            rtl::Ref<IUlv_ZXFJKC_SBZB> record = KindDef(TKind::JXJY).NewRecord();
            record->SetNSRID("N" + std::to_string(i));
            record->SetND("2019");
            record->SetSBZT(i % 4);
            record->SetFKXX(i % 4 == 3 ? "证件号码有误" : "");
            record->SetGXSJ(rtl::EncodeDate(2019, 3, 1 + i % 28));
            record->SetNsrItem(rtl::Query<payeecore::INsrItem>(person));
            List->AddSBZB(record);
        }
    }
};

TData& Data() {
    static TData data;
    return data;
}

void BM_DeductListShow(benchmark::State& state) {
    Data();
    for (auto _ : state) {
        deductview::TFrm_ZXFJKCList view(nullptr, deductview::TZXFJKCKind::JXJY);
        view.setAttribute(Qt::WA_DeleteOnClose, false);
        view.Ctrl.Manager = Data().Manager;
        view.Ctrl.Records = Data().List;
        view.Ctrl.Query = rtl::MakeRef<TQuery>();
        view.resize(1400, 800);
        view.show();  // builds the grid and starts the reload timer
        QCoreApplication::processEvents();
        // The reload as the timer runs it (the bench's manager keeps the records it holds).
        view.tmrInit->stop();
        view.ShowGridData();
        view.Grid()->Frame().Main()->viewport()->repaint();
        state.PauseTiming();
        // Every record shown.
        // ULV_BENCH_FAULT: a record lost.
        const int shown = view.Grid()->Model().rowCount() - (benchenv::PlantFault() ? 1 : 0);
        benchenv::Check(shown == Records, "the list shows " + std::to_string(shown) + " of " +
                                              std::to_string(Records) + " records");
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Data().List->Clear();
    svclib::TServiceHost::Instance().Stop();
    return 0;
}
