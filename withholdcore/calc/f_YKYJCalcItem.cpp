#include "withholdcore/calc/f_YKYJCalcItem.h"

#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_VarConstIntf.h"

namespace withholdcore {

TYKYJCalcItem::TYKYJCalcItem() : FLastError(framework::CreateErrorInfo()) {
    FKJYWRID = framework::GetGlobalVars()->GetKjywrInfo()->GetKJYWRID();
}

}  // namespace withholdcore
