#pragma once

#include <atomic>
#include <mutex>
#include <utility>

namespace rtl {

// Holds an object at namespace or function scope of a library that is unloaded while the
// process runs (every plug-in, the service library): made on first use and ended by the
// library's free, which calls EndPluginOwned (a plug-in's ServicesFinal_50F165E61988 after its
// final procedures, which may still use it); never by the exit handlers. A use after the free
// makes it again. In a program, whose free never runs, it lives until the process is gone.
// rtl::NoDestructor does not fit such a library: each unload would leak what it holds.
//   static rtl::TPluginOwned<const TTable> Table;
//   return Table.Get([] { return TTable(...); });
// The holder is trivially destructible and is initialised without code.
namespace detail {

struct TPluginOwnedNode {
    void (*End)(TPluginOwnedNode*) = nullptr;
    TPluginOwnedNode* Next = nullptr;
    bool Linked = false;
};

// Puts a node whose object was just made into the library's list.
void LinkPluginOwned(TPluginOwnedNode* node);

}  // namespace detail

// Ends every object of this library held by a TPluginOwned, the last made first (what an object
// uses while it is made is made before it); one made again while another ends is ended too.
// Nothing else of the library may run meanwhile.
void EndPluginOwned();

template <class T>
class TPluginOwned : private detail::TPluginOwnedNode {
public:
    constexpr TPluginOwned() { End = &EndObject; }
    TPluginOwned(const TPluginOwned&) = delete;
    TPluginOwned& operator=(const TPluginOwned&) = delete;
    ~TPluginOwned() = default;

    // The object, made from what `make()` returns on first use. `make` runs once, under a lock of
    // this holder only, so it may use other holders. Throws what `make` throws, keeping nothing.
    template <class Make>
    T& Get(Make&& make) {
        if (T* object = FObject.load(std::memory_order_acquire)) return *object;
        std::lock_guard<std::mutex> lock(FMaking);
        if (T* object = FObject.load(std::memory_order_relaxed)) return *object;
        T* object = new T(std::forward<Make>(make)());
        FObject.store(object, std::memory_order_release);
        detail::LinkPluginOwned(this);
        return *object;
    }
    // Made with no arguments.
    T& Get() {
        return Get([] { return T(); });
    }

private:
    static void EndObject(detail::TPluginOwnedNode* node) {
        delete static_cast<TPluginOwned*>(node)->FObject.exchange(nullptr);
    }

    std::atomic<T*> FObject{nullptr};
    std::mutex FMaking;
};

}  // namespace rtl
