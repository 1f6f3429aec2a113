/*
 * Answers user-interface requests with Qt dialogs and the system clipboard, converting between the
 * UTF-8 texts of its callers and QString. Plain messages take another way: they go to the callable
 * given at construction. The dialog calls block until the user answers and belong on the GUI
 * thread, as Qt requires of widgets.
 */
#include "HostUIService.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

#include "svclib/SilentProgressView.h"

namespace host {

namespace {

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// "描述|*.zip" filters to Qt's "描述 (*.zip)".
QString QtFilter(std::string_view filter) {
    const QStringList parts = Q(filter).split('|');
    QStringList out;
    // Parts are taken in pairs, description then pattern: "A|*.zip|B|*.db" gives "A (*.zip);;B
    // (*.db)", and a part without a partner is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) out << parts[i] + " (" + parts[i + 1] + ")";
    return out.join(";;");
}

}  // namespace

THostUIService::THostUIService(std::function<void(const std::string&)> messageBox)
    : FMessageBox(std::move(messageBox)), FProgress(rtl::MakeRef<svclib::TSilentProgressView>()) {}

int32_t THostUIService::ShowMessage(std::string_view text, std::string_view, svclib::MsgKind) {
    // Caption and kind are ignored; an empty callable would throw std::bad_function_call here.
    FMessageBox(std::string(text));
    return svclib::mrOk;
}

int32_t THostUIService::Confirm(std::string_view text, std::string_view caption) {
    return QMessageBox::question(nullptr, Q(caption.empty() ? "提示" : caption), Q(text)) ==
                   QMessageBox::Yes
               ? svclib::mrYes
               : svclib::mrNo;
}

int32_t THostUIService::ConfirmWithCheck(std::string_view text, std::string_view checkText,
                                         bool& checked) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), Q(text),
                    QMessageBox::Yes | QMessageBox::No);
    // setCheckBox hands the check box to the message box, which deletes it, so its state must be
    // read before box goes out of scope.
    auto* check = new QCheckBox(Q(checkText));
    check->setChecked(checked);
    box.setCheckBox(check);
    const bool yes = box.exec() == QMessageBox::Yes;
    // The tick is written back after a No as well.
    checked = check->isChecked();
    return yes ? 1 : 0;
}

std::string THostUIService::SelectFolder(std::string_view caption, std::string_view initial) {
    // A cancelled dialog gives an empty string.
    return QFileDialog::getExistingDirectory(nullptr, Q(caption), Q(initial)).toStdString();
}

std::string THostUIService::SelectOpenFile(std::string_view caption, std::string_view filter,
                                           std::string_view initial) {
    return QFileDialog::getOpenFileName(nullptr, Q(caption), Q(initial), QtFilter(filter))
        .toStdString();
}

std::string THostUIService::SelectSaveFile(std::string_view caption, std::string_view filter,
                                           std::string_view initial) {
    return QFileDialog::getSaveFileName(nullptr, Q(caption), Q(initial), QtFilter(filter))
        .toStdString();
}

std::string THostUIService::GetClipboardText() {
    return QGuiApplication::clipboard()->text().toStdString();
}

void THostUIService::SetClipboardText(std::string_view text) {
    QGuiApplication::clipboard()->setText(Q(text));
}

}  // namespace host
