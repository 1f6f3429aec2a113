#include "deductview/editors/f_ZXFJKCEditorRegistry.h"

#include <array>
#include <mutex>

namespace deductview {

namespace {

struct TEntries {
    std::mutex Lock;
    std::array<TEditorEntry, 6> Entries;
};

TEntries& Registry() {
    static TEntries entries;
    return entries;
}

}  // namespace

void RegisterEditor(TZXFJKCKind kind, TEditorEntry entry) {
    auto& r = Registry();
    std::lock_guard guard(r.Lock);
    r.Entries.at(static_cast<size_t>(kind)) = std::move(entry);
}

TEditorEntry FindEditor(TZXFJKCKind kind) {
    auto& r = Registry();
    std::lock_guard guard(r.Lock);
    return r.Entries.at(static_cast<size_t>(kind));
}

}  // namespace deductview
