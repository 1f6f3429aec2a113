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

namespace {

template <class I>
rtl::Ref<IUlv_YKYJ_TaxItemManager> Handed(IUlv_YKYJ_CategoryManager& category,
                                          void (IUlv_YKYJ_CategoryManager::*get)(rtl::Ref<I>&)) {
    rtl::Ref<I> manager;
    (category.*get)(manager);
    return manager;
}

}  // namespace

rtl::Ref<IUlv_YKYJ_TaxItemManager> YKYJItemManager(IUlv_YKYJ_CategoryManager& category,
                                                   TYKYJItemKind kind) {
    using C = IUlv_YKYJ_CategoryManager;
    switch (kind) {
        case TYKYJItemKind::GZXJ:
            return Handed(category, &C::GetGZXJManager);
        case TYKYJItemKind::LWBC:
            return Handed(category, &C::GetLWBCManager);
        case TYKYJItemKind::GCSD:
            return Handed(category, &C::GetGCSDManager);
        case TYKYJItemKind::TXQSYFSD:
            return Handed(category, &C::GetTXQSYFSDManager);
        case TYKYJItemKind::QNJ:
            return Handed(category, &C::GetQNJManager);
        case TYKYJItemKind::NJLQ:
            return Handed(category, &C::GetNJLQManager);
    }
    return {};
}

std::vector<rtl::Ref<IUlv_YKYJ_TaxItemManager>> YKYJItemManagers(
    IUlv_YKYJ_CategoryManager& category, std::initializer_list<TYKYJItemKind> kinds) {
    std::vector<rtl::Ref<IUlv_YKYJ_TaxItemManager>> managers;
    for (const TYKYJItemKind kind : kinds) managers.push_back(YKYJItemManager(category, kind));
    return managers;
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
