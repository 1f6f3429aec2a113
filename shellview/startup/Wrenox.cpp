#include "shellview/startup/Wrenox.h"

#include <unistd.h>

#include "rtl/IniFile.h"

namespace shellview {

namespace fs = std::filesystem;

std::string AreaCode4(std::string_view regionCode) { return std::string(regionCode.substr(0, 4)); }

fs::path WrenoxFolder(const std::string& clientPath) {
    return fs::path(clientPath) / "Startup" / "Wrenox";
}

fs::path InstallNoticeProgram(const std::string& clientPath) {
    return WrenoxFolder(clientPath) / "installNotice.exe";
}

TWrenoxStatus ReadWrenoxStatus(const std::string& clientPath, const std::string& taxNumber) {
    TWrenoxStatus status;
    const fs::path file = WrenoxFolder(clientPath) / "status.ini";
    std::error_code ec;
    if (taxNumber.empty() || !fs::is_regular_file(file, ec)) return status;
    const rtl::TIniFile ini(file);
    status.Enable = ini.ReadString(taxNumber, "Enable", "");
    status.Filename = ini.ReadString(taxNumber, "Filename", "");
    return status;
}

fs::path InstalledAddOn(const std::string& clientPath, const std::string& filename) {
    if (filename.empty()) return {};
    std::error_code ec;
    const fs::path folder = fs::weakly_canonical(WrenoxFolder(clientPath), ec);
    if (ec) return {};
    const fs::path program = fs::weakly_canonical(fs::path(filename), ec);
    if (ec || !fs::is_regular_file(program, ec)) return {};
    // Inside the folder: the folder's parts are a prefix of the program's.
    auto [f, p] = std::mismatch(folder.begin(), folder.end(), program.begin(), program.end());
    if (f != folder.end() || p == program.end()) return {};
    if (::access(program.c_str(), X_OK) != 0) return {};
    return program;
}

}  // namespace shellview
