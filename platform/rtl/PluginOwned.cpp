
#include <string>
#include <type_traits>

#include "rtl/PluginOwned.h"

namespace rtl {

namespace {

std::mutex PluginOwnedLock;
// The last made first; only nodes whose object is alive.
detail::TPluginOwnedNode* PluginOwnedHead = nullptr;

static_assert(std::is_trivially_destructible_v<TPluginOwned<std::string>>);

}  // namespace

void detail::LinkPluginOwned(TPluginOwnedNode* node) {
    std::lock_guard<std::mutex> lock(PluginOwnedLock);
    if (node->Linked) return;
    node->Linked = true;
    node->Next = PluginOwnedHead;
    PluginOwnedHead = node;
}

void EndPluginOwned() {
    detail::TPluginOwnedNode* node = nullptr;
    {
        std::lock_guard<std::mutex> lock(PluginOwnedLock);
        node = PluginOwnedHead;
        PluginOwnedHead = nullptr;
        for (auto* n = node; n != nullptr; n = n->Next) n->Linked = false;
    }
    // Outside the lock: an object's end may use another holder.
    while (node != nullptr) {
        detail::TPluginOwnedNode* next = node->Next;
        node->Next = nullptr;
        node->End(node);
        node = next;
    }
}

}  // namespace rtl
