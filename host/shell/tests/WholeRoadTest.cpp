// The whole road of a new installation through the real host and the embedded demo tax server:
// the company registered by the wizard, then every navigation entry and home cell of both
// layouts opened and the main action of each done (add, import from the template the window
// downloads, calculate, declare, feedback). Every drop-down a clerk must choose from on the way
// holds a choice; a box not expected, or a refusal the README does not list, fails the road.
// Each stage is a process of its own over one installation; the windows are saved into
// <build>/screens/ as wholeroad_*.png.
#include <gtest/gtest.h>

#include "QtShellApp.h"
#include "DeductionKinds.h"
#include "DemoHost.h"
#include "ImportSteps.h"
#include "RoadDialogs.h"
#include "RoadFigures.h"
#include "StageHost.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QGuiApplication>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../FunctionTable.h"
#include "testing/Screenshot.h"

namespace host {
namespace {

using namespace qttest;
using namespace qttest::figures;
namespace fs = std::filesystem;

constexpr const char* InstallVariable = "ULV_WHOLE_ROAD_INSTALL";
constexpr const char* UserDataVariable = "ULV_WHOLE_ROAD_USER_DATA";
const char* const CompanyNumber = "91110105MA01WHL08K";

// The refusals the README lists: the functions the system does not offer, and the earlier
// layout's declaration cells for the months it keeps (2018 and before).
const std::vector<std::string>& ListedRefusals() {
    static const std::vector<std::string> listed{
        PaymentNotOfferedText, ClassifiedNotOfferedText, NonResidentNotOfferedText,
        "早期版面的该功能用于2018年及以前的所属期，本系统不办理2018年及以前所属期的申报；"
        "2019年及之后的所属期请切换到当前版面办理。"};
    return listed;
}
bool Listed(const std::string& box) {
    const auto& listed = ListedRefusals();
    return std::find(listed.begin(), listed.end(), box) != listed.end();
}

// The third person comes in by the persons' workbook.
std::vector<TCells> Imported() { return Employees(0, 1); }
const char* const WageTemplate = "工资薪金-模板.xls";

// The places of the links a cell draws, one a line: where the pointer moved over the cell turns
// into a hand (the earlier layout's cells set the application's cursor).
std::vector<QPoint> LinksOf(QWidget* cell) {
    std::vector<QPoint> links;
    // The first line of the link under the pointer, -1 off any link.
    int start = -1;
    for (int y = 2; y < cell->height(); y += 2) {
        int hand = -1;
        for (int x = 2; x < cell->width() && hand < 0; x += 6) {
            const QPointF at(x, y);
            QMouseEvent move(QEvent::MouseMove, at, cell->mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(cell, &move);
            const QCursor* cursor = QGuiApplication::overrideCursor();
            if (cursor && cursor->shape() == Qt::PointingHandCursor) hand = x;
        }
        if (hand < 0) {
            start = -1;
        } else if (start < 0 || y - start > 22) {
            start = y;
            links.push_back(QPoint(hand + 12, y + 5));
        }
    }
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(cell, &leave);
    return links;
}

class WholeStage : public ::testing::Test {
protected:
    void SetUp() override {
        const char* root = std::getenv(InstallVariable);
        const char* userData = std::getenv(UserDataVariable);
        if (!root || !userData) GTEST_SKIP() << "a stage of WholeRoad";
        Root = root;
        // Each stage's dialogs under a name of its own: their numbers start again.
        const std::string stage = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        Host = std::make_unique<TStageHost>(root, userData, CompanyNumber,
                                            ("wholeroad_" + stage + "_").c_str());
    }
    void TearDown() override { Host.reset(); }

    void Shot(const std::string& name) {
        testsupport::SaveScreenshot(Host->App().Frame(), ("wholeroad_" + name + ".png").c_str());
    }
    std::string PageName() {
        QWidget* page = Host->Shown();
        return page ? page->objectName().toStdString() : std::string();
    }
    bool ShowsPage(const char* view, int ms = 20000) {
        return WaitFor([&] { return PageName() == view; }, ms);
    }
    QListWidget* Navigation() { return Host->App().Frame().findChild<QListWidget*>("Navigation"); }
    // The navigation's entries a clerk sees, headings left out.
    std::vector<std::string> Entries() {
        std::vector<std::string> entries;
        QListWidget* nav = Navigation();
        for (int i = 0; nav && i < nav->count(); ++i)
            if (!nav->item(i)->isHidden() && (nav->item(i)->flags() & Qt::ItemIsSelectable))
                entries.push_back(nav->item(i)->text().toStdString());
        return entries;
    }
    void ClickEntry(const std::string& name) {
        QListWidget* nav = Navigation();
        for (int i = 0; nav && i < nav->count(); ++i)
            if (nav->item(i)->text().toStdString() == name) {
                QTest::mouseClick(nav->viewport(), Qt::LeftButton, {},
                                  nav->visualItemRect(nav->item(i)).center());
                return;
            }
        ADD_FAILURE() << "no navigation entry " << name;
    }
    // The boxes shown since `from`: each the success `done` tells, or a reason the README lists.
    void ExpectOnlyListedBoxes(size_t from, const std::string& where, const char* done = "") {
        for (size_t i = from; i < Host->Boxes.size(); ++i)
            EXPECT_TRUE(Listed(Host->Boxes[i]) || Host->Boxes[i] == done)
                << where << ": " << Host->Boxes[i];
    }
    // The current layout's home page's cells after its title, empty and single-line cells.
    QWidget* HomeCell(int cell) {
        ClickEntry("首页");
        EXPECT_TRUE(ShowsPage("Tfrm_UlvHomePage"));
        auto* grid = Host->Shown() ? Host->Shown()->findChild<QWidget*>("grdViewers") : nullptr;
        if (!grid) return nullptr;
        const QList<QWidget*> cells = grid->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        return cells.size() > cell ? cells[cell] : nullptr;
    }

    fs::path Root;
    std::unique_ptr<TStageHost> Host;
};

// A new company by the wizard; its persons: two added through the editor, whose every drop-down
// holds a choice, one from the persons' template that the view downloads; submitted and their
// feedback fetched.
TEST_F(WholeStage, RegisterThenThePersons) {
    ExpectRegistration(Host->Dialogs, CompanyNumber);
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    ASSERT_TRUE(ShowsPage("Tfrm_UlvHomePage"));
    Shot("01_home");

    // The home page's person cell opens the persons; their notice is read once and closed.
    Host->Dialogs.Expect("Form1", Reject);
    QWidget* clerkCell = HomeCell(3);
    ASSERT_NE(clerkCell, nullptr);
    QTest::mouseClick(clerkCell, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(ShowsPage("frmNsrMgrView")) << PageName();
    QWidget* persons = Host->Shown();
    WaitFor([&] { return Host->Dialogs.ExpectedLeft().empty(); }, 3000);
    ASSERT_TRUE(TStageHost::WaitForFirstLoad(persons));

    const size_t boxes = Host->Boxes.size();
    for (const kinds::TPerson* p : {&kinds::Clerk, &kinds::Colleague})
        ASSERT_TRUE(Host->AddPerson(
            persons, QString::fromUtf8(p->Name), QString::fromStdString(p->Id()),
            [&](QWidget* editor) {
                testsupport::SaveScreenshot(*editor, "wholeroad_02_person_editor.png");
                EXPECT_EQ(EmptyPickLists(editor), std::vector<std::string>{})
                    << "the person editor";
                EXPECT_EQ(EmptySearchLists(editor), std::vector<std::string>{})
                    << "the person editor";
            }))
            << p->Name << ::testing::PrintToString(Host->Boxes);

    // 导入 → 模板下载: the template saved where the clerk says, then filled and imported.
    const fs::path downloaded = Root / "人员信息-下载.xls";
    Host->Dialogs.Expect("|保存|", Choose(downloaded));
    Pick(Child<QWidget>(persons, "btnImport"), 1);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(downloaded); }, 10000))
        << Host->Dialogs.ExpectedLeft() << ::testing::PrintToString(Host->Boxes);
    EXPECT_TRUE(WaitFor([&] { return Host->Boxes.size() > boxes; }));
    const fs::path filled = Root / "人员信息-填写.xls";
    FillTemplate(downloaded, Imported(), filled);
    Host->Dialogs.Expect("导入Excel文件", Choose(filled));
    Pick(Child<QWidget>(persons, "btnImport"), 0);
    ASSERT_NO_FATAL_FAILURE(SubmitRows(persons, *Host, 1));
    Shot("03_persons");

    // 报送, then 获取反馈: all three taken.
    Host->Dialogs.Expect("报送", [](QWidget* w) { Answer(w, QMessageBox::Yes); });
    Click(persons, "btnBSDJ");
    ASSERT_TRUE(WaitFor([&] { return Host->Dialogs.ExpectedLeft().empty(); }, 20000));
    std::string feedback;
    Host->Dialogs.Expect("人员信息反馈结果", [&](QWidget* w) {
        feedback = TDialogWatch::Describe(w);
        Reject(w);
    });
    Click(persons, "btnHQFK");
    ASSERT_TRUE(WaitFor([&] { return !feedback.empty(); }, 20000));
    EXPECT_NE(feedback.find("本次反馈共有[3]位人员，其中报送成功[3]位，报送失败[0]位"),
              std::string::npos)
        << feedback;
    EXPECT_EQ(
        std::vector<std::string>(Host->Boxes.begin() + boxes, Host->Boxes.end()),
        (std::vector<std::string>{"新增人员[" + std::string(kinds::Clerk.Name) + "]成功。",
                                  "新增人员[" + std::string(kinds::Colleague.Name) + "]成功。",
                                  "人员信息模板下载成功！", "人员信息报送成功，请稍后获取反馈。"}));
    Shot("04_persons_submitted");
}

// Every navigation entry and home cell of the current layout: each shows its view or a reason
// the README lists; each deduction kind's list adds a record through its editor.
TEST_F(WholeStage, EveryEntryAndCellOfTheCurrentLayout) {
    Host->ExpectLogin();
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    ASSERT_TRUE(ShowsPage("Tfrm_UlvHomePage"));
    std::map<std::string, const kinds::TKind*> kindOf;
    for (const kinds::TKind& kind : kinds::Kinds()) kindOf[kind.Entry] = &kind;
    // What each entry shows: a view, or a reason.
    const std::map<std::string, std::string> views{{"首页", "Tfrm_UlvHomePage"},
                                                   {"人员信息采集", "frmNsrMgrView"},
                                                   {"综合所得申报", "frm_YKYJView_Main"},
                                                   {"申报表报送", "frm_YKYJView_Main"}};
    const std::map<std::string, std::string> reasons{{"税款缴纳", PaymentNotOfferedText}};
    const std::vector<std::string> entries = Entries();
    EXPECT_GE(entries.size(), 12u) << ::testing::PrintToString(entries);
    for (const std::string& entry : entries) {
        SCOPED_TRACE(entry);
        const size_t boxes = Host->Boxes.size();
        if (entry == "系统设置") {
            bool shown = false;
            Host->Dialogs.Expect("SettingsCentre", [&](QWidget* centre) {
                auto* list = centre->findChild<QListWidget*>();
                EXPECT_TRUE(list && list->count() > 0);
                shown = true;
                Reject(centre);
            });
            ClickEntry(entry);
            EXPECT_TRUE(WaitFor([&] { return shown; }));
        } else if (reasons.count(entry)) {
            ClickEntry(entry);
            ASSERT_TRUE(WaitFor([&] { return Host->Boxes.size() > boxes; }));
            EXPECT_EQ(Host->Boxes.back(), reasons.at(entry));
        } else if (views.count(entry)) {
            ClickEntry(entry);
            EXPECT_TRUE(ShowsPage(views.at(entry).c_str())) << PageName();
        } else if (kindOf.count(entry)) {
            // The kind's list, and a record added through its editor.
            const kinds::TKind& kind = *kindOf.at(entry);
            ClickEntry(entry);
            ASSERT_TRUE(ShowsPage(kind.View)) << PageName();
            QWidget* view = Host->Shown();
            bool saved = false;
            Host->Dialogs.Expect(kind.Editor, [&](QWidget* form) {
                QTest::qWait(200);
                ChooseFirst(Child<QWidget>(form, "edtXM"), QString::fromUtf8(kind.Person->Name));
                auto* document = Child<QLineEdit>(form, "edtZZLX");
                EXPECT_TRUE(WaitFor([&] { return document && document->text() == "居民身份证"; }));
                QTest::qWait(100);
                EXPECT_EQ(EmptyPickLists(form), std::vector<std::string>{});
                kind.Fill(form);
                testsupport::SaveScreenshot(*form, ("wholeroad_05_" + entry + ".png").c_str());
                const size_t before = Host->Boxes.size();
                Click(form, "btnSave");
                saved = Host->Boxes.size() == before + 1 && Host->Boxes.back() == "保存成功！";
                EXPECT_TRUE(saved) << ::testing::PrintToString(Host->Boxes);
                Click(form, "btnCancel");
                if (form->isVisible()) Reject(form);
            });
            Click(view, "btn_Add");
            ASSERT_TRUE(WaitFor([&] { return Host->Dialogs.ExpectedLeft().empty(); }, 20000));
            EXPECT_TRUE(saved);
            EXPECT_TRUE(WaitFor([&] { return Lists(view, kind.Person->Name); }));
        } else {
            ADD_FAILURE() << "an entry the road does not know";
            continue;
        }
        ExpectOnlyListedBoxes(boxes, entry, kindOf.count(entry) ? "保存成功！" : "");
    }
    Shot("06_entries");

    // The home page's cells: the persons, the deduction collection, the declaration; the three
    // functions not offered say why.
    const struct {
        int Cell;
        const char* View;
        const char* Reason;
    } cells[] = {{3, "frmNsrMgrView", nullptr},           {4, "TFrm_ZXFJKCZNJY", nullptr},
                 {5, "frm_YKYJView_Main", nullptr},       {6, nullptr, ClassifiedNotOfferedText},
                 {7, nullptr, NonResidentNotOfferedText}, {8, nullptr, PaymentNotOfferedText}};
    for (const auto& c : cells) {
        SCOPED_TRACE("home cell " + std::to_string(c.Cell));
        QWidget* cell = HomeCell(c.Cell);
        ASSERT_NE(cell, nullptr);
        const size_t boxes = Host->Boxes.size();
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(20, 20));
        if (c.View) {
            EXPECT_TRUE(ShowsPage(c.View)) << PageName();
        } else {
            ASSERT_TRUE(WaitFor([&] { return Host->Boxes.size() > boxes; }));
            EXPECT_EQ(Host->Boxes.back(), c.Reason);
        }
        ExpectOnlyListedBoxes(boxes, "home cell");
    }
}

// The wage report fill's row editor: the clerk's row with a reduction, every drop-down holding a
// choice; whether its 税延养老保险 can be filled.
void AddWageRow(TStageHost& host, QWidget* report, bool& pensionOpen) {
    bool added = false;
    host.Dialogs.Expect("Frm_YJYKReportEdit", [&](QWidget* d) {
        QTest::qWait(200);
        ChooseFirst(Child<QWidget>(d, "edtXM"), QString::fromUtf8(kinds::Clerk.Name));
        // Enough for a tax above the reduction: no earlier month of the year was declared.
        TypeAndLeave(Child<QLineEdit>(d, "edtSRE"), QStringLiteral("100000.00"));
        TypeAndLeave(Child<QLineEdit>(d, "edtJMSE"), QStringLiteral("100.00"));
        auto* pension = Child<QWidget>(d, "edtSYYLBX");
        pensionOpen = pension && pension->isEnabled();
        EXPECT_EQ(EmptyPickLists(d), std::vector<std::string>{}) << "the wage row editor";
        testsupport::SaveScreenshot(*d, "wholeroad_08_wage_editor.png");
        Click(d, "btnSave");
        added = true;
        Click(d, "btnCancel");
        if (d->isVisible()) Reject(d);
    });
    Click(report, "btn_Add");
    ASSERT_TRUE(WaitFor([&] { return host.Dialogs.ExpectedLeft().empty(); }, 10000));
    EXPECT_TRUE(added);
}

// The reduction schedule's 填写 of the clerk's row: the editor's 减免事项 and 减免性质 chosen
// from their drop-downs, the amount typed, saved.
void FillReduction(TStageHost& host, QWidget* schedule) {
    auto* grid = Child<QTreeWidget>(schedule, "VSTJS");
    ASSERT_NE(grid, nullptr);
    auto* start = schedule->findChild<QTimer*>("tmrInit");
    ASSERT_TRUE(WaitFor(
        [&] { return grid->topLevelItemCount() > 0 && !(start && start->isActive()); }, 20000))
        << ::testing::PrintToString(host.Boxes);
    bool saved = false;
    host.Dialogs.Expect("Tfrm_YKYJJMSEEdit", [&](QWidget* d) {
        auto* edit = Child<QTreeWidget>(d, "VSTEdit");
        if (!edit) return Reject(d);
        QApplication::processEvents();
        auto openCell = [&](int column) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QRect r = edit->visualRect(edit->model()->index(0, column));
            QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, r.center());
            QApplication::processEvents();
        };
        // Each drop-down holds a choice; the first is taken by the arrow key.
        for (const int column : {1, 2}) {
            openCell(column);
            auto* box = edit->viewport()->findChild<QComboBox*>();
            ASSERT_NE(box, nullptr) << "column " << column;
            const std::vector<std::string> empty = EmptyPickLists(edit->viewport());
            EXPECT_EQ(empty, std::vector<std::string>{})
                << "the reduction editor's column " << column;
            if (!empty.empty()) return Reject(d);
            while (!IsChoice(box->currentText()) && box->currentIndex() + 1 < box->count())
                QTest::keyClick(box, Qt::Key_Down);
            QTest::keyClick(box, Qt::Key_Return);
            QApplication::processEvents();
        }
        openCell(3);
        if (auto* amount = edit->viewport()->findChild<QLineEdit*>()) {
            amount->selectAll();
            QTest::keyClicks(amount, "100.00");
            QTest::keyClick(amount, Qt::Key_Return);
        }
        QApplication::processEvents();
        testsupport::SaveScreenshot(*d, "wholeroad_11_reduction_editor.png");
        const size_t before = host.Boxes.size();
        Click(d, "btnSave");
        saved = host.Boxes.size() > before && host.Boxes.back() == "保存成功。";
        EXPECT_TRUE(saved) << ::testing::PrintToString(host.Boxes);
        if (d->isVisible()) Click(d, "btnCancel");
        if (d->isVisible()) Reject(d);
    });
    const QRect cell = grid->visualRect(grid->model()->index(0, 7));
    // The cell's 填写 link is drawn at its left.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      QPoint(cell.left() + 24, cell.center().y()));
    ASSERT_TRUE(WaitFor([&] { return host.Dialogs.ExpectedLeft().empty(); }, 10000));
    EXPECT_TRUE(saved);
}

// The month: the wages entered by the row editor and imported from the template the report fill
// downloads, the tax calculated, the schedules offered each filled where a row can be made for it,
// the month declared and its feedback fetched.
TEST_F(WholeStage, TheMonthDeclared) {
    Host->ExpectLogin();
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    ClickEntry("综合所得申报");
    ASSERT_TRUE(ShowsPage("frm_YKYJView_Main"));
    QWidget* main = Host->Shown();
    QTreeWidget* items = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        items = VisibleChild<QTreeWidget>(main, "VSTMain");
        return items && items->topLevelItemCount() > 0;
    }));
    ASSERT_EQ(items->topLevelItem(0)->text(0), QStringLiteral("正常工资薪金所得"));
    Host->Dialogs.Expect("还没有生成过正常工资薪金明细数据",
                         [](QWidget* w) { Answer(w, QMessageBox::No); });
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {},
                      items->visualRect(items->model()->index(0, 4)).center());
    ASSERT_TRUE(ShowsPage("frm_YKYJView_ReportFill"));
    QWidget* report = Host->Shown();
    auto* import = Child<QWidget>(report, "pc_Import");
    auto* start = report->findChild<QTimer*>("tmrInitSystem");
    ASSERT_TRUE(WaitFor(
        [&] {
            auto* grid = VisibleChild<QTreeView>(report, "vstMain");
            return grid && import && start && !start->isActive() && import->isEnabled();
        },
        30000));
    const size_t boxes = Host->Boxes.size();

    bool pensionOpen = false;
    ASSERT_NO_FATAL_FAILURE(AddWageRow(*Host, report, pensionOpen));

    // 导入 → 模板下载, filled with the other two persons' wages, then 导入数据.
    const fs::path downloaded = Root / WageTemplate;
    Host->Dialogs.Expect("|保存|", Choose(downloaded));
    Pick(import, 1);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(downloaded); }, 10000))
        << Host->Dialogs.ExpectedLeft() << ::testing::PrintToString(Host->Boxes);
    std::vector<TCells> payees = Imported();
    payees.push_back({{"姓名", kinds::Colleague.Name},
                      {"证照类型", "居民身份证"},
                      {"证照号码", kinds::Colleague.Id()}});
    const fs::path filled = Root / "工资薪金-填写.xls";
    FillTemplate(downloaded, IncomeRows(payees, {{"本期收入", "10000.00"}}), filled);
    ExpectStandardWageImport(Host->Dialogs);
    Host->Dialogs.Expect("导入Excel文件", Choose(filled));
    Pick(import, 0);
    ASSERT_NO_FATAL_FAILURE(SubmitRows(report, *Host, 2));
    Shot("09_wages");
    EXPECT_EQ(std::vector<std::string>(Host->Boxes.begin() + boxes, Host->Boxes.end()),
              (std::vector<std::string>{"新增成功！", "模板下载成功"}));

    // 2 税款计算.
    Click(report, "btnBack");
    ASSERT_TRUE(ShowsPage("frm_YKYJView_Main"));
    Click(main, "btnTaxCalc");
    QWidget* calc = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            calc = VisibleChild<QWidget>(main, "frm_YKYJCalcTax");
            auto* count = calc ? calc->findChild<QLabel*>("lblRS") : nullptr;
            return count && count->text() == QStringLiteral("3");
        },
        60000))
        << ::testing::PrintToString(Host->Boxes);
    Shot("10_calculated");

    // 3 附表填写: each schedule offered leads to rows the clerk can make.
    const auto chooser = [&]() -> QTreeWidget* {
        Click(main, "btnTXFB");
        QWidget* select = nullptr;
        EXPECT_TRUE(
            WaitFor([&] { return (select = VisibleChild<QWidget>(main, "frm_SelectFuB")); }));
        auto* rows = select ? VisibleChild<QTreeWidget>(select, "VSTMain") : nullptr;
        EXPECT_TRUE(rows && rows->topLevelItemCount() > 0);
        return rows && rows->topLevelItemCount() > 0 ? rows : nullptr;
    };
    QTreeWidget* schedules = chooser();
    ASSERT_NE(schedules, nullptr);
    std::vector<std::string> offered;
    for (int r = 0; r < schedules->topLevelItemCount(); ++r)
        offered.push_back(schedules->topLevelItem(r)->text(0).toStdString());
    Shot("11_schedules");
    // Each schedule's 填写: its page; the reduction schedule's row filled. A schedule is offered
    // only where a row can be made for it.
    const std::map<std::string, const char*> pages{{"减免事项附表", "Tfrm_YKYJFuBFill_JMSE"},
                                                   {"商业健康保险附表", "Tfrm_YKYJFuBFill_SYJKBX"},
                                                   {"税延养老保险附表", "Tfrm_YKYJFuBFill_SYYLBX"}};
    for (size_t r = 0; r < offered.size(); ++r) {
        SCOPED_TRACE(offered[r]);
        if (offered[r] == "税延养老保险附表")
            EXPECT_TRUE(pensionOpen)
                << "offered, though the wage row's 税延养老保险 cannot be filled: no row can "
                   "be made for it";
        if (!pages.count(offered[r])) {
            ADD_FAILURE() << "a schedule the road does not know";
            continue;
        }
        if (r > 0) {
            ClickEntry("综合所得申报");
            ASSERT_TRUE(ShowsPage("frm_YKYJView_Main"));
            schedules = chooser();
            ASSERT_NE(schedules, nullptr);
        }
        const size_t before = Host->Boxes.size();
        QTest::mouseClick(schedules->viewport(), Qt::LeftButton, {},
                          schedules->visualRect(schedules->model()->index(int(r), 4)).center());
        ASSERT_TRUE(ShowsPage(pages.at(offered[r])))
            << PageName() << ::testing::PrintToString(Host->Boxes);
        QWidget* schedule = Host->Shown();
        if (offered[r] == "减免事项附表") ASSERT_NO_FATAL_FAILURE(FillReduction(*Host, schedule));
        Shot("12_" + offered[r]);
        ExpectOnlyListedBoxes(before, offered[r], "保存成功。");
    }
    ClickEntry("综合所得申报");
    ASSERT_TRUE(ShowsPage("frm_YKYJView_Main"));

    // 4 申报表报送: sent, then its feedback.
    QWidget* declare = Host->DeclareView(main);
    ASSERT_NE(declare, nullptr);
    auto* status = Child<QLabel>(declare, "lblStatus");
    auto* action = Child<QPushButton>(declare, "btnTwo");
    auto* memo = Child<QPlainTextEdit>(declare, "mmoInfo");
    ASSERT_TRUE(status && action && memo);
    ASSERT_EQ(action->text(), QStringLiteral("发送申报"));
    QTest::mouseClick(action, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return action->text() == QStringLiteral("获取反馈"); }, 60000))
        << memo->toPlainText().toStdString() << ::testing::PrintToString(Host->Boxes);
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return status->text() == QStringLiteral("申报成功,未扣款"); }, 60000))
        << status->text().toStdString() << " " << memo->toPlainText().toStdString()
        << ::testing::PrintToString(Host->Boxes);
    Shot("13_declared");
    ExpectOnlyListedBoxes(boxes + 2, "the month", "保存成功。");
}

// The earlier layout by the 系统 menu's switch: its cells and the navigation's entries each show
// a view or a reason the README lists; its switch cell brings the current layout back.
TEST_F(WholeStage, EveryEntryAndCellOfTheEarlierLayout) {
    Host->ExpectLogin();
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    ASSERT_TRUE(ShowsPage("Tfrm_UlvHomePage"));
    ASSERT_TRUE(ClickFrameAction(Host->App().Frame(), "SwitchVersion"));
    ASSERT_TRUE(ShowsPage("Tfrm_MainViewer"))
        << PageName() << ::testing::PrintToString(Host->Boxes);
    EXPECT_EQ(Host->App().Shell().CurSubAppCode(), "93");
    Shot("20_earlier_home");
    // Back on the main window by 首页.
    const auto backHome = [&] {
        ClickEntry("首页");
        return ShowsPage("Tfrm_MainViewer");
    };
    for (const std::string& entry : Entries()) {
        SCOPED_TRACE("earlier layout, entry " + entry);
        const size_t boxes = Host->Boxes.size();
        if (entry == "系统设置") {
            bool shown = false;
            Host->Dialogs.Expect("SettingsCentre", [&](QWidget* centre) {
                shown = true;
                Reject(centre);
            });
            ClickEntry(entry);
            EXPECT_TRUE(WaitFor([&] { return shown; }));
            continue;
        }
        const std::string before = PageName();
        ClickEntry(entry);
        EXPECT_TRUE(WaitFor(
            [&] { return Host->Boxes.size() > boxes || PageName() != before || entry == "首页"; },
            20000))
            << "nothing shown";
        WaitFor([&] { return Host->Dialogs.ExpectedLeft().empty(); }, 3000);
        Shot("21_earlier_" + entry);
        ExpectOnlyListedBoxes(boxes, entry);
        ASSERT_TRUE(backHome()) << PageName();
    }
    // The main window's cells: a click on the cell, or on each link of the schedules' cell. The
    // main window makes its cells again when it shows, so each is looked up just before its click.
    const auto cellNamed = [&](const std::string& name) -> QWidget* {
        QWidget* page = Host->Shown();
        return page ? page->findChild<QWidget*>(QString::fromStdString(name)) : nullptr;
    };
    std::vector<std::pair<std::string, int>> places{
        {"Clerk", -1}, {"IncomeFill", -1}, {"Declare", -1}};
    ASSERT_NE(cellNamed("Suffix"), nullptr);
    const size_t links = LinksOf(cellNamed("Suffix")).size();
    EXPECT_GE(links, 2u) << "the schedules' cell shows its links";
    for (size_t i = 0; i < links; ++i) places.push_back({"Suffix", int(i)});
    for (const auto& [name, link] : places) {
        const std::string shot = name + (link < 0 ? "" : std::to_string(link));
        SCOPED_TRACE("earlier layout, cell " + shot);
        QTest::qWait(200);
        QWidget* cell = cellNamed(name);
        ASSERT_NE(cell, nullptr);
        QPoint at(cell->width() / 2, 20);
        if (link >= 0) {
            const std::vector<QPoint> found = LinksOf(cell);
            ASSERT_LT(size_t(link), found.size());
            at = found[size_t(link)];
        }
        const size_t boxes = Host->Boxes.size();
        QTest::mouseMove(cell, at);
        cell = cellNamed(name);
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(cell, Qt::LeftButton, {}, at);
        EXPECT_TRUE(WaitFor(
            [&] { return Host->Boxes.size() > boxes || PageName() != "Tfrm_MainViewer"; }, 20000))
            << "nothing shown";
        WaitFor([&] { return Host->Dialogs.ExpectedLeft().empty(); }, 3000);
        Shot("22_earlier_cell_" + shot);
        ExpectOnlyListedBoxes(boxes, shot);
        if (PageName() != "Tfrm_MainViewer") ASSERT_TRUE(backHome()) << PageName();
    }
    // Its switch cell asks first: the current layout again.
    Host->Dialogs.Expect("需要切换到新版面", [](QWidget* w) { Answer(w, QMessageBox::Yes); });
    // The current layout logs the clerk in again.
    Host->ExpectLogin();
    QTest::qWait(200);
    auto* back = cellNamed("SwitchVersion");
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton, {}, QPoint(back->width() / 2, 20));
    EXPECT_TRUE(WaitFor(
        [&] {
            return PageName() == "Tfrm_UlvHomePage" && Host->App().Shell().CurSubAppCode() == "M9";
        },
        20000))
        << PageName() << ::testing::PrintToString(Host->Boxes);
}

TEST(WholeRoad, EveryEntryAndCellOfBothLayoutsDoesItsWork) {
    // The clerk's desktop: activation and focus come late there. The offscreen roads run the
    // same windows in the other road tests.
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "runs under scripts/with-x11";
    // No stage writes an error: no view failed to open, no request failed. A stage whose checks
    // failed still did its work: the next goes on and tells what it finds.
    EXPECT_EQ(RunStages("WholeStage",
                        std::vector<const char*>{
                            "RegisterThenThePersons", "EveryEntryAndCellOfTheCurrentLayout",
                            "TheMonthDeclared", "EveryEntryAndCellOfTheEarlierLayout"},
                        InstallVariable, UserDataVariable, true),
              std::vector<std::string>{});
}

}  // namespace
}  // namespace host
