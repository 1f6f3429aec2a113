#pragma once

#include "framework/f_Accessors.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_SBCBIntf.h"

// The withholding plug-in's members of the accessor family, beyond the framework's.
namespace withholdcore {

// The category manager, through which the plug-in's own units reach its managers.
// Throws rtl::Exception("创建所得项目管理接口失败！") when it cannot be had.
rtl::Ref<IUlv_YKYJ_CategoryManager> GetYKYJCategoryManager();

// The declaration-summary manager. Guarded: logs "[Ulv_YKYJ_SBCBManager]" followed by the message
// and answers empty when it cannot be had.
rtl::Ref<IUlv_YKYJ_SBCBManager> GetYKYJSBCBManager();

}  // namespace withholdcore
