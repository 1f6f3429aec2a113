#include "host/install/VendorInstall.h"

#include <algorithm>
#include <system_error>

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
    rtl::ReplaceFileAtomically(publicFile, publicPem);
    rtl::ReplaceFileAtomically(privateFile, privatePem);
    rtl::MakeFilePrivate(privateFile);
    std::fill(privatePem.begin(), privatePem.end(), '\0');
}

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

}  // namespace

void LayDownVendor(const fs::path& root, const fs::path& library) {
    const fs::path vendor = root / VendorFolderEntry;
    rtl::CreatePrivateFolders(vendor);
    if (!library.empty()) PlaceFile(library, vendor / VendorLibraryName);
    const fs::path keys = KeyFolder(root);
    rtl::CreatePrivateFolders(keys);
    std::error_code ec;
    if (!fs::exists(keys / vendors::ClientKeyFileName, ec))
        MakeKeyPair(keys / vendors::ClientKeyFileName, keys / ClientPublicKeyFileName);
    if (!fs::exists(keys / vendors::ServerPublicKeyFileName, ec))
        MakeKeyPair(DemoServerKeyFile(root), keys / vendors::ServerPublicKeyFileName);
    WriteServerRsaKey(root);
}

void WriteServerRsaKey(const fs::path& root) {
    const std::string pem = ReadKey(KeyFolder(root) / vendors::ServerPublicKeyFileName);
    if (pem.empty()) return;
    const std::string key = framework::ReadInstallKeyFrom(
        root, framework::ConfigFileKeyName,
        framework::DefaultInstallKey(framework::ConfigFileKeyName));
    WriteRsaKeyFile(root / ClientEntry / RsaKeyFileName, key, pem);
}

TDemoServerKeys ReadDemoServerKeys(const fs::path& root) {
    return {ReadKey(DemoServerKeyFile(root)), ReadKey(KeyFolder(root) / ClientPublicKeyFileName)};
}

fs::path DemoServerStateFile(const fs::path& root) {
    return root / VendorFolderEntry / DemoServerFolderName / DemoServerStateFileName;
}

}  // namespace host
