// The six deduction kinds as a clerk reaches them: each list opened by its navigation entry, a
// record of the kind added through its editor by typing and clicking, and the records still
// listed after the client was closed and started again; then the month's wages, the pre-fill of
// the deductions in the report fill, an income changed in the grid and the month's tax against
// a table worked by hand. Each stage is a process of its own over one installation, as the
// restart road runs.
#include <gtest/gtest.h>

#include "DeductionKinds.h"
#include "DemoHost.h"
#include "QtShellApp.h"
#include "RoadDialogs.h"
#include "RoadFigures.h"
#include "StageHost.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testing/QtTyping.h"
#include "testing/ViewFixture.h"

namespace host {
namespace {

using namespace qttest;
using namespace qttest::figures;
using namespace qttest::kinds;

constexpr const char* InstallVariable = "ULV_DEDUCTION_ROAD_INSTALL";
constexpr const char* UserDataVariable = "ULV_DEDUCTION_ROAD_USER_DATA";
const char* const CompanyNumber = "91110105MA01DED04X";

// The client's income month: the month before today's; its year is the deduction year.
QDate IncomeMonth() { return QDate::currentDate().addMonths(-1); }

class DeductionStage : public ::testing::Test {
protected:
    void SetUp() override {
        const char* root = std::getenv(InstallVariable);
        const char* userData = std::getenv(UserDataVariable);
        if (!root || !userData) GTEST_SKIP() << "a stage of DeductionRoad";
        Host = std::make_unique<TStageHost>(root, userData, CompanyNumber, "deductionroad_");
    }
    void TearDown() override { Host.reset(); }

    QListWidget* Navigation() {
        return Host->App().Frame().findChild<QListWidget*>("Navigation");
    }
    // Clicks the navigation's entry and answers the page it shows, once it is `view`.
    QWidget* ClickEntry(const char* entry, const char* view) {
        QListWidget* nav = Navigation();
        QListWidgetItem* item = nullptr;
        for (int i = 0; nav && i < nav->count(); ++i)
            if (nav->item(i)->text() == QString::fromUtf8(entry)) item = nav->item(i);
        if (!item) {
            ADD_FAILURE() << "no navigation entry " << entry;
            return nullptr;
        }
        QTest::mouseClick(nav->viewport(), Qt::LeftButton, {}, nav->visualItemRect(item).center());
        QWidget* shown = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            shown = Host->Shown();
            return shown && shown->objectName() == view;
        })) << entry << ": " << (Host->Shown() ? Host->Shown()->objectName().toStdString() : "");
        return shown && shown->objectName() == view ? shown : nullptr;
    }

    std::unique_ptr<TStageHost> Host;
};

TEST_F(DeductionStage, RegisterWithTwoPersons) {
    ExpectRegistration(Host->Dialogs, CompanyNumber);
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    Host->Dialogs.Expect("Form1", Reject);
    QWidget* persons = ClickEntry("人员信息采集", "frmNsrMgrView");
    ASSERT_NE(persons, nullptr);
    WaitFor([&] { return Host->Dialogs.ExpectedLeft().empty(); }, 3000);
    ASSERT_TRUE(TStageHost::WaitForFirstLoad(persons));
    for (const TPerson* person : {&Clerk, &Colleague})
        ASSERT_TRUE(Host->AddPerson(persons, QString::fromUtf8(person->Name),
                                    QString::fromStdString(person->Id())))
            << person->Name << ::testing::PrintToString(Host->Boxes);
}

// Every kind's list from its entry, saying its kind; a record added through its editor.
TEST_F(DeductionStage, AddOneRecordOfEachKind) {
    Host->ExpectLogin();
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    for (const TKind& kind : Kinds()) {
        SCOPED_TRACE(kind.Entry);
        QWidget* view = ClickEntry(kind.Entry, kind.View);
        ASSERT_NE(view, nullptr);
        auto* caption = Child<QLabel>(view, "lblCaption");
        ASSERT_NE(caption, nullptr);
        EXPECT_TRUE(caption->isVisible());
        EXPECT_EQ(caption->text().toStdString(), kind.Caption);
        bool shown = false;
        Host->Boxes.clear();
        Host->Dialogs.Expect(kind.Editor, [&](QWidget* form) {
            shown = true;
            QTest::qWait(200);
            EXPECT_EQ(form->windowTitle().toStdString(),
                      "新增 " + Year() + "年 " + kind.Title);
            ChooseFirst(Child<QWidget>(form, "edtXM"), QString::fromUtf8(kind.Person->Name));
            // The person's document and stored records are read in before the form takes input.
            auto* document = Child<QLineEdit>(form, "edtZZLX");
            EXPECT_TRUE(WaitFor([&] { return document && document->text() == "居民身份证"; }));
            QTest::qWait(100);
            kind.Fill(form);
            Click(form, "btnSave");
            EXPECT_EQ(Host->Boxes, std::vector<std::string>{"保存成功！"});
            Click(form, "btnCancel");
            if (form->isVisible()) Reject(form);
        });
        Click(view, "btn_Add");
        ASSERT_TRUE(WaitFor([&] { return shown; }, 5000));
        EXPECT_TRUE(WaitFor([&] { return Lists(view, kind.Person->Name); }))
            << "the list reloaded with the new record";
    }
}

// --- the month's wages with the deductions, worked by hand

// The cumulative special additional deductions of the income month by the report fill's
// columns, in cents: the year's standards a month times the months so far (January to the income
// month: both were employed before the year). Children's education 2000, continuing education
// (a degree) 400, rent in Shanghai 1500, elderly support of an only child 3000, a housing loan
// 1000.
struct TDeductions {
    const TPerson* Person;
    int64_t ZNJY, ZFDK, ZFZJ, JXJY, SYLR;
    int64_t Total() const { return ZNJY + ZFDK + ZFZJ + JXJY + SYLR; }
};
std::vector<TDeductions> Deductions(int months) {
    return {{&Clerk, months * 200000, 0, months * 150000, months * 40000, months * 300000},
            {&Colleague, 0, months * 100000, 0, 0, 0}};
}

// The incomes: typed first, then the clerk's corrected after the pre-fill; her colleague's
// earlier months of the year were declared elsewhere, each with its tax.
constexpr int64_t ClerkFirstIncome = 2000000, ClerkIncome = 15000000;
constexpr int64_t ColleagueIncome = 1000000, ColleagueEarlierTax = 12000;

// The two persons' figures of income month `month` (1-12).
std::vector<TWorkedTax> WorkedMonth(int month) {
    const std::vector<TDeductions> deductions = Deductions(month);
    return {WorkTax(ClerkIncome, month, 0, deductions[0].Total(), 0),
            WorkTax(month * ColleagueIncome, month, 0, deductions[1].Total(),
                    (month - 1) * ColleagueEarlierTax)};
}

// November, worked by hand (yuan):
//
//         累计收入额 减除费用 专项附加扣除 应纳税所得额 税率 速算扣除 应纳税额 已预缴 应补(退)
// 孙丽娜   150000.00 55000.00     75900.00     19100.00   3%     0.00   573.00   0.00   573.00
// 周建国   110000.00 55000.00     11000.00     44000.00  10%  2520.00  1880.00 1200.00  680.00
//
// 孙丽娜: 11 x (2000 + 400 + 1500 + 3000) = 75900; 150000 - 55000 - 75900 = 19100 at 3%.
// 周建国: ten months of 10000 declared elsewhere with 120 tax each, and November's 10000;
// 110000 - 55000 - 11 x 1000 = 44000, at 10% less 2520 = 1880; 1880 - 1200 = 680.
constexpr TWorkedTax November[] = {
    {15000000, 5500000, 0, 7590000, 1910000, 3, 0, 57300, 0, 57300},
    {11000000, 5500000, 0, 1100000, 4400000, 10, 252000, 188000, 120000, 68000}};

// After the restart each list shows what was added; then the month: the wages entered in the
// report fill, the deductions pre-filled and shown, the only child's income changed, the tax
// calculated.
TEST_F(DeductionStage, RecordsListedAfterRestartThenTheMonthCalculated) {
    Host->ExpectLogin();
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    for (const TKind& kind : Kinds()) {
        SCOPED_TRACE(kind.Entry);
        QWidget* view = ClickEntry(kind.Entry, kind.View);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(WaitFor([&] { return Lists(view, kind.Person->Name); }));
    }

    // --- the wage report fill of the month from the navigation: zero rows for every person
    // made by the wizard, the incomes typed into the grid.
    QWidget* main = ClickEntry("综合所得申报", "frm_YKYJView_Main");
    ASSERT_NE(main, nullptr);
    QTreeWidget* items = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        items = VisibleChild<QTreeWidget>(main, "VSTMain");
        return items && items->topLevelItemCount() > 0;
    }));
    ASSERT_EQ(items->topLevelItem(0)->text(0), QStringLiteral("正常工资薪金所得"));
    Host->Boxes.clear();
    ExpectZeroWageWizard(Host->Dialogs);
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {},
                      items->visualRect(items->model()->index(0, 4)).center());
    QWidget* report = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        report = Host->Shown();
        return report && report->objectName() == "frm_YKYJView_ReportFill";
    }));
    ASSERT_TRUE(WaitFor([&] { return Host->Dialogs.ExpectedLeft().empty(); }, 10000))
        << Host->Dialogs.ExpectedLeft();
    QTreeView* grid = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        grid = VisibleChild<QTreeView>(report, "vstMain");
        return grid && grid->model()->rowCount() == 2;
    })) << ::testing::PrintToString(Host->Boxes);
    EXPECT_EQ(Host->Boxes, std::vector<std::string>{"系统已根据人员登记信息生成了[" +
                                                    IncomeMonth().toString("yyyyMM").toStdString() +
                                                    "]月份的工资薪金数据，请检查！"});
    const QAbstractItemModel& cells = *grid->model();
    const int nameColumn = ColumnCaptioned(cells, QStringLiteral("*姓名"));
    const int incomeColumn = ColumnCaptioned(cells, QStringLiteral("*本期收入"));
    ASSERT_GE(nameColumn, 0);
    ASSERT_GE(incomeColumn, 0);
    auto rowOf = [&](const TPerson& p) {
        return RowWith(cells, nameColumn, QString::fromUtf8(p.Name));
    };
    Host->Boxes.clear();
    TypeAmount(grid, rowOf(Clerk), incomeColumn, ClerkFirstIncome);
    TypeAmount(grid, rowOf(Colleague), incomeColumn, ColleagueIncome);
    EXPECT_EQ(CellAmount(cells, rowOf(Clerk), incomeColumn), Yuan(ClerkFirstIncome));
    EXPECT_EQ(CellAmount(cells, rowOf(Colleague), incomeColumn), Yuan(ColleagueIncome));
    EXPECT_EQ(Host->Boxes, std::vector<std::string>{});

    // --- the pre-fill by its button and the range dialog: every person (the dialog offers the
    // selected row, the one last edited), confirmed.
    Host->Dialogs.Expect("frm_YKYJSelect", [](QWidget* d) {
        Click(d, "rbfw1");
        Click(d, "cbEnter");
        Click(d, "btnEnter");
    });
    Click(report, "btnZXFJKCYT");
    ASSERT_TRUE(WaitFor([&] { return Host->Dialogs.ExpectedLeft().empty(); }, 10000));
    EXPECT_EQ(Host->Boxes, std::vector<std::string>{"专项附加扣除自动预填成功【2】位人员，"
                                                    "预填人员仅供参考，请自行确认无误后再申报。"});
    const int months = IncomeMonth().month();
    const std::vector<TDeductions> deductions = Deductions(months);
    const struct {
        const char* Caption;
        int64_t TDeductions::*Amount;
    } columns[] = {{"累计子女教育", &TDeductions::ZNJY},
                   {"累计住房贷款利息", &TDeductions::ZFDK},
                   {"累计住房租金", &TDeductions::ZFZJ},
                   {"累计继续教育", &TDeductions::JXJY},
                   {"累计赡养老人", &TDeductions::SYLR},
                   {"累计专项附加扣除合计", nullptr}};
    auto amountOf = [](const TDeductions& d, int64_t TDeductions::*amount) {
        return amount ? d.*amount : d.Total();
    };
    // The cells show what was stored once the grid reloaded.
    const int totalColumn = ColumnCaptioned(cells, QStringLiteral("累计专项附加扣除合计"));
    ASSERT_GE(totalColumn, 0);
    EXPECT_TRUE(WaitFor([&] {
        return CellAmount(cells, rowOf(Clerk), totalColumn) == Yuan(deductions[0].Total());
    })) << ::testing::PrintToString(Host->Boxes);
    auto* footer = VisibleChild<QTreeView>(report, "vstFooter");
    ASSERT_NE(footer, nullptr);
    for (const auto& c : columns) {
        SCOPED_TRACE(c.Caption);
        const int column = ColumnCaptioned(cells, QString::fromUtf8(c.Caption));
        ASSERT_GE(column, 0);
        int64_t sum = 0;
        for (const TDeductions& d : deductions) {
            sum += amountOf(d, c.Amount);
            EXPECT_EQ(CellAmount(cells, rowOf(*d.Person), column), Yuan(amountOf(d, c.Amount)))
                << d.Person->Name;
        }
        EXPECT_EQ(CellAmount(*footer->model(), 0, column), Yuan(sum));
    }

    // --- the only child's income of the month changed in its cell, ended by Enter: accepted
    // beside her whole year's elderly support.
    Host->Boxes.clear();
    TypeAmount(grid, rowOf(Clerk), incomeColumn, ClerkIncome);
    EXPECT_EQ(Host->Boxes, std::vector<std::string>{});
    EXPECT_EQ(CellAmount(cells, rowOf(Clerk), incomeColumn), Yuan(ClerkIncome));
    EXPECT_EQ(CellAmount(cells, rowOf(Clerk), totalColumn), Yuan(deductions[0].Total()));

    // --- the calculation from the main view's step, the colleague's earlier months told to
    // the tax authority first. The hand-worked table is November's; another month follows the
    // same rule.
    EXPECT_EQ(WorkedMonth(11), std::vector<TWorkedTax>(std::begin(November), std::end(November)));
    const std::vector<TWorkedTax> worked = WorkedMonth(months);
    const std::string djxh = DemoDjxh(CompanyNumber);
    for (int k = 1; k < months; ++k) {
        const std::string body =
            R"({"djxh":")" + djxh + R"(","sfzjlxdm":"201","sfzjhm":")" + Colleague.Id() +
            R"(","sdxmDm":"0101","sdyf":")" +
            QDate(IncomeMonth().year(), k, 1).toString("yyyyMM").toStdString() +
            R"(","sre":")" + Yuan(ColleagueIncome) + R"(","zxkc":"0.00","yjse":")" +
            Yuan(ColleagueEarlierTax) + R"("})";
        std::string answer;
        ASSERT_TRUE(DeclaredElsewhere(Host->Server(), body, answer)) << body << " " << answer;
    }
    Click(report, "btnBack");
    ASSERT_TRUE(WaitFor([&] {
        main = Host->Shown();
        return main && main->objectName() == "frm_YKYJView_Main";
    }));
    Host->Boxes.clear();
    Click(main, "btnTaxCalc");
    const TPerson* persons[] = {&Clerk, &Colleague};
    std::map<std::string, TWorkedTax> byName;
    for (size_t i = 0; i < std::size(persons); ++i) byName[persons[i]->Name] = worked[i];
    QWidget* calc = CalculatedView(main, byName);
    ASSERT_NE(calc, nullptr) << ::testing::PrintToString(Host->Boxes);
    const TGridRows taxes = GridRows(calc, QStringLiteral("姓名"));
    EXPECT_EQ(taxes.size(), std::size(persons));
    for (size_t i = 0; i < std::size(persons); ++i) ExpectTaxRow(taxes, persons[i]->Name, worked[i]);
    EXPECT_EQ(Child<QLabel>(calc, "lblYBTSE")->text().toStdString(),
              Yuan(worked[0].YBTSE + worked[1].YBTSE));
    EXPECT_EQ(Host->Boxes, std::vector<std::string>{});
}

TEST(DeductionRoad, EachKindAddedListedAcrossRestartsAndDeductedInTheMonthsTax) {
    EXPECT_EQ(RunStages("DeductionStage", {"RegisterWithTwoPersons", "AddOneRecordOfEachKind",
                                           "RecordsListedAfterRestartThenTheMonthCalculated"},
                        InstallVariable, UserDataVariable),
              std::vector<std::string>{});
}

}  // namespace
}  // namespace host
