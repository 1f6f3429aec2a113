#pragma once

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace viewlib {

// A shown, active top-level form whose children are laid out in a column; focus changes work
// in it as in a real window.
// Types `text` into `w` key by key, also characters beyond ASCII (as an input method would).
inline void TypeText(QWidget* w, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

class TestForm : public QWidget {
public:
    TestForm() {
        setLayout(new QVBoxLayout);
        resize(420, 320);
        move(200, 200);
    }
    void Add(QWidget* w) { layout()->addWidget(w); }
    void ShowActive() {
        show();
        activateWindow();
        (void)QTest::qWaitForWindowActive(this);
        QCoreApplication::processEvents();
    }
};

}  // namespace viewlib
