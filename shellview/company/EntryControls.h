#pragma once

#include <functional>

#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QString>

namespace viewlib {
class TUlvEdit;
}

// Small controls of the entry dialogs: a clickable text link and the grey hint written into an
// empty edit.
namespace shellview::company {

// The font of the entry views, "微软雅黑" at `pixels`.
QFont EntryFont(int pixels, bool bold = false);

// A one-line edit of the entry views: name, maximum length, the entry font, `height` pixels.
viewlib::TUlvEdit* EntryEdit(QWidget* parent, const QString& name, int maxLength, int height = 32);

// The row of buttons on a dialog's bottom bar, right-aligned; BarButton adds one (90 × 32).
QHBoxLayout* BottomBar(QWidget* bar);
QPushButton* BarButton(QHBoxLayout* row, const QString& caption, const char* name);

// A text that acts on a click (hand cursor).
class TLinkLabel : public QLabel {
public:
    explicit TLinkLabel(const QString& text, QWidget* parent = nullptr);
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The hint of an edit: shown in `hintColor` while the edit is empty; cleared when the edit is
// entered and the text (trimmed) equals the hint; written back when it is left empty. A password
// edit masks only real text and empties the clipboard when it is entered or clicked.
class TPlaceholder : public QObject {
public:
    TPlaceholder(QLineEdit* edit, QString hint, bool password, QColor hintColor, QColor textColor);

    // Writes the hint (in hint colour) into the edit.
    void ShowHint();
    // Writes `text` in text colour; an empty text shows the hint.
    void SetText(const QString& text);
    // The trimmed text; empty when it equals the hint.
    QString Text() const;
    const QString& Hint() const { return FHint; }
    bool ShowsHint() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Enter();
    void Leave();
    void Paint(bool hint);

    QLineEdit* FEdit;
    QString FHint;
    bool FPassword;
    QColor FHintColor, FTextColor;
};

// Lets `edit` take only the characters of `allowed` as typed keys; Backspace, Enter, the
// arrows and the clipboard shortcuts still work. Returns the filter (owned by the edit).
QObject* AcceptOnlyKeys(QLineEdit* edit, const QString& allowed);

// The text of an edit with a placeholder: trimmed, empty when it equals the hint.
QString HintedText(const QLineEdit* edit, const QString& hint);

}  // namespace shellview::company
