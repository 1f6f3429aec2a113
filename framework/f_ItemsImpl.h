#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/f_ItemsIntf.h"

namespace framework {

// The class library's pointer list with one change handler, called after every addition,
// extraction and deletion. Indexes outside the list throw rtl::EListError.
class TInternalList {
public:
    TInternalList() = default;
    TInternalList(const TInternalList&) = delete;
    TInternalList& operator=(const TInternalList&) = delete;
    virtual ~TInternalList() = default;

    int32_t Count() const { return static_cast<int32_t>(FList.size()); }
    void* Get(int32_t index) const;
    // Replacing an entry by another reports the old one deleted and the new one added.
    void Put(int32_t index, void* item);
    int32_t Add(void* item);
    void Insert(int32_t index, void* item);
    void Delete(int32_t index);
    // Removes the first occurrence without deleting it; answers the item, or nullptr when absent.
    void* Extract(void* item);
    // Swaps two entries; not reported.
    void Exchange(int32_t index1, int32_t index2);
    int32_t IndexOf(void* item) const;
    // Deletes every entry from the last to the first.
    void Clear();

    const TListNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(TListNotifyEvent handler) { FOnChange = std::move(handler); }

protected:
    virtual void Notify(void* item, TListNotification action);

private:
    void CheckIndex(int32_t index, int32_t limit) const;

    std::vector<void*> FList;
    TListNotifyEvent FOnChange;
};

class TItems : public rtl::TInterfacedObject<IItems> {
public:
    TItems();
    ~TItems() override;

    std::string ClassName() const override { return "TItems"; }

    rtl::Ref<rtl::IInterface> GetItem(int32_t index) override;
    int32_t GetCount() override { return FList->Count(); }
    TListNotifyEvent GetOnChange() override { return FList->OnChange(); }
    void SetOnChange(TListNotifyEvent handler) override { FList->SetOnChange(std::move(handler)); }
    void SetItem(int32_t index, rtl::Ref<rtl::IInterface> item) override;
    rtl::TObject* GetObject() override { return this; }
    void Clear() override;
    void Delete(int32_t index) override;
    void Exchange(int32_t index1, int32_t index2) override;
    int32_t Add(rtl::Ref<rtl::IInterface> item) override;

    // Set by Clear, Delete and Exchange.
    bool Modified() const { return FModified; }

private:
    // One list entry: a separately allocated holder of one counted reference.
    struct TItemRecord {
        rtl::Ref<rtl::IInterface> Item;
    };
    TItemRecord* Record(int32_t index) const {
        return static_cast<TItemRecord*>(FList->Get(index));
    }

    std::unique_ptr<TInternalList> FList;
    bool FModified = false;
};

}  // namespace framework
