#include "svclib/BaseFuncs.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#include "rtl/Exceptions.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"

// MD5, the password digest, Base64 (RFC 4648, standard alphabet, "=" padding, no line
// breaks) and the row tags over OpenSSL.
namespace svclib {

namespace {

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

[[noreturn]] void ThrowNotBase64() { throw rtl::EConvertError("the text is not valid Base64"); }

// The digest of the bytes in lower-case hexadecimal.
std::string HexDigest(std::string_view bytes, const EVP_MD* kind, const char* name) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, kind, nullptr) != 1) {
        throw rtl::Exception(std::string(name) + " is not available");
    }
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        text += Hex[digest[i] >> 4];
        text += Hex[digest[i] & 0x0F];
    }
    return text;
}

constexpr char HexDigits[] = "0123456789abcdef";

std::string ToHex(const unsigned char* bytes, size_t size) {
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text += HexDigits[bytes[i] >> 4];
        text += HexDigits[bytes[i] & 0x0F];
    }
    return text;
}

// A row tag: 8 random bytes, then the first 16 bytes of their HMAC-SHA-256 under the salt.
constexpr size_t TagNonceSize = 8;
constexpr size_t TagDigestSize = 16;
constexpr size_t TagTextSize = 2 * (TagNonceSize + TagDigestSize);

// HMAC-SHA-256 keyed once per thread and salt: a save tags every row, and fetching the
// algorithm and keying it again took most of a tag's time.
class TTagMac {
public:
    TTagMac() = default;
    TTagMac(const TTagMac&) = delete;
    TTagMac& operator=(const TTagMac&) = delete;
    ~TTagMac() {
        Forget();
        EVP_MAC_free(FMac);
    }

    // False when OpenSSL refuses.
    bool Digest(std::string_view salt, std::string_view data, unsigned char* out, size_t& size) {
        if (!FCtx || salt != FSalt) {
            if (!Key(salt)) return false;
        } else if (EVP_MAC_init(FCtx, nullptr, 0, nullptr) != 1) {
            return false;
        }
        return EVP_MAC_update(FCtx, reinterpret_cast<const unsigned char*>(data.data()),
                              data.size()) == 1 &&
               EVP_MAC_final(FCtx, out, &size, EVP_MAX_MD_SIZE) == 1;
    }

private:
    bool Key(std::string_view salt) {
        Forget();
        if (!FMac) FMac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        if (!FMac) return false;
        FCtx = EVP_MAC_CTX_new(FMac);
        if (!FCtx) return false;
        char digest[] = "SHA256";
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0),
                                     OSSL_PARAM_construct_end()};
        if (EVP_MAC_init(FCtx, reinterpret_cast<const unsigned char*>(salt.data()), salt.size(),
                         params) != 1) {
            Forget();
            return false;
        }
        FSalt = salt;
        return true;
    }
    void Forget() {
        EVP_MAC_CTX_free(FCtx);
        FCtx = nullptr;
        if (!FSalt.empty()) OPENSSL_cleanse(FSalt.data(), FSalt.size());
        FSalt.clear();
    }

    EVP_MAC* FMac = nullptr;
    EVP_MAC_CTX* FCtx = nullptr;
    std::string FSalt;
};

// Forks of this process so far, counted in the child: a child refills its nonce pools before
// it hands out a byte (asking getpid for every row tag cost as much as the tag's HMAC).
std::atomic<uint64_t> Forks{0};

void CountFork() { Forks.fetch_add(1, std::memory_order_relaxed); }

// What changes in a forked child: the fork count, or the process id where the count cannot be
// kept.
uint64_t ProcessStamp() {
    static const bool counted = pthread_atfork(nullptr, nullptr, &CountFork) == 0;
    if (!counted) return (uint64_t{1} << 63) | static_cast<uint64_t>(getpid());
    return Forks.load(std::memory_order_relaxed);
}

// Random bytes drawn from OpenSSL 4 KiB at a time: a save tags every row and an import gives
// every person a serial number, and each draw of a few bytes took as long as the rest of the
// work. A forked child never hands out its parent's bytes.
class TNoncePool {
public:
    TNoncePool() = default;
    TNoncePool(const TNoncePool&) = delete;
    TNoncePool& operator=(const TNoncePool&) = delete;
    ~TNoncePool() { OPENSSL_cleanse(FBytes, sizeof FBytes); }

    // False when OpenSSL has no random bytes, or for more than the pool holds.
    bool Take(unsigned char* out, size_t count) {
        if (count > sizeof FBytes) return false;
        const uint64_t stamp = ProcessStamp();
        if (stamp != FStamp || count > sizeof FBytes - FUsed) {
            if (RAND_bytes(FBytes, sizeof FBytes) != 1) return false;
            FStamp = stamp;
            FUsed = 0;
        }
        std::memcpy(out, FBytes + FUsed, count);
        OPENSSL_cleanse(FBytes + FUsed, count);
        FUsed += count;
        return true;
    }

private:
    unsigned char FBytes[4096];
    size_t FUsed = sizeof FBytes;
    uint64_t FStamp = 0;
};

// The module's MAC and nonce pool, each used under its lock and ended with the library's other
// holders. Thread-local ones would register per-thread destructors, which keep the library
// loaded after its unload.
struct TSharedTagMac {
    std::mutex Lock;
    TTagMac Mac;
};
struct TSharedNoncePool {
    std::mutex Lock;
    TNoncePool Pool;
};

std::string TagDigest(std::string_view nonceHex, std::string_view salt) {
    static rtl::TPluginOwned<TSharedTagMac> shared;
    TSharedTagMac& mac = shared.Get();
    unsigned char digest[EVP_MAX_MD_SIZE];
    size_t size = 0;
    bool done = false;
    {
        std::lock_guard<std::mutex> lock(mac.Lock);
        done = mac.Mac.Digest(salt, nonceHex, digest, size);
    }
    if (!done || size < TagDigestSize) {
        throw rtl::Exception("HMAC-SHA-256 is not available");
    }
    return ToHex(digest, TagDigestSize);
}

}  // namespace

bool TakeRandomBytes(unsigned char* out, size_t count) {
    static rtl::TPluginOwned<TSharedNoncePool> shared;
    TSharedNoncePool& pool = shared.Get();
    std::lock_guard<std::mutex> lock(pool.Lock);
    return pool.Pool.Take(out, count);
}

std::string TBaseFuncs::NewRowTag(std::string_view salt) {
    if (salt.empty()) throw rtl::EConvertError("a row tag needs a salt");
    unsigned char nonce[TagNonceSize];
    if (!TakeRandomBytes(nonce, sizeof nonce)) throw rtl::Exception("no random bytes available");
    const std::string nonceHex = ToHex(nonce, sizeof nonce);
    return nonceHex + TagDigest(nonceHex, salt);
}

bool TBaseFuncs::CheckRowTag(std::string_view tag, std::string_view salt) {
    if (salt.empty() || tag.size() != TagTextSize) return false;
    for (char c : tag) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    const std::string_view nonceHex = tag.substr(0, 2 * TagNonceSize);
    const std::string expected = TagDigest(nonceHex, salt);
    return CRYPTO_memcmp(expected.data(), tag.data() + nonceHex.size(), expected.size()) == 0;
}

std::string TBaseFuncs::MD5(std::string_view bytes) { return HexDigest(bytes, EVP_md5(), "MD5"); }

std::string TBaseFuncs::EncodePassWord(std::string_view password) {
    return HexDigest(rtl::ToGbk(password), EVP_sha256(), "SHA-256");
}

std::string TBaseFuncs::Base64Encode(std::string_view bytes) {
    if (bytes.empty()) return {};
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(n));
    return text;
}

std::string TBaseFuncs::Base64Decode(std::string_view text) {
    // Line breaks and blanks, as mail and PEM texts carry them, are skipped.
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (!IsBlank(c)) clean += c;
    }
    if (clean.empty()) return {};
    if (clean.size() % 4 != 0) ThrowNotBase64();
    size_t padding = 0;
    if (clean.back() == '=') ++padding;
    if (clean[clean.size() - 2] == '=') ++padding;
    for (size_t i = 0; i < clean.size() - padding; ++i) {
        if (!IsBase64Char(clean[i])) ThrowNotBase64();
    }
    std::string bytes(clean.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                            reinterpret_cast<const unsigned char*>(clean.data()),
                            static_cast<int>(clean.size()));
    if (n < 0) ThrowNotBase64();
    bytes.resize(static_cast<size_t>(n) - padding);
    return bytes;
}

}  // namespace svclib
