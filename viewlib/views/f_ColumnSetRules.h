#pragma once

#include <vector>

#include "admincore/api/f_ColumnSetMgrIntf.h"
#include "rtl/Interface.h"

namespace withholdview {

// The column-set manager; null (logged) when it cannot be had.
rtl::Ref<admincore::IColumnSetManager> ColumnSetManager();

}  // namespace withholdview

// The choices of the column-set dialog, without windows.
namespace withholdview::reportfill {

// The items in ascending XH, a later item of an equal number moving before the earlier one.
void SortByXH(std::vector<rtl::Ref<admincore::IColumnSetItem>>& items);
// A click on the show picture: nothing for a fixed item or a shown mandatory one; else the flag
// toggles and an item hidden that can be summed is no longer summed. True when it changed.
bool ToggleVisible(admincore::IColumnSetItem& item);
// A click on the sum picture: nothing for fixed, hidden or unsummable items; else 0 <-> 1.
bool ToggleSum(admincore::IColumnSetItem& item);
// The show-all box: every item that is not fixed and not a shown mandatory one.
void SetAllVisible(std::vector<rtl::Ref<admincore::IColumnSetItem>>& items, bool on);
bool AllVisible(const std::vector<rtl::Ref<admincore::IColumnSetItem>>& items);
// Exchanges the XH of the item at `index` and its neighbour (delta -1 up, +1 down) and sorts;
// false when there is no neighbour or either is fixed. `index` becomes the moved item's place.
bool MoveItem(std::vector<rtl::Ref<admincore::IColumnSetItem>>& items, int& index, int delta);

}  // namespace withholdview::reportfill
