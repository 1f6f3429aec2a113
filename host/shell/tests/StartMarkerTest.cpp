/*
 * Checks the start marker against real Qt windows: the file named by an environment variable gets
 * one line, a time and a window name, when a window first paints. Each case sets the variable
 * through a guard before it calls FromEnvironment, since the marker is created from what the
 * environment holds at that call. The cases then show windows, wait for exposure and read the file
 * back, or check that no marker or no file came of it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../StartMarker.h"
#include "QtShellApp.h"
#include "winapi/TempDir.h"

namespace host::qttest {
namespace {

namespace fs = std::filesystem;

// Nanoseconds of the steady clock; the bounds taken here compare with the marker's times only
// because both count from the same epoch.
long long SteadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A file that does not exist yet gives no lines, so this can be polled before the first mark is
// written.
std::vector<std::pair<long long, std::string>> MarkerLines(const fs::path& file) {
    std::vector<std::pair<long long, std::string>> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long long at = 0;
        std::string name;
        fields >> at >> name;
        lines.emplace_back(at, name);
    }
    return lines;
}

// Sets a variable for one case and restores what it was.
class TEnvironment {
public:
    // The name is kept as a pointer, so it must outlive the guard; a null value unsets the
    // variable.
    TEnvironment(const char* name, const char* value) : FName(name) {
        if (const char* old = std::getenv(name)) FOld = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~TEnvironment() {
        if (FOld.empty())
            unsetenv(FName);
        else
            setenv(FName, FOld.c_str(), 1);
    }

private:
    const char* FName;
    std::string FOld;
};

TEST(StartMarkerTest, FirstPaintOfEachWindowOnceInOrder) {
    winapi::TRemoveGuard folder{winapi::NewTempFolder("startmarker")};
    const fs::path file = folder.Path() / "marker";
    TEnvironment env(StartMarkerVariable, file.c_str());
    const long long before = SteadyNow();
    auto marker = TStartMarker::FromEnvironment();
    ASSERT_NE(marker, nullptr);

    QWidget first;
    first.setObjectName("FirstWindow");
    auto* label = new QLabel("x", &first);
    label->setObjectName("ChildLabel");
    first.resize(200, 100);
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    // Exposure can come before the paint, so the line itself is awaited. Waiting here also fixes
    // the order of the first two lines.
    ASSERT_TRUE(QTest::qWaitFor([&] { return MarkerLines(file).size() == 1; }));

    QDialog second;
    second.setObjectName("SecondWindow");
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    ASSERT_TRUE(QTest::qWaitFor([&] { return MarkerLines(file).size() == 2; }));
    // Painted again, and a window without a name: marked by its class, once.
    first.repaint();
    second.repaint();
    QWidget unnamed;
    unnamed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&unnamed));
    unnamed.repaint();
    // Leaves time for a surplus line from the repaints to show up before the lines are counted.
    QTest::qWait(50);
    const long long after = SteadyNow();

    const auto lines = MarkerLines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].second, "FirstWindow");
    EXPECT_EQ(lines[1].second, "SecondWindow");
    EXPECT_EQ(lines[2].second, "QWidget");
    EXPECT_GE(lines[0].first, before);
    EXPECT_LE(lines[0].first, lines[1].first);
    EXPECT_LE(lines[2].first, after);
    struct stat st {};
    // The mask drops the file type bits; 0600 is read and write for the owner alone.
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(StartMarkerTest, OffUnlessTheEnvironmentNamesAFile) {
    // The cast gives both list elements one type, which the braced list needs.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        TEnvironment env(StartMarkerVariable, value);
        EXPECT_EQ(TStartMarker::FromEnvironment(), nullptr) << (value ? "empty" : "unset");
    }
}

TEST(StartMarkerTest, AFileThatCannotBeOpenedLeavesTheHostRunning) {
    winapi::TRemoveGuard folder{winapi::NewTempFolder("startmarker")};
    // The folder "missing" is not created, so opening the file fails, yet a marker object is still
    // returned.
    const fs::path file = folder.Path() / "missing" / "marker";
    TEnvironment env(StartMarkerVariable, file.c_str());
    auto marker = TStartMarker::FromEnvironment();
    ASSERT_NE(marker, nullptr);
    QWidget window;
    window.setObjectName("Window");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.repaint();
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace host::qttest
