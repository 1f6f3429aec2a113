// A clerk imports and then closes the client by the title bar of its main window, under a real
// window manager: for each kind of import, a process of its own that imports, closes and ends.
// What the import left behind in the plug-ins must go while the services it points to are
// still there: the process ends with 0 and the sanitizers have nothing to report. Among them an
// import that SIGTERM ends in the middle of its save: the persons are all there or none.
#include <gtest/gtest.h>

#include "DemoHost.h"
#include "EndAtMoment.h"
#include "ImportSteps.h"
#include "QtShellApp.h"
#include "RoadDialogs.h"
#include "RoadFigures.h"
#include "StageHost.h"
#include "StoreRows.h"

#include <QApplication>
#include <QDate>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testing/ViewFixture.h"
#include "workbook/Cell.h"
#include "workbook/CellText.h"
#include "workbook/Reader.h"
#include "workbook/TemplateEditor.h"

namespace host {
namespace {

using namespace qttest;
using namespace qttest::figures;
namespace fs = std::filesystem;

constexpr const char* InstallVariable = "ULV_CLOSE_ROAD_INSTALL";
constexpr const char* UserDataVariable = "ULV_CLOSE_ROAD_USER_DATA";
const char* const CompanyNumber = "91110105MA01CLS07X";

// The clerk, added by the editor, whose incomes and deductions the workbooks bring; her
// colleague comes in by the persons' workbook. A resident id ends in its check character.
const char* const ClerkName = "孙丽娜";
const char* const ColleagueName = "周建国";
std::string ClerkId() { return Id("11010519860412001"); }
std::string ColleagueId() { return Id("11010519800315005"); }

// Who a row is for, as the workbooks name a person.
TCells Clerk() { return {{"姓名", ClerkName}, {"证照类型", "居民身份证"}, {"证照号码", ClerkId()}}; }
TCells Colleague() {
    return {{"姓名", ColleagueName}, {"证照类型", "居民身份证"}, {"证照号码", ColleagueId()}};
}

// --- the steps: each a process of its own that ends by the title bar's close

struct TStep {
    const char* Name;
    std::function<void(TStageHost& host, const fs::path& root)> Run;
    // The signal that ends the stage's host in the middle of its step; 0: the step ends.
    int EndSignal = 0;
};

void Register(TStageHost& host, const fs::path&) {
    ExpectRegistration(host.Dialogs, CompanyNumber);
    ASSERT_NO_FATAL_FAILURE(host.Start());
    host.Dialogs.Expect("Form1", Reject);
    QWidget* persons = host.Open("M9300-02-01-00-00", "frmNsrMgrView");
    ASSERT_NE(persons, nullptr);
    WaitFor([&] { return host.Dialogs.ExpectedLeft().empty(); }, 3000);
    ASSERT_TRUE(TStageHost::WaitForFirstLoad(persons));
    ASSERT_TRUE(host.AddPerson(persons, QString::fromUtf8(ClerkName),
                               QString::fromStdString(ClerkId())))
        << ::testing::PrintToString(host.Boxes);
}

// The persons view's "导入" → "导入文件" with the colleague in the shipped person template.
void ImportPersons(TStageHost& host, const fs::path& root) {
    host.ExpectLogin();
    ASSERT_NO_FATAL_FAILURE(host.Start());
    // Not employed: the labour remuneration's payee.
    TCells colleague = Colleague();
    colleague.insert(colleague.end(),
                     {{"国籍(地区)", "中国"}, {"手机号码", "13900139000"}, {"是否雇员", "否"}});
    const fs::path book = FromTemplate(root, "人员信息.xls", colleague);
    QWidget* persons = host.Open("M9300-02-01-00-00", "frmNsrMgrView");
    ASSERT_NE(persons, nullptr);
    ASSERT_TRUE(TStageHost::WaitForFirstLoad(persons));
    host.Dialogs.Expect("导入Excel文件", Choose(book));
    Pick(Child<QWidget>(persons, "btnImport"), 0);
    ASSERT_NO_FATAL_FAILURE(SubmitRows(persons, host, 1));
}

// The persons a workbook brings while SIGTERM ends the host: enough for their save to pump
// the events in the middle of its transaction.
constexpr int TermRows = 200;

// The persons view's import of many employees, its save ended by SIGTERM part of the way. The
// host takes no SIGTERM of its own: the default action ends it at once, running no exit handler,
// and the database keeps all of the persons or none; the next stage starts the host on it again.
void ImportPersonsEndedByTerm(TStageHost& host, const fs::path& root) {
    host.ExpectLogin();
    ASSERT_NO_FATAL_FAILURE(host.Start());
    const fs::path book =
        FromTemplate(root, "人员信息.xls", Employees(0, TermRows), "导入-员工.xls");
    QWidget* persons = host.Open("M9300-02-01-00-00", "frmNsrMgrView");
    ASSERT_NE(persons, nullptr);
    ASSERT_TRUE(TStageHost::WaitForFirstLoad(persons));
    host.Dialogs.Expect("导入Excel文件", Choose(book));
    Pick(Child<QWidget>(persons, "btnImport"), 0);
    QWidget* result = ImportResult(persons, host, TermRows);
    ASSERT_NE(result, nullptr);
    TEndAtMoment end(host.App(), TEnd::Term, PersonsBeingSaved);
    ClickCaption(result, QStringLiteral("提交数据"));
    ADD_FAILURE() << "the save ended before SIGTERM came" << ::testing::PrintToString(host.Boxes);
}

// An income item's report fill, opened by its row of the main view ("填写"), its "导入" →
// "导入数据" with the clerk's income in the item's shipped template; `more`: what else the item
// needs of a row.
std::function<void(TStageHost&, const fs::path&)> ImportIncome(int row, const char* templ,
                                                               TCells more = {}) {
    return [row, templ, more](TStageHost& host, const fs::path& root) {
        host.ExpectLogin();
        ASSERT_NO_FATAL_FAILURE(host.Start());
        TCells cells{{"本期收入", "8000.00"}};
        cells.insert(cells.end(), more.begin(), more.end());
        // The clerk's, unless `more` names whose.
        if (std::none_of(more.begin(), more.end(), [](const auto& c) { return c.first == "姓名"; })) {
            const TCells clerk = Clerk();
            cells.insert(cells.end(), clerk.begin(), clerk.end());
        }
        const fs::path book = FromTemplate(root, templ, cells);
        ASSERT_NO_FATAL_FAILURE(ImportIncomeBook(host, row, book, 1));
    };
}

// The deduction list's "导入" → "导入文件" over a folder holding the clerk's workbook, filled from
// the shipped template: read by the batch reader, the summary shown and closed.
void ImportDeductions(TStageHost& host, const fs::path& root) {
    host.ExpectLogin();
    ASSERT_NO_FATAL_FAILURE(host.Start());
    const fs::path folder = root / "扣除导入";
    fs::create_directories(folder);
    {
        workbook::TemplateEditor editor(root / ClientEntry /
                                        "Help/zy/专项附加扣除信息导入模版.xls");
        auto fill = [&](size_t sheet, const TCells& cells) {
            for (const auto& [cell, text] : cells) {
                const auto ref = workbook::ParseCellRef(cell);
                editor.SetText(sheet, ref->Col, ref->Row, text);
            }
        };
        fill(1, {{"D1", Year()}, {"D2", "居民身份证"}, {"J2", ClerkId()}, {"D6", "无"}});
        // A degree studied through the deduction year, on the continuing-education sheet.
        const int year = std::stoi(Year());
        fill(3, {{"B4", std::to_string(year - 1) + "-09"},
                 {"C4", std::to_string(year + 2) + "-06"},
                 {"D4", "大学本科"}});
        editor.SaveAs(folder / (std::string(ClerkName) + ".xls"));
    }
    QWidget* list = host.Open("M9300-08-03-00-00", "TFrm_ZXFJKCZNJY");
    ASSERT_NE(list, nullptr);
    host.Dialogs.Expect("选择专项附加扣除信息文件夹", Choose(folder));
    host.Dialogs.Expect("其中[1]个文件导入成功", Reject);
    Pick(Child<QWidget>(list, "btn_Import"), 0);
    EXPECT_TRUE(WaitFor([&] { return host.Dialogs.ExpectedLeft().empty(); }, 120000))
        << host.Dialogs.ExpectedLeft() << ::testing::PrintToString(host.Dialogs.Unexpected);
}

// The costs of a payment of 8000.00 from which a fifth is deducted.
const TCells Costs{{"费用", "1600.00"}};
// Labour remuneration is no employee's: the colleague's.
TCells ColleaguesLabour() {
    TCells cells = Colleague();
    cells.insert(cells.end(), Costs.begin(), Costs.end());
    return cells;
}

// In the order they run: the company and the clerk first.
const std::vector<TStep>& Steps() {
    static const std::vector<TStep> steps{
        {"Register", Register},
        {"Persons", ImportPersons},
        {"PersonsEndedByTerm", ImportPersonsEndedByTerm, SIGTERM},
        // The income items in the main view's order, each by its own template.
        {"Wages", ImportIncome(0, "综合所得预扣预缴-正常工资薪金所得.xls")},
        {"AnnualBonus", ImportIncome(1, "综合所得预扣预缴-全年一次性奖金.xls")},
        // An annuity paid out monthly: what was paid in, and the months it spreads over.
        {"Annuity", ImportIncome(2, "综合所得预扣预缴-企业年金.xls",
                                 {{"全部缴费额", "100000.00"}, {"分摊月份数", "1"}})},
        {"Labour", ImportIncome(3, "综合所得预扣预缴-劳务报酬所得.xls", ColleaguesLabour())},
        {"Authors", ImportIncome(4, "综合所得预扣预缴-稿酬所得.xls", Costs)},
        {"Royalties", ImportIncome(5, "综合所得预扣预缴-特许权使用费所得.xls", Costs)},
        {"Deductions", ImportDeductions},
    };
    return steps;
}

class CloseStage : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override {
        const char* root = std::getenv(InstallVariable);
        const char* userData = std::getenv(UserDataVariable);
        if (!root || !userData) GTEST_SKIP() << "a stage of CloseRoad";
        Root = root;
        Host = std::make_unique<TStageHost>(root, userData, CompanyNumber, "closeroad_");
    }
    void TearDown() override { Host.reset(); }

    fs::path Root;
    std::unique_ptr<TStageHost> Host;
};

TEST_P(CloseStage, ThenTheTitleBarsClose) {
    // A step its signal ends never comes back.
    ASSERT_NO_FATAL_FAILURE(Steps()[GetParam()].Run(*Host, Root));
    // The close button of the title bar: the window manager asks the main window to close.
    QWindow* window = Host->App().Frame().windowHandle();
    ASSERT_NE(window, nullptr);
    window->close();
    EXPECT_TRUE(WaitFor([&] { return !Host->App().Frame().isVisible(); }, 10000))
        << ::testing::PrintToString(Host->Boxes);
}

INSTANTIATE_TEST_SUITE_P(Each, CloseStage, ::testing::Range<size_t>(0, Steps().size()),
                         [](const auto& info) { return std::string(Steps()[info.param].Name); });

// The leak report a stage may end with that is Qt's alone, as a stage printed it; one frame of
// ours makes it ours.
TEST(CloseRoad, OnlyALeakMadeInsideQtIsLeftToQt) {
    const std::string qt =
        "[  PASSED  ] 1 test.\n"
        "==2789==ERROR: LeakSanitizer: detected memory leaks\n\n"
        "Direct leak of 152 byte(s) in 1 object(s) allocated from:\n"
        "    #0 0x7a248d in operator new(unsigned long) (/b/host_closeroad_tests+0x7a248d)\n"
        "    #1 0x7f4f721f3481  (/lib/x86_64-linux-gnu/libQt6Core.so.6+0x1f3481)\n\n"
        "Indirect leak of 66 byte(s) in 1 object(s) allocated from:\n"
        "    #0 0x77135e in malloc (/b/host_closeroad_tests+0x77135e)\n"
        "    #1 0x7f4f721f72b2 in QArrayData::allocate(QArrayData**, long long, long long, "
        "long long, QArrayData::AllocationOption) (/lib/x86_64-linux-gnu/libQt6Core.so.6+0x1f72b2)\n"
        "    #2 0x2596683674e3edff  (<unknown module>)\n"
        "    #3 0x7f4f7147d9ff  (/lib/x86_64-linux-gnu/libQt6DBus.so.6+0xb19ff)\n\n"
        "SUMMARY: AddressSanitizer: 218 byte(s) leaked in 2 allocation(s).\n";
    std::string ours = qt;
    ours.insert(ours.find("    #3"),
                "    #2 0x7f4f7147d9ff in host::THostApp::Finish() (/b/lib/libhost.so+0x1234)\n");
    const struct {
        const char* Name;
        std::string Output;
        bool QtOnly;
    } cases[] = {{"Qt's D-Bus thread", qt, true},
                 {"a frame of ours", ours, false},
                 {"no report", "[  PASSED  ] 1 test.\n", false},
                 {"a report cut off", qt.substr(0, qt.find("SUMMARY")), false}};
    for (const auto& c : cases) EXPECT_EQ(OnlyQtsOwnLeaks(c.Output), c.QtOnly) << c.Name;
}

TEST(CloseRoad, EachImportThenTheTitleBarsCloseEndsTheHostCleanly) {
    // The close is the window manager's: offscreen there is none.
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "runs under scripts/with-x11";
    // The persons before the import SIGTERM ends: afterwards there are as many or all of the
    // workbook's more.
    std::string before;
    std::vector<TStage> stages;
    for (const TStep& step : Steps()) {
        TStage stage{std::string("ThenTheTitleBarsClose/") + step.Name, step.EndSignal, {}};
        const fs::path database = fs::path(DatabaseEntry);
        if (step.EndSignal == 0) {
            stage.After = [&before, database](const fs::path& root) {
                before = StoreValue(root / database, "SELECT COUNT(*) FROM NSRJCXXZB");
            };
        } else {
            stage.After = [&before, database](const fs::path& root) {
                EXPECT_EQ(StoreValue(root / database, "PRAGMA integrity_check"), "ok");
                const std::string after =
                    StoreValue(root / database, "SELECT COUNT(*) FROM NSRJCXXZB");
                const std::string all = std::to_string(std::stoi(before) + TermRows);
                EXPECT_TRUE(after == before || after == all)
                    << "before " << before << ", after " << after;
            };
        }
        stages.push_back(std::move(stage));
    }
    EXPECT_EQ(RunStages("Each/CloseStage", stages, InstallVariable, UserDataVariable),
              std::vector<std::string>{});
}

}  // namespace
}  // namespace host
