/*
 * Builds a calculation record's starting state; the default constructor delegates, so both ways
 * create the record's own error info.
 */
#include "withholdcore/calc/f_YKYJCalcItem.h"

#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_VarConstIntf.h"

namespace withholdcore {

TYKYJCalcItem::TYKYJCalcItem()
    : TYKYJCalcItem(framework::GetGlobalVars()->GetKjywrInfo()->GetKJYWRID()) {}

TYKYJCalcItem::TYKYJCalcItem(int32_t agent) : FLastError(framework::CreateErrorInfo()) {
    // Assigned in the body because an inherited member cannot appear in this constructor's
    // initializer list.
    FKJYWRID = agent;
}

}  // namespace withholdcore
