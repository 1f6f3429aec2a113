#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// Short texts (a company's number, a password) encrypted for the tax server with its RSA public
// key, as the server reads them: the PKCS #1 v1.5 encryption block whose last eight filler bytes
// are 03, encrypted raw, in Base64 lines of 64 characters each ended by a line feed.
//
// The key lies in the client's folder as "ulvm9.pm": the PEM public key encrypted whole with the
// system's DES file cipher and the installation's file key. It is decrypted in memory only.
namespace host {

inline constexpr const char* RsaKeyFileName = "ulvm9.pm";
// A key file larger than this is refused before it is read.
inline constexpr size_t MaxRsaKeyFileSize = 64 * 1024;

// Encrypts the UTF-8 bytes of `text`. False with `error` (OpenSSL's or our own words, never key
// material) when the key file is missing, too large, does not decrypt to a public RSA key, or
// the text is longer than the key size less 11 bytes; `result` is then untouched.
bool RSAStringEncrypt(const std::filesystem::path& keyFile, const std::string& keyText,
                      std::string_view text, std::string& result, std::string& error);

// The encryption block of `size` bytes for `message`: 00 02, random non-zero filler whose last
// eight bytes are 03, 00, the message. False when the message is longer than size - 11.
bool BuildRsaTextBlock(std::string_view message, size_t size, std::string& block);

// Writes the key file from the PEM text of a public key (replaced in one step; a new file is
// mode 0600); a file that holds these bytes already is left as it is.
// Throws rtl::EFileError when it cannot be written.
void WriteRsaKeyFile(const std::filesystem::path& keyFile, const std::string& keyText,
                     std::string_view publicKeyPem);

}  // namespace host
