#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "shellview/startup/AuxiliaryProcess.h"
#include "winapi/Process.h"

namespace shellview {
namespace {

// A program named like the auxiliary process that waits until it is stopped.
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
    const pid_t stranger = winapi::SpawnProgram(program, {});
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

TEST(TrackedChildTest, MissingProgramStartsNothing) {
    TTrackedChild child;
    EXPECT_FALSE(child.Start("/nonexistent/secUlv.exe"));
    EXPECT_FALSE(child.Running());
    child.Stop();
}

}  // namespace
}  // namespace shellview
