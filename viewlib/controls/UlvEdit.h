#pragma once

#include <QLineEdit>

#include "viewlib/controls/EditRules.h"
#include "viewlib/controls/MsgHint.h"
#include "viewlib/draw/Draw.h"

// The one-line text box of the views: a two-tone frame (grey, blue while hot, red while an
// input error is flagged), the input styles of EditRules, Enter acting as Tab and the error
// balloon shown when it takes the focus.
namespace viewlib {

enum TSideLine : unsigned { SL_LEFT = 1, SL_RIGHT = 2, SL_TOP = 4, SL_BUTTOM = 8 };
inline constexpr unsigned AllSideLines = SL_LEFT | SL_RIGHT | SL_TOP | SL_BUTTOM;

class TUlvEdit : public QLineEdit {
public:
    explicit TUlvEdit(QWidget* parent = nullptr);
    ~TUlvEdit() override;

    TInputStyle InputStyle() const { return FRules.Style; }
    void SetInputStyle(TInputStyle style);
    int DecimalLength() const { return FRules.DecimalLength; }
    void SetDecimalLength(int value);
    double Value() const { return FValue; }
    // The exact amount of a money box (0 for an empty box).
    rtl::Currency CurrencyValue() const;
    void SetValue(double value);
    unsigned SideLines() const { return FSideLines; }
    void SetSideLines(unsigned lines);
    bool TabOnEnter = true;

    // The field the box edits; a minus sign is taken only when that field may be negative.
    const QString& ExtraTag() const { return FExtraTag; }
    void SetExtraTag(const QString& tag) { FExtraTag = tag; }
    void BindField(const QString& fieldName, bool mayBeNegative);
    bool AllowNegative() const { return FRules.AllowNegative; }
    void SetMaxTextLength(int length);

    THintType CustomedHintType() const { return FHintType; }
    void SetCustomedHintType(THintType type);
    const QString& CustomedHintText() const { return FHintText; }
    void SetCustomedHintText(const QString& text);
    bool ErrorState() const { return FHintType == THintType::htErr && !FHintText.isEmpty(); }
    bool Hot() const { return FHot; }
    // The balloon while one is shown.
    TControlMsgHint* Balloon() const { return FBalloon.Get(); }

    // Back to the box after its text was refused: the focus, and the whole text selected so
    // that what is typed next replaces it instead of being appended.
    void FocusRefused();
    // Pastes `text` over the selection as the style allows; false when refused. A text of
    // several lines is refused with the error balloon saying so. Every way text comes in (the
    // paste key, the context menu's paste, the middle button's selection, a drop) ends here.
    bool PasteText(const QString& text);
    const TEditRules& Rules() const { return FRules; }
    // The frame's line and halo colours for the current state.
    std::pair<QColor, QColor> FrameColors() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void TextChanged(const QString& text);
    void WriteShape(bool focused);
    void ShapeTyped(bool focused);
    void ShowBalloon();
    void ReleaseBalloon();
    void UpdateColors();

    TEditRules FRules;
    double FValue = 0;
    unsigned FSideLines = AllSideLines;
    QString FExtraTag;
    THintType FHintType = THintType::htErr;
    QString FHintText;
    bool FHot = false;
    bool FFirstClick = false;
    // The whole text was selected when the window lost the focus (to another window or a menu).
    bool FWholeWhenLeft = false;
    TBalloonSlot FBalloon;
};

// The same box for texts beyond the 8-bit range (names); Qt's text is Unicode throughout.
class TUlvUnicodeEdit : public TUlvEdit {
public:
    using TUlvEdit::TUlvEdit;
};

}  // namespace viewlib
