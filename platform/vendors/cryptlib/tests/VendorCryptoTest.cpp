/*
 * Checks sealing and unsealing in memory and through files, using fixed test key pairs of a
 * server, a client and a stranger. Small helpers fetch a key or a sealed message and record a test
 * failure when that does not work. The tests then damage the message, the key or the file, and
 * check that the call fails with the expected kind of message and leaves its output alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "vendors/cryptlib/TestKeys.h"
#include "vendors/cryptlib/VendorCrypto.h"
#include "winapi/TempDir.h"

namespace vendors {
namespace {

// On failure the test goes on with whatever `pem` holds, and the recorded error tells why later
// checks fail.
std::string Key(TTestKey key) {
    std::string pem, error;
    EXPECT_TRUE(ReadKeyFile(TestKeyFile(key), pem, error)) << error;
    return pem;
}

// Always sealed for the server, so only TTestKey::ServerPrivate opens the result.
std::string Sealed(std::string_view plain) {
    std::string sealed, error;
    EXPECT_TRUE(EncryptForServer(plain, Key(TTestKey::ServerPublic), sealed, error)) << error;
    return sealed;
}

std::string ReadXmlFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteXmlFile(const std::filesystem::path& file, std::string_view text) {
    std::ofstream(file, std::ios::binary) << text;
}

TEST(VendorCryptoTest, RoundTripsEverySizeForBothDirections) {
    std::string large(1 << 20, '\0');
    // Gives a repeating pattern of 251 values, which does not line up with blocks of a power of
    // two: 7919 % 251 is 138, so the bytes begin 0, 138, 25. The product is computed in size_t, as
    // it would overflow an int near the end of the megabyte.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7919 % 251);
    for (const std::string& plain :
         {std::string(), std::string("x"), std::string("申报数据"), large}) {
        // `sealed` serves both directions, so the second sealing has to replace the first message
        // and not add to it. For the empty text a sealed message still holds its header and tag.
        std::string request, answer, sealed, error;
        ASSERT_TRUE(EncryptForServer(plain, Key(TTestKey::ServerPublic), sealed, error)) << error;
        EXPECT_TRUE(sealed.starts_with(SealMagic));
        ASSERT_TRUE(DecryptAtServer(sealed, Key(TTestKey::ServerPrivate), request, error)) << error;
        EXPECT_EQ(request, plain);
        ASSERT_TRUE(EncryptAnswer(plain, Key(TTestKey::ClientPublic), sealed, error)) << error;
        ASSERT_TRUE(DecryptAnswer(sealed, Key(TTestKey::ClientPrivate), answer, error)) << error;
        EXPECT_EQ(answer, plain);
    }
}

// Equal texts must not give equal messages, or an onlooker could tell that the same content was
// sent twice.
TEST(VendorCryptoTest, EverySealingTakesAFreshKey) {
    EXPECT_NE(Sealed("同一内容"), Sealed("同一内容"));
}

TEST(VendorCryptoTest, OnlyTheRecipientsKeyOpens) {
    const std::string sealed = Sealed("request");
    // The client's own private key is among the wrong ones: it opens answers, never requests.
    // `plain` starts with a text so that a failed call that clears or partly fills it is noticed.
    for (TTestKey wrong : {TTestKey::ClientPrivate, TTestKey::StrangerPrivate}) {
        std::string plain = "untouched", error;
        EXPECT_FALSE(Unseal(sealed, Key(wrong), plain, error));
        EXPECT_EQ(error, "解密失败：密钥不匹配或密文已损坏。");
        EXPECT_EQ(plain, "untouched");
    }
}

TEST(VendorCryptoTest, AnyChangedByteIsRefused) {
    const std::string sealed = Sealed("the body of a request file");
    // Magic, length, wrapped key, nonce, ciphertext, tag.
    const size_t wrappedEnd = SealMagic.size() + 2 + 256;
    // One position in each part: 0 in the magic, 9 in the length (256 becomes 257), 48 in the
    // wrapped key, 269 in the nonce, 282 in the ciphertext, and the last byte in the tag. The text
    // has 26 bytes, so the ciphertext runs from 278 to 303.
    for (size_t pos : {size_t(0), SealMagic.size() + 1, SealMagic.size() + 40, wrappedEnd + 3,
                       wrappedEnd + 12 + 4, sealed.size() - 1}) {
        std::string changed = sealed, plain, error;
        changed[pos] = static_cast<char>(changed[pos] ^ 0x01);
        EXPECT_FALSE(Unseal(changed, Key(TTestKey::ServerPrivate), plain, error)) << pos;
        EXPECT_FALSE(error.empty());
    }
}

TEST(VendorCryptoTest, TruncatedOrForeignInputIsRefused) {
    const std::string sealed = Sealed("abc");
    // Cuts to nothing, to the magic alone, to the 278 bytes before the ciphertext, and by one
    // byte. The last, 296 of 297 bytes, still has a possible shape, since the format stores no
    // ciphertext length; only the failing tag gives it away.
    for (size_t size :
         {size_t(0), SealMagic.size(), SealMagic.size() + 2 + 256 + 12, sealed.size() - 1}) {
        std::string plain, error;
        EXPECT_FALSE(Unseal(sealed.substr(0, size), Key(TTestKey::ServerPrivate), plain, error))
            << size;
    }
    std::string plain, error;
    // A zip signature in place of the magic must be reported as a wrong format, not as a key that
    // does not fit.
    EXPECT_FALSE(Unseal("PK\x03\x04 a zip archive", Key(TTestKey::ServerPrivate), plain, error));
    EXPECT_EQ(error, "密文格式不正确。");
}

TEST(VendorCryptoTest, UnusableKeysAreNamed) {
    std::string out, error;
    EXPECT_FALSE(Seal("x", "not a key", out, error));
    EXPECT_EQ(error, "公钥无效。");
    // The first 200 characters of a private key: PEM text without its end line, and of the wrong
    // kind.
    EXPECT_FALSE(Seal("x", Key(TTestKey::ServerPrivate).substr(0, 200), out, error));
    EXPECT_EQ(error, "公钥无效。");
    // The message itself is sound, so the public key given as the private one is the only cause of
    // failure. `out` goes through all three calls and must still be empty.
    EXPECT_FALSE(Unseal(Sealed("x"), Key(TTestKey::ServerPublic), out, error));
    EXPECT_EQ(error, "私钥无效。");
    EXPECT_TRUE(out.empty());
}

class VendorCryptoFileTest : public ::testing::Test {
protected:
    // FGuard is built from FDir and so must be declared after it.
    std::filesystem::path FDir = winapi::NewTempFolder("vendorcrypto");
    winapi::TRemoveGuard FGuard{FDir};
};

TEST_F(VendorCryptoFileTest, FilesRoundTrip) {
    WriteXmlFile(FDir / "plain.xml", "<SB>1</SB>");
    std::string error;
    ASSERT_TRUE(SealFile(FDir / "plain.xml", FDir / "sealed.dat",
                         TestKeyFile(TTestKey::ServerPublic), error))
        << error;
    ASSERT_TRUE(UnsealFile(FDir / "sealed.dat", FDir / "back.xml",
                           TestKeyFile(TTestKey::ServerPrivate), error))
        << error;
    EXPECT_EQ(ReadXmlFile(FDir / "back.xml"), "<SB>1</SB>");
}

TEST_F(VendorCryptoFileTest, FailuresLeaveNoTarget) {
    WriteXmlFile(FDir / "plain.xml", "<SB>1</SB>");
    std::string error;
    ASSERT_TRUE(SealFile(FDir / "plain.xml", FDir / "sealed.dat",
                         TestKeyFile(TTestKey::ServerPublic), error));
    // Each case has one thing wrong: a missing source, a folder as source, a missing key file, a
    // key that does not fit, and an unsealed file given to unsealing with the right key. `Error`
    // is only the beginning of the expected message, and `Seal` chooses the direction.
    struct TCase {
        std::filesystem::path Source, Key;
        bool Seal;
        std::string Error;
    } cases[] = {
        {FDir / "missing.xml", TestKeyFile(TTestKey::ServerPublic), true, "无法读取文件["},
        {FDir, TestKeyFile(TTestKey::ServerPublic), true, "无法读取文件["},
        {FDir / "plain.xml", FDir / "nokey.pem", true, "无法读取密钥文件["},
        {FDir / "sealed.dat", TestKeyFile(TTestKey::StrangerPrivate), false, "解密失败"},
        {FDir / "plain.xml", TestKeyFile(TTestKey::ServerPrivate), false, "密文格式不正确"},
    };
    for (const TCase& c : cases) {
        // The same target serves every case, since none may create it; one left behind by a case
        // is reported at that case.
        const std::filesystem::path target = FDir / "target.dat";
        const bool ok = c.Seal ? SealFile(c.Source, target, c.Key, error)
                               : UnsealFile(c.Source, target, c.Key, error);
        EXPECT_FALSE(ok) << c.Source;
        EXPECT_TRUE(error.starts_with(c.Error)) << error;
        EXPECT_FALSE(std::filesystem::exists(target)) << c.Source;
    }
}

}  // namespace
}  // namespace vendors
