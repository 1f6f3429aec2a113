#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QScrollArea>

// The scrolling panel of dialog bodies and the soft drop shadow around borderless dialogs.
namespace viewlib {

class TVornScrollPanel;

// One axis of a scroll panel: the range (from the children, or set), the position, the steps and
// how the bar shows and moves.
class TVornScrollBar {
public:
    TVornScrollBar(TVornScrollPanel& panel, Qt::Orientation axis);

    // The line step in pixels (8); Smooth sets it to a tenth of the page step.
    int Increment() const { return FIncrement; }
    void SetIncrement(int px);
    // Added to the range and around a control brought into view (0).
    int Margin() const { return FMargin; }
    void SetMargin(int px);
    // Lines and pages move in small steps with a pause between them (off).
    bool Smooth() const { return FSmooth; }
    void SetSmooth(bool on);
    // The content follows the thumb while it is dragged (off: only when it is released).
    bool Tracking() const { return FTracking; }
    void SetTracking(bool on);
    // The bar may show (on).
    bool Visible() const { return FVisible; }
    void SetVisible(bool on);
    // The extent of the content; setting it switches AutoScroll off.
    int Range() const { return FRange; }
    void SetRange(int px);
    // The range follows the children (off; the panel switches it on).
    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool on);
    // Above 0: a thumb of 10 pixels (0: the bar's own size).
    int ThumbSize() const { return FThumbSize; }
    void SetThumbSize(int px);
    int Position() const;
    void SetPosition(int px);
    // The range less the visible extent, not below 0.
    int MaxPosition() const;
    int PageStep() const { return FPageStep; }
    int VisibleExtent() const;

    enum class TScrollCode { LineUp, LineDown, PageUp, PageDown, Top, Bottom };
    void HandleScrollCode(TScrollCode code);

    QScrollBar* Bar() const;
    // Recomputes the range from the children while AutoScroll.
    void Update();
    // Pushes the settings to the bar (shown or not, steps, tracking, thumb).
    void ApplyLook();

private:
    void Step(int delta, int steps, int remainder);

    TVornScrollPanel& FPanel;
    Qt::Orientation FAxis;
    QObject* FLook = nullptr;  // the bar's style, owned by the bar
    int FIncrement = 8;
    int FPageStep = 80;
    int FRange = 0;
    int FMargin = 0;
    bool FVisible = true;
    bool FTracking = false;
    bool FSmooth = false;
    int FStepPause = 10;
    int FThumbSize = 0;
    int FPageSteps = 12, FLineSteps = 4;
    bool FAutoScroll = false;
    bool FStepping = false;
};

// A panel whose children may reach beyond its client area: flat scroll bars appear and move the
// children. Each axis is a TVornScrollBar; with AutoScroll the ranges follow the children's
// extent (UpdateRange, also run on every resize).
class TVornScrollPanel : public QScrollArea {
public:
    explicit TVornScrollPanel(QWidget* parent = nullptr);
    ~TVornScrollPanel() override;
    // Where the children go.
    QWidget* Content() const { return widget(); }
    QColor BarColor{161, 201, 224};
    TVornScrollBar& HorzScrollBar() { return *FHorz; }
    TVornScrollBar& VertScrollBar() { return *FVert; }
    void UpdateRange();
    // Scrolls so that the control (a descendant of Content) and the bars' margins around it are
    // in view.
    virtual void BringIntoView(QWidget* control);
    // Waits between the small steps of smooth scrolling (the pause in milliseconds); tests give
    // their own clock.
    std::function<void(int ms)> Pause;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<TVornScrollBar> FHorz, FVert;
};

// A shadow 16 pixels wide around a dialog: a window below the dialog that takes neither the
// mouse nor the focus and follows the dialog's showing, hiding, moving and resizing.
class TFormShadow : public QWidget {
public:
    static constexpr int Size = 16;
    explicit TFormShadow(QWidget* dialog);
    ~TFormShadow() override;
    void SetShadowVisible(bool on);
    // The shadow's place for a dialog at `dialog` (screen coordinates).
    static QRect ShadowRect(const QRect& dialog) {
        return dialog.adjusted(-Size, -Size, Size, Size);
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Follow();
    QPointer<QWidget> FDialog;
    bool FOn = false;
};

}  // namespace viewlib
