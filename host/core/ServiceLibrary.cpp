/*
 * Starts and stops a loaded service library through exports that share one in-out buffer; Load
 * comes first, then Init, and the stop export is called only after an Init that succeeded.
 */
#include "host/core/ServiceLibrary.h"

#include <array>
#include <cstring>

#include "host/InstallLayout.h"

namespace host {

bool TServiceLibrary::Load(const std::filesystem::path& installRoot) {
    return FLibrary.Load(installRoot / ServiceLibraryEntry);
}

bool TServiceLibrary::Call(const char* exportName) {
    auto proc = FLibrary.Proc<bool (*)(char*)>(exportName);
    if (!proc) return false;
    std::array<char, 4096> buffer{};
    std::strncpy(buffer.data(), ProductCode, buffer.size() - 1);
    bool ok = proc(buffer.data());
    // Ends the reply inside the buffer even when the library filled it to the last byte.
    buffer.back() = '\0';
    FReply = buffer.data();
    return ok;
}

bool TServiceLibrary::Init() {
    FStarted = Call("InitServiceFactory");
    return FStarted;
}

bool TServiceLibrary::Final() {
    if (!FStarted) return true;
    // Cleared before the call, so that a later Final or Unload does not stop the library twice.
    FStarted = false;
    return Call("UnServiceFactory");
}

void TServiceLibrary::Unload() {
    Final();
    FLibrary.Unload();
}

}  // namespace host
