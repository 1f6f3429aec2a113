// The entry plug-in libshellview.so: the framework exports and the start-up exports the host
// calls. No exception reaches the host; replies go back into the caller's 4096-byte buffer.
#include <cstdint>

#include "framework/f_Exports.h"
#include "framework/f_ServiceFramework.h"
#include "shellview/startup/PluginWorld.h"
#include "shellview/startup/Startup.h"
#include "viewlib/forms/ViewEmbedding.h"

ULV_FRAMEWORK_EXPORTS()

namespace {

shellview::TStartup& Startup() {
    static shellview::TPluginWorld world;
    static shellview::TStartup startup(world);
    return startup;
}

}  // namespace

ULV_EXPORT bool InitSubApp(intptr_t, intptr_t) {
    try {
        // The host hands its window registry over as the application handle: pages announce
        // themselves and their end by handles of that registry.
        if (const intptr_t app = framework::GetAppHandle())
            viewlib::SetHostWindows(reinterpret_cast<host::IHostWindows*>(app));
        return Startup().InitSubApp();
    } catch (...) {
        return false;
    }
}

ULV_EXPORT void ExtraInit(intptr_t, intptr_t, char** buffer) {
    try {
        Startup().ExtraInit(buffer ? *buffer : nullptr, shellview::StartBufferSize);
    } catch (...) {
    }
}

ULV_EXPORT void AirInit(intptr_t, intptr_t, char**) {}

ULV_EXPORT bool FreeDLLProc(intptr_t, intptr_t) {
    try {
        return Startup().FreeDLLProc();
    } catch (...) {
        return true;
    }
}

// The home page joins with its own views; until then the host's container stays as it is.
ULV_EXPORT bool ShowFrmView(intptr_t, intptr_t, char**) { return true; }

// The company manager's logged-in callback, also offered by name.
ULV_EXPORT int32_t OnLoginedEvent(void*) {
    try {
        return Startup().OnLoginedEvent();
    } catch (...) {
        return -1;
    }
}
