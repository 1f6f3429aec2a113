#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace payeecore {

// One index of the person list: a text key to the position its last addition stored. Keys
// compare with the case of ASCII letters folded and every other byte (all of multi-byte UTF-8)
// as it is, so "ab" and "AB" are one key and "ä" and "Ä" are two; blanks count. The key bytes
// live in one growing buffer and the table holds small entries (open addressing, linear
// probing), so adding a key allocates nothing of its own. Nothing is ever removed but by Clear.
class TNsrKeyIndex {
public:
    // Stores the position for the key; an equal key already held takes the new position. On a
    // failure the index is unchanged.
    // Throws std::invalid_argument for a negative position, std::length_error when the key
    // buffer would pass 4 GiB.
    void Add(std::string_view key, int32_t position);
    // The position stored for the key, -1 when absent. Allocates nothing.
    int32_t Find(std::string_view key) const;
    // Empties the index. The storage stays for a refill when the keys just removed used a fair
    // share of it and is released otherwise, so it follows the recent fills, not the largest.
    void Clear();

    int32_t Count() const { return FCount; }
    // Bytes held by the table and the key buffer, used or not.
    size_t StorageBytes() const;

private:
    struct TEntry {
        uint32_t Hash;
        uint32_t Offset;  // of the key in FKeys
        uint32_t Length;
        int32_t Position;  // FreeSlot when the entry holds no key
    };
    static constexpr int32_t FreeSlot = -1;

    static uint32_t HashOf(std::string_view key);
    // The slot holding the key, or the free slot that ends its probe run. The table is not empty.
    size_t SlotOf(std::string_view key, uint32_t hash) const;
    std::string_view KeyOf(const TEntry& entry) const;
    // Makes room for one more key: doubles the table when it would pass seven eighths full and
    // tells whether it did.
    bool MakeRoom();

    // Power-of-two size; slot of a hash is its top bits.
    std::vector<TEntry> FTable;
    uint32_t FShift = 32;
    std::string FKeys;
    int32_t FCount = 0;
};

}  // namespace payeecore
