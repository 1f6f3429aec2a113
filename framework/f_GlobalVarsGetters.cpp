#include "framework/f_GlobalVarsGetters.h"

#include <exception>
#include <string>

#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "rtl/Exceptions.h"

namespace framework {

rtl::Ref<dbgate::IDBMechanism> GlobalVarsMainDB() { return GetGlobalVars()->GetMainDB(); }
rtl::Ref<dbgate::IDBMechanism> GlobalVarsMainDB(std::string_view missingText) {
    auto db = GlobalVarsMainDB();
    if (!db) throw rtl::Exception(std::string(missingText));
    return db;
}
int32_t GlobalVarsKJYWRID() { return GetGlobalVars()->GetKjywrInfo()->GetKJYWRID(); }
rtl::Ref<svclib::IUIService> GlobalVarsUIService() { return GetGlobalVars()->GetUIService(); }
rtl::Ref<svclib::IBaseFuncs> GlobalVarsBaseFuncs() { return GetGlobalVars()->GetBaseFuncs(); }
rtl::Ref<host::IPlatformManager> GlobalVarsPlatformManager() {
    return GetGlobalVars()->GetPlatformManager();
}

rtl::Ref<IKjywrInfo> GlobalVarsKjywrInfo() {
    // Callers test the agent for nil rather than catching.
    try {
        return GetGlobalVars()->GetKjywrInfo();
    } catch (const std::exception& e) {
        DebugLogError(std::string("[GlobalVarsKjywrInfo]") + e.what());
        return {};
    }
}

rtl::Ref<ISubAppInfo> GlobalVarsSubAppInfo() { return GetGlobalVars()->GetDUDIAppInfo(); }
rtl::Ref<ISysConfig> GlobalVarsSysConfig() { return GetGlobalVars()->GetSysConfig(); }
rtl::Ref<IUserConfig> GlobalVarsUserConfig() { return GetGlobalVars()->GetUserConfig(); }
rtl::Ref<ICAManager> GlobalVarsCAManager() { return GetGlobalVars()->GetCAManager(); }
rtl::Ref<ISystemBusinessInfo> GlobalVarsSystemBusinessInfo() {
    return GetGlobalVars()->GetSystemBusinessInfo();
}
rtl::Ref<svclib::IHttpClient> GlobalVarsNetHttpClient() {
    return GetGlobalVars()->GetNetHttpClient();
}
rtl::Ref<INetManager> GlobalVarsJsonNetManager() { return GetGlobalVars()->GetNetManagerJson(); }
rtl::Ref<svclib::IHttpClient> GlobalVarsSxfwHttpClient() {
    return GetGlobalVars()->GetSxfwHttpClient();
}
rtl::Ref<INetManager> GlobalVarsSxfwNetManager() { return GetGlobalVars()->GetNetManagerSxfw(); }

}  // namespace framework
