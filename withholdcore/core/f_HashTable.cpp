/*
 * Hashes a key to one bucket, searches that bucket by binary or linear search, and derives global
 * indexes from running counts of the bucket sizes. Those counts are lazy: a change in the number
 * of keys marks them stale, and Count, GetKey and IndexOf rebuild them on demand. Add and Put
 * report a bucket's new size to CheckGrowth, which may rebuild the table through Resize and Add.
 * THashTable swaps in another hash and turns Resize into a no-op, so its bucket count is fixed.
 */
#include "withholdcore/core/f_HashTable.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/NoDestructor.h"

namespace withholdcore {

namespace {

// Entry i is the register after the byte i, placed in the top eight bits, has been shifted out bit
// by bit, so Crc32Of can consume a whole byte per lookup.
constexpr std::array<uint32_t, 256> MakeCrc32Table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x80000000u) ? (value << 1) ^ 0x04C11DB7u : value << 1;
        table[i] = value;
    }
    return table;
}

constexpr std::array<uint8_t, 256> MakeCrc8Table() {
    std::array<uint8_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x80u) ? ((value << 1) ^ 0x07u) & 0xFFu : (value << 1) & 0xFFu;
        table[i] = static_cast<uint8_t>(value);
    }
    return table;
}

constexpr auto Crc32Table = MakeCrc32Table();
constexpr auto Crc8Table = MakeCrc8Table();

// Calls feed(byte) for the bytes of the key that the hashes look at.
template <class Feed>
void ForEachHashedByte(std::string_view key, Feed&& feed) {
    const size_t length = key.size();
    if (length < 32) {
        for (char c : key) feed(static_cast<uint8_t>(c));
        return;
    }
    // Long keys (paths, JSON) would cost more to hash than to find: a sample of about 32 bytes
    // spreads them well enough, and the bucket's own search still tells them apart.
    const size_t step = length / 32 + 1;
    // The step is at least 2 here and the last byte is never read. A key of 32 bytes has step 2
    // and feeds 16 bytes, at 0, 2, ... 30; keys that differ only in skipped bytes share a bucket.
    for (size_t i = 0; i < length - 1; i += step) feed(static_cast<uint8_t>(key[i]));
}

// Empty: it holds nothing that an unload could leak.
const rtl::NoDestructor<const std::string> EmptyKey;

}  // namespace

// --- TBucket

TBucket::TBucket(int32_t capacity) {
    if (capacity > 0) FEntries.reserve(static_cast<size_t>(capacity));
}

int TBucket::CompareKeys(std::string_view a, std::string_view b) {
    if (a.data() == b.data() && a.size() == b.size()) return 0;
    // char_traits<char> compares as unsigned bytes, and a prefix sorts first.
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void TBucket::SetSorted(bool value) {
    if (value && !FSorted) {
        // Stable, so entries with equal keys keep their order and the first of them, the one
        // IndexOf finds, stays the first.
        std::stable_sort(FEntries.begin(), FEntries.end(), [](const auto& x, const auto& y) {
            return CompareKeys(x.first, y.first) < 0;
        });
    }
    FSorted = value;
}

bool TBucket::Find(std::string_view key, int32_t& index) const {
    // Binary search, valid only on sorted entries. With keys "a" and "c", looking for "b" gives
    // index 1 and false; "d" gives 2, the end.
    const auto it = std::lower_bound(
        FEntries.begin(), FEntries.end(), key,
        [](const auto& entry, std::string_view k) { return CompareKeys(entry.first, k) < 0; });
    index = static_cast<int32_t>(it - FEntries.begin());
    return it != FEntries.end() && CompareKeys(it->first, key) == 0;
}

int32_t TBucket::IndexOf(std::string_view key) const {
    if (FSorted) {
        int32_t index = 0;
        return Find(key, index) ? index : -1;
    }
    for (int32_t i = 0; i < Count(); ++i)
        if (CompareKeys(FEntries[i].first, key) == 0) return i;
    return -1;
}

int32_t TBucket::AddObject(std::string_view key, void* object) {
    if (!FSorted) return InsertObject(key, object);
    int32_t index = 0;
    if (Find(key, index)) {
        FEntries[index].second = object;
        return index;
    }
    FEntries.emplace(FEntries.begin() + index, std::string(key), object);
    return index;
}

int32_t TBucket::InsertObject(std::string_view key, void* object) {
    int32_t index = Count();
    // The result of Find is ignored since its index suits both cases: a present key gets the new
    // entry in front of its equals, so lookups then find the newest one.
    if (FSorted) Find(key, index);
    FEntries.emplace(FEntries.begin() + index, std::string(key), object);
    return index;
}

void TBucket::Delete(int32_t index) { FEntries.erase(FEntries.begin() + index); }

// --- TBaseHashTable

uint32_t TBaseHashTable::Crc32Of(std::string_view key) {
    uint32_t value = 0xFFFFFFFFu;
    // The top byte selects the table entry while the new byte enters at the bottom, so a byte
    // reaches the table index only four feeds later.
    auto feed = [&](uint8_t b) { value = Crc32Table[value >> 24] ^ (value << 8) ^ b; };
    ForEachHashedByte(key, feed);
    // The augmented form: four zero bytes push the key's last bits through the register.
    for (int i = 0; i < 4; ++i) feed(0);
    return value;
}

uint8_t TBaseHashTable::Crc8Of(std::string_view key) {
    uint8_t value = 0;
    ForEachHashedByte(key, [&](uint8_t b) { value = Crc8Table[value ^ b]; });
    return value;
}

TBaseHashTable::TBaseHashTable(int32_t bucketCount, int32_t bucketCapacity) {
    FBucketCount = CheckSize(bucketCount);
    FBuckets.reserve(static_cast<size_t>(FBucketCount));
    for (int32_t i = 0; i < FBucketCount; ++i) FBuckets.emplace_back(bucketCapacity);
}

TBucket& TBaseHashTable::BucketOf(std::string_view key) { return FBuckets[HashOf(key)]; }

void TBaseHashTable::UpdateCounts() {
    if (FCount >= 0) return;
    FPrefixCounts.resize(FBuckets.size());
    int32_t total = 0;
    for (size_t i = 0; i < FBuckets.size(); ++i) {
        total += FBuckets[i].Count();
        FPrefixCounts[i] = total;
    }
    FCount = total;
}

int32_t TBaseHashTable::Count() {
    UpdateCounts();
    return FCount;
}

const std::string& TBaseHashTable::GetKey(int32_t index) {
    UpdateCounts();
    if (index < 0 || index >= FCount) return *EmptyKey;
    // The first bucket whose running count passes the index holds it.
    const auto it = std::upper_bound(FPrefixCounts.begin(), FPrefixCounts.end(), index);
    // With running counts 2, 2 and 5, index 2 skips the empty second bucket: upper_bound stops at
    // the third, `before` is 2 and the key is that bucket's first.
    const auto bucket = static_cast<size_t>(it - FPrefixCounts.begin());
    const int32_t before = bucket == 0 ? 0 : FPrefixCounts[bucket - 1];
    return FBuckets[bucket].Key(index - before);
}

int32_t TBaseHashTable::NextSize(int32_t size) {
    // CheckSize clamps the result; only the multiplication must not overflow.
    return static_cast<int32_t>(std::min<int64_t>(int64_t{size} * 256, INT32_MAX));
}

int32_t TBaseHashTable::HashOf(std::string_view key) {
    // The mask keeps the index below the bucket count, but reaches every bucket only when that
    // count is a power of two, as 256, 65536 and 1048576 are.
    return static_cast<int32_t>(Crc32Of(key) & static_cast<uint32_t>(FBucketCount - 1));
}

int32_t TBaseHashTable::CheckSize(int32_t size) { return std::clamp(size, MinBuckets, MaxBuckets); }

void TBaseHashTable::Resize(int32_t size, int32_t bucketCapacity) {
    if (size < 1) throw rtl::ERangeError(rtl::Format("Invalid hash table size (%d)", {size}));
    if (size == FBucketCount) return;
    std::vector<TBucket> old;
    // The old buckets stay alive in `old` through the loop, since Add takes views of their keys.
    // FBucketCount must be set before that loop because HashOf depends on it.
    old.swap(FBuckets);
    FBuckets.reserve(static_cast<size_t>(size));
    for (int32_t i = 0; i < size; ++i) FBuckets.emplace_back(bucketCapacity);
    FBucketCount = size;
    MarkStale();
    // Also when called directly: the re-insertions must not start a nested rebuild.
    const bool wasGrowing = std::exchange(FGrowing, true);
    try {
        for (const TBucket& bucket : old)
            for (int32_t i = 0; i < bucket.Count(); ++i) Add(bucket.Key(i), bucket.Object(i));
    } catch (...) {
        FGrowing = wasGrowing;
        throw;
    }
    FGrowing = wasGrowing;
    ++FRehashCount;
}

void TBaseHashTable::SetUnsorted(bool value) {
    for (TBucket& bucket : FBuckets) bucket.SetSorted(!value);
    MarkStale();
}

bool TBaseHashTable::Exists(std::string_view key) { return BucketOf(key).IndexOf(key) >= 0; }

int32_t TBaseHashTable::IndexOf(std::string_view key) {
    const int32_t bucket = HashOf(key);
    const int32_t position = FBuckets[bucket].IndexOf(key);
    if (position < 0) return -1;
    UpdateCounts();
    return position + (bucket == 0 ? 0 : FPrefixCounts[bucket - 1]);
}

void* TBaseHashTable::GetObject(std::string_view key) {
    TBucket& bucket = BucketOf(key);
    const int32_t position = bucket.IndexOf(key);
    return position < 0 ? nullptr : bucket.Object(position);
}

int32_t TBaseHashTable::SetObject(std::string_view key, void* object) {
    TBucket& bucket = BucketOf(key);
    const int32_t position = bucket.IndexOf(key);
    if (position >= 0) bucket.SetObject(position, object);
    return position;
}

void TBaseHashTable::GetStatistics(std::string& text) {
    int32_t largest = 0, smallest = FBuckets.empty() ? 0 : FBuckets.front().Count(), spare = 0;
    for (const TBucket& bucket : FBuckets) {
        largest = std::max(largest, bucket.Count());
        smallest = std::min(smallest, bucket.Count());
        if (bucket.Count() == 0) ++spare;
    }
    text = rtl::Format("Count:%d; Buckets:%d; Max:%d; Min:%d; Spare:%d; Rehash:%d",
                       {Count(), FBucketCount, largest, smallest, spare, FRehashCount});
}

void TBaseHashTable::CheckGrowth(int32_t bucketSize) {
    if (FGrowing || bucketSize <= FThreshold) return;
    FGrowing = true;
    try {
        // The 129th key in a bucket is the first to get here: 256 buckets become 65536, and the
        // next growth is cut from 16777216 to 1048576. At that size buckets just get longer.
        if (FBucketCount < MaxBuckets) Resize(CheckSize(NextSize(FBucketCount)), 2);
    } catch (...) {
        FGrowing = false;
        throw;
    }
    FGrowing = false;
}

int32_t TBaseHashTable::Add(std::string_view key, void* object) {
    TBucket& bucket = BucketOf(key);
    const int32_t position = bucket.InsertObject(key, object);
    MarkStale();
    // The size is read before the call because a rebuild replaces the bucket vector and leaves
    // `bucket` dangling; nothing may use the reference afterwards.
    CheckGrowth(bucket.Count());
    return position;
}

void TBaseHashTable::Clear() {
    for (TBucket& bucket : FBuckets) bucket.Clear();
    MarkStale();
}

int32_t TBaseHashTable::Delete(std::string_view key) {
    TBucket& bucket = BucketOf(key);
    const int32_t position = bucket.IndexOf(key);
    if (position < 0) return -1;
    bucket.Delete(position);
    MarkStale();
    return position;
}

int32_t TBaseHashTable::Put(std::string_view key, void* object) {
    TBucket& bucket = BucketOf(key);
    const int32_t before = bucket.Count();
    const int32_t position = bucket.AddObject(key, object);
    // An unchanged count means AddObject replaced the object of a present key; then the running
    // counts still hold and no growth is due.
    if (bucket.Count() != before) {
        MarkStale();
        CheckGrowth(bucket.Count());
    }
    return position;
}

// --- THashTable

THashTable::THashTable(int32_t bucketCapacity) : TBaseHashTable(MinBuckets, bucketCapacity) {}

// The result is 0..255, which matches the 256 buckets exactly; another bucket count would break
// the indexing or leave buckets unused.
int32_t THashTable::HashOf(std::string_view key) { return Crc8Of(key); }

// Does nothing, as the eight-bit hash could not address more buckets; CheckGrowth may still call
// it for an overfull bucket, without effect.
void THashTable::Resize(int32_t /*size*/, int32_t /*bucketCapacity*/) {}

}  // namespace withholdcore
