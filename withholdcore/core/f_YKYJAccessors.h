#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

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

// The six income item managers, in the order of the declaration summaries.
enum class TYKYJItemKind : uint8_t { GZXJ, LWBC, GCSD, TXQSYFSD, QNJ, NJLQ };
// The category manager's item manager of that kind; nil when it hands none. Only the managers
// asked for are made.
rtl::Ref<IUlv_YKYJ_TaxItemManager> YKYJItemManager(IUlv_YKYJ_CategoryManager& category,
                                                   TYKYJItemKind kind);
// Those of the kinds asked for, in that order.
std::vector<rtl::Ref<IUlv_YKYJ_TaxItemManager>> YKYJItemManagers(
    IUlv_YKYJ_CategoryManager& category, std::initializer_list<TYKYJItemKind> kinds);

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
