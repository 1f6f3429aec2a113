#pragma once

#include <QWidget>

namespace withholdview {

// A painted control that reports a left-button release inside it as a click.
class TClickableControl : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

}  // namespace withholdview
