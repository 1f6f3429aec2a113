#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace payeecore {

// One index of the person list: a text key to the position its last addition stored. Keys
// compare with the case of ASCII letters folded and every other byte (all of multi-byte UTF-8)
// as it is, so "ab" and "AB" are one key and "ä" and "Ä" are two; blanks count. The key bytes
// live in one growing buffer and the table holds small entries (open addressing, linear
// probing), so adding a key allocates nothing of its own. A position holds at most one key; Move
// gives it another one, so a changed record is followed without refilling the whole index.
class TNsrKeyIndex {
public:
    // Stores the position for the key; an equal key already held takes the new position. On a
    // failure the index is unchanged.
    // Throws std::invalid_argument for a negative position, std::length_error when the key
    // buffer would pass 4 GiB.
    void Add(std::string_view key, int32_t position);
    // The position stored for the key, -1 when absent. Allocates nothing.
    int32_t Find(std::string_view key) const;
    // Gives the position a new key, or none. Its earlier key goes where the index holds it for
    // this position; an equal key held for another position stays with the higher of the two, as
    // a refill in position order leaves it. False, with nothing changed, when the earlier key was
    // also added for another position: which of them holds it now only a refill can tell.
    // Throws as Add.
    bool Move(int32_t position, std::optional<std::string_view> key);
    // Empties the index. The storage stays for a refill when the keys just removed used a fair
    // share of it and is released otherwise, so it follows the recent fills, not the largest.
    void Clear();

    int32_t Count() const { return FCount; }
    // Bytes held by the table, the key buffer and the keys by position, used or not.
    size_t StorageBytes() const;

    // The keys every index of the module was handed (Add, and Move with a key): a change of one
    // person hands a few, a refill one for each person. Tests count a request's work with it.
    static uint64_t KeysHanded();

private:
    struct TEntry {
        uint32_t Hash;
        uint32_t Offset;  // of the key in FKeys
        uint32_t Length;  // with SharedBit once the key was added for two positions
        int32_t Position;  // FreeSlot when the entry holds no key
    };
    // Where a position's key lies in FKeys; Length NoKey when the index holds none for it.
    struct TKeyRef {
        uint32_t Offset;
        uint32_t Length;
    };
    static constexpr int32_t FreeSlot = -1;
    static constexpr uint32_t SharedBit = 0x80000000u;
    static constexpr uint32_t NoKey = 0xFFFFFFFFu;

    static uint32_t HashOf(std::string_view key);
    // The slot holding the key, or the free slot that ends its probe run. The table is not empty.
    size_t SlotOf(std::string_view key, uint32_t hash) const;
    std::string_view KeyOf(const TEntry& entry) const;
    static uint32_t LengthOf(const TEntry& entry) { return entry.Length & ~SharedBit; }
    // Stores a new key in the free slot that ends its probe run, making room first.
    void Insert(std::string_view key, uint32_t hash, size_t slot, int32_t position);
    // Takes the entry out, moving the entries after it in its probe run back.
    void Erase(size_t slot);
    // The keys by position, filled from the table at the first move and kept from then on.
    void TrackPositions();
    void SetKeyAt(int32_t position, const TEntry& entry);
    void DropKeyAt(int32_t position);
    // Rewrites the key buffer without the keys erased, once they are most of it.
    void CompactKeys();
    // Makes room for one more key: doubles the table when it would pass seven eighths full and
    // tells whether it did.
    bool MakeRoom();

    // Power-of-two size; slot of a hash is its top bits.
    std::vector<TEntry> FTable;
    uint32_t FShift = 32;
    std::string FKeys;
    // Bytes of FKeys whose keys were erased.
    size_t FErasedBytes = 0;
    int32_t FCount = 0;
    // Empty until the first move; then one reference a position up to the highest one indexed.
    std::vector<TKeyRef> FKeyAt;
    bool FTracking = false;
};

}  // namespace payeecore
