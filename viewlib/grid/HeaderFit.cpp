/*
 * Fits header sections to their captions: WidenToCaptions asks CaptionWidth about each visible
 * section, which has the header's style lay out the option built by SectionOption, so the measure
 * follows the style and font in use.
 */
#include "viewlib/grid/HeaderFit.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyle>
#include <algorithm>

namespace viewlib {

QStyleOptionHeader SectionOption(const QHeaderView& header, int logical, int width) {
    // The style sheet's section rules take effect at the polish.
    header.ensurePolished();
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.orientation = header.orientation();
    option.section = logical;
    const QAbstractItemModel* model = header.model();
    if (!model) return option;
    option.text = model->headerData(logical, header.orientation(), Qt::DisplayRole).toString();
    const QVariant font = model->headerData(logical, header.orientation(), Qt::FontRole);
    option.fontMetrics = QFontMetrics(font.isValid() ? font.value<QFont>() : header.font());
    // Set for every section, not only the sorted one, so the arrow's room is counted wherever the
    // sort moves.
    if (header.isSortIndicatorShown()) option.sortIndicator = QStyleOptionHeader::SortDown;
    option.rect = QRect(0, 0, width, std::max(header.height(), option.fontMetrics.height()));
    return option;
}

int CaptionWidth(const QHeaderView& header, int logical) {
    // Any wide section: what the style keeps around the label does not grow with the width.
    const QStyleOptionHeader option = SectionOption(header, logical, 1000);
    if (option.text.isEmpty()) return 0;
    // If the style leaves 980 of the 1000 pixels to the label, 20 lie around it, and a 75 pixel
    // caption needs 95.
    const QRect label = header.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &header);
    const int around = option.rect.width() - label.width();
    return option.fontMetrics.horizontalAdvance(option.text) + around;
}

void WidenToCaptions(QHeaderView& header) {
    for (int i = 0; i < header.count(); ++i) {
        // A hidden section has size 0 and would be resized as too narrow.
        if (header.isSectionHidden(i)) continue;
        const int needed = CaptionWidth(header, i);
        if (header.sectionSize(i) < needed) header.resizeSection(i, needed);
    }
}

}  // namespace viewlib
