#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rtl/Guid.h"
#include "rtl/Interface.h"
#include "svclib/IServiceConfig.h"
#include "svclib/IServiceFactory.h"
#include "svclib/PluginLibrary.h"
#include "svclib/ServiceConfig.h"

namespace svclib {

// The service factory: the services held by GUID and name, the accessors' cache variables, the
// shared lists, and the plug-in libraries of the selected profiles. The built-in classes
// (IBaseFuncs, IUIService) are entered in the class list 389 when it is created.
//
// Library loading and unloading run on the host's user-interface thread; the services and the
// last error are guarded, since any thread may ask for a held service.
class TServiceFactory : public rtl::TInterfacedObject<IServiceFactory, IServiceConfig> {
public:
    static constexpr const char* DefaultName = "Default";

    explicit TServiceFactory(rtl::Ref<IDebugger> debugger);
    ~TServiceFactory() override;

    // --- IServiceFactory
    rtl::Ref<INamedStringList> GetParams() override;
    rtl::Ref<IListService> GetListService() override;
    rtl::Ref<IDebugger> GetDebugger() override;
    std::string GetProfileName() override;
    rtl::Ref<rtl::IInterface> GetService(const rtl::Guid& iid) override;
    rtl::Ref<rtl::IInterface> GetNamedService(const rtl::Guid& iid, std::string_view name) override;
    void RegisterService(const rtl::Guid& iid, rtl::Ref<rtl::IInterface> service) override;
    void RegisterNamedService(const rtl::Guid& iid, std::string_view name,
                              rtl::Ref<rtl::IInterface> service) override;
    void AddServiceVar(void** var) override;
    bool HasServiceVar(void** var) override;
    bool CreateService(std::string_view guidText, const rtl::Guid& iid,
                       rtl::Ref<rtl::IInterface>& out) override;
    bool CreateNamedService(std::string_view guidText, const rtl::Guid& iid,
                            rtl::Ref<rtl::IInterface>& out, std::string_view name) override;
    void* GetExportProc(std::string_view name) override;
    std::string GetLastError() override;

    // --- IServiceConfig
    bool LoadConfigFile(std::string_view path, int32_t flags) override;
    bool SelectProfile(std::string_view name) override;
    bool LoadConfigText(std::string_view folder, std::string_view text,
                        std::string_view reserved) override;

    std::string ClassName() const override { return "TServiceFactory"; }

    // The handle given to each library's SetAppHandle (0 headless). The host hands its window
    // registry to the view plug-ins it opens through their own SetAppHandle export.
    void SetAppHandle(intptr_t handle) { FAppHandle = handle; }
    // Takes a configuration read elsewhere (the start-up reads it before choosing the profile).
    void SetConfig(TServiceConfig config) { FConfig = std::move(config); }
    // Paths of the loaded libraries in load order.
    std::vector<std::string> LoadedLibraries() const;

    // Clears every cache variable to nullptr without releasing it, then releases the held
    // services. The libraries stay loaded.
    void DropServices();
    // DropServices, then ServicesFinal of every library from the last loaded to the first, then
    // unloads them in the same order. The factory stays usable (with no libraries).
    void Shutdown();

private:
    using ServiceKey = std::pair<rtl::Guid, std::string>;  // name upper-cased

    static ServiceKey Key(const rtl::Guid& iid, std::string_view name);
    void SetLastError(std::string text);
    bool LoadLibrary(const std::filesystem::path& path, std::string& error);
    const ServiceClass* FindClass(std::string_view guidText);

    rtl::Ref<IDebugger> FDebugger;
    rtl::Ref<IListService> FListService;
    rtl::Ref<INamedStringList> FParams;
    TServiceConfig FConfig;
    intptr_t FAppHandle = 0;

    mutable std::mutex FLock;
    std::string FProfileName;
    std::string FLastError;
    std::map<ServiceKey, rtl::Ref<rtl::IInterface>> FServices;
    // The accessors' cache variables: raw pointers that hold no counted reference of ours.
    std::vector<void**> FServiceVars;

    std::vector<std::unique_ptr<TPluginLibrary>> FLibraries;
};

}  // namespace svclib
