/*
 * Creates buttons, labels and bottom rows with one common look; each widget is given its parent,
 * which deletes it under Qt's ownership rules.
 */
#include "viewlib/views/f_ReportFillWidgets.h"

#include <QHBoxLayout>
#include <QLabel>

#include "viewlib/controls/SpeedButton.h"

namespace withholdview::reportfill {

viewlib::TUlvSpeedButton* Button(QWidget* parent, const char* name, const QString& text,
                                 int width) {
    auto* b = new viewlib::TUlvSpeedButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setFixedSize(width, 30);
    return b;
}

QLabel* TextLabel(QWidget* parent, const char* name, const QString& text, bool bold,
                  const char* color) {
    auto* l = new QLabel(text, parent);
    if (name) l->setObjectName(name);
    QFont f(QStringLiteral("微软雅黑"));
    // Pixel size, not point size, keeps the text height independent of the screen's DPI setting.
    f.setPixelSize(14);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(color)));
    return l;
}

void BottomBar(QWidget* bar, const std::vector<QWidget*>& left,
               const std::vector<QWidget*>& right) {
    // The bar must not have a layout yet, as Qt refuses a second one. Buttons of 30 pixels with 13
    // above and below need a height of 56.
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 13, 20, 13);
    for (QWidget* w : left) row->addWidget(w);
    row->addStretch(1);
    for (QWidget* w : right) row->addWidget(w);
}

}  // namespace withholdview::reportfill
