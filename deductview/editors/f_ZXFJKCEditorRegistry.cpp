/*
 * Keeps one editor entry per kind in a fixed array behind a mutex, and turns collection-source
 * codes into text.
 */
#include "deductview/editors/f_ZXFJKCEditorRegistry.h"

#include <array>
#include <mutex>

#include "rtl/PluginOwned.h"

namespace deductview {

namespace {

struct TEntries {
    std::mutex Lock;
    std::array<TEditorEntry, 6> Entries;
};

TEntries& Registry() {
    static rtl::TPluginOwned<TEntries> entries;
    return entries.Get();
}

}  // namespace

std::string GetCJLYName(std::string_view code) {
    if (code == "0") return "纳税人";
    if (code == "1") return "扣缴义务人";
    return {};
}

void RegisterEditor(TZXFJKCKind kind, TEditorEntry entry) {
    auto& r = Registry();
    std::lock_guard guard(r.Lock);
    r.Entries.at(static_cast<size_t>(kind)) = std::move(entry);
}

// Returns a copy taken under the lock, so the caller can run the editor after the mutex is
// released.
TEditorEntry FindEditor(TZXFJKCKind kind) {
    auto& r = Registry();
    std::lock_guard guard(r.Lock);
    return r.Entries.at(static_cast<size_t>(kind));
}

}  // namespace deductview
