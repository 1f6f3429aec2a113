#pragma once

#include <QString>
#include <vector>

class QLabel;
class QWidget;

namespace viewlib {
class TUlvSpeedButton;
}

// The small pieces the report fill view and its dialogs are built of.
namespace withholdview::reportfill {

// A speed button of `width` x 30 pixels.
viewlib::TUlvSpeedButton* Button(QWidget* parent, const char* name, const QString& text,
                                 int width = 80);
// A label in "微软雅黑" 14 pixels, dark grey unless `color` says otherwise.
QLabel* TextLabel(QWidget* parent, const char* name, const QString& text, bool bold = false,
                  const char* color = "#333333");
// Lays a dialog's bottom bar out: `left` at the left edge, `right` at the right edge.
void BottomBar(QWidget* bar, const std::vector<QWidget*>& left, const std::vector<QWidget*>& right);

}  // namespace withholdview::reportfill
