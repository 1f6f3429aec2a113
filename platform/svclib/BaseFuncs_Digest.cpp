#include "svclib/BaseFuncs.h"

// The hash states of the row tags' HMAC are copied as plain values (see TTagMac).
#define OPENSSL_SUPPRESS_DEPRECATED

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "rtl/Exceptions.h"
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

// HMAC-SHA-256 (RFC 2104) keyed once per thread and salt: the hash states after the salt's
// inner and outer key blocks are kept and copied for every tag. A save tags every row, and the
// library's keyed MAC copied its states through the heap twice a tag.
class TTagMac {
public:
    static constexpr size_t BlockSize = 64;
    static constexpr size_t Size = SHA256_DIGEST_LENGTH;

    TTagMac() = default;
    TTagMac(const TTagMac&) = delete;
    TTagMac& operator=(const TTagMac&) = delete;
    ~TTagMac() { Forget(); }

    // False when the hash refuses.
    bool Digest(std::string_view salt, std::string_view data, unsigned char* out) {
        if (!FKeyed || salt != FSalt) {
            if (!Key(salt)) return false;
        }
        unsigned char inner[Size];
        SHA256_CTX ctx = FInner;
        bool ok = SHA256_Update(&ctx, data.data(), data.size()) == 1 &&
                  SHA256_Final(inner, &ctx) == 1;
        if (ok) {
            ctx = FOuter;
            ok = SHA256_Update(&ctx, inner, sizeof inner) == 1 && SHA256_Final(out, &ctx) == 1;
        }
        OPENSSL_cleanse(&ctx, sizeof ctx);
        OPENSSL_cleanse(inner, sizeof inner);
        return ok;
    }

private:
    bool Key(std::string_view salt) {
        Forget();
        // A key longer than a block is its digest, a shorter one padded with zeros.
        unsigned char key[BlockSize] = {};
        if (salt.size() > BlockSize) {
            if (!SHA256(reinterpret_cast<const unsigned char*>(salt.data()), salt.size(), key))
                return false;
        } else {
            std::memcpy(key, salt.data(), salt.size());
        }
        unsigned char pad[BlockSize];
        for (size_t i = 0; i < BlockSize; ++i) pad[i] = key[i] ^ 0x36;
        bool ok = SHA256_Init(&FInner) == 1 && SHA256_Update(&FInner, pad, sizeof pad) == 1;
        for (size_t i = 0; i < BlockSize; ++i) pad[i] = key[i] ^ 0x5c;
        ok = ok && SHA256_Init(&FOuter) == 1 && SHA256_Update(&FOuter, pad, sizeof pad) == 1;
        OPENSSL_cleanse(key, sizeof key);
        OPENSSL_cleanse(pad, sizeof pad);
        if (!ok) {
            Forget();
            return false;
        }
        FSalt = salt;
        FKeyed = true;
        return true;
    }
    void Forget() {
        OPENSSL_cleanse(&FInner, sizeof FInner);
        OPENSSL_cleanse(&FOuter, sizeof FOuter);
        FKeyed = false;
        if (!FSalt.empty()) OPENSSL_cleanse(FSalt.data(), FSalt.size());
        FSalt.clear();
    }

    SHA256_CTX FInner{};
    SHA256_CTX FOuter{};
    bool FKeyed = false;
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

// Random bytes drawn from OpenSSL 4 KiB at a time: a save tags every row, and each draw of a
// few bytes took as long as the tag's HMAC. A forked child never hands out its parent's bytes.
class TNoncePool {
public:
    TNoncePool() = default;
    TNoncePool(const TNoncePool&) = delete;
    TNoncePool& operator=(const TNoncePool&) = delete;
    ~TNoncePool() { OPENSSL_cleanse(FBytes, sizeof FBytes); }

    // False when OpenSSL has no random bytes.
    bool Take(unsigned char* out, size_t count) {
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

std::string TagDigest(std::string_view nonceHex, std::string_view salt) {
    thread_local TTagMac mac;
    unsigned char digest[TTagMac::Size];
    if (!mac.Digest(salt, nonceHex, digest)) {
        throw rtl::Exception("HMAC-SHA-256 is not available");
    }
    return ToHex(digest, TagDigestSize);
}

}  // namespace

std::string TBaseFuncs::NewRowTag(std::string_view salt) {
    if (salt.empty()) throw rtl::EConvertError("a row tag needs a salt");
    unsigned char nonce[TagNonceSize];
    thread_local TNoncePool pool;
    if (!pool.Take(nonce, sizeof nonce)) throw rtl::Exception("no random bytes available");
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
