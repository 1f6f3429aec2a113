#pragma once

// What a road through the real host needs to answer its dialogs as a user does: a watcher that
// finds each dialog as it shows (from its own modal loop), saves it as a picture and runs the
// answer expected for it, and the gestures used on the way.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/QtTyping.h"
#include "testing/Screenshot.h"

namespace host::qttest {

class TDialogWatch {
public:
    // Pictures are saved as <prefix>dNN_<name>.png.
    explicit TDialogWatch(std::string prefix) : FPrefix(std::move(prefix)) {
        FTimer.setInterval(25);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Watch(); });
        FTimer.start();
    }
    TDialogWatch(const TDialogWatch&) = delete;
    TDialogWatch& operator=(const TDialogWatch&) = delete;

    // A dialog the user answers once it shows: `match` is its object name, its title or a part
    // of one of its texts; `answer` runs on it.
    void Expect(std::string match, std::function<void(QWidget*)> answer) {
        FExpected.push_back({std::move(match), std::move(answer)});
    }
    std::string ExpectedLeft() const {
        std::string left;
        for (const auto& e : FExpected) left += e.Match + ";";
        return left;
    }
    // Everything a user saw in a dialog that was not expected (it was dismissed).
    std::vector<std::string> Unexpected;

    static std::string Describe(QWidget* w) {
        std::string d = w->objectName().toStdString() + "|" + w->windowTitle().toStdString() + "|";
        if (auto* box = qobject_cast<QMessageBox*>(w)) d += box->text().toStdString() + " ";
        for (auto* l : w->findChildren<QLabel*>())
            if (l->isVisibleTo(w) && !l->text().isEmpty()) d += l->text().toStdString() + " ";
        for (auto* e : w->findChildren<QPlainTextEdit*>()) d += e->toPlainText().toStdString() + " ";
        for (auto* e : w->findChildren<QTextEdit*>()) d += e->toPlainText().toStdString() + " ";
        return d;
    }

private:
    struct TExpected {
        std::string Match;
        std::function<void(QWidget*)> Answer;
    };

    // Qt does not fire a timer again while its slot runs, so a box that an answer or a dismissal
    // opens in a modal loop of its own would wait unseen for ever: a timer of its own watches
    // while `act` runs.
    void Watched(const std::function<void()>& act) {
        QTimer nested;
        nested.setInterval(FTimer.interval());
        QObject::connect(&nested, &QTimer::timeout, [this] { Watch(); });
        nested.start();
        act();
    }

    static void Dismiss(QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && !box->buttons().isEmpty()) {
            (box->escapeButton() ? box->escapeButton() : box->buttons().back())->click();
            return;
        }
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject(); else w->close();
    }

    static bool IsDialog(QWidget* w) {
        if (!w->isVisible() || !w->isWindow()) return false;
        if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) return false;
        if (w->findChild<QProgressBar*>()) return false;  // the shared progress view
        return w->isModal() || qobject_cast<QDialog*>(w) != nullptr;
    }

    void Watch() {
        // An answer may close and delete windows met later in this turn.
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (const QPointer<QWidget>& w : std::vector<QPointer<QWidget>>(windows.begin(),
                                                                         windows.end())) {
            if (!w || !IsDialog(w)) continue;
            bool known = false;
            for (const auto& h : FHandled) known = known || h == w;
            if (known) continue;
            FHandled.push_back(w);
            const std::string description = Describe(w);
            const std::string name = w->objectName().isEmpty()
                                         ? std::string(w->metaObject()->className())
                                         : w->objectName().toStdString();
            char number[8];
            std::snprintf(number, sizeof number, "d%02d", ++FShots);
            std::string file = FPrefix + number + "_" + name + ".png";
            for (char& c : file)
                if (c == ':') c = '_';
            testsupport::SaveScreenshot(*w, file.c_str());
            auto it = FExpected.begin();
            while (it != FExpected.end() && description.find(it->Match) == std::string::npos) ++it;
            if (it == FExpected.end()) {
                Unexpected.push_back(description);
                std::fprintf(stderr, "dismissed an unexpected dialog: %s\n", description.c_str());
                Watched([&] { Dismiss(w); });
                continue;
            }
            auto answer = std::move(it->Answer);
            FExpected.erase(it);
            Watched([&] { answer(w); });
        }
        std::vector<QPointer<QWidget>> still;
        for (const auto& h : FHandled)
            if (h && h->isVisible()) still.push_back(h);
        FHandled.swap(still);
    }

    std::string FPrefix;
    QTimer FTimer;
    std::vector<TExpected> FExpected;
    std::vector<QPointer<QWidget>> FHandled;
    int FShots = 0;
};

template <class T>
T* Child(QWidget* parent, const char* name) {
    T* found = parent ? parent->findChild<T*>(QString::fromUtf8(name)) : nullptr;
    EXPECT_NE(found, nullptr) << name;
    return found;
}

inline void Click(QWidget* parent, const char* name) {
    if (auto* w = Child<QWidget>(parent, name)) QTest::mouseClick(w, Qt::LeftButton);
}

// Types into an edit key by key as a user does, then leaves it.
inline void TypeAndLeave(QLineEdit* edit, const QString& text) {
    if (!edit) return;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
}

inline void Answer(QWidget* w, QMessageBox::StandardButton button) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr) << TDialogWatch::Describe(w);
    ASSERT_NE(box->button(button), nullptr) << TDialogWatch::Describe(w);
    box->button(button)->click();
}

inline void Reject(QWidget* w) {
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
}

inline bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    return QTest::qWaitFor(done, ms);
}

// Runs an event loop, as the host's main does (it waits when there is nothing to do, which a
// wait of the tests does not), until `done` or `ms` have passed.
inline bool RunLoopUntil(const std::function<bool()>& done, int ms) {
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    look.start(10);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Opens the frame's 系统 menu and clicks its entry `action`.
inline ::testing::AssertionResult ClickFrameAction(QMainWindow& frame, const char* action) {
    QMenu* menu = frame.findChild<QMenu*>("FrameActions");
    if (!menu) return ::testing::AssertionFailure() << "no 系统 menu";
    QMenuBar* bar = frame.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    if (!WaitFor([&] { return menu->isVisible(); }))
        return ::testing::AssertionFailure() << "the 系统 menu did not open";
    QAction* item = menu->findChild<QAction*>(action);
    if (!item) {
        menu->hide();
        return ::testing::AssertionFailure() << "the 系统 menu offers no " << action;
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    return ::testing::AssertionSuccess();
}

// Clicks a search and takes the first entry its popup offers for the typed text.
inline void ChooseFirst(QWidget* search, const QString& typed) {
    ASSERT_NE(search, nullptr);
    QTest::mouseClick(search, Qt::LeftButton, {}, QPoint(10, search->height() / 2));
    QApplication::processEvents();
    auto* pop = search->findChild<QWidget*>("IntelligentSearchPop");
    ASSERT_TRUE(pop && pop->isVisible());
    auto* edit = pop->findChild<QLineEdit*>("Edit");
    ASSERT_NE(edit, nullptr);
    testsupport::TypeAsUser(edit, typed);
    auto* list = pop->findChild<QListWidget*>();
    ASSERT_TRUE(list && list->count() > 0) << typed.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    QApplication::processEvents();
}

// Whether a drop-down's entry is a choice, not the prompt to make one.
inline bool IsChoice(const QString& text) {
    return !text.trimmed().isEmpty() && !text.contains(QStringLiteral("请选择"));
}

// The drop-downs of `form` a clerk must choose from that offer no choice, each as its object name
// with what it holds: the visible, enabled ones holding nothing but the prompt.
inline std::vector<std::string> EmptyPickLists(QWidget* form) {
    std::vector<std::string> empty;
    for (auto* box : form->findChildren<QComboBox*>()) {
        if (!box->isVisibleTo(form) || !box->isEnabled()) continue;
        bool choice = false;
        std::string held;
        for (int i = 0; i < box->count(); ++i) {
            choice = choice || IsChoice(box->itemText(i));
            held += "[" + box->itemText(i).toStdString() + "]";
        }
        if (!choice) empty.push_back(box->objectName().toStdString() + held);
    }
    return empty;
}

// The searches and address pickers of `form` a clerk must choose from that offer no choice, each
// as its object name: each visible, enabled one is clicked open as a clerk does, its list looked
// at and closed again.
inline std::vector<std::string> EmptySearchLists(QWidget* form) {
    std::vector<std::string> empty;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(form) || !w->isEnabled()) continue;
        const char* drop = nullptr;
        if (w->findChild<QWidget*>("IntelligentSearchPop", Qt::FindDirectChildrenOnly))
            drop = "IntelligentSearchPop";
        else if (w->findChild<QWidget*>("FrmVertListControl", Qt::FindDirectChildrenOnly))
            drop = "FrmVertListControl";
        if (!drop) continue;
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(10, w->height() / 2));
        QApplication::processEvents();
        auto* list = w->findChild<QWidget*>(drop, Qt::FindDirectChildrenOnly);
        auto* choices = list ? list->findChild<QListWidget*>() : nullptr;
        if (!list || !list->isVisible() || !choices || choices->count() == 0)
            empty.push_back(w->objectName().toStdString());
        if (list && list->isVisible()) list->hide();
        QApplication::processEvents();
    }
    return empty;
}

}  // namespace host::qttest
