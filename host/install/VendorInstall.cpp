/*
 * Gives an installation its vendor library, its software keys and a self-signed TLS certificate
 * for the demo tax server, and reads the keys back for that server. LayDownVendor drives the work:
 * folders and library first, then whichever key pairs are missing, then the certificate, and last
 * the client's RSA key file, which is derived from the tax server's public key and so needs it in
 * place. Files on disk are the only state, and their presence decides what is made, so a later run
 * keeps existing keys. The path helpers are shared by writers and readers, which keeps both on the
 * same files.
 */
#include "host/install/VendorInstall.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <system_error>
#include <type_traits>

#include "framework/config/f_InstallSettings.h"
#include "host/InstallLayout.h"
#include "host/core/RsaText.h"
#include "host/install/HostInstall.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSafety.h"
#include "vendors/cryptlib/UlvCryptApi.h"
#include "vendors/cryptlib/VendorCrypto.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// A new key pair: the private key written 0600, the public key beside whoever reads it.
void MakeKeyPair(const fs::path& privateFile, const fs::path& publicFile) {
    std::string privatePem, publicPem, error;
    if (!vendors::GenerateKeyPair(privatePem, publicPem, error))
        throw rtl::Exception("Cannot make a key pair: " + error);
    rtl::CreatePrivateFolders(privateFile.parent_path());
    rtl::CreatePrivateFolders(publicFile.parent_path());
    // The private key goes last. LayDownVendor looks for the client's private key, so a run
    // stopped between the two writes finds none next time and makes that pair anew.
    rtl::ReplaceFileAtomically(publicFile, publicPem);
    rtl::ReplaceFileAtomically(privateFile, privatePem);
    rtl::MakeFilePrivate(privateFile);
    std::fill(privatePem.begin(), privatePem.end(), '\0');
}

// Gives an empty text for a missing file and for one that cannot be read as a key; callers take
// empty as "no key" and get no reason.
std::string ReadKey(const fs::path& file) {
    std::string pem, error;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || !vendors::ReadKeyFile(file, pem, error)) return {};
    return pem;
}

fs::path KeyFolder(const fs::path& root) {
    return root / VendorFolderEntry / vendors::KeyFolderName;
}

fs::path DemoServerKeyFile(const fs::path& root) {
    return root / VendorFolderEntry / DemoServerFolderName / DemoServerKeyFileName;
}

// The freeing function is part of the type, so the pointer carries no extra data and cannot be
// paired with the wrong function at run time. A null pointer is not freed.
template <typename T, void (*Free)(T*)>
using TOwned = std::unique_ptr<T, std::integral_constant<decltype(Free), Free>>;

// The certificate stands as both issuer and subject, as it signs itself. The "hash" value is
// computed from the subject's public key, so the key must be set before this is called.
// X509_add_ext stores a copy, which is why the extension is still freed here.
void AddExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    const TOwned<X509_EXTENSION, X509_EXTENSION_free> extension(
        X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    if (!extension || X509_add_ext(cert, extension.get(), -1) != 1)
        throw rtl::Exception("Cannot make the demo server's certificate");
}

// `write` follows the OpenSSL convention of returning 1 for success.
std::string PemOf(const std::function<int(BIO*)>& write) {
    const TOwned<BIO, BIO_free_all> bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1)
        throw rtl::Exception("Cannot make the demo server's certificate");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // The bytes belong to the BIO and go with it on return, so they are copied out.
    return std::string(data, static_cast<size_t>(size));
}

}  // namespace

void LayDownVendor(const fs::path& root, const fs::path& library) {
    const fs::path vendor = root / VendorFolderEntry;
    rtl::CreatePrivateFolders(vendor);
    if (!library.empty()) PlaceFile(library, vendor / VendorLibraryName);
    const fs::path keys = KeyFolder(root);
    rtl::CreatePrivateFolders(keys);
    std::error_code ec;
    // The private key decides for the client's pair: if only the public key is left, both are made
    // anew, because a public key without its partner is of no use.
    if (!fs::exists(keys / vendors::ClientKeyFileName, ec))
        MakeKeyPair(keys / vendors::ClientKeyFileName, keys / ClientPublicKeyFileName);
    // Here the public key decides. One that is present, whoever placed it, means that no demo pair
    // is made, and ReadDemoServerKeys may then give an empty server key.
    if (!fs::exists(keys / vendors::ServerPublicKeyFileName, ec))
        MakeKeyPair(DemoServerKeyFile(root), keys / vendors::ServerPublicKeyFileName);
    MakeDemoServerCertificate(root);
    WriteServerRsaKey(root);
}

// Only puts the paths together; the files need not exist yet.
TDemoServerTls DemoServerTls(const fs::path& root) {
    const fs::path folder = root / VendorFolderEntry / DemoServerFolderName;
    return {folder / DemoServerCertFileName, folder / DemoServerTlsKeyFileName};
}

void MakeDemoServerCertificate(const fs::path& root) {
    const TDemoServerTls tls = DemoServerTls(root);
    std::error_code ec;
    // Both files or neither: a certificate fits only the key it was made with, so if one is
    // missing both are made again.
    if (fs::is_regular_file(tls.CertFile, ec) && fs::is_regular_file(tls.KeyFile, ec)) return;
    const TOwned<EVP_PKEY, EVP_PKEY_free> key(EVP_RSA_gen(2048));
    const TOwned<X509, X509_free> cert(X509_new());
    unsigned char serial[16];
    if (!key || !cert || RAND_bytes(serial, sizeof serial) != 1)
        throw rtl::Exception("Cannot make the demo server's certificate");
    // A first byte of 0xC5 becomes 0x45. The number then fits its 16 bytes in DER without a
    // leading zero byte, and 127 random bits remain.
    serial[0] &= 0x7f;  // a positive number
    const TOwned<BIGNUM, BN_free> number(BN_bin2bn(serial, sizeof serial, nullptr));
    // This points into the certificate, so the entry added below changes the subject directly and
    // nothing is freed here.
    X509_NAME* name = X509_get_subject_name(cert.get());
    // Version 2 stands for X.509 v3, which extensions require. Validity begins 3600 seconds back,
    // so a clock slightly behind still accepts it, and ends 3650 days ahead, 315,360,000 seconds.
    // The issuer is copied from the name only after the CN has been added.
    if (!number || X509_set_version(cert.get(), 2) != 1 ||
        !BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(cert.get())) ||
        !X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) ||
        !X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3650L * 24 * 3600) ||
        X509_set_pubkey(cert.get(), key.get()) != 1 ||
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                                   0) != 1 ||
        X509_set_issuer_name(cert.get(), name) != 1)
        throw rtl::Exception("Cannot make the demo server's certificate");
    // Its own authority: the client trusts it through the file alone.
    AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), NID_subject_key_identifier, "hash");
    // TLS clients match an IP address against this extension rather than against the CN.
    AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1");
    // Signing comes last because the signature covers all the fields and extensions set above.
    // X509_sign returns the signature's length, so success is any positive number, not 1.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0)
        throw rtl::Exception("Cannot make the demo server's certificate");
    std::string keyPem = PemOf([&](BIO* bio) {
        // No cipher and no passphrase: the PEM is plain, and access rests on the file's mode.
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    const std::string certPem =
        PemOf([&](BIO* bio) { return PEM_write_bio_X509(bio, cert.get()); });
    rtl::CreatePrivateFolders(tls.KeyFile.parent_path());
    rtl::ReplaceFileAtomically(tls.KeyFile, keyPem);
    rtl::MakeFilePrivate(tls.KeyFile);
    std::fill(keyPem.begin(), keyPem.end(), '\0');
    // On a first layout the certificate appears only once its key is in place; a run stopped
    // before this line makes both again.
    rtl::ReplaceFileAtomically(tls.CertFile, certPem);
}

void WriteServerRsaKey(const fs::path& root) {
    const std::string pem = ReadKey(KeyFolder(root) / vendors::ServerPublicKeyFileName);
    // Without a server key nothing is written or removed, so an RSA key file from an earlier call
    // stays.
    if (pem.empty()) return;
    // This is the file key, ConfigFileKeyName, not the DBConfigKey that protects the connection
    // file; the shipped text serves when the installation holds none.
    const std::string key = framework::ReadInstallKeyFrom(
        root, framework::ConfigFileKeyName,
        framework::DefaultInstallKey(framework::ConfigFileKeyName));
    WriteRsaKeyFile(root / ClientEntry / RsaKeyFileName, key, pem);
}

TDemoServerKeys ReadDemoServerKeys(const fs::path& root) {
    // The order follows the fields of TDemoServerKeys: the server's private key, then the client's
    // public key. Both are plain strings, so a swap would still compile.
    return {ReadKey(DemoServerKeyFile(root)), ReadKey(KeyFolder(root) / ClientPublicKeyFileName)};
}

fs::path DemoServerStateFile(const fs::path& root) {
    return root / VendorFolderEntry / DemoServerFolderName / DemoServerStateFileName;
}

}  // namespace host
