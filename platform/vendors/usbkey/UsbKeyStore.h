#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The software key store that stands in for a USB key: a folder holding the key's certificate
// ("cert.pem"), its private key encrypted with the PIN ("key.pem", PKCS#8, AES-256-CBC, mode
// 0600) and the count of wrong PINs in a row ("pin-tries"). A PIN is right when it decrypts the
// private key; MaxPinTries wrong ones in a row lock the key.
//
// Functions answering a status use the codes of UsbKeyApi.h; the others answer false with
// `error` in the vendor's words. No function ever puts a PIN or key material into a message.
namespace vendors::usbkey {

inline constexpr const char* CertificateFileName = "cert.pem";
inline constexpr const char* PrivateKeyFileName = "key.pem";
inline constexpr const char* PinTriesFileName = "pin-tries";

// What a new key store holds.
struct TKeyStoreSpec {
    std::string Pin;
    // The certificate's serial number in hexadecimal (the key's certificate number).
    std::string SerialHex = "5A1B2C3D4E5F6071";
    std::string CommonName = "ULV test key";
    // Validity, in seconds since the epoch (UTC).
    std::time_t NotBefore = 0;
    std::time_t NotAfter = 0;
};

// Makes a key store in `folder` (created when missing) with a new P-256 key pair and a
// self-signed certificate.
bool CreateKeyStore(const std::filesystem::path& folder, const TKeyStoreSpec& desc,
                    std::string& error);

// The folder of the inserted key (DeviceEnv), when it names an existing absolute folder.
std::optional<std::filesystem::path> InsertedDevice();

// Checks the PIN against the key store: StatusOk, StatusWrongPin (the try is counted),
// StatusPinLocked, StatusBadPinForm, StatusDeviceError or StatusKeyDamaged. A right PIN
// resets the count.
int32_t VerifyPin(const std::filesystem::path& folder, std::string_view pin);

// The key's certificate as DER.
bool ReadCertificateDer(const std::filesystem::path& folder, std::string& der, std::string& error);
// The serial number in upper-case hexadecimal.
bool CertificateSerial(std::string_view der, std::string& serial, std::string& error);
// The end of validity as GeneralizedTime, "yyyymmddhhnnssZ" (UTC).
bool CertificateNotAfter(std::string_view der, std::string& notAfter, std::string& error);

// Encrypts the file for the holder of the certificate (PEM or DER) with the hybrid sealing of
// VendorCrypto.h. The target is left only when everything succeeded.
bool SealFileForCertificate(const std::filesystem::path& source,
                            const std::filesystem::path& target,
                            const std::filesystem::path& certificateFile, std::string& error);

// A self-signed certificate (PEM) over an existing private key (PEM), such as the tax
// authority's encryption certificate made from its key pair.
bool SelfSignedCertificate(std::string_view privateKeyPem, const TKeyStoreSpec& desc,
                           std::string& certificatePem, std::string& error);

}  // namespace vendors::usbkey
