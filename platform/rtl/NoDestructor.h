#pragma once

#include <new>
#include <type_traits>
#include <utility>

namespace rtl {

// Holds an object at namespace or function scope that lives until the process is gone: its
// destructor never runs, so no exit handler destroys it while another thread still uses it.
//   static rtl::NoDestructor<std::string> Name("x");   // Name->size(), *Name
// The holder itself is trivially destructible. Not for a library that is unloaded while the
// process runs (every plug-in, the service library): each unload would leak it; there the
// library's free ends it (rtl::TPluginOwned).
template <typename T>
class NoDestructor {
public:
    template <typename... Args>
    explicit NoDestructor(Args&&... args) {
        new (FStorage) T(std::forward<Args>(args)...);
    }
    NoDestructor(const NoDestructor&) = delete;
    NoDestructor& operator=(const NoDestructor&) = delete;
    ~NoDestructor() = default;

    T& Get() { return *std::launder(reinterpret_cast<T*>(FStorage)); }
    const T& Get() const { return *std::launder(reinterpret_cast<const T*>(FStorage)); }
    T& operator*() { return Get(); }
    const T& operator*() const { return Get(); }
    T* operator->() { return &Get(); }
    const T* operator->() const { return &Get(); }

private:
    alignas(T) unsigned char FStorage[sizeof(T)];
};

static_assert(std::is_trivially_destructible_v<NoDestructor<int>>);

}  // namespace rtl
