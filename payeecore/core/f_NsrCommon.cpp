#include "payeecore/core/f_NsrCommon.h"

#include "codedict/api/f_CodeDictIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"

namespace payeecore {

rtl::Ref<codedict::IZZLXCodeDict> ZZLXDict() {
    return Required(framework::GetCodeDictService()->GetZZLXCodeDict());
}

std::string SFZCode() { return ZZLXDict()->GetSFZCode(); }
std::string ZGHZCode() { return ZZLXDict()->GetZGHZCode(); }
std::string QTGRZJCode() { return ZZLXDict()->GetQTGRZJCode(); }

std::string ChinaCode() {
    return Required(framework::GetCodeDictService()->GetGJDQCodeDict())->GetChinaCode();
}

std::string CurrentSDYF() { return framework::GetGlobalVars()->GetSystemBusinessInfo()->GetSDYF(); }

std::string NsrUniqueKey(std::string_view zzlx, std::string_view zzhm) {
    std::string number(zzhm);
    if (zzlx == SFZCode() && rtl::Utf16Length(number) == 15)
        number = framework::GetBaseFuncs()->SFZ15To18(number);
    // Joined by hand: every person of a load and every imported row makes its key here.
    std::string key;
    key.reserve(zzlx.size() + 1 + number.size());
    key += zzlx;
    key += '_';
    key += number;
    return key;
}

void LogFailure(std::string_view qualifiedName, std::string_view message) {
    framework::DebugLogError("[" + std::string(qualifiedName) + "]" + std::string(message));
}

}  // namespace payeecore
