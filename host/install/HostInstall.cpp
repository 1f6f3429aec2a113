#include "host/install/HostInstall.h"

#include <fstream>

#include "dbgate/DBService.h"
#include "framework/config/f_InstallSettings.h"
#include "outside/dbupgrade/DBUpgrade.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSafety.h"
#include "rtl/Interface.h"
#include "rtl/Text.h"
#include "svclib/BaseFuncs.h"

namespace host {

namespace fs = std::filesystem;

void PlaceFile(const fs::path& source, const fs::path& target) {
    fs::create_directories(target.parent_path());
    const fs::path partial = target.string() + ".partial";
    fs::copy_file(source, partial, fs::copy_options::overwrite_existing);
    fs::rename(partial, target);
    rtl::SyncFolder(target.parent_path());
}

std::string AddFile(const fs::path& root, const fs::path& built, std::string_view folder) {
    const fs::path relative = fs::path(folder) / built.filename();
    PlaceFile(built, root / relative);
    return relative.generic_string();
}

void WriteServiceConfig(const fs::path& root, const std::vector<std::string>& entries) {
    const fs::path file = root / ServiceConfigEntry;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "[Default]\nProfile=" << ProductCode << "\n\n[" << ProductCode << "]\n";
    for (size_t i = 0; i < entries.size(); ++i)
        out << "Plugin" << i + 1 << "=" << entries[i] << "\n";
    if (!out) throw rtl::EFileError("Cannot write " + file.string());
}

void WriteInstallKeys(const fs::path& root, std::string_view dbConfigKey,
                      std::string_view configFileKey) {
    const std::pair<std::string_view, std::string_view> keys[] = {
        {framework::DBConfigKeyName, dbConfigKey},
        {framework::ConfigFileKeyName, configFileKey},
        {framework::WYIDSaltName, {}},
        {framework::DeclareClientCodeName, {}},
        {framework::DeclarePasswordName, {}}};
    for (const auto& [name, value] : keys)
        framework::WriteInstallKey(root, name,
                                   value.empty() ? framework::DefaultInstallKey(name) : value);
}

std::string InstallKey(const fs::path& root, std::string_view name) {
    return framework::ReadInstallKeyFrom(root, name, framework::DefaultInstallKey(name));
}

void MakeClientFolders(const fs::path& root) {
    // They hold the database, its connection and the client's settings and files.
    for (const char* folder : {"AppComs/DB", "Configs/ColumnInfos", "Misc"})
        rtl::CreatePrivateFolders(root / ClientEntry / folder);
    rtl::CreatePrivateFolders((root / DatabaseEntry).parent_path());
    // The portal's static settings: no portable device runs this installation.
    const fs::path portal = root / "AppComs/Main/ZrStatic.cfg";
    if (!fs::exists(portal)) {
        rtl::CreatePrivateFolders(portal.parent_path());
        std::ofstream(portal) << "[StaticInfo]\nEXECDEVICETYPE=\n";
    }
}

void CreateDatabase(const fs::path& file) {
    auto service = dbgate::MakeDBService();
    auto db = service->OpenSQLite("HostInstall", file.string());
    if (!db) throw rtl::EFileError("Cannot create the database: " + service->GetLastError());
    std::string error;
    if (!dbupgrade::ApplyUpgrades(db.Get(), &error))
        throw rtl::Exception("Cannot bring the database up to date: " + error);
}

std::string ConnectionXml(std::string_view database) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Connections>\n") +
           "  <Connection Name=\"" + MainConnectionName + "\" Type=\"SQLITE\" Database=\"" +
           rtl::XmlEscape(database) + "\"/>\n</Connections>\n";
}

void WriteConnectionFile(const fs::path& root, std::string_view plain) {
    auto funcs = rtl::MakeRef<svclib::TBaseFuncs>();
    std::string cipher;
    if (!funcs->EncryptBytes(plain, InstallKey(root, framework::DBConfigKeyName), cipher))
        throw rtl::Exception("Cannot encrypt the connection file");
    const fs::path file = root / ConnectionFileEntry;
    rtl::CreatePrivateFolders(file.parent_path());
    rtl::ReplaceFileAtomically(file, cipher);
}

void CopyShippedFiles(const fs::path& shipped, const fs::path& root) {
    const fs::path keys = framework::InstallSecurityFile(shipped);
    for (auto it = fs::recursive_directory_iterator(shipped);
         it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory() && it->path().filename() == "temp") {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || it->path() == keys) continue;
        PlaceFile(it->path(), root / fs::relative(it->path(), shipped));
    }
}

}  // namespace host
