/*
 * Checks how the installation folder is found and how its keys are read and written. The folder
 * comes from an environment variable, or else from where the library that publishes the factory
 * lies. Each key comes from the installation's Security.ini, or else from a default. Since the
 * variable belongs to the whole process, the fixture clears it before each test and restores it
 * afterwards.
 */
#include "framework/config/f_InstallSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "rtl/Exceptions.h"
#include "testing/FakeServiceFactory.h"
#include "winapi/Module.h"
#include "winapi/TempDir.h"

namespace framework {
namespace {

namespace fs = std::filesystem;

// ULV_INSTALL_DIR as the test sets it, restored afterwards.
class InstallSettingsTest : public ::testing::Test {
protected:
    // The old value is copied into a string before the variable is removed, because the pointer
    // from getenv need not stay valid after that.
    void SetUp() override {
        if (const char* old = std::getenv("ULV_INSTALL_DIR")) FOld = old;
        unsetenv("ULV_INSTALL_DIR");
    }
    void TearDown() override {
        // An unset variable and one set to empty text are told apart, so each is restored as it
        // was.
        if (FOld) {
            setenv("ULV_INSTALL_DIR", FOld->c_str(), 1);
        } else {
            unsetenv("ULV_INSTALL_DIR");
        }
    }
    void UseInstall(const fs::path& dir) { setenv("ULV_INSTALL_DIR", dir.c_str(), 1); }

    fs::path install = winapi::NewTempFolder("install");
    // Built from the path above and therefore declared after it.
    winapi::TRemoveGuard guard{install};

private:
    std::optional<std::string> FOld;
};

TEST_F(InstallSettingsTest, InstallDirFollowsTheVariableElseThePublishingLibrary) {
    // Neither the variable nor a published factory exists yet, and the answer is an empty path,
    // not an error.
    EXPECT_EQ(GetInstallDir(), fs::path());
    {
        // The fake factory is published from this program: its folder stands for "Common".
        testsupport::TFakeFactoryScope scope;
        // The function's address is used to find this program's own file. For a program at
        // /x/Common/tests the folder two steps up, /x, is the installation.
        const fs::path program =
            winapi::ModulePathOf(reinterpret_cast<const void*>(&GetInstallDir));
        EXPECT_EQ(GetInstallDir(), program.parent_path().parent_path());
        UseInstall(install);
        EXPECT_EQ(GetInstallDir(), install);
        // A variable that is set but empty counts as not set.
        setenv("ULV_INSTALL_DIR", "", 1);
        EXPECT_EQ(GetInstallDir(), program.parent_path().parent_path());
    }
    // The factory is gone once the scope has ended, so the empty path returns; nothing was
    // remembered.
    EXPECT_EQ(GetInstallDir(), fs::path());
}

TEST_F(InstallSettingsTest, ShippedKeysWithoutSecurityFile) {
    EXPECT_EQ(DefaultInstallKey(DBConfigKeyName), "QzrwKT47PLAMUX");
    EXPECT_EQ(DefaultInstallKey(ConfigFileKeyName), "qmvr7381");
    // Checked by its form only: eleven characters, all lower-case letters or digits.
    const std::string salt = DefaultInstallKey(WYIDSaltName);
    EXPECT_EQ(salt.size(), 11u);
    EXPECT_EQ(salt.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos);
    EXPECT_EQ(DefaultInstallKey(DeclareClientCodeName), "573864295306");
    EXPECT_EQ(DefaultInstallKey(DeclarePasswordName), "4957");
    EXPECT_EQ(DefaultInstallKey("Other"), "");
    // No installation known, then one without Security.ini.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ReadInstallKey(DBConfigKeyName), "QzrwKT47PLAMUX");
        EXPECT_EQ(ReadInstallKey(ConfigFileKeyName), "qmvr7381");
        EXPECT_EQ(ReadInstallKey("Other", "fallback"), "fallback");
        // The first pass runs without an installation; this makes the second one look in a folder
        // that has no Security.ini, with the same results.
        UseInstall(install);
    }
}

TEST_F(InstallSettingsTest, SecurityFileOverridesPerKey) {
    struct Case {
        const char* Text;  // Security.ini
        const char* DBConfigKey;
        const char* ConfigFileKey;
    };
    // Section and key names match in any case, and blanks around the value are dropped. Only the
    // first equals sign divides a line and a semicolon belongs to the value, so "x=y;z" survives
    // whole. An empty value counts as missing, and a key under another section is ignored.
    const Case cases[] = {
        {"[Keys]\nDBConfigKey=own-db-key\n", "own-db-key", "qmvr7381"},
        {"[keys]\nconfigfilekey = own file key \n", "QzrwKT47PLAMUX", "own file key"},
        {"[Keys]\nDBConfigKey=\nConfigFileKey=x=y;z\n", "QzrwKT47PLAMUX", "x=y;z"},
        {"[Other]\nDBConfigKey=elsewhere\n", "QzrwKT47PLAMUX", "qmvr7381"},
        {"", "QzrwKT47PLAMUX", "qmvr7381"},
    };
    UseInstall(install);
    fs::create_directories(install / "Common");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // Each pass overwrites the file, so the reads must go to the disk every time.
        std::ofstream(install / "Common" / "Security.ini", std::ios::trunc) << c.Text;
        EXPECT_EQ(ReadInstallKey(DBConfigKeyName), c.DBConfigKey);
        EXPECT_EQ(ReadInstallKey(ConfigFileKeyName), c.ConfigFileKey);
        // This function falls back to the caller's default and not to the shipped key, so "d" is
        // expected wherever the case has no value of its own.
        EXPECT_EQ(ReadInstallKeyFrom(install, DBConfigKeyName, "d"),
                  std::string(c.DBConfigKey) == "QzrwKT47PLAMUX" ? "d" : c.DBConfigKey);
    }
}

TEST_F(InstallSettingsTest, WrittenKeysArePrivateAndReadBack) {
    const fs::path file = InstallSecurityFile(install);
    EXPECT_EQ(file, install / "Common" / "Security.ini");
    // The folder "Common" does not exist yet, so the write has to create it along with the file.
    WriteInstallKey(install, DBConfigKeyName, "first");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Opens the file up on purpose: the second write must narrow the rights again, not only set
    // them when the file is created.
    fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    WriteInstallKey(install, ConfigFileKeyName, "second");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Writing the second key must keep the first.
    EXPECT_EQ(ReadInstallKeyFrom(install, DBConfigKeyName, ""), "first");
    EXPECT_EQ(ReadInstallKeyFrom(install, ConfigFileKeyName, ""), "second");
    // The file holds one key per line, so a value with a line break could not be read back. It is
    // refused before anything changes, as the next check shows.
    EXPECT_THROW(WriteInstallKey(install, DBConfigKeyName, "two\nlines"), rtl::EConvertError);
    EXPECT_EQ(ReadInstallKeyFrom(install, DBConfigKeyName, ""), "first");
}

TEST_F(InstallSettingsTest, UnreadableSecurityFileIsAnError) {
    // A folder in the file's place cannot be read as a file.
    fs::create_directories(InstallSecurityFile(install));
    // A missing file gives the default, but one that exists and cannot be read raises, so the
    // default does not hide the problem.
    EXPECT_THROW(ReadInstallKeyFrom(install, DBConfigKeyName, "d"), rtl::EFileError);
}

}  // namespace
}  // namespace framework
