/*
 * Checks the DES unit from the bottom up, each layer measured against the one below. Fixed known
 * answers pin the single block; the text tests then compare DESCipherBytes with blocks run through
 * TDes, and the file and package tests take DESCipherBytes and PackageText as their expected
 * values. When several groups fail, the earliest one is therefore the place to start. The file
 * tests work in the temporary folder of the CipherFiles fixture and look at modes and leftover
 * names as well as content. The last test changes an environment variable of the whole process and
 * unsets it at its end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "framework/config/f_InstallSettings.h"
#include "rtl/Exceptions.h"
#include "framework/cipher/f_VornDESCryptFile.h"
#include "winapi/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace shellview;

// Takes two digits at a time; a single digit left over at the end is ignored.
std::string FromHex(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

std::string ToHex(std::string_view bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string out;
    // unsigned char matters: a signed char from 0x80 up would shift to a negative index into
    // Digits.
    for (unsigned char c : bytes) {
        out += Digits[c >> 4];
        out += Digits[c & 15];
    }
    return out;
}

// A key text whose code units are the given bytes.
std::u16string KeyOfBytes(std::string_view bytes) {
    // One unit for each byte, so 8 bytes fill the key exactly and no "?" is added.
    std::u16string key;
    for (unsigned char c : bytes) key += static_cast<char16_t>(c);
    return key;
}

// Works on its own copy, so the caller's text stays as it was. `bytes` must hold at least 8 bytes;
// only the first 8 change.
std::string Block(const TDes& des, std::string bytes, bool encrypt) {
    auto* p = reinterpret_cast<std::uint8_t*>(bytes.data());
    encrypt ? des.EncryptBytes(p) : des.DecryptBytes(p);
    return bytes;
}

class CipherFiles : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (FDir / name).string(); }

    static void Write(const std::string& file, const std::string& bytes) {
        // The temporary stream is closed at the end of the statement, so the bytes can be read
        // back by the next line.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static unsigned Mode(const std::string& file) {
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
        // Drops the file type bits, so the result compares directly with values such as 0600.
        return st.st_mode & 0777;
    }
    // A set, because the order in which a directory is listed is not defined.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(FDir)) names.insert(e.path().filename());
        return names;
    }

    // Must stay declared before FGuard, which is initialised from it.
    fs::path FDir = winapi::NewTempFolder("des");
    winapi::TRemoveGuard FGuard{FDir};
};

// ---- the block cipher

struct TKnownAnswer {
    // The fields are hexadecimal texts of 16 digits, that is 8 bytes each.
    const char* Key;
    const char* Plain;
    const char* Cipher;
};

TEST(DesBlock, PublishedKnownAnswersBothWays) {
    // The key 0101010101010101 is one of DES's weak keys: a key setup that refused weak keys would
    // fail these rows.
    const TKnownAnswer answers[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
        {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
        {"0101010101010101", "95F8A5E5DD31D900", "8000000000000000"},
        {"0101010101010101", "0000000000000000", "8CA64DE9C1B123A7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "ED39D950FA74BCC4"},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.Key);
        const TDes des(KeyOfBytes(FromHex(a.Key)));
        EXPECT_EQ(ToHex(Block(des, FromHex(a.Plain), true)), a.Cipher);
        EXPECT_EQ(ToHex(Block(des, FromHex(a.Cipher), false)), a.Plain);
    }
}

TEST(DesBlock, CodeUnitsCarryTheBytesHighByteFirst) {
    const TDes des(KeyOfBytes(FromHex("133457799BBCDFF1")));
    // The first known answer again, as code units: bytes 01 23 form the unit 0x0123. A swap of the
    // two bytes would change the cipher text.
    const std::u16string plain = {0x0123, 0x4567, 0x89AB, 0xCDEF};
    const std::u16string cipher = des.Encrypt(plain, 4);
    EXPECT_EQ(cipher, (std::u16string{0x85E8, 0x1354, 0x0F0A, 0xB405}));
    EXPECT_EQ(des.Decrypt(cipher, 4), plain);
    // First a wrong length with a block that is long enough, then the right length with only two
    // units behind it: each half of the check is met on its own.
    EXPECT_THROW(des.Encrypt(plain, 3), rtl::EConvertError);
    EXPECT_THROW(des.Encrypt(plain.substr(0, 2), 4), rtl::EConvertError);
}

TEST(DesKey, FittedFromUtf16WithQuestionMarks) {
    struct TCase {
        std::u16string Key;
        std::u16string Fitted;
        const char* Bytes;
    };
    // The rows are an empty key, a short one, one of 14 units that is cut to 8, and one with units
    // above 0xFF.
    const TCase cases[] = {
        {u"", u"????????", "3F3F3F3F3F3F3F3F"},
        {u"abc", u"abc?????", "6162633F3F3F3F3F"},
        {u"QzrwKT47PLAMUX", u"QzrwKT47", "517A72774B543437"},
        // Only the low byte of a unit counts: 密 is U+5BC6, 钥 U+94A5.
        {u"密钥ab", u"密钥ab????", "C6A561623F3F3F3F"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitKeyText(c.Key), c.Fitted);
        const TDesKeyBytes bytes = DesKeyBytes(c.Key);
        EXPECT_EQ(ToHex(std::string(bytes.begin(), bytes.end())), c.Bytes);
        const TSubKey sub(c.Key);
        // The text is kept as given beside its fitted form, so the 14-unit key still reports all
        // 14 units.
        EXPECT_EQ(sub.KeyText(), c.Key);
        EXPECT_EQ(sub.FittedKey(), c.Fitted);
    }
}

TEST(DesKey, TextKeysActAsTheirFittedForm) {
    // 16 bytes are exactly two blocks, so the whole result can be put together from two
    // single-block runs.
    const std::string plain = "0123456789abcdef";
    struct TCase {
        // Read as UTF-8 by DESCipherBytes, while SameAs goes through KeyOfBytes one byte at a
        // time.
        const char* Key;
        const char* SameAs;
    };
    // The last SameAs is split into two literals because a hexadecimal escape takes in all hex
    // digits after it, and "ab" would be read as part of \xA5.
    const TCase cases[] = {
        {"", "????????"},
        {"abc", "abc?????"},
        {"QzrwKT47PLAMUX", "QzrwKT47"},
        {"密钥ab",
         "\xC6\xA5"
         "ab????"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.SameAs);
        const TDes des(KeyOfBytes(c.SameAs));
        EXPECT_EQ(DESCipherBytes(plain, c.Key, true),
                  Block(des, plain.substr(0, 8), true) + Block(des, plain.substr(8, 8), true));
    }
}

TEST(DesText, WalksFullBlocksAndKeepsThePartialTailClear) {
    // A fixed seed yields the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(47);
    const std::string key = "QzrwKT47";
    const TDes des(KeyOfBytes(key));
    // Sizes with no full block (0, 1, 7), with full blocks only (8, 16, 64) and with a tail (10,
    // 63). For 10, `full` is 8 and the last 2 bytes must come through unchanged.
    for (const size_t size : {0u, 1u, 7u, 8u, 10u, 16u, 63u, 64u}) {
        SCOPED_TRACE(size);
        std::string plain(size, '\0');
        for (char& c : plain) c = static_cast<char>(random());
        const std::string cipher = DESCipherBytes(plain, key, true);
        ASSERT_EQ(cipher.size(), size);
        const size_t full = size - size % 8;
        // Comparing block by block also shows that no block depends on the one before it.
        for (size_t at = 0; at < full; at += 8)
            EXPECT_EQ(cipher.substr(at, 8), Block(des, plain.substr(at, 8), true));
        EXPECT_EQ(cipher.substr(full), plain.substr(full));
        std::string back;
        ASSERT_TRUE(DESDecryptText(cipher, key, back));
        EXPECT_EQ(back, plain);
    }
}

TEST(DesText, EachObjectRunsOnlyItsOwnDirection) {
    std::string plain = "kept";
    TFileDES encrypting("k", TFileDES::EncryptMode);
    // The input is one full block, so only the direction can be the reason for the refusal; "kept"
    // then shows that the output was not touched.
    EXPECT_FALSE(encrypting.DecryptText("12345678", plain));
    EXPECT_EQ(plain, "kept");
    TFileDES decrypting("k", TFileDES::DecryptMode);
    EXPECT_TRUE(decrypting.Ready());
    // An empty text is a success and replaces the old content.
    EXPECT_TRUE(decrypting.DecryptText("", plain));
    EXPECT_EQ(plain, "");
}

TEST(DesDigest, HexIsUpperCaseHighNibbleFirst) {
    // 0x90 would show swapped nibbles, 0x01 a lost leading zero, and 0x3c lower-case digits.
    const std::array<std::uint8_t, 16> digest = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                                 0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
    EXPECT_EQ(MD5DigestToHex(digest), "900150983CD24FB0D6963F7D28E17F72");
}

// ---- files

TEST_F(CipherFiles, FilesRoundTripWithTheirLength) {
    // 0 gives an empty target; 10 and 17 leave tails of 2 and 1 bytes. From the second size on,
    // the targets and the folder "sub" already exist, so replacing an old target is covered as
    // well.
    for (const size_t size : {0u, 8u, 10u, 17u}) {
        SCOPED_TRACE(size);
        std::string plain;
        for (size_t i = 0; i < size; ++i) plain += static_cast<char>('a' + i);
        Write(Path("plain"), plain);
        ASSERT_TRUE(DESEncryptFile(Path("plain"), Path("sub/cipher"), "key"));
        const std::string cipher = Read(Path("sub/cipher"));
        EXPECT_EQ(cipher, DESCipherBytes(plain, "key", true));
        EXPECT_EQ(cipher.substr(size - size % 8), plain.substr(size - size % 8));
        // Below 8 bytes nothing is encrypted, so cipher and plain would be equal.
        if (size >= 8) EXPECT_NE(cipher.substr(0, 8), plain.substr(0, 8));
        EXPECT_EQ(Mode(Path("sub/cipher")), 0600u);
        EXPECT_EQ(Mode(Path("sub")), 0700u);
        ASSERT_TRUE(DESDecryptFile(Path("sub/cipher"), Path("back"), "key"));
        EXPECT_EQ(Read(Path("back")), plain);
        EXPECT_EQ(Mode(Path("back")), 0600u);
    }
}

TEST_F(CipherFiles, FileRunsRefuseWhatTheyCannotDo) {
    Write(Path("a"), "0123456789");
    // The same name: refused before anything is touched.
    EXPECT_FALSE(DESEncryptFile(Path("a"), Path("a"), "key"));
    EXPECT_FALSE(DESDecryptFile(Path("a"), Path("a"), "key"));
    // Another name of the same file: removing the target would lose the source.
    EXPECT_FALSE(DESEncryptFile(Path("a"), (FDir / "." / "a").string(), "key"));
    EXPECT_EQ(Read(Path("a")), "0123456789");
    // A missing source, and a target two missing folders deep.
    EXPECT_FALSE(DESEncryptFile(Path("none"), Path("b"), "key"));
    // The source is looked for before the target is prepared, so no empty "b" is made.
    EXPECT_FALSE(fs::exists(Path("b")));
    // Only one folder level is made, and here "x" and "y" are both missing.
    EXPECT_FALSE(DESEncryptFile(Path("a"), Path("x/y/b"), "key"));
    // The object runs only the direction it was made for.
    TFileDES decrypting(Path("a"), Path("c"), "key", TFileDES::DecryptMode);
    EXPECT_FALSE(decrypting.Encrypt());
    // The constructor removes the empty "c" that the first object made and creates it again. Both
    // objects are ready, so it is the mode that refuses.
    TFileDES encrypting(Path("a"), Path("c"), "key", TFileDES::EncryptMode);
    EXPECT_FALSE(encrypting.Decrypt());
}

TEST_F(CipherFiles, OversizedSourceRaises) {
    { std::ofstream(Path("big"), std::ios::binary) << ""; }
    // One byte over the limit, reached by setting the length instead of writing 16 MiB.
    fs::resize_file(Path("big"), MaxCipherFileSize + 1);
    EXPECT_THROW(DESEncryptFile(Path("big"), Path("out"), "key"), rtl::EFileError);
    EXPECT_THROW(DESEncryptFileEx(Path("big"), Path("big"), "key", true), rtl::EFileError);
    // Nothing half-written stays behind.
    EXPECT_EQ(Names(), (std::set<std::string>{"big", "out"}));
}

TEST_F(CipherFiles, ExFormsMoveCopyOrReplace) {
    // Inputs first, then what is expected; SourceKept tells whether a file named "s" exists
    // afterwards, whatever its content.
    struct TCase {
        bool SameName;
        bool DeleteSource;
        bool Result;
        bool SourceKept;
    };
    const TCase cases[] = {
        {false, false, true, true},
        {false, true, true, false},
        {true, false, false, true},
        {true, true, true, true},
    };
    const std::string plain = "0123456789";
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.SameName << c.DeleteSource);
        // Clears the target of the case before, so the content read below comes from this run.
        fs::remove_all(Path("t"));
        Write(Path("s"), plain);
        const std::string target = c.SameName ? Path("s") : Path("t");
        EXPECT_EQ(DESEncryptFileEx(Path("s"), target, "key", c.DeleteSource), c.Result);
        EXPECT_EQ(fs::exists(Path("s")), c.SourceKept);
        // A refused run must leave the plain text in place. Only the third row is refused, and
        // there the target is the source itself.
        const std::string expected =
            c.Result ? DESCipherBytes(plain, "key", true) : std::string(plain);
        EXPECT_EQ(Read(target), expected);
        // rfind with position 0 looks at the start only, so this says that no name begins with
        // "tmp_".
        for (const auto& name : Names()) EXPECT_NE(name.rfind("tmp_", 0), 0u) << name;
        if (c.Result) {
            // Decrypts in place, so the same-name form is exercised in both directions.
            EXPECT_TRUE(DESDecryptFileEx(target, target, "key", true));
            EXPECT_EQ(Read(target), plain);
        }
        fs::remove(Path("s"));
    }
}

TEST_F(CipherFiles, ExFormRemovesItsOutputOnFailure) {
    // With no source the constructor returns before it makes the target, so the folder stays
    // empty.
    EXPECT_FALSE(DESDecryptFileEx(Path("missing"), Path("t"), "key", true));
    EXPECT_TRUE(Names().empty());
}

TEST_F(CipherFiles, StringsToAndFromFiles) {
    EXPECT_FALSE(WriteStringToFile(Path("empty"), ""));
    EXPECT_FALSE(fs::exists(Path("empty")));
    // Two missing levels are made here, unlike in the cipher runs, which make only one.
    ASSERT_TRUE(WriteStringToFile(Path("x/y/z"), "text"));
    EXPECT_EQ(Mode(Path("x")), 0700u);
    EXPECT_EQ(Mode(Path("x/y/z")), 0600u);
    std::string text;
    ASSERT_TRUE(ReadFileToString(Path("x/y/z"), text));
    EXPECT_EQ(text, "text");
    // A read-only file open to others becomes a normal private one.
    Write(Path("ro"), "old");
    ::chmod(Path("ro").c_str(), 0444);
    ASSERT_TRUE(WriteStringToFile(Path("ro"), "new"));
    EXPECT_EQ(Read(Path("ro")), "new");
    EXPECT_EQ(Mode(Path("ro")), 0600u);

    EXPECT_FALSE(ReadFileToString(Path("missing"), text));
    // "x" exists but is a folder, so the refusal comes from the file type check and not from the
    // search for the name.
    EXPECT_FALSE(ReadFileToString(Path("x"), text));
    Write(Path("big"), "");
    fs::resize_file(Path("big"), MaxCipherFileSize + 1);
    EXPECT_FALSE(ReadFileToString(Path("big"), text));
}

// ---- packaged form

constexpr const char* EmptyMD5 = "D41D8CD98F00B204E9800998ECF8427E";

TEST_F(CipherFiles, PackagedFileResultCodes) {
    const std::string key = "QzrwKT47PLAMUX";
    const std::string plain = "<connection database=\"a.db\"/>";
    const std::string good = PackageText(plain, key);
    std::string lower = good;
    // Changes the digest part only; the payload stays intact, so the refusal comes from the exact
    // upper-case comparison.
    for (size_t i = 0; i < 32; ++i) lower[i] = static_cast<char>(std::tolower(lower[i]));
    std::string damaged = good;
    // Flips one bit in the last byte. The 29 plain bytes leave a tail of 5 in clear, so this also
    // shows that the digest covers the tail.
    damaged.back() ^= 1;

    struct TCase {
        const char* Name;
        const char* Packaged;  // nullptr: no packaged file
        std::string Content;
        std::string Target;
        int Result;
    };
    // The order of the checks decides the code: the digest comes before the empty payload, that
    // before the target's folder, and the write comes last. "x/y/t" therefore stops at the folder,
    // while the folder "dir" as a target fails only inside the write.
    const TCase cases[] = {
        {"written", "p", good, "t", prWritten},
        {"missing", nullptr, "", "t", prMissing},
        {"lower-case digest", "p", lower, "t", prDigestDiffers},
        {"damaged payload", "p", damaged, "t", prDigestDiffers},
        {"shorter than a digest", "p", std::string(EmptyMD5).substr(0, 31), "t", prDigestDiffers},
        {"empty payload", "p", EmptyMD5, "t", prDecryptFailed},
        {"target two folders deep", "p", good, "x/y/t", prDecryptFailed},
        {"target is a folder", "p", good, "dir", prDecryptRaised},
        {"packaged is a folder", "dir", "", "t", prOtherFailure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a folder that holds only "dir", so names left by an earlier case
        // cannot hide a wrong result.
        fs::remove_all(FDir);
        fs::create_directory(FDir);
        fs::create_directory(Path("dir"));
        std::set<std::string> before = {"dir"};
        // "dir" is already there as a folder and must not be written as a file.
        if (c.Packaged != nullptr && std::string(c.Packaged) != "dir") {
            Write(Path(c.Packaged), c.Content);
            before.insert(c.Packaged);
        }
        // Without a packaged file the name "p" is still passed, and nothing exists under it.
        const std::string packaged = Path(c.Packaged == nullptr ? "p" : c.Packaged);
        EXPECT_EQ(DecryptPackagedFile(packaged, Path(c.Target), key), c.Result);
        std::set<std::string> after = before;
        if (c.Result == prWritten) {
            EXPECT_EQ(Read(Path(c.Target)), plain);
            EXPECT_EQ(Mode(Path(c.Target)), 0600u);
            after.insert(c.Target);
        }
        // The target only after the check, and no temporary file anywhere.
        EXPECT_EQ(Names(), after);
    }
}

TEST_F(CipherFiles, PackagedFileReplacesTheTargetPrivately) {
    Write(Path("p"), PackageText("new content", "key"));
    Write(Path("t"), "old");
    ::chmod(Path("t").c_str(), 0644);
    // The old target was open to others (0644), so the mode checked below must come from this run.
    EXPECT_EQ(DecryptPackagedFile(Path("p"), Path("t"), "key"), prWritten);
    EXPECT_EQ(Read(Path("t")), "new content");
    EXPECT_EQ(Mode(Path("t")), 0600u);
    // A failed check leaves the old target as it was.
    Write(Path("p"), "0" + PackageText("other", "key").substr(1));
    // Only the first digest character was replaced, so length and payload are right and the digest
    // alone causes the refusal.
    EXPECT_EQ(DecryptPackagedFile(Path("p"), Path("t"), "key"), prDigestDiffers);
    EXPECT_EQ(Read(Path("t")), "new content");
}

TEST(PackagedText, ResultCodes) {
    // 32 digest characters and 10 of payload, of which the last 2 are in clear.
    const std::string good = PackageText("0123456789", "key");
    std::string lower = good;
    for (size_t i = 0; i < 32; ++i) lower[i] = static_cast<char>(std::tolower(lower[i]));
    struct TCase {
        std::string Packaged;
        int Result;
        std::string Plain;
    };
    // The bare digest of nothing succeeds here, though it is prDecryptFailed for a file. The last
    // row loses one payload byte, which the digest must notice. "unchanged" in the third column
    // means that the output was not touched.
    const TCase cases[] = {
        {good, prWritten, "0123456789"},
        {EmptyMD5, prWritten, ""},
        {lower, prDigestDiffers, "unchanged"},
        {good.substr(0, 31), prDigestDiffers, "unchanged"},
        {"", prDigestDiffers, "unchanged"},
        {good.substr(0, good.size() - 1), prDigestDiffers, "unchanged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Packaged);
        std::string plain = "unchanged";
        EXPECT_EQ(DecryptDigestText(c.Packaged, "key", plain), c.Result);
        EXPECT_EQ(plain, c.Plain);
    }
    // The digest covers the payload, which is the encryption of the plain text.
    EXPECT_EQ(good.substr(32), DESCipherBytes("0123456789", "key", true));
}

TEST(PackagedKey, IsTheInstallationSettingWithItsShippedValue) {
    const fs::path install = winapi::NewTempFolder("install");
    const winapi::TRemoveGuard guard(install);
    ::setenv("ULV_INSTALL_DIR", install.c_str(), 1);
    // Nothing has been written to the new installation folder yet, so this is the value used in
    // the absence of a setting.
    EXPECT_EQ(PackagedFileKey(), "QzrwKT47PLAMUX");
    framework::WriteInstallKey(install, framework::DBConfigKeyName, "own-key");
    // The new value shows up in the same process, so the key must not be kept from the first call.
    EXPECT_EQ(PackagedFileKey(), "own-key");
    ::unsetenv("ULV_INSTALL_DIR");
}

}  // namespace
