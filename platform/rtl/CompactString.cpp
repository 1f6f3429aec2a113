/*
 * Builds, hands over and frees the 16-byte buffer behind a compact text. Constructors fill it
 * through Init, while moves copy its raw bytes and empty the source, so a heap block has one
 * owner. Assignment from a text builds a separate value first and then moves it in, which keeps
 * the old value if the allocation throws.
 */
#include "rtl/CompactString.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace rtl {

char* TCompactString::HeapData() const noexcept {
    char* data;
    std::memcpy(&data, FRaw, sizeof data);
    return data;
}

uint32_t TCompactString::HeapSize() const noexcept {
    uint32_t size;
    std::memcpy(&size, FRaw + sizeof(char*), sizeof size);
    return size;
}

// Expects a buffer that owns no block, since an earlier address would be overwritten and leak.
void TCompactString::Init(std::string_view text) {
    if (text.size() <= InlineCapacity) {
        std::memcpy(FRaw, text.data(), text.size());
        FRaw[text.size()] = '\0';
        FRaw[LayoutByte] = static_cast<char>(text.size());
        return;
    }
    // The length is kept in 32 bits, so the longest text is 4294967294 bytes.
    if (text.size() >= std::numeric_limits<uint32_t>::max())
        throw std::length_error("TCompactString: text too long");
    auto* data = static_cast<char*>(std::malloc(text.size() + 1));
    if (!data) throw std::bad_alloc();
    std::memcpy(data, text.data(), text.size());
    data[text.size()] = '\0';
    const auto size = static_cast<uint32_t>(text.size());
    std::memcpy(FRaw, &data, sizeof data);
    std::memcpy(FRaw + sizeof data, &size, sizeof size);
    FRaw[LayoutByte] = static_cast<char>(HeapMark);
}

// Leaves the stale address in FRaw: the caller must overwrite the buffer or be the destructor.
void TCompactString::Release() noexcept {
    if (OnHeap()) std::free(HeapData());
}

void TCompactString::clear() noexcept {
    Release();
    Reset();
}

TCompactString::TCompactString(TCompactString&& other) noexcept {
    std::memcpy(FRaw, other.FRaw, sizeof FRaw);
    // Without this both destructors would free the same block.
    other.Reset();
}

TCompactString& TCompactString::operator=(const TCompactString& other) {
    if (this != &other) *this = other.View();
    return *this;
}

TCompactString& TCompactString::operator=(TCompactString&& other) noexcept {
    if (this != &other) {
        Release();
        std::memcpy(FRaw, other.FRaw, sizeof FRaw);
        other.Reset();
    }
    return *this;
}

TCompactString& TCompactString::operator=(std::string_view text) {
    // The text may be a view into this very value: build the new one before letting go.
    TCompactString next(text);
    return *this = std::move(next);
}

}  // namespace rtl
