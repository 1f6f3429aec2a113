#pragma once

// Whether a grid's footer shows its texts whole, read from what its cells paint: each cell is
// painted at its width and again with room to spare; a text shown whole paints the same pixels
// in both (an elided one ends in "…" in the first).
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <string>

#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridViewer.h"

namespace testsupport {

// The footer texts of the shown columns painted cut, with their columns' widths
// ("text (width px)", joined by ", "); empty when every footer text shows whole.
inline std::string CutFooterTexts(viewlib::TVSTGridViewer& grid) {
    QTreeView& footer = *grid.Frame().Footer();
    const QAbstractItemModel& model = *footer.model();
    constexpr int Spare = 400;
    // The right-hand pixels hold the cell's grid line, drawn wherever the cell ends.
    constexpr int Edge = 2;
    QStringList cut;
    for (int i = 0; i < model.columnCount(); ++i) {
        const QModelIndex index = model.index(0, i);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (footer.isColumnHidden(i) || text.isEmpty()) continue;
        const int width = footer.columnWidth(i), height = grid.FooterHeight();
        auto paint = [&](int w) {
            QImage image(w, height, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            QStyleOptionViewItem option;
            option.initFrom(&footer);
            option.widget = &footer;
            option.rect = QRect(0, 0, w, height);
            footer.itemDelegateForIndex(index)->paint(&p, option, index);
            return image;
        };
        const QImage shown = paint(width), roomy = paint(width + Spare);
        const int align = index.data(Qt::TextAlignmentRole).toInt();
        const int shift = align & Qt::AlignRight ? Spare : align & Qt::AlignHCenter ? Spare / 2 : 0;
        if (shown.copy(0, 0, width - Edge, height) != roomy.copy(shift, 0, width - Edge, height))
            cut << QStringLiteral("%1 (%2 px)").arg(text).arg(width);
    }
    return cut.join(QStringLiteral(", ")).toStdString();
}

}  // namespace testsupport
