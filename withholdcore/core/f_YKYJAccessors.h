#pragma once

#include <cstdint>

#include "codedict/api/f_CodeDictIntf.h"
#include "excel/IExcelService.h"
#include "excel/ITextService.h"
#include "framework/f_Accessors.h"
#include "framework/net/f_NetIntf.h"
#include "rtl/Interface.h"
#include "svclib/IHttpClient.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_SBCBIntf.h"

// The withholding plug-in's members of the accessor family, beyond the framework's.
namespace withholdcore {

// The category manager, through which the plug-in's own units reach its managers.
// Throws rtl::Exception("创建所得项目管理接口失败！") when it cannot be had.
rtl::Ref<IUlv_YKYJ_CategoryManager> GetYKYJCategoryManager();

// The six item managers by kind: TYKYJItemKind, YKYJItemManager and YKYJItemManagers of the
// category manager's interface.

// The declaration-summary manager. Guarded: logs "[Ulv_YKYJ_SBCBManager]" followed by the message
// and answers empty when it cannot be had.
rtl::Ref<IUlv_YKYJ_SBCBManager> GetYKYJSBCBManager();

// What the global variables hold (GetGlobalVars), one getter each.
// Throws rtl::Exception, with the text of the service's own accessor, when the global variables
// or the service cannot be had.
rtl::Ref<svclib::IExcelService> GlobalVarsExcelService();
rtl::Ref<svclib::ITextService> GlobalVarsTextService();
// The manager of the tax authority's JSON services.
rtl::Ref<framework::INetManager> GlobalVarsNetManager();
// The shared HTTP client.
rtl::Ref<svclib::IHttpClient> GlobalVarsHttpClient();
// The manager of the tax-risk service platform.
rtl::Ref<framework::INetManager> GlobalVarsSxfwNetManager();

// Dictionaries of the code-dictionary service; empty when the service provides none.
// Throws rtl::Exception("创建编码字典访问接口失败！") when the service cannot be had.
rtl::Ref<codedict::IGJDQCodeDict> CodeDictGJDQ();
rtl::Ref<codedict::ISIFUCodeDict> CodeDictSIFU();
// The reduction items.
rtl::Ref<codedict::IJMXXYHCodeDict> CodeDictJMXXYH();
// The housing-rent deduction amounts by city.
rtl::Ref<codedict::IZFZJDKJECodeDict> GetZFZJDKJECodeDict();

}  // namespace withholdcore
