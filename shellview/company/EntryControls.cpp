/*
 * Builds the plain controls the entry dialogs share and adds behaviour to edits through event
 * filters. A key filter drops characters that are not allowed, and TPlaceholder writes a hint into
 * the edit as real text, telling it from input by comparing the two. Code that reads such an edit
 * must therefore go through Text or HintedText, or it may take the hint for an entry. Both filters
 * are children of their edit and end with it.
 */
#include "shellview/company/EntryControls.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>

#include "viewlib/controls/UlvEdit.h"

namespace shellview::company {

QFont EntryFont(int pixels, bool bold) {
    QFont font(QStringLiteral("微软雅黑"));
    // Sized in pixels like the fixed heights of the edits and buttons, so that text and control
    // keep their proportion.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

viewlib::TUlvEdit* EntryEdit(QWidget* parent, const QString& name, int maxLength, int height) {
    auto* edit = new viewlib::TUlvEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    edit->setFont(EntryFont(14));
    edit->setFixedHeight(height);
    return edit;
}

QHBoxLayout* BottomBar(QWidget* bar) {
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 20, 0);
    // The stretch comes first, so buttons added later gather at the right end in the order they
    // are added.
    row->addStretch(1);
    return row;
}

QPushButton* BarButton(QHBoxLayout* row, const QString& caption, const char* name) {
    // The parent is the widget the row is installed on, so the row must come from BottomBar or be
    // set on a widget in the same way.
    auto* button = new QPushButton(caption, row->parentWidget());
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(EntryFont(14));
    button->setFixedSize(90, 32);
    row->addWidget(button);
    return button;
}

TLinkLabel::TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("color: rgb(94, 151, 220);"));
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Acts when the left button is let go inside the label; pressing and then dragging off it
    // cancels the click. An OnClick that is not set is skipped.
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->pos()) &&
        OnClick)
        OnClick();
}

namespace {

// Looks at typed keys alone. Pasted text and setText do not pass through here, so the value still
// needs its check on saving.
class TKeyFilter : public QObject {
public:
    TKeyFilter(QObject* parent, QString allowed) : QObject(parent), FAllowed(std::move(allowed)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & Qt::ControlModifier) return false;
        const QString text = key->text();
        // Keys without printable text, such as Backspace or the arrows, go on to the edit.
        if (text.isEmpty() || !text.at(0).isPrint()) return false;
        // One character outside the set stops the whole key press: with digits allowed, "5" goes
        // on and "a" is swallowed, since true ends the delivery.
        for (const QChar c : text)
            if (!FAllowed.contains(c)) return true;
        return false;
    }

private:
    QString FAllowed;
};

}  // namespace

QObject* AcceptOnlyKeys(QLineEdit* edit, const QString& allowed) {
    auto* filter = new TKeyFilter(edit, allowed);
    edit->installEventFilter(filter);
    return filter;
}

QString HintedText(const QLineEdit* edit, const QString& hint) {
    const QString text = edit->text().trimmed();
    // The hint itself must have no spaces at its ends, or the trimmed text could never equal it.
    return text == hint ? QString() : text;
}

TPlaceholder::TPlaceholder(QLineEdit* edit, QString hint, bool password, QColor hintColor,
                           QColor textColor)
    : QObject(edit),
      FEdit(edit),
      FHint(std::move(hint)),
      FPassword(password),
      FHintColor(hintColor),
      FTextColor(textColor) {
    edit->installEventFilter(this);
    // Replaces whatever the edit held before, so a starting text has to be set afterwards, through
    // SetText.
    ShowHint();
}

bool TPlaceholder::ShowsHint() const { return FEdit->text().trimmed() == FHint; }

QString TPlaceholder::Text() const { return HintedText(FEdit, FHint); }

void TPlaceholder::Paint(bool hint) {
    QPalette palette = FEdit->palette();
    palette.setColor(QPalette::Text, hint ? FHintColor : FTextColor);
    FEdit->setPalette(palette);
    // A password edit without a hint is always masked.
    if (FPassword)
        FEdit->setEchoMode(hint && !FHint.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
}

void TPlaceholder::ShowHint() {
    // Signals are held back so that listeners on the edit do not take the hint for something
    // typed.
    const QSignalBlocker block(FEdit);
    Paint(true);
    FEdit->setText(FHint);
}

void TPlaceholder::SetText(const QString& text) {
    if (text.isEmpty()) {
        ShowHint();
        return;
    }
    const QSignalBlocker block(FEdit);
    // Painted before the text is written: a password edit is already masked when the real text
    // arrives.
    Paint(false);
    FEdit->setText(text);
}

void TPlaceholder::Enter() {
    if (FPassword) QGuiApplication::clipboard()->clear();
    if (!ShowsHint()) return;
    const QSignalBlocker block(FEdit);
    // Cleared before Paint for the same reason in reverse: the hint is gone by the time the edit
    // is masked.
    FEdit->clear();
    Paint(false);
}

void TPlaceholder::Leave() {
    // An entry of nothing but spaces counts as empty and gives way to the hint.
    if (FEdit->text().trimmed().isEmpty()) ShowHint();
}

bool TPlaceholder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FEdit) {
        // The focus events are watched and not consumed; the edit still handles them itself.
        if (event->type() == QEvent::FocusIn) Enter();
        if (event->type() == QEvent::FocusOut) Leave();
        if (FPassword && event->type() == QEvent::MouseButtonPress)
            QGuiApplication::clipboard()->clear();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace shellview::company
