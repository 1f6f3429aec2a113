#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "rtl/Thread.h"
#include "winapi/Process.h"
#include "winapi/TrackedChild.h"

namespace winapi {
namespace {

// A program that waits until it is stopped.
std::filesystem::path WaitingProgram(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const auto program = folder / "secUlv.exe";
    std::ofstream(program) << "#!/bin/sh\nexec sleep 30\n";
    ::chmod(program.c_str(), 0700);
    return program;
}

TEST(TrackedChildTest, StopsItsOwnChildAndNoOtherOfTheSameName) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("aux-" + std::to_string(::getpid()));
    const auto program = WaitingProgram(folder);
    // Another process of the same name, not started by the tracker.
    const pid_t stranger = SpawnProgram(program, {});
    ASSERT_GT(stranger, 0);

    TTrackedChild child;
    ASSERT_TRUE(child.Start(program));
    EXPECT_TRUE(child.Running());
    child.Stop();
    EXPECT_FALSE(child.Running());
    // The other process of that name runs on.
    EXPECT_EQ(::kill(stranger, 0), 0);

    ::kill(stranger, SIGKILL);
    int status = 0;
    ::waitpid(stranger, &status, 0);
    std::filesystem::remove_all(folder);
}

// Started from one of our threads, which block every signal, a program still takes signals: a
// reader the client ends with SIGTERM must see it.
TEST(TrackedChildTest, AChildStartedFromOurThreadBlocksNoSignal) {
    pid_t pid = -1;
    rtl::StartThread([&] { pid = SpawnProgram("/bin/sleep", {"30"}); }).join();
    ASSERT_GT(pid, 0);
    std::string blocked;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; blocked.empty() && std::getline(status, line);)
        if (line.rfind("SigBlk:", 0) == 0) blocked = line.substr(line.find_last_of(" \t") + 1);
    EXPECT_EQ(blocked, "0000000000000000");
    ::kill(pid, SIGKILL);
    int ended = 0;
    ::waitpid(pid, &ended, 0);
}

TEST(TrackedChildTest, WaitsForAChildThatEndsByItselfAndKeepsItsStatus) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("aux-exit-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto program = folder / "ends.sh";
    std::ofstream(program) << "#!/bin/sh\nexit \"$1\"\n";
    ::chmod(program.c_str(), 0700);

    TTrackedChild child;
    ASSERT_TRUE(child.Start(program, {"3"}));
    EXPECT_TRUE(child.WaitExit(std::chrono::seconds(30)));
    EXPECT_FALSE(child.Running());
    ASSERT_TRUE(WIFEXITED(child.LastStatus()));
    EXPECT_EQ(WEXITSTATUS(child.LastStatus()), 3);
    // Nothing left to wait for or to stop.
    EXPECT_TRUE(child.WaitExit(std::chrono::milliseconds(0)));
    child.Stop();
    std::filesystem::remove_all(folder);
}

TEST(TrackedChildTest, AWaitThatRunsOutLeavesTheChildRunning) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("aux-wait-" + std::to_string(::getpid()));
    TTrackedChild child;
    ASSERT_TRUE(child.Start(WaitingProgram(folder)));
    EXPECT_FALSE(child.WaitExit(std::chrono::milliseconds(0)));
    EXPECT_TRUE(child.Running());
    child.Stop();
    EXPECT_FALSE(child.Running());
    EXPECT_TRUE(WIFSIGNALED(child.LastStatus()));
    std::filesystem::remove_all(folder);
}

TEST(TrackedChildTest, MissingProgramStartsNothing) {
    TTrackedChild child;
    EXPECT_FALSE(child.Start("/nonexistent/secUlv.exe"));
    EXPECT_FALSE(child.Running());
    child.Stop();
}

}  // namespace
}  // namespace winapi
