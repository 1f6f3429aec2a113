/*
 * Gives the company core one place to obtain its managers and downloaders. The managers come from
 * the framework's AccessService, where the accessor kind decides whether a failure throws or
 * yields an empty reference.
 */
#include "admincore/core/f_DKDJAccessors.h"

#include "admincore/core/f_DKDJDownLoaders.h"
#include "framework/f_Accessors.h"
#include "framework/f_CommonIntf.h"

namespace admincore {

using framework::AccessService;
using framework::TAccessorKind;

// Plain kind: a failure throws with this text, so callers need no null test.
rtl::Ref<IDKDJCompanyManager> GetDKDJCompanyManager() {
    return AccessService<IDKDJCompanyManager, TAccessorKind::Plain>(
        "创建代扣代缴系统管理接口失败！");
}

rtl::Ref<IIdentityManager> GetIdentityManager() {
    return AccessService<IIdentityManager, TAccessorKind::Guarded>("创建身份验证管理接口失败！",
                                                                   "[IdentityManager]");
}

rtl::Ref<ICZYManager> GetCZYManager() {
    return AccessService<ICZYManager, TAccessorKind::Guarded>("创建操作员管理接口失败！",
                                                              "[CZYManager]");
}

rtl::Ref<dbupgrade::IDBUpgradeService> GetDBUpgradeService() {
    return AccessService<dbupgrade::IDBUpgradeService, TAccessorKind::Named>(
        "创建数据库升级接口失败！");
}

// Makes a new object on each call, without asking the service registry, so two callers do not
// share state.
rtl::Ref<IDKDJCompanyDownLoader> NewCompanyDownLoader() {
    return rtl::MakeRef<TDKDJCompanyDownLoader>();
}

rtl::Ref<IDKDJHdxxDownLoader> NewHdxxDownLoader() { return rtl::MakeRef<TDKDJHdxxDownLoader>(); }

}  // namespace admincore
