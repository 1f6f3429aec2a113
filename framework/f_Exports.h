#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>

#include "framework/f_ServiceFramework.h"
#include "rtl/PluginOwned.h"
#include "svclib/ServiceClass.h"

// Marks a C function that a plug-in exports by name.
#define ULV_EXPORT extern "C" __attribute__((visibility("default")))

namespace framework {

// Bounded copy into an export's text buffer; cuts at a character boundary and always ends with
// a zero byte when there is room for one.
inline void CopyToBuffer(const std::string& text, char* buffer, int size) {
    if (!buffer || size <= 0) return;
    size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

}  // namespace framework

// The five framework exports every plug-in carries. They have to be defined in the plug-in's
// own object file: the linker hides every symbol of the statically linked framework. Use once,
// at namespace scope, in the shell of the plug-in:
//     ULV_FRAMEWORK_EXPORTS()
#define ULV_FRAMEWORK_EXPORTS()                                                             \
    ULV_EXPORT const ::svclib::ServiceClass* GetServiceClass_50F165E61988(                  \
        const char* name, char* errMsg, int errMsgSize) {                                   \
        std::string err;                                                                    \
        const ::svclib::ServiceClass* cls = nullptr;                                        \
        try {                                                                               \
            cls = ::framework::GetServiceClass(name ? name : "", err);                      \
        } catch (const std::exception& e) {                                                 \
            err = e.what();                                                                 \
        } catch (...) {                                                                     \
        }                                                                                   \
        ::framework::CopyToBuffer(err, errMsg, errMsgSize);                                 \
        return cls;                                                                         \
    }                                                                                       \
    ULV_EXPORT void ServicesInit_50F165E61988(const char* params) {                         \
        try {                                                                               \
            ::framework::ServicesInit(params ? params : "");                                \
        } catch (...) {                                                                     \
        }                                                                                   \
    }                                                                                       \
    ULV_EXPORT void ServicesFinal_50F165E61988() {                                          \
        try {                                                                               \
            ::framework::ServicesFinal();                                                   \
        } catch (...) {                                                                     \
        }                                                                                   \
        ::rtl::EndPluginOwned();                                                            \
    }                                                                                       \
    ULV_EXPORT void SetAppHandle_50F165E61988(intptr_t handle) {                            \
        ::framework::SetAppHandle(handle);                                                  \
    }                                                                                       \
    /* The factory is always found through the rendezvous; the pointer is accepted only. */ \
    ULV_EXPORT void SetServiceFactory_50F165E61988(void*) {}
