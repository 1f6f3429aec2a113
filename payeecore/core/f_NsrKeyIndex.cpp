#include "payeecore/core/f_NsrKeyIndex.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <limits>
#include <stdexcept>

#include "rtl/Text.h"

namespace payeecore {

namespace {

constexpr size_t MinSlots = 16;

std::atomic<uint64_t> Handed{0};

}  // namespace

uint64_t TNsrKeyIndex::KeysHanded() { return Handed.load(std::memory_order_relaxed); }

uint32_t TNsrKeyIndex::HashOf(std::string_view key) {
    // The folded text hash spreads its low bits poorly; the multiply carries every bit into the
    // top ones, which pick the slot.
    const uint64_t h = rtl::TextHashNoCase{}(key);
    return static_cast<uint32_t>((h * 0x9E3779B97F4A7C15ull) >> 32);
}

std::string_view TNsrKeyIndex::KeyOf(const TEntry& entry) const {
    return std::string_view(FKeys.data() + entry.Offset, LengthOf(entry));
}

// Keys are kept as they were added: the hash and the comparison both fold, so one spelling of a
// key stands for all of them.
size_t TNsrKeyIndex::SlotOf(std::string_view key, uint32_t hash) const {
    const size_t mask = FTable.size() - 1;
    for (size_t i = hash >> FShift;; i = (i + 1) & mask) {
        const TEntry& entry = FTable[i];
        if (entry.Position == FreeSlot) return i;
        // The stored hash spares reading most keys that only share the slot.
        if (entry.Hash == hash && LengthOf(entry) == key.size() &&
            rtl::SameText(KeyOf(entry), key))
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
    Handed.fetch_add(1, std::memory_order_relaxed);
    const uint32_t hash = HashOf(key);
    size_t slot = 0;
    if (!FTable.empty()) {
        slot = SlotOf(key, hash);
        TEntry& entry = FTable[slot];
        if (entry.Position != FreeSlot) {
            if (entry.Position != position) {
                entry.Length |= SharedBit;
                DropKeyAt(entry.Position);
                entry.Position = position;
                SetKeyAt(position, entry);
            }
            return;
        }
    }
    Insert(key, hash, slot, position);
}

void TNsrKeyIndex::Insert(std::string_view key, uint32_t hash, size_t slot, int32_t position) {
    if (key.size() >= SharedBit || FKeys.size() + key.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("TNsrKeyIndex: key buffer full");
    // Growing moves the entries, and with them the free slot.
    if (MakeRoom()) slot = SlotOf(key, hash);
    FTable[slot] = TEntry{hash, static_cast<uint32_t>(FKeys.size()),
                          static_cast<uint32_t>(key.size()), position};
    FKeys.append(key);
    ++FCount;
    SetKeyAt(position, FTable[slot]);
}

bool TNsrKeyIndex::Move(int32_t position, std::optional<std::string_view> key) {
    if (position < 0) throw std::invalid_argument("TNsrKeyIndex: negative position");
    TrackPositions();
    if (static_cast<size_t>(position) < FKeyAt.size() && FKeyAt[position].Length != NoKey) {
        const TKeyRef held = FKeyAt[position];
        const std::string_view before(FKeys.data() + held.Offset, held.Length);
        if (key && key->size() == before.size() && rtl::SameText(*key, before)) return true;
        const size_t slot = SlotOf(before, HashOf(before));
        if (FTable[slot].Length & SharedBit) return false;
        Erase(slot);
        DropKeyAt(position);
    }
    if (!key) return true;
    Handed.fetch_add(1, std::memory_order_relaxed);
    const uint32_t hash = HashOf(*key);
    size_t slot = 0;
    if (!FTable.empty()) {
        slot = SlotOf(*key, hash);
        TEntry& entry = FTable[slot];
        if (entry.Position != FreeSlot) {
            entry.Length |= SharedBit;
            if (entry.Position < position) {
                DropKeyAt(entry.Position);
                entry.Position = position;
                SetKeyAt(position, entry);
            }
            return true;
        }
    }
    Insert(*key, hash, slot, position);
    return true;
}

void TNsrKeyIndex::Erase(size_t slot) {
    const size_t mask = FTable.size() - 1;
    FErasedBytes += LengthOf(FTable[slot]);
    size_t hole = slot;
    for (size_t next = (hole + 1) & mask; FTable[next].Position != FreeSlot;
         next = (next + 1) & mask) {
        // An entry whose own slot lies after the hole, up to where it stands, stays.
        const size_t home = FTable[next].Hash >> FShift;
        const bool stays = hole <= next ? (hole < home && home <= next)
                                        : (hole < home || home <= next);
        if (stays) continue;
        FTable[hole] = FTable[next];
        hole = next;
    }
    FTable[hole] = TEntry{0, 0, 0, FreeSlot};
    --FCount;
    if (FErasedBytes > 4096 && FErasedBytes * 2 > FKeys.size()) CompactKeys();
}

void TNsrKeyIndex::CompactKeys() {
    std::string keys;
    keys.reserve(FKeys.size() - FErasedBytes);
    for (TEntry& entry : FTable) {
        if (entry.Position == FreeSlot) continue;
        const std::string_view key = KeyOf(entry);
        entry.Offset = static_cast<uint32_t>(keys.size());
        keys.append(key);
        SetKeyAt(entry.Position, entry);
    }
    FKeys.swap(keys);
    FErasedBytes = 0;
}

void TNsrKeyIndex::TrackPositions() {
    if (FTracking) return;
    FTracking = true;
    FKeyAt.clear();
    for (const TEntry& entry : FTable)
        if (entry.Position != FreeSlot) SetKeyAt(entry.Position, entry);
}

void TNsrKeyIndex::SetKeyAt(int32_t position, const TEntry& entry) {
    if (!FTracking) return;
    if (static_cast<size_t>(position) >= FKeyAt.size())
        FKeyAt.resize(static_cast<size_t>(position) + 1, TKeyRef{0, NoKey});
    FKeyAt[position] = TKeyRef{entry.Offset, LengthOf(entry)};
}

void TNsrKeyIndex::DropKeyAt(int32_t position) {
    if (FTracking && static_cast<size_t>(position) < FKeyAt.size())
        FKeyAt[position].Length = NoKey;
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
    FErasedBytes = 0;
    std::vector<TKeyRef>().swap(FKeyAt);
    FTracking = false;
}

size_t TNsrKeyIndex::StorageBytes() const {
    return FTable.capacity() * sizeof(TEntry) + FKeys.capacity() +
           FKeyAt.capacity() * sizeof(TKeyRef);
}

}  // namespace payeecore
