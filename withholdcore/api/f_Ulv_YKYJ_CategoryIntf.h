#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_MgrIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYYLBXMgrIntf.h"

// The single entry through which everything outside the withholding plug-in reaches its
// managers. Each getter creates its manager on first request and hands every caller the same
// instance; other plug-ins call the operations by position, so the order is binding.
namespace withholdcore {

// Managers that later parts of the plug-in provide; until then their getters hand out nothing.
struct IUlv_YKYJ_JMXXManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{8DF24AAF-AB2F-4496-885D-351DB3C30E56}")
protected:
    ~IUlv_YKYJ_JMXXManager() = default;
};
struct IUlv_YKYJ_SYJKBXManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{F6909982-3231-4A47-A990-871E0B3666C1}")
protected:
    ~IUlv_YKYJ_SYJKBXManager() = default;
};
struct IUlv_YKYJ_ZBXZDDKManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{2764092C-6DFE-468A-AD8A-0CE30A2FD4BE}")
protected:
    ~IUlv_YKYJ_ZBXZDDKManager() = default;
};
struct IUlv_YKYJ_ZBXSYJKBXManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{CEAB2BA9-D58B-4C55-AD80-42E7E707C364}")
protected:
    ~IUlv_YKYJ_ZBXSYJKBXManager() = default;
};
struct IUlv_YKYJ_ZBXSYYLBXManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{7FB9EE17-5D9E-4AEA-8796-C780562F88DD}")
protected:
    ~IUlv_YKYJ_ZBXSYYLBXManager() = default;
};
struct IUlv_YKYJ_QueryManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{CA02526A-AAFA-430F-B339-36433D2A244B}")
protected:
    ~IUlv_YKYJ_QueryManager() = default;
};

// The declaration state of the withholding agent's months. The current income month is taken
// from the current tax periods on first use and kept until ClearCurDeclareInfo.
struct IYKYJDeclareManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{05E9BDA7-7BC4-43E1-8EC2-7931D667FC55}")
    virtual int32_t Init() = 0;
    virtual std::string GetSDYF() = 0;
    virtual rtl::Ref<framework::IErrorInfo> GetLastError() = 0;
    virtual void SetSDYF(std::string_view sdyf) = 0;
    // Forgets the current month and its record, so that the next request loads them again.
    virtual void ClearCurDeclareInfo() = 0;
    // The current month's declaration is in the declared state.
    virtual bool IsDeclared() = 0;

protected:
    ~IYKYJDeclareManager() = default;
};

struct IUlv_YKYJ_CategoryManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{0688C2F6-B7AE-4D0F-9565-F680E8C8BF2E}")
    virtual void GetGZXJManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerGZXJ>& manager) = 0;
    virtual void GetLWBCManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerLWBC>& manager) = 0;
    virtual void GetGCSDManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerGCSD>& manager) = 0;
    virtual void GetTXQSYFSDManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerTXQSYFSD>& manager) = 0;
    virtual void GetJMXXManager(rtl::Ref<IUlv_YKYJ_JMXXManager>& manager) = 0;
    virtual void GetSYJKBXManager(rtl::Ref<IUlv_YKYJ_SYJKBXManager>& manager) = 0;
    virtual void GetSYYLBXManager(rtl::Ref<IUlv_YKYJ_SYYLBXManager>& manager) = 0;
    virtual void GetZBXZDDKManager(rtl::Ref<IUlv_YKYJ_ZBXZDDKManager>& manager) = 0;
    virtual void GetZBXSYJKBXManager(rtl::Ref<IUlv_YKYJ_ZBXSYJKBXManager>& manager) = 0;
    virtual void GetZBXSYYLBXManager(rtl::Ref<IUlv_YKYJ_ZBXSYYLBXManager>& manager) = 0;
    virtual void GetDeclareManager(rtl::Ref<IYKYJDeclareManager>& manager) = 0;
    virtual void GetQueryManager(rtl::Ref<IUlv_YKYJ_QueryManager>& manager) = 0;
    // Empties the item managers' rows and forgets the declaration manager's current month.
    // 0 done, -1 failed (logged, never raised).
    virtual int32_t ReSet() = 0;
    virtual void GetQNJManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerQNJ>& manager) = 0;
    virtual void GetNJLQManager(rtl::Ref<IUlv_YKYJ_TaxItemManagerNJLQ>& manager) = 0;

protected:
    ~IUlv_YKYJ_CategoryManager() = default;
};

}  // namespace withholdcore
