#pragma once

#include <cstdint>
#include <string_view>

#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"

// The services of other plug-ins that the global services call, reduced to what they call. The
// plug-ins that own them register their classes under these GUIDs; the global services reach
// them only through the guarded accessors of f_Accessors.h and know nothing else of them.
namespace framework {

// The person plug-in's answer to a change of the income month: its person manager follows.
struct INsrMonthFollower : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{79C32DF7-66FF-444E-9D67-C90929E148F6}")
    // 0 when the person manager now works on `sdyf`; otherwise the reason is in GetErrorInfo.
    virtual int32_t ChangeSDYF(std::string_view sdyf) = 0;
    virtual rtl::Ref<IErrorInfo> GetErrorInfo() = 0;

protected:
    ~INsrMonthFollower() = default;
};

// The withholding plug-in's item managers, reset so that they reload their rows.
struct IYKYJCategoryReset : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{1B79E80C-E9A5-4DA6-A96C-BAA1B2CF142E}")
    virtual int32_t ReSet() = 0;

protected:
    ~IYKYJCategoryReset() = default;
};

// Category managers of other sub-applications' modules; no library of this system provides
// them. Their reset is the only operation called here.
struct ICategoryManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{C08742A4-FBF6-4C21-909F-2BF5A2AAF5A4}")
    virtual int32_t ReSet() = 0;

protected:
    ~ICategoryManager() = default;
};

struct IUlv_FJM_CategoryManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{9C4607D7-F45C-45F6-932D-9F5899968B93}")
    virtual int32_t ReSet() = 0;

protected:
    ~IUlv_FJM_CategoryManager() = default;
};

}  // namespace framework
