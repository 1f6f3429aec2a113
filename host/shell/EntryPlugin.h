#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "host/window/IHostWindows.h"
#include "winapi/Module.h"

// The entry plug-in as the host drives it: loaded by its absolute path, its start-up exports
// called in order, each with a zeroed 4096-byte buffer that the host allocates and frees.
namespace host {

inline constexpr int EntryBufferSize = 4096;

class TEntryPlugin {
public:
    // False with LastError() when the library or one of its start-up exports is missing. The
    // plug-in gets `windows` as its application handle, as a view plug-in does, when it asks.
    bool Load(const std::filesystem::path& library, IHostWindows* windows = nullptr);
    bool InitSubApp(intptr_t appHandle);
    // The reply the plug-in left in the buffer.
    std::string ExtraInit(intptr_t appHandle, const std::string& params = {});
    bool ShowFrmView(intptr_t parentHandle, const std::string& params = {});
    bool FreeDLLProc();
    // The plug-in's framework end (its final procedures, then what it made to hold until its
    // unload); once its pages are gone.
    void ServicesFinal();
    // An optional export of the plug-in (a settings page); nullptr when absent.
    void* Export(const char* name) { return FLibrary.Symbol(name); }
    const std::string& LastError() const { return FError; }

private:
    using TInit = bool (*)(intptr_t, intptr_t);
    using TBufferCall = void (*)(intptr_t, intptr_t, char**);
    using TShow = bool (*)(intptr_t, intptr_t, char**);
    using TFree = bool (*)(intptr_t, intptr_t);

    winapi::TLibrary FLibrary;
    TInit FInit = nullptr;
    TBufferCall FExtraInit = nullptr;
    TShow FShow = nullptr;
    TFree FFree = nullptr;
    std::string FError;
};

// The start of the entry plug-in: InitSubApp, then ExtraInit (its "ExecuteRet" decides), then
// ShowFrmView into the page container. The exit code the host must end with (0 when the user
// ended the login, 1 on a failure), or -1 to run on.
// `beforeHome` runs just before the home page is asked for (the host marks it as shown).
int StartEntryPlugin(TEntryPlugin& plugin, intptr_t appHandle, intptr_t containerHandle,
                     const std::function<void()>& beforeHome = {});

}  // namespace host
