// The exports of libsvclib.so. Everything else is in svclib_core and stays hidden.
#include "rtl/PluginOwned.h"
#include "svclib/ServiceHost.h"
#include "winapi/Module.h"

#define SVCLIB_EXPORT extern "C" __attribute__((visibility("default")))

// `buffer`: a zeroed text buffer (4096 bytes, 1024 in the light environment) carrying the
// product code, "PRODUCTCODE=UlvKHD;" or just "UlvKHD"; the reply is written back into it.
SVCLIB_EXPORT bool InitServiceFactory(char* buffer) {
    return svclib::TServiceHost::Instance().InitFromBuffer(
        buffer, winapi::ModulePathOf(reinterpret_cast<const void*>(&InitServiceFactory)));
}

// The library's free: what it made on first use ends with the factory (a later start makes it
// again).
SVCLIB_EXPORT bool UnServiceFactory(char* buffer) {
    const bool done = svclib::TServiceHost::Instance().UnFromBuffer(buffer);
    rtl::EndPluginOwned();
    return done;
}

// The earlier layout's pair: the factory of this copy (a counted reference into `factory`,
// nullptr when it cannot be made) and its end, which unloads the factory's libraries.
SVCLIB_EXPORT void ServiceFactory(svclib::IServiceFactory** factory) {
    if (factory == nullptr) return;
    *factory = nullptr;
    try {
        rtl::Ref<svclib::IServiceFactory> f = svclib::TServiceHost::Instance().UnpublishedFactory();
        *factory = f.Detach();
    } catch (...) {
    }
}

SVCLIB_EXPORT void FreeServiceFactory() {
    try {
        svclib::TServiceHost::Instance().Stop();
    } catch (...) {
    }
    rtl::EndPluginOwned();
}

#undef SVCLIB_EXPORT
