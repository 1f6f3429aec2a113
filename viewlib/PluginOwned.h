#pragma once

#include <type_traits>
#include <utility>

#include "framework/f_ServiceFramework.h"

namespace viewlib {

namespace detail {

// One object of the list below; a TPluginOwned is one.
struct TOwnedNode {
    void (*End)(TOwnedNode& node) = nullptr;
    TOwnedNode* Next = nullptr;
};

// The objects made so far, last made first. One list per module: viewlib is linked into each
// view plug-in and its symbols stay hidden there. Defined in PluginOwned.cpp, beside the end at
// the module's unload.
extern TOwnedNode* OwnedObjects;

// The plug-in's free procedure: ends every object made, last made first. An object that makes
// another while it ends has that one ended too.
void EndOwnedObjects();

inline void AdoptOwned(TOwnedNode& node) {
    node.Next = OwnedObjects;
    OwnedObjects = &node;
    // Again at each making: a free, or the end of the framework's state, empties the lists.
    framework::RegisterServiceFinalProc(&EndOwnedObjects);
}

inline void UnlinkOwned(TOwnedNode& node) {
    for (TOwnedNode** at = &OwnedObjects; *at; at = &(*at)->Next) {
        if (*at == &node) {
            *at = node.Next;
            node.Next = nullptr;
            return;
        }
    }
}

}  // namespace detail

// An object at namespace or function scope of a view plug-in (or of viewlib, which each view
// plug-in carries) that is more than plain data: made on first use, ended by the plug-in's free
// (ServicesFinal, through framework::RegisterServiceFinalProc), last made first, while the
// services it may hold are still there. A view plug-in is unloaded while the process runs: an
// exit handler would end such an object after those services, a never-destroyed holder would
// leak it at each unload. A use after the free makes the object anew; what a module's free never
// ended (an entry plug-in's, which the host does not call) ends when the module is unloaded. The
// holder itself is constant-initialised and trivially destructible. Made, used and ended on the
// GUI thread.
//     TCellEnv& Env() {
//         static viewlib::TPluginOwned<TCellEnv> env;
//         return env.Get();
//     }
template <typename T>
class TPluginOwned : private detail::TOwnedNode {
public:
    constexpr TPluginOwned() : detail::TOwnedNode{&EndObject, nullptr} {}
    TPluginOwned(const TPluginOwned&) = delete;
    TPluginOwned& operator=(const TPluginOwned&) = delete;

    // The object; made from `args` on first use (they are evaluated at every call).
    template <typename... Args>
    T& Get(Args&&... args) {
        if (!FObject) Adopt(new T(std::forward<Args>(args)...));
        return *FObject;
    }
    // The object; made from what `make()` answers on first use.
    template <typename Make>
    T& GetFrom(Make&& make) {
        if (!FObject) Adopt(new T(std::forward<Make>(make)()));
        return *FObject;
    }
    // The object if it was made, else nullptr; makes none.
    T* Find() const { return FObject; }
    // Ends the object now (a test's own end, or a plug-in's ordered free); nothing if none.
    void Reset() {
        detail::UnlinkOwned(*this);
        EndObject(*this);
    }

private:
    void Adopt(T* object) {
        FObject = object;
        detail::AdoptOwned(*this);
    }
    static void EndObject(detail::TOwnedNode& node) {
        auto& self = static_cast<TPluginOwned&>(node);
        delete std::exchange(self.FObject, nullptr);
    }

    T* FObject = nullptr;
};

static_assert(std::is_trivially_destructible_v<TPluginOwned<int>>);

}  // namespace viewlib
