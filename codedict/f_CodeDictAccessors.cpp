#include "codedict/f_CodeDictAccessors.h"

#include "framework/f_Accessors.h"

namespace codedict {

rtl::Ref<ICodeDictService> GetCodeDictService() {
    return framework::AccessService<ICodeDictService, framework::TAccessorKind::Plain>(
        "创建编码字典访问接口失败！");
}

rtl::Ref<ISDXMCodeDict> CodeDictSDXM() { return GetCodeDictService()->GetSDXMCodeDict(); }

rtl::Ref<IZHCSCodeDict> CodeDictZHCS() { return GetCodeDictService()->GetZHCSCodeDict(); }

rtl::Ref<IJSGSCodeDict> CodeDictJSGS() { return GetCodeDictService()->GetJSGSCodeDict(); }

rtl::Ref<ITaxDeductCodeDict> CodeDictTaxDeduct() {
    return GetCodeDictService()->GetTaxDeductCodeDict();
}

}  // namespace codedict
