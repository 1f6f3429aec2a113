#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A map from 8-bit text keys to borrowed pointers, spread over small sorted buckets, that also
// enumerates every key by a global index (buckets in order, keys within a bucket in order).
//
// The objects are `void*` that the tables never dereference and never free: removing a key,
// clearing or destroying a table leaves them alive, and their owner frees them (walking the keys
// with GetKey first when the table is the only list of them).
namespace withholdcore {

// One bucket: keys with their objects, sorted byte by byte (a key that is a prefix of another
// comes first) and case-sensitive while Sorted; in insertion order otherwise.
class TBucket {
public:
    explicit TBucket(int32_t capacity = 0);

    int32_t Count() const { return static_cast<int32_t>(FEntries.size()); }
    // Index in 0..Count()-1 (checked by the callers).
    const std::string& Key(int32_t index) const { return FEntries[index].first; }
    void* Object(int32_t index) const { return FEntries[index].second; }
    void SetObject(int32_t index, void* object) { FEntries[index].second = object; }

    bool Sorted() const { return FSorted; }
    // Turning sorting on sorts the entries present.
    void SetSorted(bool value);

    // The ordinal comparison the bucket sorts by: <0, 0, >0.
    static int CompareKeys(std::string_view a, std::string_view b);

    // Sorted: true when the key is present; `index` is then the first entry of that key, else
    // the position where it belongs.
    bool Find(std::string_view key, int32_t& index) const;
    // The first entry of the key, -1 when absent (a linear search while unsorted).
    int32_t IndexOf(std::string_view key) const;
    // Sorted and present: the entry's object is replaced. Otherwise the key is inserted at its
    // sorted position (appended while unsorted). Answers the entry's position.
    int32_t AddObject(std::string_view key, void* object);
    // A further entry even when the key is present; answers its position.
    int32_t InsertObject(std::string_view key, void* object);
    void Delete(int32_t index);
    void Clear() { FEntries.clear(); }

private:
    std::vector<std::pair<std::string, void*>> FEntries;
    bool FSorted = true;
};

// The hash table with a CRC-32 bucket hash that grows: when an insertion leaves a bucket with
// more than 128 keys, the table is rebuilt with 256 times as many buckets (at most 1048576).
class TBaseHashTable {
public:
    static constexpr int32_t MinBuckets = 256;
    static constexpr int32_t MaxBuckets = 1048576;
    static constexpr int32_t GrowThreshold = 128;

    // `bucketCount` is clamped to MinBuckets..MaxBuckets; `bucketCapacity` is reserved per bucket.
    TBaseHashTable(int32_t bucketCount, int32_t bucketCapacity);
    virtual ~TBaseHashTable() = default;
    TBaseHashTable(const TBaseHashTable&) = delete;
    TBaseHashTable& operator=(const TBaseHashTable&) = delete;

    // The number of keys, equal keys added twice counted twice.
    virtual int32_t Count();
    // The key at the global index 0..Count()-1; empty outside. Valid until the next change.
    virtual const std::string& GetKey(int32_t index);
    // The bucket count to grow to.
    virtual int32_t NextSize(int32_t size);
    // The bucket of a key.
    virtual int32_t HashOf(std::string_view key);
    virtual int32_t CheckSize(int32_t size);
    // Rebuilds the table with `size` buckets, each key added again with its object.
    // Throws rtl::ERangeError when size is below 1.
    virtual void Resize(int32_t size, int32_t bucketCapacity);
    // Unsorted buckets append new keys and search linearly.
    virtual void SetUnsorted(bool value);
    virtual bool Exists(std::string_view key);
    // The global index of the key, -1 when absent.
    virtual int32_t IndexOf(std::string_view key);
    // Empty when the key is absent.
    virtual void* GetObject(std::string_view key);
    // The key's position in its bucket, or -1 (nothing changed) when the key is absent.
    virtual int32_t SetObject(std::string_view key, void* object);
    // "Count:%d; Buckets:%d; Max:%d; Min:%d; Spare:%d; Rehash:%d".
    virtual void GetStatistics(std::string& text);
    // Inserts the key even when it is present (a second entry). Answers its position in its
    // bucket before any growth this insertion starts.
    virtual int32_t Add(std::string_view key, void* object);
    virtual void Clear();
    // Removes the key's first entry: its former position in its bucket, or -1 when absent.
    virtual int32_t Delete(std::string_view key);
    // Replaces the object of a present key, else inserts it. Answers the position in its bucket
    // before any growth this insertion starts.
    virtual int32_t Put(std::string_view key, void* object);

    int32_t BucketCount() const { return FBucketCount; }
    int32_t RehashCount() const { return FRehashCount; }

    // The two bucket hashes over the key's bytes. Keys of 32 bytes or more are sampled: only the
    // bytes at 0, s, 2s, ... below length - 1 count, with s = length / 32 + 1.
    // CRC-32 (0x04C11DB7, not reflected, start 0xFFFFFFFF, four zero bytes fed after the key, no
    // final XOR).
    static uint32_t Crc32Of(std::string_view key);
    // CRC-8 (0x07, start 0).
    static uint8_t Crc8Of(std::string_view key);

protected:
    TBucket& BucketOf(std::string_view key);
    // After an insertion into a bucket that now holds `bucketSize` keys.
    void CheckGrowth(int32_t bucketSize);
    void MarkStale() { FCount = -1; }
    void UpdateCounts();

private:
    std::vector<TBucket> FBuckets;
    int32_t FBucketCount = 0;
    // -1: FPrefixCounts and this are to be recomputed.
    int32_t FCount = -1;
    // Entry i: the number of keys in buckets 0..i.
    std::vector<int32_t> FPrefixCounts;
    int32_t FThreshold = GrowThreshold;
    int32_t FRehashCount = 0;
    // A rebuild re-adds every key; its insertions must not start another rebuild.
    bool FGrowing = false;
};

// The form the item lists use: 256 buckets chosen by a CRC-8, never grown.
class THashTable : public TBaseHashTable {
public:
    explicit THashTable(int32_t bucketCapacity = 0);

    int32_t HashOf(std::string_view key) override;
    void Resize(int32_t size, int32_t bucketCapacity) override;
};

}  // namespace withholdcore
