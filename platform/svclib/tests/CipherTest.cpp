#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "svclib/BaseFuncs.h"
#include "winapi/TempDir.h"

namespace svclib {
namespace {

namespace fs = std::filesystem;

constexpr const char* Key = "QzrwKT47PLAMUX";
// "ULVE", version, salt, IV in front; the tag behind.
constexpr size_t HeaderSize = 4 + 1 + 16 + 12;
constexpr size_t TagSize = 16;

std::string ReadFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<size_t>(fs::file_size(path)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<uint32_t> words(size / 4 + 1);
    for (uint32_t& w : words) w = gen();
    return std::string(reinterpret_cast<const char*>(words.data()), size);
}

class CipherTest : public ::testing::Test {
protected:
    // Names of everything in the folder: a failed call must leave no temporary file behind.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path Path(const char* name) const { return dir / name; }
    std::string Encrypted(const std::string& plain) {
        WriteAll(Path("plain.bin"), plain);
        EXPECT_TRUE(funcs->EncryptFile(Path("plain.bin"), Path("data.dat"), Key, 0));
        return ReadFileBytes(Path("data.dat"));
    }

    rtl::Ref<TBaseFuncs> funcs = rtl::MakeRef<TBaseFuncs>();
    fs::path dir = winapi::NewTempFolder("cipher");
    winapi::TRemoveGuard guard{dir};
};

TEST_F(CipherTest, FilesAndBytesRoundTrip) {
    const std::string plains[] = {
        "",
        "x",
        "<Connections><Connection Name=\"UlvKHDMainCon\"/></Connections>",
        "中文内容，GBK 与 UTF-8\r\n",
        RandomBytes(64 * 1024 - 1, 1),
        RandomBytes(64 * 1024, 2),
        RandomBytes(64 * 1024 + 1, 3),
        RandomBytes(3 * 1024 * 1024 + 7, 4),
    };
    for (const std::string& plain : plains) {
        SCOPED_TRACE(plain.size());
        const std::string cipher = Encrypted(plain);
        ASSERT_EQ(cipher.size(), HeaderSize + plain.size() + TagSize);
        EXPECT_EQ(cipher.substr(0, 5), std::string("ULVE\x01", 5));
        ASSERT_TRUE(funcs->DecryptFile(Path("data.dat"), Path("back.bin"), Key, 0));
        EXPECT_TRUE(ReadFileBytes(Path("back.bin")) == plain);

        // The memory form is the same format: either side reads the other's output.
        std::string back;
        ASSERT_TRUE(funcs->DecryptBytes(cipher, Key, back));
        EXPECT_TRUE(back == plain);
        std::string inMemory;
        ASSERT_TRUE(funcs->EncryptBytes(plain, Key, inMemory));
        WriteAll(Path("memory.dat"), inMemory);
        ASSERT_TRUE(funcs->DecryptFile(Path("memory.dat"), Path("back.bin"), Key, 0));
        EXPECT_TRUE(ReadFileBytes(Path("back.bin")) == plain);
    }
    EXPECT_EQ(Entries(),
              (std::vector<std::string>{"back.bin", "data.dat", "memory.dat", "plain.bin"}));
}

// The salt is drawn once per key text and process (the slow key derivation runs once); the IV is
// fresh every time.
TEST_F(CipherTest, OutputModesAndFreshIvPerEncryption) {
    const std::string first = Encrypted("same text");
    const std::string second = Encrypted("same text");
    EXPECT_EQ(first.substr(5, 16), second.substr(5, 16));
    EXPECT_NE(first.substr(21, 12), second.substr(21, 12));
    EXPECT_NE(first, second);
    ASSERT_TRUE(funcs->DecryptFile(Path("data.dat"), Path("back.bin"), Key, 0));
    EXPECT_EQ(fs::status(Path("back.bin")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(Path("data.dat")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

// Every way a file can be wrong: the call fails, writes nothing, and an existing destination
// keeps its content.
TEST_F(CipherTest, BadInputFailsWithoutOutput) {
    const std::string plain = RandomBytes(100 * 1024, 5);
    const std::string cipher = Encrypted(plain);
    auto flipped = [&](size_t at) {
        std::string bytes = cipher;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
        return bytes;
    };
    struct Case {
        const char* What;
        std::string Bytes;
        std::string KeyText;
    };
    const Case cases[] = {
        {"wrong key", cipher, "qmvr7381"},
        {"key differing in case", cipher, "qzrwkt47plamux"},
        {"empty key", cipher, ""},
        {"magic", flipped(0), Key},
        {"version", flipped(4), Key},
        {"salt", flipped(5), Key},
        {"IV", flipped(HeaderSize - 1), Key},
        {"first body byte", flipped(HeaderSize), Key},
        {"last body byte", flipped(cipher.size() - TagSize - 1), Key},
        {"tag", flipped(cipher.size() - 1), Key},
        {"empty file", "", Key},
        {"header only", cipher.substr(0, HeaderSize), Key},
        {"one byte short of the smallest file", cipher.substr(0, HeaderSize + TagSize - 1), Key},
        {"tag missing", cipher.substr(0, cipher.size() - TagSize), Key},
        {"last byte missing", cipher.substr(0, cipher.size() - 1), Key},
        {"byte appended", cipher + "x", Key},
        {"plain text", plain, Key},
    };
    WriteAll(Path("existing.xml"), "keep me");
    const auto before = Entries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        WriteAll(Path("bad.dat"), c.Bytes);
        EXPECT_FALSE(funcs->DecryptFile(Path("bad.dat"), Path("existing.xml"), c.KeyText, 0));
        EXPECT_EQ(ReadFileBytes(Path("existing.xml")), "keep me");
        std::string back = "stale";
        EXPECT_FALSE(funcs->DecryptBytes(c.Bytes, c.KeyText, back));
        EXPECT_EQ(back, "");
        fs::remove(Path("bad.dat"));
        EXPECT_EQ(Entries(), before);
    }
}

TEST_F(CipherTest, MissingFilesAndFoldersFail) {
    WriteAll(Path("plain.bin"), "text");
    struct Case {
        const char* What;
        fs::path Source, Dest;
    };
    const Case cases[] = {
        {"missing source", Path("absent.bin"), Path("out.dat")},
        {"source is a folder", dir, Path("out.dat")},
        {"empty source name", "", Path("out.dat")},
        {"destination folder missing", Path("plain.bin"), Path("no/such/out.dat")},
        {"destination is a folder", Path("plain.bin"), dir / ""},
        {"empty destination name", Path("plain.bin"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_FALSE(funcs->EncryptFile(c.Source, c.Dest, Key, 0));
        EXPECT_FALSE(funcs->DecryptFile(c.Source, c.Dest, Key, 0));
        EXPECT_EQ(Entries(), std::vector<std::string>{"plain.bin"});
    }
    EXPECT_FALSE(funcs->EncryptFile(Path("plain.bin"), Path("out.dat"), "", 0));
    std::string cipher = "stale";
    EXPECT_FALSE(funcs->EncryptBytes("text", "", cipher));
    EXPECT_EQ(cipher, "");
    EXPECT_EQ(Entries(), std::vector<std::string>{"plain.bin"});
}

TEST_F(CipherTest, DecryptDBConfigReplacesTheTemporaryFile) {
    const std::string xml =
        "<Connections><Connection Name=\"UlvKHDMainCon\" Type=\"SQLITE\" "
        "Database=\"Data/UlvKHD.db\"/></Connections>";
    Encrypted(xml);
    // The caller hands over a fresh empty temporary file, as GetTempFileName makes one.
    const fs::path xmlFile = funcs->GetTempFileName(".xml");
    winapi::TRemoveGuard xmlGuard(xmlFile);
    EXPECT_EQ(funcs->DecryptDBConfig(Path("data.dat"), xmlFile, "qmvr7381"), 1);
    EXPECT_EQ(ReadFileBytes(xmlFile), "");
    EXPECT_EQ(funcs->DecryptDBConfig(Path("data.dat"), xmlFile, Key), 0);
    EXPECT_EQ(ReadFileBytes(xmlFile), xml);
    // Encrypting and decrypting in place replaces the file.
    EXPECT_TRUE(funcs->EncryptFile(xmlFile, xmlFile, "qmvr7381", 1));
    EXPECT_NE(ReadFileBytes(xmlFile), xml);
    EXPECT_TRUE(funcs->DecryptFile(xmlFile, xmlFile, "qmvr7381", 1));
    EXPECT_EQ(ReadFileBytes(xmlFile), xml);
}

}  // namespace
}  // namespace svclib
