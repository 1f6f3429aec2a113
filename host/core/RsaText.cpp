/*
 * Encrypts a short text with an RSA public key kept in an encrypted file, and writes that key
 * file. RSAStringEncrypt drives the work: ReadKeyFile loads the bytes, the DES cipher turns them
 * back into PEM, BuildRsaTextBlock pads the text to the key's size, OpenSSL encrypts that block as
 * it stands, and Base64Lines renders the outcome. WriteRsaKeyFile runs the same cipher in the
 * other direction, so both need the same key text.
 */
#include "host/core/RsaText.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "rtl/Exceptions.h"
#include "rtl/FileSafety.h"
#include "framework/cipher/f_VornDESCryptFile.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// The filler bytes that mark the block as made by a sender that knows the server's rollback
// check; the server reads the block as PKCS #1 v1.5 either way.
constexpr unsigned char MarkByte = 0x03;
constexpr size_t MarkLength = 8;
// 00 02 in front, 00 behind the filler and at least eight filler bytes: 2 + 1 + 8 = 11. MarkLength
// must not exceed that minimum of eight; with the longest message the filler is nothing but marks.
constexpr size_t BlockOverhead = 11;
constexpr size_t Base64LineLength = 64;

struct TBioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct TKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct TContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

// The queued OpenSSL error texts, each followed by a line feed; the queue is left empty.
std::string OpenSslErrors() {
    std::string text;
    while (const unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text += buffer;
        text += '\n';
    }
    return text;
}

bool ReadKeyFile(const fs::path& file, std::string& bytes, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        error = "文件【" + file.string() + "】不存在";
        return false;
    }
    const auto size = fs::file_size(file, ec);
    if (ec || size > MaxRsaKeyFileSize) {
        error = "文件【" + file.string() + "】不是公钥文件";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The buffer iterators leave the stream state alone; a failed open has set failbit and is
    // caught here.
    if (!in.good() && !in.eof()) {
        error = "文件【" + file.string() + "】无法读取";
        return false;
    }
    return true;
}

// EVP_EncodeBlock makes no line breaks and adds a NUL, hence the + 1 that the resize drops again.
// 256 bytes give 4 * 86 = 344 characters: five lines of 64 and one of 24.
std::string Base64Lines(const std::string& bytes) {
    std::string encoded(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    encoded.resize(static_cast<size_t>(n));
    std::string lines;
    for (size_t at = 0; at < encoded.size(); at += Base64LineLength) {
        lines.append(encoded, at, Base64LineLength);
        lines += '\n';
    }
    return lines;
}

}  // namespace

bool BuildRsaTextBlock(std::string_view message, size_t size, std::string& block) {
    // The size is tested first because the unsigned subtraction would wrap round for a size below
    // 11. A 256-byte block takes at most 245 message bytes.
    if (size < BlockOverhead || message.size() > size - BlockOverhead) return false;
    const size_t fillerLength = size - 3 - message.size();
    std::string filler(fillerLength, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(filler.data()),
                   static_cast<int>(fillerLength)) != 1)
        return false;
    // A zero would end the filler early for the reader, so each one is drawn again until it is not
    // zero.
    for (char& byte : filler) {
        while (byte == '\0') {
            unsigned char again = 0;
            if (RAND_bytes(&again, 1) != 1) return false;
            byte = static_cast<char>(again);
        }
    }
    filler.replace(fillerLength - MarkLength, MarkLength, MarkLength,
                   static_cast<char>(MarkByte));
    block.clear();
    block.reserve(size);
    // Appended as a char, since a "\x00" literal would append nothing. The leading zero also keeps
    // the block, read as a number, below the modulus, as raw RSA requires.
    block += '\x00';
    block += '\x02';
    block += filler;
    block += '\x00';
    block += message;
    return true;
}

bool RSAStringEncrypt(const fs::path& keyFile, const std::string& keyText, std::string_view text,
                      std::string& result, std::string& error) {
    error.clear();
    // Errors left by earlier OpenSSL calls on this thread would otherwise show up in this call's
    // error text.
    ERR_clear_error();
    std::string sealed;
    if (!ReadKeyFile(keyFile, sealed, error)) return false;
    std::string pem = shellview::DESCipherBytes(sealed, keyText, false);
    std::unique_ptr<BIO, TBioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    std::unique_ptr<EVP_PKEY, TKeyFree> key(
        bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // The memory BIO reads pem in place without copying it, so the overwriting must stay behind
    // the PEM read.
    std::fill(pem.begin(), pem.end(), '\0');
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
        error = OpenSslErrors();
        // A key of another type parses without an OpenSSL error, so the queue can be empty here.
        if (error.empty()) error = "公钥文件中没有RSA公钥\n";
        return false;
    }
    const int size = EVP_PKEY_get_size(key.get());
    std::string block;
    if (size <= 0 || !BuildRsaTextBlock(text, static_cast<size_t>(size), block)) {
        error = "加密内容超过公钥允许的长度\n";
        return false;
    }
    // OpenSSL 3 no longer makes the marked block itself: it is made above and encrypted raw.
    std::unique_ptr<EVP_PKEY_CTX, TContextFree> context(
        EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    std::string encrypted(static_cast<size_t>(size), '\0');
    size_t length = encrypted.size();
    // Without padding OpenSSL wants input of exactly the key's size, which BuildRsaTextBlock
    // delivers.
    if (!context || EVP_PKEY_encrypt_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_NO_PADDING) <= 0 ||
        EVP_PKEY_encrypt(context.get(), reinterpret_cast<unsigned char*>(encrypted.data()), &length,
                         reinterpret_cast<const unsigned char*>(block.data()), block.size()) <= 0) {
        error = OpenSslErrors();
        return false;
    }
    encrypted.resize(length);
    result = Base64Lines(encrypted);
    return true;
}

// The PEM text is not checked here: one that holds no RSA public key is only noticed when
// RSAStringEncrypt reads the file.
void WriteRsaKeyFile(const fs::path& keyFile, const std::string& keyText,
                     std::string_view publicKeyPem) {
    rtl::CreatePrivateFolders(keyFile.parent_path());
    rtl::ReplaceFileIfChanged(keyFile, shellview::DESCipherBytes(publicKeyPem, keyText, true));
}

}  // namespace host
