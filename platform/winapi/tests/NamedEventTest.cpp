#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "winapi/NamedEvent.h"
#include "ForkedChild.h"

#include <filesystem>

namespace winapi {
namespace {

using namespace std::chrono_literals;

std::string RunId(const char* tag) { return std::string(tag) + std::to_string(::getpid()); }

TEST(NamedEventTest, SetInAChildProcessIsSeenAndResetInTheParent) {
    const std::string run = RunId("child");
    auto event = TNamedEvent::Create("ulv_event_ui", run);
    ASSERT_NE(event, nullptr);
    EXPECT_FALSE(event->IsSet());

    const pid_t pid = ::fork();
    if (pid == 0) {
        auto other = TNamedEvent::Open("ulv_event_ui", run);
        if (!other) ::_exit(2);
        other->Set();
        ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(event->Wait(60s));
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Manual reset: it stays set until the waiting side resets it.
    EXPECT_TRUE(event->IsSet());
    EXPECT_TRUE(event->Wait(0ms));
    event->Reset();
    EXPECT_FALSE(event->IsSet());
    EXPECT_FALSE(event->Wait(0ms));
}

TEST(NamedEventTest, AnotherRunsOrAnotherEventsNameNeverFires) {
    auto mine = TNamedEvent::Create("ulv_event_finishAll", RunId("mine"));
    auto theirs = TNamedEvent::Create("ulv_event_finishAll", RunId("theirs"));
    auto progress = TNamedEvent::Create("ulv_event_ui", RunId("mine"));
    ASSERT_TRUE(mine && theirs && progress);
    auto opened = TNamedEvent::Open("ulv_event_finishAll", RunId("theirs"));
    ASSERT_NE(opened, nullptr);
    opened->Set();
    EXPECT_TRUE(theirs->IsSet());
    EXPECT_FALSE(mine->IsSet());
    EXPECT_FALSE(progress->IsSet());
}

TEST(NamedEventTest, OpeningWhatNoOneCreatedGivesNothing) {
    EXPECT_EQ(TNamedEvent::Open("ulv_event_ui", RunId("nobody")), nullptr);
    {
        auto created = TNamedEvent::Create("ulv_event_ui", RunId("gone"));
        ASSERT_NE(created, nullptr);
    }
    // The creator removes the name when it lets the event go.
    EXPECT_EQ(TNamedEvent::Open("ulv_event_ui", RunId("gone")), nullptr);
}

// What a killed creator left is removed by the next creator; a living one's events stay.
TEST(NamedEventTest, TheEventsOfAKilledRunAreRemovedAndALiveRunsStay) {
    auto objectFile = [](const std::string& run) {
        return std::filesystem::path("/dev/shm" + TNamedEvent::ObjectName("ulv_event_ui", run));
    };
    auto creator = [](const std::string& run) {
        return [run] {
            // Kept on purpose: the child never releases it.
            TNamedEvent::Create("ulv_event_ui", run).release();
            return run;
        };
    };
    childtest::TForkedChild killed(creator(RunId("killed")), true);
    ASSERT_TRUE(std::filesystem::exists(objectFile(killed.Told)));

    // The next creator's start removes it.
    childtest::TForkedChild living(creator(RunId("living")), false);
    EXPECT_FALSE(std::filesystem::exists(objectFile(killed.Told)));
    ASSERT_TRUE(std::filesystem::exists(objectFile(living.Told)));

    auto mine = TNamedEvent::Create("ulv_event_ui", RunId("next"));
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(std::filesystem::exists(objectFile(living.Told)));
    EXPECT_NE(TNamedEvent::Open("ulv_event_ui", living.Told), nullptr);
    // My own event is no dead one either.
    TNamedEvent::RemoveDeadEvents();
    EXPECT_TRUE(std::filesystem::exists(objectFile(RunId("next"))));
    EXPECT_TRUE(std::filesystem::exists(objectFile(living.Told)));
    living.Release();
}

TEST(NamedEventTest, OnlyPlainNamesNameAnEvent) {
    struct Case {
        const char* Name;
        std::string Run;
        bool Valid;
    } cases[] = {
        {"ulv_event_ui", "run-1_a", true},
        {"ulv_event_ui", "", false},
        {"ulv_event_ui", "../x", false},
        {"ulv_event_ui", "a/b", false},
        {"ulv event", "run", false},
        {"", "run", false},
        {"ulv_event_ui", std::string(33, 'a'), false},
        {"ulv_event_ui", std::string(32, 'a'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " / " + c.Run);
        const std::string object = TNamedEvent::ObjectName(c.Name, c.Run);
        EXPECT_EQ(!object.empty(), c.Valid);
        if (!c.Valid) EXPECT_EQ(TNamedEvent::Create(c.Name, c.Run), nullptr);
    }
    // The user is part of the name.
    EXPECT_NE(TNamedEvent::ObjectName("e", "r").find("-" + std::to_string(::getuid()) + "-"),
              std::string::npos);
}

}  // namespace
}  // namespace winapi
