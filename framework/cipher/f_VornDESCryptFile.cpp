// The legacy DES interface: EVP's DES-ECB sits in the legacy provider, which an installation
// need not load.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "framework/cipher/f_VornDESCryptFile.h"

#include <fcntl.h>
#include <openssl/des.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "framework/config/f_InstallSettings.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSafety.h"
#include "rtl/Text.h"

namespace shellview {

namespace {

namespace fs = std::filesystem;

// Both a DES block in bytes and a fitted key text in code units have this length.
constexpr std::size_t BlockSize = 8;
// Two digits for each of the 16 MD5 bytes; it is also the offset at which the payload of a
// packaged text starts.
constexpr std::size_t DigestHexSize = 32;

// Reads errno itself, so it has to run straight after the failing call. In a throw expression the
// message is built before unwinding closes the descriptor, which could change errno.
std::string ErrnoText(std::string_view what, const std::string& file) {
    return std::string(what) + " " + file + ": " + std::strerror(errno);
}

// Closes the descriptor on every way out.
class TFd {
public:
    // Takes ownership of the descriptor. A failed open (-1) may be passed in: callers test Get()
    // and the destructor skips it.
    explicit TFd(int fd) : FFd(fd) {}
    ~TFd() {
        if (FFd >= 0) ::close(FFd);
    }
    // A copy would close the same number twice, and by then the number may belong to another open
    // file.
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }

private:
    int FFd;
};

// The whole file, its size bounded before anything is allocated.
// Throws rtl::EFileError.
std::string ReadBounded(const std::string& fileName) {
    const TFd fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) throw rtl::EFileError(ErrnoText("Cannot open", fileName));
    struct stat st {};
    // Asks the open descriptor, not the name, so type and size belong to the file that is read
    // even if the name is replaced meanwhile.
    if (::fstat(fd.Get(), &st) != 0) throw rtl::EFileError(ErrnoText("Cannot read", fileName));
    // A folder opens read-only without an error, so this check is what turns it down.
    if (!S_ISREG(st.st_mode)) throw rtl::EFileError("Not a file: " + fileName);
    // The limit itself still passes: 16777216 bytes are read, 16777217 throw.
    if (static_cast<std::uint64_t>(st.st_size) > MaxCipherFileSize)
        throw rtl::EFileError("File too large: " + fileName);
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    // A read may deliver less than asked, so each round continues at `done`. Bytes appended after
    // the size was taken are not read.
    while (done < text.size()) {
        const ssize_t n = ::read(fd.Get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw rtl::EFileError(ErrnoText("Cannot read", fileName));
        if (n == 0) break;  // shrunk while being read
        done += static_cast<std::size_t>(n);
    }
    // Cuts the zero bytes that were never filled when the file shrank.
    text.resize(done);
    return text;
}

// Throws rtl::EFileError.
void WriteAll(const std::string& fileName, std::string_view bytes) {
    // There is no O_CREAT: the file must exist already, with the mode the TFileDES constructor
    // gave it. O_NOFOLLOW makes the open fail if a symbolic link has taken the name since.
    const TFd fd(::open(fileName.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
    if (fd.Get() < 0) throw rtl::EFileError(ErrnoText("Cannot open", fileName));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 counts as a failure too, or the loop would spin without getting further.
        if (n <= 0) throw rtl::EFileError(ErrnoText("Cannot write", fileName));
        done += static_cast<std::size_t>(n);
    }
}

// The folder of `file`, made (one level, mode 0700) when missing.
bool EnsureFolder(const fs::path& file) {
    const fs::path folder = file.parent_path();
    std::error_code ec;
    // A bare file name has an empty parent and lands in the current folder, so there is nothing to
    // make.
    if (folder.empty() || fs::is_directory(folder, ec)) return true;
    // mkdir makes the last level only: for "x/y/b" with "x" missing it fails and the result is
    // false.
    return ::mkdir(folder.c_str(), 0700) == 0;
}

// The local time as 17 digits: year, month, day, hour, minute, second, milliseconds.
std::string TimeStamp17() {
    // One clock reading serves both the seconds and the milliseconds, so they describe the same
    // instant.
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. The zero-filled widths 4 +
    // 5 * 2 + 3 make 17 digits; 7 ms is written as 007.
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(ms));
    return text;
}

// Compares the files behind the names, so "./a", a hard link or a symbolic link to "a" all match.
// A missing target gives false, not an exception.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

// Throws when the library does not deliver a 16-byte MD5. The packaged routines call this outside
// their inner try, so that case ends as prOtherFailure.
std::string MD5Hex(std::string_view bytes) {
    std::array<std::uint8_t, 16> digest{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_md5(), nullptr) != 1 ||
        size != digest.size())
        throw rtl::Exception("MD5 not available");
    return MD5DigestToHex(digest);
}

bool CipherFile(const std::string& source, const std::string& target, const std::string& key,
                bool encrypt) {
    // Must come before the TFileDES is built, since its constructor removes an existing target.
    // Only the exact text is compared here; the constructor looks for other names of the same
    // file.
    if (source == target) return false;
    TFileDES des(source, target, key, encrypt ? TFileDES::EncryptMode : TFileDES::DecryptMode);
    return encrypt ? des.Encrypt() : des.Decrypt();
}

// Different names give a copy or, with `deleteSource`, a move; the same name with `deleteSource`
// is a replacement in place.
bool CipherFileEx(const std::string& source, const std::string& target, const std::string& key,
                  bool deleteSource, bool encrypt) {
    const bool same = source == target;
    // Keeping the source and overwriting it under the same name contradict each other, so this is
    // refused before anything is written.
    if (!deleteSource && same) return false;
    std::string out = target;
    if (same) {
        const fs::path t(target);
        // The sibling lies in the source's own folder, because a rename replaces in one step only
        // within one file system. "d/a" is written to "d/tmp_<17 digits>_a" first.
        out = (t.parent_path() / ("tmp_" + TimeStamp17() + "_" + t.filename().string())).string();
    }
    std::error_code ec;
    bool ok = false;
    try {
        ok = CipherFile(source, out, key, encrypt);
    } catch (...) {
        // The error-code form reports a failed removal through `ec`, so the exception under way is
        // the one the caller sees.
        fs::remove(out, ec);
        throw;
    }
    if (!ok) {
        fs::remove(out, ec);
        return false;
    }
    if (same) {
        // The rename replaces the source in one step: it is never gone while the sibling waits.
        if (::rename(out.c_str(), source.c_str()) != 0) {
            fs::remove(out, ec);
            return false;
        }
        return true;
    }
    // The source goes only after the target is fully written. If it cannot be removed, or is
    // already gone, the result is false although the target is complete.
    return !deleteSource || (fs::remove(source, ec) && !ec);
}

}  // namespace

std::u16string FitKeyText(std::u16string_view key) {
    // substr clips at the end of a shorter text, so an empty key is accepted and becomes eight
    // "?".
    std::u16string fitted(key.substr(0, BlockSize));
    fitted.resize(BlockSize, u'?');
    return fitted;
}

TDesKeyBytes DesKeyBytes(std::u16string_view key) {
    const std::u16string fitted = FitKeyText(key);
    TDesKeyBytes bytes{};
    // The cast drops the high byte: U+5BC6 gives C6. Files already encrypted depend on this
    // mapping.
    for (std::size_t i = 0; i < BlockSize; ++i) bytes[i] = static_cast<std::uint8_t>(fitted[i]);
    return bytes;
}

// ---- TSubKey

struct TSubKey::TSchedule {
    // Wrapped in a type the header only declares, so users of the header need no OpenSSL include;
    // Schedule() hands it out as an untyped pointer.
    DES_key_schedule Keys;
};

TSubKey::TSubKey(std::u16string_view key)
    : FKeyText(key), FFittedKey(FitKeyText(key)), FSchedule(std::make_unique<TSchedule>()) {
    const TDesKeyBytes bytes = DesKeyBytes(key);
    // DES_cblock is a plain array and cannot be assigned, hence the copy.
    DES_cblock block;
    std::memcpy(block, bytes.data(), BlockSize);
    // Parity bits are ignored, as the standard's key schedule does; no weak-key refusal.
    DES_set_key_unchecked(&block, &FSchedule->Keys);
}

TSubKey::~TSubKey() {
    // OPENSSL_cleanse is used because a memset on memory about to be freed may be optimised away.
    // It must run here, before the unique_ptr member releases the schedule.
    if (FSchedule) OPENSSL_cleanse(&FSchedule->Keys, sizeof FSchedule->Keys);
}

// ---- TDes

TDes::TDes(std::u16string_view key) : FKey(key), FSubKey(std::make_unique<TSubKey>(key)) {}

TDes::~TDes() = default;

namespace {

// Replaces the block in place; `block` must point to 8 writable bytes.
void CipherBlock(const TSubKey& subKey, std::uint8_t* block, int direction) {
    DES_cblock in, out;
    std::memcpy(in, block, BlockSize);
    // OpenSSL takes a non-const schedule pointer but only reads through it, so the const methods
    // of TDes hold.
    auto* keys =
        const_cast<DES_key_schedule*>(static_cast<const DES_key_schedule*>(subKey.Schedule()));
    DES_ecb_encrypt(&in, &out, keys, direction);
    std::memcpy(block, out, BlockSize);
}

}  // namespace

void TDes::EncryptBytes(std::uint8_t* block) const { CipherBlock(*FSubKey, block, DES_ENCRYPT); }

void TDes::DecryptBytes(std::uint8_t* block) const { CipherBlock(*FSubKey, block, DES_DECRYPT); }

std::u16string TDes::Run(std::u16string_view block, std::size_t length, bool encrypt) const {
    // `length` counts code units: 4 units of 2 bytes fill one block. A longer `block` is accepted
    // and only its first 4 units are used.
    if (length != BlockSize / 2 || block.size() < length)
        throw rtl::EConvertError("A DES block is four code units");
    std::uint8_t bytes[BlockSize];
    for (std::size_t i = 0; i < length; ++i) {
        // Splitting by shifts gives the same order on any machine: 0x0123 becomes 01 23.
        bytes[2 * i] = static_cast<std::uint8_t>(block[i] >> 8);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(block[i] & 0xFF);
    }
    if (encrypt)
        EncryptBytes(bytes);
    else
        DecryptBytes(bytes);
    // Joins the bytes the same way round: 85 E8 becomes 0x85E8.
    std::u16string out(length, u'\0');
    for (std::size_t i = 0; i < length; ++i)
        out[i] = static_cast<char16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
    return out;
}

std::u16string TDes::Encrypt(std::u16string_view block, std::size_t length) const {
    return Run(block, length, true);
}

std::u16string TDes::Decrypt(std::u16string_view block, std::size_t length) const {
    return Run(block, length, false);
}

// ---- TFileDES

std::string DESCipherBytes(std::string_view bytes, const std::string& key, bool encrypt) {
    // Converted first because the key is cut by code units, not bytes: "密钥ab" has 8 UTF-8 bytes
    // but only 4 units, so four "?" still follow.
    const TDes des(rtl::Utf8ToUtf16(key));
    std::string out(bytes);
    // 10 bytes give 8 here, so one block is run and 2 bytes are kept; below 8 the loop does not
    // run at all. Blocks do not depend on each other, so no state is carried between rounds.
    const std::size_t full = out.size() - out.size() % BlockSize;
    for (std::size_t at = 0; at < full; at += BlockSize) {
        auto* block = reinterpret_cast<std::uint8_t*>(out.data() + at);
        if (encrypt)
            des.EncryptBytes(block);
        else
            des.DecryptBytes(block);
    }
    return out;  // the last 1 to 7 bytes stay as they were
}

TFileDES::TFileDES(const std::string& source, const std::string& target, const std::string& key,
                   std::uint8_t mode)
    : FSourceFile(source), FTargetFile(target), FKey(key), FMode(mode) {
    std::error_code ec;
    // The member default is true, meant for the text build. Clearing it first makes each early
    // return below leave the object not ready.
    FReady = false;
    if (!fs::exists(source, ec)) return;
    // Another name of the source itself: removing it would lose the content.
    if (SameFile(source, target)) return;
    // symlink_status looks at the link itself, so a dangling link is found too, and remove takes
    // away the link, not what it points to.
    if (fs::exists(fs::symlink_status(target, ec)) && !fs::remove(target, ec)) return;
    if (!EnsureFolder(target)) return;
    // O_EXCL makes this fail if something has appeared under the name since the removal. The empty
    // file fixes the mode; WriteAll opens it again later.
    const int fd =
        ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ::close(fd);
    FReady = true;
}

TFileDES::TFileDES(const std::string& key, std::uint8_t mode) : FKey(key), FMode(mode) {}

bool TFileDES::Run(bool encrypt) {
    // The source is read and ciphered in memory before the target is opened. When reading throws,
    // the target stays as the empty file the constructor made.
    const std::string plain = ReadBounded(FSourceFile);
    WriteAll(FTargetFile, DESCipherBytes(plain, FKey, encrypt));
    return FReady;
}

bool TFileDES::Encrypt() {
    if (!FReady || FMode == FDecryptMode) return false;
    return Run(true);
}

bool TFileDES::Decrypt() {
    if (!FReady || FMode == FEncryptMode) return false;
    return Run(false);
}

// `plain` is assigned only past the check, so a refused call leaves it as it was; an empty
// `cipher` succeeds and empties it.
bool TFileDES::DecryptText(std::string_view cipher, std::string& plain) {
    if (!FReady || FMode == FEncryptMode) return false;
    plain = DESCipherBytes(cipher, FKey, false);
    return FReady;
}

// ---- free routines

bool DESEncryptFile(const std::string& source, const std::string& target, const std::string& key) {
    return CipherFile(source, target, key, true);
}

bool DESDecryptFile(const std::string& source, const std::string& target, const std::string& key) {
    return CipherFile(source, target, key, false);
}

bool DESEncryptFileEx(const std::string& source, const std::string& target, const std::string& key,
                      bool deleteSource) {
    return CipherFileEx(source, target, key, deleteSource, true);
}

bool DESDecryptFileEx(const std::string& source, const std::string& target, const std::string& key,
                      bool deleteSource) {
    return CipherFileEx(source, target, key, deleteSource, false);
}

// The object is ready and made for decrypting, so both checks pass. A wrong key is not noticed
// here: it just gives other bytes.
bool DESDecryptText(std::string_view cipher, const std::string& key, std::string& plain) {
    TFileDES des(key, TFileDES::DecryptMode);
    return des.DecryptText(cipher, plain);
}

bool WriteStringToFile(const std::string& fileName, std::string_view text) {
    if (text.empty()) return false;
    try {
        const fs::path file(fileName);
        // A bare file name has no folder part, so folder creation is skipped.
        if (!file.parent_path().empty()) rtl::CreatePrivateFolders(file.parent_path());
        std::error_code ec;
        if (fs::exists(file, ec)) rtl::MakeFilePrivate(file);
        rtl::ReplaceFileAtomically(file, text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool ReadFileToString(const std::string& fileName, std::string& text) {
    std::error_code ec;
    if (!fs::exists(fileName, ec)) return false;
    try {
        // Assigned only once the whole file is read, so `text` keeps its former content when the
        // result is false.
        text = ReadBounded(fileName);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string MD5DigestToHex(const std::array<std::uint8_t, 16>& digest) {
    // Upper case is part of the packaged format: DigestMatches compares the digits exactly.
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(DigestHexSize);
    for (const std::uint8_t b : digest) {
        hex += Digits[b >> 4];
        hex += Digits[b & 0x0F];
    }
    return hex;
}

namespace {

// The payload when the first 32 characters are exactly its upper-case MD5.
bool DigestMatches(std::string_view packaged, std::string_view& payload) {
    // Keeps substr within a short text: 31 characters give a cut of 31 and an empty payload, whose
    // 32-digit MD5 can never equal 31 characters.
    const std::size_t cut = std::min(packaged.size(), DigestHexSize);
    // Set even when the digest differs, and a view into `packaged`, which must outlive it.
    payload = packaged.substr(cut);
    return MD5Hex(payload) == packaged.substr(0, cut);
}

}  // namespace

int DecryptPackagedFile(const std::string& packagedFile, const std::string& target,
                        const std::string& key) {
    try {
        std::error_code ec;
        if (!fs::exists(packagedFile, ec)) return prMissing;
        std::string packaged;
        // Present but unreadable or too large: nothing to check the digest against.
        if (!ReadFileToString(packagedFile, packaged)) return prOtherFailure;
        std::string_view payload;
        if (!DigestMatches(packaged, payload)) return prDigestDiffers;
        // An empty payload decrypts to nothing, and an empty target is no configuration.
        if (payload.empty()) return prDecryptFailed;
        // From here on the digest has matched, so an rtl exception means trouble with decrypting
        // or with the target and gets its own code, apart from prOtherFailure of the outer
        // handler.
        try {
            std::string plain;
            if (!DESDecryptText(payload, key, plain)) return prDecryptFailed;
            // Checked before writing, so a target two missing folders deep ends as
            // prDecryptFailed.
            if (!EnsureFolder(target)) return prDecryptFailed;
            // Private before the new content lands, so it is never readable by others.
            if (fs::exists(target, ec)) rtl::MakeFilePrivate(target);
            rtl::ReplaceFileAtomically(target, plain);
        } catch (const rtl::Exception&) {
            return prDecryptRaised;
        }
        return fs::exists(target, ec) ? prWritten : prTargetMissing;
    } catch (const rtl::Exception&) {
        return prOtherFailure;
    }
}

int DecryptDigestText(std::string_view packaged, const std::string& key, std::string& plain) {
    try {
        std::string_view payload;
        if (!DigestMatches(packaged, payload)) return prDigestDiffers;
        try {
            // Unlike DecryptPackagedFile, an empty payload is accepted here: the bare MD5 of
            // nothing gives prWritten and an empty `plain`. The other results leave `plain`
            // untouched.
            return DESDecryptText(payload, key, plain) ? prWritten : prDecryptFailed;
        } catch (const rtl::Exception&) {
            return prDecryptRaised;
        }
    } catch (const rtl::Exception&) {
        return prOtherFailure;
    }
}

std::string PackageText(std::string_view plain, const std::string& key) {
    // The digest is taken over the encrypted bytes, so a reader can check it before decrypting and
    // without the key. 10 plain bytes make a package of 32 + 10 = 42.
    const std::string payload = DESCipherBytes(plain, key, true);
    return MD5Hex(payload) + payload;
}

// Read anew on each call, so a changed setting counts from the next call on.
std::string PackagedFileKey() { return framework::ReadInstallKey(framework::DBConfigKeyName); }

}  // namespace shellview
