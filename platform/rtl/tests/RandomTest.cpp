#include <gtest/gtest.h>

#include <set>

#include "rtl/Random.h"

namespace {

TEST(RandomTest, StaysBelowItsLimitAndIsZeroWithoutOne) {
    for (int32_t limit : {0, -5}) EXPECT_EQ(rtl::RandomBelow(limit), 0);
    std::set<int32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        const int32_t n = rtl::RandomBelow(20);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 20);
        seen.insert(n);
    }
    // Two thousand draws that miss a value of twenty are a broken generator, not chance.
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(rtl::RandomBelow(1), 0);
}

}  // namespace
