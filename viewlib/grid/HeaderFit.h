#pragma once

#include <QStyleOptionHeader>

class QHeaderView;

namespace viewlib {

// What the header paints section `logical` with when it is `width` pixels wide: its caption,
// font and sort arrow.
QStyleOptionHeader SectionOption(const QHeaderView& header, int logical, int width);

// The width a section of a horizontal header needs to show its caption whole: the caption in the
// font the header paints it with, plus what the header's style keeps around the caption (its
// margins, the sort arrow's room when the header shows one). 0 for an empty caption.
int CaptionWidth(const QHeaderView& header, int logical);

// Widens every section of `header` narrower than its caption to the caption's width; wider
// sections keep their widths.
void WidenToCaptions(QHeaderView& header);

}  // namespace viewlib
