// Two plug-ins link the same static library; each keeps its own copy, and they meet only through
// the rendezvous.
#include <gtest/gtest.h>

#include "FixtureRecord.h"
#include "buildpaths/BuildPaths.h"
#include "winapi/Module.h"
#include "winapi/Rendezvous.h"
#include "winapi/TempDir.h"

namespace {

class PluginIsolationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FA.Load(buildpaths::BuildPath(ULV_FIXTURE_A).string())) << FA.LastError();
        ASSERT_TRUE(FB.Load(buildpaths::BuildPath(ULV_FIXTURE_B).string())) << FB.LastError();
        ACounter = Proc<int* (*)()>(FA, "FixtureA_CounterAddress");
        ABump = Proc<int (*)()>(FA, "FixtureA_Bump");
        AFindB = Proc<const TFixtureClass* (*)()>(FA, "FixtureA_FindB");
        ABumpViaB = Proc<int (*)()>(FA, "FixtureA_BumpViaB");
        ATempDir = Proc<const char* (*)()>(FA, "FixtureA_TempDir");
        BCounter = Proc<int* (*)()>(FB, "FixtureB_CounterAddress");
        BInit = Proc<bool (*)()>(FB, "FixtureB_Init");
        BDone = Proc<bool (*)()>(FB, "FixtureB_Done");
    }

    // B's record must not outlive B.
    void TearDown() override {
        if (BDone != nullptr) BDone();
    }

    template <class F>
    static F Proc(winapi::TLibrary& lib, const char* name) {
        F f = lib.Proc<F>(name);
        EXPECT_NE(f, nullptr) << lib.LastError();
        return f;
    }

    winapi::TLibrary FA;
    winapi::TLibrary FB;
    int* (*ACounter)() = nullptr;
    int (*ABump)() = nullptr;
    const TFixtureClass* (*AFindB)() = nullptr;
    int (*ABumpViaB)() = nullptr;
    const char* (*ATempDir)() = nullptr;
    int* (*BCounter)() = nullptr;
    bool (*BInit)() = nullptr;
    bool (*BDone)() = nullptr;
};

TEST_F(PluginIsolationTest, EachPluginKeepsItsOwnCopyOfTheStaticLibrary) {
    int* a = ACounter();
    int* b = BCounter();
    ASSERT_NE(a, b);
    const int a0 = *a;
    const int b0 = *b;

    EXPECT_EQ(ABump(), a0 + 1);
    EXPECT_EQ(ABump(), a0 + 2);
    EXPECT_EQ(*a, a0 + 2);
    EXPECT_EQ(*b, b0);
}

TEST_F(PluginIsolationTest, AFindsBOnlyThroughTheRendezvous) {
    // A does not link B: B's exports are not reachable from A's handle.
    EXPECT_EQ(FA.Symbol("FixtureB_Init"), nullptr);

    EXPECT_EQ(AFindB(), nullptr);
    EXPECT_EQ(ABumpViaB(), -1);

    ASSERT_TRUE(BInit());
    const TFixtureClass* record = AFindB();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record, WinLookupClass(kFixtureClassName));
    EXPECT_EQ(record->CounterAddress(), BCounter());

    // Calling through the record changes B's copy, not A's.
    const int a0 = *ACounter();
    const int b0 = *BCounter();
    EXPECT_EQ(ABumpViaB(), b0 + 1);
    EXPECT_EQ(ABumpViaB(), b0 + 2);
    EXPECT_EQ(*BCounter(), b0 + 2);
    EXPECT_EQ(*ACounter(), a0);
}

TEST_F(PluginIsolationTest, OnlyTheOwnerUnregisters) {
    ASSERT_TRUE(BInit());
    const char stranger = 0;
    EXPECT_FALSE(WinUnregisterClass(kFixtureClassName, &stranger));
    EXPECT_NE(AFindB(), nullptr);

    EXPECT_TRUE(BDone());
    EXPECT_EQ(AFindB(), nullptr);
    EXPECT_EQ(ABumpViaB(), -1);
    EXPECT_FALSE(BDone());
}

TEST_F(PluginIsolationTest, PluginsShareTheProcessTempFolder) {
    EXPECT_EQ(std::filesystem::path(ATempDir()), winapi::PrivateTempDir());
}

}  // namespace
