#pragma once

#include <QPointer>
#include <QScrollArea>

// The scrolling panel of dialog bodies and the soft drop shadow around borderless dialogs.
namespace viewlib {

// A panel whose children may reach beyond its client area: flat scroll bars appear and move the
// children. The range follows the children's extent (UpdateRange, also run on every resize).
class TVornScrollPanel : public QScrollArea {
public:
    explicit TVornScrollPanel(QWidget* parent = nullptr);
    // Where the children go.
    QWidget* Content() const { return widget(); }
    QColor BarColor{161, 201, 224};
    void UpdateRange();

protected:
    void resizeEvent(QResizeEvent* event) override;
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
