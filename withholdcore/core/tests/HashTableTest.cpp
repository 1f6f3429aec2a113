/*
 * Checks two string-keyed tables of untyped pointers: TBaseHashTable, which picks buckets by
 * CRC-32 and grows, and THashTable, which uses CRC-8 and stays at 256 buckets. Slow bitwise
 * checksums serve as the reference for the bucket hashes. The hash only selects a bucket; the full
 * key then decides, and indexes run bucket by bucket. A parameterized suite puts both tables
 * through the same keyed operations, while the remaining tests force collisions and growth with
 * keys searched out for one bucket.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "rtl/Exceptions.h"
#include "withholdcore/core/f_HashTable.h"

namespace withholdcore {
namespace {

// Bit by bit, as the register algorithm is written down: the key's bytes (sampled when long)
// and four zero bytes shifted through a register that starts at all ones.
std::string Sampled(const std::string& key) {
    // Short keys are hashed whole; returning here also keeps the empty key away from size() - 1
    // below, which would wrap around.
    if (key.size() < 32) return key;
    std::string bytes;
    // 32 bytes give step 2 and the bytes 0, 2 to 30; 100 bytes give step 4 and 0, 4 to 96. The
    // bound leaves out the last byte even when the step would land on it: with 33 bytes, index 32
    // is not taken.
    for (size_t i = 0, step = key.size() / 32 + 1; i < key.size() - 1; i += step) bytes += key[i];
    return bytes;
}

uint32_t BitwiseCrc32(const std::string& key) {
    uint32_t reg = 0xFFFFFFFFu;
    // The zeros are appended after sampling, so none is skipped. They push the key's last 32 bits
    // out of the register; an empty key runs through these four bytes alone.
    for (unsigned char b : Sampled(key) + std::string(4, '\0')) {
        for (int bit = 7; bit >= 0; --bit) {
            // The top bit has to be read before the shift drops it, as it decides whether the
            // polynomial is applied.
            const bool top = reg & 0x80000000u;
            reg = (reg << 1) | ((b >> bit) & 1u);
            if (top) reg ^= 0x04C11DB7u;
        }
    }
    return reg;
}

// Each byte is XORed into the register before its eight shifts, so no trailing zeros are needed.
// Byte 0x01 on an empty register climbs to 0x80 in seven shifts, and the eighth gives 0x07. An
// empty key leaves 0.
uint8_t BitwiseCrc8(const std::string& key) {
    uint8_t reg = 0;
    for (unsigned char b : Sampled(key)) {
        reg ^= b;
        for (int bit = 0; bit < 8; ++bit)
            reg = static_cast<uint8_t>((reg & 0x80) ? (reg << 1) ^ 0x07 : reg << 1);
    }
    return reg;
}

// Makes a recognizable pointer from a number, for comparison only; it must never be dereferenced.
// The tests number from 1 because 0 would look like the null that stands for an absent key.
void* Obj(intptr_t n) { return reinterpret_cast<void*>(n); }

TEST(HashTableTest, BucketHashes) {
    struct Case {
        std::string Key;
        uint32_t Crc32;
        uint8_t Crc8;
    };
    // Literal values hold the table's functions and the bitwise reference to the same fixed point,
    // so a change made to both alike is still noticed. The key of 32 letters is hashed from 16 of
    // them.
    const Case pinned[] = {
        {"", 0xC704DD7Bu, 0x00},
        {"123456789", 0x373C5870u, 0xF4},
        {"NSR1", 0xC9CCD294u, 0x77},
        {std::string(32, 'a'), 0xA19B5553u, 0xED},
    };
    for (const Case& c : pinned) {
        EXPECT_EQ(TBaseHashTable::Crc32Of(c.Key), c.Crc32) << c.Key;
        EXPECT_EQ(TBaseHashTable::Crc8Of(c.Key), c.Crc8) << c.Key;
    }
    // Keys of every length around the sampling bound, and bytes above 0x7F.
    for (size_t length = 0; length < 100; ++length) {
        // Bytes run from 0x20 to 0xFB. As 37 and 220 share no factor, no byte repeats within a
        // key, so a wrongly chosen or swapped byte changes the input.
        std::string key;
        for (size_t i = 0; i < length; ++i)
            key += static_cast<char>(0x20 + (i * 37 + length) % 220);
        EXPECT_EQ(TBaseHashTable::Crc32Of(key), BitwiseCrc32(key)) << length;
        EXPECT_EQ(TBaseHashTable::Crc8Of(key), BitwiseCrc8(key)) << length;
    }
}

TEST(HashTableTest, SamplingOfLongKeys) {
    const std::string key31(31, 'k'), key32(32, 'k'), key100(100, 'k');
    struct Case {
        const char* What;
        std::string Key;
        size_t Changed;
        bool SameHash;
    };
    const Case cases[] = {
        {"31 bytes: the last byte counts", key31, 30, false},
        {"31 bytes: an odd byte counts", key31, 1, false},
        {"32 bytes: the first byte counts", key32, 0, false},
        {"32 bytes: every second byte counts", key32, 30, false},
        {"32 bytes: odd bytes are skipped", key32, 1, true},
        {"32 bytes: the last byte is skipped", key32, 31, true},
        {"100 bytes: step 4", key100, 96, false},
        {"100 bytes: between the steps", key100, 97, true},
        {"100 bytes: the last byte is skipped", key100, 99, true},
    };
    for (const Case& c : cases) {
        std::string other = c.Key;
        other[c.Changed] = 'X';
        // Both checksums must agree with the expectation, since they share the sampling rule.
        EXPECT_EQ(TBaseHashTable::Crc32Of(other) == TBaseHashTable::Crc32Of(c.Key), c.SameHash)
            << c.What;
        EXPECT_EQ(TBaseHashTable::Crc8Of(other) == TBaseHashTable::Crc8Of(c.Key), c.SameHash)
            << c.What;
    }

    // Long keys that differ only in skipped bytes share a bucket and are still told apart.
    std::string a = key32, b = key32;
    a[1] = 'A';
    b[1] = 'B';
    TBaseHashTable base(256, 0);
    THashTable fixed;
    for (TBaseHashTable* table : {&base, static_cast<TBaseHashTable*>(&fixed)}) {
        // Without this shared bucket the lookups below would prove nothing about comparing whole
        // keys.
        ASSERT_EQ(table->HashOf(a), table->HashOf(b));
        table->Put(a, Obj(1));
        table->Put(b, Obj(2));
        EXPECT_EQ(table->Count(), 2);
        EXPECT_EQ(table->GetObject(a), Obj(1));
        EXPECT_EQ(table->GetObject(b), Obj(2));
        // This key falls into the same bucket but was not stored, so a lookup going by the hash
        // alone would wrongly find something.
        EXPECT_EQ(table->GetObject(key32), nullptr);
    }
}

// The keyed operations behave the same whichever hash picks the bucket.
class HashTableKeyedTest : public testing::TestWithParam<bool> {
protected:
    std::unique_ptr<TBaseHashTable> NewTable() {
        if (GetParam()) return std::make_unique<THashTable>();
        return std::make_unique<TBaseHashTable>(256, 4);
    }
};

TEST_P(HashTableKeyedTest, AddKeepsBothPutReplaces) {
    auto table = NewTable();
    // Add does not look for the key, so a doubled key takes two entries and two indexes; Put below
    // overwrites the entry it finds.
    table->Add("G1", Obj(1));
    table->Add("G1", Obj(2));
    EXPECT_EQ(table->Count(), 2);
    EXPECT_TRUE(table->Exists("G1"));
    EXPECT_EQ(table->GetKey(0), "G1");
    EXPECT_EQ(table->GetKey(1), "G1");

    table->Put("G2", Obj(3));
    table->Put("G2", Obj(4));
    EXPECT_EQ(table->Count(), 3);
    EXPECT_EQ(table->GetObject("G2"), Obj(4));

    // Deleting removes one entry of a doubled key at a time.
    EXPECT_GE(table->Delete("G1"), 0);
    EXPECT_TRUE(table->Exists("G1"));
    EXPECT_GE(table->Delete("G1"), 0);
    EXPECT_FALSE(table->Exists("G1"));
    EXPECT_EQ(table->Count(), 1);
}

TEST_P(HashTableKeyedTest, AbsentKeysChangeNothing) {
    auto table = NewTable();
    table->Put("NSR1", Obj(1));
    table->Put("", Obj(2));
    // Near misses: another digit, other case, a blank after or before, and a prefix. SetObject
    // must not insert them, which the count of 2 confirms.
    for (const char* absent : {"NSR2", "nsr1", "NSR1 ", " NSR1", "NSR"}) {
        EXPECT_FALSE(table->Exists(absent)) << absent;
        EXPECT_EQ(table->GetObject(absent), nullptr) << absent;
        EXPECT_EQ(table->IndexOf(absent), -1) << absent;
        EXPECT_LT(table->SetObject(absent, Obj(9)), 0) << absent;
        EXPECT_LT(table->Delete(absent), 0) << absent;
    }
    EXPECT_EQ(table->Count(), 2);
    EXPECT_EQ(table->GetObject("NSR1"), Obj(1));
    // The empty string is a valid key, so an empty result of GetKey can also mean an index out of
    // range.
    EXPECT_EQ(table->GetObject(""), Obj(2));
    EXPECT_GE(table->SetObject("NSR1", Obj(5)), 0);
    EXPECT_EQ(table->GetObject("NSR1"), Obj(5));
}

TEST_P(HashTableKeyedTest, CaseMatters) {
    auto table = NewTable();
    const char* keys[] = {"abc", "ABC", "Abc", "张三a", "张三A"};
    for (intptr_t i = 0; i < 5; ++i) table->Put(keys[i], Obj(i + 1));
    EXPECT_EQ(table->Count(), 5);
    for (intptr_t i = 0; i < 5; ++i) EXPECT_EQ(table->GetObject(keys[i]), Obj(i + 1)) << keys[i];
}

TEST_P(HashTableKeyedTest, GetKeyAndIndexOf) {
    auto table = NewTable();
    EXPECT_EQ(table->GetKey(0), "");
    for (int i = 0; i < 1000; ++i) table->Put("E" + std::to_string(i), Obj(i + 1));
    ASSERT_EQ(table->Count(), 1000);
    for (int32_t index : {-1, 1000, 1001}) EXPECT_EQ(table->GetKey(index), "") << index;
    std::set<std::string> seen;
    for (int32_t i = 0; i < 1000; ++i) {
        const std::string key = table->GetKey(i);
        // IndexOf can undo GetKey exactly because each key was put once; the set below confirms
        // that no index repeats a key.
        EXPECT_EQ(table->IndexOf(key), i) << key;
        seen.insert(key);
    }
    EXPECT_EQ(seen.size(), 1000u);

    // A deletion moves the following keys down at once.
    const std::string first = table->GetKey(0), second = table->GetKey(1);
    table->Delete(first);
    // The enumeration was already read before the deletion, so this fails if stale positions are
    // kept.
    EXPECT_EQ(table->GetKey(0), second);
    EXPECT_EQ(table->Count(), 999);
    table->Clear();
    EXPECT_EQ(table->Count(), 0);
    EXPECT_EQ(table->GetKey(0), "");
}

TEST_P(HashTableKeyedTest, UnsortedBucketsKeepInsertionOrder) {
    auto table = NewTable();
    table->SetUnsorted(true);
    // Keys of one bucket, inserted in descending order.
    std::vector<std::string> keys;
    // Every find goes to the front, so the key with the highest number is first. Sorted insertion
    // would not keep that order.
    for (int i = 0; keys.size() < 3; ++i) {
        std::string key = "K" + std::to_string(i);
        if (table->HashOf(key) == 7) keys.insert(keys.begin(), key);
    }
    for (const std::string& key : keys) table->Put(key, Obj(1));
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(table->GetKey(i), keys[i]);
    EXPECT_EQ(table->IndexOf(keys[2]), 2);
    table->Put(keys[1], Obj(2));
    EXPECT_EQ(table->Count(), 4) << "unsorted buckets do not look for the key present";
    EXPECT_EQ(table->GetObject(keys[1]), Obj(1)) << "the first entry answers";

    // Sorting again orders what is there.
    table->SetUnsorted(false);
    // Less-or-equal is needed because keys[1] is now held twice.
    for (int32_t i = 1; i < table->Count(); ++i) EXPECT_LE(table->GetKey(i - 1), table->GetKey(i));
}

INSTANTIATE_TEST_SUITE_P(BothHashes, HashTableKeyedTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Crc8" : "Crc32"; });

TEST(HashTableTest, BaseTableHoldsAndEnumeratesManyKeys) {
    constexpr int32_t Keys = 100000;
    TBaseHashTable table(256, 0);
    // Identity-number-like keys with small objects standing for the rows.
    auto keyOf = [](int32_t i) { return "201_11010519" + std::to_string(80000000 + i * 7); };
    for (int32_t i = 0; i < Keys; ++i) table.Add(keyOf(i), Obj(i + 1));
    ASSERT_EQ(table.Count(), Keys);
    EXPECT_GT(table.RehashCount(), 0);
    EXPECT_GT(table.BucketCount(), 256);

    std::set<std::string> seen;
    int32_t lastBucket = -1;
    std::string lastKey;
    for (int32_t i = 0; i < Keys; ++i) {
        const std::string& key = table.GetKey(i);
        ASSERT_FALSE(key.empty()) << i;
        const int32_t bucket = table.HashOf(key);
        // Buckets in order, keys within a bucket ascending.
        ASSERT_TRUE(bucket > lastBucket || (bucket == lastBucket && lastKey < key)) << i;
        ASSERT_EQ(table.IndexOf(key), i) << key;
        lastBucket = bucket;
        lastKey = key;
        seen.insert(key);
    }
    ASSERT_EQ(static_cast<int32_t>(seen.size()), Keys);
    for (int32_t i = 0; i < Keys; ++i) ASSERT_EQ(table.GetObject(keyOf(i)), Obj(i + 1)) << i;
}

// Keys whose bucket under the table's hash is `bucket`.
std::vector<std::string> KeysOfBucket(TBaseHashTable& table, int32_t bucket, size_t count) {
    std::vector<std::string> keys;
    // About one name in 256 fits at the smallest size. The bucket must be below the table's bucket
    // count or the search never ends, and the keys share a bucket for certain only until the table
    // is resized.
    for (int i = 0; keys.size() < count; ++i) {
        std::string key = "NSR" + std::to_string(i);
        if (table.HashOf(key) == bucket) keys.push_back(key);
    }
    return keys;
}

TEST(HashTableTest, BaseTableGrowsPastTheThreshold) {
    TBaseHashTable table(256, 0);
    const auto keys = KeysOfBucket(table, 3, 129);
    for (size_t i = 0; i < 128; ++i) table.Add(keys[i], Obj(1));
    std::string stats;
    table.GetStatistics(stats);
    // All 128 entries sit in one bucket, leaving 255 spare. That is still within the threshold;
    // the next entry triggers the growth.
    EXPECT_EQ(stats, "Count:128; Buckets:256; Max:128; Min:0; Spare:255; Rehash:0");

    table.Put(keys[128], Obj(2));
    EXPECT_EQ(table.BucketCount(), 65536);
    EXPECT_EQ(table.RehashCount(), 1);
    EXPECT_EQ(table.Count(), 129);
    for (const std::string& key : keys) EXPECT_TRUE(table.Exists(key)) << key;
    // The entry that set off the rebuild must itself be in the enlarged table.
    EXPECT_EQ(table.GetObject(keys[128]), Obj(2));
}

TEST(HashTableTest, FixedTableNeverGrows) {
    THashTable table;
    // 300 keys in one bucket are well past the 128 at which the base table grows, yet here the
    // chain just gets longer.
    const auto keys = KeysOfBucket(table, 200, 300);
    for (size_t i = 0; i < keys.size(); ++i) table.Put(keys[i], Obj(static_cast<intptr_t>(i) + 1));
    std::string stats;
    table.GetStatistics(stats);
    EXPECT_EQ(stats, "Count:300; Buckets:256; Max:300; Min:0; Spare:255; Rehash:0");
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(table.GetObject(keys[i]), Obj(static_cast<intptr_t>(i) + 1)) << keys[i];
    // The fixed table ignores the request without throwing.
    table.Resize(65536, 2);
    EXPECT_EQ(table.BucketCount(), 256);
}

TEST(HashTableTest, Sizes) {
    TBaseHashTable table(1, 0);
    EXPECT_EQ(table.BucketCount(), 256);
    struct Case {
        int32_t Requested, Checked;
    };
    // Sizes are held between 256 and 1048576; 1000 passes unchanged, so a power of two is not
    // required.
    for (const Case& c : {Case{-5, 256}, Case{0, 256}, Case{256, 256}, Case{1000, 1000},
                          Case{1048576, 1048576}, Case{1048577, 1048576}})
        EXPECT_EQ(table.CheckSize(c.Requested), c.Checked) << c.Requested;
    // Each step multiplies by 256, and NextSize itself does not apply the upper limit of
    // CheckSize.
    EXPECT_EQ(table.NextSize(256), 65536);
    EXPECT_EQ(table.NextSize(65536), 16777216);

    table.Put("a", Obj(1));
    // Resize throws on 0 although CheckSize would raise it to 256. The rebuild count checked next
    // is still 0, so the refusal rebuilt nothing.
    EXPECT_THROW(table.Resize(0, 2), rtl::ERangeError);
    table.Resize(256, 2);
    EXPECT_EQ(table.RehashCount(), 0) << "the same size rebuilds nothing";
    table.Resize(512, 2);
    EXPECT_EQ(table.RehashCount(), 1);
    EXPECT_EQ(table.GetObject("a"), Obj(1));
}

}  // namespace
}  // namespace withholdcore
