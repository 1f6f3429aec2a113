/*
 * Applies the column choices directly to the shared items through their setters, and orders the
 * list by XH. The flag changes follow common rules: a fixed item is left alone, a shown mandatory
 * one stays shown, and a sum value of -1 is never overwritten. Hiding an item also clears its sum,
 * and ToggleSum refuses hidden items.
 */
#include "viewlib/views/f_ColumnSetRules.h"

#include <algorithm>

#include "framework/f_Accessors.h"

namespace withholdview {

rtl::Ref<admincore::IColumnSetManager> ColumnSetManager() {
    using framework::TAccessorKind;
    return framework::AccessService<admincore::IColumnSetManager, TAccessorKind::Guarded>(
        "创建列设置管理接口失败！", "[ColumnSetManager]");
}

}  // namespace withholdview

namespace withholdview::reportfill {

void SortByXH(std::vector<rtl::Ref<admincore::IColumnSetItem>>& items) {
    // Insertion sort; an item moves in front of earlier items of the same number.
    for (size_t i = 1; i < items.size(); ++i) {
        rtl::Ref<admincore::IColumnSetItem> moving = items[i];
        size_t j = i;
        while (j > 0 && items[j - 1]->GetXH() >= moving->GetXH()) {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = moving;
    }
}

bool ToggleVisible(admincore::IColumnSetItem& item) {
    // A hidden mandatory item passes and can be shown, but not hidden again afterwards.
    if (item.GetIsFix() || (item.GetbMust() && item.GetIsVisible())) return false;
    item.SetIsVisible(!item.GetIsVisible());
    if (!item.GetIsVisible() && item.GetIsSum() != -1) item.SetIsSum(0);
    return true;
}

bool ToggleSum(admincore::IColumnSetItem& item) {
    if (item.GetIsFix() || !item.GetIsVisible() || item.GetIsSum() == -1) return false;
    item.SetIsSum(item.GetIsSum() == 1 ? 0 : 1);
    return true;
}

void SetAllVisible(std::vector<rtl::Ref<admincore::IColumnSetItem>>& items, bool on) {
    for (auto& item : items) {
        if (item->GetIsFix() || (item->GetbMust() && item->GetIsVisible())) continue;
        item->SetIsVisible(on);
        if (!on && item->GetIsSum() != -1) item->SetIsSum(0);
    }
}

// Fixed and mandatory items count too; an empty list gives true.
bool AllVisible(const std::vector<rtl::Ref<admincore::IColumnSetItem>>& items) {
    return std::all_of(items.begin(), items.end(), [](const auto& i) { return i->GetIsVisible(); });
}

bool MoveItem(std::vector<rtl::Ref<admincore::IColumnSetItem>>& items, int& index, int delta) {
    const int other = index + delta;
    if (index < 0 || index >= int(items.size()) || other < 0 || other >= int(items.size()))
        return false;
    auto a = items[index], b = items[other];
    if (a->GetIsFix() || b->GetIsFix()) return false;
    // With numbers 1, 2, 3 and the first item moved by +1, they become 2, 1, 3; the sort then puts
    // that item second and `index` ends at 1.
    const int32_t xh = a->GetXH();
    a->SetXH(b->GetXH());
    b->SetXH(xh);
    SortByXH(items);
    // Found by identity, because several items may carry the same number.
    for (int i = 0; i < int(items.size()); ++i)
        if (items[i].Get() == a.Get()) index = i;
    return true;
}

}  // namespace withholdview::reportfill
