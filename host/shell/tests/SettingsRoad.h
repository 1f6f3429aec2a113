#pragma once

// The roads through the host's settings centre: a page chosen as a user does, and the
// tax-office information refreshed twice on the page it shows.
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RoadDialogs.h"

namespace host::qttest {

// The settings centre, once it shows, activates its entry `title` (click, then Enter) and closes.
inline void ExpectSettingsChoice(TDialogWatch& dialogs, const char* title) {
    dialogs.Expect("SettingsCentre", [title](QWidget* centre) {
        auto* list = centre->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        const auto found = list->findItems(QString::fromUtf8(title), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << title;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(found.front()).center());
        QTest::keyClick(list, Qt::Key_Return);
        centre->close();
    });
}

inline QString GridCell(QTableWidget* grid, int row, int column) {
    auto* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Two refreshes by the download button of a tax-office information page that shows no rows
// yet: each says `done`; the first makes the nine items with both times, the second keeps the
// nine and moves both times on.
inline void RefreshTaxInfoTwice(QWidget* page, std::vector<std::string>& boxes,
                                const std::string& done) {
    auto* grid = Child<QTableWidget>(page, "VSTGrid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 0);
    boxes.clear();
    Click(page, "btnDownLoad");
    EXPECT_EQ(boxes, std::vector<std::string>{done});
    ASSERT_EQ(grid->rowCount(), 9);
    EXPECT_EQ(GridCell(grid, 0, 1), QStringLiteral("所得信息"));
    EXPECT_EQ(GridCell(grid, 8, 1), QStringLiteral("减免事项"));
    const QString first = GridCell(grid, 0, 3);
    EXPECT_EQ(first.size(), 19) << first.toStdString();

    boxes.clear();
    Click(page, "btnDownLoad");
    EXPECT_EQ(boxes, std::vector<std::string>{done});
    ASSERT_EQ(grid->rowCount(), 9);
    for (int row = 0; row < 9; ++row) {
        EXPECT_EQ(GridCell(grid, row, 2), first);
        EXPECT_EQ(GridCell(grid, row, 3).size(), 19);
    }
}

}  // namespace host::qttest
