#pragma once

#include <cstdlib>
#include <filesystem>

namespace svclib {

// The environment variable that names the installation folder; it wins over the library's place.
constexpr const char* InstallDirEnv = "ULV_INSTALL_DIR";

// The installation folder: ULV_INSTALL_DIR when set, else the folder above the one holding the
// service library (<install>/Common/libsvclib.so). Empty when neither is known. One rule for the
// library itself and for the plug-ins, which find the library through its published factory.
inline std::filesystem::path InstallDirFor(const std::filesystem::path& svclibPath) {
    if (const char* dir = std::getenv(InstallDirEnv); dir != nullptr && dir[0] != '\0') {
        return std::filesystem::path(dir);
    }
    if (svclibPath.empty()) return {};
    return svclibPath.parent_path().parent_path();
}

}  // namespace svclib
