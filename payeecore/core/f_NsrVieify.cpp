#include "payeecore/core/f_NsrItemImpl.h"

#include "framework/f_CommonIntf.h"
#include "framework/f_Debug.h"

// Field validation of the person record. The rule groups are not written yet: every record
// passes, with an empty property name and a cleared error info.
namespace payeecore {

int32_t TNsrItem::Vieify(std::string& propName, std::string_view /*params*/) {
    framework::TDebugScope scope("TNsrItem.Vieify");
    FLastError->Clear();
    propName.clear();
    return 0;
}

int32_t TNsrItem::VerifyZzlxGj(std::string_view /*zzlx*/, std::string_view /*gj*/) { return 0; }

}  // namespace payeecore
