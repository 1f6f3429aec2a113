// The host ended while a clerk's work runs, each way a desktop ends a program: the window
// manager closes the main window, SIGTERM, or exit() on another thread than the one at work.
// The work: a workbook of persons being read or saved, the month's tax being calculated, the
// month's declaration on its way to the tax server and its feedback being fetched; the close
// also comes while the import's file dialog is open. Each case is a process of its own over a
// copy of one prepared installation; afterwards the process ended as it was ended (nothing for
// the sanitizers to report), the database is whole and holds what was being saved all or
// nothing, and the host starts on it again. A close is held until the work has ended: the host
// then ends with 0, the work done whole, and the work's progress window was on the screen.
//
// The suite runs every close and one case of each other end; ULV_END_ROAD_SWEEP=1 runs every
// end at every work (or the cases it names, "TermDuringCalc,ExitDuringImport"),
// ULV_END_ROAD_RUNS=N times each, and prints the counts.
#include <gtest/gtest.h>

#include "DemoHost.h"
#include "EndAtMoment.h"
#include "ImportSteps.h"
#include "QtShellApp.h"
#include "RoadDialogs.h"
#include "RoadFigures.h"
#include "StageHost.h"
#include "StoreRows.h"
#include "XDesktop.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/InstallLayout.h"
#include "testing/FixtureInstall.h"

namespace host::endroad {
namespace {

using namespace qttest;
using namespace qttest::figures;
namespace fs = std::filesystem;

constexpr const char* InstallVariable = "ULV_END_ROAD_INSTALL";
constexpr const char* UserDataVariable = "ULV_END_ROAD_USER_DATA";
constexpr const char* CaseVariable = "ULV_END_ROAD_CASE";
const char* const CompanyNumber = "91110105MA01END08X";

// The employees the prepared installation holds, with their wages of the month, and those the
// import of a case brings: enough for the save and the calculation to pump the events in the
// middle of their transactions.
constexpr int PreparedRows = 200;
constexpr int ImportedRows = 200;
constexpr int ImportedFirst = 1000;

// Import: the persons of a workbook saved; Read: the workbook read; Choose: the import's file
// dialog open; Income: the month's annual bonuses imported into their report fill, being saved;
// Submit: a person added by the editor being submitted (报送).
enum class TWork { Import, Read, Choose, Income, Submit, Calc, Declare, Feedback };

struct TEndCase {
    const char* Name;
    TEnd End;
    TWork Work;
    // Run by the suite; the others by the sweep. Each end and each work once.
    bool InSuite;
};

constexpr TEndCase Cases[] = {
    {"CloseDuringImport", TEnd::Close, TWork::Import, true},
    {"CloseDuringRead", TEnd::Close, TWork::Read, true},
    {"CloseInTheFileDialog", TEnd::Close, TWork::Choose, true},
    {"CloseDuringIncomeSave", TEnd::Close, TWork::Income, true},
    {"CloseDuringSubmit", TEnd::Close, TWork::Submit, true},
    {"CloseDuringCalc", TEnd::Close, TWork::Calc, true},
    {"CloseDuringDeclare", TEnd::Close, TWork::Declare, true},
    {"CloseDuringFeedback", TEnd::Close, TWork::Feedback, true},
    {"TermDuringImport", TEnd::Term, TWork::Import, false},
    {"TermDuringCalc", TEnd::Term, TWork::Calc, false},
    {"TermDuringDeclare", TEnd::Term, TWork::Declare, true},
    {"ExitDuringImport", TEnd::Exit, TWork::Import, true},
    {"ExitDuringCalc", TEnd::Exit, TWork::Calc, false},
    {"ExitDuringDeclare", TEnd::Exit, TWork::Declare, false},
};

const TEndCase* CaseNamed(std::string_view name) {
    for (const TEndCase& c : Cases)
        if (name == c.Name) return &c;
    return nullptr;
}

class EndStage : public ::testing::Test {
protected:
    void SetUp() override {
        const char* root = std::getenv(InstallVariable);
        const char* userData = std::getenv(UserDataVariable);
        if (!root || !userData) GTEST_SKIP() << "a stage of EndRoad";
        Root = root;
        Host = std::make_unique<TStageHost>(root, userData, CompanyNumber, "endroad_");
    }
    void TearDown() override { Host.reset(); }

    // The persons view, loaded.
    QWidget* Persons() {
        QWidget* persons = Host->Open("M9300-02-01-00-00", "frmNsrMgrView");
        if (persons) {
            WaitFor([&] { return Host->Dialogs.ExpectedLeft().empty(); }, 3000);
            EXPECT_TRUE(TStageHost::WaitForFirstLoad(persons));
        }
        return persons;
    }

    fs::path Root;
    std::unique_ptr<TStageHost> Host;
};

// The company registered, its employees imported from the person template and their wages of
// the month from the wage template.
TEST_F(EndStage, Prepare) {
    ExpectRegistration(Host->Dialogs, CompanyNumber);
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    Host->Dialogs.Expect("Form1", Reject);
    QWidget* persons = Persons();
    ASSERT_NE(persons, nullptr);
    const std::vector<TCells> staff = Employees(0, PreparedRows);
    Host->Dialogs.Expect("导入Excel文件",
                         Choose(FromTemplate(Root, "人员信息.xls", staff, "导入-员工.xls")));
    Pick(Child<QWidget>(persons, "btnImport"), 0);
    ASSERT_NO_FATAL_FAILURE(SubmitRows(persons, *Host, PreparedRows));
    // Submitted (J063) and their feedback fetched (J064): the month may be declared.
    Host->Dialogs.Expect("报送", [](QWidget* w) { Answer(w, QMessageBox::Yes); });
    Host->Boxes.clear();
    Click(persons, "btnBSDJ");
    EXPECT_EQ(Host->Boxes, std::vector<std::string>{"人员信息报送成功，请稍后获取反馈。"});
    std::string feedback;
    Host->Dialogs.Expect("人员信息反馈结果", [&](QWidget* w) {
        feedback = TDialogWatch::Describe(w);
        Reject(w);
    });
    Click(persons, "btnHQFK");
    EXPECT_NE(feedback.find("报送成功[" + std::to_string(PreparedRows) + "]位"), std::string::npos)
        << feedback;
    const fs::path wages =
        FromTemplate(Root, "综合所得预扣预缴-正常工资薪金所得.xls",
                     IncomeRows(staff, {{"本期收入", "12000.00"}}), "导入-工资.xls");
    ASSERT_NO_FATAL_FAILURE(ImportIncomeBook(*Host, 0, wages, PreparedRows));
}

// The case ULV_END_ROAD_CASE names: its work started by the clerk's gesture, and the host
// ended as the case says once the work is in flight.
TEST_F(EndStage, EndsWhileItsWorkRuns) {
    const char* name = std::getenv(CaseVariable);
    const TEndCase* c = name ? CaseNamed(name) : nullptr;
    ASSERT_NE(c, nullptr) << (name ? name : "no case");
    Host->ExpectLogin();
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    std::unique_ptr<TEndAtMoment> end;
    // The close made while the import's file dialog is open.
    bool closedInDialog = false;
    // The declaration view over the month's wages, calculated.
    const auto declareView = [&]() -> QPushButton* {
        QWidget* main = Host->MainView();
        if (!main) return nullptr;
        Click(main, "btnTaxCalc");
        EXPECT_TRUE(WaitFor([&] { return VisibleChild<QWidget>(main, "frm_YKYJCalcTax"); }, 60000))
            << ::testing::PrintToString(Host->Boxes);
        QWidget* declare = Host->DeclareView(main);
        auto* action = declare ? Child<QPushButton>(declare, "btnTwo") : nullptr;
        EXPECT_TRUE(action && action->text() == QStringLiteral("发送申报"));
        return action;
    };
    switch (c->Work) {
        case TWork::Import:
        case TWork::Read:
        case TWork::Choose: {
            const fs::path book = FromTemplate(
                Root, "人员信息.xls", Employees(ImportedFirst, ImportedRows), "导入-更多员工.xls");
            QWidget* persons = Persons();
            ASSERT_NE(persons, nullptr);
            if (c->Work == TWork::Choose) {
                Host->Dialogs.Expect("导入Excel文件", [&, choose = Choose(book)](QWidget* d) {
                    if (::write(STDERR_FILENO, EndingLine,
                                std::char_traits<char>::length(EndingLine)) < 0) {
                    }
                    // The window manager's close reaches the frame while the dialog is open.
                    closedInDialog = CloseByWindowManager(Host->App().Frame());
                    choose(d);
                });
            } else {
                Host->Dialogs.Expect("导入Excel文件", Choose(book));
            }
            if (c->Work == TWork::Read)
                end = std::make_unique<TEndAtMoment>(Host->App(), c->End, PersonsBeingRead);
            Pick(Child<QWidget>(persons, "btnImport"), 0);
            QWidget* result = ImportResult(persons, *Host, ImportedRows);
            ASSERT_NE(result, nullptr);
            if (c->Work == TWork::Import)
                end = std::make_unique<TEndAtMoment>(Host->App(), c->End, PersonsBeingSaved);
            ASSERT_TRUE(ClickCaption(result, QStringLiteral("提交数据")));
            break;
        }
        case TWork::Income: {
            const std::vector<TCells> staff = Employees(0, PreparedRows);
            const fs::path bonuses =
                FromTemplate(Root, "综合所得预扣预缴-全年一次性奖金.xls",
                             IncomeRows(staff, {{"本期收入", "6000.00"}}), "导入-奖金.xls");
            end = std::make_unique<TEndAtMoment>(Host->App(), c->End, IncomeBeingSaved);
            ASSERT_NO_FATAL_FAILURE(ImportIncomeBook(*Host, 1, bonuses, PreparedRows));
            break;
        }
        case TWork::Submit: {
            QWidget* persons = Persons();
            ASSERT_NE(persons, nullptr);
            ASSERT_TRUE(Host->AddPerson(persons, QStringLiteral("钱晓东"),
                                        QString::fromStdString(Id("11010519870607003"))))
                << ::testing::PrintToString(Host->Boxes);
            Host->Dialogs.Expect("报送", [](QWidget* w) { Answer(w, QMessageBox::Yes); });
            end = std::make_unique<TEndAtMoment>(Host->App(), c->End, PersonsBeingSubmitted);
            Click(persons, "btnBSDJ");
            break;
        }
        case TWork::Calc: {
            QWidget* main = Host->MainView();
            ASSERT_NE(main, nullptr);
            end = std::make_unique<TEndAtMoment>(Host->App(), c->End, MonthBeingCalculated);
            Click(main, "btnTaxCalc");
            break;
        }
        case TWork::Declare: {
            QPushButton* send = declareView();
            ASSERT_NE(send, nullptr);
            end = std::make_unique<TEndAtMoment>(Host->App(), c->End, DeclarationBeingSent);
            QTest::mouseClick(send, Qt::LeftButton);
            break;
        }
        case TWork::Feedback: {
            QPushButton* action = declareView();
            ASSERT_NE(action, nullptr);
            QTest::mouseClick(action, Qt::LeftButton);
            ASSERT_TRUE(
                WaitFor([&] { return action->text() == QStringLiteral("获取反馈"); }, 60000))
                << ::testing::PrintToString(Host->Boxes);
            end = std::make_unique<TEndAtMoment>(Host->App(), c->End, FeedbackBeingFetched);
            QTest::mouseClick(action, Qt::LeftButton);
            break;
        }
    }
    // The work may run on from the event loop after the gesture.
    EXPECT_TRUE(WaitFor([&] { return end ? end->Ended() : closedInDialog; }, 120000))
        << "the work never came in flight; progress seen: " << (end ? end->Seen() : "")
        << ::testing::PrintToString(Host->Boxes);
    // Only a close goes on here: the host ends once its main window is gone. The others end
    // the process while its events go on.
    if (c->End != TEnd::Close) {
        WaitFor([] { return false; }, 30000);
        FAIL() << "the host did not end";
    }
    EXPECT_TRUE(RunLoopUntil([&] { return !Host->App().Frame().isVisible(); }, 60000))
        << ::testing::PrintToString(Host->Boxes) << ShownWindows();
    EXPECT_TRUE(end ? end->CloseCame() : closedInDialog)
        << "the window manager's close never came to the main window";
    if (end)
        EXPECT_TRUE(end->ShownOnScreen())
            << "the work's progress window never came on the screen; progress seen: "
            << end->Seen();
}

// The host started again on what the case left, to its persons.
TEST_F(EndStage, StartsAgain) {
    Host->ExpectLogin();
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    EXPECT_NE(Persons(), nullptr);
}

// What a case's work saves, as the store holds it.
std::string Saved(const fs::path& database, TWork work) {
    switch (work) {
        case TWork::Import:
        case TWork::Read:
        case TWork::Choose:
            return StoreValue(database, "SELECT COUNT(*) FROM NSRJCXXZB");
        case TWork::Submit:
            // The persons, and those waiting for the submission's feedback.
            return StoreValue(database,
                              "SELECT COUNT(*), SUM(CASE WHEN SBZT = 1 THEN 1 ELSE 0 END) "
                              "FROM NSRJCXXZB");
        case TWork::Income:
            // The annual bonuses' rows.
            return StoreValue(database, "SELECT COUNT(*) FROM Ulv_YKYJ_QNJMXB");
        case TWork::Calc:
            // The month's wage rows, and those still waiting for their tax.
            return StoreValue(database, "SELECT COUNT(*), SUM(GXBZ) FROM Ulv_YKYJ_GZXJB");
        case TWork::Declare:
        case TWork::Feedback:
            return StoreValue(database,
                              "SELECT COUNT(*), SUM(SBBZ), SUM(SBFKBZ) FROM Ulv_YKYJ_SBZB");
    }
    return {};
}

// The failures the running test has had: a case after a failed one is judged by its own.
int FailuresSoFar() {
    const ::testing::TestResult* result =
        ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int failures = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        failures += result->GetTestPartResult(i).failed() ? 1 : 0;
    return failures;
}

// Runs the case over a copy of the prepared installation and checks how it ended and what the
// store holds; false when it did not pass.
bool RunCase(const TEndCase& c, const fs::path& prepared, const fs::path& preparedUserData,
             const fs::path& where) {
    SCOPED_TRACE(c.Name);
    const int failedBefore = FailuresSoFar();
    const fs::path root = where / "install";
    const fs::path userData = where / "user";
    fs::remove_all(where);
    fs::create_directories(where);
    fs::copy(prepared, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::copy(preparedUserData, userData,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const fs::path database = root / DatabaseEntry;
    const std::string before = Saved(database, c.Work);

    const TStageRun run =
        RunStage("EndStage.EndsWhileItsWorkRuns", {{InstallVariable, root.string()},
                                                   {UserDataVariable, userData.string()},
                                                   {CaseVariable, c.Name}});
    const std::string& output = run.Output;
    EXPECT_NE(output.find(EndingLine), std::string::npos) << output;
    switch (c.End) {
        case TEnd::Close:
            EXPECT_EQ(run.Status, QProcess::NormalExit) << output;
            if (run.Code != 0 && OnlyQtsOwnLeaks(output))
                std::cerr << c.Name << ": Qt's own leak report, not ours:\n" << output << "\n";
            else
                EXPECT_EQ(run.Code, 0) << output;
            EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
            break;
        case TEnd::Term:
            EXPECT_EQ(run.Status, QProcess::CrashExit) << output;
            EXPECT_EQ(run.Code, SIGTERM) << output;
            break;
        case TEnd::Exit:
            EXPECT_EQ(run.Status, QProcess::NormalExit) << output;
            EXPECT_EQ(run.Code, ExitEndStatus) << output;
            break;
    }
    EXPECT_EQ(SanitizerReport(output), "") << output;

    EXPECT_EQ(StoreValue(database, "PRAGMA integrity_check"), "ok");
    const std::string after = Saved(database, c.Work);
    std::string whole;
    switch (c.Work) {
        case TWork::Import:
        case TWork::Read:
        case TWork::Choose:
            whole = std::to_string(std::stoi(before) + ImportedRows);
            break;
        case TWork::Income:
            whole = std::to_string(std::stoi(before) + PreparedRows);
            break;
        case TWork::Submit:
            // The person added, submitted and waiting for the feedback.
            whole = std::to_string(PreparedRows + 1) + "|1";
            break;
        case TWork::Calc: {
            const std::string rows = std::to_string(PreparedRows);
            EXPECT_EQ(before, rows + "|" + rows);
            whole = rows + "|0";
            break;
        }
        case TWork::Declare:
            // Marked as being sent (申报处理中) until the feedback says more.
            whole = "1|2|5";
            break;
        case TWork::Feedback:
            // Declared, the feedback stored.
            whole = "1|2|3";
            break;
    }
    // A close waits for the work: it is all there. The other ends leave it all or nothing.
    if (c.End == TEnd::Close)
        EXPECT_EQ(after, whole) << "before " << before;
    else
        EXPECT_TRUE(after == before || after == whole) << before << " then " << after;
    if (FailuresSoFar() == failedBefore) {
        const TStageRun again =
            RunStage("EndStage.StartsAgain",
                     {{InstallVariable, root.string()}, {UserDataVariable, userData.string()}});
        EXPECT_EQ(again.Code, 0) << again.Output;
        EXPECT_NE(again.Output.find("[  PASSED  ] 1 test"), std::string::npos) << again.Output;
    }
    const bool passed = FailuresSoFar() == failedBefore;
    if (passed) fs::remove_all(where);
    return passed;
}

TEST(EndRoad, EachEndDuringEachWorkLeavesTheStoreWholeAndEndsCleanly) {
    // The close is the window manager's: offscreen there is none.
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "runs under scripts/with-x11";
    // "1": every case; else the names of the cases to run, separated by commas.
    const char* sweepText = std::getenv("ULV_END_ROAD_SWEEP");
    const bool sweep = sweepText != nullptr;
    const auto chosen = [&](const TEndCase& c) {
        if (!sweep) return c.InSuite;
        const std::string names = std::string(",") + sweepText + ",";
        return names == ",1," || names.find(std::string(",") + c.Name + ",") != std::string::npos;
    };
    const char* runsText = std::getenv("ULV_END_ROAD_RUNS");
    const int runs = sweep && runsText ? std::max(1, std::atoi(runsText)) : 1;

    testsupport::TFixtureInstall install;
    const fs::path prepared = install.Root() / "prepared";
    RunStagesIn(prepared, install.UserDataDir(), "EndStage", {{"Prepare", 0, {}}}, InstallVariable,
                UserDataVariable);
    ASSERT_FALSE(::testing::Test::HasFailure());
    std::map<std::string, int> passed, failed;
    for (int run = 0; run < runs; ++run)
        for (const TEndCase& c : Cases) {
            if (!chosen(c)) continue;
            ++(RunCase(c, prepared, install.UserDataDir(), install.Root() / "case")
                   ? passed
                   : failed)[c.Name];
        }
    if (sweep)
        for (const TEndCase& c : Cases)
            if (chosen(c))
                std::cout << "end road: " << c.Name << " passed " << passed[c.Name] << ", failed "
                          << failed[c.Name] << "\n";
}

}  // namespace
}  // namespace host::endroad
