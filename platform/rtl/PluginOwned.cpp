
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
    // One at a time, the newest first: an object made while another ends (its destructor used a
    // holder already ended) is linked in front and ended next, before what it was made from.
    for (;;) {
        detail::TPluginOwnedNode* node = nullptr;
        {
            std::lock_guard<std::mutex> lock(PluginOwnedLock);
            node = PluginOwnedHead;
            if (node == nullptr) return;
            PluginOwnedHead = node->Next;
            node->Next = nullptr;
            node->Linked = false;
        }
        // Outside the lock: an object's end may use another holder.
        node->End(node);
    }
}

}  // namespace rtl
