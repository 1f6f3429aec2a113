#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// "cryptConfig.xml" names the certificate vendor's library of each certificate type: its root
// element holds one "CRYPT" element per type with the children "NAME" (the type code, as
// "0011") and "LIBPATH" (the library's file name). Libraries are loaded only from the
// installation's vendor folder.
namespace vendors {

// The installation's folder of the certificate vendors' libraries.
inline constexpr std::string_view VendorFolderName = "vendors";

// The LIBPATH text (trimmed) of the first "CRYPT" child of the root (element name in any case)
// whose "NAME" text equals `typeCode` exactly; empty when no entry lists the type.
// Throws rtl::Exception with the system's text when the file is missing or no XML document.
std::optional<std::string> FindCryptLibPath(const std::filesystem::path& configFile,
                                            std::string_view typeCode);

// <installRoot>/vendors/<libPath>. Only a plain file name is accepted, so no configuration
// reaches a library outside the vendor folder. The installation root must be absolute.
// Throws rtl::Exception for an empty name, ".", one holding "/", "\" or "..", or a relative root.
std::filesystem::path VendorLibraryPath(const std::filesystem::path& installRoot,
                                        std::string_view libPath);

// The host's encryption and decryption of a file by certificate type: finds the type's library
// in `configFile`, loads it (absolute path, RTLD_NOW|RTLD_LOCAL) from the vendor folder of
// `installRoot`, calls its export and unloads it. False with `message` (the vendor's text or the
// system's) on failure.
bool EncryptFileByVendor(const std::filesystem::path& installRoot,
                         const std::filesystem::path& configFile, std::string_view typeCode,
                         const std::string& source, const std::string& target,
                         std::string& message);
bool DecryptFileByVendor(const std::filesystem::path& installRoot,
                         const std::filesystem::path& configFile, std::string_view typeCode,
                         const std::string& source, const std::string& target,
                         std::string& message);

}  // namespace vendors
