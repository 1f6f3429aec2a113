#include "payeecore/core/f_NsrKeyIndex.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>

#include "rtl/Text.h"

namespace payeecore {

namespace {

constexpr size_t MinSlots = 16;

}  // namespace

uint32_t TNsrKeyIndex::HashOf(std::string_view key) {
    // The folded text hash spreads its low bits poorly; the multiply carries every bit into the
    // top ones, which pick the slot.
    const uint64_t h = rtl::TextHashNoCase{}(key);
    return static_cast<uint32_t>((h * 0x9E3779B97F4A7C15ull) >> 32);
}

std::string_view TNsrKeyIndex::KeyOf(const TEntry& entry) const {
    return std::string_view(FKeys.data() + entry.Offset, entry.Length);
}

// Keys are kept as they were added: the hash and the comparison both fold, so one spelling of a
// key stands for all of them.
size_t TNsrKeyIndex::SlotOf(std::string_view key, uint32_t hash) const {
    const size_t mask = FTable.size() - 1;
    for (size_t i = hash >> FShift;; i = (i + 1) & mask) {
        const TEntry& entry = FTable[i];
        if (entry.Position == FreeSlot) return i;
        // The stored hash spares reading most keys that only share the slot.
        if (entry.Hash == hash && entry.Length == key.size() && rtl::SameText(KeyOf(entry), key))
            return i;
    }
}

bool TNsrKeyIndex::MakeRoom() {
    const size_t slots = FTable.size();
    // Up to seven eighths full the probe runs cost little beside the cache miss of reaching a
    // large table, and the table is often half the size a three-quarter bound would take.
    if ((static_cast<size_t>(FCount) + 1) * 8 <= slots * 7) return false;
    const size_t grown = std::max(MinSlots, slots * 2);
    std::vector<TEntry> old(grown, TEntry{0, 0, 0, FreeSlot});
    old.swap(FTable);
    FShift = 32 - static_cast<uint32_t>(std::countr_zero(grown));
    const size_t mask = grown - 1;
    for (const TEntry& entry : old) {
        if (entry.Position == FreeSlot) continue;
        size_t i = entry.Hash >> FShift;
        while (FTable[i].Position != FreeSlot) i = (i + 1) & mask;
        FTable[i] = entry;
    }
    return true;
}

void TNsrKeyIndex::Add(std::string_view key, int32_t position) {
    if (position < 0) throw std::invalid_argument("TNsrKeyIndex: negative position");
    const uint32_t hash = HashOf(key);
    size_t slot = 0;
    if (!FTable.empty()) {
        slot = SlotOf(key, hash);
        if (FTable[slot].Position != FreeSlot) {
            FTable[slot].Position = position;
            return;
        }
    }
    if (FKeys.size() + key.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("TNsrKeyIndex: key buffer full");
    // Growing moves the entries, and with them the free slot.
    if (MakeRoom()) slot = SlotOf(key, hash);
    FTable[slot] = TEntry{hash, static_cast<uint32_t>(FKeys.size()),
                          static_cast<uint32_t>(key.size()), position};
    FKeys.append(key);
    ++FCount;
}

int32_t TNsrKeyIndex::Find(std::string_view key) const {
    if (FTable.empty()) return -1;
    return FTable[SlotOf(key, HashOf(key))].Position;
}

void TNsrKeyIndex::Clear() {
    // Wiping a table costs about what filling an eighth of it did; a sparser one is let go
    // unless it is the smallest.
    if (FTable.size() <= MinSlots || static_cast<size_t>(FCount) * 8 >= FTable.size()) {
        std::fill(FTable.begin(), FTable.end(), TEntry{0, 0, 0, FreeSlot});
        FKeys.clear();
    } else {
        std::vector<TEntry>().swap(FTable);
        std::string().swap(FKeys);
        FShift = 32;
    }
    FCount = 0;
}

size_t TNsrKeyIndex::StorageBytes() const {
    return FTable.capacity() * sizeof(TEntry) + FKeys.capacity();
}

}  // namespace payeecore
