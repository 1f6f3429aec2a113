#include "viewlib/PluginOwned.h"

namespace viewlib::detail {

constinit TOwnedNode* OwnedObjects = nullptr;

void EndOwnedObjects() {
    while (TOwnedNode* node = OwnedObjects) {
        OwnedObjects = node->Next;
        node->Next = nullptr;
        node->End(*node);
    }
}

namespace {

// A module whose free never ran ends what is left when it is unloaded, as its statics did: the
// host ends its entry plug-in (shellview, adminview) with FreeDLLProc, whose pages outlive that
// call, and never calls its ServicesFinal. For a view plug-in the list is empty by then.
[[gnu::destructor]] void EndOwnedObjectsAtUnload() { EndOwnedObjects(); }

}  // namespace

}  // namespace viewlib::detail
