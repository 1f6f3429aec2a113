#include "svclib/ListService.h"

#include "rtl/Text.h"

namespace svclib {

using ListLock = std::lock_guard<std::mutex>;

// --- TNamedClassList

bool TNamedClassList::Valid(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < FItems.size();
}

int32_t TNamedClassList::GetCount() {
    ListLock lock(FLock);
    return static_cast<int32_t>(FItems.size());
}

std::string TNamedClassList::GetName(int32_t index) {
    ListLock lock(FLock);
    return Valid(index) ? FItems[index].Name : std::string();
}

const ServiceClass* TNamedClassList::GetClass(int32_t index) {
    ListLock lock(FLock);
    return Valid(index) ? FItems[index].Class : nullptr;
}

void TNamedClassList::SetClass(int32_t index, const ServiceClass* cls) {
    ListLock lock(FLock);
    if (Valid(index)) FItems[index].Class = cls;
}

int32_t TNamedClassList::AddClass(std::string_view name, const ServiceClass* cls) {
    ListLock lock(FLock);
    FItems.push_back({std::string(name), cls});
    return static_cast<int32_t>(FItems.size()) - 1;
}

int32_t TNamedClassList::IndexOf(std::string_view name) {
    ListLock lock(FLock);
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (FItems[i].Name == name) return static_cast<int32_t>(i);
    }
    return -1;
}

void TNamedClassList::Delete(int32_t index) {
    ListLock lock(FLock);
    if (Valid(index)) FItems.erase(FItems.begin() + index);
}

// --- TNamedStringList

bool TNamedStringList::Valid(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < FItems.size();
}

int32_t TNamedStringList::Find(std::string_view name) const {
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (rtl::SameText(FItems[i].Name, name)) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t TNamedStringList::GetCount() {
    ListLock lock(FLock);
    return static_cast<int32_t>(FItems.size());
}

std::string TNamedStringList::GetName(int32_t index) {
    ListLock lock(FLock);
    return Valid(index) ? FItems[index].Name : std::string();
}

std::string TNamedStringList::GetValue(int32_t index) {
    ListLock lock(FLock);
    return Valid(index) ? FItems[index].Value : std::string();
}

std::string TNamedStringList::GetValueByName(std::string_view name) {
    ListLock lock(FLock);
    int32_t i = Find(name);
    return i >= 0 ? FItems[i].Value : std::string();
}

int32_t TNamedStringList::Add(std::string_view name, std::string_view value) {
    ListLock lock(FLock);
    int32_t i = Find(name);
    if (i >= 0) {
        FItems[i].Value = std::string(value);
        return i;
    }
    FItems.push_back({std::string(name), std::string(value)});
    return static_cast<int32_t>(FItems.size()) - 1;
}

int32_t TNamedStringList::IndexOf(std::string_view name) {
    ListLock lock(FLock);
    return Find(name);
}

void TNamedStringList::Delete(int32_t index) {
    ListLock lock(FLock);
    if (Valid(index)) FItems.erase(FItems.begin() + index);
}

void TNamedStringList::Clear() {
    ListLock lock(FLock);
    FItems.clear();
}

// --- TStringListIntf

TStringListIntf::TStringListIntf() = default;

int32_t TStringListIntf::GetCount() {
    ListLock lock(FLock);
    return FList.Count();
}

std::string TStringListIntf::GetString(int32_t index) {
    ListLock lock(FLock);
    return Valid(index) ? FList[index] : std::string();
}

void TStringListIntf::SetString(int32_t index, std::string_view s) {
    ListLock lock(FLock);
    if (Valid(index)) FList[index] = std::string(s);
}

int32_t TStringListIntf::Add(std::string_view s) {
    ListLock lock(FLock);
    return FList.Add(s);
}

void TStringListIntf::Delete(int32_t index) {
    ListLock lock(FLock);
    if (Valid(index)) FList.Delete(index);
}

void TStringListIntf::Clear() {
    ListLock lock(FLock);
    FList.Clear();
}

int32_t TStringListIntf::IndexOf(std::string_view s) {
    // Exact, while names of name=value entries keep comparing without case.
    ListLock lock(FLock);
    for (int32_t i = 0; i < FList.Count(); ++i) {
        if (FList[i] == s) return i;
    }
    return -1;
}

char TStringListIntf::GetDelimiter() {
    ListLock lock(FLock);
    return FList.Delimiter;
}

void TStringListIntf::SetDelimiter(char d) {
    ListLock lock(FLock);
    FList.Delimiter = d;
}

std::string TStringListIntf::GetDelimitedText() {
    ListLock lock(FLock);
    return FList.DelimitedText();
}

void TStringListIntf::SetDelimitedText(std::string_view text) {
    ListLock lock(FLock);
    FList.SetDelimitedText(text);
}

std::string TStringListIntf::GetText() {
    ListLock lock(FLock);
    return FList.Text();
}

void TStringListIntf::SetText(std::string_view text) {
    ListLock lock(FLock);
    FList.SetText(text);
}

std::string TStringListIntf::GetValue(std::string_view name) {
    ListLock lock(FLock);
    return FList.Values(name);
}

void TStringListIntf::SetValue(std::string_view name, std::string_view value) {
    ListLock lock(FLock);
    FList.SetValue(name, value);
}

// --- TListService

rtl::Ref<INamedClassList> TListService::GetNamedClassList(int32_t id) {
    ListLock lock(FLock);
    auto& list = FClassLists[id];
    if (!list) list = rtl::MakeRef<TNamedClassList>();
    return list;
}

rtl::Ref<INamedStringList> TListService::GetValueList(int32_t id) {
    ListLock lock(FLock);
    auto& list = FValueLists[id];
    if (!list) list = rtl::MakeRef<TNamedStringList>();
    return list;
}

rtl::Ref<IStringList> TListService::NewStringList() { return rtl::MakeRef<TStringListIntf>(); }

}  // namespace svclib
