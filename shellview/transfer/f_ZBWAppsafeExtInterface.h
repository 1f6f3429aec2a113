#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "winapi/Module.h"

// The binding of the portable tax device's library ("Ostrel"), bound late by entry-point name.
// The library is loaded only from the installation's vendor folder: code on removable media is
// never run. Every wrapper loads the library first when it is not loaded (a device plugged in
// later is found on the next call) and answers -1 without a library or without its entry point;
// otherwise it passes its arguments through unchanged and answers the entry point's result.
// Beyond the first two, argument types belong to the outside library; they pass as
// pointer-sized integers.
namespace shellview::transfer {

class TZBWExtInterface {
public:
    static constexpr const char* LibraryName = "libZBWAppSafeguard.so";
    static constexpr size_t EntryCount = 44;
    // The entry-point name of each wrapper, in the wrappers' order.
    static const std::array<const char*, EntryCount>& EntryNames();

    // Loads the library from <installRoot>/vendors/ at once.
    explicit TZBWExtInterface(std::filesystem::path installRoot);

    // Locates and loads the library and resolves every entry point; a missing name leaves its
    // slot empty. False when the library is absent or cannot be loaded.
    bool LoadAPI();
    bool Loaded() const { return FLibrary.Loaded(); }
    // How often loading was tried.
    int32_t LoadAttempts() const { return FLoadAttempts; }
    // The library file this installation may load.
    std::filesystem::path LocateLibrary() const;

    // 0 with the zero-terminated version information ("Version=V6.1...") in the caller's
    // zeroed buffer at *info.
    int32_t GetZBWVersion(char** info);
    // 0 with "UserDataPath=<folder>" for the product code in the caller's buffer at *path.
    int32_t GetZBWUserDataPath(const char* productCode, char** path);
    int32_t GetZBW5Sign();
    int32_t GetZBWSetAppRun(intptr_t a1);
    int32_t GetZBWAppsInfo(intptr_t a1);
    int32_t GetZBWAppsDBList(intptr_t a1);
    int32_t GetZBWAppInitToLocal(intptr_t a1, intptr_t a2, intptr_t a3);
    int32_t GetZBWAppRuning(intptr_t a1, intptr_t a2, intptr_t a3);
    int32_t GetZBWAppReset(intptr_t a1, intptr_t a2, intptr_t a3);
    int32_t GetZBWAppDataBack(intptr_t a1, intptr_t a2);
    int32_t GetZBWAppDataRecover(intptr_t a1, intptr_t a2);
    int32_t GetZBWPullOut(intptr_t a1, intptr_t a2);
    int32_t GetZBWAppCABack(intptr_t a1, intptr_t a2);
    int32_t GetZBWAppCARecover(intptr_t a1, intptr_t a2, intptr_t a3);
    int32_t GetZBWAppWireless(intptr_t a1);
    int32_t GetZBWAppWIFI(intptr_t a1);
    int32_t GetZBWControlShow(intptr_t a1, intptr_t a2, intptr_t a3);
    int32_t GetZBWControlShowNew(intptr_t a1);
    int32_t GetZBWSpecBaseSynLoaclMirror(intptr_t a1, intptr_t a2);
    int32_t GetZBWNeedBaseSync(intptr_t a1);
    int32_t GetZBWSTARZipUpdate(intptr_t a1);
    int32_t GetZBWRunBsSoft(intptr_t a1);
    int32_t GetZBWUDiskMonit(intptr_t a1, intptr_t a2, intptr_t a3);
    int32_t GetZBWLocalAppPath(intptr_t a1, intptr_t a2);
    int32_t GetZBWLocalMirrorPath(intptr_t a1);
    int32_t ChangZBWCompanyInfo(intptr_t a1);
    int32_t GetZBWCBSDevice(intptr_t a1);
    int32_t GetZBWDataSyncToPub(intptr_t a1, intptr_t a2);
    int32_t GetZBWLocalDBFileIndexAdd(intptr_t a1);
    int32_t GetZBWDBRunMode(intptr_t a1);
    int32_t GetZBWRunRepairTool(intptr_t a1);
    int32_t GetZBWRemovableDisk(intptr_t a1);
    int32_t GetZBWIsInsert();
    int32_t GetZBWStartup();
    int32_t GetZBWInsertUpdateEvent();
    int32_t GetZBWExistApp(intptr_t a1, intptr_t a2, intptr_t a3);
    int32_t GetZBWAddApp(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4);
    int32_t GetZBWInstallApp(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5);
    int32_t GetZBWAppMirrorPath(intptr_t a1);
    int32_t GetZBWAddTaxpayer(intptr_t a1);
    int32_t GetZBWDelTaxpayer(intptr_t a1);
    int32_t GetZBWGetTaxpayer(intptr_t a1);
    int32_t GetZBWModifyTaxpayer(intptr_t a1);
    int32_t GetZBWExistUpdate();

private:
    void* Entry(size_t index);
    // The entry point at `index` called with pointer-sized arguments; -1 without it.
    template <class... TArgs>
    int32_t Call(size_t index, TArgs... args) {
        auto* f = reinterpret_cast<int32_t (*)(TArgs...)>(Entry(index));
        return f ? f(args...) : -1;
    }

    std::filesystem::path FInstallRoot;
    winapi::TLibrary FLibrary;
    std::array<void*, EntryCount> FSlots{};
    int32_t FLoadAttempts = 0;
};

// The shared binding (over the platform's installation root), made on first use.
TZBWExtInterface& ZBWExtInterface();
// Replaces the shared binding with one over `installRoot`; for tests.
void ResetZBWExtInterface(const std::filesystem::path& installRoot);
// Frees the shared binding and releases the library (the plug-in's unload).
void FreeZBWExtInterface();

int32_t GetZBWVersion(char** info);
int32_t GetZBWUserDataPath(const char* productCode, char** path);

// A version text normalised for comparison: upper-cased, a leading "V" dropped, exactly three
// whole numbers 0-999 joined by "." and written "V" + two, one and three digits
// ("V06.1.000"); the empty text when malformed.
std::string NormaliseVersion(std::string_view version);
// -1, 0, 1 as the normalised versions compare part by part; a malformed text compares below
// every well-formed one.
int32_t CompareVersion(std::string_view a, std::string_view b);

}  // namespace shellview::transfer
