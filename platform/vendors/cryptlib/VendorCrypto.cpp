#include "vendors/cryptlib/VendorCrypto.h"

#include <openssl/bio.h>
#include <openssl/buffer.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

namespace vendors {

namespace {

constexpr size_t ContentKeySize = 32;
constexpr size_t NonceSize = 12;
constexpr size_t TagSize = 16;
constexpr size_t LengthSize = 2;
// EVP takes int lengths; larger inputs go through in pieces.
constexpr size_t ChunkSize = size_t(1) << 30;

constexpr const char* BadPublicKey = "公钥无效。";
constexpr const char* BadPrivateKey = "私钥无效。";
constexpr const char* EncryptFailed = "加密失败。";
constexpr const char* BadSealedForm = "密文格式不正确。";
constexpr const char* KeyGenerationFailed = "生成密钥失败。";
constexpr const char* DecryptFailed = "解密失败：密钥不匹配或密文已损坏。";

struct TKeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct TPKeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct TCipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct TBioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using TKey = std::unique_ptr<EVP_PKEY, TKeyFree>;
using TPKeyCtx = std::unique_ptr<EVP_PKEY_CTX, TPKeyCtxFree>;
using TCipherCtx = std::unique_ptr<EVP_CIPHER_CTX, TCipherCtxFree>;

// The content key, wiped when it goes out of scope.
struct TContentKey {
    std::array<unsigned char, ContentKeySize> Bytes{};
    ~TContentKey() { OPENSSL_cleanse(Bytes.data(), Bytes.size()); }
};

const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}
unsigned char* Bytes(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

// An encrypted PEM would make OpenSSL ask on the terminal; the stand-in's keys are plain.
int NoPassphrase(char*, int, int, void*) { return -1; }

TKey ReadKey(std::string_view pem, bool isPrivate) {
    if (pem.size() > size_t(INT32_MAX)) return {};
    std::unique_ptr<BIO, TBioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return {};
    TKey key(isPrivate ? PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPassphrase, nullptr)
                       : PEM_read_bio_PUBKEY(bio.get(), nullptr, NoPassphrase, nullptr));
    if (key && !EVP_PKEY_is_a(key.get(), "RSA")) key.reset();
    return key;
}

// An RSA-OAEP context with SHA-256 for both digests, set up for encryption or decryption.
TPKeyCtx OaepContext(EVP_PKEY* key, bool encrypt) {
    TPKeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!ctx) return {};
    const int init = encrypt ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get());
    if (init <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) <= 0 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) <= 0)
        return {};
    return ctx;
}

// Runs the GCM cipher over `in`, appending to `out`.
bool CipherUpdate(EVP_CIPHER_CTX* ctx, std::string_view in, std::string& out) {
    const size_t start = out.size();
    out.resize(start + in.size());
    size_t written = 0;
    for (size_t pos = 0; pos < in.size(); pos += ChunkSize) {
        const size_t n = std::min(ChunkSize, in.size() - pos);
        int len = 0;
        if (EVP_CipherUpdate(ctx, Bytes(out) + start + written, &len, Bytes(in) + pos,
                             static_cast<int>(n)) != 1)
            return false;
        written += static_cast<size_t>(len);
    }
    out.resize(start + written);
    return true;
}

bool AddAad(EVP_CIPHER_CTX* ctx, std::string_view aad) {
    int len = 0;
    return EVP_CipherUpdate(ctx, nullptr, &len, Bytes(aad), static_cast<int>(aad.size())) == 1;
}

bool Fail(std::string& error, const char* text) {
    ERR_clear_error();
    error = text;
    return false;
}

bool ReadWholeFile(const std::filesystem::path& file, std::string& text, std::string& error) {
    std::error_code ec;
    std::ifstream in;
    if (std::filesystem::is_regular_file(file, ec)) in.open(file, std::ios::binary);
    if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        error = "无法读取文件[" + file.string() + "]。";
        return false;
    }
    return true;
}

bool WriteWholeFile(const std::filesystem::path& file, std::string_view text, std::string& error) {
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (out) return true;
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
    error = "无法写入文件[" + file.string() + "]。";
    return false;
}

// Reads the source and the key, transforms, writes the target.
template <class F>
bool TransformFile(const std::filesystem::path& source, const std::filesystem::path& target,
                   const std::filesystem::path& keyFile, std::string& error, F transform) {
    std::string pem, in, out;
    if (!ReadKeyFile(keyFile, pem, error) || !ReadWholeFile(source, in, error)) return false;
    const bool ok = transform(in, pem, out, error);
    OPENSSL_cleanse(pem.data(), pem.size());
    return ok && WriteWholeFile(target, out, error);
}

}  // namespace

bool Seal(std::string_view plain, std::string_view publicKeyPem, std::string& sealed,
          std::string& error) {
    TKey key = ReadKey(publicKeyPem, false);
    if (!key) return Fail(error, BadPublicKey);
    TContentKey content;
    std::array<unsigned char, NonceSize> nonce{};
    if (RAND_bytes(content.Bytes.data(), ContentKeySize) != 1 ||
        RAND_bytes(nonce.data(), NonceSize) != 1)
        return Fail(error, EncryptFailed);

    TPKeyCtx rsa = OaepContext(key.get(), true);
    size_t wrappedSize = 0;
    if (!rsa || EVP_PKEY_encrypt(rsa.get(), nullptr, &wrappedSize, content.Bytes.data(),
                                 ContentKeySize) <= 0)
        return Fail(error, EncryptFailed);
    std::string wrapped(wrappedSize, '\0');
    if (EVP_PKEY_encrypt(rsa.get(), Bytes(wrapped), &wrappedSize, content.Bytes.data(),
                         ContentKeySize) <= 0 ||
        wrappedSize > 0xFFFF)
        return Fail(error, EncryptFailed);
    wrapped.resize(wrappedSize);

    std::string out(SealMagic);
    out += static_cast<char>(wrappedSize >> 8);
    out += static_cast<char>(wrappedSize & 0xFF);
    out += wrapped;
    out.append(reinterpret_cast<const char*>(nonce.data()), NonceSize);
    const std::string header = out;

    TCipherCtx gcm(EVP_CIPHER_CTX_new());
    std::array<unsigned char, TagSize> tag{};
    int len = 0;
    if (!gcm ||
        EVP_EncryptInit_ex(gcm.get(), EVP_aes_256_gcm(), nullptr, content.Bytes.data(),
                           nonce.data()) != 1 ||
        !AddAad(gcm.get(), header) || !CipherUpdate(gcm.get(), plain, out) ||
        EVP_EncryptFinal_ex(gcm.get(), nullptr, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(gcm.get(), EVP_CTRL_GCM_GET_TAG, TagSize, tag.data()) != 1)
        return Fail(error, EncryptFailed);
    out.append(reinterpret_cast<const char*>(tag.data()), TagSize);
    sealed = std::move(out);
    return true;
}

bool Unseal(std::string_view sealed, std::string_view privateKeyPem, std::string& plain,
            std::string& error) {
    if (sealed.size() < SealMagic.size() + LengthSize || !sealed.starts_with(SealMagic))
        return Fail(error, BadSealedForm);
    const auto* p = Bytes(sealed);
    const size_t wrappedSize = (size_t(p[SealMagic.size()]) << 8) | size_t(p[SealMagic.size() + 1]);
    const size_t headerSize = SealMagic.size() + LengthSize + wrappedSize + NonceSize;
    if (wrappedSize == 0 || sealed.size() < headerSize + TagSize) return Fail(error, BadSealedForm);
    const std::string_view header = sealed.substr(0, headerSize);
    const std::string_view wrapped = sealed.substr(SealMagic.size() + LengthSize, wrappedSize);
    const std::string_view nonce = sealed.substr(headerSize - NonceSize, NonceSize);
    const std::string_view body = sealed.substr(headerSize, sealed.size() - headerSize - TagSize);
    std::string tag(sealed.substr(sealed.size() - TagSize));

    TKey key = ReadKey(privateKeyPem, true);
    if (!key) return Fail(error, BadPrivateKey);
    TPKeyCtx rsa = OaepContext(key.get(), false);
    if (!rsa) return Fail(error, DecryptFailed);
    // The wrapped key is no longer than the modulus, so the content key always fits.
    TContentKey content;
    std::array<unsigned char, 1024> unwrapped{};
    size_t unwrappedSize = unwrapped.size();
    if (static_cast<size_t>(EVP_PKEY_get_size(key.get())) > unwrapped.size() ||
        EVP_PKEY_decrypt(rsa.get(), unwrapped.data(), &unwrappedSize, Bytes(wrapped),
                         wrapped.size()) <= 0 ||
        unwrappedSize != ContentKeySize) {
        OPENSSL_cleanse(unwrapped.data(), unwrapped.size());
        return Fail(error, DecryptFailed);
    }
    std::copy_n(unwrapped.begin(), ContentKeySize, content.Bytes.begin());
    OPENSSL_cleanse(unwrapped.data(), unwrapped.size());

    TCipherCtx gcm(EVP_CIPHER_CTX_new());
    std::string out;
    int len = 0;
    if (!gcm ||
        EVP_DecryptInit_ex(gcm.get(), EVP_aes_256_gcm(), nullptr, content.Bytes.data(),
                           Bytes(nonce)) != 1 ||
        !AddAad(gcm.get(), header) || !CipherUpdate(gcm.get(), body, out) ||
        EVP_CIPHER_CTX_ctrl(gcm.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(gcm.get(), nullptr, &len) != 1) {
        OPENSSL_cleanse(out.data(), out.size());
        return Fail(error, DecryptFailed);
    }
    plain = std::move(out);
    return true;
}

bool GenerateKeyPair(std::string& privatePem, std::string& publicPem, std::string& error,
                     int bits) {
    TKey key(EVP_RSA_gen(static_cast<unsigned int>(bits)));
    if (!key) return Fail(error, KeyGenerationFailed);
    std::unique_ptr<BIO, TBioFree> priv(BIO_new(BIO_s_mem()));
    std::unique_ptr<BIO, TBioFree> pub(BIO_new(BIO_s_mem()));
    if (!priv || !pub ||
        PEM_write_bio_PKCS8PrivateKey(priv.get(), key.get(), nullptr, nullptr, 0, nullptr,
                                      nullptr) != 1 ||
        PEM_write_bio_PUBKEY(pub.get(), key.get()) != 1)
        return Fail(error, KeyGenerationFailed);
    auto text = [](BIO* bio) {
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        return std::string(data, size > 0 ? static_cast<size_t>(size) : 0);
    };
    privatePem = text(priv.get());
    publicPem = text(pub.get());
    // The memory buffer held the private key in the clear.
    BUF_MEM* buffer = nullptr;
    BIO_get_mem_ptr(priv.get(), &buffer);
    if (buffer && buffer->data) OPENSSL_cleanse(buffer->data, buffer->max);
    return true;
}

bool ReadKeyFile(const std::filesystem::path& file, std::string& pem, std::string& error) {
    if (!ReadWholeFile(file, pem, error)) {
        error = "无法读取密钥文件[" + file.string() + "]。";
        return false;
    }
    return true;
}

bool SealFile(const std::filesystem::path& source, const std::filesystem::path& target,
              const std::filesystem::path& publicKeyFile, std::string& error) {
    return TransformFile(source, target, publicKeyFile, error, Seal);
}

bool UnsealFile(const std::filesystem::path& source, const std::filesystem::path& target,
                const std::filesystem::path& privateKeyFile, std::string& error) {
    return TransformFile(source, target, privateKeyFile, error, Unseal);
}

}  // namespace vendors
