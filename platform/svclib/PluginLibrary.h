#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "svclib/ServiceClass.h"
#include "winapi/Module.h"

namespace svclib {

// A plug-in library loaded by the factory, with the exports through which the factory drives
// its life. Unloaded when destroyed.
class TPluginLibrary {
public:
    static constexpr const char* SetAppHandleName = "SetAppHandle_50F165E61988";
    static constexpr const char* ServicesInitName = "ServicesInit_50F165E61988";
    static constexpr const char* GetServiceClassName = "GetServiceClass_50F165E61988";
    static constexpr const char* ServicesFinalName = "ServicesFinal_50F165E61988";

    // Loads the library (absolute path) and resolves the four exports; false with `error` when
    // it cannot be loaded or lacks one of them (it is then unloaded again).
    bool Load(const std::filesystem::path& path, std::string& error);
    // SetAppHandle, then ServicesInit with "SERVICEDLL=<path>;".
    void Init(intptr_t appHandle);
    // The class the library registers under `name`, or nullptr with the library's reason.
    const ServiceClass* GetServiceClass(std::string_view name, std::string& error);
    void Final();
    // Address of an export; nullptr when absent.
    void* Symbol(const char* name);
    const std::filesystem::path& Path() const { return FPath; }

private:
    using SetAppHandleProc = void (*)(intptr_t);
    using ServicesInitProc = void (*)(const char*);
    using GetServiceClassProc = const ServiceClass* (*)(const char*, char*, int);
    using ServicesFinalProc = void (*)();

    winapi::TLibrary FLibrary;
    std::filesystem::path FPath;
    SetAppHandleProc FSetAppHandle = nullptr;
    ServicesInitProc FServicesInit = nullptr;
    GetServiceClassProc FGetServiceClass = nullptr;
    ServicesFinalProc FServicesFinal = nullptr;
};

}  // namespace svclib
