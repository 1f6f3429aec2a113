#pragma once

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

class QFontMetrics;

// The error balloon that the input controls show beside themselves: a pale rounded box with a
// small arrow pointing at the control and the message in red. It never takes the focus nor a
// click (a click falls through to what lies under it), hides when its control's text changes or
// the control loses the focus, and follows its control through an event filter on the control
// and its parents. A control in a scrolled pane keeps its balloon inside the pane, off the
// buttons beside it, and the balloon hides while the control is scrolled out of view.
namespace viewlib {

struct TBalloonLayout {
    QStringList Lines;
    int LineHeight = 0;
    int BodyHeight = 0;
    bool Above = false;
    // Window of the balloon in screen coordinates (arrow included).
    QRect Window;
};

struct TBalloonMetrics {
    static constexpr int ArrowWidth = 11;
    static constexpr int ArrowHeight = 7;
    static constexpr int ArrowLeft = 16;
    static constexpr int MarginX = 12;
    static constexpr int MarginY = 6;
    static constexpr int Width = 292;
    static constexpr int LineSpacing = 4;
};

// Breaks `text` into lines no wider than `lineWidth`, at any character.
QStringList BreakBalloonText(const QString& text, const QFontMetrics& fm, int lineWidth);

// Where the balloon goes for the control at `anchor` (screen coordinates) on `screen`. `gap` is
// the vertical distance from the control, `shift` how far it starts left of it; `above` asks
// for the place above, which is also taken when there is no room below. `bounds`, when set, is
// the visible area of the scrolled pane holding the control: the balloon goes above when below
// it would leave the pane (over the buttons beside it) and above it stays inside.
TBalloonLayout LayoutBalloon(const QRect& anchor, const QRect& screen, const QString& text,
                             const QFontMetrics& fm, int width, int gap, int shift, bool above,
                             const QRect& bounds = {});

class TControlMsgHint : public QWidget {
public:
    explicit TControlMsgHint(QWidget* control);
    ~TControlMsgHint() override;

    QColor BKColor{0xFE, 0xF0, 0xEF};
    QColor FontColor{0xFC, 0x55, 0x41};
    int FoneSize = 14;

    // Shows `text` for the control: gap and shift as LayoutBalloon; the balloon then follows the
    // control when it or a parent moves or resizes (not while the control is disabled).
    void ShowHint(const QString& text, int gap, int shift, bool above);
    // Moves the balloon to the control's current place, hides it while the control is scrolled
    // out of view and shows it again when the control is back.
    void Follow();
    // The visible area of the scrolled pane holding the control (screen coordinates); empty
    // outside any.
    QRect PaneRect() const;

    const TBalloonLayout& Layout() const { return FLayout; }
    const QString& Text() const { return FText; }
    QWidget* Control() const { return FControl; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect AnchorRect() const;
    QRect ScreenRect() const;
    void Watch(bool on);
    QFont BalloonFont() const;

    QPointer<QWidget> FControl;
    QString FText;
    TBalloonLayout FLayout;
    QRect FAnchor;
    int FWidth = TBalloonMetrics::Width;
    int FGap = 0;
    int FShift = 0;
    bool FAbove = false;
    // Hidden because the control was scrolled out of view.
    bool FAway = false;
    QList<QPointer<QWidget>> FWatched;
};

// The balloon of one control: made on the first showing, made anew after the hint changed,
// released (deferred delete) when the control no longer needs it.
class TBalloonSlot {
public:
    ~TBalloonSlot() { Release(); }
    void Show(QWidget* control, const QString& text, int gap, int shift, bool above);
    void Release();
    void HintChanged() { FChanged = true; }
    TControlMsgHint* Get() const { return FBalloon.data(); }

private:
    QPointer<TControlMsgHint> FBalloon;
    bool FChanged = false;
};

}  // namespace viewlib
