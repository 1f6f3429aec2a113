#include "viewlib/PluginOwned.h"

#include "winapi/ProcessEnd.h"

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
// At the process's end (exit() on any thread while the plug-in is loaded) they stay: this runs
// on the exiting thread while the GUI thread may still be working with them (their timers, their
// widgets), and the process gives their memory back anyway.
[[gnu::destructor]] void EndOwnedObjectsAtUnload() {
    if (winapi::ProcessEnding()) return;
    EndOwnedObjects();
}

}  // namespace

}  // namespace viewlib::detail
