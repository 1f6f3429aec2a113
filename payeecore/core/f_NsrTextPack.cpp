#include "payeecore/core/f_NsrTextPack.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace payeecore {

namespace {

// An entry: the slot byte, the length in 7-bit groups (low first, the high bit set on all but
// the last), then the bytes.
size_t LengthBytes(size_t length) noexcept {
    size_t n = 1;
    while (length >= 0x80) {
        length >>= 7;
        ++n;
    }
    return n;
}

char* PutLength(char* p, size_t length) noexcept {
    while (length >= 0x80) {
        *p++ = static_cast<char>((length & 0x7F) | 0x80);
        length >>= 7;
    }
    *p++ = static_cast<char>(length);
    return p;
}

const char* TakeLength(const char* p, size_t& length) noexcept {
    length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*p++);
        length |= static_cast<size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return p;
    }
}

// A new block takes room for a loaded person's texts at once; a full one doubles, so that a
// person filled text by text (an import row, its cell list and errors) moves its block a few
// times, not once a text. Whoever fills a record gives back the room left over (Shrink); a
// block given back grows to the text's size rounded up to a few bytes, so that a record kept by
// the hundred thousand and changed later keeps little room it does not use.
constexpr size_t FirstCapacity = 256;
constexpr size_t Granule = 32;
constexpr size_t MaxCapacity = 0x7FFFFFFF;

}  // namespace

TNsrTextPack::~TNsrTextPack() { std::free(FBlock); }

const char* TNsrTextPack::Begin() const noexcept { return FBlock + sizeof(THeader); }

const char* TNsrTextPack::End() const noexcept {
    THeader header;
    std::memcpy(&header, FBlock, sizeof header);
    return Begin() + header.Used;
}

std::string_view TNsrTextPack::Get(uint8_t slot) const noexcept {
    if (!FBlock) return {};
    const char* end = End();
    for (const char* p = Begin(); p < end;) {
        const auto at = static_cast<uint8_t>(*p);
        size_t length = 0;
        const char* bytes = TakeLength(p + 1, length);
        if (at == slot) return {bytes, length};
        if (at > slot) break;
        p = bytes + length;
    }
    return {};
}

size_t TNsrTextPack::BlockBytes() const noexcept {
    if (!FBlock) return 0;
    THeader header;
    std::memcpy(&header, FBlock, sizeof header);
    return sizeof(THeader) + header.Capacity;
}

void TNsrTextPack::Reserve(size_t used) {
    THeader header{0, 0, 0};
    if (FBlock) std::memcpy(&header, FBlock, sizeof header);
    if (used <= header.Capacity) return;
    if (used > MaxCapacity) throw std::bad_alloc();
    const size_t rounded = (used + Granule - 1) / Granule * Granule;
    const size_t grown = !FBlock        ? FirstCapacity
                         : header.Shrunk ? rounded
                                         : size_t{header.Capacity} * 2;
    const size_t capacity = std::min<size_t>(std::max(rounded, grown), MaxCapacity);
    void* block = std::realloc(FBlock, sizeof(THeader) + capacity);
    if (!block) throw std::bad_alloc();
    FBlock = static_cast<char*>(block);
    header.Capacity = static_cast<uint32_t>(capacity);
    std::memcpy(FBlock, &header, sizeof header);
}

void TNsrTextPack::Set(uint8_t slot, std::string_view text) {
    // A view of this block moves or goes when the block changes.
    if (FBlock && !text.empty() && text.data() >= FBlock && text.data() < FBlock + BlockBytes()) {
        const std::string copy(text);
        Set(slot, copy);
        return;
    }
    // The entry of the slot, or where it would go.
    size_t from = 0, to = 0, used = 0;
    if (FBlock) {
        const char* begin = Begin();
        const char* end = End();
        used = static_cast<size_t>(end - begin);
        const char* p = begin;
        while (p < end) {
            const auto at = static_cast<uint8_t>(*p);
            if (at >= slot) break;
            size_t length = 0;
            p = TakeLength(p + 1, length) + length;
        }
        from = to = static_cast<size_t>(p - begin);
        if (p < end && static_cast<uint8_t>(*p) == slot) {
            size_t length = 0;
            const char* bytes = TakeLength(p + 1, length);
            // The checks write back many a text they read: the same bytes move nothing.
            if (std::string_view(bytes, length) == text) return;
            to = static_cast<size_t>(bytes + length - begin);
        }
    }
    if (text.empty() && from == to) return;
    const size_t entry = text.empty() ? 0 : 1 + LengthBytes(text.size()) + text.size();
    const size_t newUsed = used - (to - from) + entry;
    if (newUsed == 0) {
        std::free(FBlock);
        FBlock = nullptr;
        return;
    }
    Reserve(newUsed);
    char* entries = FBlock + sizeof(THeader);
    std::memmove(entries + from + entry, entries + to, used - to);
    if (entry != 0) {
        char* p = entries + from;
        *p++ = static_cast<char>(slot);
        p = PutLength(p, text.size());
        std::memcpy(p, text.data(), text.size());
    }
    THeader header;
    std::memcpy(&header, FBlock, sizeof header);
    header.Used = static_cast<uint32_t>(newUsed);
    std::memcpy(FBlock, &header, sizeof header);
}

void TNsrTextPack::Shrink() noexcept {
    if (!FBlock) return;
    THeader header;
    std::memcpy(&header, FBlock, sizeof header);
    header.Shrunk = 1;
    // A new block of the exact size, not the larger one cut in place: the cut-off tail would
    // stay a hole between kept blocks, and an import of many persons leaves one a person, which
    // every later allocation has to sort through. The larger block freed whole serves the next
    // record's filling. When no new block is given the larger one stays.
    if (header.Capacity != header.Used) {
        if (void* block = std::malloc(sizeof(THeader) + header.Used)) {
            std::memcpy(block, FBlock, sizeof(THeader) + header.Used);
            std::free(FBlock);
            FBlock = static_cast<char*>(block);
            header.Capacity = header.Used;
        }
    }
    std::memcpy(FBlock, &header, sizeof header);
}

}  // namespace payeecore
