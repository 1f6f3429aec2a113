#include "winapi/Rendezvous.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

enum class TOp { Register, Lookup, Unregister };

struct TStep {
    TOp Op;
    const char* Name;
    const void* Record;  // to register, or the record a lookup expects
    const void* Owner;
    bool Result;  // of register and unregister
};

const int GRecord1 = 1;
const int GRecord2 = 2;
const char GOwner1 = 0;
const char GOwner2 = 0;

// One registry for the whole process, so each case below uses names of its own.
TEST(RendezvousTest, FollowsRegisterLookupUnregisterRules) {
    const char* n = "RendezvousTest.Rules";
    const TStep steps[] = {
        {TOp::Lookup, n, nullptr, nullptr, false},       // not registered yet
        {TOp::Unregister, n, nullptr, &GOwner1, false},  // nothing to remove
        {TOp::Register, n, &GRecord1, &GOwner1, true},
        {TOp::Lookup, n, &GRecord1, nullptr, false},                     // later lookups succeed
        {TOp::Lookup, "rendezvoustest.rules", nullptr, nullptr, false},  // names are exact
        {TOp::Register, n, &GRecord2, &GOwner2, false},                  // taken by another owner
        {TOp::Lookup, n, &GRecord1, nullptr, false},
        {TOp::Register, n, &GRecord2, &GOwner1, true},  // the owner replaces its record
        {TOp::Lookup, n, &GRecord2, nullptr, false},
        {TOp::Unregister, n, nullptr, &GOwner2, false},  // wrong owner: ignored
        {TOp::Lookup, n, &GRecord2, nullptr, false},
        {TOp::Unregister, n, nullptr, &GOwner1, true},
        {TOp::Lookup, n, nullptr, nullptr, false},
        {TOp::Unregister, n, nullptr, &GOwner1, false},
        {TOp::Register, n, &GRecord1, &GOwner2, true},  // free again for anyone
        {TOp::Unregister, n, nullptr, &GOwner2, true},
        {TOp::Register, nullptr, &GRecord1, &GOwner1, false},  // null arguments
        {TOp::Register, n, nullptr, &GOwner1, false},
        {TOp::Register, n, &GRecord1, nullptr, false},
        {TOp::Lookup, nullptr, nullptr, nullptr, false},
        {TOp::Unregister, nullptr, nullptr, &GOwner1, false},
        {TOp::Lookup, n, nullptr, nullptr, false},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const TStep& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        switch (s.Op) {
            case TOp::Register:
                EXPECT_EQ(WinRegisterClass(s.Name, s.Record, s.Owner), s.Result);
                break;
            case TOp::Lookup:
                EXPECT_EQ(WinLookupClass(s.Name), s.Record);
                break;
            case TOp::Unregister:
                EXPECT_EQ(WinUnregisterClass(s.Name, s.Owner), s.Result);
                break;
        }
    }
}

// Threads register names of their own and race for one shared name: exactly one wins it and
// every own name is found afterwards.
TEST(RendezvousTest, IsSafeAcrossThreads) {
    constexpr int kThreads = 8;
    constexpr int kNames = 200;
    const char* shared = "RendezvousTest.Shared";
    std::vector<char> owners(kThreads);
    std::atomic<int> winners{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const void* owner = &owners[t];
            if (WinRegisterClass(shared, owner, owner)) ++winners;
            for (int i = 0; i < kNames; ++i) {
                std::string name = "RendezvousTest.T" + std::to_string(t) + "." + std::to_string(i);
                EXPECT_TRUE(WinRegisterClass(name.c_str(), owner, owner));
                EXPECT_EQ(WinLookupClass(name.c_str()), owner);
            }
        });
    }
    for (std::thread& th : threads) th.join();

    EXPECT_EQ(winners.load(), 1);
    const void* winner = WinLookupClass(shared);
    ASSERT_NE(winner, nullptr);
    EXPECT_TRUE(WinUnregisterClass(shared, winner));
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kNames; ++i) {
            std::string name = "RendezvousTest.T" + std::to_string(t) + "." + std::to_string(i);
            EXPECT_EQ(WinLookupClass(name.c_str()), &owners[t]);
            EXPECT_TRUE(WinUnregisterClass(name.c_str(), &owners[t]));
        }
    }
}

}  // namespace
