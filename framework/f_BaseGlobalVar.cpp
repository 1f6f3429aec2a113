#include "framework/f_BaseGlobalVar.h"

#include <exception>

#include "framework/f_CommonImpl.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/Text.h"

namespace framework {

namespace {

// The value list of the list service that holds the changes of an update.
constexpr int32_t ChangeValueListId = 389;

// A change list of the object's own, for a module that runs without a service factory.
class TOwnChangeList : public rtl::TInterfacedObject<svclib::INamedStringList> {
public:
    std::string ClassName() const override { return "TOwnChangeList"; }
    int32_t GetCount() override { return static_cast<int32_t>(FItems.size()); }
    std::string GetName(int32_t index) override { return Valid(index) ? FItems[index].first : ""; }
    std::string GetValue(int32_t index) override {
        return Valid(index) ? FItems[index].second : "";
    }
    std::string GetValueByName(std::string_view name) override { return GetValue(IndexOf(name)); }
    int32_t Add(std::string_view name, std::string_view value) override {
        int32_t i = IndexOf(name);
        if (i >= 0) {
            FItems[i].second = value;
            return i;
        }
        FItems.emplace_back(std::string(name), std::string(value));
        return GetCount() - 1;
    }
    int32_t IndexOf(std::string_view name) override {
        for (int32_t i = 0; i < GetCount(); ++i)
            if (rtl::SameText(FItems[i].first, name)) return i;
        return -1;
    }
    void Delete(int32_t index) override {
        if (Valid(index)) FItems.erase(FItems.begin() + index);
    }
    void Clear() override { FItems.clear(); }

private:
    bool Valid(int32_t index) const {
        return index >= 0 && static_cast<size_t>(index) < FItems.size();
    }
    std::vector<std::pair<std::string, std::string>> FItems;
};

rtl::Ref<svclib::INamedStringList> NewChangeList() {
    rtl::Ref<svclib::INamedStringList> list;
    if (auto service = GetListService()) list = service->GetValueList(ChangeValueListId);
    if (!list) list = rtl::MakeRef<TOwnChangeList>();
    return list;
}

}  // namespace

// --- change list entries

// "<bytes of the new value>:<new value><old value>": both texts stay exactly as they are,
// whatever characters they hold.
std::string PackChangeValue(std::string_view newValue, std::string_view oldValue) {
    std::string packed = rtl::IntToStr(static_cast<int64_t>(newValue.size()));
    packed.append(":").append(newValue).append(oldValue);
    return packed;
}

std::vector<TPropChange> ReadChanges(svclib::INamedStringList* changes) {
    std::vector<TPropChange> result;
    if (!changes) return result;
    for (int32_t i = 0; i < changes->GetCount(); ++i) {
        TPropChange change{changes->GetName(i), changes->GetValue(i), ""};
        const std::string packed = change.NewValue;
        size_t colon = packed.find(':');
        int64_t length = 0;
        // A value that another writer put in unpacked counts as a new value alone.
        if (colon != std::string::npos && rtl::TryStrToInt64(packed.substr(0, colon), length) &&
            length >= 0 && static_cast<size_t>(length) <= packed.size() - colon - 1) {
            change.NewValue = packed.substr(colon + 1, static_cast<size_t>(length));
            change.OldValue = packed.substr(colon + 1 + static_cast<size_t>(length));
        }
        result.push_back(std::move(change));
    }
    return result;
}

// --- TGlobalVarChanges

TGlobalVarChanges::TGlobalVarChanges(TBusinessObject& owner)
    : FOwner(owner), FErrorInfo(rtl::MakeRef<TErrorInfo>()), FChangeList(NewChangeList()) {}

TGlobalVarChanges::~TGlobalVarChanges() = default;

void TGlobalVarChanges::AddNotify(std::string_view name, TGlobalVarNotifyEvent handler) {
    const std::string key = rtl::Trim(name);
    if (key.empty()) return;
    for (auto& entry : FNotifies) {
        if (rtl::SameText(entry.first, key)) {
            entry.second = std::move(handler);
            return;
        }
    }
    FNotifies.emplace_back(key, std::move(handler));
}

void TGlobalVarChanges::RemoveNotify(std::string_view name) {
    for (auto it = FNotifies.begin(); it != FNotifies.end(); ++it) {
        if (rtl::SameText(it->first, name)) {
            FNotifies.erase(it);
            return;
        }
    }
}

void TGlobalVarChanges::BeginUpdate() {
    FUpdating = true;
    FChangeList->Clear();
}

void TGlobalVarChanges::CancelUpdate() {
    FUpdating = false;
    FChangeList->Clear();
}

void TGlobalVarChanges::EndUpdate() {
    if (!FUpdating) return;
    try {
        // The list is shared by every configuration object: a handler that changes another
        // object starts that object's update on the same list. Handlers therefore get a copy of
        // this update's entries, and the values are applied from that copy.
        const std::vector<TPropChange> changes = ReadChanges(FChangeList.Get());
        auto notified = rtl::MakeRef<TOwnChangeList>();
        for (const TPropChange& c : changes)
            notified->Add(c.Name, PackChangeValue(c.NewValue, c.OldValue));
        DoChangeNotify(notified.Get());
        FApplying = true;
        for (const TPropChange& c : changes) FOwner.SetPropTextByName(c.Name, c.NewValue);
        FChangeList->Clear();
    } catch (const std::exception& e) {
        ReportGuardedError(nullptr, "TBaseGlobalVar.EndUpdate", e.what());
    } catch (...) {
        ReportGuardedError(nullptr, "TBaseGlobalVar.EndUpdate", "");
    }
    FApplying = false;
    FUpdating = false;
}

void TGlobalVarChanges::PropertyChanging(std::string_view name, std::string_view newValue) {
    if (FUpdating) {
        FChangeList->Add(name, PackChangeValue(newValue, FOwner.GetPropTextByName(name)));
        return;
    }
    BeginUpdate();
    try {
        // Reaches the property's setter again, which now records the change.
        FOwner.SetPropTextByName(name, newValue);
    } catch (...) {
        CancelUpdate();
        return;
    }
    EndUpdate();
}

void TGlobalVarChanges::DoChangeNotify(svclib::INamedStringList* value) {
    RunGuarded(nullptr, "TBaseGlobalVar.DoChangeNotify", [&] {
        // A handler may register or remove handlers while it runs.
        const auto handlers = FNotifies;
        for (const auto& entry : handlers)
            if (entry.second) entry.second(value);
    });
}

void TGlobalVarChanges::Clear() {
    RunGuarded(nullptr, "TBaseGlobalVar.Clear", [&] { FOwner.TBusinessObject::Clear(); });
}

}  // namespace framework
