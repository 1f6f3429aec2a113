#pragma once

#include <QPoint>
#include <QTreeView>

#include <string>

#include "RunTimes.h"

namespace benchenv {

// The row at the top of a grid's view.
inline int TopRow(QTreeView& tree) { return tree.indexAt(QPoint(1, 1)).row(); }

// A scroll step must show another first row, painted: `top` and `before` are the first row and
// the cells painted before the step. ULV_BENCH_FAULT: a step that left the view where it was.
inline void CheckScrollStep(QTreeView& tree, int top, long before, long cells) {
    const int now = PlantFault() ? top : TopRow(tree);
    Check(now != top && cells > before, "a scroll step left the first row at " +
                                            std::to_string(top) + " (" +
                                            std::to_string(cells - before) + " cells painted)");
}

}  // namespace benchenv
