#include "withholdcore/core/f_YKYJAccessors.h"

namespace withholdcore {

using framework::AccessService;
using framework::TAccessorKind;

rtl::Ref<IUlv_YKYJ_CategoryManager> GetYKYJCategoryManager() {
    return AccessService<IUlv_YKYJ_CategoryManager, TAccessorKind::Plain>(
        "创建所得项目管理接口失败！");
}

rtl::Ref<IUlv_YKYJ_SBCBManager> GetYKYJSBCBManager() {
    return AccessService<IUlv_YKYJ_SBCBManager, TAccessorKind::Guarded>(
        "创建申报从表管理接口失败！", "[Ulv_YKYJ_SBCBManager]");
}

}  // namespace withholdcore
