/*
 * Implements the bounds-checked access to a cell's sub-items and gives each new cell its own list.
 */
#include "viewlib/cells/f_MainViewData.h"

#include <stdexcept>

namespace shellview::home {

rtl::Ref<ISubElement> TSubList::GetItem(int index) const {
    // Compared unsigned, so a negative index is outside too.
    if (static_cast<unsigned>(index) >= FItems.size()) return {};
    return rtl::Query<ISubElement>(FItems[static_cast<unsigned>(index)]);
}

void TSubList::SetItem(int index, const rtl::Ref<rtl::IInterface>& item) {
    if (static_cast<unsigned>(index) >= FItems.size())
        throw std::out_of_range("sub-list index out of range");
    FItems[static_cast<unsigned>(index)] = item;
}

// Callers can add sub-items right away; SetSubList may still replace the list, even with null.
TFlowCell::TFlowCell() { FSubList = rtl::MakeRef<TSubList>(); }

}  // namespace shellview::home
