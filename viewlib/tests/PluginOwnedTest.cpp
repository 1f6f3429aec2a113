#include "viewlib/PluginOwned.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "framework/f_ServiceFramework.h"

namespace viewlib {
namespace {

// Writes its name into the log when it ends.
struct TProbe {
    TProbe(std::string name, std::vector<std::string>* log) : Name(std::move(name)), Log(log) {}
    ~TProbe() { Log->push_back(Name); }
    std::string Name;
    std::vector<std::string>* Log;
};

std::vector<std::string> Ended;

// As a plug-in keeps them: at namespace and at function scope.
constinit TPluginOwned<TProbe> First;
TPluginOwned<TProbe>& Second() {
    static TPluginOwned<TProbe> second;
    return second;
}

class PluginOwned : public testing::Test {
protected:
    void SetUp() override { Ended.clear(); }
    void TearDown() override {
        First.Reset();
        Second().Reset();
    }
};

TEST_F(PluginOwned, MadeOnFirstUseEndedByThePluginsFreeLastMadeFirstAndMadeAnewAfter) {
    EXPECT_EQ(First.Find(), nullptr);
    TProbe& first = First.Get("first", &Ended);
    // Later calls answer the same object; their arguments make nothing.
    EXPECT_EQ(&First.Get("other", &Ended), &first);
    EXPECT_EQ(First.Find()->Name, "first");
    Second().Get("second", &Ended);

    framework::ServicesFinal();
    EXPECT_EQ(Ended, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(First.Find(), nullptr);
    EXPECT_EQ(Second().Find(), nullptr);

    // A free that finds nothing made ends nothing again.
    framework::ServicesFinal();
    EXPECT_EQ(Ended.size(), 2u);

    EXPECT_EQ(First.Get("again", &Ended).Name, "again");
    framework::ServicesFinal();
    EXPECT_EQ(Ended.back(), "again");
}

TEST_F(PluginOwned, ResetEndsOneAloneAndThePluginsFreeTheRest) {
    First.Get("first", &Ended);
    Second().Get("second", &Ended);
    First.Reset();
    EXPECT_EQ(Ended, std::vector<std::string>{"first"});
    First.Reset();
    EXPECT_EQ(Ended.size(), 1u);

    framework::ServicesFinal();
    EXPECT_EQ(Ended, (std::vector<std::string>{"first", "second"}));
}

TEST_F(PluginOwned, GetFromAsksTheMakerOnlyForTheFirstUse) {
    int made = 0;
    auto make = [&made] {
        ++made;
        return std::vector<int>{1, 2, 3};
    };
    static TPluginOwned<const std::vector<int>> table;
    EXPECT_EQ(table.GetFrom(make).size(), 3u);
    EXPECT_EQ(&table.GetFrom(make), table.Find());
    EXPECT_EQ(made, 1);
    framework::ServicesFinal();
    EXPECT_EQ(table.Find(), nullptr);
    table.GetFrom(make);
    EXPECT_EQ(made, 2);
    table.Reset();
}

// Says so on stderr with one write when it ends, for the parent of a process that ends.
struct TEndSaid {
    ~TEndSaid() {
        static constexpr char Text[] = "owned object ended\n";
        if (::write(STDERR_FILENO, Text, sizeof Text - 1) < 0) std::abort();
    }
};

constinit TPluginOwned<TEndSaid> Said;

// exit() on a worker thread while the GUI thread still works with what the plug-in made: the
// module's end at the process's end leaves the objects to the threads that still run (their
// unload ends them, as above).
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
}  // namespace viewlib
