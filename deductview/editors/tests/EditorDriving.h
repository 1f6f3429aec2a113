#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <string>

#include "deductview/editors/f_ZXFJKCEditForm.h"
#include "testing/QtTyping.h"
#include "viewlib/controls/DateEdit.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"

// The gestures that drive the deduction editors: typing, a person picked from the name search,
// the grid's cell editors opened by a click and ended by Enter.
namespace deductview::testenv::driving {

// Types text as a user does (Chinese arrives committed, not key by key).
inline void Type(QWidget* widget, const QString& text) { testsupport::TypeAsUser(widget, text); }

// Clicks the first entry a search's popup offers for the typed text.
inline void ChooseFirst(viewlib::TIntelligentSearch* search, const QString& typed) {
    QTest::mouseClick(search, Qt::LeftButton);
    QApplication::processEvents();
    auto* pop = search->Popup();
    ASSERT_TRUE(pop && pop->isVisible());
    Type(pop->Edit(), typed);
    QListWidget* list = pop->List();
    ASSERT_GT(list->count(), 0) << typed.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    QApplication::processEvents();
}

// Picks the first person the name search offers for the typed initials.
inline void PickPerson(viewlib::TIntelligentSearch* search, const char* typed) {
    ChooseFirst(search, QString::fromUtf8(typed));
}

// A click on a cell; the editor it opened, nullptr for none.
inline TZXFJKCEditLink* ClickCell(viewlib::TVSTGridViewer& grid, int row, int column) {
    QTreeView* tree = grid.Frame().Main();
    const QModelIndex index = grid.Model().index(row, column);
    tree->scrollTo(index);
    QApplication::processEvents();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
    QApplication::processEvents();
    QApplication::processEvents();
    return dynamic_cast<TZXFJKCEditLink*>(grid.Frame().Editing());
}

// Types over a date cell's text and ends the edit with Enter.
inline void TypeDate(viewlib::TVSTGridViewer& grid, int row, int column, const char* text) {
    TZXFJKCEditLink* link = ClickCell(grid, row, column);
    ASSERT_TRUE(link && link->DateEdit()) << column;
    QLineEdit* edit = link->DateEdit()->EditControl();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
}

inline void TypeText(viewlib::TVSTGridViewer& grid, int row, int column, const char* text) {
    TZXFJKCEditLink* link = ClickCell(grid, row, column);
    ASSERT_TRUE(link && link->Edit()) << column;
    QTest::keyClick(link->Edit(), Qt::Key_A, Qt::ControlModifier);
    Type(link->Edit(), QString::fromUtf8(text));
    QTest::keyClick(link->Edit(), Qt::Key_Return);
    QApplication::processEvents();
}

// Moves a drop-down cell's choice by the arrow keys to the entry with the text, then Enter.
inline void ChooseText(viewlib::TVSTGridViewer& grid, int row, int column, const char* text) {
    TZXFJKCEditLink* link = ClickCell(grid, row, column);
    ASSERT_TRUE(link && link->Combo()) << column;
    QComboBox* combo = link->Combo();
    const int index = combo->findText(QString::fromUtf8(text));
    ASSERT_GE(index, 0) << text;
    while (combo->currentIndex() < index) QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > index) QTest::keyClick(combo, Qt::Key_Up);
    QTest::keyClick(combo, Qt::Key_Return);
    QApplication::processEvents();
}

// Types into a search cell's popup and takes the first entry offered.
inline void ChooseSearch(viewlib::TVSTGridViewer& grid, int row, int column, const char* typed) {
    TZXFJKCEditLink* link = ClickCell(grid, row, column);
    ASSERT_TRUE(link && link->Search()) << column;
    ChooseFirst(link->Search(), QString::fromUtf8(typed));
}

// Focuses a drop-down and moves its choice down by the arrow key to the entry with the text.
inline void ChooseByArrows(QComboBox* combo, const char* text) {
    combo->setFocus();
    const int index = combo->findText(QString::fromUtf8(text));
    ASSERT_GT(index, 0) << text;
    while (combo->currentIndex() < index) QTest::keyClick(combo, Qt::Key_Down);
}

inline std::string Cell(viewlib::TVSTGridViewer& grid, int row, int column) {
    return grid.Model().index(row, column).data().toString().toStdString();
}

}  // namespace deductview::testenv::driving
