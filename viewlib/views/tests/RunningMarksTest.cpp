// The marks a running client leaves for outside programs: private files, the process id and the
// layout's version.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "rtl/IniFile.h"
#include "viewlib/views/RunningMarks.h"
#include "winapi/TempDir.h"

namespace shellview {
namespace {

namespace fs = std::filesystem;

// The mask drops the file type bits and leaves the permissions. A missing path gives 0, which
// fails a comparison with 0600 or 0700 instead of passing unnoticed.
mode_t Mode(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(RunningMarksTest, ThePidFileKeepsTheProcessAndTheVersionGivenInAPrivateFolder) {
    const fs::path root = winapi::NewTempFolder("runmarks");
    const struct {
        const char* Version;
        const char* Stored;
    } cases[] = {{"2018", "2018"}, {"", "<none>"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Version);
        // Neither parent folder exists yet; WriteRunningPID has to create them.
        const fs::path file = root / c.Stored / "Common" / "dkdjinfo.ini";
        WriteRunningPID(file, c.Version);
        rtl::TIniFile ini(file);
        EXPECT_EQ(ini.ReadString("info", "pid", ""), std::to_string(::getpid()));
        EXPECT_EQ(ini.ReadString("info", "ver", "<none>"), c.Stored);
        EXPECT_EQ(Mode(file.parent_path()), 0700u);
    }
    // Another start writes its own id over the earlier one and keeps other values.
    const fs::path file = root / "again" / "dkdjinfo.ini";
    fs::create_directories(file.parent_path());
    // Stands for what an earlier start left: an old process id and a value that must survive the
    // write.
    std::ofstream(file) << "[info]\npid=1\nother=x\n";
    WriteRunningPID(file, "2018");
    rtl::TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("info", "pid", ""), std::to_string(::getpid()));
    EXPECT_EQ(ini.ReadString("info", "other", ""), "x");
    // With an error code a failed clean-up does not throw and cannot fail the test.
    std::error_code ec;
    fs::remove_all(root, ec);
}

TEST(RunningMarksTest, ASetEventIsAPrivateFileInTheRuntimeFolder) {
    // The process id in the name keeps simultaneous test runs from sharing one event file.
    const std::string name = "RunningMarksTest_" + std::to_string(::getpid());
    const fs::path file = NamedEventFile(name);
    EXPECT_EQ(file.filename(), name);
    EXPECT_EQ(file.parent_path().filename(), "events");
    SetNamedEvent(name);
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(Mode(file.parent_path()), 0700u);
    // The event file lies outside any temporary folder of the test, so it is removed by hand.
    std::error_code ec;
    fs::remove(file, ec);
}

}  // namespace
}  // namespace shellview
