#pragma once

// Whether a grid's header shows its captions whole, measured as the header paints them: the
// caption in the header's font against the label area the header's style leaves in the section.
#include <QHeaderView>
#include <QStringList>
#include <QStyle>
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

}  // namespace testsupport
