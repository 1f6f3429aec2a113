#pragma once

#include "framework/BusinessObject.h"
#include "withholdcore/api/f_Ulv_YKYJ_ZBXZDDKMgrIntf.h"

// The manager of the identity credential for the insurance information platform.
namespace withholdcore {

class TUlv_YKYJ_ZBXZDDKManager
    : public framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXZDDKManager> {
public:
    ULV_PROPERTIES(TUlv_YKYJ_ZBXZDDKManager,
                   framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXZDDKManager>) {}
};

}  // namespace withholdcore
