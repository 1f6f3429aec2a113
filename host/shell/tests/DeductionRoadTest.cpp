// The six deduction kinds as a clerk reaches them: each list opened by its navigation entry, a
// record of the kind added through its editor by typing and clicking, and the records still
// listed after the client was closed and started again. Each stage is a process of its own over
// one installation, as the restart road runs.
#include <gtest/gtest.h>

#include "DemoHost.h"
#include "QtShellApp.h"
#include "RoadDialogs.h"
#include "StageHost.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testing/QtTyping.h"
#include "testing/ViewFixture.h"

namespace host {
namespace {

using namespace qttest;

constexpr const char* InstallVariable = "ULV_DEDUCTION_ROAD_INSTALL";
constexpr const char* UserDataVariable = "ULV_DEDUCTION_ROAD_USER_DATA";
const char* const CompanyNumber = "91110105MA01DED04X";

struct TPerson {
    const char* Name;
    const char* First17;
    std::string Id() const { return std::string(First17) + testsupport::IdCheckChar(First17); }
};
const TPerson Clerk{"孙丽娜", "11010519860412001"};

std::string ResidentId(const char* birth, const char* order) {
    const std::string first17 = std::string("110105") + birth + order;
    return first17 + testsupport::IdCheckChar(first17);
}

// --- gestures on the editors' grids, through their widgets only

using testsupport::TypeAsUser;

// Clicks a search and takes the first entry its popup offers for the typed text.
void ChooseFirst(QWidget* search, const QString& typed) {
    ASSERT_NE(search, nullptr);
    QTest::mouseClick(search, Qt::LeftButton, {}, QPoint(10, search->height() / 2));
    QApplication::processEvents();
    auto* pop = search->findChild<QWidget*>("IntelligentSearchPop");
    ASSERT_TRUE(pop && pop->isVisible());
    auto* edit = pop->findChild<QLineEdit*>("Edit");
    ASSERT_NE(edit, nullptr);
    TypeAsUser(edit, typed);
    auto* list = pop->findChild<QListWidget*>();
    ASSERT_TRUE(list && list->count() > 0) << typed.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    QApplication::processEvents();
}

// A click on a cell of the grid; the visible widgets its editor laid over the cell.
QList<QWidget*> ClickCell(QTreeView* tree, int row, int column) {
    const QModelIndex index = tree->model()->index(row, column);
    tree->scrollTo(index);
    QApplication::processEvents();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
    QApplication::processEvents();
    QApplication::processEvents();
    QList<QWidget*> shown;
    for (QWidget* w : tree->viewport()->findChildren<QWidget*>())
        if (w->isVisible()) shown.push_back(w);
    return shown;
}

template <class T>
T* First(const QList<QWidget*>& widgets) {
    for (QWidget* w : widgets)
        if (auto* t = qobject_cast<T*>(w)) return t;
    return nullptr;
}

// Types over a text or date cell and ends the edit with Enter.
void TypeCell(QTreeView* tree, int row, int column, const std::string& text) {
    auto* edit = First<QLineEdit>(ClickCell(tree, row, column));
    ASSERT_NE(edit, nullptr) << "column " << column;
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    TypeAsUser(edit, QString::fromStdString(text));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
}

// Moves a drop-down cell's choice by the arrow keys to the entry with the text, then Enter.
void ChooseCell(QTreeView* tree, int row, int column, const char* text) {
    auto* combo = First<QComboBox>(ClickCell(tree, row, column));
    ASSERT_NE(combo, nullptr) << "column " << column;
    const int index = combo->findText(QString::fromUtf8(text));
    ASSERT_GE(index, 0) << text;
    while (combo->currentIndex() < index) QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > index) QTest::keyClick(combo, Qt::Key_Up);
    QTest::keyClick(combo, Qt::Key_Return);
    QApplication::processEvents();
}

// Takes the first entry a search cell offers for the typed text.
void SearchCell(QTreeView* tree, int row, int column, const char* typed) {
    QWidget* search = nullptr;
    for (QWidget* w : ClickCell(tree, row, column))
        if (w->findChild<QWidget*>("IntelligentSearchPop", Qt::FindDirectChildrenOnly)) search = w;
    ASSERT_NE(search, nullptr) << "column " << column;
    ChooseFirst(search, QString::fromUtf8(typed));
}

std::string Cell(QTreeView* tree, int row, int column) {
    return tree->model()->index(row, column).data().toString().toStdString();
}

// Whether a list view's grid shows a row of the person.
bool Lists(QWidget* view, const char* name) {
    for (QTreeView* tree : view->findChildren<QTreeView*>()) {
        QAbstractItemModel* model = tree->model();
        for (int r = 0; model && r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->index(r, c).data().toString() == QString::fromUtf8(name)) return true;
    }
    return false;
}

// --- the six kinds

// The deduction year: the year of the client's income month, the month before today's.
std::string Year() { return QDate::currentDate().addMonths(-1).toString("yyyy").toStdString(); }

struct TKind {
    const char* Entry;    // the navigation's entry
    const char* View;     // the list view's object name
    const char* Caption;  // the list's caption
    const char* Editor;   // the editor's object name
    const char* Title;    // the editor's title after "新增 <year>年"
    // Fills the new record's own fields after the person was chosen; empty: the kind's record is
    // not added on this road.
    std::function<void(QWidget*)> Fill;
};

QTreeView* Grid(QWidget* form, const char* name) { return Child<QTreeView>(form, name); }

const std::vector<TKind>& Kinds() {
    static const std::vector<TKind> kinds{
        {"继续教育支出", "TFrm_ZXFJKCJXJY", "专项附加扣除_继续教育支出管理", "Tfrm_ZXFJKCJXJYEdit",
         "继续教育支出信息",
         [](QWidget* form) {
             // A degree course from September two years before the deduction year.
             const int year = std::stoi(Year());
             Click(form, "btnXLAdd");
             QTreeView* grid = Grid(form, "XLVSTEdit");
             ASSERT_TRUE(grid && grid->model()->rowCount() == 1);
             TypeCell(grid, 0, 1, std::to_string(year - 2) + "-09-01");
             TypeCell(grid, 0, 2, std::to_string(year + 2) + "-06-30");
             ChooseCell(grid, 0, 3, "大学本科");
             EXPECT_EQ(Cell(grid, 0, 3), "大学本科");
         }},
        {"住房租金支出", "TFrm_ZXFJKCZFZJ", "专项附加扣除_住房租金支出管理", "Tfrm_ZXFJKCZFZJEdit",
         "住房租金支出信息", {}},
        {"子女教育支出", "TFrm_ZXFJKCZNJY", "专项附加扣除_子女教育支出管理", "Tfrm_ZXFJKCZNJYEdit",
         "子女教育支出信息",
         [](QWidget* form) {
             if (auto* no = Child<QRadioButton>(form, "RBtnNo"))
                 QTest::mouseClick(no, Qt::LeftButton);
             Click(form, "btnAdd");
             QTreeView* grid = Grid(form, "VSTEdit");
             ASSERT_TRUE(grid && grid->model()->rowCount() == 1);
             TypeCell(grid, 0, 1, "孙小宇");
             ChooseCell(grid, 0, 3, "居民身份证");
             TypeCell(grid, 0, 4, ResidentId("20150601", "003"));
             TypeCell(grid, 0, 5, "2015-06-01");
             ChooseCell(grid, 0, 7, "义务教育");
             TypeCell(grid, 0, 8, "2021-09-01");
             SearchCell(grid, 0, 11, "中国");
             TypeCell(grid, 0, 12, "实验小学");
             ChooseCell(grid, 0, 13, "100");
         }},
        {"大病医疗支出", "Tfrm_ZXFJKCDBYL", "专项附加扣除_大病医疗支出管理", "大病医疗支出信息",
         "大病医疗支出信息",
         [](QWidget* form) {
             Click(form, "btnAdd");
             QTreeView* grid = Grid(form, "VSTEdit");
             ASSERT_TRUE(grid && grid->model()->rowCount() == 1);
             ChooseCell(grid, 0, 1, "本人或户主");
             EXPECT_EQ(Cell(grid, 0, 2), Clerk.Name);
             TypeCell(grid, 0, 7, "80000");
             TypeCell(grid, 0, 6, "23456.7");
             EXPECT_EQ(Cell(grid, 0, 6), "23456.70");
         }},
        {"住房贷款利息支出", "TFrm_ZXFJKCZFDK", "专项附加扣除_住房贷款支出管理",
         "Tfrm_ZXFJKCZFDKEdit", "住房贷款支出信息", {}},
        {"赡养老人支出", "Tfrm_ZXFJKCSYLR", "专项附加扣除_赡养老人支出管理", "Tfrm_ZXFJKCSYLREdit",
         "赡养老人支出信息",
         [](QWidget* form) {
             // An only child: the year's whole standard.
             if (auto* yes = Child<QRadioButton>(form, "RBtnYes"))
                 QTest::mouseClick(yes, Qt::LeftButton);
             if (auto* amount = Child<QLineEdit>(form, "edtBNDYKCJE"))
                 EXPECT_EQ(amount->text().toStdString(), "3000.00");
             Click(form, "btnAdd");
             QTreeView* grid = Grid(form, "VSTEdit");
             ASSERT_TRUE(grid && grid->model()->rowCount() == 1);
             TypeCell(grid, 0, 1, "孙大山");
             ChooseCell(grid, 0, 2, "居民身份证");
             TypeCell(grid, 0, 3, ResidentId("19500501", "005"));
         }},
    };
    return kinds;
}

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

TEST_F(DeductionStage, RegisterWithAPerson) {
    ExpectRegistration(Host->Dialogs, CompanyNumber);
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    Host->Dialogs.Expect("Form1", Reject);
    QWidget* persons = ClickEntry("人员信息采集", "frmNsrMgrView");
    ASSERT_NE(persons, nullptr);
    WaitFor([&] { return Host->Dialogs.ExpectedLeft().empty(); }, 3000);
    ASSERT_TRUE(TStageHost::WaitForFirstLoad(persons));
    ASSERT_TRUE(Host->AddPerson(persons, QString::fromUtf8(Clerk.Name),
                                QString::fromStdString(Clerk.Id())))
        << ::testing::PrintToString(Host->Boxes);
}

// Every kind's list from its entry, saying its kind; a record added through the editor where
// the road fills one, else the new editor shown and closed.
TEST_F(DeductionStage, AddOneRecordOfEachKind) {
    Host->ExpectLogin();
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    for (const TKind& kind : Kinds()) {
        SCOPED_TRACE(kind.Entry);
        QWidget* view = ClickEntry(kind.Entry, kind.View);
        ASSERT_NE(view, nullptr);
        if (auto* caption = Child<QLabel>(view, "lblCaption"))
            EXPECT_EQ(caption->text().toStdString(), kind.Caption);
        bool shown = false;
        Host->Boxes.clear();
        Host->Dialogs.Expect(kind.Editor, [&](QWidget* form) {
            shown = true;
            QTest::qWait(200);
            EXPECT_EQ(form->windowTitle().toStdString(),
                      "新增 " + Year() + "年 " + kind.Title);
            if (kind.Fill) {
                ChooseFirst(Child<QWidget>(form, "edtXM"), QString::fromUtf8(Clerk.Name));
                kind.Fill(form);
                Click(form, "btnSave");
                EXPECT_EQ(Host->Boxes, std::vector<std::string>{"保存成功！"});
            }
            Click(form, "btnCancel");
            if (form->isVisible()) Reject(form);
        });
        Click(view, "btn_Add");
        ASSERT_TRUE(WaitFor([&] { return shown; }, 5000));
        if (kind.Fill)
            EXPECT_TRUE(WaitFor([&] { return Lists(view, Clerk.Name); }))
                << "the list reloaded with the new record";
    }
}

// After the restart each list shows what was added.
TEST_F(DeductionStage, RecordsListedAfterRestart) {
    Host->ExpectLogin();
    ASSERT_NO_FATAL_FAILURE(Host->Start());
    for (const TKind& kind : Kinds()) {
        SCOPED_TRACE(kind.Entry);
        QWidget* view = ClickEntry(kind.Entry, kind.View);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(WaitFor([&] { return Lists(view, Clerk.Name); }, kind.Fill ? 5000 : 500),
                  bool(kind.Fill));
    }
}

TEST(DeductionRoad, EachKindReachedAddedAndListedAcrossRestarts) {
    EXPECT_EQ(RunStages("DeductionStage", {"RegisterWithAPerson", "AddOneRecordOfEachKind",
                                 "RecordsListedAfterRestart"},
              InstallVariable, UserDataVariable), std::vector<std::string>{});
}

}  // namespace
}  // namespace host
