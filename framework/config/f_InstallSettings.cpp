#include "framework/config/f_InstallSettings.h"

#include <system_error>

#include "rtl/Exceptions.h"
#include "rtl/IniFile.h"
#include "svclib/IServiceFactory.h"
#include "svclib/InstallDir.h"
#include "winapi/Module.h"
#include "winapi/Rendezvous.h"

namespace framework {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view KeysSection = "Keys";

// The values the installation ships with; Security.ini overrides them.
constexpr std::string_view ShippedDBConfigKey = "QzrwKT47PLAMUX";
constexpr std::string_view ShippedConfigFileKey = "qmvr7381";

// The module that published the factory: its record's procedures live in it.
fs::path PublishedServiceLibrary() {
    auto* record =
        static_cast<const svclib::FactoryRecord*>(WinLookupClass(svclib::FactoryClassName));
    if (record == nullptr || record->GetFactory == nullptr) return {};
    return winapi::ModulePathOf(reinterpret_cast<const void*>(record->GetFactory));
}

}  // namespace

fs::path GetInstallDir() { return svclib::InstallDirFor(PublishedServiceLibrary()); }

fs::path InstallSecurityFile(const fs::path& installDir) {
    return installDir / "Common" / "Security.ini";
}

std::string DefaultInstallKey(std::string_view name) {
    if (name == DBConfigKeyName) return std::string(ShippedDBConfigKey);
    if (name == ConfigFileKeyName) return std::string(ShippedConfigFileKey);
    return {};
}

std::string ReadInstallKeyFrom(const fs::path& installDir, std::string_view name,
                               std::string_view def) {
    if (installDir.empty()) return std::string(def);
    const fs::path file = InstallSecurityFile(installDir);
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::string(def);
    std::string value = rtl::TIniFile(file).ReadString(KeysSection, name, "");
    return value.empty() ? std::string(def) : value;
}

std::string ReadInstallKey(std::string_view name, std::string_view def) {
    return ReadInstallKeyFrom(GetInstallDir(), name, def);
}

std::string ReadInstallKey(std::string_view name) {
    return ReadInstallKey(name, DefaultInstallKey(name));
}

void WriteInstallKey(const fs::path& installDir, std::string_view name, std::string_view value) {
    const fs::path file = InstallSecurityFile(installDir);
    rtl::TIniFile ini(file);
    ini.WriteString(KeysSection, name, value);
    ini.UpdateFile();
    std::error_code ec;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ec);
    if (ec) throw rtl::EFileError("Cannot make " + file.string() + " private: " + ec.message());
}

}  // namespace framework
