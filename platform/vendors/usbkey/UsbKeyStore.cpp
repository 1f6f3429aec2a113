#include "vendors/usbkey/UsbKeyStore.h"

#include <fcntl.h>
#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "vendors/cryptlib/VendorCrypto.h"
#include "vendors/usbkey/UsbKeyApi.h"

namespace vendors::usbkey {

namespace {

namespace fs = std::filesystem;

constexpr const char* CannotWrite = "无法写入USB key。";
constexpr const char* CannotRead = "无法读取USB key中的证书。";
constexpr const char* BadCertificate = "证书格式不正确。";
constexpr const char* MakeFailed = "生成密钥失败。";

struct TFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(BIGNUM* p) const { BN_free(p); }
    void operator()(ASN1_GENERALIZEDTIME* p) const { ASN1_GENERALIZEDTIME_free(p); }
    void operator()(char* p) const { OPENSSL_free(p); }
};
template <class T>
using TOwned = std::unique_ptr<T, TFree>;

// The PIN for OpenSSL's password callback, with its length (a PIN may hold any byte).
struct TPin {
    std::string_view Text;
};

int PinCallback(char* buffer, int size, int, void* user) {
    const auto* pin = static_cast<const TPin*>(user);
    if (!pin || pin->Text.size() > static_cast<size_t>(size)) return -1;
    std::copy(pin->Text.begin(), pin->Text.end(), buffer);
    return static_cast<int>(pin->Text.size());
}
// Never prompt on a terminal.
int NoPassphrase(char*, int, int, void*) { return -1; }

std::optional<std::string> ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return text;
}

// Writes the whole text with the given mode, replacing the file; false on any failure.
bool WriteWhole(const fs::path& file, std::string_view text, mode_t mode) {
    const fs::path partial = file.string() + ".partial";
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, mode) == 0;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    ok = ::close(fd) == 0 && ok;
    std::error_code ec;
    if (ok) fs::rename(partial, file, ec);
    if (!ok || ec) fs::remove(partial, ec);
    return ok && !ec;
}

TOwned<BIO> MemoryOf(std::string_view text) {
    if (text.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
    return TOwned<BIO>(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

std::string TextOf(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

// A certificate in PEM or DER.
TOwned<X509> ParseCertificate(std::string_view bytes) {
    auto bio = MemoryOf(bytes);
    if (!bio) return nullptr;
    TOwned<X509> cert(PEM_read_bio_X509(bio.get(), nullptr, NoPassphrase, nullptr));
    if (cert) return cert;
    ERR_clear_error();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    cert.reset(d2i_X509(nullptr, &p, static_cast<long>(bytes.size())));
    ERR_clear_error();
    return cert;
}

bool SetTime(ASN1_TIME* field, std::time_t when) { return ASN1_TIME_set(field, when) != nullptr; }

// Signs a new certificate for `key` with `key` itself.
TOwned<X509> MakeCertificate(EVP_PKEY* key, const TKeyStoreSpec& desc) {
    TOwned<X509> cert(X509_new());
    BIGNUM* serialRaw = nullptr;
    if (!cert || BN_hex2bn(&serialRaw, desc.SerialHex.c_str()) == 0) return nullptr;
    TOwned<BIGNUM> serial(serialRaw);
    X509_NAME* name = X509_get_subject_name(cert.get());
    const auto* cn = reinterpret_cast<const unsigned char*>(desc.CommonName.c_str());
    const bool ok =
        X509_set_version(cert.get(), 2) == 1 &&
        BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) != nullptr &&
        SetTime(X509_getm_notBefore(cert.get()), desc.NotBefore) &&
        SetTime(X509_getm_notAfter(cert.get()), desc.NotAfter) &&
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, cn, -1, -1, 0) == 1 &&
        X509_set_issuer_name(cert.get(), name) == 1 && X509_set_pubkey(cert.get(), key) == 1 &&
        X509_sign(cert.get(), key, EVP_sha256()) > 0;
    return ok ? std::move(cert) : nullptr;
}

std::string CertificatePem(X509* cert) {
    TOwned<BIO> out(BIO_new(BIO_s_mem()));
    if (!out || PEM_write_bio_X509(out.get(), cert) != 1) return {};
    return TextOf(out.get());
}

// The count of wrong PINs in a row; a missing or unreadable count is 0.
int PinTries(const fs::path& folder) {
    const auto text = ReadWhole(folder / PinTriesFileName);
    return text ? std::atoi(text->c_str()) : 0;
}

bool SetPinTries(const fs::path& folder, int tries) {
    return WriteWhole(folder / PinTriesFileName, std::to_string(tries), 0600);
}

}  // namespace

bool CreateKeyStore(const fs::path& folder, const TKeyStoreSpec& desc, std::string& error) {
    error.clear();
    if (desc.Pin.empty() || desc.Pin.size() > static_cast<size_t>(MaxPinLength)) {
        error = "PIN码长度不正确。";
        return false;
    }
    TOwned<EVP_PKEY> key(EVP_EC_gen("P-256"));
    TOwned<X509> cert = key ? MakeCertificate(key.get(), desc) : nullptr;
    TOwned<BIO> keyOut(BIO_new(BIO_s_mem()));
    TPin pin{desc.Pin};
    if (!cert || !keyOut ||
        PEM_write_bio_PKCS8PrivateKey(keyOut.get(), key.get(), EVP_aes_256_cbc(), nullptr, 0,
                                      PinCallback, &pin) != 1) {
        ERR_clear_error();
        error = MakeFailed;
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !WriteWhole(folder / PrivateKeyFileName, TextOf(keyOut.get()), 0600) ||
        !WriteWhole(folder / CertificateFileName, CertificatePem(cert.get()), 0644) ||
        !SetPinTries(folder, 0)) {
        error = CannotWrite;
        return false;
    }
    return true;
}

std::optional<fs::path> InsertedDevice() {
    const char* value = std::getenv(DeviceEnv);
    if (!value || !*value) return std::nullopt;
    const fs::path folder(value);
    std::error_code ec;
    if (!folder.is_absolute() || !fs::is_directory(folder, ec)) return std::nullopt;
    return folder;
}

int32_t VerifyPin(const fs::path& folder, std::string_view pin) {
    if (pin.empty() || pin.size() > static_cast<size_t>(MaxPinLength)) return StatusBadPinForm;
    const int tries = PinTries(folder);
    if (tries >= MaxPinTries) return StatusPinLocked;
    const auto keyPem = ReadWhole(folder / PrivateKeyFileName);
    const auto certBytes = ReadWhole(folder / CertificateFileName);
    if (!keyPem || !certBytes) return StatusDeviceError;
    // Only an encrypted key can tell a wrong PIN from damage.
    if (keyPem->find("-----BEGIN ENCRYPTED PRIVATE KEY-----") == std::string::npos)
        return StatusKeyDamaged;
    auto bio = MemoryOf(*keyPem);
    TPin given{pin};
    TOwned<EVP_PKEY> key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, PinCallback, &given)
                             : nullptr);
    ERR_clear_error();
    if (!key) {
        SetPinTries(folder, tries + 1);
        return tries + 1 >= MaxPinTries ? StatusPinLocked : StatusWrongPin;
    }
    TOwned<X509> cert = ParseCertificate(*certBytes);
    const bool matches = cert && X509_check_private_key(cert.get(), key.get()) == 1;
    ERR_clear_error();
    if (!matches) return StatusKeyDamaged;
    if (tries != 0 && !SetPinTries(folder, 0)) return StatusDeviceError;
    return StatusOk;
}

bool ReadCertificateDer(const fs::path& folder, std::string& der, std::string& error) {
    der.clear();
    error.clear();
    const auto bytes = ReadWhole(folder / CertificateFileName);
    TOwned<X509> cert = bytes ? ParseCertificate(*bytes) : nullptr;
    unsigned char* out = nullptr;
    const int size = cert ? i2d_X509(cert.get(), &out) : -1;
    if (size <= 0) {
        error = bytes ? BadCertificate : CannotRead;
        return false;
    }
    der.assign(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
    OPENSSL_free(out);
    return true;
}

bool CertificateSerial(std::string_view der, std::string& serial, std::string& error) {
    serial.clear();
    TOwned<X509> cert = ParseCertificate(der);
    TOwned<BIGNUM> number(cert ? ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert.get()), nullptr)
                               : nullptr);
    TOwned<char> hex(number ? BN_bn2hex(number.get()) : nullptr);
    if (!hex) {
        error = BadCertificate;
        return false;
    }
    serial = hex.get();
    return true;
}

bool CertificateNotAfter(std::string_view der, std::string& notAfter, std::string& error) {
    notAfter.clear();
    TOwned<X509> cert = ParseCertificate(der);
    TOwned<ASN1_GENERALIZEDTIME> time(
        cert ? ASN1_TIME_to_generalizedtime(X509_get0_notAfter(cert.get()), nullptr) : nullptr);
    if (!time) {
        error = BadCertificate;
        return false;
    }
    notAfter.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(time.get())),
                    static_cast<size_t>(ASN1_STRING_length(time.get())));
    return true;
}

bool SealFileForCertificate(const fs::path& source, const fs::path& target,
                            const fs::path& certificateFile, std::string& error) {
    error.clear();
    const auto certBytes = ReadWhole(certificateFile);
    TOwned<X509> cert = certBytes ? ParseCertificate(*certBytes) : nullptr;
    EVP_PKEY* publicKey = cert ? X509_get0_pubkey(cert.get()) : nullptr;
    TOwned<BIO> pem(BIO_new(BIO_s_mem()));
    if (!publicKey || !pem || PEM_write_bio_PUBKEY(pem.get(), publicKey) != 1) {
        ERR_clear_error();
        error = "加密证书无效。";
        return false;
    }
    const auto plain = ReadWhole(source);
    if (!plain) {
        error = "源文件不存在或无法读取。";
        return false;
    }
    std::string sealed;
    if (!Seal(*plain, TextOf(pem.get()), sealed, error)) return false;
    if (!WriteWhole(target, sealed, 0644)) {
        error = "目标文件无法写入。";
        return false;
    }
    return true;
}

bool SelfSignedCertificate(std::string_view privateKeyPem, const TKeyStoreSpec& desc,
                           std::string& certificatePem, std::string& error) {
    certificatePem.clear();
    auto bio = MemoryOf(privateKeyPem);
    TOwned<EVP_PKEY> key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPassphrase, nullptr)
                             : nullptr);
    TOwned<X509> cert = key ? MakeCertificate(key.get(), desc) : nullptr;
    ERR_clear_error();
    if (cert) certificatePem = CertificatePem(cert.get());
    if (certificatePem.empty()) {
        error = MakeFailed;
        return false;
    }
    return true;
}

}  // namespace vendors::usbkey
