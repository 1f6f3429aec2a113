#pragma once

#include <cstdint>
#include <functional>

#include "rtl/Interface.h"

// The reference-counted list of interfaces in which every manager hands out its records.
namespace framework {

enum TListNotification { lnAdded, lnExtracted, lnDeleted };

// Called after a list has changed, with the affected entry and what happened to it. For a
// deletion the entry is already gone: use only the action.
using TListNotifyEvent = std::function<void(void* item, TListNotification action)>;

// Shares its GUID with the column list interface.
struct IItems : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{0D9245BA-BE8E-4BD3-A675-9062D92C523F}")
    // Empty when the index is negative or not below the count.
    virtual rtl::Ref<rtl::IInterface> GetItem(int32_t index) = 0;
    virtual int32_t GetCount() = 0;
    // The list's change handler; empty when none is set.
    virtual TListNotifyEvent GetOnChange() = 0;
    virtual void SetOnChange(TListNotifyEvent handler) = 0;
    // Replaces the reference held at the index (the old one is released).
    // Throws rtl::EListError for an index outside the list.
    virtual void SetItem(int32_t index, rtl::Ref<rtl::IInterface> item) = 0;
    // The implementing object; borrowed.
    virtual rtl::TObject* GetObject() = 0;
    // Releases every reference and empties the list.
    virtual void Clear() = 0;
    // Throws rtl::EListError for an index outside the list.
    virtual void Delete(int32_t index) = 0;
    // Throws rtl::EListError for an index outside the list.
    virtual void Exchange(int32_t index1, int32_t index2) = 0;
    // Appends a reference to item (the same interface may be held several times); answers its
    // index.
    virtual int32_t Add(rtl::Ref<rtl::IInterface> item) = 0;

protected:
    ~IItems() = default;
};

// A new empty TItems.
rtl::Ref<IItems> NewItems();

// The entry at the index as interface I; empty when the index is outside the list or the entry
// does not implement I.
template <class I>
rtl::Ref<I> GetItemAs(IItems& items, int32_t index) {
    return rtl::Query<I>(items.GetItem(index));
}

}  // namespace framework
