#include "withholdcore/declare/f_Ulv_YKYJ_SYYLBXImpl.h"

#include <algorithm>
#include <exception>

namespace withholdcore {

rtl::Currency TUlv_YKYJ_SYYLBXManager::GetSyylbxSx(bool fixed, rtl::Currency sre,
                                                   rtl::Currency monthlyPremium, rtl::Currency) {
    // Asked for every checked row: no trace lines, only the exception line.
    if (fixed) return SyylbxMonthlyCap;
    try {
        // 6 % of the income rounded once to cents, half away from zero: 6 x SRE in units of
        // 1/10000 is the cap in units of 1/1000000, so cents are those units / 10000.
        const int64_t sixTimes = (sre * 6).Raw();
        const int64_t half = sixTimes < 0 ? -5000 : 5000;
        const rtl::Currency cap = rtl::Currency::FromRaw((sixTimes + half) / 10000 * 100);
        return std::min({cap, SyylbxMonthlyCap, monthlyPremium});
    } catch (const std::exception& e) {
        framework::ReportGuardedError(FLastError.Get(), "TUlv_YKYJ_SYYLBXManager.GetSyylbxSx",
                                      e.what());
    }
    return SyylbxMonthlyCap;
}

}  // namespace withholdcore
