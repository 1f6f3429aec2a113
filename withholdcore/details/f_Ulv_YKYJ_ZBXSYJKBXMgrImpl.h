#pragma once

#include "framework/BusinessObject.h"
#include "withholdcore/api/f_Ulv_YKYJ_ZBXSYJKBXMgrIntf.h"

// The manager of the platform's health-insurance policies.
namespace withholdcore {

class TUlv_YKYJ_ZBXSYJKBXManager
    : public framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXSYJKBXManager> {
public:
    ULV_PROPERTIES(TUlv_YKYJ_ZBXSYJKBXManager,
                   framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXSYJKBXManager>) {}
};

}  // namespace withholdcore
