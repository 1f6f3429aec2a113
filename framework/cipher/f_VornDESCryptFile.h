#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The system's own file and text cipher: single DES in codebook order over the bytes of a file,
// a trailing partial block (1 to 7 bytes) left in clear, no header. The packaged form puts the
// upper-case hexadecimal MD5 of the encrypted payload in front of it. The older module's
// connection files and service configuration use it; nothing new should.
//
// Key texts are UTF-8; the key is the first 8 UTF-16 code units of the text ("?"-filled), one
// byte each (the low byte of the unit).
namespace shellview {

// Files this unit reads whole are configuration and request files; anything larger is refused
// before it is read.
inline constexpr std::size_t MaxCipherFileSize = 16 * 1024 * 1024;

using TDesKeyBytes = std::array<std::uint8_t, 8>;

// The key text as 8 UTF-16 code units: cut, or filled up at the end with "?".
std::u16string FitKeyText(std::u16string_view key);
// The 64-bit DES key of a UTF-16 key text: the low byte of each fitted code unit.
TDesKeyBytes DesKeyBytes(std::u16string_view key);

// The DES key schedule of one key text.
class TSubKey {
public:
    explicit TSubKey(std::u16string_view key);
    ~TSubKey();
    TSubKey(const TSubKey&) = delete;
    TSubKey& operator=(const TSubKey&) = delete;

    const std::u16string& KeyText() const { return FKeyText; }
    const std::u16string& FittedKey() const { return FFittedKey; }
    // The OpenSSL key schedule (DES_key_schedule).
    const void* Schedule() const { return FSchedule.get(); }

private:
    struct TSchedule;
    std::u16string FKeyText;
    std::u16string FFittedKey;
    std::unique_ptr<TSchedule> FSchedule;
};

// One DES block as four UTF-16 code units, bit 1 being the top bit of the first unit.
class TDes {
public:
    explicit TDes(std::u16string_view key);
    ~TDes();
    TDes(const TDes&) = delete;
    TDes& operator=(const TDes&) = delete;

    // `length` must be 4 and `block` hold it.
    // Throws rtl::EConvertError for any other block.
    std::u16string Encrypt(std::u16string_view block, std::size_t length) const;
    std::u16string Decrypt(std::u16string_view block, std::size_t length) const;

    // The same over 8 bytes in place (the block's units high byte first).
    void EncryptBytes(std::uint8_t* block) const;
    void DecryptBytes(std::uint8_t* block) const;

private:
    std::u16string Run(std::u16string_view block, std::size_t length, bool encrypt) const;
    std::u16string FKey;
    std::unique_ptr<TSubKey> FSubKey;
};

// The cipher of a whole file (file build) or byte text (text build).
class TFileDES {
public:
    static constexpr std::uint8_t EncryptMode = 1;
    static constexpr std::uint8_t DecryptMode = 0;

    // File build: prepares the target (an existing one removed, its folder made when missing,
    // one level only, an empty target of mode 0600 made). Leaves the object not ready when the
    // source is missing or the target cannot be prepared.
    TFileDES(const std::string& source, const std::string& target, const std::string& key,
             std::uint8_t mode);
    // Text build: no files.
    TFileDES(const std::string& key, std::uint8_t mode);

    bool Ready() const { return FReady; }

    // The file cipher in either direction; false at once when not ready or made for the other
    // direction.
    // Throws rtl::EFileError when the source cannot be read (also when larger than
    // MaxCipherFileSize) or the target cannot be written.
    bool Encrypt();
    bool Decrypt();
    // The text cipher in the decrypt direction.
    bool DecryptText(std::string_view cipher, std::string& plain);

private:
    bool Run(bool encrypt);

    std::uint8_t FEncryptMode = EncryptMode;
    std::uint8_t FDecryptMode = DecryptMode;
    bool FReady = true;
    std::string FSourceFile;
    std::string FTargetFile;
    std::string FKey;
    std::uint8_t FMode;
};

// The cipher of a byte text in either direction (the walk both builds share).
std::string DESCipherBytes(std::string_view bytes, const std::string& key, bool encrypt);

// False when source and target are the same name (exact comparison) or the cipher fails.
// Throws rtl::EFileError from the cipher run.
bool DESEncryptFile(const std::string& source, const std::string& target, const std::string& key);
bool DESDecryptFile(const std::string& source, const std::string& target, const std::string& key);
// With the same name and `deleteSource` the file is replaced in place through a sibling
// "tmp_<time>_<name>"; with `deleteSource` and another name the source is removed after
// success. A failed run removes what it wrote.
// Throws rtl::EFileError from the cipher run.
bool DESEncryptFileEx(const std::string& source, const std::string& target, const std::string& key,
                      bool deleteSource);
bool DESDecryptFileEx(const std::string& source, const std::string& target, const std::string& key,
                      bool deleteSource);
bool DESDecryptText(std::string_view cipher, const std::string& key, std::string& plain);

// An empty text writes nothing and gives false. The file is made with mode 0600 (its folder
// chain 0700 when missing) and replaced in one step.
bool WriteStringToFile(const std::string& fileName, std::string_view text);
// False for a missing file, one larger than MaxCipherFileSize, or any read error.
bool ReadFileToString(const std::string& fileName, std::string& text);
// 32 upper-case hexadecimal characters, byte 1 first, high nibble first.
std::string MD5DigestToHex(const std::array<std::uint8_t, 16>& digest);

// Result codes of the packaged routines.
enum TPackagedResult : int {
    prWritten = 0,
    prMissing = 1,
    prDigestDiffers = 2,
    prDecryptFailed = 3,
    prTargetMissing = 4,
    prDecryptRaised = 6,
    prOtherFailure = -1,
};

// Checks the digest of the packaged file and only then writes the decrypted payload to
// `target` (mode 0600). Decrypts in memory: no temporary file.
int DecryptPackagedFile(const std::string& packagedFile, const std::string& target,
                        const std::string& key);
// The packaged form of `plain`: the upper-case MD5 of its encryption, then the encryption.
std::string PackageText(std::string_view plain, const std::string& key);
// The same over a packaged text: 0 (with `plain`), 2, 3, 6 or -1.
int DecryptDigestText(std::string_view packaged, const std::string& key, std::string& plain);

// The key of the connection files and the service configuration: the installation setting
// DBConfigKey. Never logged.
std::string PackagedFileKey();

}  // namespace shellview
