#include "winapi/UserFolders.h"

#include <cstdlib>

#include "winapi/Rendezvous.h"

namespace winapi {

namespace {

// An environment setting that names an absolute folder; anything else counts as unset.
std::filesystem::path AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == '\0') return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

// The rendezvous holds the published installation: one for every module of the process.
constexpr const char* InstallationInUseName = "ulv.InstallationInUse";

std::filesystem::path PublishedInstallation() {
    const char* root = static_cast<const char*>(WinLookupClass(InstallationInUseName));
    if (root == nullptr || root[0] == '\0') return {};
    std::filesystem::path path(root);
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
    if (AbsoluteEnv("ULV_USER_DATA_DIR").empty()) {
        if (auto install = AbsoluteEnv("ULV_INSTALL_DIR"); !install.empty()) return install / "log";
        if (auto install = PublishedInstallation(); !install.empty()) return install / "log";
    }
    return UserDataDir() / "log";
}

bool PublishInstallationInUse(const char* root, const void* owner) {
    return WinRegisterClass(InstallationInUseName, root, owner);
}

void WithdrawInstallationInUse(const void* owner) {
    WinUnregisterClass(InstallationInUseName, owner);
}

std::filesystem::path NetworkLogDir() { return LogDir() / "NetworkInteraction"; }

}  // namespace winapi
