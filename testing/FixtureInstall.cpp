/*
 * Lays out an installation on disk under a new temporary folder, so that code can run against real
 * files. The constructor creates the base folders, AddClient adds keys, a database and a
 * connection file in a chosen state, and the vendor methods add libraries, keys and a key store.
 * Much of the writing is passed to host helpers, with FRoot as the shared starting point. Methods
 * that place parts return the paths or names a test needs to reach them.
 */
#include "testing/FixtureInstall.h"

#include <algorithm>
#include <fstream>

#include "host/install/HostInstall.h"
#include "host/install/VendorInstall.h"
#include "rtl/Exceptions.h"
#include "buildpaths/BuildPaths.h"
#include "testing/UpgradedDatabase.h"
#include "vendors/cryptlib/TestKeys.h"
#include "vendors/cryptlib/UlvCryptApi.h"
#include "vendors/usbkey/TestFiles.h"
#include "vendors/usbkey/UsbKeyApi.h"
#include "vendors/usbkey/UsbKeyStore.h"

namespace testsupport {

// FGuard is built from FRoot, so FRoot has to stay declared before it in the class: members are
// initialised in declaration order.
TFixtureInstall::TFixtureInstall() : FRoot(winapi::NewTempFolder("install")), FGuard(FRoot) {
    std::filesystem::create_directories(FRoot / "Common");
    std::filesystem::create_directories(UserDataDir());
}

std::string TFixtureInstall::AddFile(const std::filesystem::path& built, std::string_view folder) {
    return host::AddFile(FRoot, built, folder);
}

void TFixtureInstall::WriteServiceConfig(const std::vector<std::string>& entries) const {
    host::WriteServiceConfig(FRoot, entries);
}

void TFixtureInstall::AddClient(const TClientOptions& options) {
    host::MakeClientFolders(FRoot);
    host::WriteInstallKeys(FRoot, options.DBConfigKey, options.ConfigFileKey);
    // The database is made for every connection state, so the faulty states differ only in the
    // connection file.
    CreateDatabase();
    switch (options.ConnectionFile) {
        case TConnectionFileState::Valid:
            WriteConnectionFile(ConnectionXml(options.AbsoluteDatabasePath));
            break;
        case TConnectionFileState::Missing:
            // Removing an absent file is not an error, so this works on a new install and also
            // clears a file from an earlier AddClient call.
            std::filesystem::remove(ConnectionFile());
            break;
        case TConnectionFileState::Damaged: {
            // Starts from a valid file, so the single changed byte is all that is wrong with it.
            WriteConnectionFile(ConnectionXml(options.AbsoluteDatabasePath));
            // The last byte before the 16-byte tag: the file keeps its size and its header.
            std::fstream file(ConnectionFile(), std::ios::binary | std::ios::in | std::ios::out);
            // In a 100-byte file this is offset 83, with the tag at 84 to 99.
            file.seekg(-17, std::ios::end);
            const char c = static_cast<char>(file.get());
            // Reading moved the position on by one, and a file stream needs a seek between a read
            // and a write. Going back makes put replace the same byte.
            file.seekp(-17, std::ios::end);
            // XOR with a non-zero value changes any byte: 0x00 becomes 0x5A and 0x5A becomes 0x00.
            file.put(static_cast<char>(c ^ 0x5A));
            // Stream failures stay set, so this one check also covers a failed open or read.
            if (!file) throw rtl::EFileError("Cannot damage " + ConnectionFile().string());
            break;
        }
        case TConnectionFileState::NotXml:
            // Goes through the same writer as valid content, so only the plain text is unusual.
            WriteConnectionFile("Connections: none\n");
            break;
    }
    // An existing configuration is kept; only a missing one is written, with no entries.
    if (!std::filesystem::exists(FRoot / "ServiceConfig.app")) WriteServiceConfig({});
}

std::string TFixtureInstall::ConnectionXml(bool absoluteDatabasePath) const {
    return host::ConnectionXml(absoluteDatabasePath ? DatabaseFile().string()
                                                    : std::string(host::DatabaseName));
}

void TFixtureInstall::CreateDatabase() const {
    PlaceUpgradedDatabase(DatabaseFile());
    host::CreateDatabase(DatabaseFile());
}

void TFixtureInstall::WriteConnectionFile(std::string_view plain) const {
    host::WriteConnectionFile(FRoot, plain);
}

std::string TFixtureInstall::InstallKey(std::string_view name) const {
    return host::InstallKey(FRoot, name);
}

std::string TFixtureInstall::AddDBGate(const std::filesystem::path& built) const {
    host::PlaceFile(built, FRoot / DBGateEntry);
    // The returned entry is relative to the install root, not a full path.
    return DBGateEntry;
}

std::filesystem::path TFixtureInstall::BuiltDBGate() {
    return buildpaths::BuildPath(ULV_DBGATE_SO);
}

std::filesystem::path TFixtureInstall::AddCryptVendor(const TCryptVendorOptions& options) const {
    namespace fs = std::filesystem;
    const auto place = host::PlaceFile;
    const fs::path keys = VendorDir() / vendors::KeyFolderName;
    fs::create_directories(keys);
    const fs::path library = vendors::BuiltCryptLibrary();
    place(library, VendorDir() / library.filename());
    const fs::path clientKey = keys / vendors::ClientKeyFileName;
    place(options.ClientKey.empty() ? vendors::TestKeyFile(vendors::TTestKey::ClientPrivate)
                                    : options.ClientKey,
          clientKey);
    // Must follow the copy, since it sets the mode of the placed file. It replaces all permission
    // bits, leaving the private key to its owner alone.
    fs::permissions(clientKey, fs::perms::owner_read | fs::perms::owner_write);
    place(vendors::TestKeyFile(vendors::TTestKey::ServerPublic),
          keys / vendors::ServerPublicKeyFileName);
    host::WriteServerRsaKey(FRoot);
    // A given ClientDir moves only the configuration; the library and keys still go under this
    // install's vendor folder.
    const fs::path config =
        (options.ClientDir.empty() ? ClientDir() : options.ClientDir) / "AppComs/crypt";
    fs::create_directories(config);
    place(vendors::ShippedCryptConfig(), config / "cryptConfig.xml");
    return config / "cryptConfig.xml";
}

TUsbKeyParts TFixtureInstall::AddUsbKey(const TUsbKeyOptions& options) const {
    namespace fs = std::filesystem;
    namespace usbkey = vendors::usbkey;
    const auto place = host::PlaceFile;
    TUsbKeyParts parts;
    parts.Engine = VendorDir() / usbkey::EngineLibraryName;
    place(usbkey::BuiltEngineLibrary(), parts.Engine);
    parts.Companion = (options.ClientDir.empty() ? ClientDir() : options.ClientDir) /
                      "AppComs/Difference/31" / usbkey::CompanionProgramName;
    place(usbkey::BuiltCompanionProgram(), parts.Companion);
    // Replaces the copied mode with 0750, so the program can be started by its owner and group.
    fs::permissions(parts.Companion,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // Without a PIN the engine and companion are in place but Device stays empty: software
    // installed, no key store.
    if (options.Pin.empty()) return parts;

    parts.Device = FRoot / "usbkey";
    const std::time_t now = std::time(nullptr);
    // Zero means one year from now, 365 * 86400 = 31536000 seconds.
    const std::time_t notAfter = options.NotAfter ? options.NotAfter : now + 365 * 86400;
    // The start is one day before the earlier of now and the end, so an expired key still has a
    // start before its end: an end 10 days ago gives a start 11 days ago.
    const usbkey::TKeyStoreSpec desc{.Pin = options.Pin,
                                     .SerialHex = options.SerialHex,
                                     .NotBefore = std::min(now, notAfter) - 86400,
                                     .NotAfter = notAfter};
    std::string error;
    // Failure is thrown, so a returned Device path belongs to a store whose creation succeeded.
    if (!usbkey::CreateKeyStore(parts.Device, desc, error)) throw rtl::Exception(error);
    return parts;
}

}  // namespace testsupport
