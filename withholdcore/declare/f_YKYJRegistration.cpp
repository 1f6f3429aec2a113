// The withholding plug-in's classes under the GUIDs of their interfaces while the library is
// loaded: the category manager, the wage, labour, royalty and franchise managers, the
// declaration-summary manager and the declaration manager. At unload the library's managers are
// dropped with them, while the services they hold still answer.
#include "framework/f_ServiceFramework.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrFGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/declare/f_Ulv_YKYJ_CategoryImpl.h"
#include "withholdcore/declare/f_Ulv_YKYJ_SBCBImpl.h"
#include "withholdcore/declare/f_YKYJDeclareManager.h"

namespace withholdcore {

namespace {

ULV_SERVICE_CLASS(TUlv_YKYJ_CategoryManager);
ULV_SERVICE_CLASS(TUlv_YKYJ_TaxItemManagerGZXJ);
ULV_SERVICE_CLASS(TUlv_YKYJ_TaxItemManagerLWBC);
ULV_SERVICE_CLASS(TUlv_YKYJ_TaxItemManagerGCSD);
ULV_SERVICE_CLASS(TUlv_YKYJ_TaxItemManagerTXQSYFSD);
ULV_SERVICE_CLASS(TUlv_YKYJ_SBCBManager);
ULV_SERVICE_CLASS(TYKYJDeclareManager);

struct TRegisteredClass {
    const rtl::Guid& Iid;
    const svclib::ServiceClass& Class;
};

const TRegisteredClass RegisteredClasses[] = {
    {IUlv_YKYJ_CategoryManager::IID, TUlv_YKYJ_CategoryManager_Class},
    {IUlv_YKYJ_TaxItemManagerGZXJ::IID, TUlv_YKYJ_TaxItemManagerGZXJ_Class},
    {IUlv_YKYJ_TaxItemManagerLWBC::IID, TUlv_YKYJ_TaxItemManagerLWBC_Class},
    {IUlv_YKYJ_TaxItemManagerGCSD::IID, TUlv_YKYJ_TaxItemManagerGCSD_Class},
    {IUlv_YKYJ_TaxItemManagerTXQSYFSD::IID, TUlv_YKYJ_TaxItemManagerTXQSYFSD_Class},
    {IUlv_YKYJ_SBCBManager::IID, TUlv_YKYJ_SBCBManager_Class},
    {IYKYJDeclareManager::IID, TYKYJDeclareManager_Class},
};

void RegisterYKYJClasses() {
    for (const TRegisteredClass& c : RegisteredClasses)
        framework::RegisterServiceClass(c.Iid, &c.Class);
}

void UnRegisterYKYJClasses() {
    for (const TRegisteredClass& c : RegisteredClasses) framework::UnRegisterServiceClass(c.Iid);
    YKYJManagers().Release();
}

const framework::TUnitRegistration Registration(RegisterYKYJClasses, UnRegisterYKYJClasses);

}  // namespace

}  // namespace withholdcore
