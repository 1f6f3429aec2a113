#include "withholdcore/details/f_Ulv_YKYJ_ZBXZDDKMgrImpl.h"

#include "framework/f_ServiceFramework.h"

namespace withholdcore {

namespace {

ULV_SERVICE_CLASS(TUlv_YKYJ_ZBXZDDKManager);

void RegisterZBXZDDKManager() {
    framework::RegisterServiceClass(IUlv_YKYJ_ZBXZDDKManager::IID, &TUlv_YKYJ_ZBXZDDKManager_Class);
}

void UnRegisterZBXZDDKManager() {
    framework::UnRegisterServiceClass(IUlv_YKYJ_ZBXZDDKManager::IID);
}

const framework::TUnitRegistration Registration(RegisterZBXZDDKManager, UnRegisterZBXZDDKManager);

}  // namespace

}  // namespace withholdcore
