#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/InstallLayout.h"
#include "host/core/ServiceLibrary.h"
#include "winapi/TempDir.h"

// A throw-away installation folder for tests that run the real chain: the service library in
// <root>/Common, plug-ins where the test puts them, "ServiceConfig.app" naming them, and a user
// data folder for the log. AddClient adds the withholding client's part: its database, the
// encrypted connection file, the installation keys. Everything lies in the private temporary
// folder and is removed with the object.
namespace testsupport {

// How AddClient lays down the connection file.
enum class TConnectionFileState {
    Valid,    // the connection XML, encrypted with the installation's DBConfigKey
    Missing,  // no connection file
    Damaged,  // encrypted, then one byte of the body changed: decryption fails
    NotXml,   // encrypted correctly, but the plain text is no connection XML
};

struct TClientOptions {
    TConnectionFileState ConnectionFile = TConnectionFileState::Valid;
    // The connection's Database attribute: relative to the data folder, or absolute.
    bool AbsoluteDatabasePath = false;
    // Keys written to Common/Security.ini; empty ones keep the shipped values.
    std::string DBConfigKey = {};
    std::string ConfigFileKey = {};
};

// What AddCryptVendor lays down.
struct TCryptVendorOptions {
    // The client folder that gets "AppComs/crypt/cryptConfig.xml"; empty: ClientDir().
    std::filesystem::path ClientDir = {};
    // The private key the vendor library uses as the client's; empty: the build's client key.
    std::filesystem::path ClientKey = {};
};

// What AddUsbKey lays down.
struct TUsbKeyOptions {
    // The client folder that gets the companion program; empty: ClientDir().
    std::filesystem::path ClientDir = {};
    // The PIN of a software key made in <root>/usbkey; empty: no key.
    std::string Pin = {};
    // The key's certificate number (hexadecimal) and end of validity (0: a year from now).
    std::string SerialHex = "5A1B2C3D4E5F6071";
    std::time_t NotAfter = 0;
};

// Where AddUsbKey put its parts.
struct TUsbKeyParts {
    std::filesystem::path Engine;
    std::filesystem::path Companion;
    // The software key's folder, empty without one: give it to the stand-ins as
    // ULVUSBKEY_DEVICE to insert the key.
    std::filesystem::path Device;
};

class TFixtureInstall {
public:
    static constexpr const char* ProductCode = host::ProductCode;
    static constexpr const char* ConnectionName = host::MainConnectionName;
    // Entries relative to the root.
    static constexpr const char* ClientEntry = host::ClientEntry;
    static constexpr const char* ConnectionFileEntry = host::ConnectionFileEntry;
    static constexpr const char* DatabaseEntry = host::DatabaseEntry;
    static constexpr const char* DBGateEntry = host::DBGateEntry;

    TFixtureInstall();
    TFixtureInstall(const TFixtureInstall&) = delete;
    TFixtureInstall& operator=(const TFixtureInstall&) = delete;

    const std::filesystem::path& Root() const { return FRoot; }
    // <root>/UserData; give it to the service library as ULV_USER_DATA_DIR.
    std::filesystem::path UserDataDir() const { return FRoot / "UserData"; }

    // Copies a built file into <root>/<folder> (created when missing) and returns the entry
    // relative to the root ("Common/libglobalsvc.so"). Copies, not links: the service library
    // finds the installation from its own path.
    std::string AddFile(const std::filesystem::path& built, std::string_view folder = "Common");
    // Writes ServiceConfig.app with one profile named after the product code that loads
    // `entries` in order, and makes it the default profile.
    void WriteServiceConfig(const std::vector<std::string>& entries) const;

    std::filesystem::path ClientDir() const { return FRoot / ClientEntry; }
    std::filesystem::path ConnectionFile() const { return FRoot / ConnectionFileEntry; }
    std::filesystem::path DatabaseFile() const { return FRoot / DatabaseEntry; }

    // The client's part of the installation: its folders, Common/Security.ini with the keys of
    // `options`, an empty database at the current schema level, the connection file as
    // `options` says, and ServiceConfig.app without plug-ins unless one was written before.
    // Throws rtl::Exception when a piece cannot be made.
    void AddClient(const TClientOptions& options = {});
    // The plain connection file naming the database under ConnectionName.
    std::string ConnectionXml(bool absoluteDatabasePath = false) const;
    // Creates (or brings up to date) the database at DatabaseFile().
    void CreateDatabase() const;
    // Encrypts `plain` with the installation's DBConfigKey into the connection file.
    void WriteConnectionFile(std::string_view plain) const;
    // The key text the installation holds under `name` (its Security.ini or the shipped value).
    std::string InstallKey(std::string_view name) const;
    // Copies the database library into the root as "libdbgate.so", where the client loads it
    // from; by default the one this build made. Returns DBGateEntry.
    std::string AddDBGate(const std::filesystem::path& built = BuiltDBGate()) const;
    static std::filesystem::path BuiltDBGate();

    // <root>/vendors, the folder of the certificate vendors' libraries.
    std::filesystem::path VendorDir() const { return FRoot / "vendors"; }
    // The certificate vendor's part: the vendor library this build made in VendorDir() with the
    // client's private key (mode 0600) and the tax server's public key of the build's test keys
    // in its "keys" folder, the client's RSA key file made from that public key
    // (host::WriteServerRsaKey), and the shipped cryptConfig.xml in the client's folder. Returns the
    // configuration's path. Throws when a piece cannot be copied.
    std::filesystem::path AddCryptVendor(const TCryptVendorOptions& options = {}) const;
    // The USB-key vendor's part: the engine library this build made in VendorDir(), the
    // companion program in the client's "AppComs/Difference/31", and a software key when
    // `options` gives a PIN. Throws when a piece cannot be made.
    TUsbKeyParts AddUsbKey(const TUsbKeyOptions& options = {}) const;

private:
    std::filesystem::path FRoot;
    winapi::TRemoveGuard FGuard;
};

// The service library of a fixture installation, loaded and started as the host does.
class TServiceLibrary : public host::TServiceLibrary {
public:
    using host::TServiceLibrary::Load;
    // Loads <root>/Common/libsvclib.so; false with LastError() when that fails.
    bool Load(const TFixtureInstall& install) { return Load(install.Root()); }
};

}  // namespace testsupport
