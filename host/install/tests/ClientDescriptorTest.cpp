// The client's descriptor in an installation: the earlier layout takes its presence for "the new
// client is installed", and a reader of the installation's key gets the version back. A reused
// installation leaves an unchanged descriptor; a changed version or key writes it again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "InstallTestFiles.h"
#include "framework/cipher/f_VornDESCryptFile.h"
#include "framework/config/f_InstallSettings.h"
#include "host/install/HostInstall.h"
#include "winapi/TempDir.h"

namespace host {
namespace {

namespace fs = std::filesystem;

using installtest::Inode;
using installtest::Read;

class ClientDescriptorTest : public ::testing::Test {
protected:
    winapi::TRemoveGuard Folder{winapi::NewTempFolder("descriptor")};
    fs::path Root = Folder.Path();
    fs::path File = Root / ClientDescriptorEntry;

    // What a reader with the installation's key finds in it; "<unreadable>" otherwise.
    std::string Plain() {
        std::string plain;
        const int result = shellview::DecryptDigestText(
            Read(File), InstallKey(Root, framework::DBConfigKeyName), plain);
        return result == shellview::prWritten ? plain : "<unreadable>";
    }
};

TEST_F(ClientDescriptorTest, HoldsTheVersionUnderTheInstallationsKey) {
    WriteInstallKeys(Root, "OwnKeyOfThisOne");
    WriteClientDescriptor(Root, "V1.0.0");
    EXPECT_EQ(Plain(), "<SUBAPP><VERSION>V1.0.0</VERSION></SUBAPP>");
    EXPECT_EQ(Read(File), shellview::PackageText(Plain(), "OwnKeyOfThisOne"));
}

TEST_F(ClientDescriptorTest, AReusedInstallationWritesItOnlyWhenItChanged) {
    WriteClientDescriptor(Root, "V1.0.0");
    const ino_t first = Inode(File);
    WriteClientDescriptor(Root, "V1.0.0");
    EXPECT_EQ(Inode(File), first);

    const struct {
        const char* Case;
        void (*Change)(const fs::path& root, const fs::path& file);
        std::string Version;
    } cases[] = {
        {"a new version", [](const fs::path&, const fs::path&) {}, "V1.0.1"},
        {"a damaged copy of the same size",
         [](const fs::path&, const fs::path& file) {
             std::string bytes = Read(file);
             bytes.back() ^= 0x55;
             std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
         },
         "V1.0.1"},
        {"an empty file", [](const fs::path&, const fs::path& file) { std::ofstream{file}; },
         "V1.0.1"},
        {"the installation's own key",
         [](const fs::path& root, const fs::path&) { WriteInstallKeys(root, "AnotherKey"); },
         "V1.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        c.Change(Root, File);
        const ino_t before = Inode(File);
        WriteClientDescriptor(Root, c.Version);
        EXPECT_NE(Inode(File), before);
        EXPECT_EQ(Plain(), "<SUBAPP><VERSION>" + c.Version + "</VERSION></SUBAPP>");
    }
}

TEST_F(ClientDescriptorTest, TheVersionIsWrittenAsXmlText) {
    WriteClientDescriptor(Root, "V1<&>");
    EXPECT_EQ(Plain(), "<SUBAPP><VERSION>V1&lt;&amp;&gt;</VERSION></SUBAPP>");
}

}  // namespace
}  // namespace host
