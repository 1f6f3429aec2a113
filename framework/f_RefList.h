#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "framework/f_ItemsIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Interface.h"

namespace framework {

// The ordered list of counted references under every item list, with one change handler that is
// called after each addition and deletion with the entry's interface pointer (possibly null; for
// a deletion already released, so only the action may be used). Replacing an entry in place and
// swapping two are not reported. An entry added or inserted stays in the list also when the
// handler throws.
// Throws rtl::EListError from every operation given an index outside the list.
template <class I>
class TRefList {
public:
    TRefList() = default;
    TRefList(const TRefList&) = delete;
    TRefList& operator=(const TRefList&) = delete;

    int32_t Count() const { return static_cast<int32_t>(FList.size()); }
    const rtl::Ref<I>& Get(int32_t index) const {
        CheckIndex(index, Count());
        return FList[static_cast<size_t>(index)];
    }
    void Put(int32_t index, rtl::Ref<I> item) {
        CheckIndex(index, Count());
        FList[static_cast<size_t>(index)] = std::move(item);
    }
    int32_t Add(rtl::Ref<I> item) {
        I* added = item.Get();
        FList.push_back(std::move(item));
        Notify(added, lnAdded);
        return Count() - 1;
    }
    // The count itself is a valid index: the entry is appended.
    void Insert(int32_t index, rtl::Ref<I> item) {
        CheckIndex(index, Count() + 1);
        I* added = item.Get();
        FList.insert(FList.begin() + index, std::move(item));
        Notify(added, lnAdded);
    }
    void Delete(int32_t index) {
        CheckIndex(index, Count());
        I* deleted = FList[static_cast<size_t>(index)].Get();
        FList.erase(FList.begin() + index);
        Notify(deleted, lnDeleted);
    }
    void Exchange(int32_t index1, int32_t index2) {
        CheckIndex(index1, Count());
        CheckIndex(index2, Count());
        std::swap(FList[static_cast<size_t>(index1)], FList[static_cast<size_t>(index2)]);
    }
    // Deletes every entry from the last to the first, each reported.
    void Clear() {
        for (int32_t i = Count() - 1; i >= 0; --i) Delete(i);
        FList.shrink_to_fit();
    }

    const TListNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(TListNotifyEvent handler) { FOnChange = std::move(handler); }

private:
    static void CheckIndex(int32_t index, int32_t limit) {
        if (index < 0 || index >= limit)
            throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {index}));
    }
    void Notify(I* item, TListNotification action) {
        if (FOnChange) FOnChange(item, action);
    }

    std::vector<rtl::Ref<I>> FList;
    TListNotifyEvent FOnChange;
};

}  // namespace framework
