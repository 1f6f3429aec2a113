#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYJKBXMgrImpl.h"

#include "framework/f_ServiceFramework.h"

namespace withholdcore {

namespace {

ULV_SERVICE_CLASS(TUlv_YKYJ_ZBXSYJKBXManager);

void RegisterZBXSYJKBXManager() {
    framework::RegisterServiceClass(IUlv_YKYJ_ZBXSYJKBXManager::IID, &TUlv_YKYJ_ZBXSYJKBXManager_Class);
}

void UnRegisterZBXSYJKBXManager() {
    framework::UnRegisterServiceClass(IUlv_YKYJ_ZBXSYJKBXManager::IID);
}

const framework::TUnitRegistration Registration(RegisterZBXSYJKBXManager, UnRegisterZBXSYJKBXManager);

}  // namespace

}  // namespace withholdcore
