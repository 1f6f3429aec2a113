// The withholding plug-in's classes under the GUIDs of their interfaces while the library is
// loaded; at unload the library's managers are dropped with them.
#include "framework/f_ServiceFramework.h"
#include "withholdcore/declare/f_Ulv_YKYJ_SBCBImpl.h"

namespace withholdcore {

namespace {

ULV_SERVICE_CLASS(TUlv_YKYJ_SBCBManager);

void RegisterYKYJClasses() {
    framework::RegisterServiceClass(IUlv_YKYJ_SBCBManager::IID, &TUlv_YKYJ_SBCBManager_Class);
}

void UnRegisterYKYJClasses() { framework::UnRegisterServiceClass(IUlv_YKYJ_SBCBManager::IID); }

const framework::TUnitRegistration Registration(RegisterYKYJClasses, UnRegisterYKYJClasses);

}  // namespace

}  // namespace withholdcore
