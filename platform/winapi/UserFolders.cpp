#include "winapi/UserFolders.h"

#include <cstdlib>

namespace winapi {

namespace {

// An environment setting that names an absolute folder; anything else counts as unset.
std::filesystem::path AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == '\0') return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

}  // namespace

std::filesystem::path UserDataDir() {
    if (auto dir = AbsoluteEnv("ULV_USER_DATA_DIR"); !dir.empty()) return dir;
    if (auto dir = AbsoluteEnv("XDG_DATA_HOME"); !dir.empty()) return dir / "ulvkhd";
    auto home = AbsoluteEnv("HOME");
    if (home.empty()) home = "/tmp";
    return home / ".local" / "share" / "ulvkhd";
}

std::filesystem::path LogDir() {
    if (AbsoluteEnv("ULV_USER_DATA_DIR").empty())
        if (auto install = AbsoluteEnv("ULV_INSTALL_DIR"); !install.empty()) return install / "log";
    return UserDataDir() / "log";
}

std::filesystem::path NetworkLogDir() { return LogDir() / "NetworkInteraction"; }

}  // namespace winapi
