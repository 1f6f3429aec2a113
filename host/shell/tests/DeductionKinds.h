#pragma once

// The six deduction kinds as a clerk adds them through their editors: the persons they are for,
// the gestures on the editors' grids and forms, and what each kind's editor is filled with.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "ImportSteps.h"
#include "RoadDialogs.h"
#include "testing/QtTyping.h"
#include "testing/ViewFixture.h"

namespace host::qttest::kinds {

struct TPerson {
    const char* Name;
    const char* First17;
    std::string Id() const { return std::string(First17) + testsupport::IdCheckChar(First17); }
};
// The clerk records five kinds for herself (an only child caring for her father, renting in
// Shanghai); her colleague repays a housing loan: rent and loan can't be one person's.
inline const TPerson Clerk{"孙丽娜", "11010519860412001"};
inline const TPerson Colleague{"周建国", "11010519800315005"};

inline std::string ResidentId(const char* birth, const char* order) {
    const std::string first17 = std::string("110105") + birth + order;
    return first17 + testsupport::IdCheckChar(first17);
}

// --- gestures on the editors' grids, through their widgets only

using testsupport::TypeAsUser;

// A click on a cell of the grid; the visible widgets its editor laid over the cell.
inline QList<QWidget*> ClickCell(QTreeView* tree, int row, int column) {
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
inline T* First(const QList<QWidget*>& widgets) {
    for (QWidget* w : widgets)
        if (auto* t = qobject_cast<T*>(w)) return t;
    return nullptr;
}

// Types over a text or date cell and ends the edit with Enter.
inline void TypeCell(QTreeView* tree, int row, int column, const std::string& text) {
    auto* edit = First<QLineEdit>(ClickCell(tree, row, column));
    ASSERT_NE(edit, nullptr) << "column " << column;
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    TypeAsUser(edit, QString::fromStdString(text));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
}

// Moves a drop-down cell's choice by the arrow keys to the entry with the text, then Enter.
inline void ChooseCell(QTreeView* tree, int row, int column, const char* text) {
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
inline void SearchCell(QTreeView* tree, int row, int column, const char* typed) {
    QWidget* search = nullptr;
    for (QWidget* w : ClickCell(tree, row, column))
        if (w->findChild<QWidget*>("IntelligentSearchPop", Qt::FindDirectChildrenOnly)) search = w;
    ASSERT_NE(search, nullptr) << "column " << column;
    ChooseFirst(search, QString::fromUtf8(typed));
}

// Opens an address picker and clicks the names level by level in its drop-down.
inline void PickAddress(QWidget* picker, std::initializer_list<const char*> names) {
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(10, picker->height() / 2));
    QApplication::processEvents();
    auto* drop = picker->findChild<QWidget*>("FrmVertListControl");
    ASSERT_TRUE(drop && drop->isVisible());
    int level = 1;
    for (const char* name : names) {
        auto* box = drop->findChild<QListWidget*>(QStringLiteral("pnlBox%1").arg(level++));
        ASSERT_NE(box, nullptr);
        const auto found = box->findItems(QString::fromUtf8(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                          box->visualItemRect(found.front()).center());
        QApplication::processEvents();
    }
}

// The address cell's picker, chosen level by level and ended by Enter.
inline void AddressCell(QTreeView* tree, int row, int column,
                        std::initializer_list<const char*> names) {
    QWidget* picker = nullptr;
    for (QWidget* w : ClickCell(tree, row, column))
        if (w->findChild<QWidget*>("FrmVertListControl", Qt::FindDirectChildrenOnly)) picker = w;
    ASSERT_NE(picker, nullptr) << "column " << column;
    PickAddress(picker, names);
    QTest::keyClick(picker, Qt::Key_Return);
    QApplication::processEvents();
}

// Clicks into a box of a form, types over its text and leaves it by Tab.
inline void TypeAndTab(QWidget* box, const QString& text) {
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton);
    QApplication::processEvents();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    TypeAsUser(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
    QApplication::processEvents();
}

inline std::string Cell(QTreeView* tree, int row, int column) {
    return tree->model()->index(row, column).data().toString().toStdString();
}

struct TKind {
    const char* Entry;      // the navigation's entry
    const char* View;       // the list view's object name
    const char* Caption;    // the list's caption
    const char* Editor;     // the editor's object name
    const char* Title;      // the editor's title after "新增 <year>年"
    const TPerson* Person;  // whose record the road adds
    // Fills the new record's own fields after the person was chosen.
    std::function<void(QWidget*)> Fill;
};

inline QTreeView* Grid(QWidget* form, const char* name) { return Child<QTreeView>(form, name); }

// A click on an editor's add button: its grid with the one new row, nullptr when it has none.
inline QTreeView* AddRow(QWidget* form, const char* button = "btnAdd",
                         const char* grid = "VSTEdit") {
    Click(form, button);
    QTreeView* tree = Grid(form, grid);
    return tree && tree->model()->rowCount() == 1 ? tree : nullptr;
}

inline const std::vector<TKind>& Kinds() {
    static const std::vector<TKind> kinds{
        {"继续教育支出", "TFrm_ZXFJKCJXJY", "专项附加扣除_继续教育支出管理", "Tfrm_ZXFJKCJXJYEdit",
         "继续教育支出信息", &Clerk,
         [](QWidget* form) {
             // A degree course from September two years before the deduction year.
             const int year = std::stoi(Year());
             QTreeView* grid = AddRow(form, "btnXLAdd", "XLVSTEdit");
             ASSERT_NE(grid, nullptr);
             TypeCell(grid, 0, 1, std::to_string(year - 2) + "-09-01");
             TypeCell(grid, 0, 2, std::to_string(year + 2) + "-06-30");
             ChooseCell(grid, 0, 3, "大学本科");
             EXPECT_EQ(Cell(grid, 0, 3), "大学本科");
         }},
        {"住房租金支出", "TFrm_ZXFJKCZFZJ", "专项附加扣除_住房租金支出管理", "Tfrm_ZXFJKCZFZJEdit",
         "住房租金支出信息", &Clerk,
         [](QWidget* form) {
             // A lease in Shanghai over the whole deduction year, the address from the picker.
             QTreeView* grid = AddRow(form);
             ASSERT_NE(grid, nullptr);
             SearchCell(grid, 0, 0, "上海");
             EXPECT_EQ(Cell(grid, 0, 0), "上海市");
             ChooseCell(grid, 0, 1, "个人");
             TypeCell(grid, 0, 2, "王房东");
             ChooseCell(grid, 0, 3, "居民身份证");
             TypeCell(grid, 0, 4, ResidentId("19700101", "007"));
             AddressCell(grid, 0, 5, {"上海市", "市辖区", "黄浦区", "南京东路街道"});
             EXPECT_EQ(Cell(grid, 0, 5), "上海市市辖区黄浦区南京东路街道");
             TypeCell(grid, 0, 6, "南京东路100号1201室");
             ChooseCell(grid, 0, 7, "不动产权证");
             TypeCell(grid, 0, 8, "沪(2020)黄浦区不动产权第001号");
             TypeCell(grid, 0, 10, Year() + "-01-01");
             TypeCell(grid, 0, 11, Year() + "-12-31");
             TypeCell(grid, 0, 12, "4000");
             EXPECT_EQ(Cell(grid, 0, 12), "4000.00");
             if (auto* single = Child<QRadioButton>(form, "RBtnNo"))
                 QTest::mouseClick(single, Qt::LeftButton);
         }},
        {"子女教育支出", "TFrm_ZXFJKCZNJY", "专项附加扣除_子女教育支出管理", "Tfrm_ZXFJKCZNJYEdit",
         "子女教育支出信息", &Clerk,
         [](QWidget* form) {
             if (auto* no = Child<QRadioButton>(form, "RBtnNo"))
                 QTest::mouseClick(no, Qt::LeftButton);
             QTreeView* grid = AddRow(form);
             ASSERT_NE(grid, nullptr);
             // At pre-school since her third birthday, the June before the deduction year: the
             // start follows from the birth date, no cell to type it in.
             const int year = std::stoi(Year());
             TypeCell(grid, 0, 1, "孙小宇");
             ChooseCell(grid, 0, 3, "居民身份证");
             const std::string born = std::to_string(year - 4) + "0601";
             TypeCell(grid, 0, 4, ResidentId(born.c_str(), "003"));
             EXPECT_EQ(Cell(grid, 0, 5), std::to_string(year - 4) + "-06-01");
             ChooseCell(grid, 0, 7, "学前教育阶段");
             EXPECT_EQ(Cell(grid, 0, 8), std::to_string(year - 1) + "-06-01");
             EXPECT_EQ(Cell(grid, 0, 11), "中国");
             TypeCell(grid, 0, 12, "阳光幼儿园");
             ChooseCell(grid, 0, 13, "100");
         }},
        {"大病医疗支出", "Tfrm_ZXFJKCDBYL", "专项附加扣除_大病医疗支出管理", "大病医疗支出信息",
         "大病医疗支出信息", &Clerk,
         [](QWidget* form) {
             QTreeView* grid = AddRow(form);
             ASSERT_NE(grid, nullptr);
             ChooseCell(grid, 0, 1, "本人或户主");
             EXPECT_EQ(Cell(grid, 0, 2), Clerk.Name);
             TypeCell(grid, 0, 7, "80000");
             TypeCell(grid, 0, 6, "23456.7");
             EXPECT_EQ(Cell(grid, 0, 6), "23456.70");
         }},
        {"住房贷款利息支出", "TFrm_ZXFJKCZFDK", "专项附加扣除_住房贷款支出管理",
         "Tfrm_ZXFJKCZFDKEdit", "住房贷款支出信息", &Colleague,
         [](QWidget* form) {
             // A first home in Beijing on a 20-year housing-fund loan repaid since 2020.
             PickAddress(Child<QWidget>(form, "lstFWZLDZ_SHENG"),
                         {"北京市", "市辖区", "朝阳区", "建外街道"});
             TypeAndTab(Child<QWidget>(form, "edtFWZLDZ_XXDZ"), QStringLiteral("建外大街1号"));
             // Tab led into the certificate kind: chosen by the arrow keys, left by Tab.
             auto* kind = Child<QComboBox>(form, "cbxFWZSLX");
             ASSERT_TRUE(kind && kind->hasFocus());
             const int index = kind->findText(QStringLiteral("不动产权证"));
             ASSERT_GT(index, 0);
             while (kind->currentIndex() < index) QTest::keyClick(kind, Qt::Key_Down);
             QTest::keyClick(kind, Qt::Key_Tab);
             QApplication::processEvents();
             EXPECT_EQ(kind->currentText().toStdString(), "不动产权证");
             TypeAndTab(Child<QWidget>(form, "edtFWZSBH"), QStringLiteral("京(2020)0001"));
             TypeAndTab(Child<QWidget>(form, "edtGJJ_DKHTBH"), QStringLiteral("GJJ-2020-01"));
             auto* first = Child<QWidget>(form, "dtpGJJ_SCHKRQ");
             ASSERT_NE(first, nullptr);
             TypeAndTab(first->findChild<QLineEdit*>(), QStringLiteral("2020-05-20"));
             TypeAndTab(Child<QWidget>(form, "edtGJJ_DKQX"), QStringLiteral("240"));
         }},
        {"赡养老人支出", "Tfrm_ZXFJKCSYLR", "专项附加扣除_赡养老人支出管理", "Tfrm_ZXFJKCSYLREdit",
         "赡养老人支出信息", &Clerk,
         [](QWidget* form) {
             // An only child: the year's whole standard.
             if (auto* yes = Child<QRadioButton>(form, "RBtnYes"))
                 QTest::mouseClick(yes, Qt::LeftButton);
             if (auto* amount = Child<QLineEdit>(form, "edtBNDYKCJE"))
                 EXPECT_EQ(amount->text().toStdString(), "3000.00");
             QTreeView* grid = AddRow(form);
             ASSERT_NE(grid, nullptr);
             TypeCell(grid, 0, 1, "孙大山");
             ChooseCell(grid, 0, 2, "居民身份证");
             TypeCell(grid, 0, 3, ResidentId("19500501", "005"));
         }},
    };
    return kinds;
}
}  // namespace host::qttest::kinds
