/*
 * Fetches the tax calculation manager through the framework's guarded service access, passing
 * along the message and tag for a failure.
 */
#include "withholdview/f_YKYJAccessors.h"

#include "framework/f_Accessors.h"

namespace withholdview {

using namespace withholdcore;

using framework::AccessService;
using framework::TAccessorKind;

rtl::Ref<IYKYJTaxCalcManager> GetYKYJTaxCalcManager() {
    return AccessService<IYKYJTaxCalcManager, TAccessorKind::Guarded>(
        "创建预扣预缴累计不平均计税管理接口失败！", "[GetYKYJTaxCalcManager]");
}

}  // namespace withholdview
