/*
 * Decrypts one Base64 RSA block with a PEM private key and takes the text out of its padding.
 * OpenRsaText calls DecryptRsaBlock for the raw block and then checks the layout itself. Failures
 * are reported as false, and the output string is assigned only on success.
 */
#include "taxsim/RsaText.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

namespace taxsim {

namespace {

// No RSA key of ours is longer than 16384 bits.
constexpr size_t MaxBase64Size = 4096;

bool DecodeBase64(std::string_view text, std::string& bytes) {
    std::string plain;
    for (char c : text)
        if (c != '\n' && c != '\r') plain += c;
    // Base64 comes in groups of four characters. The size limit also keeps the casts to int below
    // in range.
    if (plain.empty() || plain.size() % 4 != 0 || plain.size() > MaxBase64Size) return false;
    bytes.assign(plain.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(plain.data()),
                                  static_cast<int>(plain.size()));
    if (n < 0) return false;
    // EVP_DecodeBlock counts padding as zero bytes: "QQ==" yields 3, and taking off 2 leaves the
    // one real byte.
    size_t length = static_cast<size_t>(n);
    if (plain.ends_with("==")) {
        length -= 2;
    } else if (plain.ends_with("=")) {
        length -= 1;
    }
    bytes.resize(length);
    return true;
}

}  // namespace

bool DecryptRsaBlock(std::string_view base64, std::string_view privateKeyPem, std::string& block) {
    std::string cipher;
    if (!DecodeBase64(base64, cipher)) return false;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size())), &BIO_free);
    if (!bio) return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    // The cipher text must fill the key's size exactly, 256 bytes for a 2048-bit key.
    if (!key || EVP_PKEY_get_size(key.get()) != static_cast<int>(cipher.size())) return false;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr), &EVP_PKEY_CTX_free);
    std::string plain(cipher.size(), '\0');
    size_t length = plain.size();
    // The context must be initialised before the padding mode is set. Without padding handling,
    // OpenSSL returns the whole block, leading zero byte included, which OpenRsaText relies on.
    if (!context || EVP_PKEY_decrypt_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_NO_PADDING) <= 0 ||
        EVP_PKEY_decrypt(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &length,
                         reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size()) <= 0)
        return false;
    plain.resize(length);
    block = std::move(plain);
    return true;
}

bool OpenRsaText(std::string_view base64, std::string_view privateKeyPem, std::string& text) {
    std::string block;
    if (!DecryptRsaBlock(base64, privateKeyPem, block)) return false;
    // Eleven bytes are the least possible: 00 02, eight filler bytes and the closing 00.
    if (block.size() < 11 || block[0] != '\x00' || block[1] != '\x02') return false;
    const size_t end = block.find('\0', 2);
    // Filler starts at index 2, so eight bytes of it put the separator at index 10 or later. A
    // separator in the last place gives an empty text, which is accepted.
    if (end == std::string::npos || end < 10) return false;
    text = block.substr(end + 1);
    return true;
}

}  // namespace taxsim
