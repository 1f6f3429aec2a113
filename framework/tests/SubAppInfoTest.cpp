/*
 * Drives TSubAppInfo, the descriptor of one sub-application, against a fixture installation on
 * disk and a fake platform. SetUp registers sub-app 13 with the platform; Descriptor() then builds
 * a descriptor and fills it by code, and the tests read its properties, its derived folders and
 * its configuration files. SysConfig.dat is encrypted, so DatText and WriteDatText bypass the
 * descriptor and use the installation's key to inspect or replace what lies on disk. A descriptor
 * remembers that file once it has read it, so tests that must see the disk state make a second
 * descriptor.
 */
#include "framework/config/f_SubAppInfoImpl.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "GlobalVarsEnv.h"
#include "framework/f_Accessors.h"
#include "framework/f_FileText.h"
#include "rtl/Exceptions.h"
#include "svclib/BaseFuncs.h"

namespace framework {
namespace {

namespace fs = std::filesystem;

// googletest builds a new fixture object for each test, so the environment and the registration of
// sub-app 13 start afresh and no test depends on another's order.
class SubAppInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // DatText and WriteDatText repeat this key as a literal; change all three together, or the
        // helpers can no longer read what the descriptor writes.
        FInstall.AddClient({.ConfigFileKey = "sub-app-key"});
        FAppDir = FInstall.Root() / "apps" / "13";
        auto& app = FPlatform.AddSubApp("13", "个税申报", FAppDir);
        app.Enabled = false;
    }

    // A descriptor as the root makes it.
    rtl::Ref<TSubAppInfo> Descriptor(const char* code, const char* shortName = "") {
        // Init comes before the update, and the error text is streamed so that a failed update
        // explains itself. The checks are EXPECT because googletest's ASSERT macros return without
        // a value and cannot be used in a function that returns one.
        auto info = rtl::MakeRef<TSubAppInfo>();
        EXPECT_EQ(info->Init(), 0);
        EXPECT_EQ(info->UpdateByAppCode(code, shortName), 0) << info->GetErrorInfo()->GetErrorMsg();
        return info;
    }

    std::string DatFile() const { return (FAppDir / "SysConfig.dat").string(); }

    // The plain text of "SysConfig.dat", decrypted with the installation's key.
    std::string DatText() const {
        std::string plain;
        // A failed decryption marks the test as failed but does not stop it; the caller then gets
        // whatever is in the string.
        EXPECT_TRUE(
            svclib::TBaseFuncs().DecryptBytes(LoadStringFromFile(DatFile()), "sub-app-key", plain));
        return plain;
    }

    void WriteDatText(std::string_view plain) const {
        std::string cipher;
        // ASSERT leaves only this helper, not the calling test, so after a failure the file is not
        // written but the test runs on.
        ASSERT_TRUE(svclib::TBaseFuncs().EncryptBytes(plain, "sub-app-key", cipher));
        SaveStringToFile(cipher, DatFile());
    }

    // FInstall and FPlatform are references obtained from FEnv, and members are initialised in the
    // order of their declaration, so FEnv has to stay first.
    testenv::TGlobalVarsEnv FEnv;
    testsupport::TFixtureInstall& FInstall = FEnv.Install();
    testsupport::TFakePlatformManager& FPlatform = FEnv.Platform();
    fs::path FAppDir;
};

// The position of a property is part of what is tested: inserting a name in the middle shifts the
// index of those after it and fails here.
TEST_F(SubAppInfoTest, PublishesItsPropertiesInOrder) {
    const std::vector<std::string> names = {"MainViewHandle",
                                            "Code",
                                            "ProductCode",
                                            "Name",
                                            "ShortName",
                                            "Version",
                                            "FrameLowVersion",
                                            "UserDataPath",
                                            "SJLY",
                                            "SFVossik",
                                            "Enable",
                                            "DbcFile",
                                            "SysConfigFile",
                                            "SysConfigDatFile",
                                            "UserConfigFile",
                                            "DUDIPath",
                                            "Path",
                                            "TempPath",
                                            "ModulesPath",
                                            "DUDIUpgradePath",
                                            "ReportsPath",
                                            "TemplatesPath",
                                            "DataPath",
                                            "HelpPath",
                                            "ConfigsPath",
                                            "ColumnInfoPath",
                                            "MiscPath",
                                            "BusinModulesPath",
                                            "BusinConfigPath",
                                            "BaseModulesPath",
                                            "ImagesPath",
                                            "BplPath",
                                            "QueryDataPath"};
    // Neither Init nor UpdateByAppCode has run: the property table must be complete on a newly
    // made object.
    auto info = rtl::MakeRef<TSubAppInfo>();
    // An assertion, so that the loop below never asks for an index beyond the table; it also
    // catches a property added without a name in the list.
    ASSERT_EQ(info->PropCount(), static_cast<int32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(info->PropName(int32_t(i)), names[i]);
}

TEST_F(SubAppInfoTest, FoldersHangBelowTheirRoots) {
    auto info = Descriptor("13");
    // Folder properties end in a slash while file properties do not, so callers can append a name
    // directly.
    const std::string path = FAppDir.string() + "/";
    const std::string dudi = FInstall.Root().string() + "/";
    // Until SetUserDataPath is called, the user data folder lies below the sub-app's own folder.
    const std::string user = path + "UserData/";
    const std::pair<const char*, std::string> folders[] = {
        {"Path", path},
        {"DUDIPath", dudi},
        {"TempPath", path + "temp/"},
        {"ModulesPath", path + "Modules/"},
        {"DUDIUpgradePath", path + "DUDIUpgrade/"},
        {"ReportsPath", path + "Report/"},
        {"TemplatesPath", path + "Misc/Template/"},
        {"HelpPath", path + "Help/"},
        {"ConfigsPath", path + "Configs/"},
        {"ColumnInfoPath", path + "Configs/ColumnInfos/"},
        {"MiscPath", path + "Misc/"},
        {"ImagesPath", path + "Image/"},
        {"BplPath", path + "Bpl/"},
        {"QueryDataPath", path + "QueryData/"},
        {"DataPath", user + "Data/"},
        {"BusinModulesPath", dudi + "KTCORE/"},
        {"BusinConfigPath", dudi + "KTCORE/Configs/"},
        {"BaseModulesPath", dudi + "KTCORE/Base/"},
        {"SysConfigDatFile", path + "SysConfig.dat"},
        {"SysConfigFile", path + "SysConfig.ini"},
        {"UserConfigFile", path + "UserConfig.ini"},
        {"DbcFile", path + "AppComs/DB/Data.dbc"},
    };
    for (const auto& [name, value] : folders)
        EXPECT_EQ(info->GetPropTextByName(name), value) << name;
    // The rules folder is not among the published properties, so it can be checked through its
    // getter alone.
    EXPECT_EQ(info->GetRulesPath(), path + "Rules/");
    EXPECT_EQ(info->GetColumnInfoPath(), path + "Configs/ColumnInfos/");
    EXPECT_EQ(info->GetBaseModulesPath(), dudi + "KTCORE/Base/");
    // Nothing in this test creates the temporary folder, yet it must exist once the descriptor has
    // been filled.
    EXPECT_TRUE(fs::is_directory(info->GetTempPath()));
    // Computed on every call: a new folder moves them all.
    info->SetPath("/elsewhere/");
    EXPECT_EQ(info->GetModulesPath(), "/elsewhere/Modules/");
    // The data folder hangs below the user data folder and not below Path, so it is moved by its
    // own setter.
    info->SetUserDataPath("/users/u1/");
    EXPECT_EQ(info->GetDataPath(), "/users/u1/Data/");
}

// SetUp does not register code 57. Its descriptor takes the installation root as both Path and
// DUDIPath, where sub-app 13 has two different folders.
TEST_F(SubAppInfoTest, TheClientsDescriptorHasOneFolder) {
    auto info = Descriptor("57");
    EXPECT_EQ(info->GetDUDIPath(), info->GetPath());
    EXPECT_EQ(info->GetPath(), FInstall.Root().string() + "/");
}

TEST_F(SubAppInfoTest, FillsItselfFromTheHost) {
    auto info = Descriptor("13");
    EXPECT_EQ(info->GetCode(), "13");
    EXPECT_EQ(info->GetName(), "个税申报");
    // No short name given: the name serves.
    EXPECT_EQ(info->GetShortName(), "个税申报");
    // Follows the flag that SetUp switched off on the registered sub-app.
    EXPECT_FALSE(info->GetEnable());
    EXPECT_EQ(info->GetProductCode(), "P13");
    EXPECT_EQ(info->GetVersion(), "V1.0.13");
    EXPECT_EQ(info->GetFrameLowVersion(), "V1.0");
    EXPECT_EQ(info->GetSJLY(), 0);
    // A short name passed in takes precedence over the fallback to the name checked above.
    EXPECT_EQ(Descriptor("13", "申报")->GetShortName(), "申报");
    // The common functions take the temporary folder of the last descriptor filled.
    EXPECT_EQ(GetBaseFuncs()->GetTempFolder(), (FAppDir / "temp/").string());
    // Two descriptors have been filled by now, but both for sub-app 13, so the folder is the same
    // for either.
    EXPECT_EQ(GetBaseFuncs()->GetTempFolder(), info->GetTempPath());
}

TEST_F(SubAppInfoTest, ListenersHearTheChangesOfTheUpdate) {
    auto info = rtl::MakeRef<TSubAppInfo>();
    // A set, because only the presence of a name matters, not how many notifications carry it or
    // in which order.
    std::set<std::string> heard;
    info->AddNotify("probe", [&](svclib::INamedStringList* changes) {
        for (const auto& change : ReadChanges(changes)) heard.insert(change.Name);
    });
    ASSERT_EQ(info->UpdateByAppCode("13", ""), 0);
    for (const char* name : {"Code", "ShortName", "Name", "Path", "DUDIPath", "TempPath"})
        EXPECT_TRUE(heard.count(name)) << name;
    // The path of this file is computed from Path, so its value does change with the update, but
    // computed properties like it are not announced under their own names.
    EXPECT_FALSE(heard.count("DbcFile"));
    heard.clear();
    // This setter stores its value silently, in contrast to SetMainViewHandle below, which
    // notifies.
    info->SetSFVossik(true);
    EXPECT_TRUE(info->GetSFVossik());
    EXPECT_TRUE(heard.empty());
    info->SetMainViewHandle(4711);
    EXPECT_TRUE(heard.count("MainViewHandle"));
    EXPECT_EQ(info->GetMainViewHandle(), 4711u);
}

TEST_F(SubAppInfoTest, AFailingUpdateReportsMinusOne) {
    // A regular file stands where the sub-app's folder should be, so no temporary folder can be
    // created below it and the update has to fail. The braces close the stream, which puts the
    // byte on disk before the path is used.
    const fs::path blocker = FInstall.Root() / "blocker";
    { std::ofstream(blocker) << "x"; }
    FPlatform.AddSubApp("13", "个税申报", blocker);
    auto info = rtl::MakeRef<TSubAppInfo>();
    EXPECT_EQ(info->UpdateByAppCode("13", ""), -1);
    EXPECT_EQ(info->GetErrorInfo()->GetErrorCode(), ErrorCodeException);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the message begins with the method's name.
    EXPECT_EQ(info->GetErrorInfo()->GetErrorMsg().rfind("[TSubAppInfo.UpdateByAppCode]", 0), 0u);
    // What was set before the failure stays.
    EXPECT_EQ(info->GetCode(), "13");
}

TEST_F(SubAppInfoTest, SysConfigDatIsCreatedEncryptedAndReadOnce) {
    auto info = Descriptor("13");
    // Filling a descriptor does not touch the file; it is the first read that creates it.
    ASSERT_FALSE(fs::exists(DatFile()));
    EXPECT_EQ(info->ReadSysConfigDat("Main", "PageSize", "50"), "50");
    ASSERT_TRUE(fs::exists(DatFile()));
    // The default handed to the read is returned but not saved: the new file decrypts to an empty
    // text.
    EXPECT_EQ(DatText(), "");
    // Changed on disk after the first read: not seen by this descriptor.
    WriteDatText("[Main]\nPageSize=80\n");
    EXPECT_EQ(info->ReadSysConfigDat("Main", "PageSize", "50"), "50");
    // The second descriptor has no memory of the file, so it reads 80 from disk while the first
    // still answers 50.
    EXPECT_EQ(Descriptor("13")->ReadSysConfigDat("Main", "PageSize", "50"), "80");
}

TEST_F(SubAppInfoTest, AWrittenValueIsSeenAtOnceAndStoredEncrypted) {
    auto info = Descriptor("13");
    // Writing first creates the file too.
    ASSERT_TRUE(info->WriteSysConfigDat("Main", "BlockSize", "2000"));
    EXPECT_EQ(info->ReadSysConfigDat("Main", "BlockSize", ""), "2000");
    const std::string onDisk = LoadStringFromFile(DatFile());
    // Finding the key's name in the raw bytes would mean that the text was stored in the clear.
    EXPECT_EQ(onDisk.find("BlockSize"), std::string::npos);
    EXPECT_NE(DatText().find("BlockSize=2000"), std::string::npos);
    // A new descriptor has to go to the disk, which proves that the value was saved and not just
    // remembered.
    EXPECT_EQ(Descriptor("13")->ReadSysConfigDat("Main", "BlockSize", ""), "2000");
    // No decrypted copy is left beside it.
    for (const auto& entry : fs::directory_iterator(FAppDir))
        EXPECT_FALSE(entry.path().filename().string().starts_with("SysConfig.dat."));
}

TEST_F(SubAppInfoTest, AFileThatCannotBeDecryptedGivesDefaultsAndRefusesWrites) {
    // The unreadable file must be in place before the first access, so its folder is made by hand.
    fs::create_directories(FAppDir);
    SaveStringToFile("not encrypted", DatFile());
    auto info = Descriptor("13");
    EXPECT_EQ(info->ReadSysConfigDat("Main", "PageSize", "50"), "50");
    EXPECT_FALSE(info->WriteSysConfigDat("Main", "PageSize", "60"));
    EXPECT_NE(info->GetErrorInfo()->GetErrorMsg().find("[TSubAppInfo.WriteSysConfigDat]"),
              std::string::npos);
    // The refused write must leave the bytes as they were, since saving would replace settings
    // that could not be read.
    EXPECT_EQ(LoadStringFromFile(DatFile()), "not encrypted");
    // Once the file can be decrypted, the next access reads it.
    WriteDatText("[Main]\nPageSize=70\n");
    // A failed read is not remembered, unlike a successful one, so the same descriptor recovers
    // without being made anew.
    EXPECT_EQ(info->ReadSysConfigDat("Main", "PageSize", "50"), "70");
}

// These files are stored in the clear, and their writers return false on refusal. The key "a=b" is
// refused because an INI reader splits at the equals sign and would find a key "a" with the value
// "b=1".
TEST_F(SubAppInfoTest, PlainConfigurationFiles) {
    auto info = Descriptor("13");
    fs::create_directories(FAppDir);
    EXPECT_EQ(info->ReadSysConfigIni("Net", "Server", "none"), "none");
    ASSERT_TRUE(info->WriteSysConfigIni("Net", "Server", "tax.example"));
    EXPECT_EQ(info->ReadSysConfigIni("Net", "Server", "none"), "tax.example");
    EXPECT_FALSE(info->UserConfigSectionExists("A7"));
    ASSERT_TRUE(info->WriteUserConfig("A7", "cryptType", "0006"));
    EXPECT_TRUE(info->UserConfigSectionExists("A7"));
    EXPECT_EQ(info->ReadUserConfig("A7", "cryptType", ""), "0006");
    info->EraseUserConfigSection("A7");
    EXPECT_FALSE(info->UserConfigSectionExists("A7"));
    // Opens the file directly, past the descriptor, to show that the value reached the disk as
    // plain INI text.
    EXPECT_EQ(rtl::TIniFile(FAppDir / "SysConfig.ini").ReadString("Net", "Server", ""),
              "tax.example");
    // A key an INI file cannot hold is refused, not lost silently.
    EXPECT_FALSE(info->WriteUserConfig("A7", "a=b", "1"));
}

TEST_F(SubAppInfoTest, NewTempFileNames) {
    auto info = Descriptor("13");
    const std::string first = info->NewTempFileName(".ini", "");
    const std::string second = info->NewTempFileName(".ini", "");
    EXPECT_NE(first, second);
    EXPECT_EQ(fs::path(first).parent_path(), fs::path(second).parent_path());
    // parent_path drops the trailing slash that GetTempPath carries, so it is added back for the
    // comparison.
    EXPECT_EQ(fs::path(first).parent_path().string() + "/", info->GetTempPath());
    // A GUID in braces with upper-case hexadecimal digits, followed by the extension exactly as
    // passed in.
    const std::regex shape(
        R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}\.ini)");
    EXPECT_TRUE(std::regex_match(fs::path(first).filename().string(), shape)) << first;
    // The method hands out a name and creates no file; creating it is left to the caller.
    EXPECT_FALSE(fs::exists(first));

    const std::string nested = info->NewTempFileName(".xml", "req/a");
    // With a subfolder given, the missing folders are created, here both levels of "req/a", so the
    // caller can open the file at once.
    EXPECT_TRUE(fs::is_directory(info->GetTempPath() + "req/a"));
    EXPECT_EQ(fs::path(nested).parent_path(), fs::path(info->GetTempPath() + "req/a"));
    // Each of these would leave the temporary folder: by a leading "..", by an absolute path, and
    // by climbing twice after going down once.
    for (const char* bad : {"../x", "/tmp/x", "a/../../b"})
        EXPECT_THROW(info->NewTempFileName(".ini", bad), rtl::Exception) << bad;
}

// What the descriptor makes holds requests, answers and settings: no other user may read it,
// whatever the umask.
TEST_F(SubAppInfoTest, TheTempFoldersAndTheEncryptedSettingsArePrivate) {
    // With this mask, default creation would give 0755 for folders and 0644 for files, so 0700 and
    // 0600 can only come from explicit modes. The mask belongs to the whole process, hence the
    // saved old value.
    const mode_t oldMask = ::umask(022);
    auto modeOf = [](const fs::path& p) {
        return static_cast<unsigned>(fs::status(p).permissions());
    };
    auto info = Descriptor("13");
    EXPECT_EQ(modeOf(info->GetTempPath()), 0700u);
    info->NewTempFileName(".xml", "req/a");
    // The folder in between counts too: restricting just the last level would leave "req" open to
    // others.
    EXPECT_EQ(modeOf(info->GetTempPath() + "req"), 0700u);
    EXPECT_EQ(modeOf(info->GetTempPath() + "req/a"), 0700u);
    ASSERT_TRUE(info->WriteSysConfigDat("Main", "BlockSize", "2000"));
    EXPECT_EQ(modeOf(DatFile()), 0600u);

    // A temporary folder left open by an older run is closed.
    fs::permissions(info->GetTempPath(), fs::perms(0755));
    // Filling a descriptor also tightens a folder that already exists, so 0755 goes back to 0700.
    EXPECT_EQ(modeOf(Descriptor("13")->GetTempPath()), 0700u);
    ::umask(oldMask);
}

}  // namespace
}  // namespace framework
