/*
 * Loads the built libulvcrypt.so from a temporary vendor folder and calls its exports through
 * function pointers, checking return codes, messages and the files written. The fixture lays out
 * the library, the client's keys and a medium folder before each test. What the library encrypts
 * is decrypted by calling the VendorCrypto functions directly, and the other way round, so the two
 * sides check each other. The media tests work through the folder named by the MediaFolderEnv
 * variable, which a test may unset to stand for an absent medium.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "vendors/cryptlib/TestKeys.h"
#include "vendors/cryptlib/UlvCryptApi.h"
#include "vendors/cryptlib/VendorCrypto.h"
#include "winapi/Module.h"
#include "winapi/TempDir.h"

namespace vendors {
namespace {

namespace fs = std::filesystem;

// The stream is opened in binary and read by iterators, so zero bytes and line ends arrive
// unchanged. A file that cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, closed at the end of the statement, so the bytes are on file before
// the next call reads them.
void WriteBytes(const fs::path& file, std::string_view text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The library loaded from a vendor folder of its own with the client's keys beside it, and a
// medium folder.
class UlvCryptTest : public ::testing::Test {
protected:
    // The folders must exist before the copies, and the library is loaded from its copy so that
    // the keys lie in the folder beside it. The client's private key and the server's public key
    // are the only ones copied: the pair the client needs to open answers and to seal requests.
    void SetUp() override {
        fs::create_directories(FDir / "vendors" / KeyFolderName);
        fs::create_directories(Medium());
        fs::copy_file(BuiltCryptLibrary(), FDir / "vendors" / "libulvcrypt.so");
        fs::copy_file(TestKeyFile(TTestKey::ClientPrivate), KeyDir() / ClientKeyFileName);
        fs::copy_file(TestKeyFile(TTestKey::ServerPublic), KeyDir() / ServerPublicKeyFileName);
        ASSERT_TRUE(FLibrary.Load(FDir / "vendors" / "libulvcrypt.so")) << FLibrary.LastError();
        setenv(MediaFolderEnv, Medium().c_str(), 1);
    }
    // The variable belongs to the process, so it would otherwise carry over into the next test.
    // Unsetting it twice does no harm.
    void TearDown() override { unsetenv(MediaFolderEnv); }

    fs::path KeyDir() const { return FDir / "vendors" / KeyFolderName; }
    fs::path Medium() const { return FDir / "medium"; }

    // Calls an encryption export with a message buffer of `messageSize` bytes.
    int32_t Crypt(const char* name, const fs::path& source, const fs::path& target,
                  std::string& message, int32_t messageSize = MessageBufferSize) {
        // A missing export is reported and answered with -2, a value no test expects, so it cannot
        // pass for the library's 0 or -1.
        auto proc = FLibrary.Proc<TCryptFile>(name);
        EXPECT_NE(proc, nullptr) << name;
        if (!proc) return -2;
        // The buffer starts full of 0x7F instead of zeros, so a message without its closing zero
        // shows up as trailing filler; strnlen keeps the search inside the buffer even then.
        std::string buffer(static_cast<size_t>(messageSize), '\x7F');
        const int32_t result = proc(source.c_str(), target.c_str(), buffer.data(), messageSize);
        message = buffer.substr(0, strnlen(buffer.data(), buffer.size()));
        return result;
    }

    // A failed read is recorded as a test failure but does not stop the test; the caller then goes
    // on with whatever `pem` holds.
    static std::string Pem(TTestKey key) {
        std::string pem, error;
        EXPECT_TRUE(ReadKeyFile(TestKeyFile(key), pem, error));
        return pem;
    }

    // The order of these members matters: FGuard is built from FDir, and FLibrary, declared last,
    // is destroyed first, before the guard of the folder it was loaded from.
    fs::path FDir = winapi::NewTempFolder("ulvcrypt");
    winapi::TRemoveGuard FGuard{FDir};
    winapi::TLibrary FLibrary;
};

// Each direction uses the library for one half only. The request is sealed by the export and
// opened with the server's private key, which the library's folder does not hold; the answer is
// sealed here for the client and opened by the export.
TEST_F(UlvCryptTest, RequestsReachTheServerAndAnswersTheClient) {
    WriteBytes(FDir / "request.zip", "request body");
    std::string message;
    ASSERT_EQ(Crypt(EncryptFileExport, FDir / "request.zip", FDir / "request_Encrpt.dat", message),
              0)
        << message;
    std::string atServer, error;
    ASSERT_TRUE(DecryptAtServer(ReadBytes(FDir / "request_Encrpt.dat"),
                                Pem(TTestKey::ServerPrivate), atServer, error))
        << error;
    EXPECT_EQ(atServer, "request body");

    std::string answer;
    ASSERT_TRUE(EncryptAnswer("answer body", Pem(TTestKey::ClientPublic), answer, error));
    WriteBytes(FDir / "answer.dat", answer);
    ASSERT_EQ(Crypt(DecryptFileExport, FDir / "answer.dat", FDir / "answer_Decrpt.dat", message), 0)
        << message;
    EXPECT_EQ(ReadBytes(FDir / "answer_Decrpt.dat"), "answer body");
}

// The answer is well formed but sealed for a stranger's key, so the failure comes from the
// client's private key not fitting, and no output file may appear.
TEST_F(UlvCryptTest, AnswerForAnotherClientFailsWithoutTarget) {
    std::string sealed, error, message;
    ASSERT_TRUE(EncryptAnswer("answer", Pem(TTestKey::StrangerPublic), sealed, error));
    WriteBytes(FDir / "answer.dat", sealed);
    EXPECT_EQ(Crypt(DecryptFileExport, FDir / "answer.dat", FDir / "out.dat", message), -1);
    EXPECT_EQ(message, "解密失败：密钥不匹配或密文已损坏。");
    EXPECT_FALSE(fs::exists(FDir / "out.dat"));
}

// The key is removed after SetUp has loaded the library, so the test holds only if the key file is
// looked for at the call and not at loading. The message is compared up to the bracket.
TEST_F(UlvCryptTest, MissingKeyIsReported) {
    fs::remove(KeyDir() / ServerPublicKeyFileName);
    WriteBytes(FDir / "request.zip", "x");
    std::string message;
    EXPECT_EQ(Crypt(EncryptFileExport, FDir / "request.zip", FDir / "out.dat", message), -1);
    EXPECT_TRUE(message.starts_with("无法读取密钥文件[")) << message;
    EXPECT_FALSE(fs::exists(FDir / "out.dat"));
}

TEST_F(UlvCryptTest, MessageIsCutToItsBufferAtACharacterBoundary) {
    std::string message;
    // "密文格式不正确。": three bytes a character; 8 bytes hold two characters and the zero.
    WriteBytes(FDir / "answer.dat", "not sealed");
    // Two characters take 6 bytes and the zero a seventh; the eighth byte could hold only a piece
    // of the third character, which must not appear.
    EXPECT_EQ(Crypt(DecryptFileExport, FDir / "answer.dat", FDir / "out.dat", message, 8), -1);
    EXPECT_EQ(message, "密文");
}

TEST_F(UlvCryptTest, MediaEntryPointsWorkOnTheMediumFolder) {
    WriteBytes(FDir / "a.zip", "A");
    WriteBytes(FDir / "b.txt", "B");
    std::array<char, FileListBufferSize> files{};
    const std::string list = (FDir / "a.zip").string() + "\r\n" + (FDir / "b.txt").string();
    // The list is copied without a terminator. Being shorter than the zeroed array, it leaves at
    // least one zero behind it to end the text.
    ASSERT_LT(list.size(), files.size());
    std::memcpy(files.data(), list.data(), list.size());
    std::array<char, MessageBufferSize> message{};
    // The media exports take the address of a buffer pointer, so each buffer needs a pointer
    // variable of its own.
    char* messagePtr = message.data();
    auto save = FLibrary.Proc<TSaveSBFileToMedia>(SaveSBFileToMediaExport);
    ASSERT_NE(save, nullptr);
    ASSERT_EQ(save(files.data(), &messagePtr), 0) << message.data();
    EXPECT_EQ(ReadBytes(Medium() / "b.txt"), "B");
    EXPECT_NE(std::string(message.data()).find((Medium() / "a.zip").string()), std::string::npos);

    // The newest archive is the one chosen.
    WriteBytes(Medium() / "older.zip", "old");
    // older.zip is written last but stamped one hour before a.zip, so the order of writing cannot
    // decide the choice. b.txt lies on the medium as well and must not be chosen.
    fs::last_write_time(Medium() / "older.zip",
                        fs::last_write_time(Medium() / "a.zip") - std::chrono::hours(1));
    std::array<char, PathBufferSize> path{};
    std::array<char, NameBufferSize> name{};
    char* pathPtr = path.data();
    char* namePtr = name.data();
    auto select = FLibrary.Proc<TSelectRevenueFile>(SelectRevenueFileExport);
    ASSERT_NE(select, nullptr);
    ASSERT_TRUE(select(&pathPtr, &namePtr, &messagePtr));
    EXPECT_EQ(std::string(path.data()), (Medium() / "a.zip").string());
    EXPECT_EQ(std::string(name.data()), "a.zip");

    // Cleared because the path left by the selection is the very one expected from the fetch,
    // which could otherwise pass without writing anything.
    path.fill('\0');
    auto fetch = FLibrary.Proc<TGetFKFileFromMedia>(GetFKFileFromMediaExport);
    ASSERT_NE(fetch, nullptr);
    ASSERT_EQ(fetch(&pathPtr, &messagePtr), 0);
    EXPECT_EQ(std::string(path.data()), (Medium() / "a.zip").string());
}

// The three failures share one message buffer, so each text is checked before the next call
// overwrites it. The medium folder exists but is empty at first; only the last step takes the
// medium away.
TEST_F(UlvCryptTest, MediaEntryPointsFailWithoutMediumOrFile) {
    std::array<char, PathBufferSize> path{};
    std::array<char, NameBufferSize> name{};
    std::array<char, MessageBufferSize> message{};
    char* pathPtr = path.data();
    char* namePtr = name.data();
    char* messagePtr = message.data();
    auto select = FLibrary.Proc<TSelectRevenueFile>(SelectRevenueFileExport);
    auto fetch = FLibrary.Proc<TGetFKFileFromMedia>(GetFKFileFromMediaExport);
    auto save = FLibrary.Proc<TSaveSBFileToMedia>(SaveSBFileToMediaExport);

    EXPECT_FALSE(select(&pathPtr, &namePtr, &messagePtr));
    EXPECT_STREQ(message.data(), "存储介质中没有可选的文件。");
    std::array<char, FileListBufferSize> files{};
    const std::string missing = (FDir / "missing.zip").string();
    std::memcpy(files.data(), missing.data(), missing.size());
    EXPECT_EQ(save(files.data(), &messagePtr), -1);
    EXPECT_EQ(std::string(message.data()), "文件不存在[" + missing + "]。");

    // Unset with the library already loaded, so the fetch must look at the variable when called.
    // The path must still be empty after the failed selection and the failed fetch.
    unsetenv(MediaFolderEnv);
    EXPECT_EQ(fetch(&pathPtr, &messagePtr), -1);
    EXPECT_STREQ(message.data(), "未检测到存储介质。");
    EXPECT_STREQ(path.data(), "");
}

}  // namespace
}  // namespace vendors
