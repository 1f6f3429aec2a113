/*
 * Draws small pseudo-random integers from one engine, seeded from the steady clock on the first
 * call with a positive limit.
 */
#include "rtl/Random.h"

#include <chrono>
#include <random>

namespace rtl {

int32_t RandomBelow(int32_t limit) {
    if (limit < 1) return 0;
    static std::minstd_rand engine(
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return static_cast<int32_t>(engine() % static_cast<unsigned>(limit));
}

}  // namespace rtl
