#include "winapi/Module.h"

#include <dlfcn.h>
#include <link.h>

#include <system_error>
#include <utility>

namespace winapi {

namespace {

std::string DlError() {
    const char* text = dlerror();
    return text != nullptr ? text : "unknown error";
}

}  // namespace

std::filesystem::path ModulePathOf(const void* addressInModule) {
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(addressInModule, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
        map == nullptr) {
        return {};
    }
    // The program's own entry has no name; dladdr would report argv[0] for it.
    if (map->l_name == nullptr || map->l_name[0] == '\0') return ProgramPath();
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(map->l_name, ec);
    return ec ? std::filesystem::path(map->l_name) : path.lexically_normal();
}

std::filesystem::path ProgramPath() {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

TLibrary::~TLibrary() { Unload(); }

TLibrary::TLibrary(TLibrary&& o) noexcept
    : FHandle(std::exchange(o.FHandle, nullptr)),
      FPath(std::move(o.FPath)),
      FLastError(std::move(o.FLastError)) {}

TLibrary& TLibrary::operator=(TLibrary&& o) noexcept {
    if (this != &o) {
        Unload();
        FHandle = std::exchange(o.FHandle, nullptr);
        FPath = std::move(o.FPath);
        FLastError = std::move(o.FLastError);
    }
    return *this;
}

bool TLibrary::Load(const std::filesystem::path& path) {
    Unload();
    FLastError.clear();
    // A relative path would make dlopen search the library path, which could load a stranger.
    if (!path.is_absolute()) {
        FLastError = "cannot load library \"" + path.string() + "\": the path is not absolute";
        return false;
    }
    FHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (FHandle == nullptr) {
        FLastError = "cannot load library \"" + path.string() + "\": " + DlError();
        return false;
    }
    FPath = path;
    return true;
}

void TLibrary::Unload() {
    if (FHandle != nullptr) dlclose(FHandle);
    FHandle = nullptr;
    FPath.clear();
}

void* TLibrary::Symbol(const char* name) {
    FLastError.clear();
    if (FHandle == nullptr) {
        FLastError = std::string("cannot find symbol \"") + name + "\": no library is loaded";
        return nullptr;
    }
    dlerror();
    void* address = dlsym(FHandle, name);
    if (address == nullptr) {
        FLastError = std::string("cannot find symbol \"") + name + "\" in \"" + FPath.string() +
                     "\": " + DlError();
    }
    return address;
}

}  // namespace winapi
