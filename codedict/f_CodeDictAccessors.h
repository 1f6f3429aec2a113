#pragma once

#include "codedict/api/f_CodeDictIntf.h"
#include "rtl/Interface.h"

// The accessor of the code-dictionary service and the getters of the dictionaries that the tax
// calculation uses most, in the style of the framework's accessors.
namespace codedict {

// The service, created by the service factory on first use and kept for the library.
// Throws rtl::Exception("创建编码字典访问接口失败！") when it cannot be had.
rtl::Ref<ICodeDictService> GetCodeDictService();

// The dictionaries of the service; empty when no class provides one.
// Throws as GetCodeDictService.
rtl::Ref<ISDXMCodeDict> CodeDictSDXM();
rtl::Ref<IZHCSCodeDict> CodeDictZHCS();
rtl::Ref<IJSGSCodeDict> CodeDictJSGS();
rtl::Ref<ITaxDeductCodeDict> CodeDictTaxDeduct();

}  // namespace codedict
