#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ULV_HEAP_HOOKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ULV_HEAP_HOOKS 1
#endif

#ifdef ULV_HEAP_HOOKS
// The sanitizer runtime's allocator interface (not every compiler ships its header).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#endif

// How much heap a call takes at its worst: the sanitizer's allocation hooks count every block
// (the C libraries' too) while the call runs. Without the sanitizer there is no figure.
namespace testsupport {

#ifdef ULV_HEAP_HOOKS
namespace heap_detail {
inline std::atomic<bool> Counting{false};
inline std::atomic<long long> Current{0};
inline std::atomic<long long> Peak{0};

inline void OnMalloc(const volatile void*, size_t size) {
    if (!Counting.load(std::memory_order_relaxed)) return;
    const long long now = Current.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long peak = Peak.load();
    while (now > peak && !Peak.compare_exchange_weak(peak, now)) {
    }
}
inline void OnFree(const volatile void* p) {
    if (!Counting.load(std::memory_order_relaxed) || p == nullptr) return;
    Current.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(p)));
}
}  // namespace heap_detail
#endif

// The peak of heap bytes in use during `fn`, above what was in use when it started (blocks
// freed that were taken before count as negative, so the figure errs low only by those).
inline std::optional<size_t> HeapPeak(const std::function<void()>& fn) {
#ifdef ULV_HEAP_HOOKS
    using namespace heap_detail;
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    if (!installed) {
        fn();
        return std::nullopt;
    }
    Current = 0;
    Peak = 0;
    Counting = true;
    try {
        fn();
    } catch (...) {
        Counting = false;
        throw;
    }
    Counting = false;
    return static_cast<size_t>(Peak.load());
#else
    fn();
    return std::nullopt;
#endif
}

}  // namespace testsupport
