/*
 * Binds an outside shared library at run time by entry-point name, and compares version texts of
 * three numbers. Each wrapper asks for its entry point by a fixed slot number; that request loads
 * the library first if it is not loaded, and the wrapper then calls through the resolved pointer
 * or answers -1. The slot number is the position in the name table, so the table and the numbers
 * in the wrappers must change together. One shared binding, made on first use and replaceable or
 * freeable at any time, serves the free functions.
 */
#include "shellview/transfer/f_ZBWAppsafeExtInterface.h"

#include <memory>
#include <vector>

#include "framework/f_Accessors.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"
#include "vendors/cryptlib/CryptConfig.h"

namespace shellview::transfer {

namespace fs = std::filesystem;

// A name's position is the slot number its wrapper uses, so inserting or moving a name shifts the
// later ones and makes wrappers call a different function with the wrong arguments. New names
// belong at the end, with EntryCount raised to match: a shorter list still compiles and leaves
// null names in the tail.
const std::array<const char*, TZBWExtInterface::EntryCount>& TZBWExtInterface::EntryNames() {
    static const std::array<const char*, EntryCount> names{"GetZBWVersion",
                                                           "GetZBWUserDataPath",
                                                           "GetZBW5Sign",
                                                           "ZBWSetAppRun",
                                                           "ZBWAppsInfo",
                                                           "ZBWAppsDBList",
                                                           "ZBWAppInitToLocal",
                                                           "ZBWAppRuning",
                                                           "ZBWAppReset",
                                                           "ZBWAppDataBack",
                                                           "ZBWAppDataRecover",
                                                           "ZBWPullOut",
                                                           "ZBWAppCABack",
                                                           "ZBWAppCARecover",
                                                           "ZBWAppWireless",
                                                           "ZBWAppWIFI",
                                                           "ZBWControlShow",
                                                           "ZBWControlShowNew",
                                                           "ZBWSpecBaseSynLoaclMirror",
                                                           "ZBWNeedBaseSync",
                                                           "ZBWSTARZipUpdate",
                                                           "ZBWRunBsSoft",
                                                           "ZBWUDiskMonit",
                                                           "GetZBWLocalAppPath",
                                                           "GetZBWLocalMirrorPath",
                                                           "ChangZBWCompanyInfo",
                                                           "GetZBWCBSDevice",
                                                           "ZBWSyncLocalDataToPub",
                                                           "ZBWAddLocalDBFileIndex",
                                                           "ZBWDataBaseRunMode",
                                                           "ZBWRunRepairTool",
                                                           "ZBWRemovableDisk",
                                                           "ZBWIsInsert",
                                                           "ZBWStartup",
                                                           "ZBWInsertUpdateEvent",
                                                           "ZBWExistApp",
                                                           "ZBWAddApp",
                                                           "ZBWInstallApp",
                                                           "ZBWAppMirrorPath",
                                                           "ZBWAddTaxpayer",
                                                           "ZBWDelTaxpayer",
                                                           "ZBWGetTaxpayer",
                                                           "ZBWModifyTaxpayer",
                                                           "ZBWExistUpdate"};
    return names;
}

// The result of the load is dropped on purpose of the retry in Entry: an object without a library
// is valid and tries again at the next wrapper call. This first try already counts, so
// LoadAttempts() is 1 right after construction.
TZBWExtInterface::TZBWExtInterface(fs::path installRoot) : FInstallRoot(std::move(installRoot)) {
    LoadAPI();
}

// An empty path means "nothing may be loaded", and LoadAPI takes it as a failure. A relative root
// is refused as well, since it would resolve against the current directory and let the place the
// process was started from decide which file is loaded.
fs::path TZBWExtInterface::LocateLibrary() const {
    if (FInstallRoot.empty() || !FInstallRoot.is_absolute()) return {};
    return vendors::VendorLibraryPath(FInstallRoot, LibraryName);
}

bool TZBWExtInterface::LoadAPI() {
    // Counted before any check, so a try that finds no file counts too.
    ++FLoadAttempts;
    // The slots are emptied before the library goes, so that a reload that fails below leaves no
    // pointer into unloaded code.
    FSlots.fill(nullptr);
    FLibrary.Unload();
    const fs::path file = LocateLibrary();
    std::error_code ec;
    // The error_code overload makes an unreadable path count as absent instead of throwing out of
    // a wrapper call.
    if (file.empty() || !fs::is_regular_file(file, ec) || !FLibrary.Load(file)) return false;
    // A name that does not resolve does not fail the load. The library then counts as loaded, so a
    // wrapper with an empty slot answers -1 without searching again.
    for (size_t i = 0; i < EntryCount; ++i) FSlots[i] = FLibrary.Symbol(EntryNames()[i]);
    return true;
}

// While no library is loaded, each call repeats the whole search on disk. The index is not checked
// here; it must be below EntryCount.
void* TZBWExtInterface::Entry(size_t index) {
    if (!FLibrary.Loaded() && !LoadAPI()) return nullptr;
    return FSlots[index];
}

// The cast is unchecked, so the signature written here must match the library's. A -1 may mean no
// library, no entry point, or a -1 from the entry point itself.
int32_t TZBWExtInterface::GetZBWVersion(char** info) {
    auto* f = reinterpret_cast<int32_t (*)(char**)>(Entry(0));
    return f ? f(info) : -1;
}

int32_t TZBWExtInterface::GetZBWUserDataPath(const char* productCode, char** path) {
    auto* f = reinterpret_cast<int32_t (*)(const char*, char**)>(Entry(1));
    return f ? f(productCode, path) : -1;
}
// From here on, the arguments given to Call also fix the signature it casts to: Call(2) calls a
// function without parameters, Call(6, a1, a2, a3) one with three pointer-sized integers. Adding
// or dropping an argument therefore changes the calling signature without a compile error.
int32_t TZBWExtInterface::GetZBW5Sign() { return Call(2); }
int32_t TZBWExtInterface::GetZBWSetAppRun(intptr_t a1) { return Call(3, a1); }
int32_t TZBWExtInterface::GetZBWAppsInfo(intptr_t a1) { return Call(4, a1); }
int32_t TZBWExtInterface::GetZBWAppsDBList(intptr_t a1) { return Call(5, a1); }
int32_t TZBWExtInterface::GetZBWAppInitToLocal(intptr_t a1, intptr_t a2, intptr_t a3) {
    return Call(6, a1, a2, a3);
}
int32_t TZBWExtInterface::GetZBWAppRuning(intptr_t a1, intptr_t a2, intptr_t a3) {
    return Call(7, a1, a2, a3);
}
int32_t TZBWExtInterface::GetZBWAppReset(intptr_t a1, intptr_t a2, intptr_t a3) {
    return Call(8, a1, a2, a3);
}
int32_t TZBWExtInterface::GetZBWAppDataBack(intptr_t a1, intptr_t a2) { return Call(9, a1, a2); }
int32_t TZBWExtInterface::GetZBWAppDataRecover(intptr_t a1, intptr_t a2) {
    return Call(10, a1, a2);
}
int32_t TZBWExtInterface::GetZBWPullOut(intptr_t a1, intptr_t a2) { return Call(11, a1, a2); }
int32_t TZBWExtInterface::GetZBWAppCABack(intptr_t a1, intptr_t a2) { return Call(12, a1, a2); }
int32_t TZBWExtInterface::GetZBWAppCARecover(intptr_t a1, intptr_t a2, intptr_t a3) {
    return Call(13, a1, a2, a3);
}
int32_t TZBWExtInterface::GetZBWAppWireless(intptr_t a1) { return Call(14, a1); }
int32_t TZBWExtInterface::GetZBWAppWIFI(intptr_t a1) { return Call(15, a1); }
int32_t TZBWExtInterface::GetZBWControlShow(intptr_t a1, intptr_t a2, intptr_t a3) {
    return Call(16, a1, a2, a3);
}
int32_t TZBWExtInterface::GetZBWControlShowNew(intptr_t a1) { return Call(17, a1); }
int32_t TZBWExtInterface::GetZBWSpecBaseSynLoaclMirror(intptr_t a1, intptr_t a2) {
    return Call(18, a1, a2);
}
int32_t TZBWExtInterface::GetZBWNeedBaseSync(intptr_t a1) { return Call(19, a1); }
int32_t TZBWExtInterface::GetZBWSTARZipUpdate(intptr_t a1) { return Call(20, a1); }
int32_t TZBWExtInterface::GetZBWRunBsSoft(intptr_t a1) { return Call(21, a1); }
int32_t TZBWExtInterface::GetZBWUDiskMonit(intptr_t a1, intptr_t a2, intptr_t a3) {
    return Call(22, a1, a2, a3);
}
int32_t TZBWExtInterface::GetZBWLocalAppPath(intptr_t a1, intptr_t a2) { return Call(23, a1, a2); }
int32_t TZBWExtInterface::GetZBWLocalMirrorPath(intptr_t a1) { return Call(24, a1); }
int32_t TZBWExtInterface::ChangZBWCompanyInfo(intptr_t a1) { return Call(25, a1); }
int32_t TZBWExtInterface::GetZBWCBSDevice(intptr_t a1) { return Call(26, a1); }
// This wrapper and the next two are named differently from their entry points: slots 27, 28 and 29
// hold ZBWSyncLocalDataToPub, ZBWAddLocalDBFileIndex and ZBWDataBaseRunMode. Match them by number,
// not by name.
int32_t TZBWExtInterface::GetZBWDataSyncToPub(intptr_t a1, intptr_t a2) { return Call(27, a1, a2); }
int32_t TZBWExtInterface::GetZBWLocalDBFileIndexAdd(intptr_t a1) { return Call(28, a1); }
int32_t TZBWExtInterface::GetZBWDBRunMode(intptr_t a1) { return Call(29, a1); }
int32_t TZBWExtInterface::GetZBWRunRepairTool(intptr_t a1) { return Call(30, a1); }
int32_t TZBWExtInterface::GetZBWRemovableDisk(intptr_t a1) { return Call(31, a1); }
int32_t TZBWExtInterface::GetZBWIsInsert() { return Call(32); }
int32_t TZBWExtInterface::GetZBWStartup() { return Call(33); }
int32_t TZBWExtInterface::GetZBWInsertUpdateEvent() { return Call(34); }
int32_t TZBWExtInterface::GetZBWExistApp(intptr_t a1, intptr_t a2, intptr_t a3) {
    return Call(35, a1, a2, a3);
}
int32_t TZBWExtInterface::GetZBWAddApp(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4) {
    return Call(36, a1, a2, a3, a4);
}
int32_t TZBWExtInterface::GetZBWInstallApp(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4,
                                           intptr_t a5) {
    return Call(37, a1, a2, a3, a4, a5);
}
int32_t TZBWExtInterface::GetZBWAppMirrorPath(intptr_t a1) { return Call(38, a1); }
int32_t TZBWExtInterface::GetZBWAddTaxpayer(intptr_t a1) { return Call(39, a1); }
int32_t TZBWExtInterface::GetZBWDelTaxpayer(intptr_t a1) { return Call(40, a1); }
int32_t TZBWExtInterface::GetZBWGetTaxpayer(intptr_t a1) { return Call(41, a1); }
int32_t TZBWExtInterface::GetZBWModifyTaxpayer(intptr_t a1) { return Call(42, a1); }
int32_t TZBWExtInterface::GetZBWExistUpdate() { return Call(43); }

namespace {

// The device's library is released by the plug-in's free at the latest.
std::unique_ptr<TZBWExtInterface>& SharedSlot() {
    // Handed out by reference, so that the functions below fill, replace or empty one and the same
    // pointer.
    static rtl::TPluginOwned<std::unique_ptr<TZBWExtInterface>> shared;
    return shared.Get();
}

}  // namespace

// The installation root is read once, when the binding is made. Without a platform manager the
// root is empty, LocateLibrary finds nothing and the wrappers answer -1. The reference returned is
// valid only until ResetZBWExtInterface or FreeZBWExtInterface, so it should not be kept.
TZBWExtInterface& ZBWExtInterface() {
    auto& shared = SharedSlot();
    if (!shared) {
        auto platform = framework::GlobalVarsPlatformManager();
        shared = std::make_unique<TZBWExtInterface>(platform ? fs::path(platform->GetInstallRoot())
                                                             : fs::path());
    }
    return *shared;
}

// The new binding is built, its first load included, before the old one is destroyed.
void ResetZBWExtInterface(const fs::path& installRoot) {
    SharedSlot() = std::make_unique<TZBWExtInterface>(installRoot);
}

// Not final: the next ZBWExtInterface() makes a new binding and loads again.
void FreeZBWExtInterface() { SharedSlot().reset(); }

int32_t GetZBWVersion(char** info) { return ZBWExtInterface().GetZBWVersion(info); }

int32_t GetZBWUserDataPath(const char* productCode, char** path) {
    return ZBWExtInterface().GetZBWUserDataPath(productCode, path);
}

// For example "v12.3.45" becomes "V12.3.45", splits into 12, 3 and 45, and comes out as
// "V12.3.045". Only one "V" is dropped: in "VV6.1.0" the first part is then "V6", which fails the
// digit check.
std::string NormaliseVersion(std::string_view version) {
    std::string text = rtl::UpperCase(version);
    std::string_view rest = text;
    if (!rest.empty() && rest.front() == 'V') rest.remove_prefix(1);
    std::vector<std::string_view> parts;
    // The text after the last dot is always pushed, even when empty, so "6.1." gives three parts
    // and is turned down by the empty check below, while "6.1" gives two and fails the count.
    for (size_t at = 0;;) {
        const size_t dot = rest.find('.', at);
        parts.push_back(rest.substr(at, dot == std::string_view::npos ? rest.npos : dot - at));
        if (dot == std::string_view::npos) break;
        at = dot + 1;
    }
    if (parts.size() != 3) return {};
    static constexpr size_t Widths[] = {2, 1, 3};
    std::string out = "V";
    for (size_t i = 0; i < 3; ++i) {
        const std::string_view p = parts[i];
        // The limit of three characters, together with the digit check, keeps std::stoi from
        // throwing or overflowing. It counts leading zeros too, so "0006" is malformed.
        if (p.empty() || p.size() > 3) return {};
        for (char c : p)
            if (c < '0' || c > '9') return {};
        std::string digits(p);
        // The trip through a number strips leading zeros, so that "6", "06" and "006" all end as
        // "06" in the first part.
        const int value = std::stoi(digits);
        digits = std::to_string(value);
        // The widths are minimums: "6.10.2" becomes "V06.10.002" with a two-digit middle part.
        // Normalised texts therefore do not sort correctly as plain strings.
        if (digits.size() < Widths[i]) digits.insert(0, Widths[i] - digits.size(), '0');
        if (i) out += '.';
        out += digits;
    }
    return out;
}

int32_t CompareVersion(std::string_view a, std::string_view b) {
    // Part by part as numbers: as plain text, 6.2.0 would pass 6.10.0.
    auto parts = [](std::string_view v) {
        std::vector<int> out;
        const std::string n = NormaliseVersion(v);
        if (n.empty()) return out;
        std::string_view rest = std::string_view(n).substr(1);
        for (size_t at = 0;;) {
            const size_t dot = rest.find('.', at);
            // For the last part `dot` is npos, and the difference is still a huge count that
            // substr cuts to the end of the text.
            out.push_back(std::stoi(std::string(rest.substr(at, dot - at))));
            if (dot == std::string_view::npos) break;
            at = dot + 1;
        }
        return out;
    };
    const std::vector<int> x = parts(a), y = parts(b);
    return x < y ? -1 : y < x ? 1 : 0;
}

}  // namespace shellview::transfer
