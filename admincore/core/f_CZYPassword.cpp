/*
 * Turns a password into a self-describing stored text and checks passwords against such texts.
 * Hashing draws a salt, derives the hash and joins prefix, count, salt and hash into one string;
 * verification takes the string apart, derives again with the salt and count found in it, and
 * compares the results. Because the count travels with each value, Iterations can change while
 * earlier values still verify, as long as it stays within MaxIterations.
 */
#include "admincore/core/f_CZYPassword.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <vector>

#include "rtl/Exceptions.h"

namespace admincore {

namespace {

constexpr std::string_view Prefix = "pbkdf2-sha256$";
constexpr int Iterations = 120000;
// A stored count beyond this is refused rather than run: the table is outside data.
constexpr int MaxIterations = 10000000;
// FromHex demands exactly these sizes, so changing either one makes values already stored fail to
// verify.
constexpr size_t SaltSize = 16;
constexpr size_t HashSize = 32;

std::string ToHex(const unsigned char* bytes, size_t size) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += Digits[bytes[i] >> 4];
        out += Digits[bytes[i] & 0x0F];
    }
    return out;
}

// Accepts lower-case digits only, the form ToHex writes.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool FromHex(std::string_view text, size_t size, std::vector<unsigned char>& out) {
    if (text.size() != size * 2) return false;
    out.assign(size, 0);
    for (size_t i = 0; i < size; ++i) {
        const int hi = HexValue(text[2 * i]);
        const int lo = HexValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return true;
}

bool Derive(std::string_view password, const unsigned char* salt, int iterations,
            unsigned char* hash) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                             static_cast<int>(SaltSize), iterations, EVP_sha256(),
                             static_cast<int>(HashSize), hash) == 1;
}

}  // namespace

std::string HashCZYPassword(std::string_view password) {
    std::array<unsigned char, SaltSize> salt{};
    std::array<unsigned char, HashSize> hash{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        throw rtl::Exception("no random bytes available");
    if (!Derive(password, salt.data(), Iterations, hash.data()))
        throw rtl::Exception("password hashing failed");
    std::string out(Prefix);
    out += std::to_string(Iterations);
    out += '$';
    out += ToHex(salt.data(), salt.size());
    out += '$';
    out += ToHex(hash.data(), hash.size());
    OPENSSL_cleanse(hash.data(), hash.size());
    return out;
}

// Looks at the prefix alone, so a damaged value still counts as hashed and CheckPassword does not
// try the older forms on it.
bool IsHashedCZYPassword(std::string_view stored) { return stored.starts_with(Prefix); }

bool VerifyCZYPassword(std::string_view password, std::string_view stored) {
    if (!IsHashedCZYPassword(stored)) return false;
    std::string_view rest = stored.substr(Prefix.size());
    const size_t first = rest.find('$');
    // Here first is the number of digits in the count. Eight are enough for MaxIterations, and
    // they keep the sum below at 99999999 or less, well within int.
    if (first == std::string_view::npos || first == 0 || first > 8) return false;
    int iterations = 0;
    for (char c : rest.substr(0, first)) {
        if (c < '0' || c > '9') return false;
        iterations = iterations * 10 + (c - '0');
    }
    if (iterations < 1 || iterations > MaxIterations) return false;
    rest = rest.substr(first + 1);
    const size_t second = rest.find('$');
    if (second == std::string_view::npos) return false;
    std::vector<unsigned char> salt;
    std::vector<unsigned char> expected;
    if (!FromHex(rest.substr(0, second), SaltSize, salt) ||
        !FromHex(rest.substr(second + 1), HashSize, expected))
        return false;
    std::array<unsigned char, HashSize> hash{};
    if (!Derive(password, salt.data(), iterations, hash.data())) return false;
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so the duration does not tell
    // how much of the hash matched.
    const bool same = CRYPTO_memcmp(hash.data(), expected.data(), HashSize) == 0;
    OPENSSL_cleanse(hash.data(), hash.size());
    return same;
}

}  // namespace admincore
