#pragma once

#include <cstdint>

#include "framework/BusinessObject.h"
#include "framework/f_NeighbourIntf.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_MgrIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYYLBXMgrIntf.h"
#include "withholdcore/api/f_YKYJIncomeMonthIntf.h"

// The withholding category manager: the single entry to the plug-in's managers.
namespace withholdcore {

// The managers that every category manager hands out: one set for the library. A manager is
// made by its getter on first request and kept until the library unloads.
struct TYKYJManagers {
    rtl::Ref<IUlv_YKYJ_TaxItemManagerGZXJ> GZXJ;
    rtl::Ref<IUlv_YKYJ_TaxItemManagerLWBC> LWBC;
    rtl::Ref<IUlv_YKYJ_TaxItemManagerGCSD> GCSD;
    rtl::Ref<IUlv_YKYJ_TaxItemManagerTXQSYFSD> TXQSYFSD;
    rtl::Ref<IUlv_YKYJ_JMXXManager> JMXX;
    rtl::Ref<IUlv_YKYJ_SYJKBXManager> SYJKBX;
    rtl::Ref<IUlv_YKYJ_SYYLBXManager> SYYLBX;
    rtl::Ref<IUlv_YKYJ_ZBXZDDKManager> ZBXZDDK;
    rtl::Ref<IUlv_YKYJ_ZBXSYJKBXManager> ZBXSYJKBX;
    rtl::Ref<IUlv_YKYJ_ZBXSYYLBXManager> ZBXSYYLBX;
    rtl::Ref<IYKYJDeclareManager> Declare;
    rtl::Ref<IUlv_YKYJ_QueryManager> Query;
    rtl::Ref<IUlv_YKYJ_TaxItemManagerQNJ> QNJ;
    rtl::Ref<IUlv_YKYJ_TaxItemManagerNJLQ> NJLQ;

    // Drops every manager, from the annuity manager back to the wage manager. The library's
    // final procedure calls it, while the services the managers hold still answer.
    void Release();
};

TYKYJManagers& YKYJManagers();

// Each getter hands the library's manager, made on first request; a manager whose constructor
// raises is not kept, and the exception reaches the caller. The reduction manager is made from
// the class its library registered, and so are the health, pension and insurance-platform
// managers; while no class is registered their getters hand out nothing.
// The global services reach the same object as framework::IYKYJCategoryReset, for ReSet only;
// the item managers as IYKYJIncomeMonth, the month of the library's declaration manager.
class TUlv_YKYJ_CategoryManager
    : public framework::TBusinessObjectImpl<IUlv_YKYJ_CategoryManager,
                                            framework::IYKYJCategoryReset, IYKYJIncomeMonth> {
public:
    void GetGZXJManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerGZXJ>& manager) override;
    void GetLWBCManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerLWBC>& manager) override;
    void GetGCSDManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerGCSD>& manager) override;
    void GetTXQSYFSDManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerTXQSYFSD>& manager) override;
    void GetJMXXManager(rtl::Ref<IUlv_YKYJ_JMXXManager>& manager) override;
    void GetSYJKBXManager(rtl::Ref<IUlv_YKYJ_SYJKBXManager>& manager) override;
    void GetSYYLBXManager(rtl::Ref<IUlv_YKYJ_SYYLBXManager>& manager) override;
    void GetZBXZDDKManager(rtl::Ref<IUlv_YKYJ_ZBXZDDKManager>& manager) override;
    void GetZBXSYJKBXManager(rtl::Ref<IUlv_YKYJ_ZBXSYJKBXManager>& manager) override;
    void GetZBXSYYLBXManager(rtl::Ref<IUlv_YKYJ_ZBXSYYLBXManager>& manager) override;
    void GetDeclareManager(rtl::Ref<IYKYJDeclareManager>& manager) override;
    void GetQueryManager(rtl::Ref<IUlv_YKYJ_QueryManager>& manager) override;
    // Clears the rows of the wage, bonus, labour, royalty, franchise and annuity managers in
    // this order, stopping at the first that fails, then makes the declaration manager read
    // the current income month again. Never raises: a failure is logged and answers -1.
    int32_t ReSet() override;
    void GetQNJManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerQNJ>& manager) override;
    void GetNJLQManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerNJLQ>& manager) override;
    // The declaration manager's month and state; raise "创建申报管理接口失败！" without one.
    std::string GetIncomeMonth() override;
    bool IsIncomeMonthDeclared() override;

    ULV_PROPERTIES(
        TUlv_YKYJ_CategoryManager,
        framework::TBusinessObjectImpl<IUlv_YKYJ_CategoryManager, framework::IYKYJCategoryReset,
                                       IYKYJIncomeMonth>) {}
};

}  // namespace withholdcore
