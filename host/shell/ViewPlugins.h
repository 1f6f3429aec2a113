#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "FunctionTable.h"
#include "host/window/IHostWindows.h"
#include "winapi/Module.h"

// The view plug-ins the host opens functions from. Each is loaded once, by its absolute path in
// the client's folder, and handed the host's window registry as its application handle before
// its first view: the views are known to the host only by handles of that registry. The
// libraries stay loaded until the host ends.
namespace host {

class TViewPlugins {
public:
    explicit TViewPlugins(IHostWindows& windows) : FWindows(windows) {}
    TViewPlugins(const TViewPlugins&) = delete;
    TViewPlugins& operator=(const TViewPlugins&) = delete;

    // Calls the export of `entry` in `library` with the entry's view code and `params`; the
    // handle of the view it answers, NoWindow when the file or the export is absent or the view
    // did not open (LastError() says which). `hostValue` is passed through to the view.
    THandle CallView(const std::filesystem::path& library, const TFunctionEntry& entry,
                     std::string_view params, int32_t hostValue);
    // Runs each plug-in's free procedure: what a plug-in keeps of other plug-ins' objects goes
    // while their services are still there. Before the service world ends.
    void Final();
    // Unloads every plug-in: their views must be gone by then.
    void Unload() { FLibraries.clear(); }
    const std::string& LastError() const { return FError; }

    static constexpr const char* SetAppHandleExport = "SetAppHandle_50F165E61988";
    static constexpr const char* ServicesFinalExport = "ServicesFinal_50F165E61988";

private:
    winapi::TLibrary* Library(const std::filesystem::path& library);

    IHostWindows& FWindows;
    std::map<std::filesystem::path, std::unique_ptr<winapi::TLibrary>> FLibraries;
    std::string FError;
};

}  // namespace host
