#pragma once

#include "codedict/api/f_CodeDictIntf.h"
#include "framework/f_Accessors.h"
#include "rtl/Interface.h"

// The code-dictionary service as the global services reach it. The dictionaries live in a
// library that links this one, so the framework never links them: it includes their interface
// header (declarations only) and creates the service through the factory by its GUID.
namespace framework {

// The process's code-dictionary service, created by the factory on first use.
// Throws rtl::Exception("创建编码字典访问接口失败！") when it cannot be had.
inline rtl::Ref<codedict::ICodeDictService> GetCodeDictService() {
    return AccessService<codedict::ICodeDictService, TAccessorKind::Plain>(
        "创建编码字典访问接口失败！");
}

}  // namespace framework
