#pragma once

#include <functional>

#include <QCheckBox>
#include <QRadioButton>

// The check box and radio button of the views: a box (or circle) drawn in one of five state
// frames (normal, focused, hot, pressed, disabled) and the caption, Enter moving the focus on,
// and an ExtraTag for the owning view.
namespace viewlib {

enum TChoiceFrame { cfNormal = 0, cfFocused = 1, cfHot = 2, cfPressed = 3, cfDisabled = 4 };
// The frame of a state: disabled wins, then pressed, hot, focused.
TChoiceFrame ChoiceFrame(bool enabledInParents, bool pressed, bool hot, bool focused);
// Whether `w` and every parent of it are enabled.
bool IsEnabledInParents(const QWidget* w);

// What the check box and the radio button share; Base is the Qt button.
template <class Base>
class TChoiceButton : public Base {
public:
    explicit TChoiceButton(QWidget* parent);
    // Setting Checked from code runs OnClick as a user's click does.
    void SetChecked(bool on);
    std::function<void()> OnClick;
    // Enter moves the focus on (the check box always does).
    bool TabOnEnter = true;
    QString ExtraTag;
    int IconSpace = 8;
    int ThumbWidth = 18;
    TChoiceFrame Frame() const;
    bool Hot() const { return FHot; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }

private:
    bool FHot = false;
    bool FPressed = false;
};

class TUlvCheckBox : public TChoiceButton<QCheckBox> {
public:
    explicit TUlvCheckBox(QWidget* parent = nullptr) : TChoiceButton<QCheckBox>(parent) {}
};

class TUlvRadioButton : public TChoiceButton<QRadioButton> {
public:
    explicit TUlvRadioButton(QWidget* parent = nullptr) : TChoiceButton<QRadioButton>(parent) {}
};

extern template class TChoiceButton<QCheckBox>;
extern template class TChoiceButton<QRadioButton>;

}  // namespace viewlib
