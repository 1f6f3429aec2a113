#include "framework/f_Accessors.h"

#include <exception>
#include <mutex>
#include <set>
#include <string>

#include "framework/ca/f_SHCAManagerIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "excel/IExcelService.h"
#include "excel/ITextService.h"
#include "host/IPlatformManager.h"
#include "rtl/Exceptions.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IHttpClient.h"

namespace framework {

namespace {

// The pointer for `iid` that the object hands out, as a counted reference. Every interface has
// IInterface as its primary base, so the pointer for any interface is also its IInterface.
rtl::Ref<rtl::IInterface> QueryRaw(const rtl::Ref<rtl::IInterface>& obj, const rtl::Guid& iid) {
    void* out = nullptr;
    if (!obj || obj->QueryInterface(iid, &out) != rtl::S_OK || !out) return {};
    return rtl::Ref<rtl::IInterface>::Adopt(static_cast<rtl::IInterface*>(out));
}

void* ObtainService(void** cache, const rtl::Guid& iid, TAccessorKind kind,
                    const char* failureText) {
    if (*cache) return *cache;
    const bool named = kind == TAccessorKind::Named;
    auto factory = GetServiceFactory();
    if (!factory) throw rtl::Exception(failureText);

    auto service = QueryRaw(
        named ? factory->GetNamedService(iid, DefaultServiceName) : factory->GetService(iid), iid);
    if (!service) {
        rtl::Ref<rtl::IInterface> created;
        const std::string guidText = iid.ToString();
        bool ok = named ? factory->CreateNamedService(guidText, iid, created, DefaultServiceName)
                        : factory->CreateService(guidText, iid, created);
        if (ok) service = QueryRaw(created, iid);
        if (!service) throw rtl::Exception(failureText);
        if (named) {
            factory->RegisterNamedService(iid, DefaultServiceName, created);
        } else {
            factory->RegisterService(iid, created);
        }
    }
    *cache = service.Get();
    // Every kind hands its variable to the factory, the named one too: the factory may drop its
    // services before this module unloads, and a cache must never point at a freed service.
    if (!factory->HasServiceVar(cache)) factory->AddServiceVar(cache);
    return *cache;
}

}  // namespace

void* AcquireService(void** cache, const rtl::Guid& iid, TAccessorKind kind,
                     const char* failureText, const char* logTag) {
    if (kind != TAccessorKind::Guarded && kind != TAccessorKind::Optional)
        return ObtainService(cache, iid, kind, failureText);
    std::string text = logTag;
    try {
        return ObtainService(cache, iid, kind, failureText);
    } catch (const std::exception& e) {
        text += e.what();
    } catch (...) {
    }
    if (kind == TAccessorKind::Guarded) {
        DebugLogError(text);
        return nullptr;
    }
    static std::mutex lock;
    static rtl::TPluginOwned<std::set<std::string>> said;
    bool first = false;
    {
        std::lock_guard guard(lock);
        first = said.Get().insert(text).second;
    }
    if (first) DebugWriteLog(text);
    return nullptr;
}

using enum TAccessorKind;

rtl::Ref<svclib::IUIService> GetUIService() {
    return AccessService<svclib::IUIService, Named>("创建通用界面管理接口失败！");
}

rtl::Ref<svclib::IExcelService> GetExcelService() {
    return AccessService<svclib::IExcelService, Named>("创建Excel管理组件接口失败！");
}

rtl::Ref<svclib::ITextService> GetTextService() {
    return AccessService<svclib::ITextService, Named>("创建文本文件管理组件接口失败！");
}

rtl::Ref<svclib::IBaseFuncs> GetBaseFuncs() {
    return AccessService<svclib::IBaseFuncs, Named>("创建公共函数集组件接口失败！");
}

std::string SbmmDigest(std::string_view password) { return SbmmDigest(*GetBaseFuncs(), password); }

std::string SbmmDigest(svclib::IBaseFuncs& funcs, std::string_view password) {
    return funcs.MD5(rtl::ToGbk(password));
}

rtl::Ref<svclib::IHttpClient> GetHttpClient() {
    return AccessService<svclib::IHttpClient, Named>("创建基础网络通信组件接口失败！");
}

rtl::Ref<host::IPlatformManager> GetPlatformManager() {
    return AccessService<host::IPlatformManager, Named>("创建门户代理平台组件接口失败！");
}

rtl::Ref<IGlobalVars> GetGlobalVars() {
    return AccessService<IGlobalVars, Plain>("创建全局访问接口失败！");
}

rtl::Ref<INsrMonthFollower> NsrMonthFollower() {
    return AccessService<INsrMonthFollower, Guarded>("创建纳税人管理接口失败！", "[TaxNsrManager]");
}

rtl::Ref<IYKYJCategoryReset> YKYJCategoryReset() {
    return AccessService<IYKYJCategoryReset, Guarded>("创建所得项目管理接口失败！",
                                                      "[Ulv_YKYJ_CategoryManager]");
}

rtl::Ref<ICategoryManager> CategoryManager() {
    return AccessService<ICategoryManager, Optional>("创建填写报表模式管理接口失败！",
                                                    "[CategoryManager]");
}

rtl::Ref<IUlv_FJM_CategoryManager> Ulv_FJM_CategoryManager() {
    return AccessService<IUlv_FJM_CategoryManager, Optional>("创建填写报表模式管理接口失败！",
                                                            "[Ulv_FJM_CategoryManager]");
}

rtl::Ref<ISHCAManager> SHCAManager() {
    return AccessService<ISHCAManager, Guarded>("创建上海CA管理接口失败！", "[SHCAManager]");
}

}  // namespace framework
