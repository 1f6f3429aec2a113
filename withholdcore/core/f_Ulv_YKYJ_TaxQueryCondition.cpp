#include "withholdcore/core/f_Ulv_YKYJ_TaxQueryCondition.h"

#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"

namespace withholdcore {

namespace {

// Without a reachable declaration manager (a condition made before the plug-in is up) the month
// range stays empty, which no row matches, instead of failing the construction.
std::string CurrentMonthOrEmpty() {
    try {
        return TUlv_YKYJ_TaxItemManager::CurrentSDYF();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TUlv_YKYJ_TaxQueryCondition.ResetConditions]") +
                                 e.what());
        return {};
    }
}

}  // namespace

// The base constructor reached only the base's InitDefaults.
TUlv_YKYJ_TaxQueryCondition::TUlv_YKYJ_TaxQueryCondition() { InitDefaults(); }

void TUlv_YKYJ_TaxQueryCondition::InitDefaults() {
    TQueryCondition::InitDefaults();
    ResetConditions(true);
}

void TUlv_YKYJ_TaxQueryCondition::ResetConditions(bool clearSDXM) {
    TQueryCondition::InitDefaults();
    if (clearSDXM) FSDXM.clear();
    FQSRQ = rtl::MinDateTime;
    FZZRQ = rtl::MinDateTime;
    FNSRID.clear();
    FSDYF_Q = CurrentMonthOrEmpty();
    FSDYF_Z = FSDYF_Q;
    FSRE_Q = rtl::Currency::FromInt(-1);
    FSRE_Z = rtl::Currency::FromInt(-1);
}

}  // namespace withholdcore
