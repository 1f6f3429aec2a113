#include "svclib/BaseFuncs.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "rtl/FileSafety.h"

// The file cipher: AES-256-GCM with a key derived from the key text by PBKDF2-HMAC-SHA256.
//
// Layout: "ULVE", version byte, 16-byte salt, 12-byte IV, cipher text, 16-byte tag. The header
// is authenticated too, so a changed version, salt or IV fails like a changed byte of the body.
// A fresh IV per encryption: the same file never encrypts to the same bytes twice. The key
// derivation is slow on purpose, so a process derives each (key text, salt) key once and encrypts
// under one salt per key text (drawn at random, or the first one it read); any process reads the
// files.
namespace svclib {

namespace {

namespace fs = std::filesystem;

constexpr std::array<unsigned char, 4> Magic = {'U', 'L', 'V', 'E'};
constexpr unsigned char FormatVersion = 1;
constexpr size_t SaltSize = 16;
constexpr size_t IvSize = 12;
constexpr size_t TagSize = 16;
constexpr size_t KeySize = 32;
constexpr size_t HeaderSize = Magic.size() + 1 + SaltSize + IvSize;
constexpr int KdfIterations = 100000;
constexpr size_t ChunkSize = 64 * 1024;

using THeader = std::array<unsigned char, HeaderSize>;

const unsigned char* SaltOf(const THeader& h) { return h.data() + Magic.size() + 1; }
const unsigned char* IvOf(const THeader& h) { return SaltOf(h) + SaltSize; }

using TKey = std::array<unsigned char, KeySize>;
using TSalt = std::array<unsigned char, SaltSize>;

// The derived keys of this process, by a digest of the key text and the salt. Bounded: the oldest
// key is wiped and dropped first. Plain arrays and a mutex: trivially destructible, so no exit
// handler takes it from a thread still deriving, and nothing of it is left on the heap when the
// library unloads.
class TKeyCache {
public:
    static TKeyCache& Instance() {
        static TKeyCache cache;
        return cache;
    }

    // The salt this process encrypts under for `keyText`, drawn once.
    bool EncryptSalt(std::string_view keyText, unsigned char* salt) {
        const TDigest digest = Digest(keyText);
        std::lock_guard lock(FMutex);
        for (size_t i = 0; i < FSaltCount; ++i)
            if (FSalts[i].KeyDigest == digest) {
                std::copy(FSalts[i].Salt.begin(), FSalts[i].Salt.end(), salt);
                return true;
            }
        TSalt fresh{};
        if (RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) != 1) return false;
        Push(FSalts, FSaltCount, FSaltNext, TSaltEntry{digest, fresh});
        std::copy(fresh.begin(), fresh.end(), salt);
        return true;
    }

    bool Derive(std::string_view keyText, const unsigned char* salt, TKey& key) {
        const TDigest digest = Digest(keyText);
        TSalt saltCopy{};
        std::copy(salt, salt + SaltSize, saltCopy.begin());
        {
            std::lock_guard lock(FMutex);
            for (size_t i = 0; i < FKeyCount; ++i)
                if (FKeys[i].KeyDigest == digest && FKeys[i].Salt == saltCopy) {
                    key = FKeys[i].Key;
                    return true;
                }
        }
        if (PKCS5_PBKDF2_HMAC(keyText.data(), static_cast<int>(keyText.size()), salt,
                              static_cast<int>(SaltSize), KdfIterations, EVP_sha256(),
                              static_cast<int>(KeySize), key.data()) != 1)
            return false;
        std::lock_guard lock(FMutex);
        // A process that reads a file before it writes one encrypts under that file's salt: one
        // derivation instead of two.
        bool known = false;
        for (size_t i = 0; i < FSaltCount && !known; ++i) known = FSalts[i].KeyDigest == digest;
        if (!known) Push(FSalts, FSaltCount, FSaltNext, TSaltEntry{digest, saltCopy});
        if (FKeyCount == MaxEntries) OPENSSL_cleanse(FKeys[FKeyNext].Key.data(), KeySize);
        Push(FKeys, FKeyCount, FKeyNext, TEntry{digest, saltCopy, key});
        return true;
    }

private:
    using TDigest = std::array<unsigned char, SHA256_DIGEST_LENGTH>;
    struct TSaltEntry {
        TDigest KeyDigest;
        TSalt Salt;
    };
    struct TEntry {
        TDigest KeyDigest;
        TSalt Salt;
        TKey Key;
    };
    static constexpr size_t MaxEntries = 32;

    static TDigest Digest(std::string_view keyText) {
        TDigest d{};
        SHA256(reinterpret_cast<const unsigned char*>(keyText.data()), keyText.size(), d.data());
        return d;
    }

    // A ring of MaxEntries: once full, `next` is the oldest entry, overwritten first.
    template <typename TItem>
    static void Push(std::array<TItem, MaxEntries>& ring, size_t& count, size_t& next,
                     const TItem& item) {
        ring[next] = item;
        next = (next + 1) % MaxEntries;
        if (count < MaxEntries) ++count;
    }

    std::mutex FMutex;
    std::array<TSaltEntry, MaxEntries> FSalts{};
    size_t FSaltCount = 0;
    size_t FSaltNext = 0;
    std::array<TEntry, MaxEntries> FKeys{};
    size_t FKeyCount = 0;
    size_t FKeyNext = 0;
};

static_assert(std::is_trivially_destructible_v<TKeyCache>);

bool NewHeader(THeader& h, std::string_view keyText) {
    std::copy(Magic.begin(), Magic.end(), h.begin());
    h[Magic.size()] = FormatVersion;
    return TKeyCache::Instance().EncryptSalt(keyText, h.data() + Magic.size() + 1) &&
           RAND_bytes(h.data() + Magic.size() + 1 + SaltSize, static_cast<int>(IvSize)) == 1;
}

bool HeaderValid(const THeader& h) {
    return std::equal(Magic.begin(), Magic.end(), h.begin()) && h[Magic.size()] == FormatVersion;
}

// One encryption or decryption pass over a header and a body given in pieces.
class TGcm {
public:
    ~TGcm() {
        OPENSSL_cleanse(FKey.data(), FKey.size());
        EVP_CIPHER_CTX_free(FCtx);
    }

    // Derives the key from `keyText` and the header's salt; the header itself is authenticated.
    bool Begin(bool encrypt, std::string_view keyText, const THeader& header) {
        // An empty key text protects nothing: refuse it rather than write a file anyone opens.
        if (keyText.empty() || FCtx == nullptr) return false;
        FEncrypt = encrypt;
        if (!TKeyCache::Instance().Derive(keyText, SaltOf(header), FKey)) return false;
        int outLen = 0;
        return EVP_CipherInit_ex(FCtx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr,
                                 encrypt ? 1 : 0) == 1 &&
               EVP_CIPHER_CTX_ctrl(FCtx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(IvSize),
                                   nullptr) == 1 &&
               EVP_CipherInit_ex(FCtx, nullptr, nullptr, FKey.data(), IvOf(header), -1) == 1 &&
               EVP_CipherUpdate(FCtx, nullptr, &outLen, header.data(),
                                static_cast<int>(header.size())) == 1;
    }

    // Appends the transformed bytes of `in` to `out` (GCM gives exactly as many as it takes).
    bool Update(const unsigned char* in, size_t size, std::string& out) {
        while (size > 0) {
            const size_t part = std::min(size, ChunkSize);
            const size_t start = out.size();
            out.resize(start + part);
            int outLen = 0;
            if (EVP_CipherUpdate(FCtx, reinterpret_cast<unsigned char*>(out.data() + start),
                                 &outLen, in, static_cast<int>(part)) != 1 ||
                static_cast<size_t>(outLen) != part)
                return false;
            in += part;
            size -= part;
        }
        return true;
    }

    bool FinishEncrypt(std::array<unsigned char, TagSize>& tag) {
        unsigned char rest[16];
        int outLen = 0;
        return FEncrypt && EVP_CipherFinal_ex(FCtx, rest, &outLen) == 1 && outLen == 0 &&
               EVP_CIPHER_CTX_ctrl(FCtx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(TagSize),
                                   tag.data()) == 1;
    }

    // False when the tag does not match: a wrong key or changed bytes.
    bool FinishDecrypt(const unsigned char* tag) {
        unsigned char rest[16];
        int outLen = 0;
        return !FEncrypt &&
               EVP_CIPHER_CTX_ctrl(FCtx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(TagSize),
                                   const_cast<unsigned char*>(tag)) == 1 &&
               EVP_CipherFinal_ex(FCtx, rest, &outLen) == 1 && outLen == 0;
    }

private:
    EVP_CIPHER_CTX* FCtx = EVP_CIPHER_CTX_new();
    TKey FKey{};
    bool FEncrypt = true;
};

const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// --- files

// Reads exactly `size` bytes unless the file ends first; the count read.
size_t ReadFull(int fd, unsigned char* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

bool WriteFull(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The output goes to a temporary file beside the destination and replaces it only when
// everything was written; otherwise the temporary file is removed and the destination (an
// existing file included) stays as it was.
class TOutputFile {
public:
    TOutputFile(const std::string& dest, mode_t mode) : FDest(dest) {
        const fs::path target(dest);
        if (dest.empty() || !target.has_filename()) return;
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        std::string name = (folder / ("." + target.filename().string())).string() + ".XXXXXX";
        FFd = ::mkostemp(name.data(), O_CLOEXEC);
        if (FFd < 0) return;
        FTemp = name;
        if (::fchmod(FFd, mode) != 0) Discard();
    }
    ~TOutputFile() { Discard(); }
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    bool Ok() const { return FFd >= 0; }
    bool Write(const void* data, size_t size) { return Ok() && WriteFull(FFd, data, size); }
    bool Write(std::string_view s) { return Write(s.data(), s.size()); }

    bool Commit() {
        if (!Ok()) return false;
        bool ok = ::fsync(FFd) == 0;
        ok = ::close(FFd) == 0 && ok;
        FFd = -1;
        if (ok && ::rename(FTemp.c_str(), FDest.c_str()) == 0) {
            FTemp.clear();
            // The new name is durable only once the folder is on the disk too.
            try {
                rtl::SyncFolder(fs::path(FDest).has_parent_path() ? fs::path(FDest).parent_path()
                                                                  : fs::path("."));
                return true;
            } catch (const std::exception&) {
                return false;
            }
        }
        Discard();
        return false;
    }

private:
    void Discard() {
        if (FFd >= 0) ::close(FFd);
        FFd = -1;
        if (!FTemp.empty()) ::unlink(FTemp.c_str());
        FTemp.clear();
    }

    std::string FDest;
    std::string FTemp;
    int FFd = -1;
};

// The source opened for reading with its size; Fd() < 0 when it is no readable regular file.
class TInputFile {
public:
    explicit TInputFile(const std::string& path) {
        if (path.empty()) return;
        FFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (FFd >= 0 && ::fstat(FFd, &st) == 0 && S_ISREG(st.st_mode)) {
            FSize = static_cast<uint64_t>(st.st_size);
        } else if (FFd >= 0) {
            ::close(FFd);
            FFd = -1;
        }
    }
    ~TInputFile() {
        if (FFd >= 0) ::close(FFd);
    }
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;

    int Fd() const { return FFd; }
    uint64_t Size() const { return FSize; }

private:
    int FFd = -1;
    uint64_t FSize = 0;
};

// Passes the next `size` bytes of the source through the cipher into the output.
bool Transform(const TInputFile& in, uint64_t size, TGcm& gcm, TOutputFile& out) {
    std::vector<unsigned char> buffer(ChunkSize);
    std::string piece;
    while (size > 0) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(size, buffer.size()));
        if (ReadFull(in.Fd(), buffer.data(), want) != want) return false;
        piece.clear();
        if (!gcm.Update(buffer.data(), want, piece) || !out.Write(piece)) return false;
        size -= want;
    }
    return true;
}

}  // namespace

// The flag arguments are accepted for callers that pass one and mean nothing to this cipher.

bool TBaseFuncs::EncryptFile(const std::string& source, const std::string& dest,
                             std::string_view keyText, int32_t /*flag*/) {
    TInputFile in(source);
    if (in.Fd() < 0) return false;
    // Cipher text is no secret: readable like any other shipped data file.
    TOutputFile out(dest, 0644);
    THeader header{};
    TGcm gcm;
    if (!out.Ok() || !NewHeader(header, keyText) || !gcm.Begin(true, keyText, header) ||
        !out.Write(header.data(), header.size()))
        return false;
    if (!Transform(in, in.Size(), gcm, out)) return false;
    std::array<unsigned char, TagSize> tag{};
    return gcm.FinishEncrypt(tag) && out.Write(tag.data(), tag.size()) && out.Commit();
}

bool TBaseFuncs::DecryptFile(const std::string& source, const std::string& dest,
                             std::string_view keyText, int32_t /*flag*/) {
    TInputFile in(source);
    if (in.Fd() < 0 || in.Size() < HeaderSize + TagSize) return false;
    THeader header{};
    if (ReadFull(in.Fd(), header.data(), header.size()) != header.size() || !HeaderValid(header))
        return false;
    // The plain text may hold secrets (connection details): private to the user.
    TOutputFile out(dest, 0600);
    TGcm gcm;
    if (!out.Ok() || !gcm.Begin(false, keyText, header)) return false;
    if (!Transform(in, in.Size() - HeaderSize - TagSize, gcm, out)) return false;
    std::array<unsigned char, TagSize> tag{};
    if (ReadFull(in.Fd(), tag.data(), tag.size()) != tag.size()) return false;
    // Until the tag checks out the written bytes are unverified; the temporary file goes then.
    return gcm.FinishDecrypt(tag.data()) && out.Commit();
}

bool TBaseFuncs::EncryptBytes(std::string_view plain, std::string_view keyText,
                              std::string& cipher) {
    cipher.clear();
    THeader header{};
    TGcm gcm;
    if (!NewHeader(header, keyText) || !gcm.Begin(true, keyText, header)) return false;
    std::string out(reinterpret_cast<const char*>(header.data()), header.size());
    out.reserve(header.size() + plain.size() + TagSize);
    std::array<unsigned char, TagSize> tag{};
    if (!gcm.Update(Bytes(plain), plain.size(), out) || !gcm.FinishEncrypt(tag)) return false;
    out.append(reinterpret_cast<const char*>(tag.data()), tag.size());
    cipher = std::move(out);
    return true;
}

bool TBaseFuncs::DecryptBytes(std::string_view cipher, std::string_view keyText,
                              std::string& plain) {
    plain.clear();
    if (cipher.size() < HeaderSize + TagSize) return false;
    THeader header{};
    std::copy_n(Bytes(cipher), header.size(), header.begin());
    TGcm gcm;
    if (!HeaderValid(header) || !gcm.Begin(false, keyText, header)) return false;
    std::string out;
    const std::string_view body = cipher.substr(HeaderSize, cipher.size() - HeaderSize - TagSize);
    if (!gcm.Update(Bytes(body), body.size(), out) ||
        !gcm.FinishDecrypt(Bytes(cipher.substr(cipher.size() - TagSize)))) {
        OPENSSL_cleanse(out.data(), out.size());
        return false;
    }
    plain = std::move(out);
    return true;
}

int32_t TBaseFuncs::DecryptDBConfig(const std::string& dbcFile, const std::string& xmlFile,
                                    std::string_view keyText) {
    return DecryptFile(dbcFile, xmlFile, keyText, 0) ? 0 : 1;
}

}  // namespace svclib
