#include "framework/config/f_KjywrInfoImpl.h"

#include <array>

#include "rtl/PluginOwned.h"
#include "rtl/Text.h"

namespace framework {

namespace {

TAdminInstituteSource& AdminInstituteSource() {
    static rtl::TPluginOwned<TAdminInstituteSource> source;
    return source.Get();
}

// Economic types of public institutions and other administrative units.
constexpr std::array<std::string_view, 9> AdminEconomicTypes = {"510", "520", "521", "522", "523",
                                                                "530", "540", "550", "560"};

}  // namespace

void SetAdminInstituteSource(TAdminInstituteSource source) {
    AdminInstituteSource() = std::move(source);
}

// --- TKjywrInfo

bool TKjywrInfo::GetIsAdminInstitute() {
    const TAdminInstituteSource& source = AdminInstituteSource();
    const TAdminInstituteInputs inputs = source ? source() : TAdminInstituteInputs{};
    const int32_t sftfdw = inputs.CurrentAgent ? inputs.CurrentAgent->GetSFTFDW() : 0;
    if (sftfdw == 1 || sftfdw == 2) return true;
    if (inputs.RegionCode.compare(0, 2, "36") == 0) return true;
    if (!inputs.CurrentAgent) return false;
    const std::string jjlx = inputs.CurrentAgent->GetJJLX();
    for (std::string_view type : AdminEconomicTypes)
        if (jjlx == type) return true;
    return false;
}

void TKjywrInfo::ResetDefaults() {
    Clear();
    SetIsLoaded(false);
    SetNJBABZ(1);
    SetNJLQBABZ(1);
    SetNeedDownLoad(true);
    SetSFZC(false);
    SetYXBZ(true);
}

// --- TKjywrInfos

TKjywrInfos::TKjywrInfos() = default;

TKjywrInfos::~TKjywrInfos() { Clear(); }

rtl::Ref<rtl::IInterface> TKjywrInfos::GetItem(int32_t index) {
    if (index < 0 || index >= GetCount()) return {};
    return rtl::Ref<rtl::IInterface>(FList.Get(index).Get());
}

void TKjywrInfos::SetItem(int32_t index, rtl::Ref<rtl::IInterface> item) {
    SetInfo(index, rtl::Query<IKjywrInfo>(item));
}

void TKjywrInfos::Clear() { FList.Clear(); }

void TKjywrInfos::Delete(int32_t index) { FList.Delete(index); }

int32_t TKjywrInfos::Add(rtl::Ref<rtl::IInterface> item) {
    return Add(rtl::Query<IKjywrInfo>(item));
}

int32_t TKjywrInfos::GetTempCount() {
    int32_t count = 0;
    for (int32_t i = 0; i < GetCount(); ++i) {
        const auto& info = FList.Get(i);
        if (info && info->GetIsTemp()) ++count;
    }
    return count;
}

int32_t TKjywrInfos::IndexOfKJYWRBM(std::string_view code) {
    for (int32_t i = 0; i < GetCount(); ++i) {
        const auto& info = FList.Get(i);
        if (info && rtl::SameText(info->GetKJYWRBM(), code)) return i;
    }
    return -1;
}

int32_t TKjywrInfos::IndexOfKJYWRID(int32_t id) {
    for (int32_t i = 0; i < GetCount(); ++i) {
        const auto& info = FList.Get(i);
        if (info && info->GetKJYWRID() == id) return i;
    }
    return -1;
}

rtl::Ref<IKjywrInfo> TKjywrInfos::FindByKJYWRBM(std::string_view code) {
    int32_t i = IndexOfKJYWRBM(code);
    return i < 0 ? rtl::Ref<IKjywrInfo>() : GetInfo(i);
}

rtl::Ref<IKjywrInfo> TKjywrInfos::FindByKJYWRID(int32_t id) {
    int32_t i = IndexOfKJYWRID(id);
    return i < 0 ? rtl::Ref<IKjywrInfo>() : GetInfo(i);
}

void TKjywrInfos::SetByKJYWRBM(std::string_view code, rtl::Ref<IKjywrInfo> info) {
    int32_t i = IndexOfKJYWRBM(code);
    if (i >= 0) SetInfo(i, std::move(info));
}

void TKjywrInfos::SetByKJYWRID(int32_t id, rtl::Ref<IKjywrInfo> info) {
    int32_t i = IndexOfKJYWRID(id);
    if (i >= 0) SetInfo(i, std::move(info));
}

void TKjywrInfos::SetInfo(int32_t index, rtl::Ref<IKjywrInfo> info) {
    FList.Put(index, std::move(info));
}

int32_t TKjywrInfos::IndexOf(IKjywrInfo* info) {
    for (int32_t i = 0; i < GetCount(); ++i)
        if (FList.Get(i).Get() == info) return i;
    return -1;
}

void TKjywrInfos::Insert(int32_t index, rtl::Ref<IKjywrInfo> info) {
    FList.Insert(index, std::move(info));
}

int32_t TKjywrInfos::Remove(IKjywrInfo* info) {
    int32_t i = IndexOf(info);
    if (i >= 0) Delete(i);
    return i;
}

int32_t TKjywrInfos::Add(rtl::Ref<IKjywrInfo> info) { return FList.Add(std::move(info)); }

}  // namespace framework
