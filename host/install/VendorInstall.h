#pragma once

#include <filesystem>
#include <string>

// The certificate vendor's library of the installation and its software keys. The library
// lies in <root>/vendors/, its keys in <root>/vendors/keys/: the client's key pair and the tax
// server's public key. An installation makes its own keys at its first layout (no key is built
// in); the embedded demo tax server gets a key pair of its own, kept in <root>/vendors/demoserver/.
// Private keys are mode 0600, the folders 0700.
namespace host {

inline constexpr const char* VendorFolderEntry = "vendors";
inline constexpr const char* VendorLibraryName = "libulvcrypt.so";
inline constexpr const char* ClientPublicKeyFileName = "client-pub.pem";
inline constexpr const char* DemoServerFolderName = "demoserver";
inline constexpr const char* DemoServerKeyFileName = "server-key.pem";
inline constexpr const char* DemoServerStateFileName = "state.json";
// The demo server's TLS certificate for 127.0.0.1 and its key, beside its other keys.
inline constexpr const char* DemoServerCertFileName = "tls-cert.pem";
inline constexpr const char* DemoServerTlsKeyFileName = "tls-key.pem";

// Places the built vendor library `library` as <root>/vendors/libulvcrypt.so (an empty path
// places none) and makes the keys that are missing: the client's pair when it has no private
// key; the demo server's pair, with its public key as the tax server's, when the installation
// holds no tax server's public key; the demo server's TLS certificate (MakeDemoServerCertificate).
// A server's public key placed there by hand stays. Then writes the client's RSA key file from
// the tax server's public key (WriteServerRsaKey).
// Throws rtl::Exception or std::filesystem::filesystem_error.
void LayDownVendor(const std::filesystem::path& root, const std::filesystem::path& library);

// The tax server's public key <root>/vendors/keys/server-pub.pem as the client's RSA key file
// <root>/AppModules/UlvKHD/ulvm9.pm (host/RsaText.h), encrypted with the installation's file
// key; written again on every call, so that it follows a key replaced by hand. Nothing without
// the server's key.
// Throws rtl::Exception or std::filesystem::filesystem_error.
void WriteServerRsaKey(const std::filesystem::path& root);

// What the embedded demo tax server needs: its private key and the client's public key (PEM).
struct TDemoServerKeys {
    std::string ServerPrivateKeyPem;
    std::string ClientPublicKeyPem;
};
// The installation's demo server keys; empty texts for a key that is missing.
TDemoServerKeys ReadDemoServerKeys(const std::filesystem::path& root);
// Where the embedded demo tax server keeps what it was told, beside its private key.
std::filesystem::path DemoServerStateFile(const std::filesystem::path& root);

// The embedded demo tax server's TLS certificate (self-signed, for 127.0.0.1) and its key, which
// the installation makes for itself: a host started from an installation has no build to take
// one from.
struct TDemoServerTls {
    std::filesystem::path CertFile;
    std::filesystem::path KeyFile;
};
TDemoServerTls DemoServerTls(const std::filesystem::path& root);
// Makes the certificate and its key (0600) when either is missing.
// Throws rtl::Exception or std::filesystem::filesystem_error.
void MakeDemoServerCertificate(const std::filesystem::path& root);

}  // namespace host
