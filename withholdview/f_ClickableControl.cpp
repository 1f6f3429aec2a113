/*
 * Filters mouse releases into clicked() before QWidget handles them.
 */
#include "withholdview/f_ClickableControl.h"

#include <QMouseEvent>

namespace withholdview {

void TClickableControl::mouseReleaseEvent(QMouseEvent* e) {
    // Qt's mouse grab also delivers releases outside the widget, hence the rect test.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && isEnabled())
        emit clicked();
    QWidget::mouseReleaseEvent(e);
}

}  // namespace withholdview
