// Short texts encrypted for the tax server, as the platform managers answer them.
#include "host/core/RsaText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/core/HostPlatformManager.h"
#include "taxsim/RsaText.h"
#include "testing/FixtureInstall.h"
#include "vendors/cryptlib/TestKeys.h"
#include "winapi/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Stream buffer iterators copy the bytes unformatted, white space included. A file that cannot
    // be opened gives an empty string, not an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Pem(vendors::TTestKey key) { return ReadAll(vendors::TestKeyFile(key)); }

// Every ".pem" file below `folder`.
std::vector<fs::path> PemFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    // The error-code overloads keep the walk from throwing: a folder that cannot be opened, or a
    // failing step, ends the loop with what was found so far.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".pem") found.push_back(it->path());
    return found;
}

class RsaTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stores the server's public key under KeyText before every test. SetUp runs after the
        // members are initialized, so the folder and both values are ready.
        host::WriteRsaKeyFile(KeyFile, KeyText, Pem(vendors::TTestKey::ServerPublic));
    }

    // The block the server finds: decrypted raw with its private key.
    static std::string Block(const std::string& base64) {
        std::string block;
        // A failed decryption is recorded but does not stop the test, so callers check the block's
        // size before they index into it.
        EXPECT_TRUE(taxsim::DecryptRsaBlock(base64, Pem(vendors::TTestKey::ServerPrivate), block));
        return block;
    }

    winapi::TRemoveGuard Folder{winapi::NewTempFolder("rsatext")};
    // Built from Folder, which therefore has to be declared before it.
    fs::path KeyFile = Folder.Path() / host::RsaKeyFileName;
    std::string KeyText = "qmvr7381";
};

TEST_F(RsaTextTest, TheBlockIsTypeTwoWithEightMarkBytesBeforeTheText) {
    // A block of 256 bytes gives up 11: two leading bytes, at least eight bytes of filler and the
    // zero before the text. That leaves 245 for the longest text.
    const std::string longest(256 - 11, 'x');
    for (const std::string& text :
         {std::string(), std::string("91110108MA0000000X"), std::string("申报密码"), longest}) {
        SCOPED_TRACE(text.size());
        std::string result, error;
        ASSERT_TRUE(host::RSAStringEncrypt(KeyFile, KeyText, text, result, error)) << error;
        // Base64 lines of 64 characters, each ended by a line feed; one block of the key's size.
        ASSERT_EQ(result.back(), '\n');
        size_t at = 0;
        size_t base64 = 0;
        // Walks line by line and adds up the characters without the line feeds. Only the last line
        // may be shorter than 64: 344 characters make five full lines and one of 24.
        while (at < result.size()) {
            const size_t end = result.find('\n', at);
            ASSERT_NE(end, std::string::npos);
            EXPECT_LE(end - at, 64u);
            if (end + 1 < result.size()) EXPECT_EQ(end - at, 64u);
            base64 += end - at;
            at = end + 1;
        }
        // Base64 turns each started group of three bytes into four characters: 256 bytes are 86
        // groups, hence 344.
        EXPECT_EQ(base64, 344u);  // 256 bytes

        const std::string block = Block(result);
        ASSERT_EQ(block.size(), 256u);
        EXPECT_EQ(block[0], '\x00');
        EXPECT_EQ(block[1], '\x02');
        // Index of the zero that ends the filler. For the 18-character text it is 256 - 1 - 18 =
        // 237, and the text starts at 238. The filler itself may hold no zero, because the reader
        // takes the first one as its end.
        const size_t fillerEnd = 256 - 1 - text.size();
        EXPECT_EQ(block[fillerEnd], '\x00');
        for (size_t i = 2; i < fillerEnd; ++i) EXPECT_NE(block[i], '\x00') << i;
        // With the longest text fillerEnd is 10, so these eight marks at 2 to 9 are the entire
        // filler and no random byte is left.
        EXPECT_EQ(block.substr(fillerEnd - 8, 8), std::string(8, '\x03'));
        EXPECT_EQ(block.substr(fillerEnd + 1), text);

        std::string opened;
        EXPECT_TRUE(taxsim::OpenRsaText(result, Pem(vendors::TTestKey::ServerPrivate), opened));
        EXPECT_EQ(opened, text);
    }
}

TEST_F(RsaTextTest, EachEncryptionHasFreshFiller) {
    std::string first, second, error;
    ASSERT_TRUE(host::RSAStringEncrypt(KeyFile, KeyText, "same", first, error));
    ASSERT_TRUE(host::RSAStringEncrypt(KeyFile, KeyText, "same", second, error));
    EXPECT_NE(first, second);
    // The text is the same in both, so blocks that differ after decryption must differ in their
    // filler.
    EXPECT_NE(Block(first), Block(second));
}

TEST_F(RsaTextTest, FailuresLeaveTheResultAndWriteNoKeyInTheClear) {
    const fs::path notAKey = Folder.Path() / "notakey.pm";
    // Wrapped with the right file key, so opening the file succeeds and the failure has to come
    // from the contents. The private key below is stored in the same way.
    host::WriteRsaKeyFile(notAKey, KeyText, "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n");
    const fs::path tooLarge = Folder.Path() / "large.pm";
    std::ofstream(tooLarge) << std::string(host::MaxRsaKeyFileSize + 1, 'A');
    const fs::path privateKey = Folder.Path() / "private.pm";
    host::WriteRsaKeyFile(privateKey, KeyText, Pem(vendors::TTestKey::ServerPrivate));
    struct Case {
        const char* Name;
        fs::path File;
        std::string Key;
        std::string Text;
    };
    // Each row spoils one thing and keeps the rest valid. The last text has 246 bytes, one more
    // than the 245 that fit.
    const Case cases[] = {
        {"missing file", Folder.Path() / "none.pm", KeyText, "x"},
        {"another file key", KeyFile, "other-key", "x"},
        {"no key inside", notAKey, KeyText, "x"},
        {"too large", tooLarge, KeyText, "x"},
        {"a private key only", privateKey, KeyText, "x"},
        {"one byte too long", KeyFile, KeyText, std::string(256 - 10, 'x')},
    };
    for (const Case& c : cases) {
        // Both are set anew for each row, so an error text cannot be left over from the row
        // before.
        std::string result = "untouched", error;
        EXPECT_FALSE(host::RSAStringEncrypt(c.File, c.Key, c.Text, result, error)) << c.Name;
        EXPECT_EQ(result, "untouched") << c.Name;
        EXPECT_FALSE(error.empty()) << c.Name;
    }
    // The fixture's own files end in ".pm", so a ".pem" found here or in the private temporary
    // folder could only be a key written out in the clear and left behind by a failed call.
    EXPECT_TRUE(PemFiles(Folder.Path()).empty());
    EXPECT_TRUE(PemFiles(winapi::PrivateTempDir()).empty());
    // The key file itself is no PEM text.
    EXPECT_EQ(ReadAll(KeyFile).find("BEGIN PUBLIC KEY"), std::string::npos);
}

TEST(HostRsaTextTest, TheHostsPlatformManagerEncryptsWithTheInstallationsServerKey) {
    testsupport::TFixtureInstall install;
    // Made while the installation has no key; the same manager succeeds later, so it looks for the
    // key at each call and does not remember the failure.
    auto manager = rtl::MakeRef<host::THostPlatformManager>(install.Root());
    std::string encrypted = "untouched";
    // No key laid down yet.
    EXPECT_FALSE(manager->RsaEncryptText("10013101000000000001", encrypted));
    EXPECT_EQ(encrypted, "untouched");

    // This file key differs from the fixture's KeyText. The manager is given only the root and the
    // text, so it has to find the file key in the installation by itself.
    install.AddClient({.ConfigFileKey = "own-file-key"});
    install.AddCryptVendor();
    ASSERT_TRUE(fs::is_regular_file(install.ClientDir() / host::RsaKeyFileName));
    ASSERT_TRUE(manager->RsaEncryptText("10013101000000000001", encrypted));
    std::string opened;
    ASSERT_TRUE(taxsim::OpenRsaText(encrypted, Pem(vendors::TTestKey::ServerPrivate), opened));
    EXPECT_EQ(opened, "10013101000000000001");
    // Another server's key does not read it.
    EXPECT_FALSE(taxsim::OpenRsaText(encrypted, Pem(vendors::TTestKey::StrangerPrivate), opened) &&
                 opened == "10013101000000000001");
}

}  // namespace
