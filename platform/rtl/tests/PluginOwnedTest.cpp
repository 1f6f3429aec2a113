#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "rtl/PluginOwned.h"

namespace {

// What was made and ended, in order, as "+name" and "-name".
std::vector<std::string>& OwnedEvents() {
    static std::vector<std::string> events;
    return events;
}

struct TOwnedTracked {
    explicit TOwnedTracked(std::string name) : Name(std::move(name)) {
        OwnedEvents().push_back("+" + Name);
    }
    ~TOwnedTracked() { OwnedEvents().push_back("-" + Name); }
    TOwnedTracked(const TOwnedTracked&) = delete;
    TOwnedTracked& operator=(const TOwnedTracked&) = delete;
    std::string Name;
};

class PluginOwnedTest : public ::testing::Test {
protected:
    // Whatever the program made before ends too; it is made again on use.
    void SetUp() override {
        rtl::EndPluginOwned();
        OwnedEvents().clear();
    }
    void TearDown() override { rtl::EndPluginOwned(); }
};

rtl::TPluginOwned<TOwnedTracked> OwnedBase;
rtl::TPluginOwned<TOwnedTracked> OwnedDerived;

TOwnedTracked& GetOwnedBase() {
    return OwnedBase.Get([] { return TOwnedTracked("base"); });
}
// Made from the base, as a class's property table is made from its parent's.
TOwnedTracked& GetOwnedDerived() {
    return OwnedDerived.Get([] { return TOwnedTracked("derived of " + GetOwnedBase().Name); });
}

TEST_F(PluginOwnedTest, MakesOnFirstUseOnlyAndEndsAtTheFreeTheLastMadeFirst) {
    TOwnedTracked* first = &GetOwnedDerived();
    EXPECT_EQ(first, &GetOwnedDerived());
    EXPECT_EQ(&GetOwnedBase(), &GetOwnedBase());
    EXPECT_EQ(OwnedEvents(), (std::vector<std::string>{"+base", "+derived of base"}));

    rtl::EndPluginOwned();
    EXPECT_EQ(OwnedEvents(),
              (std::vector<std::string>{"+base", "+derived of base", "-derived of base", "-base"}));
    // A second free finds nothing left.
    rtl::EndPluginOwned();
    EXPECT_EQ(OwnedEvents().size(), 4u);

    // A use after the free makes it again, and the next free ends it again.
    OwnedEvents().clear();
    EXPECT_EQ(GetOwnedBase().Name, "base");
    rtl::EndPluginOwned();
    EXPECT_EQ(OwnedEvents(), (std::vector<std::string>{"+base", "-base"}));
}

// An object whose end uses a holder the free already emptied makes that object again: the same
// free ends it too, before what was made earlier, and leaves nothing for the unload to lose.
TEST_F(PluginOwnedTest, AnObjectMadeWhileAnotherEndsIsEndedByTheSameFree) {
    struct TUsesBaseAtItsEnd {
        TOwnedTracked Own{"late"};
        ~TUsesBaseAtItsEnd() { OwnedEvents().push_back("late uses " + GetOwnedBase().Name); }
    };
    static rtl::TPluginOwned<TOwnedTracked> first;
    static rtl::TPluginOwned<TUsesBaseAtItsEnd> late;
    first.Get([] { return TOwnedTracked("first"); });
    late.Get();
    GetOwnedBase();
    rtl::EndPluginOwned();
    EXPECT_EQ(OwnedEvents(),
              (std::vector<std::string>{"+first", "+late", "+base", "-base", "+base",
                                        "late uses base", "-late", "-base", "-first"}));
    // Nothing was left over for a later free.
    OwnedEvents().clear();
    rtl::EndPluginOwned();
    EXPECT_TRUE(OwnedEvents().empty());
}

TEST_F(PluginOwnedTest, AMakeThatThrowsKeepsNothingAndTheNextUseTriesAgain) {
    static rtl::TPluginOwned<TOwnedTracked> holder;
    int attempts = 0;
    auto make = [&] {
        if (++attempts == 1) throw std::runtime_error("not yet");
        return TOwnedTracked("second try");
    };
    EXPECT_THROW(holder.Get(make), std::runtime_error);
    EXPECT_TRUE(OwnedEvents().empty());
    EXPECT_EQ(holder.Get(make).Name, "second try");
    EXPECT_EQ(attempts, 2);
    rtl::EndPluginOwned();
    EXPECT_EQ(OwnedEvents(), (std::vector<std::string>{"+second try", "-second try"}));
}

TEST_F(PluginOwnedTest, ThreadsThatUseItFirstTogetherShareOneObject) {
    static rtl::TPluginOwned<std::string> holder;
    std::atomic<int> made{0};
    std::atomic<bool> go{false};
    std::vector<std::string*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            seen[i] = &holder.Get([&] {
                ++made;
                return std::string("shared");
            });
        });
    }
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(made.load(), 1);
    for (std::string* s : seen) EXPECT_EQ(s, seen.front());
}

// Says so on stderr with one write when it ends, for the parent of a process that ends.
struct TEndSaid {
    ~TEndSaid() {
        static constexpr char Text[] = "owned object ended\n";
        if (::write(STDERR_FILENO, Text, sizeof Text - 1) < 0) std::abort();
    }
};

constinit rtl::TPluginOwned<TEndSaid> Said;

// exit() on a worker thread while the GUI thread still works with what the plug-in made: the
// process's end leaves the objects to the threads still running; only the free ends them.
TEST(PluginOwnedDeathTest, TheProcessesEndLeavesTheObjectsToTheThreadsStillRunning) {
    EXPECT_EXIT(
        {
            Said.Get();
            std::thread([] { std::exit(7); }).detach();
            for (;;) ::pause();
        },
        testing::ExitedWithCode(7), testing::Not(testing::HasSubstr("owned object ended")));
}

}  // namespace
