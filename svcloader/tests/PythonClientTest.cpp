// The gateway driven from Python through ctypes, out of a fixture installation.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "buildpaths/BuildPaths.h"
#include "testing/FixtureInstall.h"
#include "winapi/Process.h"

namespace {

TEST(PythonClientTest, APythonProgramRunsTheWholeCycleTwice) {
    if (std::string(ULV_PYTHON_SKIP).size() > 0) GTEST_SKIP() << ULV_PYTHON_SKIP;
    testsupport::TFixtureInstall install;
    install.AddFile(buildpaths::BuildPath(ULV_SVCLOADER_SO), host::ClientEntry);
    // The rendezvous lies beside the gateway, as in an installation: the gateway finds it there.
    const std::filesystem::path rendezvous =
        install.Root() /
        install.AddFile(buildpaths::BuildPath(ULV_WINRENDEZVOUS_SO), host::ClientEntry);
    // A sanitizer-built library needs its runtime in the interpreter, loaded first.
    const std::string runtime = ULV_SANITIZER_RUNTIME;
    if (!runtime.empty()) {
        setenv("LD_PRELOAD", runtime.c_str(), 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    }
    const pid_t pid = winapi::SpawnProgram(
        ULV_PYTHON, {buildpaths::SourcePath("svcloader/tests/gateway_client.py").string(),
                     install.Root().string(), rendezvous.string()});
    if (!runtime.empty()) unsetenv("LD_PRELOAD");
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the client printed what failed";
}

}  // namespace
