#pragma once

#include <functional>
#include <string>

#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_JMXXIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYJKBXIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_SYYLBXMgrIntf.h"

namespace withholdview {

// The three schedule managers of the month, reached through the category manager.
struct TScheduleManagers {
    rtl::Ref<withholdcore::IUlv_YKYJ_JMXXManager> Reduction;
    rtl::Ref<withholdcore::IUlv_YKYJ_SYJKBXManager> Health;
    rtl::Ref<withholdcore::IUlv_YKYJ_SYYLBXManager> Pension;

    // Throws when the category manager or one of the managers cannot be had.
    TScheduleManagers();
    // Initialises reduction, health and pension in this order for `sdyf`; the insurance managers
    // copy earlier months' rows only with `carryForward`. Each failure's text goes to
    // `onFailure`; with `stopAtFirst` the rest are left. True when all succeeded.
    bool Init(const std::string& sdyf, bool carryForward,
              const std::function<void(const std::string&)>& onFailure, bool stopAtFirst);
    // The same, stopping at the first failure, whose text lands in `failure`.
    bool Init(const std::string& sdyf, bool carryForward, std::string& failure);
};

// The month's declaration record (nothing when the manager has none).
rtl::Ref<withholdcore::IUlv_DeclareInfo> CurrentDeclareInfo();
// Carrying rows forward writes into the month, which a declared month (SBBZ 2) must not get.
bool CarryForwardForCurrentMonth();

}  // namespace withholdview
