#include "testing/FixtureInstall.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

#include "dbgate/DBService.h"
#include "framework/config/f_InstallSettings.h"
#include "outside/dbupgrade/DBUpgrade.h"
#include "rtl/Exceptions.h"
#include "svclib/BaseFuncs.h"
#include "vendors/cryptlib/TestKeys.h"
#include "vendors/cryptlib/UlvCryptApi.h"
#include "vendors/usbkey/TestFiles.h"
#include "vendors/usbkey/UsbKeyApi.h"
#include "vendors/usbkey/UsbKeyStore.h"

namespace testsupport {

TFixtureInstall::TFixtureInstall() : FRoot(winapi::NewTempFolder("install")), FGuard(FRoot) {
    std::filesystem::create_directories(FRoot / "Common");
    std::filesystem::create_directories(UserDataDir());
}

std::string TFixtureInstall::AddFile(const std::filesystem::path& built, std::string_view folder) {
    const std::filesystem::path relative = std::filesystem::path(folder) / built.filename();
    std::filesystem::create_directories(FRoot / folder);
    std::filesystem::copy_file(built, FRoot / relative,
                               std::filesystem::copy_options::overwrite_existing);
    return relative.generic_string();
}

void TFixtureInstall::WriteServiceConfig(const std::vector<std::string>& entries) const {
    std::ofstream out(FRoot / "ServiceConfig.app", std::ios::binary | std::ios::trunc);
    out << "[Default]\nProfile=" << ProductCode << "\n\n[" << ProductCode << "]\n";
    for (size_t i = 0; i < entries.size(); ++i)
        out << "Plugin" << i + 1 << "=" << entries[i] << "\n";
    if (!out) throw rtl::EFileError("Cannot write " + (FRoot / "ServiceConfig.app").string());
}

void TFixtureInstall::AddClient(const TClientOptions& options) {
    for (const char* folder : {"AppComs/DB", "Configs/ColumnInfos", "Misc"})
        std::filesystem::create_directories(ClientDir() / folder);
    std::filesystem::create_directories(DatabaseFile().parent_path());
    const std::pair<std::string_view, const std::string&> keys[] = {
        {framework::DBConfigKeyName, options.DBConfigKey},
        {framework::ConfigFileKeyName, options.ConfigFileKey}};
    for (const auto& [name, value] : keys)
        framework::WriteInstallKey(FRoot, name,
                                   value.empty() ? framework::DefaultInstallKey(name) : value);
    CreateDatabase();
    switch (options.ConnectionFile) {
        case TConnectionFileState::Valid:
            WriteConnectionFile(ConnectionXml(options.AbsoluteDatabasePath));
            break;
        case TConnectionFileState::Missing:
            std::filesystem::remove(ConnectionFile());
            break;
        case TConnectionFileState::Damaged: {
            WriteConnectionFile(ConnectionXml(options.AbsoluteDatabasePath));
            // The last byte before the 16-byte tag: the file keeps its size and its header.
            std::fstream file(ConnectionFile(), std::ios::binary | std::ios::in | std::ios::out);
            file.seekg(-17, std::ios::end);
            const char c = static_cast<char>(file.get());
            file.seekp(-17, std::ios::end);
            file.put(static_cast<char>(c ^ 0x5A));
            if (!file) throw rtl::EFileError("Cannot damage " + ConnectionFile().string());
            break;
        }
        case TConnectionFileState::NotXml:
            WriteConnectionFile("Connections: none\n");
            break;
    }
    if (!std::filesystem::exists(FRoot / "ServiceConfig.app")) WriteServiceConfig({});
}

std::string TFixtureInstall::ConnectionXml(bool absoluteDatabasePath) const {
    const std::string database =
        absoluteDatabasePath ? DatabaseFile().string() : std::string(DatabaseEntry);
    // The fixture's own paths carry no characters that XML would need escaped.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Connections>\n") +
           "  <Connection Name=\"" + ConnectionName + "\" Type=\"SQLITE\" Database=\"" + database +
           "\"/>\n</Connections>\n";
}

void TFixtureInstall::CreateDatabase() const {
    auto service = dbgate::MakeDBService();
    auto db = service->OpenSQLite("FixtureInstall", DatabaseFile().string());
    if (!db) throw rtl::EFileError("Cannot create the database: " + service->GetLastError());
    std::string error;
    if (!dbupgrade::ApplyUpgrades(db.Get(), &error))
        throw rtl::Exception("Cannot bring the database up to date: " + error);
}

void TFixtureInstall::WriteConnectionFile(std::string_view plain) const {
    auto funcs = rtl::MakeRef<svclib::TBaseFuncs>();
    std::string cipher;
    if (!funcs->EncryptBytes(plain, InstallKey(framework::DBConfigKeyName), cipher))
        throw rtl::Exception("Cannot encrypt the connection file");
    std::filesystem::create_directories(ConnectionFile().parent_path());
    std::ofstream out(ConnectionFile(), std::ios::binary | std::ios::trunc);
    out << cipher;
    if (!out) throw rtl::EFileError("Cannot write " + ConnectionFile().string());
}

std::string TFixtureInstall::InstallKey(std::string_view name) const {
    return framework::ReadInstallKeyFrom(FRoot, name, framework::DefaultInstallKey(name));
}

std::string TFixtureInstall::AddDBGate(const std::filesystem::path& built) const {
    std::filesystem::copy_file(built, FRoot / DBGateEntry,
                               std::filesystem::copy_options::overwrite_existing);
    return DBGateEntry;
}

std::filesystem::path TFixtureInstall::BuiltDBGate() { return ULV_DBGATE_SO; }

std::filesystem::path TFixtureInstall::AddCryptVendor(const TCryptVendorOptions& options) const {
    namespace fs = std::filesystem;
    // Copy and rename: a library that a test has loaded keeps its mapped file intact.
    const auto place = [](const fs::path& source, const fs::path& target) {
        const fs::path partial = target.string() + ".partial";
        fs::copy_file(source, partial, fs::copy_options::overwrite_existing);
        fs::rename(partial, target);
    };
    const fs::path keys = VendorDir() / vendors::KeyFolderName;
    fs::create_directories(keys);
    const fs::path library = vendors::BuiltCryptLibrary();
    place(library, VendorDir() / library.filename());
    const fs::path clientKey = keys / vendors::ClientKeyFileName;
    place(options.ClientKey.empty() ? vendors::TestKeyFile(vendors::TTestKey::ClientPrivate)
                                    : options.ClientKey,
          clientKey);
    fs::permissions(clientKey, fs::perms::owner_read | fs::perms::owner_write);
    place(vendors::TestKeyFile(vendors::TTestKey::ServerPublic),
          keys / vendors::ServerPublicKeyFileName);
    const fs::path config =
        (options.ClientDir.empty() ? ClientDir() : options.ClientDir) / "AppComs/crypt";
    fs::create_directories(config);
    place(vendors::ShippedCryptConfig(), config / "cryptConfig.xml");
    return config / "cryptConfig.xml";
}

TUsbKeyParts TFixtureInstall::AddUsbKey(const TUsbKeyOptions& options) const {
    namespace fs = std::filesystem;
    namespace usbkey = vendors::usbkey;
    // Copy and rename: a library that a test has loaded keeps its mapped file intact.
    const auto place = [](const fs::path& source, const fs::path& target) {
        fs::create_directories(target.parent_path());
        const fs::path partial = target.string() + ".partial";
        fs::copy_file(source, partial, fs::copy_options::overwrite_existing);
        fs::rename(partial, target);
    };
    TUsbKeyParts parts;
    parts.Engine = VendorDir() / usbkey::EngineLibraryName;
    place(usbkey::BuiltEngineLibrary(), parts.Engine);
    parts.Companion = (options.ClientDir.empty() ? ClientDir() : options.ClientDir) /
                      "AppComs/Difference/31" / usbkey::CompanionProgramName;
    place(usbkey::BuiltCompanionProgram(), parts.Companion);
    fs::permissions(parts.Companion,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    if (options.Pin.empty()) return parts;

    parts.Device = FRoot / "usbkey";
    const std::time_t now = std::time(nullptr);
    const std::time_t notAfter = options.NotAfter ? options.NotAfter : now + 365 * 86400;
    const usbkey::TKeyStoreSpec spec{.Pin = options.Pin,
                                     .SerialHex = options.SerialHex,
                                     .NotBefore = std::min(now, notAfter) - 86400,
                                     .NotAfter = notAfter};
    std::string error;
    if (!usbkey::CreateKeyStore(parts.Device, spec, error)) throw rtl::Exception(error);
    return parts;
}

bool TServiceLibrary::Load(const TFixtureInstall& install) {
    return FLibrary.Load(install.Root() / "Common" / "libsvclib.so");
}

bool TServiceLibrary::Call(const char* exportName) {
    auto proc = FLibrary.Proc<bool (*)(char*)>(exportName);
    if (!proc) return false;
    std::array<char, 4096> buffer{};
    std::strncpy(buffer.data(), TFixtureInstall::ProductCode, buffer.size() - 1);
    bool ok = proc(buffer.data());
    buffer.back() = '\0';
    FReply = buffer.data();
    return ok;
}

bool TServiceLibrary::Init() {
    FStarted = Call("InitServiceFactory");
    return FStarted;
}

bool TServiceLibrary::Final() {
    if (!FStarted) return true;
    FStarted = false;
    return Call("UnServiceFactory");
}

void TServiceLibrary::Unload() {
    Final();
    FLibrary.Unload();
}

}  // namespace testsupport
