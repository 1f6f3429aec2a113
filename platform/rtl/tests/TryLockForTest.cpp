#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "rtl/TryLockFor.h"

namespace {

using namespace std::chrono_literals;

TEST(TryLockForTest, AFreeLockIsTakenAndHeld) {
    std::mutex lock;
    ASSERT_TRUE(rtl::TryLockFor(lock, 0ms));
    bool takenElsewhere = true;
    std::thread([&] {
        takenElsewhere = lock.try_lock();
        if (takenElsewhere) lock.unlock();
    }).join();
    EXPECT_FALSE(takenElsewhere);
    lock.unlock();
}

TEST(TryLockForTest, ALockHeldThroughTheWaitIsNotTaken) {
    std::mutex lock;
    std::atomic<bool> held{false}, done{false};
    std::thread holder([&] {
        std::lock_guard guard(lock);
        held = true;
        while (!done) std::this_thread::sleep_for(1ms);
    });
    while (!held) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(rtl::TryLockFor(lock, 20ms));
    done = true;
    holder.join();
}

// What the holder wrote before it let go is seen by the taker. Under ThreadSanitizer the taking
// must count as an acquire: a timed mutex's wait did not, and this read was reported as a race.
TEST(TryLockForTest, ALockLetGoDuringTheWaitIsTakenWithWhatItGuarded) {
    std::mutex lock;
    int guarded = 0;
    std::atomic<bool> held{false};
    std::thread holder([&] {
        std::lock_guard guard(lock);
        held = true;
        std::this_thread::sleep_for(20ms);
        guarded = 42;
    });
    while (!held) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(rtl::TryLockFor(lock, 60s));
    EXPECT_EQ(guarded, 42);
    lock.unlock();
    holder.join();
}

}  // namespace
