#pragma once

// Whether a grid's header shows its captions whole, measured as the header paints them: the
// caption in the header's font against the label area the header's style leaves in the section.
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStringList>
#include <QStyle>
#include <algorithm>
#include <string>

#include "viewlib/grid/HeaderFit.h"

namespace testsupport {

// The captions of the shown sections whose label area is narrower than their text, with their
// widths ("caption (width px)", joined by ", "); empty when every caption shows whole.
inline std::string CutCaptions(const QHeaderView& header) {
    QStringList cut;
    for (int i = 0; i < header.count(); ++i) {
        if (header.isSectionHidden(i)) continue;
        const QStyleOptionHeader option = viewlib::SectionOption(header, i, header.sectionSize(i));
        if (option.text.isEmpty()) continue;
        const QRect label =
            header.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &header);
        if (option.fontMetrics.horizontalAdvance(option.text) > label.width())
            cut << QStringLiteral("%1 (%2 px)").arg(option.text).arg(header.sectionSize(i));
    }
    return cut.join(QStringLiteral(", ")).toStdString();
}

// The same, read from what the header draws rather than from the measure the grids widen by: the
// header is painted through a style that notes each text it is handed with the room it is drawn
// in and the painter's font; a caption drawn cut (elided, or wider than its room) or not drawn at
// all is named ("caption (width px)").
inline std::string CutCaptionsAsDrawn(QHeaderView& header) {
    class TNotingStyle : public QProxyStyle {
    public:
        void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                          bool enabled, const QString& text,
                          QPalette::ColorRole role) const override {
            if (painter->fontMetrics().horizontalAdvance(text) <= rect.width()) Whole << text;
            QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
        }
        mutable QStringList Whole;
    };
    TNotingStyle style;
    header.setStyle(&style);
    // Every section, scrolled into the header's width in turn; the grid keeps its sizes.
    QImage image(header.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    const int offset = header.offset();
    for (int x = 0; x < header.length(); x += std::max(1, header.width())) {
        header.setOffset(x);
        header.render(&image);
    }
    header.setOffset(offset);
    header.setStyle(nullptr);
    QStringList cut;
    for (int i = 0; i < header.count(); ++i) {
        if (header.isSectionHidden(i)) continue;
        const QString caption =
            header.model()->headerData(i, header.orientation(), Qt::DisplayRole).toString();
        if (!caption.isEmpty() && !style.Whole.contains(caption))
            cut << QStringLiteral("%1 (%2 px)").arg(caption).arg(header.sectionSize(i));
    }
    return cut.join(QStringLiteral(", ")).toStdString();
}

}  // namespace testsupport
