/*
 * Finds the add-on under the client's Startup/Wrenox folder: its status for one tax number, and
 * the program file itself once it proves to lie inside that folder. Files that are missing, too
 * large or out of place give an empty result.
 */
#include "shellview/startup/Wrenox.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "rtl/IniFile.h"

namespace shellview {

namespace fs = std::filesystem;

// "440300" gives "4403"; a shorter code comes back whole.
std::string AreaCode4(std::string_view regionCode) { return std::string(regionCode.substr(0, 4)); }

fs::path WrenoxFolder(const std::string& clientPath) {
    return fs::path(clientPath) / "Startup" / "Wrenox";
}

fs::path InstallNoticeProgram(const std::string& clientPath) {
    return WrenoxFolder(clientPath) / "installNotice.exe";
}

TWrenoxStatus ParseWrenoxStatus(std::string_view text, const std::string& taxNumber) {
    TWrenoxStatus status;
    // The tax number is the INI section, so without one there is nothing to look up.
    if (taxNumber.empty()) return status;
    const rtl::TIniFile ini = rtl::TIniFile::FromText(text);
    status.Enable = ini.ReadString(taxNumber, "Enable", "");
    status.Filename = ini.ReadString(taxNumber, "Filename", "");
    return status;
}

TWrenoxStatus ReadWrenoxStatus(const std::string& clientPath, const std::string& taxNumber) {
    const fs::path file = WrenoxFolder(clientPath) / "status.ini";
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return {};
    const std::uintmax_t size = fs::file_size(file, ec);
    // Checked before the buffer is allocated to this size.
    if (ec || size > MaxWrenoxStatusBytes) return {};
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // Cuts the text to the bytes really read.
    text.resize(static_cast<size_t>(in.gcount()));
    return ParseWrenoxStatus(text, taxNumber);
}

fs::path InstalledAddOn(const std::string& clientPath, const std::string& filename) {
    if (filename.empty()) return {};
    std::error_code ec;
    // Links and ".." are resolved on both sides, so real locations are compared.
    const fs::path folder = fs::weakly_canonical(WrenoxFolder(clientPath), ec);
    if (ec) return {};
    const fs::path program = fs::weakly_canonical(fs::path(filename), ec);
    if (ec || !fs::is_regular_file(program, ec)) return {};
    // Inside the folder: the folder's parts are a prefix of the program's.
    auto [f, p] = std::mismatch(folder.begin(), folder.end(), program.begin(), program.end());
    // Whole parts are compared: a neighbour folder "WrenoxOld" does not pass as "Wrenox". The
    // folder itself is refused too.
    if (f != folder.end() || p == program.end()) return {};
    if (::access(program.c_str(), X_OK) != 0) return {};
    return program;
}

}  // namespace shellview
