#pragma once

#include <filesystem>
#include <string>

namespace winapi {

// Absolute path of the module (shared library or program) that holds `addressInModule`; empty
// when the address belongs to no loaded module.
std::filesystem::path ModulePathOf(const void* addressInModule);
// Absolute path of the running program; empty when it cannot be read.
std::filesystem::path ProgramPath();

// A library loaded with dlopen(RTLD_NOW | RTLD_LOCAL). Paths must be absolute.
class TLibrary {
public:
    TLibrary() = default;
    ~TLibrary();  // unloads
    TLibrary(const TLibrary&) = delete;
    TLibrary& operator=(const TLibrary&) = delete;
    TLibrary(TLibrary&& o) noexcept;
    TLibrary& operator=(TLibrary&& o) noexcept;

    // Loads the library, unloading any library held before; false with LastError() set when it
    // cannot (relative path, missing file, unresolved symbols).
    bool Load(const std::filesystem::path& path);
    void Unload();
    bool Loaded() const { return FHandle != nullptr; }
    // Address of an exported symbol, nullptr (and LastError()) when absent.
    void* Symbol(const char* name);
    template <class F>
    F Proc(const char* name) {
        return reinterpret_cast<F>(Symbol(name));
    }
    const std::filesystem::path& Path() const { return FPath; }
    const std::string& LastError() const { return FLastError; }

private:
    void* FHandle = nullptr;
    std::filesystem::path FPath;
    std::string FLastError;
};

}  // namespace winapi
