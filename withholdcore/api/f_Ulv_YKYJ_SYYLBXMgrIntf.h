#pragma once

#include <cstdint>

#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"

// The tax-deferred pension insurance details manager, as far as the income rows use it: its
// monthly cap. The details themselves come with the deduction and insurance details.
namespace withholdcore {

struct IUlv_YKYJ_SYYLBXManager : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{3146E72D-F2F7-4BDA-9CB1-8AFDBAA3A1F2}")
    virtual rtl::Ref<framework::IErrorInfo> GetLastError() = 0;
    // With fixed, the fixed monthly cap 1000.00; otherwise SRE x 6 % (two decimals), at most
    // 1000.00 and at most the monthly premium. The annual premium is not used.
    virtual rtl::Currency GetSyylbxSx(bool fixed, rtl::Currency sre, rtl::Currency monthlyPremium,
                                      rtl::Currency annualPremium) = 0;

protected:
    ~IUlv_YKYJ_SYYLBXManager() = default;
};

}  // namespace withholdcore
