#include "framework/f_ItemsImpl.h"

#include <utility>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"

namespace framework {

// --- TInternalList

void TInternalList::CheckIndex(int32_t index, int32_t limit) const {
    if (index < 0 || index >= limit)
        throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {index}));
}

void TInternalList::Notify(void* item, TListNotification action) {
    if (FOnChange) FOnChange(item, action);
}

void* TInternalList::Get(int32_t index) const {
    CheckIndex(index, Count());
    return FList[static_cast<size_t>(index)];
}

void TInternalList::Put(int32_t index, void* item) {
    CheckIndex(index, Count());
    void* old = std::exchange(FList[static_cast<size_t>(index)], item);
    if (old == item) return;
    if (old) Notify(old, lnDeleted);
    if (item) Notify(item, lnAdded);
}

int32_t TInternalList::Add(void* item) {
    FList.push_back(item);
    if (item) Notify(item, lnAdded);
    return Count() - 1;
}

void TInternalList::Insert(int32_t index, void* item) {
    CheckIndex(index, Count() + 1);
    FList.insert(FList.begin() + index, item);
    if (item) Notify(item, lnAdded);
}

void TInternalList::Delete(int32_t index) {
    CheckIndex(index, Count());
    void* item = FList[static_cast<size_t>(index)];
    FList.erase(FList.begin() + index);
    if (item) Notify(item, lnDeleted);
}

void* TInternalList::Extract(void* item) {
    int32_t index = IndexOf(item);
    if (index < 0) return nullptr;
    FList.erase(FList.begin() + index);
    Notify(item, lnExtracted);
    return item;
}

void TInternalList::Exchange(int32_t index1, int32_t index2) {
    CheckIndex(index1, Count());
    CheckIndex(index2, Count());
    std::swap(FList[static_cast<size_t>(index1)], FList[static_cast<size_t>(index2)]);
}

int32_t TInternalList::IndexOf(void* item) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (FList[static_cast<size_t>(i)] == item) return i;
    return -1;
}

void TInternalList::Clear() {
    for (int32_t i = Count() - 1; i >= 0; --i) Delete(i);
    FList.shrink_to_fit();
}

// --- TItems

TItems::TItems() : FList(std::make_unique<TInternalList>()) {}

TItems::~TItems() { Clear(); }

rtl::Ref<rtl::IInterface> TItems::GetItem(int32_t index) {
    if (index < 0 || index >= FList->Count()) return {};
    return Record(index)->Item;
}

void TItems::SetItem(int32_t index, rtl::Ref<rtl::IInterface> item) {
    Record(index)->Item = std::move(item);
}

void TItems::Clear() {
    // The records go first, so the deletions that the list reports name freed entries.
    for (int32_t i = 0; i < FList->Count(); ++i) delete Record(i);
    FList->Clear();
    FModified = true;
}

void TItems::Delete(int32_t index) {
    delete Record(index);
    FList->Delete(index);
    FModified = true;
}

void TItems::Exchange(int32_t index1, int32_t index2) {
    FList->Exchange(index1, index2);
    FModified = true;
}

int32_t TItems::Add(rtl::Ref<rtl::IInterface> item) {
    // The list owns the record from here on, also when its change handler throws.
    return FList->Add(new TItemRecord{std::move(item)});
}

rtl::Ref<IItems> NewItems() { return rtl::MakeRef<TItems>(); }

}  // namespace framework
