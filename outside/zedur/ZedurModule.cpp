// libzedur.so: the earlier layout's business module as its service library loads it. It finds
// the factory of the earlier layout's world (never the host's) and holds its services there.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "outside/zedur/ZedurServices.h"
#include "rtl/PluginOwned.h"
#include "svclib/ServiceClass.h"
#include "winapi/Rendezvous.h"

#define ZEDUR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Made by the services' init and ended by their final: the module's load and free own it.
zedur::TZedurStore* Store = nullptr;

rtl::Ref<svclib::IServiceFactory> EarlierFactory() {
    auto* record = static_cast<const svclib::FactoryRecord*>(
        WinLookupClass(svclib::EarlierFactoryClassName));
    svclib::IServiceFactory* factory = nullptr;
    if (record && record->GetFactory) record->GetFactory(&factory);
    return rtl::Ref<svclib::IServiceFactory>::Adopt(factory);
}

// The value of "SERVICEDLL" in the service library's parameter string.
std::string ServiceDll(std::string_view params) {
    constexpr std::string_view key = "SERVICEDLL=";
    const size_t at = params.find(key);
    if (at == std::string_view::npos) return {};
    const size_t from = at + key.size();
    const size_t to = params.find(';', from);
    return std::string(params.substr(from, to == std::string_view::npos ? to : to - from));
}

}  // namespace

ZEDUR_EXPORT void SetAppHandle_50F165E61988(intptr_t) {}
ZEDUR_EXPORT void SetServiceFactory_50F165E61988(intptr_t) {}

ZEDUR_EXPORT void ServicesInit_50F165E61988(const char* params) {
    try {
        const std::filesystem::path library = ServiceDll(params ? params : "");
        auto factory = EarlierFactory();
        if (library.empty() || !factory) return;
        delete std::exchange(Store, nullptr);
        Store = new zedur::TZedurStore(library.parent_path());
        zedur::RegisterServices(*factory, *Store);
    } catch (...) {
    }
}

// The services are held as instances: no class is registered by name.
ZEDUR_EXPORT const svclib::ServiceClass* GetServiceClass_50F165E61988(const char* name,
                                                                      char* errMsg, int size) {
    if (errMsg && size > 0) {
        const std::string text = std::string(name ? name : "") + "服务不存在或尚未注册！";
        const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
        std::memcpy(errMsg, text.data(), n);
        errMsg[n] = '\0';
    }
    return nullptr;
}

ZEDUR_EXPORT void ServicesFinal_50F165E61988() {
    // The factory dropped the services before: the store is no longer referenced.
    delete std::exchange(Store, nullptr);
    // What the module's framework made on first use (property tables and the like).
    rtl::EndPluginOwned();
}

#undef ZEDUR_EXPORT
