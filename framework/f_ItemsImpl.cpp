#include "framework/f_ItemsImpl.h"

#include <utility>

namespace framework {

// --- TItems

TItems::TItems() = default;

TItems::~TItems() { Clear(); }

rtl::Ref<rtl::IInterface> TItems::GetItem(int32_t index) {
    if (index < 0 || index >= FList.Count()) return {};
    return FList.Get(index);
}

void TItems::SetItem(int32_t index, rtl::Ref<rtl::IInterface> item) {
    FList.Put(index, std::move(item));
}

void TItems::Clear() {
    FList.Clear();
    FModified = true;
}

void TItems::Delete(int32_t index) {
    FList.Delete(index);
    FModified = true;
}

void TItems::Exchange(int32_t index1, int32_t index2) {
    FList.Exchange(index1, index2);
    FModified = true;
}

int32_t TItems::Add(rtl::Ref<rtl::IInterface> item) { return FList.Add(std::move(item)); }

rtl::Ref<IItems> NewItems() { return rtl::MakeRef<TItems>(); }

}  // namespace framework
