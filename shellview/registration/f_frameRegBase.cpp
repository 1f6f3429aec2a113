/*
 * Supplies the common look of the wizard pages, small label builders and two helpers that attach
 * themselves to an edit. Both helpers are children of their edit and work as event filters that
 * always return false, so the edit still handles every event after them. One swaps a grey hint in
 * and out on focus changes, the other clears the clipboard before the edit reacts.
 */
#include "shellview/registration/f_frameRegBase.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

namespace shellview::registration {

// Both directions go through UTF-8, so Chinese text survives the round trip.
QString Qs(const std::string& text) { return QString::fromStdString(text); }
std::string Ss(const QString& text) { return text.toStdString(); }

QLabel* MakeLabel(QWidget* parent, const QString& text, QRect geometry, Qt::Alignment align) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setAlignment(align);
    return label;
}

QLabel* MakeRequiredLabel(QWidget* parent, const QString& caption, QRect geometry) {
    // The caption becomes part of HTML, so a "<" or "&" in it would be read as markup.
    auto* label = MakeLabel(parent, "<span style='color:red'>*</span>" + caption, geometry);
    label->setTextFormat(Qt::RichText);
    return label;
}

void SetRegisteLook(QWidget* widget) {
    // A child widget does not paint its own window background by default; without this the white
    // palette colour would not show.
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, Qt::white);
    widget->setPalette(pal);
    QFont f("微软雅黑");
    f.setPixelSize(14);
    widget->setFont(f);
}

TFrameRegBase::TFrameRegBase(IRegisteEnv& env, QWidget* parent) : QWidget(parent), FEnv(env) {
    SetRegisteLook(this);
}

void TFrameRegBase::LoadInfo() {
    // The host's skin: a white page in the system font.
    setStyleSheet("QLabel { color: #333333; }");
}

// --- placeholder

TPlaceholder::TPlaceholder(QLineEdit* edit, QString text, bool password)
    : QObject(edit), FEdit(edit), FText(std::move(text)), FPassword(password) {
    edit->installEventFilter(this);
    // Shows the hint at once for an edit that is empty at construction, without waiting for a
    // focus change.
    Restore();
}

void TPlaceholder::Restore() {
    if (!FEdit->text().isEmpty()) return;
    FEdit->setText(FText);
    FEdit->setStyleSheet("color: rgb(201,200,200);");
    // The hint must be readable even in a password edit, so masking is off until Enter removes it.
    FEdit->setEchoMode(QLineEdit::Normal);
}

void TPlaceholder::Enter() {
    // The hint is recognised by its text; anything else is input and keeps its content, colour and
    // echo mode.
    if (FEdit->text() != FText) return;
    FEdit->clear();
    FEdit->setStyleSheet("color: black;");
    // The mask "*" of the design: Qt's password echo.
    if (FPassword) FEdit->setEchoMode(QLineEdit::Password);
}

bool TPlaceholder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FEdit) {
        if (event->type() == QEvent::FocusIn)
            Enter();
        else if (event->type() == QEvent::FocusOut)
            Restore();
    }
    return false;
}

// --- clipboard guard

TClipboardGuard::TClipboardGuard(QWidget* edit, IRegisteEnv& env) : QObject(edit), FEnv(env) {
    edit->installEventFilter(this);
}

bool TClipboardGuard::eventFilter(QObject*, QEvent* event) {
    // The filter runs before the edit, so when Ctrl+V or a click arrives the clipboard has already
    // been emptied. Clearing on entry alone would miss text copied elsewhere while the edit keeps
    // its focus.
    switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            FEnv.ClearClipboard();
            break;
        default:
            break;
    }
    return false;
}

}  // namespace shellview::registration
