#include "svclib/BaseFuncs.h"

#include <openssl/evp.h>

#include <string>

#include "rtl/Exceptions.h"
#include "rtl/Text.h"

// MD5, the password digest and Base64 (RFC 4648, standard alphabet, "=" padding, no line
// breaks) over OpenSSL.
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

}  // namespace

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
