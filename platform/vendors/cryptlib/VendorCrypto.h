#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Hybrid encryption of the certificate vendor stand-in. Each message gets a fresh random
// AES-256-GCM content key, which is wrapped with RSA-OAEP (SHA-256, MGF1 SHA-256) for the
// recipient's public key. Keys are PEM texts (public: SubjectPublicKeyInfo, private: PKCS#8 or
// traditional RSA, unencrypted).
//
// The client holds its key pair and the tax server's public key, the server its key pair and the
// client's public key: requests are sealed for the server, answers for the client.
//
// Every function answers false on failure with `error` in the system's own words (never any key
// material); outputs are then left empty or untouched.
namespace vendors {

// A sealed message: SealMagic, the wrapped key's length (2 bytes, big-endian), the wrapped key,
// the 12-byte nonce, the ciphertext and the 16-byte tag. Everything before the ciphertext is
// authenticated with it.
inline constexpr std::string_view SealMagic = "ULVSEAL1";

bool Seal(std::string_view plain, std::string_view publicKeyPem, std::string& sealed,
          std::string& error);
bool Unseal(std::string_view sealed, std::string_view privateKeyPem, std::string& plain,
            std::string& error);

// Whole files. The target is written only when the operation succeeded; a target that cannot be
// written completely is removed.
bool SealFile(const std::filesystem::path& source, const std::filesystem::path& target,
              const std::filesystem::path& publicKeyFile, std::string& error);
bool UnsealFile(const std::filesystem::path& source, const std::filesystem::path& target,
                const std::filesystem::path& privateKeyFile, std::string& error);

// A new RSA key pair of `bits` bits: the private key as PKCS#8 PEM, the public key as
// SubjectPublicKeyInfo PEM.
bool GenerateKeyPair(std::string& privatePem, std::string& publicPem, std::string& error,
                     int bits = 2048);

// The PEM text of a key file.
bool ReadKeyFile(const std::filesystem::path& file, std::string& pem, std::string& error);

// The four uses by role, for the client's library and the tax server.
inline bool EncryptForServer(std::string_view request, std::string_view serverPublicPem,
                             std::string& sealed, std::string& error) {
    return Seal(request, serverPublicPem, sealed, error);
}
inline bool DecryptAtServer(std::string_view sealed, std::string_view serverPrivatePem,
                            std::string& request, std::string& error) {
    return Unseal(sealed, serverPrivatePem, request, error);
}
inline bool EncryptAnswer(std::string_view answer, std::string_view clientPublicPem,
                          std::string& sealed, std::string& error) {
    return Seal(answer, clientPublicPem, sealed, error);
}
inline bool DecryptAnswer(std::string_view sealed, std::string_view clientPrivatePem,
                          std::string& answer, std::string& error) {
    return Unseal(sealed, clientPrivatePem, answer, error);
}

}  // namespace vendors
