#include "svclib/PluginLibrary.h"

#include <array>

#include "rtl/Format.h"

namespace svclib {

bool TPluginLibrary::Load(const std::filesystem::path& path, std::string& error) {
    if (!FLibrary.Load(path)) {
        error = rtl::Format("加载服务组件失败：%s", {FLibrary.LastError()});
        return false;
    }
    FSetAppHandle = FLibrary.Proc<SetAppHandleProc>(SetAppHandleName);
    FServicesInit = FLibrary.Proc<ServicesInitProc>(ServicesInitName);
    FGetServiceClass = FLibrary.Proc<GetServiceClassProc>(GetServiceClassName);
    FServicesFinal = FLibrary.Proc<ServicesFinalProc>(ServicesFinalName);
    const std::array<std::pair<const char*, bool>, 4> exports{{
        {SetAppHandleName, FSetAppHandle != nullptr},
        {ServicesInitName, FServicesInit != nullptr},
        {GetServiceClassName, FGetServiceClass != nullptr},
        {ServicesFinalName, FServicesFinal != nullptr},
    }};
    for (const auto& [name, found] : exports) {
        if (!found) {
            error = rtl::Format("服务组件%s缺少导出函数%s", {path.string(), name});
            FLibrary.Unload();
            return false;
        }
    }
    FPath = path;
    return true;
}

void TPluginLibrary::Init(intptr_t appHandle) {
    FSetAppHandle(appHandle);
    std::string params = "SERVICEDLL=" + FPath.string() + ";";
    FServicesInit(params.c_str());
}

const ServiceClass* TPluginLibrary::GetServiceClass(std::string_view name, std::string& error) {
    std::array<char, 1024> message{};
    std::string text(name);
    const ServiceClass* cls =
        FGetServiceClass(text.c_str(), message.data(), static_cast<int>(message.size()));
    message.back() = '\0';
    error = message.data();
    return cls;
}

void TPluginLibrary::Final() { FServicesFinal(); }

void* TPluginLibrary::Symbol(const char* name) { return FLibrary.Symbol(name); }

}  // namespace svclib
