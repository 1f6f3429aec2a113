// A clerk imports and then closes the client by the title bar of its main window, under a real
// window manager: for each kind of import, a process of its own that imports, closes and ends.
// What the import left behind in the plug-ins must go while the services it points to are
// still there: the process ends with 0 and the sanitizers have nothing to report.
#include <gtest/gtest.h>

#include "DemoHost.h"
#include "QtShellApp.h"
#include "RoadDialogs.h"
#include "RoadFigures.h"
#include "StageHost.h"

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
std::string Id(const std::string& first17) { return first17 + testsupport::IdCheckChar(first17); }
std::string ClerkId() { return Id("11010519860412001"); }
std::string ColleagueId() { return Id("11010519800315005"); }

// The texts of a workbook's row by caption, or of a sheet by cell.
using TCells = std::vector<std::pair<std::string, std::string>>;

// Who a row is for, as the workbooks name a person.
TCells Clerk() { return {{"姓名", ClerkName}, {"证照类型", "居民身份证"}, {"证照号码", ClerkId()}}; }
TCells Colleague() {
    return {{"姓名", ColleagueName}, {"证照类型", "居民身份证"}, {"证照号码", ColleagueId()}};
}

// The client's income month: the month before today's; its year is the deduction year.
std::string Year() { return QDate::currentDate().addMonths(-1).toString("yyyy").toStdString(); }

// The shipped template `templ` of the installation with one row below its heading: each text
// under its caption (a must-have caption's "*" left out). The heading stays as shipped, so the
// import takes the workbook as its standard template.
fs::path FromTemplate(const fs::path& root, const char* templ, const TCells& row) {
    const fs::path shipped = root / ClientEntry / "Help/zy" / templ;
    std::vector<std::string> heading;
    {
        auto reader = workbook::OpenWorkbook(shipped);
        auto sheet = reader->OpenSheet(0);
        workbook::Row first;
        EXPECT_TRUE(sheet->NextRow(first)) << templ;
        for (const auto& cell : first.Cells) heading.push_back(workbook::DisplayText(cell));
    }
    workbook::TemplateEditor editor(shipped);
    for (const auto& [caption, text] : row) {
        uint32_t c = 0;
        while (c < heading.size() && heading[c] != caption && heading[c] != "*" + caption) ++c;
        EXPECT_LT(c, heading.size()) << templ << ": " << caption;
        editor.SetText(0, c, 1, text);
    }
    const fs::path target = root / (std::string("导入-") + templ);
    editor.SaveAs(target);
    return target;
}

// A file or folder dialog of the host answered with `path`, as a user types it and accepts.
std::function<void(QWidget*)> Choose(const fs::path& path) {
    return [path](QWidget* d) {
        auto* files = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(files, nullptr) << TDialogWatch::Describe(d);
        const QString text = QString::fromStdString(path.string());
        files->selectFile(text);
        if (auto* name = files->findChild<QLineEdit*>("fileNameEdit")) name->setText(text);
        QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
    };
}

// A drop-down button's entry clicked as a user does: the button, then the entry of its list.
void Pick(QWidget* button, int entry) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    auto* entries = button->findChild<QWidget*>("FrmPopMenuControl");
    ASSERT_TRUE(entries && entries->isVisible());
    ASSERT_GE(entries->height(), 2 + 26 * (entry + 1)) << "the list holds no entry " << entry;
    QTest::mouseClick(entries, Qt::LeftButton, {}, QPoint(20, 14 + 26 * entry));
}

// What the screen shows: every visible top-level window, with the popups.
std::string ShownWindows() {
    std::string shown = " shown:";
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown += " [" + w->objectName().toStdString() + " " +
                     w->metaObject()->className() + "]";
    return shown;
}

// The import's result over `page`: one correct row, submitted, then "完成".
void SubmitOneRow(QWidget* page, const TStageHost& host) {
    QWidget* result = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        result = page->findChild<QWidget*>("frmYKYJShowExcelContent");
        return result && result->isVisible();
    }, 30000)) << host.Dialogs.ExpectedLeft() << ::testing::PrintToString(host.Boxes)
               << ::testing::PrintToString(host.Dialogs.Unexpected) << ShownWindows();
    // Refused rows say why in the result's grid.
    std::string rows;
    for (auto* grid : result->findChildren<QTreeView*>())
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                rows += grid->model()->index(r, c).data().toString().toStdString() + "|";
    EXPECT_NE(TDialogWatch::Describe(result).find("其中【1】信息正确"), std::string::npos)
        << TDialogWatch::Describe(result) << rows;
    ASSERT_TRUE(ClickCaption(result, QStringLiteral("提交数据")));
    QPushButton* finish = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        finish = nullptr;
        for (auto* b : result->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("完成") && b->isVisible()) finish = b;
        return finish != nullptr;
    }, 30000)) << ::testing::PrintToString(host.Boxes);
    QTest::mouseClick(finish, Qt::LeftButton);
}

// --- the steps: each a process of its own that ends by the title bar's close

struct TStep {
    const char* Name;
    std::function<void(TStageHost& host, const fs::path& root)> Run;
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
    ASSERT_NO_FATAL_FAILURE(SubmitOneRow(persons, host));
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
        QWidget* main = host.MainView();
        ASSERT_NE(main, nullptr);
        QTreeWidget* items = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            items = VisibleChild<QTreeWidget>(main, "VSTMain");
            return items && items->topLevelItemCount() > row;
        }));
        const bool wages = row == 0;
        // The month has no wages yet: the clerk brings them from the workbook, not as zeros.
        if (wages)
            host.Dialogs.Expect("还没有生成过正常工资薪金明细数据",
                                [](QWidget* w) { Answer(w, QMessageBox::No); });
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {},
                          items->visualRect(items->model()->index(row, 4)).center());
        QWidget* report = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            report = host.Shown();
            return report && report->objectName() == "frm_YKYJView_ReportFill";
        }));
        WaitFor([&] { return host.Dialogs.ExpectedLeft().empty(); }, 3000);
        // The menu takes clicks once the month's rows are loaded. Its entries come with the
        // load, which a timer starts just after the grid shows.
        auto* import = Child<QWidget>(report, "pc_Import");
        auto* start = report->findChild<QTimer*>("tmrInitSystem");
        ASSERT_TRUE(WaitFor([&] {
            auto* grid = VisibleChild<QTreeView>(report, "vstMain");
            return grid && import && start && !start->isActive() && import->isEnabled();
        }, 30000));
        // Wages first ask where the month's rows come from: the standard template.
        if (wages)
            host.Dialogs.Expect("|正常工资薪金所得|", [](QWidget* d) {
                for (auto* b : d->findChildren<QRadioButton*>())
                    if (b->text().contains(QStringLiteral("标准模板导入"))) b->setChecked(true);
                if (!ClickCaption(d, QStringLiteral("导入"))) Reject(d);
            });
        host.Dialogs.Expect("导入Excel文件", Choose(book));
        Pick(import, 0);
        ASSERT_NO_FATAL_FAILURE(SubmitOneRow(report, host));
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
    std::vector<std::string> names;
    for (const TStep& step : Steps()) names.push_back(std::string("ThenTheTitleBarsClose/") + step.Name);
    std::vector<const char*> stages;
    for (const std::string& name : names) stages.push_back(name.c_str());
    EXPECT_EQ(RunStages("Each/CloseStage", stages, InstallVariable, UserDataVariable),
              std::vector<std::string>{});
}

}  // namespace
}  // namespace host
