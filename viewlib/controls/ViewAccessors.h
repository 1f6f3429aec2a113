#pragma once

#include <cstdint>
#include <string>

#include "codedict/api/f_CodeDictIntf.h"
#include "deductcore/api/f_Ulv_ZXFJKC_CategoryIntf.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_ItemsIntf.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"
#include "viewlib/controls/ViewHelpers.h"

// How a view plug-in reaches the code dictionaries and the special-deduction module: through the
// service factory only, each service cached once per plug-in by the framework's accessors.
namespace viewlib {

// The special-deduction category manager, as the deduction plug-in declares it.
using deductcore::IUlv_ZXFJKC_CategoryManager;

// The code-dictionary service; throws rtl::Exception("创建编码字典访问接口失败！") when it
// cannot be had, and so do the lookups below.
rtl::Ref<codedict::ICodeDictService> CodeDictService();

rtl::Ref<codedict::IZZLXCodeDict> GetZZLXCodeDict();
rtl::Ref<codedict::IGJDQCodeDict> GetGJDQCodeDict();
rtl::Ref<codedict::IJZDZCodeDict> GetJZDZCodeDict();
rtl::Ref<codedict::IEduPhaseCodeDict> GetEduPhaseCodeDict();
rtl::Ref<codedict::IRelationShipCodeDict> GetRelationShipCodeDict();
rtl::Ref<codedict::IFWZSLXCodeDict> GetFWZSLXCodeDict();
rtl::Ref<codedict::IDKFSCodeDict> GetDKFSCodeDict();
rtl::Ref<codedict::IJXJYLXCodeDict> GetJXJYLXCodeDict();
rtl::Ref<codedict::ICZFLXCodeDict> GetCZFLXCodeDict();
rtl::Ref<codedict::ISYLRFTFSCodeDict> GetSYLRFTFSCodeDict();
rtl::Ref<codedict::INSRSFCodeDict> GetNSRSFCodeDict();
rtl::Ref<codedict::IZFZJDKJECodeDict> GetZFZJDKJECodeDict();
rtl::Ref<codedict::IJNRYZYZGCodeDict> GetJNRYZYZGCodeDict();
rtl::Ref<codedict::IZYJSRYZYZGCodeDict> GetZYJSRYZYZGCodeDict();

// The special-deduction category manager; empty (the failure logged) when it cannot be had.
rtl::Ref<IUlv_ZXFJKC_CategoryManager> Ulv_ZXFJKC_CategoryManager();

// The download question asking the special-deduction category manager (an absent one is a
// failure: logged, and the download does not go on) and the UI service.
TDownloadHintEnv DownloadHintEnv();
inline bool ShowXiaZZXFJKCHint() {
    return ShowXiaZZXFJKCHint(DownloadHintEnv());
}

// The interface itself as plain node data of a tree row; adds no reference, so the caller keeps
// the interface alive while the row holds the pointer.
inline void* InterfaceToPointer(rtl::IInterface* intf) {
    return intf;
}

}  // namespace viewlib
