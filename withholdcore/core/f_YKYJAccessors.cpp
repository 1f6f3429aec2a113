/*
 * Hands out service interfaces on request and keeps no reference of its own. The two managers come
 * through AccessService, whose kind argument settles whether a failure throws or is logged and
 * answered empty. The other getters call straight on into what the global variables or the
 * dictionary service return, so they rely on those accessors throwing instead of answering empty.
 */
#include "withholdcore/core/f_YKYJAccessors.h"

#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_VarConstIntf.h"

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

rtl::Ref<svclib::IExcelService> GlobalVarsExcelService() {
    return framework::GetGlobalVars()->GetExcelService();
}

rtl::Ref<svclib::ITextService> GlobalVarsTextService() {
    return framework::GetGlobalVars()->GetTextService();
}

// Goes through a framework accessor, where the neighbouring getters ask GetGlobalVars themselves.
rtl::Ref<framework::INetManager> GlobalVarsNetManager() {
    return framework::GlobalVarsJsonNetManager();
}

rtl::Ref<svclib::IHttpClient> GlobalVarsHttpClient() {
    return framework::GetGlobalVars()->GetHttpClient();
}

rtl::Ref<framework::INetManager> GlobalVarsSxfwNetManager() {
    return framework::GetGlobalVars()->GetNetManagerSxfw();
}

rtl::Ref<codedict::IGJDQCodeDict> CodeDictGJDQ() {
    return framework::GetCodeDictService()->GetGJDQCodeDict();
}

rtl::Ref<codedict::ISIFUCodeDict> CodeDictSIFU() {
    return framework::GetCodeDictService()->GetSIFUCodeDict();
}

rtl::Ref<codedict::IJMXXYHCodeDict> CodeDictJMXXYH() {
    return framework::GetCodeDictService()->GetJMXXYHCodeDict();
}

rtl::Ref<codedict::IZFZJDKJECodeDict> GetZFZJDKJECodeDict() {
    return framework::GetCodeDictService()->GetZFZJDKJECodeDict();
}

}  // namespace withholdcore
