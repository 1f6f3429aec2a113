// The withholding plug-in's classes under the GUIDs of their interfaces while the library is
// loaded: the category manager (also as the global services' reset and the item managers'
// income month), the wage, labour, royalty and franchise managers, the
// declaration-summary manager and the declaration manager. At unload the library's managers are
// dropped with them, while the services they hold still answer.
#include "framework/f_ServiceFramework.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrFGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/declare/f_Ulv_YKYJ_SBCBImpl.h"
#include "withholdcore/declare/f_YKYJDeclareManager.h"
#include "withholdcore/shell/f_Ulv_YKYJ_CategoryImpl.h"

namespace withholdcore {

namespace {

ULV_SERVICE_CLASS(TUlv_YKYJ_CategoryManager);
ULV_SERVICE_CLASS(TUlv_YKYJ_TaxItemManagerGZXJ);
ULV_SERVICE_CLASS(TUlv_YKYJ_TaxItemManagerLWBC);
ULV_SERVICE_CLASS(TUlv_YKYJ_TaxItemManagerGCSD);
ULV_SERVICE_CLASS(TUlv_YKYJ_TaxItemManagerTXQSYFSD);
ULV_SERVICE_CLASS(TUlv_YKYJ_SBCBManager);
ULV_SERVICE_CLASS(TYKYJDeclareManager);

// The reset the global services ask for is the process's one category manager, not another.
const svclib::ServiceClass CategoryResetClass{
    "TUlv_YKYJ_CategoryManager", []() -> rtl::Ref<rtl::IInterface> {
        return rtl::Query<rtl::IInterface>(Ulv_YKYJ_CategoryManager());
    }};

// The item managers' income month is the same process-wide category manager.
const svclib::ServiceClass IncomeMonthClass{
    "TUlv_YKYJ_CategoryManager", []() -> rtl::Ref<rtl::IInterface> {
        return rtl::Query<rtl::IInterface>(Ulv_YKYJ_CategoryManager());
    }};

struct TRegisteredClass {
    const rtl::Guid& Iid;
    const svclib::ServiceClass& Class;
};

const TRegisteredClass RegisteredClasses[] = {
    {IUlv_YKYJ_CategoryManager::IID, TUlv_YKYJ_CategoryManager_Class},
    {framework::IYKYJCategoryReset::IID, CategoryResetClass},
    {IYKYJIncomeMonth::IID, IncomeMonthClass},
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
