#include "EntryPlugin.h"

#include <cstring>
#include <vector>

#include "hostlib/ParamString.h"

namespace host {

bool TEntryPlugin::Load(const std::filesystem::path& library, IHostWindows* windows) {
    if (!FLibrary.Load(library)) {
        FError = FLibrary.LastError();
        return false;
    }
    using TSetAppHandle = void (*)(intptr_t);
    if (auto setApp = FLibrary.Proc<TSetAppHandle>("SetAppHandle_50F165E61988"); setApp && windows)
        setApp(reinterpret_cast<intptr_t>(windows));
    FInit = FLibrary.Proc<TInit>("InitSubApp");
    FExtraInit = FLibrary.Proc<TBufferCall>("ExtraInit");
    FShow = FLibrary.Proc<TShow>("ShowFrmView");
    FFree = FLibrary.Proc<TFree>("FreeDLLProc");
    // ExtraInit is optional: the earlier layout's plug-in logs in within InitSubApp.
    if (!FInit || !FShow || !FFree) {
        FError = "The entry plug-in lacks a start-up export: " + FLibrary.LastError();
        return false;
    }
    return true;
}

bool TEntryPlugin::InitSubApp(intptr_t appHandle) { return FInit && FInit(appHandle, 0); }

namespace {

// A zeroed buffer of the agreed size holding `params`, cut to fit.
std::vector<char> Buffer(const std::string& params) {
    std::vector<char> buffer(EntryBufferSize, '\0');
    std::memcpy(buffer.data(), params.data(), std::min(params.size(), buffer.size() - 1));
    return buffer;
}

}  // namespace

std::string TEntryPlugin::ExtraInit(intptr_t appHandle, const std::string& params) {
    if (!FExtraInit) return {};
    std::vector<char> buffer = Buffer(params);
    char* address = buffer.data();
    FExtraInit(appHandle, 0, &address);
    // Whatever the plug-in wrote, the reply is read within the buffer.
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

bool TEntryPlugin::ShowFrmView(intptr_t parentHandle, const std::string& params) {
    if (!FShow) return false;
    std::vector<char> buffer = Buffer(params);
    char* address = buffer.data();
    return FShow(0, parentHandle, &address);
}

bool TEntryPlugin::FreeDLLProc() { return FFree && FFree(0, 0); }

void TEntryPlugin::ServicesFinal() {
    using TServicesFinal = void (*)();
    if (auto final = FLibrary.Proc<TServicesFinal>("ServicesFinal_50F165E61988")) final();
}

int StartEntryPlugin(TEntryPlugin& plugin, intptr_t appHandle, intptr_t containerHandle,
                     const std::function<void()>& beforeHome) {
    if (!plugin.InitSubApp(appHandle)) return 1;
    const std::string reply = plugin.ExtraInit(appHandle);
    // "returncode" 0: the user ended the login, a normal end; anything else is a failure.
    if (shellview::GetParamValue(reply, "ExecuteRet") == "False")
        return shellview::GetParamValue(reply, "returncode") == "0" ? 0 : 1;
    if (beforeHome) beforeHome();
    plugin.ShowFrmView(containerHandle);
    return -1;
}

}  // namespace host
