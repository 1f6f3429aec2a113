#pragma once

// A column of three names copied from a sheet and pasted into a one-line field: the field must
// refuse it whole and keep what the clerk had typed.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "testing/QtTyping.h"
#include "viewlib/controls/EditRules.h"
#include "viewlib/controls/UlvEdit.h"

namespace testsupport {

inline QString ThreeLines() { return QStringLiteral("张三\n李四\n王五"); }

// The context menu's paste, as a right click delivers it (the offscreen platform makes none).
inline void PasteByMenu(QLineEdit* field) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            field->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(field, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // By its name or its key, not its caption: a host that installed its Chinese texts shows
    // "粘贴(&P)".
    const QString key =
        QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    QAction* paste = nullptr;
    for (QAction* a : menu->actions())
        if (a->objectName() == QStringLiteral("edit-paste") || a->text().endsWith(key)) paste = a;
    ASSERT_NE(paste, nullptr);
    ASSERT_TRUE(paste->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
    QCoreApplication::processEvents();
}

// Types `typed` into the field as a clerk does, then pastes three lines over the whole of it,
// first with Ctrl+V, then by the context menu. The field keeps `typed` both times; the one-line
// box says why in its balloon, a field that takes only digits (its validator) refuses without a
// word.
inline void PasteThreeLinesOver(QLineEdit* field, const QString& typed) {
    ASSERT_TRUE(field);
    ASSERT_TRUE(field->isVisible()) << field->objectName().toStdString();
    QTest::mouseClick(field, Qt::LeftButton);
    field->setFocus(Qt::MouseFocusReason);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    TypeAsUser(field, typed);
    ASSERT_EQ(field->text(), typed);
    QApplication::clipboard()->setText(ThreeLines());
    auto* box = dynamic_cast<viewlib::TUlvEdit*>(field);
    for (const char* way : {"Ctrl+V", "context menu"}) {
        SCOPED_TRACE(way);
        if (box) box->SetCustomedHintText(QString());
        if (way[0] == 'C') {
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        } else {
            field->selectAll();
            PasteByMenu(field);
        }
        EXPECT_EQ(field->text().toStdString(), typed.toStdString());
        if (box)
            EXPECT_EQ(box->CustomedHintText(), viewlib::TEditRules::MultiLineRefusal());
        else
            EXPECT_TRUE(field->validator()) << "a plain edit without a validator";
    }
    field->deselect();
}

}  // namespace testsupport
