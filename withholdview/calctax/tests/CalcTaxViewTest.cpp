// The calculation step, its detail dialogs and the declaration step through their windows over
// the real managers and the local tax server.
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "excel/ExcelService.h"
#include "host/shell/HostProgressView.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "testing/Screenshot.h"
#include "viewlib/tests/FooterTexts.h"
#include "viewlib/tests/HeaderCaptions.h"
#include "viewlib/forms/DlgBase.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "withholdview/calctax/f_FrmYKYJCalcItemMX.h"
#include "withholdview/calctax/f_FrmYKYJCalcTax.h"
#include "withholdview/calctax/f_FrmYKYJReportDeclare.h"
#include "withholdview/calctax/tests/CalcTaxTestEnv.h"
#include "withholdview/f_FrmYKYJMain.h"
#include "withholdview/f_GuideButton.h"

// Shows Qt texts as text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace withholdview {
namespace {

using namespace withholdcore;
namespace fs = std::filesystem;

class CalcTaxView : public ::testing::Test, public testing::TCalcTaxEnv {
protected:
    CalcTaxView() {
        auto& env = items.Env;
        env.Exec("UPDATE NSRJCXXZB SET XM = '张伟', GH = 'A001' WHERE NSRID = 'P1'");
        items.StorePersons(
            {Named("P5", "王芳", "110101198807150024"), Named("P6", "李强", "310101199003120017")});
        env.Exec("UPDATE NSRJCXXZB SET GH = 'A012' WHERE NSRID = 'P5'");
        env.Exec("UPDATE NSRJCXXZB SET GH = 'B003' WHERE NSRID = 'P6'");
        // Submitted to the tax authority: each holds its registration number.
        env.Exec("UPDATE NSRJCXXZB SET ZZRDJXH = 'D' || NSRID");
        // The person manager reads the company's persons anew.
        payeecore::TaxNsrManager()->UnInit();
        items.InitPersons();
    }
    static testenv::TMgrEnv::TPerson Named(const char* id, const char* name, const char* number) {
        auto p = testenv::TMgrEnv::Normal(id, number);
        p.XM = name;
        return p;
    }
    // January and February of 张伟 at the tax authority and the wages of March:
    // 30000 each month with 800 pension insurance.
    void Month() {
        DeclaredWages(P1Number, "201901", "30000", "800", "726");
        DeclaredWages(P1Number, "201902", "30000", "800", "1594");
        SaveWage("P1", "30000", "800");
        SaveWage("P5", "12000.50", "500");
        SaveWage("P6", "25000.25", "1000");
    }

    Tfrm_YKYJView_Main* OpenMain() {
        Main = std::make_unique<Tfrm_YKYJView_Main>();
        Main->Today = [] { return QDate(2019, 4, 10); };
        Main->resize(1200, 700);
        Main->show();
        Pump();
        return Main.get();
    }
    Tfrm_YKYJCalcTax* OpenCalc() {
        OpenMain()->btnTaxCalcClick();
        Pump();
        return CalcTaxInstance();
    }
    Tfrm_YKYJReportDeclare* OpenDeclare() {
        if (!Main) OpenMain();
        Main->btnSBBBSClick();
        Pump();
        return ReportDeclareInstance();
    }

    // The grid's text of a person's row (by name) in a column (by property).
    static std::string Cell(Tfrm_YKYJCalcTax& view, const char* name, const char* prop) {
        auto& model = view.Grid->Model();
        const int xm = view.Grid->Columns.IndexOfFieldName(QStringLiteral("XM"));
        const int col = view.Grid->Columns.IndexOfFieldName(QString::fromUtf8(prop));
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.CellText(r, xm) == QString::fromUtf8(name))
                return model.CellText(r, col).toStdString();
        return "<none>";
    }
    static std::string Column(Tfrm_YKYJCalcTax& view, const char* prop) {
        auto& model = view.Grid->Model();
        const int col = view.Grid->Columns.IndexOfFieldName(QString::fromUtf8(prop));
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r) out << model.CellText(r, col);
        return out.join(u'|').toStdString();
    }
    static std::string Footer(Tfrm_YKYJCalcTax& view, const char* prop) {
        const int col = view.Grid->Columns.IndexOfFieldName(QString::fromUtf8(prop));
        const auto& values = view.Grid->SummaryValues();
        return col >= 0 && col < int(values.size()) ? values[col].toStdString() : "<none>";
    }
    // The month declared and accepted: the view only shows it.
    void MarkDeclared() {
        rtl::Ref<IUlv_DeclareInfo> info;
        Declare->GetCurDeclareInfo(info);
        ASSERT_TRUE(info);
        info->SetSBBZ(2);
        info->SetSBFKBZ(3);
        ASSERT_EQ(Declare->SaveDeclareInfo(info.Get()), 0);
    }
    int Results(const char* table) {
        return items.Env.Count(std::string("SELECT COUNT(*) FROM ") + table +
                               " WHERE KJYWRID = 7 AND SDYF = '201903'");
    }

    std::unique_ptr<Tfrm_YKYJView_Main> Main;
};

// --- the calculation step

TEST_F(CalcTaxView, TheMonthOpenedFromTheMainViewIsDownloadedCalculatedAndShown) {
    Month();
    Tfrm_YKYJView_Main* main = OpenMain();
    EXPECT_EQ(main->btnTaxCalc->TextEx(), QStringLiteral("(请重新计税)"));
    main->btnTaxCalcClick();
    Pump();
    Tfrm_YKYJCalcTax* view = CalcTaxInstance();
    ASSERT_NE(view, nullptr);

    EXPECT_EQ(Requests("J078"), 1u);
    EXPECT_EQ(CaChecks, 1);
    EXPECT_EQ(TokenChecks, 1);
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_TRUE(ResultTexts.empty()) << ResultTexts.front();
    EXPECT_EQ(view->lbl_NY->text(), QStringLiteral("2019年03月"));
    EXPECT_TRUE(view->Tabs[0]->isVisibleTo(view) && view->Tabs[0]->isChecked());
    for (int i = 1; i < calctax::TabCount; ++i) EXPECT_FALSE(view->Tabs[i]->isVisibleTo(view));
    EXPECT_EQ(view->ActiveItem, "0100");

    // 张伟: 90000 − 15000 − 2400 = 72600 at 10 % less 2520 = 4740; 726 + 1594 withheld before.
    const std::pair<const char*, const char*> p1[] = {
        {"GH", "A001"},      {"ZZHM", P1Number},     {"SRE", "90000.00"}, {"JCFY", "15000.00"},
        {"ZXKC", "2400.00"}, {"YNSSDE", "72600.00"}, {"SL", "10%"},       {"SSKCS", "2520.00"},
        {"YNSE", "4740.00"}, {"YKJSE", "2320.00"},   {"YBTSE", "2420.00"}};
    for (const auto& [prop, text] : p1) EXPECT_EQ(Cell(*view, "张伟", prop), text) << prop;
    // 李强 without earlier months: 25000.25 − 15000 − 1000 = 9000.25 at 3 % = 270.01.
    EXPECT_EQ(Cell(*view, "李强", "YNSSDE"), "9000.25");
    EXPECT_EQ(Cell(*view, "李强", "YBTSE"), "270.01");
    // 王芳 stays below the deductions.
    EXPECT_EQ(Cell(*view, "王芳", "YBTSE"), "0.00");

    // Footer: counts, "--", and sums with separators.
    EXPECT_EQ(Footer(*view, "GH"), "合计");
    EXPECT_EQ(Footer(*view, "SL"), "--");
    EXPECT_EQ(Footer(*view, "SRE"), "127,000.75");
    EXPECT_EQ(Footer(*view, "YBTSE"), "2,690.01");
    EXPECT_NE(Footer(*view, "XM").find("3"), std::string::npos) << Footer(*view, "XM");

    // The month's summary and the item's.
    EXPECT_EQ(view->lblRS->text(), QStringLiteral("3"));
    // The cumulative income of the wage results.
    EXPECT_EQ(view->lblSRZE->text(), QStringLiteral("127000.75"));
    EXPECT_EQ(view->lblYBTSE->text(), QStringLiteral("2690.01"));
    EXPECT_EQ(view->lblSDXMYKJSE->text(), QStringLiteral("2690.01"));
    EXPECT_EQ(view->lblPageRecCount->text(), QStringLiteral("共3条记录"));

    // The main view heard of it: nothing waits for the calculation any more.
    Pump();
    EXPECT_TRUE(main->btnTaxCalc->TextEx().isEmpty()) << main->btnTaxCalc->TextEx().toStdString();
}

TEST_F(CalcTaxView, OpeningRulesOfTheDownload) {
    struct {
        const char* Name;
        const char* GlobalMonth;
        bool Token;
        bool FailDownload;
        size_t Downloads;
        bool Calculated;
        const char* Shown;
    } cases[] = {
        {"January downloads nothing", "201901", true, false, 0, true, ""},
        {"a refused token calculates nothing", "201903", false, false, 0, false, "获取令牌失败"},
        {"a failed download is shown, the month still calculated", "201903", true, true, 1, true,
         "*"},
    };
    Month();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        items.Env.Exec("DELETE FROM Ulv_YKYJ_WYLJB");
        items.Env.Exec("DELETE FROM Ulv_YKYJ_GZXJJSB");
        items.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET GXBZ = 1");
        sim.Server.ClearRequests();
        UI->Clear();
        ResultTexts.clear();
        TokenAnswer = c.Token;
        if (c.FailDownload)
            sim.Server.QueueAnswer(taxsim::TRouteKey::ByAction("J078"),
                                   taxsim::TAnswer::Text(500, "busy"));
        Tfrm_YKYJCalcTax view;
        view.GlobalSDYF = [&] { return std::string(c.GlobalMonth); };
        view.show();
        Pump();
        EXPECT_EQ(Requests("J078"), c.Downloads);
        EXPECT_EQ(Results("Ulv_YKYJ_GZXJJSB") > 0, c.Calculated);
        if (std::string(c.Shown) == "*") {
            EXPECT_EQ(ResultTexts.size(), 1u);
        } else if (*c.Shown) {
            EXPECT_EQ(Messages(), std::vector<std::string>{c.Shown});
        } else {
            EXPECT_TRUE(ResultTexts.empty()) << ResultTexts.front();
        }
        // The tab shows whatever results are stored.
        EXPECT_EQ(view.Grid->Model().rowCount(), c.Calculated ? 3 : 0);
    }
}

TEST_F(CalcTaxView, ADeclaredMonthIsOnlyShown) {
    Month();
    ASSERT_TRUE(Calc->Init(nullptr));
    ASSERT_EQ(Calc->CalcTax(nullptr), 0);
    ASSERT_NO_FATAL_FAILURE(MarkDeclared());
    sim.Server.ClearRequests();
    Tfrm_YKYJCalcTax* view = OpenCalc();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Messages(), std::vector<std::string>{"当前所得月份已申报，数据仅允许查看，请注意！"});
    EXPECT_FALSE(view->btnReCalc->isEnabled());
    EXPECT_EQ(sim.Server.RequestCount(), 0u);
    EXPECT_EQ(CaChecks + TokenChecks, 0);
    EXPECT_EQ(view->Grid->Model().rowCount(), 3);
}

// A page of a thousand rows in the page the host gives on a 1366x768 screen: the footer's record
// count (and the sums) read whole.
TEST_F(CalcTaxView, TheFooterOfAThousandRowsReadsWhole) {
    Month();
    ASSERT_TRUE(Calc->Init(nullptr));
    ASSERT_EQ(Calc->CalcTax(nullptr), 0);
    // 997 more persons like 王芳, with her calculated wage row; the month is declared, so that the
    // view shows the stored rows as they are.
    auto& env = items.Env;
    for (const char* table : {"NSRJCXXZB", "Ulv_YKYJ_GZXJJSB"}) {
        const std::string t = table;
        env.Exec(
            "CREATE TEMP TABLE Many AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
            "FROM n WHERE i < 997) SELECT t.*, n.i AS I FROM " +
            t + " t, n WHERE t.NSRID = 'P5'");
        env.Exec(t == "NSRJCXXZB"
                     ? "UPDATE Many SET NSRID = 'Q' || I, GH = 'Q' || I, ZZRDJXH = 'DQ' || I, "
                       "ZZRDZDAH = 'AQ' || I, CJZH = NULL, "
                       "ZZHM = printf('22010119900101%04d', I), "
                       "NSRSBH = printf('22010119900101%04d', I)"
                     : "UPDATE Many SET NSRID = 'Q' || I");
        env.Exec("ALTER TABLE Many DROP COLUMN I");
        env.Exec("INSERT INTO " + t + " SELECT * FROM Many");
        env.Exec("DROP TABLE Many");
    }
    payeecore::TaxNsrManager()->UnInit();
    items.InitPersons();
    ASSERT_NO_FATAL_FAILURE(MarkDeclared());

    Tfrm_YKYJCalcTax* view = OpenCalc();
    ASSERT_NE(view, nullptr);
    Main->resize(1150, 620);
    Pump();
    ASSERT_EQ(view->Grid->Model().rowCount(), 1000);
    EXPECT_EQ(Footer(*view, "XM"), "记录数：1000");
    EXPECT_EQ(testsupport::CutFooterTexts(*view->Grid), "");
}

TEST_F(CalcTaxView, TickedRowsAreRecalculatedAndTheGridFiltersSortsPagesAndExports) {
    Month();
    Tfrm_YKYJCalcTax* view = OpenCalc();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->Grid->Model().rowCount(), 3);

    // Nothing ticked: nothing happens.
    items.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET SRE = 30000.25, GXBZ = 1 WHERE NSRID = 'P6'");
    UI->Clear();
    view->btnReCalcClick();
    EXPECT_EQ(Cell(*view, "李强", "YBTSE"), "270.01");
    EXPECT_TRUE(UI->Records().empty());

    // 李强 and 王芳 ticked: 30000.25 − 16000 = 14000.25 at 3 % = 420.01.
    std::vector<int> rows;
    const QStringList names = QString::fromStdString(Column(*view, "XM")).split(u'|');
    for (int r = 0; r < names.size(); ++r)
        if (names[r] != QStringLiteral("张伟")) rows.push_back(r);
    view->Grid->SelectRows(rows);
    ASSERT_EQ(view->Grid->GetCheckedList().size(), 2u);
    view->btnReCalcClick();
    EXPECT_EQ(Cell(*view, "李强", "YBTSE"), "420.01");
    EXPECT_EQ(view->lblYBTSE->text(), QStringLiteral("2840.01"));
    EXPECT_TRUE(ResultTexts.empty()) << ResultTexts.front();

    // Search inside the fields, case and all.
    view->btnFindClick();
    EXPECT_TRUE(view->pnlSearchPanel->isVisibleTo(view));
    EXPECT_EQ(view->btnFind->text(), QStringLiteral("收折查询条件"));
    view->edtEdtGH->setText(QStringLiteral("0"));
    view->edtEdtZZHM->setText(QStringLiteral("1101"));
    view->btnSearchClick();
    EXPECT_EQ(Column(*view, "XM"), "张伟|王芳");
    view->edtEdtGH->setText(QStringLiteral("a0"));
    view->btnSearchClick();
    EXPECT_EQ(view->lblPageRecCount->text(), QStringLiteral("共0条记录"));
    view->btnClearClick();
    EXPECT_TRUE(view->edtEdtGH->text().isEmpty());
    view->btnSearchClick();
    EXPECT_EQ(view->Grid->Model().rowCount(), 3);

    // Sorting by work number, rate and amount.
    const int gh = view->Grid->Columns.IndexOfFieldName(QStringLiteral("GH"));
    view->Grid->HeaderClicked(gh);
    EXPECT_EQ(Column(*view, "GH"), "A001|A012|B003");
    view->Grid->HeaderClicked(view->Grid->Columns.IndexOfFieldName(QStringLiteral("SL")));
    EXPECT_EQ(Column(*view, "SL").substr(Column(*view, "SL").size() - 3), "10%");
    view->Grid->HeaderClicked(view->Grid->Columns.IndexOfFieldName(QStringLiteral("YBTSE")));
    EXPECT_EQ(Column(*view, "YBTSE"), "0.00|420.01|2420.00");

    // Two rows a page: the buttons move through the filtered rows; the size is stored.
    view->edtPageNum->setText(QStringLiteral("2"));
    view->edtPageNumExit();
    EXPECT_EQ(view->lblPageInfo->text(), QStringLiteral("1/2"));
    EXPECT_EQ(view->Grid->Model().rowCount(), 2);
    EXPECT_TRUE(view->btnPageNext->isEnabled());
    EXPECT_FALSE(view->btnPagePre->isEnabled());
    view->btnPageNextClick();
    EXPECT_EQ(view->lblPageInfo->text(), QStringLiteral("2/2"));
    EXPECT_EQ(view->Grid->Model().rowCount(), 1);
    EXPECT_TRUE(view->btnPagePre->isEnabled());
    EXPECT_EQ(framework::GlobalVarsSubAppInfo()->ReadUserConfig("SysConfig", "PageSize", ""), "2");
    view->edtPageNum->setText(QStringLiteral("0"));
    view->edtPageNumExit();
    EXPECT_EQ(view->edtPageNum->text(), QStringLiteral("2"));
    view->edtPageNum->setText(QStringLiteral("1000"));
    view->edtPageNumExit();
    EXPECT_EQ(view->Grid->Model().rowCount(), 3);

    // Export: the dialog offers the format written and the chosen name gets ".xlsx"; the rows
    // come as the grid shows them (sorted by a header), amounts as numbers, the rate as shown.
    for (int click = 0; click < 2 && Column(*view, "YBTSE") != "2420.00|420.01|0.00"; ++click)
        view->Grid->HeaderClicked(view->Grid->Columns.IndexOfFieldName(QStringLiteral("YBTSE")));
    const std::string shownNames = Column(*view, "XM");
    ASSERT_EQ(Column(*view, "YBTSE"), "2420.00|420.01|0.00");
    const fs::path folder = fs::path(framework::GlobalVarsSubAppInfo()->GetTempPath()) / "out";
    fs::create_directories(folder);
    UI->Clear();
    UI->QueueText((folder / "三月").string());
    view->btnExportClick();
    ASSERT_FALSE(UI->Records().empty());
    EXPECT_EQ(UI->Records().front().Text, "201903_综合所得申报");
    EXPECT_EQ(UI->Records().front().Caption, "导出收入信息");
    EXPECT_EQ(UI->Records().front().Filter, "导出EXCEL文件（*.xlsx）|*.xlsx");
    EXPECT_TRUE(ResultTexts.empty()) << ResultTexts.front();
    EXPECT_EQ(Messages(), std::vector<std::string>{"导出成功!"});
    const fs::path written = folder / "三月.xlsx";
    ASSERT_TRUE(fs::is_regular_file(written));
    auto excel = rtl::MakeRef<svclib::TExcelService>();
    ASSERT_TRUE(excel->Open(written.string())) << excel->GetLastError();
    auto sheet = excel->GetCells();
    std::string exported;
    for (int32_t r = 1; r < sheet->GetRowCount(); ++r)
        exported += (r > 1 ? "|" : "") + sheet->GetCellText(1, r);
    EXPECT_EQ(exported, shownNames);
    const int32_t income = 7, rate = 29, tax = 35;
    EXPECT_EQ(sheet->GetCell(income, 1)->GetCellType(), 1) << "a number cell";
    EXPECT_EQ(sheet->GetCell(tax, 1)->GetCellType(), 1);
    EXPECT_DOUBLE_EQ(sheet->GetAsFloat(tax, 1), 2420.00);
    EXPECT_EQ(sheet->GetCellText(rate, 2), Cell(*view, "李强", "SL"));
    EXPECT_TRUE(sheet->GetCellText(rate, 2).ends_with("%"));
}

// --- the detail dialogs

// Looks at a dialog instead of waiting for a user.
class TLookingRunner : public viewlib::IModalRunner {
public:
    std::function<void(QDialog&)> Look;
    int Exec(QDialog& dialog) override {
        dialog.show();
        ++Shown;
        if (Look) Look(dialog);
        dialog.hide();
        return 0;
    }
    int Shown = 0;
};

TEST_F(CalcTaxView, EachItemOpensItsDetailDialog) {
    Month();
    items.StoreRow("P2", "201903", "0401", 5000);
    rtl::Ref<IYKYJPreviousTaxItems> earlier;
    ASSERT_EQ(Previous->Download("", earlier, nullptr), 0);
    ASSERT_TRUE(Calc->Init(nullptr));
    ASSERT_EQ(Calc->CalcTax(nullptr), 0) << Calc->GetErrorInfo()->GetErrorMsg();
    TLookingRunner runner;
    viewlib::SetModalRunner(&runner);

    auto load = [&](const char* code) {
        rtl::Ref<IYKYJCalcItems> valid, invalid;
        EXPECT_EQ(Calc->LoadData(code, valid, invalid, nullptr), 0);
        return valid;
    };
    auto text = [](QDialog& d, const char* name) {
        auto* e = d.findChild<QLineEdit*>(QString::fromUtf8(name));
        return e ? e->text() : QStringLiteral("<none>");
    };
    // A double click on a row of the wage tab opens the wages dialog of that person.
    Tfrm_YKYJCalcTax* view = OpenCalc();
    ASSERT_NE(view, nullptr);
    const int xm = view->Grid->Columns.IndexOfFieldName(QStringLiteral("XM"));
    int row = -1;
    for (int r = 0; r < view->Grid->Model().rowCount(); ++r)
        if (view->Grid->Model().CellText(r, xm) == QStringLiteral("王芳")) row = r;
    ASSERT_GE(row, 0);
    QTreeView* tree = view->Grid->Frame().Main();
    // A cell of the scrolling part (work number and name stay fixed on the left).
    const int zzhm = view->Grid->Columns.IndexOfFieldName(QStringLiteral("ZZHM"));
    const QModelIndex cell = view->Grid->Model().index(row, zzhm);
    std::string opened;
    runner.Look = [&](QDialog& d) {
        opened = text(d, "edtXM").toStdString();
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
                  QStringLiteral("工资薪金明细查看"));
    };
    // What the grid does on a double click of that cell.
    tree->setCurrentIndex(cell);
    view->Grid->CellDoubleClicked(cell);
    EXPECT_EQ(opened, "王芳");
    EXPECT_EQ(runner.Shown, 1);

    // Wages: the person, the cumulative figures and the grids sized to their rows.
    auto wages = load("0100");
    rtl::Ref<IYKYJCalcItem> zhang;
    for (int32_t i = 0; i < wages->GetCount(); ++i)
        if (wages->GetCalcItem(i)->GetNSRID() == "P1") zhang = wages->GetCalcItem(i);
    ASSERT_TRUE(zhang);
    runner.Look = [&](QDialog& d) {
        EXPECT_EQ(text(d, "edtXM"), QStringLiteral("张伟"));
        EXPECT_EQ(text(d, "edtZZHM"), QString::fromUtf8(P1Number));
        EXPECT_EQ(text(d, "edtYNSSDE"), QStringLiteral("72600.00"));
        EXPECT_EQ(text(d, "edtSL"), QStringLiteral("10%"));
        EXPECT_EQ(text(d, "edtYBTSE"), QStringLiteral("2420.00"));
        auto* grid = d.findChild<QTreeWidget*>(QStringLiteral("VSTMSSR"));
        ASSERT_NE(grid, nullptr);
        ASSERT_GE(grid->topLevelItemCount(), 1);
        EXPECT_EQ(grid->topLevelItem(0)->text(1), QStringLiteral("30000.00"));
        EXPECT_EQ(grid->topLevelItem(0)->text(2), QStringLiteral("60000.00"));
        EXPECT_EQ(grid->parentWidget()->height(), 40 * grid->topLevelItemCount() + 76);
        auto* zxkc = d.findChild<QTreeWidget*>(QStringLiteral("VSTZXKC"));
        // The row's pension under the pension caption, as in the report fill and its editor.
        EXPECT_EQ(zxkc->headerItem()->text(1), QStringLiteral("基本养老保险费"));
        EXPECT_EQ(zxkc->topLevelItem(0)->text(1), QStringLiteral("800.00"));
        EXPECT_EQ(zxkc->headerItem()->text(2), QStringLiteral("基本医疗保险费"));
    };
    EXPECT_EQ(ShowYKYJCalcItemMX(zhang.Get()), 0);

    // Labour: the record's and the query's figures.
    auto labour = load("0400");
    ASSERT_EQ(labour->GetCount(), 1);
    runner.Look = [&](QDialog& d) {
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
                  QStringLiteral("劳务报酬所得明细查看"));
        EXPECT_EQ(text(d, "edtSRE"), QStringLiteral("5000.00"));
        EXPECT_EQ(text(d, "edtSL"), QStringLiteral("20%"));
        EXPECT_EQ(text(d, "edtQT"), QStringLiteral("0.00"));
    };
    EXPECT_EQ(ShowCalcItemDetail(calctax::TDetailKind::Labour, labour->GetCalcItem(0).Get()), 0);

    // Royalty, franchise, bonus and annuity records without detail rows: titles, empty
    // figures "0.00".
    struct {
        const char* Code;
        calctax::TDetailKind Kind;
        const char* Title;
    } others[] = {
        {"0500", calctax::TDetailKind::Other, "稿酬所得明细查看"},
        {"0600", calctax::TDetailKind::Other, "特许权使用费明细查看"},
        {"0103", calctax::TDetailKind::Bonus, "全年一次性奖金收入明细查看"},
        {"0110", calctax::TDetailKind::Annuity, "年金领取所得明细查看"},
    };
    for (const auto& o : others) {
        SCOPED_TRACE(o.Code);
        rtl::Ref<IYKYJCalcItem> record;
        Calc->NewCalcItem(o.Code, record);
        ASSERT_TRUE(record);
        record->SetKJYWRID(7);
        record->SetSDYF("201903");
        record->SetNSRID("P5");
        runner.Look = [&](QDialog& d) {
            EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
                      QString::fromUtf8(o.Title));
            EXPECT_EQ(text(d, "edtXM"), QStringLiteral("王芳"));
            EXPECT_EQ(text(d, "edtQT"), QStringLiteral("0.00"));
            EXPECT_EQ(text(d, "edtYBTSE"), QStringLiteral("0.00"));
            if (o.Kind == calctax::TDetailKind::Bonus)
                EXPECT_FALSE(d.findChild<QLineEdit*>(QStringLiteral("edtSL"))->isEnabled());
        };
        EXPECT_EQ(ShowCalcItemDetail(o.Kind, record.Get()), 0);
    }
    // A wage record of a person without rows: empty grids.
    rtl::Ref<IYKYJCalcItem> empty;
    Calc->NewCalcItem("0100", empty);
    empty->SetKJYWRID(7);
    empty->SetSDYF("201903");
    empty->SetNSRID("P4");
    runner.Look = [&](QDialog& d) {
        for (const char* g : {"VSTMSSR", "VSTZXKC", "VSTZXFJKC", "VSTQTKC"})
            EXPECT_EQ(d.findChild<QTreeWidget*>(QString::fromUtf8(g))->topLevelItemCount(), 0);
    };
    EXPECT_EQ(ShowYKYJCalcItemMX(empty.Get()), 0);
    EXPECT_EQ(runner.Shown, 8);
    viewlib::SetModalRunner(nullptr);
}

TEST(CalcItemMX, TheDetailAnswerIsReadAsAmountsPerObject) {
    const auto records = ReadShowRecords(
        R"([{"SDXM":"0101","SRE":30000,"LJSRE":"60000.5","NJ":12.345},"x",{"SDXM":"0104"}])");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].SDXM, "0101");
    EXPECT_EQ(records[0].Value("SRE"), rtl::Currency::Parse("30000"));
    EXPECT_EQ(records[0].Value("LJSRE"), rtl::Currency::Parse("60000.5"));
    EXPECT_EQ(records[0].Value("NJ"), rtl::Currency::Parse("12.345"));
    EXPECT_EQ(records[1].Value("SRE"), rtl::Currency());
    EXPECT_TRUE(ReadShowRecords("[]").empty());
    EXPECT_ANY_THROW(ReadShowRecords("{}"));
}

// --- the declaration step

// The calculation's grid and the declaration's show every caption whole; the declaration's
// columns keep their widths, wide enough for their captions.
TEST_F(CalcTaxView, TheCalculationAndDeclarationGridsShowTheirCaptionsWhole) {
    Month();
    Tfrm_YKYJCalcTax* calc = OpenCalc();
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(testsupport::CutCaptions(*calc->Grid->Frame().Main()->header()), "");
    Tfrm_YKYJReportDeclare* view = OpenDeclare();
    ASSERT_NE(view, nullptr);
    QHeaderView& header = *view->VSTMain->header();
    EXPECT_EQ(testsupport::CutCaptions(header), "");
    EXPECT_EQ(testsupport::CutCaptionsAsDrawn(header), "");
    EXPECT_EQ(header.sectionSize(0), 268);
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(header.sectionSize(c), 120) << c;
    EXPECT_GE(header.sectionSize(6), 120);
}

TEST_F(CalcTaxView, TheMonthIsDeclaredFollowedUpAmendedAndInvalidated) {
    Month();
    ASSERT_NE(OpenCalc(), nullptr);
    Tfrm_YKYJReportDeclare* view = OpenDeclare();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->lblStatus->text(), QStringLiteral("未申报"));
    EXPECT_FALSE(view->btnOne->isVisibleTo(view));
    EXPECT_TRUE(view->btnTwo->isVisibleTo(view));
    EXPECT_EQ(view->btnTwo->text(), QStringLiteral("发送申报"));
    ASSERT_GE(view->VSTMain->topLevelItemCount(), 1);
    QTreeWidgetItem* report = view->VSTMain->topLevelItem(0);
    EXPECT_EQ(report->text(0), QStringLiteral("综合所得预扣预缴表"));
    EXPECT_EQ(report->text(1), QStringLiteral("3"));
    EXPECT_EQ(report->text(5), QStringLiteral("2690.01"));
    EXPECT_TRUE(report->data(6, Qt::UserRole).toBool());
    ASSERT_EQ(report->childCount(), 1);
    EXPECT_EQ(report->child(0)->text(0), QStringLiteral("正常工资薪金所得"));
    EXPECT_EQ(report->child(0)->text(3), QStringLiteral("--"));
    // Nothing to fetch yet.
    view->tmrFKTimer();
    EXPECT_EQ(Requests("6022"), 0u);

    // A second click while the first runs is dropped.
    CaChecks = TokenChecks = 0;
    bool clickedAgain = false;
    UI->Progress->OnWork = [&] {
        clickedAgain = true;
        view->btnTwo->click();
    };
    view->btnTwo->click();
    EXPECT_TRUE(clickedAgain);
    // One declaration sent (the manager polls its result under the same action).
    EXPECT_GE(Requests("6012"), 1u);
    EXPECT_EQ(declarations.All().size(), 1u);
    EXPECT_EQ(declarations.LastError(), "");
    EXPECT_EQ(CaChecks, 1);
    EXPECT_EQ(TokenChecks, 1);
    EXPECT_FALSE(view->mmoInfo->toPlainText().isEmpty());
    EXPECT_EQ(view->btnTwo->text(), QStringLiteral("获取反馈"));
    const QString processing = view->lblStatus->text();
    EXPECT_TRUE(processing == QStringLiteral("申报处理中") ||
                processing == QStringLiteral("已申报未反馈"))
        << processing.toStdString();

    // Shown again: the feedback is fetched once by the timer.
    view = OpenDeclare();
    EXPECT_TRUE(view->tmrFK->isActive());
    view->tmrFKTimer();
    EXPECT_FALSE(view->tmrFK->isActive());
    EXPECT_EQ(Requests("6022"), 1u);
    EXPECT_EQ(view->lblStatus->text(), QStringLiteral("申报成功,未扣款"));
    EXPECT_EQ(view->btnOne->text(), QStringLiteral("作废申报"));
    EXPECT_EQ(view->btnTwo->text(), QStringLiteral("更正申报"));
    view->tmrFKTimer();
    EXPECT_EQ(Requests("6022"), 1u);

    // An amendment started and revoked.
    view->btnTwo->click();
    EXPECT_EQ(view->mmoInfo->toPlainText(), QStringLiteral("更正操作执行成功。"));
    EXPECT_EQ(view->lblSBLX->text(), QStringLiteral("更正申报"));
    EXPECT_EQ(view->btnOne->text(), QStringLiteral("发送申报"));
    EXPECT_EQ(view->btnTwo->text(), QStringLiteral("撤销更正"));
    view->btnTwo->click();
    EXPECT_EQ(view->mmoInfo->toPlainText(), QStringLiteral("撤销更正操作执行成功。"));
    EXPECT_EQ(view->btnOne->text(), QStringLiteral("作废申报"));

    // Invalidated, then its feedback fetched.
    TokenChecks = 0;
    view->btnOne->click();
    EXPECT_EQ(TokenChecks, 1);
    EXPECT_GE(Requests("6047"), 1u);
    EXPECT_EQ(view->btnTwo->text(), QStringLiteral("获取反馈"));
    view->btnTwo->click();
    EXPECT_EQ(Requests("6022"), 2u);
    EXPECT_EQ(view->lblStatus->text(), QStringLiteral("未申报"));
    // No temporary result file is left behind.
    for (const auto& f : fs::directory_iterator(framework::GlobalVarsSubAppInfo()->GetTempPath()))
        EXPECT_NE(f.path().extension(), ".~tmp") << f.path();
}

// A company name stored before the downloads checked it: 发送申报 is refused with the field, the
// character and where to mend it; nothing is sent or locked.
TEST_F(CalcTaxView, ACompanyNameWithAHiddenCharacterIsRefusedBeforeTheDeclarationIsSent) {
    Month();
    ASSERT_NE(OpenCalc(), nullptr);
    framework::GlobalVarsKjywrInfo()->SetKJYWRMC("测试\u200B公司");
    Tfrm_YKYJReportDeclare* view = OpenDeclare();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->btnTwo->text(), QStringLiteral("发送申报"));
    QTest::mouseClick(view->btnTwo, Qt::LeftButton);
    Pump();
    EXPECT_EQ(ResultTexts,
              std::vector<std::string>{
                  "申报表不能生成：企业信息[纳税人名称]含有不能显示的字符。第3个字符U+200B看不见，"
                  "请删除。请通过【系统设置-税务信息】重新下载企业信息后再申报。"});
    EXPECT_EQ(Requests("6012"), 0u);
    EXPECT_TRUE(declarations.All().empty());
    EXPECT_EQ(view->lblStatus->text(), QStringLiteral("未申报"));
    EXPECT_EQ(view->btnTwo->text(), QStringLiteral("发送申报"));
}

// The declaration and its feedback while the tax server stalls, driven through the windows: the
// progress window's "取消" ends the request while the server still holds it (a second click on
// the view meanwhile starts nothing), and the server takes nothing. The declaration, which the
// server had read whole, may have been taken as far as the client knows: the month waits for its
// feedback, which tells it never came, and it is sent again. The feedback's state is as before
// and the next click asks again. Each is answered in the end.
TEST_F(CalcTaxView, ADeclarationOrItsFeedbackCancelledWhileTheServerStallsCanBeSentAgain) {
    Month();
    ASSERT_NE(OpenCalc(), nullptr);
    Tfrm_YKYJReportDeclare* view = OpenDeclare();
    ASSERT_NE(view, nullptr);
    auto progress = rtl::MakeRef<host::THostProgressView>();
    UI->Shown = progress;
    struct {
        const char* Action;
        const char* Button;    // the button's caption before the cancel, and after it unless kept
        const char* Status;    // the state shown before the cancel, and after it unless kept
        bool Kept;             // the request may have been taken: it waits for its feedback
        const char* Answered;  // the button's caption once the request was answered
    } cases[] = {
        {"6012", "发送申报", "未申报", true, "获取反馈"},
        {"6022", "获取反馈", nullptr, false, "更正申报"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Action);
        ASSERT_EQ(view->btnTwo->text().toStdString(), c.Button);
        const QString status = c.Status ? QString::fromUtf8(c.Status) : view->lblStatus->text();
        const size_t sent = Requests(c.Action);
        const size_t taken = declarations.All().size();
        ResultTexts.clear();
        sim.Server.StallAnswers(taxsim::TRouteKey::ByAction(c.Action), 1, std::chrono::seconds(30));
        // The requests cancelled before are held until the server stops.
        const int held = sim.Server.HeldAnswers() + 1;
        // Once the window shows and the server holds the request: a second click on the view,
        // then 取消.
        bool clicked = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            QDialog* window = progress->Window();
            if (clicked || !window || !window->isVisible() || sim.Server.HeldAnswers() != held)
                return;
            clicked = true;
            view->btnTwo->click();
            const std::string shot = std::string("withholdview_progress_") + c.Action + ".png";
            testsupport::SaveScreenshot(*window, shot.c_str());
            for (auto* b : window->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("取消")) QTest::mouseClick(b, Qt::LeftButton);
        });
        user.start(10);
        QTest::mouseClick(view->btnTwo, Qt::LeftButton);
        user.stop();
        ASSERT_TRUE(clicked);
        // Ended while the server still held it, which thus took nothing.
        EXPECT_EQ(sim.Server.HeldAnswers(), held);
        EXPECT_EQ(Requests(c.Action), sent + 1);
        EXPECT_EQ(declarations.All().size(), taken);
        EXPECT_FALSE(progress->GetVisible());
        EXPECT_TRUE(view->btnTwo->isEnabled());
        if (c.Kept) {
            EXPECT_TRUE(ResultTexts.empty()) << ResultTexts.front();
            const std::string told = view->mmoInfo->toPlainText().toStdString();
            EXPECT_NE(told.find("申报表可能已送达税务局受理服务器"), std::string::npos) << told;
            EXPECT_NE(told.find("网络通信已取消。"), std::string::npos) << told;
            EXPECT_EQ(view->lblStatus->text(), QStringLiteral("申报处理中"));
            ASSERT_EQ(view->btnTwo->text(), QStringLiteral("获取反馈"));
            // The server says it never received it: the month is declarable again.
            QTest::mouseClick(view->btnTwo, Qt::LeftButton);
            EXPECT_EQ(view->lblStatus->text(), status);
        } else {
            ASSERT_EQ(ResultTexts.size(), 1u);
            EXPECT_NE(ResultTexts[0].find("网络通信已取消。"), std::string::npos) << ResultTexts[0];
            EXPECT_EQ(view->lblStatus->text(), status);
        }
        EXPECT_EQ(view->btnTwo->text().toStdString(), c.Button);

        QTest::mouseClick(view->btnTwo, Qt::LeftButton);
        EXPECT_EQ(view->btnTwo->text().toStdString(), c.Answered);
    }
    EXPECT_EQ(declarations.All().size(), 1u);
    EXPECT_EQ(view->lblStatus->text(), QStringLiteral("申报成功,未扣款"));
}

TEST_F(CalcTaxView, SendingIsRefusedWithoutARequest) {
    Month();
    ASSERT_NE(OpenCalc(), nullptr);
    struct {
        const char* Name;
        std::function<void()> Arrange;
        const char* Shown;
    } cases[] = {
        // The data check names the person; the view refuses on its flags.
        {"an uncalculated person",
         [&] { items.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET GXBZ = 1 WHERE NSRID = 'P5'"); },
         "请先检查申报数据。"},
        // More persons than the pane below shows lines.
        {"many persons uncalculated",
         [&] {
             std::vector<testenv::TMgrEnv::TPerson> more;
             for (int i = 10; i < 40; ++i) {
                 const std::string id = "Q" + std::to_string(i);
                 const std::string number = "1101011985010201" + std::to_string(i);
                 more.push_back(Named(id.c_str(), "赵六", number.c_str()));
             }
             items.StorePersons(more);
             payeecore::TaxNsrManager()->UnInit();
             items.InitPersons();
             for (const auto& p : more) SaveWage(p.NSRID.c_str(), "9000", "300");
             items.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET GXBZ = 1");
         },
         "请先检查申报数据。"},
        {"a schedule waiting to be completed",
         [&] { items.Env.Exec("UPDATE Ulv_YKYJ_GZXJB SET SYJKBX = 200 WHERE NSRID = 'P1'"); },
         "请先检查申报数据。"},
        {"a refused token", [&] { TokenAnswer = false; }, "获取令牌失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Tfrm_YKYJReportDeclare* view = OpenDeclare();
        ASSERT_NE(view, nullptr);
        c.Arrange();
        UI->Clear();
        sim.Server.ClearRequests();
        QTest::mouseClick(view->btnTwo, Qt::LeftButton);
        EXPECT_EQ(Messages(), std::vector<std::string>{c.Shown});
        EXPECT_EQ(sim.Server.RequestCount(), 0u);
        EXPECT_EQ(view->lblStatus->text(), QStringLiteral("未申报"));
        // The reason below opens at its first line, the heading, however many lines follow.
        QPlainTextEdit& memo = *view->mmoInfo;
        EXPECT_EQ(memo.verticalScrollBar()->value(), 0);
        EXPECT_EQ(memo.cursorForPosition(QPoint(4, 4)).block().text(),
                  memo.document()->firstBlock().text());
    }
}

}  // namespace
}  // namespace withholdview
