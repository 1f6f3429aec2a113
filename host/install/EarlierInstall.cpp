#include "host/install/EarlierInstall.h"

#include <sys/stat.h>

#include <fstream>

#include "framework/cipher/f_VornDESCryptFile.h"
#include "framework/config/f_InstallSettings.h"
#include "host/InstallLayout.h"
#include "host/install/HostInstall.h"
#include "outside/zedur/ZedurServices.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSafety.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// The layout's service configuration: its business module under its own profile.
constexpr const char* EarlierServiceConfig =
    "[Default]\nProfile=ZEDUR\n\n[ZEDUR]\nPlugin1=libzedur.so\n";
// The layout logs in through its company module and answers its own start.
// The pages of the main window's tax notices are the installer's to name: a laid-down
// installation points at nothing outside.
constexpr const char* EarlierSysConfig =
    "[SysConfig]\nIsLogInByMorvel=1\nSelfInitFunc=1\n"
    "TaxNoticeUrl1=\nTaxNoticeUrl2=\nTaxNoticeUrl3=\nTaxNoticeUrl4=\n";

}  // namespace

void LayDownEarlierLayout(const fs::path& root, const TEarlierParts& parts) {
    if (parts.EntryPlugin.empty()) return;
    const fs::path folder = root / EarlierLayoutEntry;
    fs::create_directories(folder);
    PlaceFile(parts.EntryPlugin, folder / EarlierLayoutPlugin);
    PlaceFile(parts.ServiceLibrary, folder / "libsvclib.so");
    PlaceFile(parts.BusinessModule, folder / "libzedur.so");
    PlaceFile(parts.CompanyModule, folder / "libCastorel.so");
    for (const fs::path& library : parts.Neighbours) PlaceFile(library, folder / library.filename());

    const std::string key = InstallKey(root, framework::DBConfigKeyName);
    rtl::ReplaceFileIfChanged(folder / ServiceConfigEntry,
                               shellview::PackageText(EarlierServiceConfig, key));
    const fs::path sysConfig = folder / zedur::SysConfigFile;
    if (!fs::exists(sysConfig)) {
        std::ofstream out(sysConfig, std::ios::binary);
        out << EarlierSysConfig;
        if (!out) throw rtl::EFileError("Cannot write " + sysConfig.string());
    }
    zedur::TZedurStore store(folder);
    std::string error;
    if (!store.Upgrade(error)) throw rtl::Exception("Cannot lay down the earlier layout's database: " + error);
}

}  // namespace host
