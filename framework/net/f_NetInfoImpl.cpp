#include "framework/net/f_NetInfoImpl.h"

#include <exception>

#include "framework/f_Debug.h"
#include "rtl/Format.h"
#include "rtl/Exceptions.h"

namespace framework {

// --- THttpHead

THttpHead::THttpHead() {
    FTexts[hfRESUME] = "0";
    FTexts[hfRESUME_BEGIN] = "0";
    FTexts[hfXJHZBZ] = "N";
}

void THttpHead::Set(TField field, std::string_view value) {
    // The agent flag is never sent empty.
    if (field == hfXJHZBZ && value.empty()) value = "N";
    FTexts[field] = value;
}

// --- TNetFileItems

TNetFileItems::TNetFileItems() : FItems(rtl::MakeRef<TItems>()) {}

void TNetFileItems::SetItem(int32_t index, rtl::Ref<rtl::IInterface> item) {
    FItems->SetItem(index, std::move(item));
}

int32_t TNetFileItems::Add(rtl::Ref<rtl::IInterface> item) { return FItems->Add(std::move(item)); }

rtl::Ref<INetFileItem> TNetFileItems::GetNetItem(int32_t index) {
    return GetItemAs<INetFileItem>(*FItems, index);
}

int32_t TNetFileItems::IndexOf(INetFileItem* item) {
    if (item == nullptr) return -1;
    for (int32_t i = 0, n = FItems->GetCount(); i < n; ++i) {
        if (GetNetItem(i).Get() == item) return i;
    }
    return -1;
}

int32_t TNetFileItems::Add(rtl::Ref<INetFileItem> item) {
    return FItems->Add(rtl::Query<rtl::IInterface>(item));
}

void TNetFileItems::Insert(int32_t index, rtl::Ref<INetFileItem> item) {
    const int32_t count = FItems->GetCount();
    if (index < 0 || index > count) {
        throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {index}));
    }
    // Appended, then moved down to its place.
    for (int32_t i = Add(std::move(item)); i > index; --i) FItems->Exchange(i, i - 1);
    FModified = true;
}

int32_t TNetFileItems::Remove(INetFileItem* item) {
    const int32_t index = IndexOf(item);
    if (index >= 0) FItems->Delete(index);
    return index;
}

rtl::Ref<INetFileItem> TNetFileItems::NewItem() { return rtl::MakeRef<TNetFileItem>(); }

// --- TNetInfo

TNetInfo::TNetInfo() {
    try {
        FRequestHead = rtl::MakeRef<THttpHead>();
        FResponseHead = rtl::MakeRef<THttpHead>();
        FRequestFiles = rtl::MakeRef<TNetFileItems>();
        FResponseFiles = rtl::MakeRef<TNetFileItems>();
    } catch (const std::exception& e) {
        DebugLogError(std::string("[TNetInfo.Create]") + e.what());
    }
}

}  // namespace framework
