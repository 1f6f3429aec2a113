#pragma once

#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYYLBXMgrIntf.h"

// The tax-deferred pension insurance details manager, as far as the income rows need it: its
// monthly cap.
namespace withholdcore {

// The fixed monthly cap of the tax-deferred pension premium.
inline constexpr rtl::Currency SyylbxMonthlyCap = rtl::Currency::FromInt(1000);

class TUlv_YKYJ_SYYLBXManager : public framework::TBusinessObjectImpl<IUlv_YKYJ_SYYLBXManager> {
public:
    TUlv_YKYJ_SYYLBXManager() : FLastError(framework::CreateErrorInfo()) {}

    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FLastError; }
    // A failure (an amount beyond the money range) answers the fixed cap with code 1000001.
    rtl::Currency GetSyylbxSx(bool fixed, rtl::Currency sre, rtl::Currency monthlyPremium,
                              rtl::Currency annualPremium) override;

    ULV_PROPERTIES(TUlv_YKYJ_SYYLBXManager,
                   framework::TBusinessObjectImpl<IUlv_YKYJ_SYYLBXManager>) {}

private:
    rtl::Ref<framework::IErrorInfo> FLastError;
};

}  // namespace withholdcore
