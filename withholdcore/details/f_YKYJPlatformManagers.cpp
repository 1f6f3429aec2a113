/*
 * Makes the three platform managers available to the service framework under the IDs of their
 * interfaces, by handing one static object a function that registers them and one that removes
 * them.
 */
#include "withholdcore/details/f_YKYJPlatformManagers.h"

#include "framework/f_ServiceFramework.h"

namespace withholdcore {

namespace {

ULV_SERVICE_CLASS(TUlv_YKYJ_ZBXZDDKManager);
ULV_SERVICE_CLASS(TUlv_YKYJ_ZBXSYJKBXManager);
ULV_SERVICE_CLASS(TUlv_YKYJ_ZBXSYYLBXManager);

void RegisterPlatformManagers() {
    framework::RegisterServiceClass(IUlv_YKYJ_ZBXZDDKManager::IID, &TUlv_YKYJ_ZBXZDDKManager_Class);
    framework::RegisterServiceClass(IUlv_YKYJ_ZBXSYJKBXManager::IID,
                                    &TUlv_YKYJ_ZBXSYJKBXManager_Class);
    framework::RegisterServiceClass(IUlv_YKYJ_ZBXSYYLBXManager::IID,
                                    &TUlv_YKYJ_ZBXSYYLBXManager_Class);
}

void UnRegisterPlatformManagers() {
    // Removes the classes in the reverse order of their registration.
    framework::UnRegisterServiceClass(IUlv_YKYJ_ZBXSYYLBXManager::IID);
    framework::UnRegisterServiceClass(IUlv_YKYJ_ZBXSYJKBXManager::IID);
    framework::UnRegisterServiceClass(IUlv_YKYJ_ZBXZDDKManager::IID);
}

// Being a namespace-scope object, it receives both functions during static initialization.
const framework::TUnitRegistration Registration(RegisterPlatformManagers,
                                                UnRegisterPlatformManagers);

}  // namespace

}  // namespace withholdcore
