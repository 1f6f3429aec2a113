/*
 * Runs the built tool as a child process and checks its exit status and the files it writes,
 * decrypting some of them in this process with the service library's cipher. The fixture gives
 * each test a new folder, and Tool controls ULV_INSTALL_DIR, so that the caller's own installation
 * does not decide which keys apply. The last test starts no tool: it decrypts a file the build has
 * already made.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/config/f_InstallSettings.h"
#include "svclib/BaseFuncs.h"
#include "buildpaths/BuildPaths.h"
#include "winapi/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A missing file makes file_size throw, so an output that was never written fails the test instead
// of comparing as empty.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<size_t>(fs::file_size(path)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

std::string SampleSource() {
    return buildpaths::SourcePath("host/datafile/tests/sample.xml").string();
}

class UlvDataFileTest : public ::testing::Test {
protected:
    // Runs the tool with `args` (and ULV_INSTALL_DIR when `install` is given); its exit status.
    int Tool(const std::vector<std::string>& args, const fs::path& install = {}) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            // An inherited value is dropped even when no installation is given; the tool then
            // falls back to the shipped keys.
            if (std::string_view(*e).starts_with("ULV_INSTALL_DIR=")) continue;
            env.emplace_back(*e);
        }
        if (!install.empty()) env.push_back("ULV_INSTALL_DIR=" + install.string());
        std::vector<std::string> all{buildpaths::BuildPath(ULV_DATAFILE_TOOL).string()};
        all.insert(all.end(), args.begin(), args.end());
        // The pointers lead into the strings themselves, so `all` and `env` must stay unchanged
        // until the spawn. The closing null ends the array, as posix_spawn expects.
        auto pointers = [](std::vector<std::string>& texts) {
            std::vector<char*> p;
            for (std::string& t : texts) p.push_back(t.data());
            p.push_back(nullptr);
            return p;
        };
        std::vector<char*> argv = pointers(all);
        std::vector<char*> envp = pointers(env);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // -1 stands for a tool that did not start or, below, did not exit normally; it matches
        // none of the statuses 0, 1 and 2 the tests expect.
        if (rc != 0) return -1;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
    std::string Path(const char* name) const { return (dir / name).string(); }

    fs::path dir = winapi::NewTempFolder("datafile");
    // Built from dir, so it must stay declared after it: members are initialized in the order of
    // their declaration.
    winapi::TRemoveGuard guard{dir};
    rtl::Ref<svclib::TBaseFuncs> funcs = rtl::MakeRef<svclib::TBaseFuncs>();
};

TEST_F(UlvDataFileTest, KeyNamesUseTheInstallationKeys) {
    fs::path install = dir / "install";
    framework::WriteInstallKey(install, framework::ConfigFileKeyName, "own-file-key");
    struct Case {
        const char* KeyName;
        fs::path Install;
        const char* Key;
    };
    // Only ConfigFileKey was written to the installation, so the third row still expects the
    // shipped DBConfigKey, while the fourth expects the installation's own key.
    const Case cases[] = {
        {"DBConfigKey", {}, "QzrwKT47PLAMUX"},
        {"ConfigFileKey", {}, "qmvr7381"},
        {"DBConfigKey", install, "QzrwKT47PLAMUX"},
        {"ConfigFileKey", install, "own-file-key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.KeyName) + " " + c.Install.string());
        // In the first round the Configs folder does not exist yet, so this also covers the tool's
        // creation of the output folder.
        ASSERT_EQ(Tool({"encrypt", c.KeyName, SampleSource(), Path("Configs/x.dat")}, c.Install),
                  0);
        ASSERT_TRUE(funcs->DecryptFile(Path("Configs/x.dat"), Path("plain.xml"), c.Key, 0));
        EXPECT_EQ(ReadAll(Path("plain.xml")), ReadAll(SampleSource()));
        // And back through the tool itself.
        ASSERT_EQ(Tool({"decrypt", c.KeyName, Path("Configs/x.dat"), Path("back.xml")}, c.Install),
                  0);
        EXPECT_EQ(ReadAll(Path("back.xml")), ReadAll(SampleSource()));
    }
}

TEST_F(UlvDataFileTest, ExplicitKeyAndFailures) {
    ASSERT_EQ(Tool({"encrypt", "--key", "text key", SampleSource(), Path("x.dat")}), 0);
    EXPECT_EQ(Tool({"decrypt", "--key", "text key", Path("x.dat"), Path("back.xml")}), 0);
    EXPECT_EQ(ReadAll(Path("back.xml")), ReadAll(SampleSource()));

    // x.dat was encrypted with another key, the sample is not encrypted at all, and absent.xml
    // does not exist: each must end with 1 and leave no output behind.
    EXPECT_EQ(Tool({"decrypt", "DBConfigKey", Path("x.dat"), Path("wrong.xml")}), 1);
    EXPECT_EQ(Tool({"decrypt", "--key", "text key", SampleSource(), Path("wrong.xml")}), 1);
    EXPECT_EQ(Tool({"encrypt", "--key", "k", Path("absent.xml"), Path("wrong.dat")}), 1);
    EXPECT_FALSE(fs::exists(Path("wrong.xml")));
    EXPECT_FALSE(fs::exists(Path("wrong.dat")));

    // Each row fails while the arguments are checked, before a file is touched. With a key name
    // exactly four arguments are right, so the last two rows, with three and five, miss on either
    // side.
    const std::vector<std::vector<std::string>> usage = {
        {},
        {"scramble", "DBConfigKey", "a", "b"},
        {"encrypt", "OtherKey", "a", "b"},
        {"encrypt", "--key"},
        {"encrypt", "--key", "", "a", "b"},
        {"encrypt", "DBConfigKey", "a"},
        {"encrypt", "DBConfigKey", "a", "b", "c"},
    };
    for (const auto& args : usage) EXPECT_EQ(Tool(args), 2) << ::testing::PrintToString(args);
}

// What ulv_encrypted_data put into the build tree decrypts to its source.
TEST_F(UlvDataFileTest, BuildTimeOutputDecrypts) {
    // Passes only if the build encrypted the sample with the shipped ConfigFileKey, not with the
    // key of some installation.
    ASSERT_TRUE(funcs->DecryptFile(buildpaths::BuildPath(ULV_SAMPLE_ENCRYPTED).string(),
                                   Path("sample.xml"),
                                   framework::DefaultInstallKey(framework::ConfigFileKeyName), 0));
    EXPECT_EQ(ReadAll(Path("sample.xml")), ReadAll(SampleSource()));
}

}  // namespace
