#include "svclib/ServiceFactory.h"

#include <algorithm>
#include <exception>

#include "rtl/Format.h"
#include "rtl/Text.h"
#include "svclib/BuiltinClasses.h"
#include "svclib/ListService.h"

namespace svclib {

namespace {

using FactoryLock = std::lock_guard<std::mutex>;

// Runs a call into a library; an exception that escapes it becomes the error text.
template <class F>
bool Guarded(F&& call, std::string& error) {
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown exception";
    }
    return false;
}

}  // namespace

TServiceFactory::TServiceFactory(rtl::Ref<IDebugger> debugger)
    : FDebugger(std::move(debugger)),
      FListService(rtl::MakeRef<TListService>()),
      FParams(rtl::MakeRef<TNamedStringList>()),
      FProfileName(DefaultName) {
    EnterBuiltinClasses(*FListService->GetNamedClassList(ServiceClassListId));
}

TServiceFactory::~TServiceFactory() {
    // The libraries' code must still be mapped when their services and cache variables go.
    Shutdown();
}

rtl::Ref<INamedStringList> TServiceFactory::GetParams() { return FParams; }

rtl::Ref<IListService> TServiceFactory::GetListService() { return FListService; }

rtl::Ref<IDebugger> TServiceFactory::GetDebugger() { return FDebugger; }

std::string TServiceFactory::GetProfileName() {
    FactoryLock lock(FLock);
    return FProfileName;
}

TServiceFactory::ServiceKey TServiceFactory::Key(const rtl::Guid& iid, std::string_view name) {
    return {iid, rtl::UpperCase(name)};
}

rtl::Ref<rtl::IInterface> TServiceFactory::GetService(const rtl::Guid& iid) {
    return GetNamedService(iid, DefaultName);
}

rtl::Ref<rtl::IInterface> TServiceFactory::GetNamedService(const rtl::Guid& iid,
                                                           std::string_view name) {
    FactoryLock lock(FLock);
    auto it = FServices.find(Key(iid, name));
    return it != FServices.end() ? it->second : nullptr;
}

void TServiceFactory::RegisterService(const rtl::Guid& iid, rtl::Ref<rtl::IInterface> service) {
    RegisterNamedService(iid, DefaultName, std::move(service));
}

void TServiceFactory::RegisterNamedService(const rtl::Guid& iid, std::string_view name,
                                           rtl::Ref<rtl::IInterface> service) {
    rtl::Ref<rtl::IInterface> previous;  // released after the lock is left
    FactoryLock lock(FLock);
    auto& slot = FServices[Key(iid, name)];
    previous = std::move(slot);
    slot = std::move(service);
    if (!slot) FServices.erase(Key(iid, name));
}

void TServiceFactory::AddServiceVar(void** var) {
    if (var == nullptr) return;
    FactoryLock lock(FLock);
    if (std::find(FServiceVars.begin(), FServiceVars.end(), var) == FServiceVars.end())
        FServiceVars.push_back(var);
}

bool TServiceFactory::HasServiceVar(void** var) {
    FactoryLock lock(FLock);
    return std::find(FServiceVars.begin(), FServiceVars.end(), var) != FServiceVars.end();
}

void TServiceFactory::SetLastError(std::string text) {
    FactoryLock lock(FLock);
    FLastError = std::move(text);
}

std::string TServiceFactory::GetLastError() {
    FactoryLock lock(FLock);
    return FLastError;
}

const ServiceClass* TServiceFactory::FindClass(std::string_view guidText) {
    // The shared registry first: the libraries' GetServiceClass answer from it as well.
    auto list = FListService->GetNamedClassList(ServiceClassListId);
    std::string text(guidText);
    int32_t index = list->IndexOf(text);
    if (index < 0) {
        // Entries are written in the registry form; accept any letter case from callers.
        if (auto guid = rtl::Guid::TryParse(text)) index = list->IndexOf(guid->ToString());
    }
    if (index >= 0) {
        if (const ServiceClass* cls = list->GetClass(index)) return cls;
    }
    std::string reason;
    for (auto& library : FLibraries) {
        const ServiceClass* cls = nullptr;
        std::string message;
        if (!Guarded([&] { cls = library->GetServiceClass(text, message); }, message)) {
            reason = message;
            continue;
        }
        if (cls != nullptr) return cls;
        if (!message.empty()) reason = message;
    }
    SetLastError(reason.empty() ? rtl::Format("%s服务不存在或尚未注册！", {text}) : reason);
    return nullptr;
}

bool TServiceFactory::CreateService(std::string_view guidText, const rtl::Guid& iid,
                                    rtl::Ref<rtl::IInterface>& out) {
    out = nullptr;
    const ServiceClass* cls = FindClass(guidText);
    if (cls == nullptr || cls->Create == nullptr) {
        if (cls != nullptr) SetLastError(rtl::Format("%s服务不存在或尚未注册！", {guidText}));
        return false;
    }
    rtl::Ref<rtl::IInterface> instance;
    std::string error;
    if (!Guarded([&] { instance = cls->Create(); }, error) || !instance) {
        SetLastError(rtl::Format("创建服务%s失败：%s", {guidText, error}));
        return false;
    }
    void* probe = nullptr;
    if (instance->QueryInterface(iid, &probe) != rtl::S_OK || probe == nullptr) {
        SetLastError(rtl::Format("服务%s不支持接口%s", {guidText, iid.ToString()}));
        return false;
    }
    // Only the answer mattered; the caller asks for the interface itself.
    rtl::Ref<rtl::IInterface>::Adopt(static_cast<rtl::IInterface*>(probe)).Reset();
    out = std::move(instance);
    return true;
}

bool TServiceFactory::CreateNamedService(std::string_view guidText, const rtl::Guid& iid,
                                         rtl::Ref<rtl::IInterface>& out, std::string_view name) {
    // A name picks where the caller registers the instance, not which class is made.
    (void)name;
    return CreateService(guidText, iid, out);
}

void* TServiceFactory::GetExportProc(std::string_view name) {
    std::string text(name);
    for (auto& library : FLibraries) {
        if (void* proc = library->Symbol(text.c_str())) return proc;
    }
    return nullptr;
}

bool TServiceFactory::LoadConfigFile(std::string_view path, int32_t /*flags*/) {
    TServiceConfig config;
    std::string error;
    if (!TServiceConfig::LoadFile(std::filesystem::path(std::string(path)), config, error)) {
        SetLastError(error);
        FDebugger->WriteError("[TServiceFactory.LoadConfigFile]" + error, "", 0);
        return false;
    }
    FConfig = std::move(config);
    return true;
}

bool TServiceFactory::LoadConfigText(std::string_view folder, std::string_view text,
                                     std::string_view /*reserved*/) {
    const std::filesystem::path dir{std::string(folder)};
    if (!dir.is_absolute()) {
        SetLastError("服务配置目录无效：" + dir.string());
        return false;
    }
    FConfig = TServiceConfig(text, dir.lexically_normal());
    return true;
}

bool TServiceFactory::LoadLibrary(const std::filesystem::path& path, std::string& error) {
    for (const auto& library : FLibraries) {
        if (library->Path() == path) return true;
    }
    auto library = std::make_unique<TPluginLibrary>();
    if (!library->Load(path, error)) return false;
    // Listed before Init: the library's init procedures may already ask for its exports.
    TPluginLibrary* lib = library.get();
    FLibraries.push_back(std::move(library));
    std::string initError;
    if (!Guarded([&] { lib->Init(FAppHandle); }, initError)) {
        FDebugger->WriteError("[TServiceFactory.LoadLibrary]" + path.string() + "：" + initError,
                              "", 0);
    }
    FDebugger->WriteLine("加载服务组件：" + path.string(), "", 0);
    return true;
}

bool TServiceFactory::SelectProfile(std::string_view name) {
    std::string profile = rtl::Trim(name);
    {
        FactoryLock lock(FLock);
        FProfileName = profile;
    }
    if (!FConfig.HasProfile(profile)) {
        FDebugger->WriteLine("服务配置中没有方案：" + profile, "", 0);
        return true;
    }
    std::string firstError;
    for (const std::string& entry : FConfig.PluginEntries(profile)) {
        std::filesystem::path path;
        std::string error;
        if (!TServiceConfig::ResolvePluginPath(FConfig.Folder(), entry, path, error) ||
            !LoadLibrary(path, error)) {
            FDebugger->WriteError("[TServiceFactory.SelectProfile]" + error, "", 0);
            if (firstError.empty()) firstError = error;
        }
    }
    if (!firstError.empty()) {
        SetLastError(firstError);
        return false;
    }
    return true;
}

std::vector<std::string> TServiceFactory::LoadedLibraries() const {
    std::vector<std::string> paths;
    for (const auto& library : FLibraries) paths.push_back(library->Path().string());
    return paths;
}

void TServiceFactory::DropServices() {
    std::map<ServiceKey, rtl::Ref<rtl::IInterface>> services;
    {
        FactoryLock lock(FLock);
        // The variables belong to the accessors and carry no reference of ours: clear, never
        // release.
        for (void** var : FServiceVars) *var = nullptr;
        FServiceVars.clear();
        services.swap(FServices);
    }
    // Released outside the lock: a service's destructor may call back into the factory.
    services.clear();
}

void TServiceFactory::Shutdown() {
    DropServices();
    for (auto it = FLibraries.rbegin(); it != FLibraries.rend(); ++it) {
        std::string error;
        if (!Guarded([&] { (*it)->Final(); }, error)) {
            FDebugger->WriteError(
                "[TServiceFactory.Shutdown]" + (*it)->Path().string() + "：" + error, "", 0);
        }
    }
    // Services that the final procedures registered meanwhile go before their code does.
    DropServices();
    while (!FLibraries.empty()) FLibraries.pop_back();
}

}  // namespace svclib
