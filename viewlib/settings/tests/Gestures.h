#pragma once

// What a user does to the settings pages and dialogs: typing into an edit, clicking a button or
// the mark of a check box, and answering a modal dialog.
#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "viewlib/forms/DlgBase.h"

namespace shellview::settings::testing {

inline void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Check boxes and radio buttons take a click on their mark only.
inline void Click(QAbstractButton* button) {
    const QPoint at = button->isCheckable() && !qobject_cast<QToolButton*>(button)
                          ? QPoint(6, button->height() / 2)
                          : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

// On a declaration security page: the old password, the new one twice, then Save.
template <class Page>
void ChangeOnPage(Page& page, const QString& old, const QString& password) {
    Type(page.edtYMM, old);
    Type(page.edtXMM, password);
    Type(page.edtQRMM, password);
    Click(page.btnSave);
}

// Answers the modal dialogs through a callback, as a user at the dialog would.
class TDrivingRunner : public viewlib::IModalRunner {
public:
    TDrivingRunner() { viewlib::SetModalRunner(this); }
    ~TDrivingRunner() { viewlib::SetModalRunner(nullptr); }
    int Exec(QDialog& dialog) override {
        Shown.push_back(dialog.objectName().toStdString());
        dialog.show();
        if (OnExec) OnExec(dialog);
        const int result = dialog.result();
        dialog.hide();
        return result;
    }
    std::function<void(QDialog&)> OnExec;
    std::vector<std::string> Shown;
};

}  // namespace shellview::settings::testing
