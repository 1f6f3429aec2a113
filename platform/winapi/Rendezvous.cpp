#include "winapi/Rendezvous.h"

#include <map>
#include <mutex>
#include <string>

namespace {

struct TEntry {
    const void* Record;
    const void* Owner;
};

struct TRegistry {
    std::mutex Lock;
    std::map<std::string, TEntry, std::less<>> Entries;
};

// Never destroyed: modules may unregister from their own static destructors at exit, after this
// library's statics would be gone.
TRegistry& Registry() {
    static TRegistry* registry = new TRegistry;
    return *registry;
}

}  // namespace

extern "C" bool WinRegisterClass(const char* name, const void* record, const void* owner) {
    if (name == nullptr || record == nullptr || owner == nullptr) return false;
    TRegistry& reg = Registry();
    std::lock_guard lock(reg.Lock);
    auto [it, inserted] = reg.Entries.try_emplace(name, TEntry{record, owner});
    if (inserted) return true;
    if (it->second.Owner != owner) return false;
    it->second.Record = record;
    return true;
}

extern "C" const void* WinLookupClass(const char* name) {
    if (name == nullptr) return nullptr;
    TRegistry& reg = Registry();
    std::lock_guard lock(reg.Lock);
    auto it = reg.Entries.find(name);
    return it == reg.Entries.end() ? nullptr : it->second.Record;
}

extern "C" bool WinUnregisterClass(const char* name, const void* owner) {
    if (name == nullptr) return false;
    TRegistry& reg = Registry();
    std::lock_guard lock(reg.Lock);
    auto it = reg.Entries.find(name);
    if (it == reg.Entries.end() || it->second.Owner != owner) return false;
    reg.Entries.erase(it);
    return true;
}
