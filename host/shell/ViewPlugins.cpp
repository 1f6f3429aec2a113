/*
 * Opens views from plug-in libraries and reports them as window handles. CallView picks the
 * calling convention by the entry's export name, gets the library from the cache or loads it, and
 * accepts the answer only if the window registry knows it. Failures leave their reason in FError.
 */
#include "ViewPlugins.h"

namespace host {

winapi::TLibrary* TViewPlugins::Library(const std::filesystem::path& library) {
    if (auto it = FLibraries.find(library); it != FLibraries.end()) return it->second.get();
    // A file the service library loaded already is the same library: dlopen shares its handle.
    auto loaded = std::make_unique<winapi::TLibrary>();
    if (!loaded->Load(library)) {
        FError = loaded->LastError();
        return nullptr;
    }
    using TSetAppHandle = void (*)(intptr_t);
    auto setApp = loaded->Proc<TSetAppHandle>(SetAppHandleExport);
    // Returning here drops the library uncached, so the next call tries to load it again.
    if (!setApp) {
        FError = "The view plug-in lacks " + std::string(SetAppHandleExport) + ": " +
                 loaded->LastError();
        return nullptr;
    }
    // The plug-in receives the registry's address as an integer. It is handed over before the
    // library enters the map, so a cached library has already had it.
    setApp(reinterpret_cast<intptr_t>(&FWindows));
    return FLibraries.emplace(library, std::move(loaded)).first->second.get();
}

void TViewPlugins::Final() {
    using TServicesFinal = void (*)();
    // A plug-in without this export is skipped. The libraries stay loaded here; Unload releases
    // them afterwards.
    for (auto& [path, library] : FLibraries)
        if (auto final = library->Proc<TServicesFinal>(ServicesFinalExport)) final();
}

THandle TViewPlugins::CallView(const std::filesystem::path& library, const TFunctionEntry& entry,
                               std::string_view params, int32_t hostValue) {
    // Clears an earlier failure, so LastError speaks of this call alone.
    FError.clear();
    // The view centre's calling convention and the person view's (three integers it ignores).
    const bool personView = std::string_view(entry.Export) == PersonViewExport;
    if (std::string_view(entry.Export) != ViewCenterExport && !personView) {
        FError = "未知的视图导出函数：" + std::string(entry.Export);
        return NoWindow;
    }
    winapi::TLibrary* lib = Library(library);
    if (!lib) return NoWindow;
    if (personView) {
        using TShow = int32_t (*)(int32_t, int32_t, int32_t);
        auto show = lib->Proc<TShow>(PersonViewExport);
        if (!show) {
            FError = lib->LastError();
            return NoWindow;
        }
        // This convention carries neither the view code nor `params`.
        const int32_t view = show(hostValue, 0, 0);
        // A positive number is not enough: an answer of 7 that the registry does not hold still
        // gives NoWindow.
        if (view <= 0 || !FWindows.IsWindow(view)) {
            FError = "视图未能打开：" + std::string(entry.ViewCode);
            return NoWindow;
        }
        return view;
    }
    using TViewCenter = int32_t (*)(int32_t, const char*, const char*);
    auto center = lib->Proc<TViewCenter>(ViewCenterExport);
    if (!center) {
        FError = lib->LastError();
        return NoWindow;
    }
    // A string_view need not end in a zero byte; the copy does, and it lives through the call.
    const std::string text(params);
    const int32_t view = center(hostValue, entry.ViewCode, text.c_str());
    if (view <= 0 || !FWindows.IsWindow(view)) {
        FError = "视图未能打开：" + std::string(entry.ViewCode);
        return NoWindow;
    }
    return view;
}

}  // namespace host
