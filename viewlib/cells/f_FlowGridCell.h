#pragma once

#include <QWidget>

#include "viewlib/cells/f_MainViewIntf.h"

class QEnterEvent;
class QMouseEvent;

namespace shellview::home {

// The owner-drawn control of one function cell: frame, picture, title, sub-items, hover
// feedback, and clicks to the cell or to the first sub-item hit. Callers configure the cell
// through FlowCell(); the cell kinds derive from this control.
class TFlowGridCell : public QWidget {
public:
    explicit TFlowGridCell(QWidget* parent = nullptr);

    // Created with the control and kept for its whole life.
    const rtl::Ref<IFlowCell>& FlowCell() const { return FFlowCell; }
    bool Hovered() const { return FHovered; }
    // The parent is wider than 1000 pixels (as of the last resize).
    bool Wide() const { return FWide; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The control's cursor; the earlier layout's build sets the application's instead.
    void ShowCursor(bool hand);

    rtl::Ref<IFlowCell> FFlowCell;
    bool FHovered = false;
    bool FWide = false;
    bool FPressed = false;
};

}  // namespace shellview::home
