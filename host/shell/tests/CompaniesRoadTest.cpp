// Two companies in one installation as a clerk runs them: the first registered by the wizard,
// multi-company mode set, a second company added through 多企业管理 and entered there. The second
// company's month goes the whole road: persons submitted with their feedback, the wages of the
// month, the calculation, the declaration and its feedback; nothing of it lands in the first
// company's store. Entering the other company closes every page of the one left, with what the
// clerk was typing in it.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QWindow>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../MainFrame.h"
#include "DemoHost.h"
#include "QtShellApp.h"
#include "RoadDialogs.h"
#include "RoadFigures.h"
#include "StageHost.h"
#include "StoreRows.h"
#include "rtl/IniFile.h"
#include "testing/ErrorChannel.h"
#include "testing/FixtureInstall.h"
#include "testing/QtTyping.h"
#include "testing/ViewFixture.h"

namespace host {
namespace {

using namespace qttest;
using namespace qttest::figures;

const char* const FirstNumber = "91440300MA5G8QK36X";
const char* const SecondNumber = "91310115MA1H7XQ38K";
// The demo server names a company after the last four characters of its number.
const char* const FirstName = "演示企业K36X";
const char* const SecondName = "演示企业Q38K";

struct TPerson {
    const char* Name;
    const char* First17;
    int64_t Income;  // the month's wage, in cents
    std::string Id() const { return std::string(First17) + testsupport::IdCheckChar(First17); }
};
// The second company's staff.
const TPerson Staff[] = {{"刘志强", "44030519880716004", 8000000},
                         {"赵敏", "44030519920228006", 7000000}};

QDate IncomeMonth() { return QDate::currentDate().addMonths(-1); }

// --- the store as the clerk can't see it

// --- gestures

// Opens the frame's 系统 menu and clicks its entry `action` (the export it runs).
void FrameAction(THostApp& app, const char* action) {
    QMainWindow* frame = &app.Frame();
    auto* menu = frame->findChild<QMenu*>("FrameActions");
    ASSERT_NE(menu, nullptr);
    QMenuBar* bar = frame->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); }));
    auto* entry = menu->findChild<QAction*>(action);
    ASSERT_NE(entry, nullptr) << action;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
}

// The company manager's rows by number; a click on the enter icon of `number`.
std::vector<std::string> Numbers(QWidget* manager) {
    std::vector<std::string> numbers;
    auto* grid = manager->findChild<QTableWidget*>("VSTMain");
    for (int r = 0; grid && r < grid->rowCount(); ++r)
        numbers.push_back(grid->item(r, 2)->text().toStdString());
    return numbers;
}
void EnterCompany(QWidget* manager, const char* number) {
    auto* grid = Child<QTableWidget>(manager, "VSTMain");
    ASSERT_NE(grid, nullptr);
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 2)->text() == QString::fromUtf8(number)) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(r, 8)).center());
            return;
        }
    ADD_FAILURE() << number << " is not listed";
}

class CompaniesRoad : public ::testing::Test {
protected:
    CompaniesRoad() : Host(Install.Root(), Install.UserDataDir(), FirstNumber, "companiesroad_") {}

    std::filesystem::path Database() const { return Install.Root() / DatabaseEntry; }
    std::string CompanyId(const char* number) {
        const auto ids = Rows(Database(), std::string("SELECT KJYWRID FROM KJYWRXXB WHERE "
                                                      "KJYWRBM = '") + number + "'");
        EXPECT_EQ(ids.size(), 1u) << number;
        return ids.empty() ? "" : ids.front();
    }
    // The month's wage rows of a company: person's id number, income item and income.
    std::vector<std::string> WageRows(const std::string& company) {
        return Rows(Database(),
                    "SELECT p.ZZHM, w.SDXM, printf('%.2f', w.SRE) FROM Ulv_YKYJ_GZXJB w "
                    "LEFT JOIN NSRJCXXZB p ON p.NSRID = w.NSRID AND p.KJYWRID = w.KJYWRID "
                    "WHERE w.KJYWRID = " + company + " ORDER BY p.ZZHM");
    }
    std::string Current() {
        auto portal = rtl::Query<IPlatformPortal>(Host.App().PlatformManager());
        return portal ? portal->GetCurrentCompanyKey() : std::string();
    }
    // Enters `number` by its icon in 多企业管理, as a clerk does from any page.
    void Switch(const char* number) {
        Host.Dialogs.Expect("TFrmCompanyMgrView",
                            [number](QWidget* manager) { EnterCompany(manager, number); });
        ASSERT_NO_FATAL_FAILURE(FrameAction(Host.App(), "ShowMutilCompanyViewer"));
        ASSERT_TRUE(WaitFor([&] { return Current() == number; }, 20000))
            << Current() << " " << ::testing::PrintToString(Host.Boxes);
        WaitFor([&] { return Host.Dialogs.ExpectedLeft().empty(); }, 3000);
    }
    // The report fill of the month's wages from the main view's first item.
    QTreeView* WageReport(QWidget* main, QWidget*& report) {
        QTreeWidget* items = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            items = VisibleChild<QTreeWidget>(main, "VSTMain");
            return items && items->topLevelItemCount() > 0;
        }));
        if (!items) return nullptr;
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {},
                          items->visualRect(items->model()->index(0, 4)).center());
        EXPECT_TRUE(WaitFor([&] {
            report = Host.Shown();
            return report && report->objectName() == "frm_YKYJView_ReportFill";
        }));
        QTreeView* grid = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            grid = VisibleChild<QTreeView>(report, "vstMain");
            return grid && grid->model()->rowCount() == int(std::size(Staff));
        })) << ::testing::PrintToString(Host.Boxes);
        return grid;
    }
    // The first opening of the month's wages: the wizard makes a zero row for each person.
    QTreeView* ZeroWageReport(QWidget* main, QWidget*& report) {
        ExpectZeroWageWizard(Host.Dialogs);
        QTreeView* grid = WageReport(main, report);
        EXPECT_TRUE(WaitFor([&] { return Host.Dialogs.ExpectedLeft().empty(); }, 10000))
            << Host.Dialogs.ExpectedLeft();
        return Host.Dialogs.ExpectedLeft().empty() ? grid : nullptr;
    }

    // The first company registered by the wizard, multi-company mode set (the user
    // configuration's application mode, which 应用模式设置 saves), the second added by the
    // standard route in 多企业管理 and entered by its icon.
    void EnterSecondCompany() {
        ExpectRegistration(Host.Dialogs, FirstNumber);
        ASSERT_NO_FATAL_FAILURE(Host.Start());
        {
            auto* platform = Host.App().PlatformManager();
            rtl::TIniFile ini(platform->GetSubAppUserConfigFile(platform->GetCurrentSubAppCode()));
            ini.WriteString("SysConfig", "AppMode", "2");
            ini.UpdateFile();
        }

        std::vector<std::string> listed;
        Host.Dialogs.Expect("TFrmCompanyMgrView", [&](QWidget* manager) {
            // The watch answers a dialog opened from within this answer as well.
            Host.Dialogs.Expect("Tfrm_NewCompany_STD", [](QWidget* d) {
                TypeAndLeave(Child<QLineEdit>(d, "edtNSRSBH"), QString::fromUtf8(SecondNumber));
                TypeAndLeave(Child<QLineEdit>(d, "edtQRNSRSBH"), QString::fromUtf8(SecondNumber));
                Click(d, "btnSave");
                EXPECT_FALSE(d->isVisible()) << TDialogWatch::Describe(d);
                if (d->isVisible()) Reject(d);
            });
            Click(manager, "btnAdd");
            listed = Numbers(manager);
            EnterCompany(manager, SecondNumber);
        });
        // The company entered has no security type yet: it is asked as at the first registration.
        bool askedType = false;
        Host.Dialogs.Expect("申报安全类型选择", [&](QWidget* d) {
            askedType = true;
            auto* types = Child<QComboBox>(d, "cbxCertType");
            if (!types) return Reject(d);
            const int index = types->findText(QStringLiteral("数字证书（CA）"));
            EXPECT_GE(index, 0);
            types->setCurrentIndex(index);
            Click(d, "btnSave");
            EXPECT_FALSE(d->isVisible());
            if (d->isVisible()) Reject(d);
        });
        Host.Boxes.clear();
        ASSERT_NO_FATAL_FAILURE(FrameAction(Host.App(), "ShowMutilCompanyViewer"));
        ASSERT_TRUE(WaitFor([&] { return Current() == SecondNumber; }, 20000))
            << Current() << " " << ::testing::PrintToString(Host.Boxes);
        WaitFor([&] { return Host.Dialogs.ExpectedLeft().empty(); }, 3000);
        EXPECT_EQ(listed.size(), 2u) << ::testing::PrintToString(listed);
        EXPECT_TRUE(askedType);
        EXPECT_NE(Host.App().Frame().Caption().find(SecondName), std::string::npos)
            << Host.App().Frame().Caption();
        const std::string first = CompanyId(FirstNumber), second = CompanyId(SecondNumber);
        ASSERT_NE(first, second);
        // The tax server issued the income items to the added company as to the first.
        for (const std::string& company : {first, second})
            EXPECT_EQ(Rows(Database(), "SELECT COUNT(*) FROM PZB_NEW WHERE LXID = 'sdxxGz' AND "
                                       "KJYWRID = " + company),
                      std::vector<std::string>{"1"})
                << company;
    }
    // The second company's persons, added in the persons view and submitted and accepted.
    void SubmitStaff(QWidget*& persons) {
        Host.Dialogs.Expect("Form1", Reject);
        persons = Host.Open("M9300-02-01-00-00", "frmNsrMgrView");
        ASSERT_NE(persons, nullptr);
        WaitFor([&] { return Host.Dialogs.ExpectedLeft().empty(); }, 3000);
        ASSERT_TRUE(TStageHost::WaitForFirstLoad(persons));
        for (const TPerson& p : Staff)
            ASSERT_TRUE(Host.AddPerson(persons, QString::fromUtf8(p.Name), QString::fromStdString(p.Id())))
                << p.Name << ::testing::PrintToString(Host.Boxes);
        Host.Dialogs.Expect("报送", [](QWidget* w) { Answer(w, QMessageBox::Yes); });
        Host.Boxes.clear();
        Click(persons, "btnBSDJ");
        EXPECT_EQ(Host.Boxes, std::vector<std::string>{"人员信息报送成功，请稍后获取反馈。"});
        std::string feedback;
        Host.Dialogs.Expect("人员信息反馈结果", [&](QWidget* w) {
            feedback = TDialogWatch::Describe(w);
            Reject(w);
        });
        Click(persons, "btnHQFK");
        EXPECT_NE(feedback.find("其中报送成功[2]位"), std::string::npos) << feedback;
    }

    testsupport::TFixtureInstall Install;
    TStageHost Host;
};

TEST_F(CompaniesRoad, SecondCompanyAddedThroughTheManagerDeclaresItsMonth) {
    ASSERT_NO_FATAL_FAILURE(EnterSecondCompany());
    const std::string first = CompanyId(FirstNumber), second = CompanyId(SecondNumber);
    QWidget* persons = nullptr;
    ASSERT_NO_FATAL_FAILURE(SubmitStaff(persons));

    // --- the main view: every income item named.
    Click(persons, "btnSBBBS");
    QWidget* main = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        main = Host.Shown();
        return main && main->objectName() == "frm_YKYJView_Main";
    }));
    auto* items = Child<QTreeWidget>(main, "VSTMain");
    ASSERT_NE(items, nullptr);
    ASSERT_GT(items->topLevelItemCount(), 1);
    for (int i = 0; i < items->topLevelItemCount(); ++i)
        EXPECT_FALSE(items->topLevelItem(i)->text(0).trimmed().isEmpty()) << "item " << i;
    EXPECT_EQ(items->topLevelItem(0)->text(0), QStringLiteral("正常工资薪金所得"));

    // --- the wages: a zero row for each person made by the wizard, the incomes typed.
    Host.Boxes.clear();
    QWidget* report = nullptr;
    QTreeView* grid = ZeroWageReport(main, report);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Host.Boxes, std::vector<std::string>{"系统已根据人员登记信息生成了[" +
                                                   IncomeMonth().toString("yyyyMM").toStdString() +
                                                   "]月份的工资薪金数据，请检查！"});
    // The generated rows carry their income item.
    EXPECT_EQ(WageRows(second),
              (std::vector<std::string>{Staff[0].Id() + "|0101|0.00", Staff[1].Id() + "|0101|0.00"}));
    const QAbstractItemModel* cells = grid->model();
    const int nameColumn = ColumnCaptioned(*cells, QStringLiteral("*姓名"));
    const int incomeColumn = ColumnCaptioned(*cells, QStringLiteral("*本期收入"));
    ASSERT_TRUE(nameColumn >= 0 && incomeColumn >= 0);
    auto rowOf = [&](const TPerson& p) {
        return RowWith(*grid->model(), nameColumn, QString::fromUtf8(p.Name));
    };
    Host.Boxes.clear();
    for (const TPerson& p : Staff) TypeAmount(grid, rowOf(p), incomeColumn, p.Income);
    EXPECT_EQ(Host.Boxes, std::vector<std::string>{});
    EXPECT_EQ(WageRows(second), (std::vector<std::string>{Staff[0].Id() + "|0101|80000.00",
                                                          Staff[1].Id() + "|0101|70000.00"}));

    // --- the month calculated, declared and its feedback fetched.
    main = Host.MainView();
    ASSERT_NE(main, nullptr);
    const int month = IncomeMonth().month();
    std::map<std::string, TWorkedTax> worked{
        {Staff[0].Name, WorkTax(Staff[0].Income, month, 0, 0, 0)},
        {Staff[1].Name, WorkTax(Staff[1].Income, month, 0, 0, 0)}};
    // Both employed all year and paid nothing before the month: the month's income against the
    // basic deduction of every month so far.
    Host.Boxes.clear();
    Click(main, "btnTaxCalc");
    QWidget* calc = CalculatedView(main, worked);
    ASSERT_NE(calc, nullptr) << ::testing::PrintToString(Host.Boxes);
    const TGridRows taxes = GridRows(calc, QStringLiteral("姓名"));
    EXPECT_EQ(taxes.size(), std::size(Staff));
    int64_t due = 0;
    for (const auto& [name, t] : worked) {
        ExpectTaxRow(taxes, name, t);
        due += t.YBTSE;
    }
    EXPECT_EQ(Child<QLabel>(calc, "lblYBTSE")->text().toStdString(), Yuan(due));

    QWidget* declare = Host.DeclareView(main);
    ASSERT_NE(declare, nullptr);
    auto* status = Child<QLabel>(declare, "lblStatus");
    auto* action = Child<QPushButton>(declare, "btnTwo");
    auto* memo = Child<QPlainTextEdit>(declare, "mmoInfo");
    ASSERT_TRUE(status && action && memo);
    EXPECT_EQ(status->text(), QStringLiteral("未申报"));
    QTest::mouseClick(action, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return action->text() == QStringLiteral("获取反馈"); }, 20000))
        << memo->toPlainText().toStdString() << ::testing::PrintToString(Host.Boxes);
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return status->text() == QStringLiteral("申报成功,未扣款"); }, 20000))
        << status->text().toStdString() << " " << memo->toPlainText().toStdString();
    EXPECT_EQ(WageRows(first), std::vector<std::string>{});
    // Nothing on the road failed: the log's error channel is empty.
    EXPECT_EQ(testsupport::ErrorChannelLines(Install.UserDataDir() / "log"),
              std::vector<std::string>{});
}

// 多企业管理 from a page of the company worked in: every page of that company closes before
// the other is entered. A correction typed in its report fill and not yet ended is ended by the
// close and saved where it was typed; a value the report fill refuses keeps the page and the
// company.
TEST_F(CompaniesRoad, SwitchClosesThePagesOfTheCompanyLeft) {
    ASSERT_NO_FATAL_FAILURE(EnterSecondCompany());
    const std::string first = CompanyId(FirstNumber), second = CompanyId(SecondNumber);
    // A deduction list and the persons view stay open behind the report fill.
    const QPointer<QWidget> deductions = Host.Open("M9300-08-02-00-00", "TFrm_ZXFJKCZFZJ");
    ASSERT_TRUE(deductions);
    QWidget* shown = nullptr;
    ASSERT_NO_FATAL_FAILURE(SubmitStaff(shown));
    const QPointer<QWidget> persons = shown;
    const QPointer<QWidget> main = Host.MainView();
    ASSERT_TRUE(main);
    QWidget* page = nullptr;
    QTreeView* grid = ZeroWageReport(main, page);
    ASSERT_NE(grid, nullptr);
    const QPointer<QWidget> report = page;
    const int nameColumn = ColumnCaptioned(*grid->model(), QStringLiteral("*姓名"));
    const int incomeColumn = ColumnCaptioned(*grid->model(), QStringLiteral("*本期收入"));
    ASSERT_TRUE(nameColumn >= 0 && incomeColumn >= 0);
    auto rowOf = [&](QTreeView* g, const TPerson& p) {
        return RowWith(*g->model(), nameColumn, QString::fromUtf8(p.Name));
    };
    // One income ended (stored at once), a correction of the other typed and left open.
    TypeAmount(grid, rowOf(grid, Staff[0]), incomeColumn, Staff[0].Income);
    const QPointer<QLineEdit> open =
        TypeAmount(grid, rowOf(grid, Staff[1]), incomeColumn, 1234567, false);
    ASSERT_TRUE(open);
    const std::vector<std::string> corrected{Staff[0].Id() + "|0101|80000.00",
                                             Staff[1].Id() + "|0101|12345.67"};

    Host.Boxes.clear();
    ASSERT_NO_FATAL_FAILURE(Switch(FirstNumber));
    // A page left open would take the clerk's Enter in the other company.
    if (open && open->isVisible()) {
        QTest::keyClick(open, Qt::Key_Return);
        QApplication::processEvents();
    }
    EXPECT_TRUE(WaitFor([&] { return !report && !main && !persons && !deductions; }, 5000))
        << "left open: " << (report ? "report fill " : "") << (main ? "main view " : "")
        << (persons ? "persons " : "") << (deductions ? "deductions" : "");
    EXPECT_EQ(Host.Boxes, std::vector<std::string>{});
    EXPECT_NE(Host.App().Frame().Caption().find(FirstName), std::string::npos)
        << Host.App().Frame().Caption();
    EXPECT_EQ(WageRows(second), corrected);
    EXPECT_EQ(WageRows(first), std::vector<std::string>{});

    // --- back in the second company: its report fill opens anew with the correction.
    ASSERT_NO_FATAL_FAILURE(Switch(SecondNumber));
    QWidget* again = Host.MainView();
    ASSERT_NE(again, nullptr);
    grid = WageReport(again, page);
    ASSERT_NE(grid, nullptr);
    EXPECT_NE(page, report.data());
    EXPECT_EQ(CellAmount(*grid->model(), rowOf(grid, Staff[1]), incomeColumn), "12345.67");

    // --- a value the report fill refuses: its close is refused, and with it the switch.
    const QPointer<QLineEdit> refused =
        ClickCell(grid, grid->model()->index(rowOf(grid, Staff[0]), incomeColumn));
    ASSERT_TRUE(refused);
    QTest::keyClick(refused, Qt::Key_A, Qt::ControlModifier);
    testsupport::TypeAsUser(refused, QStringLiteral("-5000"));
    const QPointer<QWidget> kept = page;
    Host.Boxes.clear();
    Host.Dialogs.Expect("TFrmCompanyMgrView",
                        [](QWidget* manager) { EnterCompany(manager, FirstNumber); });
    ASSERT_NO_FATAL_FAILURE(FrameAction(Host.App(), "ShowMutilCompanyViewer"));
    EXPECT_TRUE(WaitFor([&] { return !Host.Boxes.empty(); }, 10000));
    EXPECT_EQ(Host.Boxes,
              std::vector<std::string>{"【*本期收入】编辑错误:项目[本期收入]不能小于零！"});
    EXPECT_EQ(Current(), SecondNumber);
    EXPECT_NE(Host.App().Frame().Caption().find(SecondName), std::string::npos)
        << Host.App().Frame().Caption();
    ASSERT_TRUE(kept);
    EXPECT_EQ(Host.Shown(), kept.data());
    EXPECT_EQ(WageRows(second), corrected);
    // The clerk drops the refused value: the switch goes through.
    ASSERT_TRUE(refused && refused->isVisible());
    QTest::keyClick(refused, Qt::Key_Escape);
    ASSERT_NO_FATAL_FAILURE(Switch(FirstNumber));
    EXPECT_TRUE(WaitFor([&] { return !kept; }, 5000));
    EXPECT_EQ(WageRows(second), corrected);
    EXPECT_EQ(WageRows(first), std::vector<std::string>{});

    // --- the window closed by its title bar: an edit left open is saved, a refused one keeps
    // the window open.
    ASSERT_NO_FATAL_FAILURE(Switch(SecondNumber));
    grid = WageReport(Host.MainView(), page);
    ASSERT_NE(grid, nullptr);
    const QPointer<QLineEdit> bad =
        ClickCell(grid, grid->model()->index(rowOf(grid, Staff[0]), incomeColumn));
    ASSERT_TRUE(bad);
    QTest::keyClick(bad, Qt::Key_A, Qt::ControlModifier);
    testsupport::TypeAsUser(bad, QStringLiteral("-1"));
    QWindow* window = Host.App().Frame().windowHandle();
    ASSERT_NE(window, nullptr);
    Host.Boxes.clear();
    window->close();
    EXPECT_TRUE(WaitFor([&] { return !Host.Boxes.empty(); }, 10000));
    EXPECT_TRUE(Host.App().Frame().isVisible());
    ASSERT_TRUE(bad && bad->isVisible());
    QTest::keyClick(bad, Qt::Key_Escape);
    const QPointer<QLineEdit> left =
        TypeAmount(grid, rowOf(grid, Staff[0]), incomeColumn, 2222222, false);
    ASSERT_TRUE(left);
    window->close();
    EXPECT_TRUE(WaitFor([&] { return !Host.App().Frame().isVisible(); }, 5000));
    EXPECT_EQ(WageRows(second), (std::vector<std::string>{Staff[0].Id() + "|0101|22222.22",
                                                          Staff[1].Id() + "|0101|12345.67"}));
}

}  // namespace
}  // namespace host
