#include "viewlib/controls/UlvEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

#include "viewlib/controls/MsgHint.h"

namespace viewlib {

namespace {

const QColor TextColor(0x33, 0x33, 0x33);

}  // namespace

TUlvEdit::TUlvEdit(QWidget* parent) : QLineEdit(parent) {
    resize(120, 32);
    setFrame(false);
    QFont f = font();
    SetDefaultControlFont(f);
    setFont(f);
    setTextMargins(8, 0, 8, 0);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { TextChanged(t); });
    // The user changed the field: its error is stale until the field is checked again.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (FHintType == THintType::htErr && !FHintText.isEmpty()) SetCustomedHintText({});
    });
    UpdateColors();
}

TUlvEdit::~TUlvEdit() { ReleaseBalloon(); }

void TUlvEdit::SetInputStyle(TInputStyle style) {
    if (style == FRules.Style) return;
    FRules.Style = style;
    setAcceptDrops(!FRules.Numeric());
    if (!FRules.Numeric())
        clear();
    else
        WriteShape(hasFocus());
}

void TUlvEdit::SetDecimalLength(int value) {
    if (value == FRules.DecimalLength) return;
    FRules.DecimalLength = value;
    if (FRules.Numeric()) WriteShape(hasFocus());
}

void TUlvEdit::SetValue(double value) {
    if (!FRules.Numeric()) return;
    FValue = value;
    WriteShape(hasFocus());
}

rtl::Currency TUlvEdit::CurrencyValue() const {
    return TEditRules::CurrencyOf(text()).value_or(rtl::Currency());
}

void TUlvEdit::SetSideLines(unsigned lines) {
    FSideLines = lines & AllSideLines;
    update();
}

void TUlvEdit::BindField(const QString& fieldName, bool mayBeNegative) {
    FExtraTag = fieldName;
    FRules.AllowNegative = mayBeNegative;
}

void TUlvEdit::SetMaxTextLength(int length) {
    FRules.MaxLength = length;
    setMaxLength(length > 0 ? length : 32767);
}

void TUlvEdit::SetCustomedHintType(THintType type) {
    if (type == FHintType) return;
    FHintType = type;
    FBalloon.HintChanged();
    update();
}

void TUlvEdit::SetCustomedHintText(const QString& text) {
    if (text.compare(FHintText, Qt::CaseInsensitive) == 0 && text.size() == FHintText.size())
        return;
    FHintText = text;
    FBalloon.HintChanged();
    if (text.isEmpty()) ReleaseBalloon();
    // A box told of its error while it has the focus shows the balloon at once.
    if (hasFocus()) ShowBalloon();
    update();
}

bool TUlvEdit::PasteText(const QString& text) {
    if (isReadOnly()) return false;
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int len = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
    const auto next = FRules.Paste(this->text(), start, len, text);
    if (!next) {
        // Said at once, also while the focus is still in the context menu that pasted.
        if (TEditRules::MultiLine(text)) {
            SetCustomedHintText(TEditRules::MultiLineRefusal());
            ShowBalloon();
        }
        return false;
    }
    const int cursor = start + static_cast<int>(next->size() - this->text().size()) + len;
    setText(*next);
    setCursorPosition(cursor);
    return true;
}

void TUlvEdit::TextChanged(const QString& text) {
    if (!FRules.Numeric()) return;
    FValue = FRules.ValueOf(text.isEmpty() ? QStringLiteral("0") : text);
}

void TUlvEdit::WriteShape(bool focused) {
    const QSignalBlocker block(this);
    setText(FRules.Shape(FValue, focused));
}

void TUlvEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && TabOnEnter) {
        focusNextChild();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        PasteText(QApplication::clipboard()->text());
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (FRules.Numeric() || FRules.MaxLength > 0) {
        const QString typed = event->text();
        const bool printable = !typed.isEmpty() && typed[0].unicode() >= 0x20 &&
                               !(event->modifiers() & Qt::ControlModifier);
        if (printable) {
            const int start = hasSelectedText() ? selectionStart() : cursorPosition();
            const int len = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
            if (typed.size() != 1 || !FRules.AcceptsKey(text(), start, len, typed[0])) {
                event->accept();
                return;
            }
        } else if (FRules.Numeric() && (event->modifiers() & Qt::ControlModifier) &&
                   (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Undo))) {
            // The numeric box takes no editing shortcuts beyond copy, paste and select-all
            // (selecting changes no text, and what is typed then replaces the whole).
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

// Text an input method commits goes through the same rules as a paste.
void TUlvEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!FRules.Numeric() && FRules.MaxLength <= 0) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    if (!event->commitString().isEmpty()) PasteText(event->commitString());
    event->accept();
}

void TUlvEdit::ShapeTyped(bool focused) {
    // From the text itself, not through the double: what was typed keeps its sign and digits.
    const QSignalBlocker block(this);
    setText(FRules.ShapeText(text(), focused));
}

void TUlvEdit::focusInEvent(QFocusEvent* event) {
    // A text selected whole before the focus came (a cell editor opening, or the window
    // getting the focus back) stays selected once reshaped: what is typed then replaces it
    // instead of being appended to "0.00".
    const bool whole = FWholeWhenLeft || (hasSelectedText() && selectedText() == text());
    FWholeWhenLeft = false;
    if (FRules.Numeric()) ShapeTyped(true);
    FHot = true;
    FFirstClick = true;
    QLineEdit::focusInEvent(event);
    if (whole) selectAll();
    update();
    ShowBalloon();
}

void TUlvEdit::FocusRefused() {
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

void TUlvEdit::ShowBalloon() {
    if (!ErrorState()) return;
    FBalloon.Show(this, FHintText, 0, 0, false);
}

void TUlvEdit::focusOutEvent(QFocusEvent* event) {
    // Only the window lost the focus: the edit is still its focus and gets it back, but the
    // reshaping below drops the selection.
    const Qt::FocusReason reason = event->reason();
    FWholeWhenLeft = (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) &&
                     hasSelectedText() && selectedText() == text();
    if (FRules.Numeric()) {
        FValue = FRules.ValueOf(text().isEmpty() ? QStringLiteral("0") : text());
        ShapeTyped(false);
    }
    FHot = false;
    FFirstClick = false;
    QLineEdit::focusOutEvent(event);
    update();
    ReleaseBalloon();
}

void TUlvEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the selection where it is clicked, through the paste rules.
    if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        if (!isReadOnly()) {
            deselect();
            setCursorPosition(cursorPositionAt(event->position().toPoint()));
            PasteText(QApplication::clipboard()->text(QClipboard::Selection));
        }
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
    if (FFirstClick && event->button() == Qt::LeftButton) {
        FFirstClick = false;
        selectAll();
    }
}

void TUlvEdit::enterEvent(QEnterEvent* event) {
    FHot = true;
    update();
    QLineEdit::enterEvent(event);
}

void TUlvEdit::leaveEvent(QEvent* event) {
    if (!hasFocus()) FHot = false;
    update();
    QLineEdit::leaveEvent(event);
}

void TUlvEdit::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (FRules.Numeric()) return;
    // The menu's paste goes through the paste rules like the key.
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Qt wires the menu's paste to QLineEdit::paste by name or by pointer, depending on its
    // version.
    for (QAction* action : menu->actions())
        if (disconnect(action, SIGNAL(triggered()), this, SLOT(paste())) ||
            disconnect(action, &QAction::triggered, this, &QLineEdit::paste))
            connect(action, &QAction::triggered, this,
                    [this] { PasteText(QApplication::clipboard()->text()); });
    menu->popup(event->globalPos());
}

void TUlvEdit::dropEvent(QDropEvent* event) {
    // A text moved within the box is the box's own; one dropped from elsewhere is pasted.
    if (event->source() == this || !event->mimeData()->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    deselect();
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    if (PasteText(event->mimeData()->text())) {
        event->acceptProposedAction();
        setFocus(Qt::MouseFocusReason);
    } else {
        event->ignore();
    }
}

void TUlvEdit::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ReadOnlyChange)
        UpdateColors();
    QLineEdit::changeEvent(event);
}

void TUlvEdit::UpdateColors() {
    QPalette pal = palette();
    const bool grey = !isEnabled() || isReadOnly();
    pal.setColor(QPalette::Base, grey ? DisabledControlFace() : QColor(Qt::white));
    pal.setColor(QPalette::Text, TextColor);
    setPalette(pal);
}

std::pair<QColor, QColor> TUlvEdit::FrameColors() const {
    const auto& c = ControlFrameColors;
    if (!isEnabled() || isReadOnly()) return {c[cfcReadOnlyLine], c[cfcReadOnlyHalo]};
    if (ErrorState()) return {c[cfcErrorLine], c[cfcErrorHalo]};
    if (FHot) return {c[cfcFocusLine], c[cfcFocusHalo]};
    return {c[cfcNormalLine], c[cfcNormalHalo]};
}

void TUlvEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter p(this);
    const QRect r = rect();
    const auto [line, halo] = FrameColors();
    if (FSideLines == AllSideLines) {
        DrawEditBorder(p, r, line, halo);
        return;
    }
    if (!isEnabled()) {
        p.setPen(Qt::white);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        return;
    }
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // The sides left out are painted over in white.
    p.setPen(Qt::white);
    if (!(FSideLines & SL_LEFT)) p.drawLine(r.left(), r.top() + 1, r.left(), r.bottom() - 1);
    if (!(FSideLines & SL_RIGHT)) p.drawLine(r.right(), r.top() + 1, r.right(), r.bottom() - 1);
    if (!(FSideLines & SL_TOP)) p.drawLine(r.left(), r.top(), r.right(), r.top());
    if (!(FSideLines & SL_BUTTOM)) p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}

void TUlvEdit::ReleaseBalloon() { FBalloon.Release(); }

}  // namespace viewlib
