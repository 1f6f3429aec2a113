#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Settings of the installation rather than of a user: where it lives and the key texts of its
// encrypted files. The keys sit in <install>/Common/Security.ini, section [Keys], a file of mode
// 0600; an installation without the file (or without a key) uses the shipped values.
namespace framework {

// The key text of the database connection files.
inline constexpr std::string_view DBConfigKeyName = "DBConfigKey";
// The key text of every other encrypted file of the client and of the request files.
inline constexpr std::string_view ConfigFileKeyName = "ConfigFileKey";
// The PIN the USB-key manager answers when the installation uses no USB key.
inline constexpr std::string_view DefaultCAPinName = "DefaultCAPin";
// The salt of the wage rows' tags (WYID): written by the wage insert, checked before a
// declaration. Eleven lower-case letters and digits.
inline constexpr std::string_view WYIDSaltName = "WYIDSalt";
// The client's identification code and password that the envelope of every declaration carries.
inline constexpr std::string_view DeclareClientCodeName = "DeclareClientCode";
inline constexpr std::string_view DeclarePasswordName = "DeclarePassword";

// The installation folder: ULV_INSTALL_DIR when set, else the folder above the "Common" folder
// of the service library that published the process's factory (the library's own rule). Empty
// when neither is known.
std::filesystem::path GetInstallDir();

// <installDir>/Common/Security.ini.
std::filesystem::path InstallSecurityFile(const std::filesystem::path& installDir);

// The shipped value of DBConfigKeyName, ConfigFileKeyName, DefaultCAPinName, WYIDSaltName,
// DeclareClientCodeName or DeclarePasswordName; empty for any other name.
std::string DefaultInstallKey(std::string_view name);

// The value of `name` in [Keys] of the installation's Security.ini. `def` when the folder is
// empty, the file or the key is missing, or the value is empty. Callers never log the result.
// Throws rtl::EFileError when the file exists but cannot be read.
std::string ReadInstallKeyFrom(const std::filesystem::path& installDir, std::string_view name,
                               std::string_view def);
// The same for GetInstallDir().
std::string ReadInstallKey(std::string_view name, std::string_view def);
// The same with the shipped value of the name as the default.
std::string ReadInstallKey(std::string_view name);

// Stores `value` under `name`, creating <install>/Common when missing; the file ends with mode
// 0600 also when it existed with another one.
// Throws rtl::EFileError when it cannot be written, rtl::EConvertError for a name or value that
// an INI file cannot hold.
void WriteInstallKey(const std::filesystem::path& installDir, std::string_view name,
                     std::string_view value);

// --- the installation's own secret key, for the secrets the client stores (PINs, passwords)

// <installDir>/Common/Install.key: 32 random bytes, mode 0600.
std::filesystem::path InstallSecretFile(const std::filesystem::path& installDir);
// The installation's secret key, made once when the file does not exist yet. A key is never
// silently replaced: what was stored with it would be lost.
// Throws rtl::EFileError when it can be neither read nor made, or holds anything but 32 bytes.
std::string ReadInstallSecret(const std::filesystem::path& installDir);

// A secret as stored: encrypted with the secret key of GetInstallDir() (the common functions'
// cipher) in Base64. Empty for an empty secret.
// Throws rtl::Exception when it cannot be encrypted.
std::string EncryptInstallSecret(std::string_view plain);
// The stored form back; false (plain empty) when it is not one of ours or was made with
// another installation's key. An empty text gives true and an empty secret.
bool DecryptInstallSecret(std::string_view stored, std::string& plain);

}  // namespace framework
