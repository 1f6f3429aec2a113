#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "framework/f_ItemsIntf.h"
#include "framework/f_RefList.h"
#include "rtl/Interface.h"

namespace framework {

// The common base of the typed record lists: IItems over the notifying reference list, holding one
// counted reference of the typed interface per entry. ListIntf extends IItems; ItemIntf extends
// IBusinessObject (entries are told apart by their implementing object). A list entry is
// replaced in place without a notification, as the framework's item list does.
template <class ListIntf, class ItemIntf>
class TTypedItems : public rtl::TInterfacedObject<ListIntf> {
public:
    TTypedItems() = default;
    ~TTypedItems() override { ReleaseAll(); }
    TTypedItems(const TTypedItems&) = delete;
    TTypedItems& operator=(const TTypedItems&) = delete;

    // --- IItems
    rtl::Ref<rtl::IInterface> GetItem(int32_t index) override {
        if (index < 0 || index >= Count()) return {};
        return rtl::Ref<rtl::IInterface>(At(index).Get());
    }
    int32_t GetCount() override { return Count(); }
    TListNotifyEvent GetOnChange() override { return FList.OnChange(); }
    void SetOnChange(TListNotifyEvent handler) override {
        FList.SetOnChange(std::move(handler));
    }
    void SetItem(int32_t index, rtl::Ref<rtl::IInterface> item) override {
        Put(index, rtl::Query<ItemIntf>(item));
    }
    rtl::TObject* GetObject() override { return this; }
    void Clear() override { ReleaseAll(); }
    void Delete(int32_t index) override { Remove(index); }
    void Exchange(int32_t index1, int32_t index2) override {
        FList.Exchange(index1, index2);
        FModified = true;
    }
    int32_t Add(rtl::Ref<rtl::IInterface> item) override {
        return Append(rtl::Query<ItemIntf>(item));
    }
    // A list interface's own typed Add stays visible next to the one above.
    using ListIntf::Add;

    // Set by every change of order or count other than appending.
    bool Modified() const { return FModified; }

protected:
    int32_t Count() const { return FList.Count(); }
    // Throws rtl::EListError outside the list.
    const rtl::Ref<ItemIntf>& At(int32_t index) const { return FList.Get(index); }
    void Put(int32_t index, rtl::Ref<ItemIntf> item) { FList.Put(index, std::move(item)); }
    int32_t Append(rtl::Ref<ItemIntf> item) { return FList.Add(std::move(item)); }
    void InsertAt(int32_t index, rtl::Ref<ItemIntf> item) {
        FList.Insert(index, std::move(item));
        FModified = true;
    }
    void Remove(int32_t index) {
        FList.Delete(index);
        FModified = true;
    }
    // From the last entry to the first.
    void ReleaseAll() {
        for (int32_t i = Count() - 1; i >= 0; --i) Remove(i);
        FModified = true;
    }
    // Position of the entry implemented by the same object as `item`, -1 when absent.
    int32_t IndexOfObject(ItemIntf* item) const {
        if (!item) return -1;
        rtl::TObject* object = item->GetObject();
        for (int32_t i = 0; i < Count(); ++i) {
            const auto& entry = At(i);
            if (entry && entry->GetObject() == object) return i;
        }
        return -1;
    }

private:
    TRefList<ItemIntf> FList;
    bool FModified = false;
};

}  // namespace framework
