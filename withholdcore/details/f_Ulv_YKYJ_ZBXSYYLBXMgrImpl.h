#pragma once

#include "framework/BusinessObject.h"
#include "withholdcore/api/f_Ulv_YKYJ_ZBXSYYLBXMgrIntf.h"

// The manager of the platform's pension-insurance policies.
namespace withholdcore {

class TUlv_YKYJ_ZBXSYYLBXManager
    : public framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXSYYLBXManager> {
public:
    ULV_PROPERTIES(TUlv_YKYJ_ZBXSYYLBXManager,
                   framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXSYYLBXManager>) {}
};

}  // namespace withholdcore
