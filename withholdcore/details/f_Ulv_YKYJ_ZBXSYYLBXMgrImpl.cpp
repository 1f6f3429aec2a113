#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYYLBXMgrImpl.h"

#include "framework/f_ServiceFramework.h"

namespace withholdcore {

namespace {

ULV_SERVICE_CLASS(TUlv_YKYJ_ZBXSYYLBXManager);

void RegisterZBXSYYLBXManager() {
    framework::RegisterServiceClass(IUlv_YKYJ_ZBXSYYLBXManager::IID, &TUlv_YKYJ_ZBXSYYLBXManager_Class);
}

void UnRegisterZBXSYYLBXManager() {
    framework::UnRegisterServiceClass(IUlv_YKYJ_ZBXSYYLBXManager::IID);
}

const framework::TUnitRegistration Registration(RegisterZBXSYYLBXManager, UnRegisterZBXSYYLBXManager);

}  // namespace

}  // namespace withholdcore
