#pragma once

#include "framework/BusinessObject.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"

// The insurance information platform's managers: the identity credential, the health policies
// and the pension policies. Each is registered under the GUID of its interface and handed out
// by the category manager; the work itself is done by the platform's functions
// (f_YKYJPlatformCredential.h, f_YKYJPlatformPolicies.h, f_YKYJPlatformTakeOver.h).
namespace withholdcore {

class TUlv_YKYJ_ZBXZDDKManager
    : public framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXZDDKManager> {
public:
    ULV_PROPERTIES(TUlv_YKYJ_ZBXZDDKManager,
                   framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXZDDKManager>) {}
};

class TUlv_YKYJ_ZBXSYJKBXManager
    : public framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXSYJKBXManager> {
public:
    ULV_PROPERTIES(TUlv_YKYJ_ZBXSYJKBXManager,
                   framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXSYJKBXManager>) {}
};

class TUlv_YKYJ_ZBXSYYLBXManager
    : public framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXSYYLBXManager> {
public:
    ULV_PROPERTIES(TUlv_YKYJ_ZBXSYYLBXManager,
                   framework::TBusinessObjectImpl<IUlv_YKYJ_ZBXSYYLBXManager>) {}
};

}  // namespace withholdcore
