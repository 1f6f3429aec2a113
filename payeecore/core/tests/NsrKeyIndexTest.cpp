#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "payeecore/core/f_NsrKeyIndex.h"

namespace payeecore {
namespace {

// The person list's keys: type and 18-digit number, the staff numbers, mixed case.
std::string KeyOf(int32_t i) {
    return (i % 2 ? "201_1101051985" : "e") + std::to_string(10000000 + i) + (i % 3 ? "x" : "X");
}

TEST(NsrKeyIndexTest, AddedKeysAndWhatTheyFind) {
    struct Case {
        const char* What;
        std::vector<std::pair<std::string, int32_t>> Added;
        std::vector<std::pair<std::string, int32_t>> Found;
        int32_t Count;
    };
    const Case cases[] = {
        {"nothing added", {}, {{"a", -1}, {"", -1}}, 0},
        {"each key its position",
         {{"201_11010519491231002X", 0}, {"NSR1", 1}, {"E100", 2}},
         {{"201_11010519491231002X", 0},
          {"NSR1", 1},
          {"E100", 2},
          {"E10", -1},
          {"E1000", -1},
          {"NSR2", -1}},
         3},
        {"an equal key takes the newest position, neither the first nor the highest",
         {{"G1", 5}, {"G2", 1}, {"g1", 2}},
         {{"G1", 2}, {"g1", 2}, {"G2", 1}},
         2},
        {"Latin letters fold",
         {{"ab", 0}, {"Smith_840_1_19800229", 1}, {"张三a", 2}},
         {{"AB", 0},
          {"aB", 0},
          {"SMITH_840_1_19800229", 1},
          {"smith_840_1_19800229", 1},
          {"张三A", 2}},
         3},
        {"other bytes do not",
         {{"ä", 0}, {"@", 1}, {"[", 2}, {"癆", 3}},
         {{"Ä", -1}, {"ä", 0}, {"`", -1}, {"{", -1}, {"癮", -1}, {"癆", 3}},
         4},
        {"blanks count",
         {{"ab01", 0}},
         {{" ab01", -1}, {"ab01 ", -1}, {"ab 01", -1}, {"AB01", 0}},
         1},
        {"the empty key is a key", {{"NSR1", 0}, {"", 1}}, {{"", 1}, {" ", -1}, {"NSR1", 0}}, 2},
    };
    for (const Case& c : cases) {
        TNsrKeyIndex index;
        for (const auto& [key, position] : c.Added) index.Add(key, position);
        for (const auto& [key, position] : c.Found)
            EXPECT_EQ(index.Find(key), position) << c.What << ": [" << key << "]";
        EXPECT_EQ(index.Count(), c.Count) << c.What;
    }
}

TEST(NsrKeyIndexTest, GrowingKeepsEveryKey) {
    constexpr int32_t Keys = 100000;
    TNsrKeyIndex index;
    for (int32_t i = 0; i < Keys; ++i) index.Add(KeyOf(i), i);
    ASSERT_EQ(index.Count(), Keys);
    for (int32_t i = 0; i < Keys; ++i) {
        const std::string key = KeyOf(i);
        ASSERT_EQ(index.Find(key), i) << key;
        std::string other = key;
        other.back() ^= 0x20;
        ASSERT_EQ(index.Find(other), i) << other;
        ASSERT_EQ(index.Find(key + "0"), -1) << key;
    }
}

TEST(NsrKeyIndexTest, ClearingAndFillingAgain) {
    TNsrKeyIndex index;
    for (int32_t i = 0; i < 1000; ++i) index.Add(KeyOf(i), i);
    index.Clear();
    EXPECT_EQ(index.Count(), 0);
    EXPECT_EQ(index.Find(KeyOf(0)), -1);
    EXPECT_EQ(index.Find(KeyOf(999)), -1);

    // The same keys at other positions, then other keys: only what the refill added is found.
    for (int32_t i = 0; i < 1000; ++i) index.Add(KeyOf(i), 1000 - i);
    EXPECT_EQ(index.Find(KeyOf(0)), 1000);
    EXPECT_EQ(index.Find(KeyOf(999)), 1);
    index.Clear();
    for (int32_t i = 1000; i < 2000; ++i) index.Add(KeyOf(i), i);
    EXPECT_EQ(index.Find(KeyOf(0)), -1);
    EXPECT_EQ(index.Find(KeyOf(1999)), 1999);
    EXPECT_EQ(index.Count(), 1000);

    // Refills of one size reuse the storage; small ones after a large one give it back.
    const size_t filled = index.StorageBytes();
    for (int round = 0; round < 5; ++round) {
        index.Clear();
        for (int32_t i = 0; i < 1000; ++i) index.Add(KeyOf(round * 1000 + i), i);
        EXPECT_EQ(index.StorageBytes(), filled) << round;
    }
    for (int round = 0; round < 2; ++round) {
        index.Clear();
        index.Add("G1", 0);
    }
    EXPECT_LT(index.StorageBytes(), filled / 8);
    EXPECT_EQ(index.Find("g1"), 0);
}

TEST(NsrKeyIndexTest, MovingAPositionToAnotherKey) {
    using Key = std::optional<std::string_view>;
    struct Case {
        const char* What;
        std::vector<std::pair<std::string, int32_t>> Added;
        std::vector<std::pair<int32_t, Key>> Moves;
        bool Followed;  // what the last move answered
        std::vector<std::pair<std::string, int32_t>> Found;
        int32_t Count;
    };
    const Case cases[] = {
        {"the old key goes, the new one comes",
         {{"G1", 0}, {"G2", 1}},
         {{0, "G3"}},
         true,
         {{"G1", -1}, {"g3", 0}, {"G2", 1}},
         2},
        {"the same key in another case stays",
         {{"ab", 0}},
         {{0, "AB"}},
         true,
         {{"ab", 0}, {"AB", 0}},
         1},
        {"no key any more", {{"G1", 0}, {"G2", 1}}, {{1, Key()}}, true, {{"G2", -1}, {"G1", 0}}, 1},
        {"a first key for a position that had none",
         {{"G1", 0}},
         {{3, "G9"}},
         true,
         {{"G9", 3}, {"G1", 0}},
         2},
        {"a key held by a lower position goes to the higher one",
         {{"G1", 0}, {"G2", 1}},
         {{1, "G1"}},
         true,
         {{"G1", 1}, {"G2", -1}},
         1},
        {"a key held by a higher position stays there",
         {{"G1", 0}, {"G2", 1}},
         {{0, "G2"}},
         true,
         {{"G2", 1}, {"G1", -1}},
         1},
        {"moving away from a key two positions were given needs a refill",
         {{"G1", 0}, {"G1", 1}},
         {{1, "G2"}},
         false,
         {{"G1", 1}, {"G2", -1}},
         1},
        {"the position that lost the key to another moves freely",
         {{"G1", 0}, {"G1", 1}},
         {{0, "G2"}},
         true,
         {{"G1", 1}, {"G2", 0}},
         2},
        {"moves one after another",
         {{"G1", 0}, {"G2", 1}, {"G3", 2}},
         {{0, "G4"}, {0, "G5"}, {2, "G1"}, {1, Key()}},
         true,
         {{"G1", 2}, {"G2", -1}, {"G3", -1}, {"G4", -1}, {"G5", 0}},
         2},
    };
    for (const Case& c : cases) {
        TNsrKeyIndex index;
        for (const auto& [key, position] : c.Added) index.Add(key, position);
        bool followed = true;
        for (const auto& [position, key] : c.Moves) followed = index.Move(position, key);
        EXPECT_EQ(followed, c.Followed) << c.What;
        for (const auto& [key, position] : c.Found)
            EXPECT_EQ(index.Find(key), position) << c.What << ": [" << key << "]";
        EXPECT_EQ(index.Count(), c.Count) << c.What;
    }
}

// Erasing from a probe run must leave every other key of the run reachable, however the table
// wrapped, and the erased keys' bytes must not pile up.
TEST(NsrKeyIndexTest, ManyMovesKeepTheOtherKeysAndTheStorage) {
    constexpr int32_t Keys = 5000;
    TNsrKeyIndex index;
    for (int32_t i = 0; i < Keys; ++i) index.Add(KeyOf(i), i);
    const size_t filled = index.StorageBytes();
    for (int round = 1; round <= 20; ++round) {
        for (int32_t i = round % 2; i < Keys; i += 2)
            ASSERT_TRUE(index.Move(i, KeyOf(round * Keys + i))) << round << " " << i;
        for (int32_t i = 0; i < Keys; ++i) {
            const bool moved = i % 2 == round % 2;
            ASSERT_EQ(index.Find(KeyOf((moved ? round : round - 1) * Keys + i)), i)
                << round << " " << i;
            // Its key before this round is gone.
            if (moved) ASSERT_EQ(index.Find(KeyOf(std::max(round - 2, 0) * Keys + i)), -1);
        }
        ASSERT_EQ(index.Count(), Keys);
    }
    for (int32_t i = 0; i < Keys; ++i) EXPECT_EQ(index.Find(KeyOf(20 * Keys + i)), i % 2 ? -1 : i);
    EXPECT_LT(index.StorageBytes(), filled * 3);
}

TEST(NsrKeyIndexTest, ANegativePositionIsRefused) {
    TNsrKeyIndex index;
    index.Add("G1", 0);
    EXPECT_THROW(index.Add("G1", -1), std::invalid_argument);
    EXPECT_THROW(index.Add("G2", -1), std::invalid_argument);
    EXPECT_EQ(index.Find("G1"), 0);
    EXPECT_EQ(index.Find("G2"), -1);
    EXPECT_EQ(index.Count(), 1);
}

}  // namespace
}  // namespace payeecore
