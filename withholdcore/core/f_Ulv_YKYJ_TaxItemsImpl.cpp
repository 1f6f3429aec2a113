#include "withholdcore/core/f_Ulv_YKYJ_TaxItemsImpl.h"

#include <exception>
#include <utility>

#include "framework/f_Debug.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "withholdcore/core/f_SortItems.h"

namespace withholdcore {

namespace {

// Index keys: both the stored texts and every probe go through this.
std::string IndexKey(std::string_view text) { return rtl::UpperCase(text); }

void* PositionObject(int32_t position) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(position) + 1);
}

int32_t PositionOf(void* object) {
    return object ? static_cast<int32_t>(reinterpret_cast<intptr_t>(object) - 1) : -1;
}

rtl::Ref<IUlv_YKYJ_TaxItem> RowOf(const rtl::Ref<rtl::IInterface>& item) {
    if (!item) return {};
    auto row = rtl::Query<IUlv_YKYJ_TaxItem>(item);
    if (!row) throw rtl::EConvertError("Interface not supported");
    return row;
}

}  // namespace

TUlv_YKYJ_TaxItems::TUlv_YKYJ_TaxItems() = default;

// The indexes hold positions only; the rows are released with the entries, unreported.
TUlv_YKYJ_TaxItems::~TUlv_YKYJ_TaxItems() = default;

void TUlv_YKYJ_TaxItems::CheckIndex(int32_t index, int32_t limit) {
    if (index < 0 || index >= limit)
        throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {index}));
}

// --- IItems

rtl::Ref<rtl::IInterface> TUlv_YKYJ_TaxItems::GetItem(int32_t index) {
    if (index < 0 || index >= FRows.Count()) return {};
    return rtl::Ref<rtl::IInterface>(FRows.Get(index).Get());
}

void TUlv_YKYJ_TaxItems::SetOnChange(framework::TListNotifyEvent handler) {
    FRows.SetOnChange(std::move(handler));
}

void TUlv_YKYJ_TaxItems::SetItem(int32_t index, rtl::Ref<rtl::IInterface> item) {
    SetTaxItem(index, RowOf(item));
}

// Key and row leave together before the change handler runs, so a throwing handler cannot part
// them.
void TUlv_YKYJ_TaxItems::Clear() {
    FIndexesDirty = true;
    for (int32_t i = FRows.Count() - 1; i >= 0; --i) {
        FKeys.pop_back();
        FRows.Delete(i);
    }
    FKeys.shrink_to_fit();
}

void TUlv_YKYJ_TaxItems::Delete(int32_t index) {
    CheckIndex(index, FRows.Count());
    FIndexesDirty = true;
    FKeys.erase(FKeys.begin() + index);
    FRows.Delete(index);
}

void TUlv_YKYJ_TaxItems::Exchange(int32_t index1, int32_t index2) {
    FRows.Exchange(index1, index2);
    std::swap(FKeys[static_cast<size_t>(index1)], FKeys[static_cast<size_t>(index2)]);
    FIndexesDirty = true;
}

int32_t TUlv_YKYJ_TaxItems::Add(rtl::Ref<rtl::IInterface> item) { return AddTaxItem(RowOf(item)); }

// --- IUlv_YKYJ_TaxItems

void TUlv_YKYJ_TaxItems::SetTaxItem(int32_t index, rtl::Ref<IUlv_YKYJ_TaxItem> item) {
    FRows.Put(index, std::move(item));
    FIndexesDirty = true;
}

int32_t TUlv_YKYJ_TaxItems::IndexOfTaxItem(IUlv_YKYJ_TaxItem* item) {
    if (!item) return -1;
    rtl::TObject* object = item->GetObject();
    for (int32_t i = 0; i < FRows.Count(); ++i) {
        const auto& row = FRows.Get(i);
        if (row && row->GetObject() == object) return i;
    }
    return -1;
}

int32_t TUlv_YKYJ_TaxItems::IndexOfRowKey(std::string_view key) {
    if (FIndexesDirty) RebuildIndexes();
    return PositionOf(FKeyIndex.GetObject(IndexKey(key)));
}

int32_t TUlv_YKYJ_TaxItems::IndexOfNSRID(std::string_view nsrid) {
    if (FIndexesDirty) RebuildIndexes();
    return PositionOf(FNsrIndex.GetObject(IndexKey(nsrid)));
}

template <class F>
int32_t TUlv_YKYJ_TaxItems::IndexOfNth(int32_t occurrence, F&& matches) {
    int32_t found = 0;
    for (int32_t i = 0; i < FRows.Count(); ++i) {
        const auto& row = FRows.Get(i);
        if (!row || !matches(*row)) continue;
        if (found == occurrence) return i;
        ++found;
    }
    return -1;
}

int32_t TUlv_YKYJ_TaxItems::IndexOfSDXM(std::string_view sdxm, int32_t occurrence) {
    return IndexOfNth(occurrence,
                      [&](IUlv_YKYJ_TaxItem& row) { return rtl::SameText(row.GetSDXM(), sdxm); });
}

int32_t TUlv_YKYJ_TaxItems::IndexOfNSRIDAndSDXM(std::string_view nsrid, std::string_view sdxm,
                                                int32_t occurrence) {
    return IndexOfNth(occurrence, [&](IUlv_YKYJ_TaxItem& row) {
        return rtl::SameText(row.GetNSRID(), nsrid) && rtl::SameText(row.GetSDXM(), sdxm);
    });
}

int32_t TUlv_YKYJ_TaxItems::AddTaxItem(rtl::Ref<IUlv_YKYJ_TaxItem> item) {
    FKeys.push_back(item ? item->GetRowKey() : std::string());
    const int32_t position = FRows.Count();
    try {
        FRows.Add(std::move(item));
    } catch (...) {
        // The entry stays even when the change handler throws; only a failed append undoes the
        // key.
        if (FRows.Count() == position) FKeys.pop_back();
        if (FRows.Count() > position && !FIndexesDirty) IndexEntry(position);
        throw;
    }
    if (!FIndexesDirty) IndexEntry(position);
    return position;
}

void TUlv_YKYJ_TaxItems::InsertTaxItem(int32_t index, rtl::Ref<IUlv_YKYJ_TaxItem> item) {
    CheckIndex(index, FRows.Count() + 1);
    std::string key = item ? item->GetRowKey() : std::string();
    const bool present = item && IndexOfRowKey(key) >= 0;
    FIndexesDirty = true;
    if (present) return;
    FKeys.insert(FKeys.begin() + index, std::move(key));
    FRows.Insert(index, std::move(item));
}

int32_t TUlv_YKYJ_TaxItems::RemoveTaxItem(IUlv_YKYJ_TaxItem* item) {
    const int32_t position = IndexOfTaxItem(item);
    if (position >= 0) Delete(position);
    return position;
}

// --- indexes

void TUlv_YKYJ_TaxItems::IndexEntry(int32_t position) {
    const auto& row = FRows.Get(position);
    if (!row) return;
    // Put replaces an equal key's position, so the highest position wins.
    FKeyIndex.Put(IndexKey(FKeys[static_cast<size_t>(position)]), PositionObject(position));
    FNsrIndex.Put(IndexKey(row->GetNSRID()), PositionObject(position));
}

void TUlv_YKYJ_TaxItems::RebuildIndexes() {
    FKeyIndex.Clear();
    FNsrIndex.Clear();
    for (int32_t i = 0; i < FRows.Count(); ++i) IndexEntry(i);
    FIndexesDirty = false;
}

// --- sorting

int32_t TUlv_YKYJ_TaxItems::SortBy(std::string_view prop, std::string_view prop2, bool ascending,
                                   bool /*flag*/) {
    static constexpr std::string_view Name = "TTaxItems.SortBy";
    framework::TDebugScope scope(Name);
    FIndexesDirty = true;
    try {
        const std::string name = rtl::Trim(prop);
        const std::string name2 = rtl::Trim(prop2);
        if (name.empty() || FRows.Count() == 0) return -1;
        const auto& first = FRows.Get(0);
        if (!first || !first->HasProp(name) || (!name2.empty() && !first->HasProp(name2)))
            return -1;
        QuickSort(0, FRows.Count() - 1, name, ascending);
        return 0;
    } catch (const std::exception& e) {
        framework::DebugLogError(rtl::Format("[%s]%s", {Name, e.what()}));
    } catch (...) {
        framework::DebugLogError(rtl::Format("[%s]", {Name}));
    }
    return -1;
}

// Hoare's partition around the middle row. Both scans stay inside low..high, whatever the
// comparison answers. A row whose property is of a kind that does not compare (or a missing row)
// counts as equal to the pivot: were it smaller, as a plain reading would have it, every row
// would be, and the left scan would have nothing inside the list to stop it and the sort would
// turn quadratic. The smaller part is sorted by recursion and the larger in the loop, so the
// depth stays logarithmic.
void TUlv_YKYJ_TaxItems::QuickSort(int32_t low, int32_t high, std::string_view prop,
                                   bool ascending) {
    auto compare = [&](const rtl::Ref<IUlv_YKYJ_TaxItem>& row,
                       const rtl::Ref<IUlv_YKYJ_TaxItem>& pivot) {
        if (!row || !pivot) return 0;
        const int32_t result = CompareItem(*row, *pivot, prop);
        if (result == -2) return 0;
        return ascending ? result : -result;
    };
    while (low < high) {
        int32_t i = low;
        int32_t j = high;
        const rtl::Ref<IUlv_YKYJ_TaxItem> pivot = FRows.Get(low + (high - low) / 2);
        do {
            while (i < high && compare(FRows.Get(i), pivot) < 0) ++i;
            while (j > low && compare(FRows.Get(j), pivot) > 0) --j;
            if (i <= j) {
                Exchange(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - low < high - i) {
            if (low < j) QuickSort(low, j, prop, ascending);
            low = i;
        } else {
            if (i < high) QuickSort(i, high, prop, ascending);
            high = j;
        }
    }
}

}  // namespace withholdcore
