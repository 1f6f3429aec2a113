#pragma once

// Typing as a user does into a Qt widget: ASCII key by key, anything else as an input method
// hands it over (Chinese arrives committed, not key by key).
#include <QApplication>
#include <QInputMethodEvent>
#include <QString>
#include <QTest>
#include <QWidget>

namespace testsupport {

inline void TypeAsUser(QWidget* widget, const QString& text) {
    bool ascii = true;
    for (QChar c : text) ascii = ascii && c.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(widget, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(widget, &commit);
}

}  // namespace testsupport
